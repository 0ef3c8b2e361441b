// View and report records over a data directory: the stored form of control
// definitions and function options, reading with scaling and linking, stored
// layouts that name what is gone, sections of reports, and value lists.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "controls.h"
#include "iframe.h"
#include "klvarrays.h"
#include "testing.h"
#include "viewitem.h"
#include "datadir_fixture.h"

namespace {

using namespace itemstest;

// The number arguments of setSubItem are KLVInt objects, and this keeps their constructor's other
// arguments in one place.
KLVInt I(long v) { return KLVInt(v, 32, 1, 0); }

// The text covers the bytes up to curOffset, which is what pack has written, not the whole buffer.
// EXPECT is used because an ASSERT cannot stand in a function that returns a value.
std::string Packed(KLVPackObject& o) {
  KLVPackBuffer buffer(0, 64);
  EXPECT_EQ(o.pack(buffer, 1), RC_OK);
  return Hex(buffer.buffer, buffer.curOffset);
}

// A data directory (its start-up builds the view and report definitions), a user type "Book"
// (1 type, 2 title, 3 pages) and scale factors 1.5 by 2.
class ViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    bookType = DefineBookType(dir);
    // The scale factors belong to the whole program, not to a view. The former ones are kept here
    // and put back in TearDown, so that later tests do not run with 1.5 by 2.
    hScale = KLVSystemInfo::horizontalScale();
    vScale = KLVSystemInfo::verticalScale();
    KLVSystemInfo::enableScaling(1);
    KLVSystemInfo::setScaleFactors(1.5, 2.0);
    // This switch is static and shared by all views, so it is reset before and after each test,
    // even one that stopped halfway.
    AItemViewItem::disableAutoLink = 0;
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    KLVSystemInfo::setScaleFactors(hScale, vScale);
    AItemViewItem::disableAutoLink = 0;
  }

  // The caller owns the view and either deletes it or passes it to store. The cast is unchecked,
  // so the type has to be that of views or of reports.
  AItemViewItem* newView(unsigned long type = VIEW_ITEM_TYPE) {
    return static_cast<AItemViewItem*>(dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
  }
  // Fills the arguments that the tests do not vary with zeros and empty texts. The control belongs
  // to the view and is deleted with it; the result is null when the view can take no more
  // controls.
  AControlDefSubItem* addControl(AItemViewItem* view, int type, const char* name, long x, long y, long w, long h,
                                 long fieldNum, long recordType = 0) {
    return view->setSubItem(newItem, I(type), name, I(x), I(y), I(w), I(h), I(fieldNum), "", I(0), I(0), I(0), I(0),
                            I(FIELD_TYPE_STRING), I(0), I(0), I(0), "", "", I(recordType));
  }
  // Stores the record as it is in memory (no unscaling, no definition upkeep).
  unsigned long store(AItemViewItem* view) {
    // The qualified call goes past any save of the derived classes, so the numbers a test sets are
    // the stored units. The view is deleted here, and pointers to its controls are invalid
    // afterwards; only the record number may be used.
    EXPECT_EQ(view->KLVItem::save(), RC_OK);
    unsigned long recNum = view->recNum;
    delete view;
    return recNum;
  }
  // Reading through the definition of the type is what scales and links the view. The caller
  // deletes the result and checks it for null first.
  AItemViewItem* read(unsigned long type, unsigned long recNum) {
    return static_cast<AItemViewItem*>(dir.def(type)->getItem(recNum, nullptr, 0, 1));
  }
  // Tests compare the whole list, so an unexpected extra message fails them as much as a missing
  // one.
  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
    return texts;
  }

  DataDir dir;
  unsigned long bookType = 0;
  double hScale = 1.0, vScale = 1.0;
};

