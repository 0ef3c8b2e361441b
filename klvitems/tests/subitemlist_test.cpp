// Sub-item lists and list controls: the strip of button and heading above the
// list, lines kept in step with saved sub-records, the sub-item combo box in
// text order, and the browse handlers that refresh them after a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "itemview_fixture.h"

namespace {

using namespace itemviewtest;

// A record with sub-records: a view record, whose field 6 holds its control
// definitions, each named.
class SubItemLists : public ItemViewTest {
protected:
  // The base class sets up first, then a view record gets one saved control definition for each
  // name. Inside the fixture a plain newItem is the inherited method, so the constant passed to
  // getItem needs the :: in front.
  void SetUp() override {
    ItemViewTest::SetUp();
    holder = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
    for (const char* name : names) {
      auto* sub = static_cast<AControlDefSubItem*>(holder->controls.getItem(::newItem, nullptr));
      sub->name = name;
      sub->controlType.value = CONTROL_TYPE_TEXT;
      ASSERT_EQ(sub->save(), RC_OK);
    }
  }
  std::vector<std::string> lines(IBaseListControl& list) {
    std::vector<std::string> out;
    for (unsigned long i = 0; i < list.count(); ++i) out.push_back(list.itemText(i).std());
    return out;
  }
  // A line's handle is its record's position in the array, counted from 1, while line indexes
  // count from 0.
  std::vector<unsigned long> handles(IBaseListControl& list) {
    std::vector<unsigned long> out;
    for (unsigned long i = 0; i < list.count(); ++i) out.push_back(list.itemHandle(i));
    return out;
  }

  // Deliberately out of alphabetical order, so that array order (Zeta, Alpha, Mid) can be told
  // from text order (Alpha, Mid, Zeta).
  const std::vector<const char*> names = {"Zeta", "Alpha", "Mid"};
  AItemViewItem* holder = nullptr;
  IFrameWindow frame{5000, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(500, 400)), IFrameWindow::defaultStyle(),
                     "Lists"};
};

TEST_F(SubItemLists, ButtonAndHeadingAboveTheList) {
  // Two different factors show which one scales which side: 65 * 2.0 = 130 wide and 20 * 1.5 = 30
  // high. The list spans x 20 to 220 and y 30 to 130, with y growing upwards, so the strip starts
  // at y 130.
  KLVSystemInfo::setScaleFactors(2.0, 1.5);
  const IRectangle rect(IPoint(20, 30), ISize(200, 100));
  auto* list = new KLVSubItemList(nullptr, 11, 12, &frame, &frame, rect, IListBox::defaultStyle(), 0,
                                  KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
  // As constructed: 65 by 20 scaled, flush right; the heading fills the rest.
  EXPECT_EQ(list->addNewButton->rect(), IRectangle(IPoint(220 - 130, 130), ISize(130, 30)));
  EXPECT_EQ(list->heading->rect(), IRectangle(IPoint(20, 130), ISize(200 - 130, 30)));
  EXPECT_EQ(list->addNewButton->text().std(), "Add New");

  // An empty extra name leaves the caption as it was. After these two calls the button is no
  // longer the fixed 130 by 30, but has its minimum size plus 4 in width.
  ASSERT_EQ(list->setExtraName(""), 0);
  ASSERT_EQ(list->setHeading("Phones"), 0);
  IRectangle button = list->addNewButton->rect();
  ISize least = list->addNewButton->minimumSize();
  EXPECT_EQ(list->addNewButton->text().std(), "Add New");
  EXPECT_EQ(list->addNewButton->id(), 12u);
  EXPECT_EQ(button.right(), rect.right());
  EXPECT_EQ(button.bottom(), rect.top());
  EXPECT_EQ(button.width(), least.width() + 4);
  EXPECT_EQ(button.height(), least.height());
  // The heading gains what the button gave up, so the two still add up to the list's width of 200.
  // Its height stays 30, whatever the button's is now.
  EXPECT_EQ(list->heading->rect(), IRectangle(IPoint(20, 130), ISize(200 - button.width(), 30)));
  EXPECT_EQ(list->heading->text().std(), "Phones");

  // This kind of list makes no button, although it is given an id (22) for one. Its heading takes
  // the full width and is 20 high, even with the vertical factor still at 1.5.
  auto* titled = new KLVListBoxWithTitle(nullptr, 21, 22, &frame, &frame, IRectangle(IPoint(250, 30), ISize(200, 100)),
                                         IListBox::defaultStyle(), 0, KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(titled->setHeading("Codes"), 0);
  EXPECT_EQ(titled->addNewButton, nullptr);
  EXPECT_EQ(titled->heading->rect(), IRectangle(IPoint(250, 130), ISize(200, 20)));
}

TEST_F(SubItemLists, LinesFollowSavedSubRecords) {
  auto* list = new KLVSubItemList(nullptr, 11, 12, &frame, &frame, IRectangle(IPoint(20, 30), ISize(200, 100)),
                                  IListBox::defaultStyle(), 0, KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(list->setGeneralValue(&holder->controls, FIELD_TYPE_ARRAY), 0);
  EXPECT_EQ(list->itemArray, &holder->controls);
  EXPECT_EQ(handles(*list), (std::vector<unsigned long>{1, 2, 3}));   // array order

  // Lines put in by hand leave a gap at 3 and end with a handle that no record has. The update for
  // record 3 must therefore find its place by handle, between 2 and 5, and not just append.
  list->removeAll();
  for (unsigned long h : {1, 2, 5}) list->addAsLastWithHandle("line", h);
  auto* rec = static_cast<KLVSubRec*>(holder->controls.item(3));
  ASSERT_EQ(list->updateItemList(rec), 0);
  EXPECT_EQ(handles(*list), (std::vector<unsigned long>{1, 2, 3, 5}));
  EXPECT_EQ(list->itemText(2).std(), rec->dataString(&list->fieldArray, 0).std());
  auto* first = static_cast<KLVSubRec*>(holder->controls.item(1));
  // Handle 1 is listed already, so its placeholder text "line" is replaced and no second line
  // appears.
  ASSERT_EQ(list->updateItemList(first), 0);
  EXPECT_EQ(list->itemText(0).std(), first->dataString(&list->fieldArray, 0).std());
  // The mark is set in memory only, without a save: updateItemList goes by the record's flags to
  // take the line out.
  rec->flags |= RECFLAG_DELETED;
  ASSERT_EQ(list->updateItemList(rec), 0);
  EXPECT_EQ(handles(*list), (std::vector<unsigned long>{1, 2, 5}));
  ASSERT_EQ(list->updateItemList(rec), 0);   // deleted and not listed: nothing
  EXPECT_EQ(list->count(), 3u);

  // Another field type is a defect of the view: reported, nothing changed.
  ITesting::clearShownMessages();
  // The result is 0 here too, so only the message tells of the wrong type. Earlier messages were
  // cleared so that the comparison below sees this one alone.
  EXPECT_EQ(list->setGeneralValue(&holder->controls, FIELD_TYPE_STRING), 0);
  EXPECT_EQ(list->count(), 3u);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"Illegal Field Type in KLVSubItemList::setValue"});
}

TEST_F(SubItemLists, ComboBoxListsSubRecordsInTextOrder) {
  auto* combo = new KLVSubItemComboBox(nullptr, 31, 32, &frame, &frame, IRectangle(IPoint(20, 200), ISize(200, 24)),
                                       IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0);
  ASSERT_EQ(combo->setGeneralValue(&holder->controls, FIELD_TYPE_ARRAY), 0);
  std::vector<std::string> expected;
  for (int pos = 1; pos <= holder->controls.numItems; ++pos)
    expected.push_back(holder->controls.item(pos)->dataString(nullptr, 1).std());
  // The comparison ignores case, as a plain byte order would put "Zeta" before "alpha".
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return IText::compareNoCase(a, b) < 0;
  });
  EXPECT_EQ(lines(*combo), expected);
  EXPECT_EQ(combo->addNewButton->text().std(), "Add New");
}

