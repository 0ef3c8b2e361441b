// The fixed views of the built-in record types, each on its record in a record
// window over a real data directory: which control shows which field, the
// values shown, and edits read back into the record.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "klvbuiltinviews.h"
#include "controls.h"
#include "datadir_fixture.h"
#include "iframe.h"
#include "testing.h"
#include "viewitem.h"

namespace {

using itemstest::DataDir;

// The text a control shows: an entry field's text, a combo box's chosen item
// ("" without one), a check box as "0" or "1".
std::string Shown(KLVControl* control) {
  // Asks the IEntryField base by name, so that the plain window text is read.
  if (auto* e = dynamic_cast<KLVEntryField*>(control)) return e->IEntryField::text().std();
  if (auto* c = dynamic_cast<KLVComboBox*>(control)) {
    unsigned long i = c->selection();
    return i == IBaseListControl::notFound ? std::string() : c->itemText(i).std();
  }
  if (auto* b = dynamic_cast<KLVCheckBox*>(control)) return b->isSelected() ? "1" : "0";
  // Marks the test as failed but lets it go on with an empty text.
  ADD_FAILURE() << "unexpected control";
  return {};
}

// As the user would: types into an entry field, picks a combo box's item by
// its text, sets or clears a check box.
void Enter(KLVControl* control, const std::string& text) {
  if (auto* e = dynamic_cast<KLVEntryField*>(control)) {
    e->IEntryField::setText(text);
  } else if (auto* c = dynamic_cast<KLVComboBox*>(control)) {
    unsigned long i = c->locateText(text, true);
    // A fatal assertion leaves only this function: the test goes on, already marked as failed.
    ASSERT_NE(i, IBaseListControl::notFound) << text;
    c->select(i);
  } else if (auto* b = dynamic_cast<KLVCheckBox*>(control)) {
    // Any text other than "1" clears the box.
    b->select(text == "1");
  }
}

// A field of a record as text: integers in decimal, strings as they are.
std::string FieldText(KLVRec* rec, int fieldNum) {
  // Reads the record's own storage through its definition, not through the view, so it checks
  // independently what the view wrote.
  KLVRecDef* def = rec->recDef;
  void* value = def->fieldObject(rec, fieldNum);
  int type = def->fieldInfo[fieldNum].type;
  if (type == FIELD_TYPE_STRING) return static_cast<KLVString*>(value)->std();
  // Every field that is not a string is read as a KLVInt, so the tables may name only integer and
  // string fields.
  return std::to_string(static_cast<KLVInt*>(value)->value);
}

// One control of a view: entry index, dialog id, control type, field, the
// text it shows for the record, the text entered, and the field read back.
struct Row {
  int index;
  int id;
  int controlType;
  int fieldNum;
  std::string shown;
  std::string entered;
  // For a combo box this differs from the text entered: choosing "For Individual" stores "20".
  std::string stored;
};

// Holds the data directory, the open windows and the test's records. A test makes records with
// newItem, opens them with open, and runs most of its checks through checkRows.
class BuiltInViewTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The windows show the records, so they close before the records are deleted.
    windows.clear();
    // A global that tests point at their own control definition; left set, it would point to a
    // deleted one in the next test.
    CurControlDefSubItem = nullptr;
    for (KLVRec* rec : owned) delete rec;
    owned.clear();
  }

  KLVItem* newItem(unsigned long type) {
    KLVItem* rec = dir.def(type)->getItem(::newItem, nullptr, nullptr, 0, 0);
    // The fixture deletes this record in TearDown. Sub-records made with addItem belong to their
    // owner's array and must not be added to the list.
    owned.push_back(rec);
    return rec;
  }

  // A record window on rec through the view of its definition, or the given one.
  KLVRecBrowse* open(KLVRec* rec, KLVRecView* view = nullptr, KLVRecView* parent = nullptr) {
    // With a null view the window takes the one of the record's definition. The parent matters
    // only to views that look at the window they were opened from.
    auto window = std::make_unique<KLVRecBrowse>(
        IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(100, 100), ISize(500, 400)),
        IFrameWindow::defaultStyle(), "Built-in", rec,
        KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_BUTTON_BAR | KLVBROWSE_FIT_FIRST_VIEW | KLVWIN_NO_COLORS, 0, view,
        nullptr, parent);
    window->showItem(rec, nullptr);
    window->show();
    // Lets waiting window events run before the test looks at the controls.
    ITesting::processEventsFor(10);
    windows.push_back(std::move(window));
    // The pointer is good until the window is taken out of the vector, by pop_back or by TearDown.
    return windows.back().get();
  }

  // Checks every row against the view on rec, enters the new texts, reads
  // them back into rec and checks the fields.
  void checkRows(KLVRecBrowse* window, KLVRec* rec, int count, const std::vector<Row>& rows) {
    // Goes through a full round: shown values, unchanged, edits, changed, read back, unchanged
    // again. The assertions here leave only this helper, not the test that called it.
    KLVRecView* view = window->currentView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->viewWindow, nullptr);
    // The count covers the whole view, so it can be higher than the number of rows: the item
    // definition view has 6 controls and 5 rows.
    EXPECT_EQ(view->numControls(), count);
    for (const Row& r : rows) {
      // Adds the control's id to any failure message from this round of the loop.
      SCOPED_TRACE("control " + std::to_string(r.id));
      KLVControlInfo* d = view->descriptor(r.index);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(d->control, nullptr);
      EXPECT_EQ(d->controlId, r.id);
      EXPECT_EQ(d->controlType, r.controlType);
      EXPECT_EQ(d->fieldNum, static_cast<unsigned long>(r.fieldNum));
      // The control must be the very window that the view holds under this id, not just carry the
      // same number.
      EXPECT_EQ(d->control->controlWindow(), view->viewWindow->windowWithId(r.id));
      EXPECT_EQ(Shown(d->control), r.shown);
    }
    // A record that has just been shown must not count as edited.
    EXPECT_EQ(view->hasItemChanged(window, rec), 0);
    // All controls are edited before anything is read back, so a value stored in the wrong field
    // shows up below. At least one entered text has to differ from the shown one.
    for (const Row& r : rows) Enter(view->descriptor(r.index)->control, r.entered);
    EXPECT_EQ(view->hasItemChanged(window, rec), 1);
    // Moves the values from the controls into the record in memory; nothing is saved.
    ASSERT_EQ(view->loadItemFromDisplay(window, rec), 0);
    for (const Row& r : rows) EXPECT_EQ(FieldText(rec, r.fieldNum), r.stored) << "field " << r.fieldNum;
    // Record and controls agree again, so the change is no longer reported.
    EXPECT_EQ(view->hasItemChanged(window, rec), 0);
  }

  unsigned long saved(KLVItem* rec) {
    EXPECT_EQ(rec->save(), RC_OK);
    // Read after the save, so that a new record already has its number.
    return rec->recNum;
  }

  // Declared first and so destroyed last: the definitions outlive the windows and records that use
  // them.
  DataDir dir;
  std::vector<std::unique_ptr<KLVRecBrowse>> windows;
  std::vector<KLVRec*> owned;
};