TEST(ViewsFunctionOptions, StoredAsEightSignedValuesInThirtyTwoBytes) {
  KLVFunctionOptions initial(1, 0, 0, 0, 0, 0, 0, 0);
  // The 56 zeros are the seven other values, at 4 bytes or 8 digits each.
  EXPECT_EQ(Packed(initial), "01000000" + std::string(56, '0'));

  KLVFunctionOptions set(2, 300, 5, 70000, 18, 3, -1, 0x01020304);
  // Each value stands low byte first: 300 is 0x012C and gives 2C010000, 70000 is 0x00011170 and
  // gives 70110100, and -1 fills its four bytes with FF.
  EXPECT_EQ(Packed(set), "02000000" "2C010000" "05000000" "70110100" "12000000" "03000000" "FFFFFFFF" "04030201");

  KLVPackBuffer buffer(0, 64);
  set.pack(buffer, 1);
  // unpack reads from curOffset, which pack has left behind the last byte, so it is set back to
  // the start.
  buffer.curOffset = 0;
  // The nines differ from all values packed above, so a field that unpack leaves out would show in
  // the comparison.
  KLVFunctionOptions back(9, 9, 9, 9, 9, 9, 9, 9);
  ASSERT_EQ(back.unpack(buffer, 1), RC_OK);
  EXPECT_EQ(buffer.curOffset, 32u);
  EXPECT_EQ(Packed(back), Packed(set));
  EXPECT_EQ(back.additionalInfo.value, -1);

  KLVFunctionOptions copy(set);
  // Changing the original after the copy shows that the two share no storage.
  set.itemNum.value = 1;
  EXPECT_EQ(copy.itemNum.value, 70000);
}

TEST(ViewsFunctionOptions, NameTables) {
  // One name lookup: which table, the number, the form of the name and the text expected.
  struct Case {
    const char* table;
    unsigned long number;
    int form;
    const char* name;
  };
  // Form 0 is the wording for people and form 1 the identifier. A number without a name gives a
  // placeholder in form 0 and its own digits in form 1, as with control type 27. Field type 6 has
  // an identifier but no wording, so its two forms differ in this as well.
  const std::vector<Case> cases = {
      {"search", 1, 0, "equal to"},
      {"search", 6, 0, "starts with"},
      {"search", 4, 1, "GreaterOrEqual"},
      {"search", 7, 1, "Contains"},
      {"search", 9, 0, "<unknown>"},
      {"search", 9, 1, "9"},
      {"search", 0, 0, "<unknown>"},
      {"special", 1, 1, "iconTextFieldId"},
      {"special", 2, 1, "2"},
      {"special", 99, 1, "99"},
      {"special", 100, 1, "businessNameFieldId"},
      {"special", 112, 1, "fieldNameFieldId"},
      {"special", 126, 1, "completedFieldId"},
      {"special", 132, 1, "addressOptionsFieldId"},
      {"special", 133, 1, "133"},
      {"field", 0, 0, "<Not Set>"},
      {"field", 2, 0, "String"},
      {"field", 6, 0, "<Unknown>"},
      {"field", 6, 1, "FIELD_TYPE_PACK_OBJECT"},
      {"field", 11, 0, "Rec Num"},
      {"field", 12, 1, "FIELD_TYPE_SUBRECNUM"},
      {"field", 13, 0, "<Unknown>"},
      {"field", 13, 1, "13"},
      {"field", 0x7FFFFFFF, 1, "FIELD_TYPE_UINT8"},
      {"field", 0x7FFFFFFE, 0, "UInt16"},
      {"control", 1, 0, "Custom Field"},
      {"control", 3, 0, "Entry Field"},
      {"control", 8, 0, "CheckBox"},
      {"control", 26, 1, "CONTROL_TYPE_SECTIONBOX"},
      {"control", 0, 0, "<Unknown>"},
      {"control", 27, 1, "27"},
  };
  for (const Case& c : cases) {
    KLVString name;
    // Any table name other than the first three falls through to the control types, so a misspelt
    // one would be looked up there.
    if (!std::strcmp(c.table, "search")) name = KLVFunctionOptions::searchCommandAsString(static_cast<int>(c.number), c.form);
    else if (!std::strcmp(c.table, "special")) name = KLVFunctionOptions::getSpecialFieldIdName(c.number, c.form);
    else if (!std::strcmp(c.table, "field")) name = KLVFunctionOptions::getFieldTypeName(c.number, c.form);
    else name = KLVFunctionOptions::getControlTypeName(c.number, c.form);
    EXPECT_STREQ(name.c_str(), c.name) << c.table << " " << c.number << " form " << c.form;
  }
}