// Stands in for the Browse SubItems window: saves a new sub-record named
// "Beta" into the array and tells the handler, as the window's save does.
int SaveNewSubRecord(KLVModule*, KLVRecArray* array, int cmd, unsigned long, KLVBrowseHandler* handler, KLVSearch*,
                     unsigned int, KLVRecView*, int) {
  // The button must ask for a new record, not for an existing one by its number.
  EXPECT_EQ(cmd, newItem);
  auto* sub = static_cast<AControlDefSubItem*>(array->getItem(newItem, nullptr));
  sub->name = "Beta";
  EXPECT_EQ(sub->save(), RC_OK);
  // The handler is told only after the save, when the array holds the record that the new line
  // stands for. The handler belongs to this function once passed in, so it is deleted here, after
  // its last use.
  handler->afterSave(sub, 0, 1);
  delete handler;
  return 0;
}

TEST_F(SubItemLists, AddNewOpensTheBrowseWindowAndTheHandlerAddsTheLine) {
  auto* list = new KLVSubItemList(nullptr, 11, 12, &frame, &frame, IRectangle(IPoint(20, 30), ISize(200, 100)),
                                  IListBox::defaultStyle(), 0, KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
  auto* combo = new KLVSubItemComboBox(nullptr, 31, 32, &frame, &frame, IRectangle(IPoint(20, 200), ISize(200, 24)),
                                       IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0);
  // Without an array (nothing shown yet) the button opens nothing.
  BrowseSubItemsFPtr = SaveNewSubRecord;
  EXPECT_TRUE(ITesting::sendCommand(frame, 12));
  EXPECT_EQ(holder->controls.numItems, 3);

  list->setGeneralValue(&holder->controls, FIELD_TYPE_ARRAY);
  EXPECT_TRUE(ITesting::sendCommand(frame, 12));
  EXPECT_EQ(holder->controls.numItems, 4);
  EXPECT_EQ(handles(*list), (std::vector<unsigned long>{1, 2, 3, 4}));

  // The combo box starts with four lines, "Beta" from the list's button among them. Its own button
  // adds a second "Beta", which makes five.
  combo->setGeneralValue(&holder->controls, FIELD_TYPE_ARRAY);
  EXPECT_TRUE(ITesting::sendCommand(frame, 32));
  EXPECT_EQ(combo->count(), 5u);
  std::vector<std::string> shown = lines(*combo);
  // Two equal neighbours, such as the two "Beta" records, still count as sorted, since the
  // comparison is a strict less-than.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                             [](const std::string& a, const std::string& b) { return IText::compareNoCase(a, b) < 0; }));
  // A command that is not the button's is left to others.
  EXPECT_FALSE(ITesting::sendCommand(frame, 4711));
  // The pointer is global and would outlive this test. The checks above are all EXPECTs, which do
  // not end the test, so the reset is reached even after one fails.
  BrowseSubItemsFPtr = nullptr;
}

}  // namespace