// Short names that keep the tables of rows readable.
constexpr int Entry = CONTROL_TYPE_ENTRY_FIELD, Combo = CONTROL_TYPE_COMBOBOX, Check = CONTROL_TYPE_CHECKBOX;

TEST_F(BuiltInViewTest, ItemDefinitionView) {
  auto* rec = static_cast<AItemDefItem*>(newItem(ITEMDEF_ITEM_TYPE));
  rec->name = "Book";
  rec->iconFileName = "book.ico";
  // The combo box shows this number as text: 34 appears as "From Second Field".
  rec->dataStringFunctionId.value = 34;
  rec->defaultView.value = 7;
  rec->options.value = 3;
  KLVRecBrowse* window = open(rec);
  EXPECT_EQ(window->currentView()->windowId, 5120u);
  // A fixed label, looked up by its id because it is not among the view's controls.
  EXPECT_EQ(window->currentView()->viewWindow->windowWithId(5122)->text().std(), "Definition Name:");
  // Default view and options are plain numbers in this view; the design view of the next test
  // offers the default view by name instead.
  checkRows(window, rec, 6,
            {{1, 5123, Entry, 2, "Book", "Novel", "Novel"},
             {2, 5127, Entry, 4, "book.ico", "novel.ico", "novel.ico"},
             {3, 5133, Combo, 5, "From Second Field", "For Individual", "20"},
             {4, 5125, Entry, 3, "7", "12", "12"},
             {5, 5135, Entry, 7, "3", "5", "5"}});
}