// The stored fields of a control in number order, 15 to 19 left out.
TEST_F(ViewsTest, ControlDefinitionStoredForm) {
  AItemViewItem* view = newView();
  AControlDefSubItem* c = view->setSubItem(newItem, I(3), "N", I(1), I(2), I(3), I(4), I(5), "D", I(6), I(7), I(8),
                                           I(9), I(FIELD_TYPE_STRING), I(11), I(12), I(13), "A", "B", I(14));
  ASSERT_NE(c, nullptr);
  // The options are set after setSubItem, which gives a new control options of its own. In the
  // stored form they stand as one block of 32 bytes behind the default text "D": the 2, six zeros
  // and the -2.
  c->functionOptions = KLVFunctionOptions(2, 0, 0, 0, 0, 0, 0, -2);
  c->fontName = "F";
  c->pointSize.value = 10;
  c->extraName = "E";
  KLVPackBuffer buffer(0, 256);
  // The numbers given above are nearly all different, so a field written in the wrong place shows.
  // The field type, 11, 12, 13 and the field name are the five fields that do not appear in the
  // bytes.
  ASSERT_EQ(c->KLVRec::pack(buffer, 0), RC_OK);
  const std::string expected = "03000000" "4E00" "01000000" "02000000" "03000000" "04000000" "05000000" "4400"
                               "02000000" + std::string(48, '0') + "FEFFFFFF"
                               "06000000" "07000000" "08000000" "09000000"
                               "0001" // values: none, default position 1
                               "4600" "0A000000" "4500"
                               "00"   // columns: none
                               "4100" "4200" "0E000000";
  EXPECT_EQ(Hex(buffer.buffer, buffer.curOffset), expected);
  delete view;
}

