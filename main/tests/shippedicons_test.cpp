// Every picture file that the records of a new data directory with the
// built-in modules name is shipped beside the program and loads.
#include <map>
#include <memory>
#include <set>
#include "folder.h"
#include "item.h"
#include "klvgraphics.h"
#include "roads_fixture.h"
#include "viewitem.h"

using namespace maintest;

namespace {

// The picture files named by the records, each with a record that names it.
std::map<std::string, unsigned long> NamedPictureFiles() {
  std::map<std::string, unsigned long> named;
  auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  if (!general) return named;
  const int oldLink = AItemViewItem::disableAutoLink;
  AItemViewItem::disableAutoLink = 1;
  auto add = [&](const KLVString& name, unsigned long n) {
    if (!name.isEmpty()) named.emplace(name.std(), n);
  };
  for (unsigned long n = 1; n <= general->numRecs(); ++n) {
    std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
    if (auto* def = dynamic_cast<AItemDefItem*>(rec.get())) add(def->iconFileName, n);
    if (auto* folder = dynamic_cast<AFolder*>(rec.get())) {
      for (int i = 1; i <= folder->icons.numItems; ++i) {
        auto* icon = static_cast<AFolderSubItem*>(folder->icons.item(i));
        add(IconFileFor(icon->iconFile, static_cast<unsigned long>(icon->functionOptions.itemType.value),
                        static_cast<unsigned long>(icon->iconNum.value)),
            n);
      }
    }
    if (auto* view = dynamic_cast<AItemViewItem*>(rec.get())) {
      for (int i = 1; i <= view->controls.numItems; ++i) {
        auto* c = static_cast<AControlDefSubItem*>(view->controls.item(i));
        const bool picture = c->controlType.value == CONTROL_TYPE_BITMAP ||
                             c->controlType.value == CONTROL_TYPE_GRAPHIC_PUSHBUTTON;
        if (picture && c->additionalInfo1.value == 0) add(c->defaultValue, n);
      }
    }
  }
  AItemViewItem::disableAutoLink = oldLink;
  return named;
}

}  // namespace

TEST(ShippedIcons, EveryPictureTheBuiltInRecordsNameLoads) {
  DataDirectory dir;
  std::map<std::string, unsigned long> named;
  RunResult r = RunWithModules(dir, [&](AMainWindow&) {
    named = NamedPictureFiles();
    for (const auto& [name, recNum] : named) {
      ITesting::clearShownMessages();
      IBitmapHandle picture = LoadIconFile(KLVString(name));
      for (const auto& m : ITesting::shownMessages()) ADD_FAILURE() << "#" << recNum << ": " << m.text.std();
      EXPECT_TRUE(picture.isValid()) << name << " named by #" << recNum;
    }
  });
  ASSERT_TRUE(r.started);
  // The walk saw the modules' records: the Librarian's issues, the contacts.
  EXPECT_TRUE(named.count("issue.ico"));
  EXPECT_TRUE(named.count("individ.ico"));
  EXPECT_GT(named.size(), 20u);
}