TEST_F(BuiltInViewTest, DesignViewChoosesTheDefaultViewByName) {
  // Zeta is saved before Alpha, so finding Alpha first in the box shows that the names are sorted.
  auto* zeta = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  zeta->name = "Zeta";
  auto* alpha = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  alpha->name = "Alpha";
  // The views must be saved before the window opens, for its list to find them.
  const unsigned long zetaNum = saved(zeta), alphaNum = saved(alpha);

  auto* rec = static_cast<AItemDefItem*>(newItem(ITEMDEF_ITEM_TYPE));
  rec->name = "Book";
  // The field holds the view's record number; the box has to show it as "Zeta".
  rec->defaultView.value = static_cast<int32_t>(zetaNum);
  // No control is bound to this field, so the 9 must still be there after the read back at the
  // end.
  rec->options.value = 9;
  KLVRecBrowse* window = open(rec, SetDesignItemView(dir.module, dir.def(ITEMDEF_ITEM_TYPE)));
  KLVRecView* view = window->currentView();
  EXPECT_EQ(view->windowId, 5121u);
  auto* views = dynamic_cast<KLVComboBox*>(view->descriptor(4)->control);
  ASSERT_NE(views, nullptr);
  // The "<Not Set>" entry and the two saved views.
  ASSERT_EQ(views->count(), 3u);
  EXPECT_EQ(views->itemText(0).std(), "<Not Set>");
  EXPECT_EQ(views->itemText(1).std(), "Alpha");
  EXPECT_EQ(views->itemText(2).std(), "Zeta");
  EXPECT_EQ(view->findControlNumForField(7), 0);   // the options field is not bound
  // The same record type as before, but the default view is now a combo box: choosing "Alpha"
  // stores that view's record number. The string function left at 0 shows as "<None>".
  checkRows(window, rec, 5,
            {{1, 5123, Entry, 2, "Book", "Novel", "Novel"},
             {2, 5127, Entry, 4, "", "n.ico", "n.ico"},
             {3, 5133, Combo, 5, "<None>", "From First Field", "33"},
             {4, 5125, Combo, 3, "Zeta", "Alpha", std::to_string(alphaNum)}});
  EXPECT_EQ(rec->options.value, 9);
}

// A new definition has no default view: the list's "<Not Set>" entry stands for it.
TEST_F(BuiltInViewTest, DesignViewOfANewDefinitionShowsNoDefaultView) {
  KLVItem* rec = newItem(ITEMDEF_ITEM_TYPE);
  KLVRecView* view = open(rec, SetDesignItemView(dir.module, dir.def(ITEMDEF_ITEM_TYPE)))->currentView();
  auto* views = dynamic_cast<KLVComboBox*>(view->descriptor(4)->control);
  ASSERT_NE(views, nullptr);
  EXPECT_EQ(Shown(views), "<Not Set>");
  // Starts at -1, so that the 0 checked below must have been written by getValue.
  int value = -1;
  EXPECT_EQ(views->getValue(value), 0);
  EXPECT_EQ(value, 0);
}