TEST_F(ViewsTest, SetSubItemAddsControlsAndNamesTheirFields) {
  AItemViewItem* view = newView();
  AControlDefSubItem* first = addControl(view, CONTROL_TYPE_ENTRY_FIELD, "Title", 10, 20, 30, 40, 2);
  AControlDefSubItem* second = addControl(view, CONTROL_TYPE_TEXT, "", 0, 0, 5, 5, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(view->controls.numItems, 2);
  EXPECT_EQ(first->recNum, 1u);
  EXPECT_EQ(second->recNum, 2u);
  // The view names no item definition, so the field name is taken from the control's name.
  EXPECT_STREQ(first->fieldName.c_str(), "Title");
  EXPECT_EQ(first->functionOptions.functionId.value, 1);
  EXPECT_TRUE(view->ramFlags & RECFLAG_CHANGED);

  // An existing control is changed in place; one that does not exist gives none.
  EXPECT_EQ(view->setSubItem(static_cast<ItemCmd>(1), I(3), "Renamed", I(0), I(0), I(0), I(0), I(0), "", I(0), I(0),
                             I(0), I(0), I(0), I(0), I(0), I(0), "", "", I(0)),
            first);
  // The position 1 was passed in place of a command, which selects the control to change. The same
  // pointer came back, so pointers that others hold to it stay valid.
  EXPECT_STREQ(first->name.c_str(), "Renamed");
  EXPECT_EQ(view->controls.numItems, 2);

  struct Case {
    AControlDefSubItem* control;
    const char* text;
  };
  // The text is the control's name and, in brackets, the wording of its type. The second control
  // has no name and is shown by its position instead.
  const std::vector<Case> cases = {{first, "Renamed (Entry Field)"}, {second, "<Control #2> (Text Field)"}};
  for (const Case& c : cases) {
    // Through the control definition's own data-string function.
    EXPECT_STREQ(c.control->dataString(nullptr, 0).c_str(), c.text);
  }

  // A full array takes no 256th control: none is given back and nothing is held.
  while (view->controls.numItems < 255) ASSERT_NE(addControl(view, CONTROL_TYPE_TEXT, "", 0, 0, 1, 1, 0), nullptr);
  EXPECT_EQ(addControl(view, CONTROL_TYPE_TEXT, "One too many", 0, 0, 1, 1, 0), nullptr);
  EXPECT_EQ(view->controls.numItems, 255);
  delete view;
}

TEST_F(ViewsTest, TypesFoundByName) {
  EXPECT_EQ(KLVItemDef::getDefType("Item View"), VIEW_ITEM_TYPE);
  EXPECT_EQ(KLVItemDef::getDefType("report"), REPORT_ITEM_TYPE);
  EXPECT_EQ(dir.def(VIEW_ITEM_TYPE)->numFields(), 7);
  EXPECT_EQ(dir.def(REPORT_ITEM_TYPE)->numFields(), 8);
  // The report builder enters what it builds under 9, whatever type it is given
  // (the one it replaces does not free its sub-record definitions itself).
  dir.def(REPORT_ITEM_TYPE)->deleteAnySubRecDefs();
  // The 29 is deliberately not the report type. Had the builder used it, the old definition would
  // still stand under REPORT_ITEM_TYPE and the comparison below would fail.
  KLVItemDef* reports = ConstructReportItemDef(dir.module, 29, dir.db);
  EXPECT_EQ(dir.def(REPORT_ITEM_TYPE), reports);
}

// A view read back: scaled to the screen, linked with the Book definition.
TEST_F(ViewsTest, ReadScalesAndFillsFieldsFromTheDefinition) {
  AItemViewItem* view = newView();
  view->name = "Book View";
  view->recDefNum.value = static_cast<int32_t>(bookType);
  view->width.value = 200;
  view->height.value = 100;
  // With factors 1.5 and 2 this control must come back at 15, 40 with a width of 45 and a height
  // of -8: the sign of a negative height survives the scaling.
  addControl(view, CONTROL_TYPE_ENTRY_FIELD, "Title", 10, 20, 30, -4, 2);
  // This control and the next two have field numbers that stand for no field of the Book
  // definition: 0 and the two numbers at the top of the range. They must come back without field
  // details and, unlike a field that is gone, without a message.
  addControl(view, CONTROL_TYPE_TEXT, "Label", 1, 1, 1, 1, 0);
  addControl(view, CONTROL_TYPE_CHECKBOX, "Deleted", 1, 1, 1, 1, 0x7FFFFFFF);
  addControl(view, CONTROL_TYPE_CHECKBOX, "Changed", 1, 1, 1, 1, 0x7FFFFFFE);
  AControlDefSubItem* list = addControl(view, CONTROL_TYPE_COMBOBOX, "Pages", 1, 1, 1, 1, 3);
  list->functionOptions = KLVFunctionOptions(12, 1, 2, 3, 4, 5, 6, 7);
  for (const char* v : {"Few", "Many"}) static_cast<AValueSubItem*>(list->values.addItem(nullptr))->value = v;
  // Positions in the value list count from 1, so the default is "Many".
  list->values.defaultPos = 2;
  auto* column = static_cast<AFieldColumnInfoSubItem*>(list->columns.addItem(nullptr));
  column->title = "Pages";
  // The width of a column is not scaled with the rest of the layout: it is read back as 33.
  column->width.value = 33;
  // The view is deleted by this call, so list and column must not be used below it.
  const unsigned long recNum = store(view);

  AItemViewItem* back = read(VIEW_ITEM_TYPE, recNum);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width.value, 300);
  EXPECT_EQ(back->height.value, 200);
  ASSERT_EQ(back->controls.numItems, 5);
  auto* title = static_cast<AControlDefSubItem*>(back->controls.item(1));
  EXPECT_EQ(title->xPos.value, 15);
  EXPECT_EQ(title->yPos.value, 40);
  EXPECT_EQ(title->width.value, 45);
  EXPECT_EQ(title->height.value, -8);
  // The type and the name of the field are not part of the stored control. They come from the Book
  // definition, by way of field number 2.
  EXPECT_EQ(title->fieldType.value, FIELD_TYPE_STRING);
  EXPECT_STREQ(title->fieldName.c_str(), "Title");
  auto* pages = static_cast<AControlDefSubItem*>(back->controls.item(5));
  EXPECT_EQ(pages->fieldType.value, FIELD_TYPE_INT);
  EXPECT_STREQ(pages->fieldName.c_str(), "Pages");
  for (int n : {2, 3, 4}) {
    auto* c = static_cast<AControlDefSubItem*>(back->controls.item(n));
    EXPECT_EQ(c->fieldType.value, 0) << n;
    EXPECT_STREQ(c->fieldName.c_str(), "") << n;
  }
  KLVFunctionOptions options(12, 1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(Packed(pages->functionOptions), Packed(options));
  ASSERT_EQ(pages->values.numItems, 2);
  EXPECT_EQ(pages->values.defaultPos, 2);
  EXPECT_STREQ(static_cast<AValueSubItem*>(pages->values.item(2))->value.c_str(), "Many");
  ASSERT_EQ(pages->columns.numItems, 1);
  EXPECT_EQ(static_cast<AFieldColumnInfoSubItem*>(pages->columns.item(1))->width.value, 33);
  ASSERT_NE(back->defItem, nullptr);
  EXPECT_EQ(back->defItem->recNum, bookType);
  // The view has no section boxes, so a point anywhere gives the type of its own definition.
  EXPECT_EQ(back->findDefaultRecTypeForPointInSection(IPoint(0, 0)), bookType);
  // Scaling and linking change the record in memory, but that is no edit by the user, and the view
  // must not count as changed.
  EXPECT_FALSE(back->ramFlags & RECFLAG_CHANGED);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{});
  delete back;
}

