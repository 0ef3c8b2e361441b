// Typing into a combo box that adds new entries (the Hour's Title box with
// its "Add New" button), with keys delivered as the window system delivers
// them: the typed title is kept, becomes an "Hour Title" when the user leaves
// the box, Tab goes on to the next field, and later keys reach the field they
// were typed for; no window opens and takes them.
#include <string>
#include "folder_journey.h"
#include "item.h"
#include "klvitemcombo.h"
#include "klvitemsearch.h"
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

constexpr unsigned long kHourTitleField = 6;
constexpr unsigned long kHourDescriptionField = 7;

bool FirstEnded() {
  auto modals = ITesting::shownModals();
  return !modals.empty() && modals[0].ended;
}

// The short data strings of the stored items of a type, or with field the
// display text of that field.
std::vector<std::string> StoredItems(unsigned long type, int field = 0) {
  std::vector<std::string> texts;
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  if (!def) return texts;
  KLVItemSearch search(0, type, "", nullptr, 0);
  for (KLVItem* item = def->getItem(firstItem, nullptr, &search, 1, 0); item;
       item = def->getItem(nextItem, item, &search, 1, 0))
    texts.push_back(field ? item->getField(field, 0, 200).std() : item->dataString(nullptr, 1).std());
  return texts;
}

size_t Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

void Type(IFrameWindow& f, const std::string& text) {
  for (char c : text) ITesting::typeCharacter(&f, c);
  ITesting::processEventsFor(20);
}

}  // namespace

// A new Hour: "Consulting" typed into Title and Tab makes one "Hour Title"
// Consulting, selected, with the focus on Description; " in January" then
// goes into Description and opens nothing. "consulting" typed again picks the
// existing title. The stored Hour names the title.
TEST(ComboTyping, ATypedTitleIsTakenWhenTheUserLeavesTheBox) {
  ModuleData dir;
  bool ran = false;
  unsigned long titleType = 0, hourType = 0, titleRecNum = 0;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    ITesting::sendCommand(w, 5110);
    AFolderIcon* folderIcon = FindFolderIconGivenItemNum(&w, newItemFolderNum);
    AFolderWindow* templates = folderIcon ? folderIcon->openWindow : nullptr;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* hour = IconNamed(*templates->container, "Hour");
    ASSERT_NE(hour, nullptr);
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      ran = true;
      ITesting::processEventsFor(100);
      auto* title = dynamic_cast<KLVItemComboBox*>(FieldWindow(f, kHourTitleField));
      IWindow* description = FieldWindow(f, kHourDescriptionField);
      ASSERT_NE(title, nullptr);
      ASSERT_NE(description, nullptr);
      ASSERT_NE(title->addNewButton, nullptr) << "the Title box has no Add New button";
      titleType = title->itemType;
      hourType = ShownRecord(f) ? ShownRecord(f)->recType() : 0;
      ASSERT_EQ(Count(StoredItems(titleType), "Consulting"), 0u);
      const size_t modalsBefore = ITesting::shownModals().size();

      title->setFocus();
      ITesting::processEventsFor(20);
      Type(f, "Consulting");
      EXPECT_EQ(title->text().std(), "Consulting") << "the typed title was not kept";
      ITesting::typeKey(&f, IKeyboardEvent::tab);
      ITesting::processEventsFor(50);
      EXPECT_TRUE(description->hasFocus()) << "Tab from Title did not go on to Description";
      EXPECT_FALSE(title->addNewButton && title->addNewButton->hasFocus()) << "Tab went to Add New";
      EXPECT_EQ(Count(StoredItems(titleType), "Consulting"), 1u);
      unsigned long sel = title->selection();
      ASSERT_NE(sel, IComboBox::notFound);
      EXPECT_EQ(title->itemText(sel).std(), "Consulting");

      // Keys meant for Description (a Space first) stay there.
      Type(f, " in January");
      ITesting::processEventsFor(200);
      EXPECT_EQ(ITesting::shownModals().size(), modalsBefore) << "a window opened and took the keys";
      EXPECT_NE(description->text().std().find("in January"), std::string::npos);
      EXPECT_EQ(Count(StoredItems(titleType), "in January"), 0u);
      EXPECT_EQ(Count(StoredItems(titleType), " in January"), 0u);

      // The same title in other letter case is the existing one.
      ITesting::typeKey(&f, IKeyboardEvent::backTab);
      ITesting::processEventsFor(20);
      ASSERT_TRUE(title->hasFocus());
      title->IComboBox::setText(IString());
      Type(f, "consulting");
      ITesting::typeKey(&f, IKeyboardEvent::tab);
      ITesting::processEventsFor(50);
      EXPECT_EQ(Count(StoredItems(titleType), "Consulting"), 1u);
      EXPECT_EQ(StoredItems(titleType).size(), 1u);
      EXPECT_TRUE(description->hasFocus());
      sel = title->selection();
      ASSERT_NE(sel, IComboBox::notFound);
      EXPECT_EQ(title->itemText(sel).std(), "Consulting");
      EXPECT_EQ(title->text().std(), "Consulting") << "the box shows the typed case, not the title's";
      titleRecNum = title->itemHandle(sel);

      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "combotyping-hour-title.png").c_str()));
      ITesting::sendCommand(f, KLVCMD_SAVE);
      ITesting::processEventsFor(100);
      if (f.isModal()) f.dismiss(2);
    }});
    templates->container->setSelected(hour);
    ITesting::sendCommand(*templates, 5302);
    EXPECT_TRUE(ITesting::waitUntil(FirstEnded, 10000));
    ITesting::processEventsFor(100);
    ASSERT_NE(hourType, 0u);
    std::vector<std::string> hours = StoredItems(hourType, static_cast<int>(kHourTitleField));
    ASSERT_EQ(hours.size(), 1u);
    // The Hour's Title field holds the record number of the one title.
    EXPECT_NE(titleRecNum, 0u);
    EXPECT_EQ(hours[0], std::to_string(titleRecNum));
    EXPECT_EQ(StoredItems(hourType, static_cast<int>(kHourDescriptionField)), std::vector<std::string>{" in January"});
    EXPECT_EQ(StoredItems(titleType).size(), 1u);
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(ran);
}