TEST_F(BuiltInViewTest, FieldDefinitionView) {
  auto* owner = static_cast<AItemDefItem*>(newItem(ITEMDEF_ITEM_TYPE));
  // The owner's array holds the field definition; only the owner is in the fixture's list.
  auto* rec = static_cast<AFieldDefSubItem*>(owner->fieldDefs.addItem(nullptr));
  rec->fieldType.value = FIELD_TYPE_DATE;
  rec->name = "Due";
  rec->options.value = 2;
  rec->additionalInfo.value = 4;
  // The special field box turns 127 into "Date". The field type box has a "Date" too, but that one
  // stands for FIELD_TYPE_DATE.
  rec->specialFieldId.value = 127;
  KLVRecBrowse* window = open(rec);
  EXPECT_EQ(window->currentView()->windowId, 5160u);
  // Every control of this view is checked. "Note" stores 131 and "Money" stores 4, so each box has
  // its own numbering.
  checkRows(window, rec, 6,
            {{1, 5162, Combo, 1, "Date", "Money", "4"},
             {2, 5164, Entry, 2, "Due", "Paid", "Paid"},
             {3, 5168, Entry, 3, "2", "9", "9"},
             {4, 5170, Entry, 4, "4", "6", "6"},
             {5, 5166, Combo, 5, "Date", "Note", "131"},
             {6, 5171, Check, 6, "0", "1", "1"}});
}

// The special-field box must have a choice; the field-type box may stay empty.
TEST_F(BuiltInViewTest, FieldDefinitionComboBoxesWithoutAChoice) {
  auto* owner = static_cast<AItemDefItem*>(newItem(ITEMDEF_ITEM_TYPE));
  auto* rec = static_cast<AFieldDefSubItem*>(owner->fieldDefs.addItem(nullptr));
  // The number 99 is in neither list, so both boxes open without a chosen entry.
  rec->fieldType.value = 99;
  rec->specialFieldId.value = 99;
  KLVRecView* view = open(rec)->currentView();
  auto* type = dynamic_cast<KLVComboBox*>(view->descriptor(1)->control);
  auto* special = dynamic_cast<KLVComboBox*>(view->descriptor(5)->control);
  ASSERT_TRUE(type && special);
  EXPECT_EQ(type->count(), 10u);
  EXPECT_EQ(special->count(), 35u);   // "<None>" and 34 ids
  int value = -1;
  // An empty choice is accepted here and read as 0, replacing the -1.
  EXPECT_EQ(type->getValue(value), 0);
  EXPECT_EQ(value, 0);
  // The same situation is an error for this box.
  EXPECT_EQ(special->getValue(value), RC_FAILED);
}

TEST_F(BuiltInViewTest, ViewAndReportRecordsShareTheirView) {
  // Both record types go through the same table, which shows that one view serves them.
  for (unsigned long type : {VIEW_ITEM_TYPE, REPORT_ITEM_TYPE}) {
    SCOPED_TRACE(type);
    // A report record is handled as an AItemViewItem too, as the two share the fields set here.
    auto* rec = static_cast<AItemViewItem*>(newItem(type));
    rec->name = "Main";
    rec->width.value = 300;
    rec->height.value = 200;
    // Shown as the bare number 51; this view does not turn it into a type's name.
    rec->recDefNum.value = 51;
    // Field 7: a view's options, a report's record type.
    static_cast<KLVInt*>(rec->recDef->fieldObject(rec, 7))->value = 1;
    KLVRecBrowse* window = open(rec);
    EXPECT_EQ(window->currentView()->windowId, 5140u);
    // Five of the six controls are bound to the fields checked here.
    checkRows(window, rec, 6,
              {{1, 5142, Entry, 2, "Main", "Side", "Side"},
               {2, 5149, Entry, 3, "300", "320", "320"},
               {3, 5151, Entry, 4, "200", "180", "180"},
               {4, 5144, Entry, 5, "51", "52", "52"},
               {5, 5158, Entry, 7, "1", "0", "0"}});
  }
}