// Stored layouts that name a definition or a field that is gone are shown
// without those details and reported; the program goes on.
TEST_F(ViewsTest, MissingDefinitionOrFieldIsReported) {
  AItemViewItem* orphan = newView();
  orphan->name = "Orphan";
  orphan->recDefNum.value = 9999;
  addControl(orphan, CONTROL_TYPE_ENTRY_FIELD, "Title", 1, 1, 1, 1, 2);
  const unsigned long orphanNum = store(orphan);

  AItemViewItem* stale = newView();
  stale->name = "Stale";
  stale->recDefNum.value = static_cast<int32_t>(bookType);
  // Book has three fields, so 7 is out of range. The good control behind it shows that one bad
  // field does not stop the linking of the rest.
  addControl(stale, CONTROL_TYPE_ENTRY_FIELD, "Gone", 1, 1, 1, 1, 7);
  addControl(stale, CONTROL_TYPE_ENTRY_FIELD, "Title", 1, 1, 1, 1, 2);
  const unsigned long staleNum = store(stale);
  // Whatever storing the two views may have shown is dropped, so the list compared at the end
  // holds the messages of the two reads alone, in their order.
  ITesting::clearShownMessages();

  AItemViewItem* back = read(VIEW_ITEM_TYPE, orphanNum);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->defItem, nullptr);
  EXPECT_EQ(back->width.value, 0);
  // The definition is the source of the field name, so without it the name stays empty, even
  // though the control itself is called "Title".
  EXPECT_STREQ(static_cast<AControlDefSubItem*>(back->controls.item(1))->fieldName.c_str(), "");
  delete back;

  back = read(VIEW_ITEM_TYPE, staleNum);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->defItem, nullptr);
  EXPECT_STREQ(static_cast<AControlDefSubItem*>(back->controls.item(1))->fieldName.c_str(), "");
  EXPECT_STREQ(static_cast<AControlDefSubItem*>(back->controls.item(2))->fieldName.c_str(), "Title");
  delete back;

  const std::vector<std::string> expected = {
      "The view 'Orphan' names item definition 9999, which does not exist.  The view is shown without the details "
      "of its fields.",
      "The control 'Gone' of the view 'Stale' names field 7, which its item definition does not have.  The control "
      "is shown without the details of its field."};
  EXPECT_EQ(shownTexts(), expected);
}

// Only views read with linking on read their definition record.
TEST_F(ViewsTest, LinkingOnlyForViewsWhileEnabled) {
  // One read: the type of the record, the value of the static switch, and whether the definition
  // should be linked.
  struct Case {
    unsigned long type;
    int disable;
    bool linked;
  };
  // The report names the Book definition just as the views do and is read with linking enabled, so
  // its type alone keeps it unlinked.
  const std::vector<Case> cases = {
      {VIEW_ITEM_TYPE, 0, true}, {VIEW_ITEM_TYPE, 1, false}, {REPORT_ITEM_TYPE, 0, false}};
  for (const Case& c : cases) {
    AItemViewItem* view = newView(c.type);
    view->recDefNum.value = static_cast<int32_t>(bookType);
    addControl(view, CONTROL_TYPE_ENTRY_FIELD, "Title", 4, 4, 4, 4, 2);
    const unsigned long recNum = store(view);
    AItemViewItem::disableAutoLink = c.disable;
    AItemViewItem* back = read(c.type, recNum);
    // Switched back before the ASSERT, which could leave the test at this point.
    AItemViewItem::disableAutoLink = 0;
    ASSERT_NE(back, nullptr);
    auto* control = static_cast<AControlDefSubItem*>(back->controls.item(1));
    // 4 * 1.5 = 6, so the switch and the type affect the linking but not the scaling.
    EXPECT_EQ(control->xPos.value, 6) << c.type;   // scaled whether linked or not
    EXPECT_EQ(back->defItem != nullptr, c.linked) << c.type << " " << c.disable;
    // addControl had set the string type, but it is not stored. Without linking the field
    // therefore reads as 0.
    EXPECT_EQ(control->fieldType.value, c.linked ? FIELD_TYPE_STRING : 0) << c.type << " " << c.disable;
    EXPECT_STREQ(control->fieldName.c_str(), c.linked ? "Title" : "");
    EXPECT_EQ(back->isReport, c.type == REPORT_ITEM_TYPE ? 1 : 0);
    delete back;
  }
  EXPECT_EQ(shownTexts(), std::vector<std::string>{});
}

