// A new database with every built-in module, aged into the form that data of
// versions 1.03 to 1.05 had: report section boxes were group boxes, icon and
// bitmap names carried the "icons\" folder, the report "Avery 4144 Address
// Label" was missing, the listing windows and reports had other layouts, the
// lock file lockfile.dbt was in use and the planner's print-window icon had
// its old name.
#pragma once
#include <map>
#include <sstream>
#include <string>
#include "folder.h"
#include "klvbuiltinjobs.h"
#include "klvfile.h"
#include "klvmodules.h"
#include "klvrecdump.h"
#include "klvrecedit.h"
#include "modules_fixture.h"

namespace impexptest {

class AgedData : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    globals->UpdateRexxRecSlots(nullptr, "Cur");
    ASSERT_EQ(AddBuiltInModules(g, 0, 0), RC_OK);
    SetAutoLinkAndScaling("OFF");
    fresh = records();
    freshCount = count();
    age();
    aged = records();
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }

  void TearDown() override {
    // The lock file object outlives the data directory: it must not stay open.
    if (KLVFileName("lockfile.dbt").doesFileExist()) KLVFile::sharedLockFile()->close();
    ModuleRunTest::TearDown();
  }

  // The dump of every record by number, each line without its "#n" prefix.
  static std::map<unsigned long, std::string> records() {
    std::ostringstream out;
    DumpRecords(1, 0, out);
    std::map<unsigned long, std::string> by;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
      const size_t end = line.find_first_of(" .");
      const unsigned long n = std::stoul(line.substr(1, end - 1));
      by[n] += line.substr(end) + "\n";
    }
    return by;
  }
  // The numbers whose records differ between the two dumps.
  static std::vector<unsigned long> differing(const std::map<unsigned long, std::string>& a,
                                              const std::map<unsigned long, std::string>& b) {
    std::vector<unsigned long> out;
    for (const auto& [n, text] : b)
      if (!a.count(n) || a.at(n) != text) out.push_back(n);
    for (const auto& [n, text] : a)
      if (!b.count(n)) out.push_back(n);
    return out;
  }

  // Each icon of the folder as its text and file.
  std::vector<std::string> iconFiles(unsigned long folder) {
    std::vector<std::string> out;
    for (const Icon& i : icons(folder)) out.push_back(i.text + "=" + i.iconFile);
    return out;
  }

  unsigned long find(const char* name, int type) { return FindRecNum(g, name, type, 3); }

  // Controls types, texts and widths of a stored view or report.
  struct Layout {
    std::string name;
    int32_t width = 0, height = 0, definition = 0;
    std::vector<int32_t> types;
  };
  Layout layout(unsigned long n) {
    Layout out;
    std::unique_ptr<AItemViewItem> v(read<AItemViewItem>(n));
    if (!v) return out;
    out = {v->name.std(), v->width.value, v->height.value, v->recDefNum.value, {}};
    for (int k = 1; k <= v->controls.numItems; ++k) out.types.push_back(control(v.get(), k)->controlType.value);
    return out;
  }

  // The listing records the upgrades rebuild, by name and type.
  static std::vector<std::pair<const char*, int>> Listings() {
    return {{"Individual Listing", VIEW_ITEM_TYPE},  {"Individual Listing", REPORT_ITEM_TYPE},
            {"Business Listing", VIEW_ITEM_TYPE},    {"Business Listing", REPORT_ITEM_TYPE},
            {"Contacts Contents", VIEW_ITEM_TYPE},   {"To Do Listing", VIEW_ITEM_TYPE},
            {"To Do Listing", REPORT_ITEM_TYPE}};
  }

  void age() {
    const int32_t link = AItemViewItem::disableAutoLink;
    for (unsigned long n = 1; n <= count(); ++n) {
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n));
      bool changed = false;
      if (auto* folder = dynamic_cast<AFolder*>(rec.get())) {
        for (int k = 1; k <= folder->icons.numItems; ++k) {
          auto* icon = static_cast<AFolderSubItem*>(folder->icons.item(k));
          if (icon->iconFile.isEmpty()) continue;
          icon->iconFile = KLVString(k % 2 ? "icons\\" : "ICONS\\") + icon->iconFile;
          icon->save();
          changed = true;
        }
      } else if (auto* view = dynamic_cast<AItemViewItem*>(rec.get())) {
        for (int k = 1; k <= view->controls.numItems; ++k) {
          AControlDefSubItem* c = control(view, k);
          const int type = c->controlType.value;
          if (rec->recType() == REPORT_ITEM_TYPE && type == CONTROL_TYPE_SECTIONBOX) {
            c->controlType.value = CONTROL_TYPE_GROUPBOX;
          } else if (rec->recType() == VIEW_ITEM_TYPE && (type == CONTROL_TYPE_GRAPHIC_PUSHBUTTON || type == CONTROL_TYPE_BITMAP) &&
                     !c->defaultValue.isEmpty()) {
            c->defaultValue = KLVString("icons\\") + c->defaultValue;
          } else {
            continue;
          }
          c->save();
          changed = true;
        }
      }
      if (changed) {
        ASSERT_EQ(rec->save(), RC_OK) << n;
      }
    }
    AItemViewItem::disableAutoLink = link;

    // Older layouts: one control more and another width.
    for (const auto& [name, type] : Listings()) {
      const unsigned long n = find(name, type);
      ASSERT_NE(n, 0u) << name;
      GetRecByNum(g, n, 0, 0);
      AddControlDef(g, I(CONTROL_TYPE_TEXT), "", I(1), I(1), I(40), I(15), I(0), "Old Control", I(0), I(0), I(0), I(0),
                    I(0), I(0), I(0), I(0), "", "", I(0));
      SaveRec(g, "");
    }
    averyNum = find("Avery 4144 Address Label", REPORT_ITEM_TYPE);
    ASSERT_NE(averyNum, 0u);
    GetRecByNum(g, averyNum, 0, 0);
    MarkRecDeleted(g);
    SaveRec(g, "");

    ASSERT_EQ(ChangeFolderIconName(g, "Meeting Planner Print Window", "Personal Planner Print Window",
                                   designPrintWindowsFolderNum),
              1);
    KLVFile::sharedLockFile();
    ASSERT_TRUE(KLVFileName("lockfile.dbt").doesFileExist());
    dir->program.setUseLockFile(1);
  }

  std::map<unsigned long, std::string> fresh, aged;
  unsigned long freshCount = 0, averyNum = 0;
};

}  // namespace impexptest