TEST_F(BuiltInViewTest, ControlDefinitionView) {
  auto* owner = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  auto* rec = static_cast<AControlDefSubItem*>(owner->controls.addItem(nullptr));
  // Nearly every field gets a value of its own, so a control bound to the wrong field shows the
  // wrong text.
  rec->controlType.value = CONTROL_TYPE_CHECKBOX;
  rec->name = "Done";
  rec->xPos.value = 10;
  rec->yPos.value = 20;
  rec->width.value = 30;
  rec->height.value = 40;
  rec->fieldNum.value = 5;
  rec->defaultValue = "yes";
  rec->options.value = 1;
  rec->additionalInfo1.value = 2;
  rec->additionalInfo2.value = 3;
  // Appears as "Show On Calendar"; choosing "<None>" instead stores 0.
  rec->specialControlId.value = 53;
  rec->additionalString = "a";
  rec->additionalString2 = "b";
  rec->fontName = "Helv";
  rec->pointSize.value = 10;
  rec->extraName = "x";
  KLVRecBrowse* window = open(rec);
  EXPECT_EQ(window->currentView()->windowId, 5180u);
  // The entry index and the field number part ways after the eighth control: entry 9 shows field
  // 10, and entry 13 shows field 24. All 17 controls are checked.
  checkRows(window, rec, 17,
            {{1, 5201, Combo, 1, "Check Box", "Section", "26"},
             {2, 5203, Entry, 2, "Done", "Open", "Open"},
             {3, 5210, Entry, 3, "10", "11", "11"},
             {4, 5207, Entry, 4, "20", "21", "21"},
             {5, 5211, Entry, 5, "30", "31", "31"},
             {6, 5213, Entry, 6, "40", "41", "41"},
             {7, 5205, Entry, 7, "5", "6", "6"},
             {8, 5215, Entry, 8, "yes", "no", "no"},
             {9, 5217, Entry, 10, "1", "4", "4"},
             {10, 5219, Entry, 11, "2", "7", "7"},
             {11, 5221, Entry, 12, "3", "8", "8"},
             {12, 5223, Combo, 13, "Show On Calendar", "<None>", "0"},
             {13, 5539, Entry, 24, "a", "c", "c"},
             {14, 5257, Entry, 25, "b", "d", "d"},
             {15, 5258, Entry, 20, "Helv", "Courier", "Courier"},
             {16, 5264, Entry, 21, "10", "12", "12"},
             {17, 5225, Entry, 22, "x", "y", "y"}});
}

TEST_F(BuiltInViewTest, ValueView) {
  auto* owner = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  auto* control = static_cast<AControlDefSubItem*>(owner->controls.addItem(nullptr));
  // A value lies two levels down: the view record owns the control definition, which owns the
  // value.
  auto* rec = static_cast<AValueSubItem*>(control->values.addItem(nullptr));
  rec->value = "Red";
  KLVRecBrowse* window = open(rec);
  KLVRecView* view = window->currentView();
  EXPECT_EQ(view->windowId, 5260u);
  // The window must open with the cursor in its only entry field.
  EXPECT_EQ(view->viewWindow->initialFocusWindow, view->viewWindow->windowWithId(5262));
  // Two controls are counted, but only the entry field is bound to a field and checked.
  checkRows(window, rec, 2, {{1, 5262, Entry, 1, "Red", "Blue", "Blue"}});
}

// Columns name their field from the type of the control definition being edited.
TEST_F(BuiltInViewTest, ColumnViewNamesTheFieldsOfTheEditedControlsType) {
  const unsigned long book = itemstest::DefineBookType(dir);
  auto* owner = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  auto* control = static_cast<AControlDefSubItem*>(owner->controls.addItem(nullptr));
  // Holds the record number of the type whose fields the column can show.
  control->additionalInfo1.value = static_cast<int32_t>(book);
  auto* rec = static_cast<AFieldColumnInfoSubItem*>(control->columns.addItem(nullptr));
  rec->title = "Name";
  rec->fieldNum.value = 2;
  rec->width.value = 40;
  // Set before the window opens, because the view reads the type from here while it fills its list
  // of fields.
  CurControlDefSubItem = control;
  KLVRecBrowse* window = open(rec);
  KLVRecView* view = window->currentView();
  EXPECT_EQ(view->windowId, 5440u);
  EXPECT_EQ(view->viewWindow->initialFocusWindow, view->viewWindow->windowWithId(5442));
  // The field number appears as a name: 2 is "Title" in the Book type, and choosing "Pages" stores
  // 3. The focus starts at the width, which is the third entry.
  checkRows(window, rec, 3,
            {{1, 5444, Entry, 2, "Name", "Heading", "Heading"},
             {2, 5446, Combo, 3, "Title", "Pages", "3"},
             {3, 5442, Entry, 1, "40", "55", "55"}});
}