TEST_F(ViewsTest, RecordTypeAtAPointOfAReport) {
  // This report is never stored or read, so its coordinates stay as given here in spite of the
  // scale factors.
  auto* report = static_cast<AReportViewItem*>(newView(REPORT_ITEM_TYPE));
  report->recordType.value = 40;
  // Covers nearly all the points asked for and carries a type of its own. No answer may be 99,
  // because only section boxes decide.
  addControl(report, CONTROL_TYPE_TEXT, "Not a section", 0, 0, 1000, 1000, 0, 99);
  // A section includes its lower and left edges and leaves out the upper and right ones: A covers
  // 0 to 99 both ways and B covers 50 to 149.
  addControl(report, CONTROL_TYPE_SECTIONBOX, "A", 0, 0, 100, 100, 0, 41);
  addControl(report, CONTROL_TYPE_SECTIONBOX, "B", 50, 50, 100, 100, 0, 42);
  addControl(report, CONTROL_TYPE_SECTIONBOX, "No type", 200, 0, 50, 50, 0, 0);
  struct Case {
    long x, y;
    unsigned long type;
  };
  // The point (60, 60) lies in A and B, and A wins as the earlier control. At (149, 149) B still
  // holds, while (150, 60) is one step past it and falls back to the report's 40.
  const std::vector<Case> cases = {
      {0, 0, 41},      // lower-left corner inside
      {60, 60, 41},    // in both: the first decides
      {100, 100, 42},  // upper-right corner of A is outside it
      {149, 149, 42}, {150, 60, 40}, {210, 10, 40},  // a section without a type keeps the report's
      {500, 500, 40}, {-1, 10, 40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report->findDefaultRecTypeForPointInSection(IPoint(c.x, c.y)), c.type) << c.x << "," << c.y;
  delete report;
}

TEST_F(ViewsTest, ValuesIntoComboBoxes) {
  AItemViewItem* view = newView();
  AControlDefSubItem* c = addControl(view, CONTROL_TYPE_COMBOBOX, "Size", 0, 0, 1, 1, 3);
  // A value with handle 0 gets its position as the handle. "Small" at position 1 therefore appears
  // with 1 and "Huge" at position 3 with 3, while "Large" keeps its 7.
  const std::vector<std::pair<const char*, int>> values = {{"Small", 0}, {"Large", 7}, {"Huge", 0}};
  for (auto& [text, handle] : values) {
    auto* v = static_cast<AValueSubItem*>(c->values.addItem(nullptr));
    v->value = text;
    v->handle.value = handle;
  }
  c->values.defaultPos = 3;

  IFrameWindow frame(0x1000, nullptr, nullptr);
  auto* combo = new KLVComboBox(0x1001, &frame, &frame, IRectangle(0, 0, 100, 100), IComboBox::defaultStyle(), 0,
                                KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
  // Loading has to empty the box first; otherwise this entry would appear in the comparison.
  combo->addAsLast("Left over");
  auto entries = [&] {
    std::vector<std::pair<std::string, unsigned long>> out;
    // Entries of the combo box count from 0, unlike the positions in the value list.
    for (unsigned long i = 0; i < combo->count(); ++i) out.emplace_back(combo->itemText(i).std(), combo->itemHandle(i));
    return out;
  };
  EXPECT_EQ(c->loadValuesIntoComboBox(combo, 1), RC_OK);
  const std::vector<std::pair<std::string, unsigned long>> expected = {{"Small", 1}, {"Large", 7}, {"Huge", 3}};
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(combo->defaultValue, 3);
  // The default is noted in defaultValue but not selected: the box stands on its first entry,
  // "Small".
  EXPECT_EQ(combo->selection(), 0u);

  // The type list: every item type by name, the link type, and "<Any Type>".
  c->specialControlId.value = typeListControlId;
  EXPECT_EQ(c->loadValuesIntoComboBox(combo, 0), RC_OK);
  auto types = entries();
  // Checked first, since front() of an empty vector is undefined.
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), (std::pair<std::string, unsigned long>{"<Any Type>", 0}));
  // In the type list the handle of an entry is the number of the item type, so a selection can be
  // used directly as a type.
  EXPECT_NE(std::find(types.begin(), types.end(), std::pair<std::string, unsigned long>{"Book", bookType}),
            types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), std::pair<std::string, unsigned long>{"Link", LINK_ITEM_TYPE}),
            types.end());
  delete view;
}

// The value texts of a sub-item list name fields of its sub-item type.
TEST_F(ViewsTest, ValuesNameFieldsOfTheSubItemType) {
  // Makes and saves an item type and returns its number. A field with a nonzero second part
  // becomes an array whose additionalInfo names the type of its sub-items; the others are strings.
  auto defineType = [&](const char* name, std::vector<std::pair<const char*, long>> fields) {
    auto* rec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
    rec->name = name;
    for (auto& [fieldName, info] : fields) {
      auto* f = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
      f->fieldType.value = info ? FIELD_TYPE_ARRAY : FIELD_TYPE_STRING;
      f->name = fieldName;
      f->additionalInfo.value = static_cast<int32_t>(info);
    }
    EXPECT_EQ(rec->save(), RC_OK);
    // The number of the new type is the number of its record, known only after the save and read
    // before the record is deleted.
    unsigned long type = rec->recNum;
    delete rec;
    return type;
  };
  // Chapter has to exist first, because the array field of Shelf refers to it by number.
  const unsigned long chapter = defineType("Chapter", {{"Heading", 0}, {"First Page", 0}});
  const unsigned long shelf = defineType("Shelf", {{"Label", 0}, {"Chapters", static_cast<long>(chapter)}});

  AItemViewItem* view = newView();
  view->recDefNum.value = static_cast<int32_t>(shelf);
  AControlDefSubItem* list = addControl(view, CONTROL_TYPE_SUBITEMLIST, "Chapters", 0, 0, 1, 1, 2);
  // The texts try each way to name a field: a name in other case gives field 2, "1" is taken as a
  // field number, "Missing" matches none and gives 0, and "Heading" gives field 1.
  for (const char* text : {"first page", "1", "Missing", "Heading"})
    static_cast<AValueSubItem*>(list->values.addItem(nullptr))->value = text;
  KLVIntArray out(0, 0);
  int32_t leftOver = 5;
  // The array starts with a foreign entry, to show that loading replaces the contents and does not
  // append.
  out.addItem(&leftOver);
  ITesting::clearShownMessages();
  EXPECT_EQ(list->loadValuesIntoFieldArray(nullptr, &out), RC_OK);
  std::vector<int32_t> numbers;
  for (int i = 0; i < out.numItems; ++i) numbers.push_back(static_cast<int32_t*>(out.items)[i]);
  // The unknown text keeps its place as a 0, so the columns after it do not move up.
  EXPECT_EQ(numbers, (std::vector<int32_t>{2, 1, 0, 1}));
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"The value 'Missing' of the list control 'Chapters' names no field of "
                                                   "its sub-item type.  It is shown as an empty column."});

  // A control whose field is no sub-item list: nothing to name, reported.
  AControlDefSubItem* plain = addControl(view, CONTROL_TYPE_SUBITEMLIST, "Label", 0, 0, 1, 1, 1);
  ITesting::clearShownMessages();
  // Field 1 of Shelf is the string "Label", so there is no sub-item type to search. The array
  // still holds the four numbers from before and must come back empty even though the call fails.
  EXPECT_EQ(plain->loadValuesIntoFieldArray(nullptr, &out), RC_NOT_FOUND);
  EXPECT_EQ(out.numItems, 0);
  EXPECT_EQ(shownTexts().size(), 1u);
  delete view;
}
}  // namespace