// Fields marked for deletion are not offered; the others keep their numbers.
TEST_F(BuiltInViewTest, ColumnViewLeavesOutFieldsMarkedForDeletion) {
  // The fields are numbered in this order: Type 1, Studio 2, Director 3.
  const unsigned long film = itemstest::DefineType(
      dir, "Film", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Studio"}, {FIELD_TYPE_STRING, "Director"}});
  auto* defRec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(film, nullptr, 0, 0));
  ASSERT_NE(defRec, nullptr);
  // A record fetched by number also has to be deleted by the test, so it joins the fixture's list.
  owned.push_back(defRec);
  FieldDefinition(defRec, 2)->markedForDeletion.value = 1;
  // The mark was set directly in the sub-record, so the definition is flagged as changed by hand
  // before it is saved.
  defRec->ramFlags |= RECFLAG_CHANGED;
  saved(defRec);

  auto* owner = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  auto* control = static_cast<AControlDefSubItem*>(owner->controls.addItem(nullptr));
  control->additionalInfo1.value = static_cast<int32_t>(film);
  CurControlDefSubItem = control;
  KLVRecView* view = open(control->columns.addItem(nullptr))->currentView();
  auto* names = dynamic_cast<KLVComboBox*>(view->descriptor(2)->control);
  ASSERT_NE(names, nullptr);
  std::vector<std::pair<std::string, unsigned long>> listed;
  // The handle of each entry is the field number that choosing it would store.
  for (unsigned long i = 0; i < names->count(); ++i) listed.emplace_back(names->itemText(i).std(), names->itemHandle(i));
  // Director keeps number 3 although it is now second in the list; taking the number from the
  // position would give 2.
  const std::vector<std::pair<std::string, unsigned long>> expected{{"Type", 1}, {"Director", 3}};
  EXPECT_EQ(listed, expected);
}

TEST_F(BuiltInViewTest, ColumnViewWithoutAControlDefinitionOffersNoFields) {
  // The column has an owning control definition, but CurControlDefSubItem is left null, and that
  // alone decides what is offered.
  auto* owner = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  auto* control = static_cast<AControlDefSubItem*>(owner->controls.addItem(nullptr));
  auto* rec = static_cast<AFieldColumnInfoSubItem*>(control->columns.addItem(nullptr));
  KLVRecView* view = open(rec)->currentView();
  auto* names = dynamic_cast<KLVComboBox*>(view->descriptor(2)->control);
  ASSERT_NE(names, nullptr);
  // The box exists but stays empty, and opening the view does not fail.
  EXPECT_EQ(names->count(), 0u);
}

TEST_F(BuiltInViewTest, ReservedViewShowsOnlyItsText) {
  KLVItem* rec = newItem(RESERVED_ITEM_TYPE);
  KLVRecBrowse* window = open(rec);
  KLVRecView* view = window->currentView();
  EXPECT_EQ(view->windowId, 5490u);
  // The text is a plain child window and does not count as a control.
  EXPECT_EQ(view->numControls(), 0);
  EXPECT_EQ(view->viewWindow->windowWithId(5491)->text().std(), "This Record is Reserved for Future Use");
  // Reading back and comparing must also succeed when there is nothing to read.
  EXPECT_EQ(view->loadItemFromDisplay(window, rec), 0);
  EXPECT_EQ(view->hasItemChanged(window, rec), 0);
}

TEST_F(BuiltInViewTest, IndexView) {
  const unsigned long book = itemstest::DefineBookType(dir);
  const unsigned long film = itemstest::DefineType(dir, "Film", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Director"}});
  auto* rec = static_cast<AIndexItem*>(newItem(INDEX_ITEM_TYPE));
  rec->name = "BYTITLE";
  rec->recType.value = static_cast<int32_t>(book);
  rec->isQuickList.value = 1;
  KLVRecBrowse* window = open(rec);
  EXPECT_EQ(window->currentView()->windowId, 5450u);
  auto* types = dynamic_cast<KLVComboBox*>(window->currentView()->descriptor(2)->control);
  ASSERT_NE(types, nullptr);
  // The entry for no particular type comes first, ahead of the defined types.
  EXPECT_EQ(types->itemText(0).std(), "<Any Type>");
  // Entry 3 is counted among the four controls but not checked here. Choosing "Film" stores the
  // record number of that type.
  checkRows(window, rec, 4,
            {{1, 5452, Entry, 2, "BYTITLE", "BYNAME", "BYNAME"},
             {2, 5454, Combo, 3, "Book", "Film", std::to_string(film)},
             {4, 5458, Check, 5, "1", "0", "0"}});
}

// The index field's list follows the type chosen in the Index record's window.
TEST_F(BuiltInViewTest, IndexFieldViewListsTheFieldsOfTheParentsType) {
  const unsigned long book = itemstest::DefineBookType(dir);
  itemstest::DefineType(dir, "Film", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Director"}});
  auto* index = static_cast<AIndexItem*>(newItem(INDEX_ITEM_TYPE));
  index->recType.value = static_cast<int32_t>(book);
  auto* rec = static_cast<AIndexFieldSubItem*>(index->fields.addItem(nullptr));
  rec->fieldNum.value = 2;
  // This window stays open through the whole test, because the views opened below read the type
  // from its combo box.
  KLVRecBrowse* indexWindow = open(index);
  auto* indexView = dynamic_cast<AIndexItemView*>(indexWindow->currentView());
  ASSERT_NE(indexView, nullptr);

  // The Index view is passed as the parent; it is how the field view finds the chosen type.
  KLVRecBrowse* window = open(rec, nullptr, indexView);
  EXPECT_EQ(window->currentView()->windowId, 5460u);
  auto* names = dynamic_cast<KLVComboBox*>(window->currentView()->descriptor(1)->control);
  ASSERT_NE(names, nullptr);
  // The Book type's fields: Type, Title and Pages.
  ASSERT_EQ(names->count(), 3u);
  EXPECT_EQ(names->itemText(0).std(), "Type");
  checkRows(window, rec, 1, {{1, 5462, Combo, 1, "Title", "Pages", "3"}});
  // Closes the field window only. The Index window is the first in the vector and stays, so
  // indexView remains usable.
  windows.pop_back();

  struct Case {
    const char* type;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"Film", {"Type", "Director"}}, Case{"<Any Type>", {}}}) {
    SCOPED_TRACE(c.type);
    // Only the box changes; the index record still says Book. A list with Film's fields therefore
    // proves that the control is read and not the record.
    Enter(indexView->typeCombo, c.type);
    // The window is opened afresh for each case, so its list is built from the type chosen just
    // before.
    window = open(rec, nullptr, indexView);
    names = dynamic_cast<KLVComboBox*>(window->currentView()->descriptor(1)->control);
    std::vector<std::string> listed;
    for (unsigned long i = 0; i < names->count(); ++i) listed.push_back(names->itemText(i).std());
    // For "<Any Type>" there is no single type to take fields from, so the list must be empty.
    EXPECT_EQ(listed, c.names);
    windows.pop_back();
  }
}

TEST_F(BuiltInViewTest, TheFactoryMakesNoViewForOtherIds) {
  // An id that belongs to no fixed view gives null instead of a default view.
  EXPECT_EQ(MakeBuiltInView(dir.module, 5999, dir.def(ITEMDEF_ITEM_TYPE), 1), nullptr);
  // The built-in definitions share one factory, which tells their views apart by the id it is
  // given.
  for (unsigned long type : {GENERAL_ITEM_TYPE, ITEMDEF_ITEM_TYPE, VIEW_ITEM_TYPE, RESERVED_ITEM_TYPE, REPORT_ITEM_TYPE,
                             INDEX_ITEM_TYPE})
    EXPECT_EQ(dir.def(type)->viewFactory, &MakeBuiltInView) << type;
}

}  // namespace
