// Saving views and reports: names, stored coordinates, and the item definition
// kept in step with the controls of its view.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "controls.h"
#include "testing.h"
#include "viewsave_fixture.h"

namespace {

using viewtest::AddControl;
using viewtest::ControlAt;
using viewtest::DefineType;
using viewtest::ViewDir;

// Saves views built control by control in a data directory made anew for each test, then compares
// the view in memory, the records read back and the messages shown. A view comes from newView or
// readView with its definition record in defItem, AddControl appends controls, and view->save()
// settles their field numbers and brings the definition into line. Calling readDefinition after
// the save shows what was stored. The link switch, the shown messages and the scale factors are
// static and outlive a test, so they have to be reset.
class ViewSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::make_unique<ViewDir>();
    // Cleared once the directory exists, so that a message shown while building it does not count
    // in a test.
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test at once, possibly with the switch still on; resetting it here
    // keeps the next test linked.
    AItemViewItem::disableAutoLink = 0;
    dir.reset();
  }

  // A new view comes with a new definition record of its own.
  std::unique_ptr<AItemViewItem> newView(const char* name) {
    std::unique_ptr<AItemViewItem> view(dir->make<AItemViewItem>(VIEW_ITEM_TYPE));
    // Record number 0 means the definition is not stored yet; the first linked save gives it its
    // number.
    EXPECT_TRUE(view->defItem && view->defItem->recNum == 0);
    view->name = name;
    return view;
  }
  // The definition record a view is saved against (none: null).
  static void holdDefinition(AItemViewItem& view, AItemDefItem* def) {
    // The view owns its definition, so the old one is deleted and callers pass a released pointer.
    // Passing the record already held would leave the view with a deleted one.
    delete view.defItem;
    view.defItem = def;
  }
  // A view of the type as it is read for a designer: linked with its definition.
  std::unique_ptr<AItemViewItem> readView(unsigned long recNum) {
    std::unique_ptr<AItemViewItem> view(dir->read<AItemViewItem>(VIEW_ITEM_TYPE, recNum));
    // EXPECT does not end the test, so callers still assert the returned view before they use it.
    EXPECT_TRUE(view && view->defItem);
    return view;
  }
  // The number of a type is also the record number of its definition, so it serves as the key
  // here.
  std::unique_ptr<AItemDefItem> readDefinition(unsigned long type) {
    return std::unique_ptr<AItemDefItem>(dir->read<AItemDefItem>(ITEMDEF_ITEM_TYPE, type));
  }
  static AFieldDefSubItem* field(AItemDefItem& def, int n) { return FieldDefinition(&def, n); }

  // A stored view of the type with an entry field on each of the fields.
  unsigned long viewOf(unsigned long type, std::initializer_list<int32_t> fields) {
    auto view = newView("Form");
    // Replaces the new, unnumbered definition, so that the save links the view to the existing
    // type instead of creating another.
    holdDefinition(*view, readDefinition(type).release());
    for (int32_t n : fields) AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, n});
    EXPECT_EQ(view->save(), RC_OK);
    return view->recNum;
  }

  std::unique_ptr<ViewDir> dir;
};

TEST_F(ViewSaveTest, NewViewDefinesTheFieldsOfAnEmptyDefinition) {
  for (const char* name : {"Books", ""}) {
    auto view = newView(name);
    AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, 0, FIELD_TYPE_STRING, "Title"});
    AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, 0, FIELD_TYPE_INT, "Pages"});
    // Field 7 does not exist, but the save sets a text's field number to 0, so no message about a
    // missing field is due.
    AddControl(*view, {CONTROL_TYPE_TEXT, 7});
    ASSERT_EQ(view->save(), RC_OK) << name;

    const unsigned long type = view->defItem->recNum;
    // An unnamed view and its new definition both take their name from the type number: type 12
    // would give "Definition #12".
    const std::string expectedName = *name ? name : "Definition #" + std::to_string(type);
    ASSERT_NE(type, 0u);
    EXPECT_EQ(view->recDefNum.value, static_cast<int32_t>(type));
    EXPECT_EQ(view->name.std(), expectedName);
    EXPECT_EQ(ControlAt(*view, 1)->fieldNum.value, 1);
    EXPECT_EQ(ControlAt(*view, 2)->fieldNum.value, 2);
    EXPECT_EQ(ControlAt(*view, 3)->fieldNum.value, 0) << "a text needs no field";

    auto stored = readDefinition(type);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name.std(), expectedName);
    EXPECT_EQ(stored->defaultView.value, static_cast<int32_t>(view->recNum));
    ASSERT_EQ(stored->fieldDefs.numItems, 2);
    EXPECT_EQ(field(*stored, 1)->fieldType.value, FIELD_TYPE_STRING);
    EXPECT_EQ(field(*stored, 1)->name.std(), "Title");
    EXPECT_EQ(field(*stored, 2)->fieldType.value, FIELD_TYPE_INT);
    EXPECT_EQ(field(*stored, 2)->name.std(), "Pages");

    // The definition in use must follow the save as well as the stored record does, or records of
    // the type would be handled with the old fields.
    KLVRecDef* loaded = KLVRecDef::getItemDef(type, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->numFields(), 2);
    EXPECT_EQ(loaded->defaultView, view->recNum);

    auto again = readView(view->recNum);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name.std(), expectedName);
    EXPECT_EQ(ControlAt(*again, 2)->fieldName.std(), "Pages");
    EXPECT_EQ(ControlAt(*again, 2)->fieldType.value, FIELD_TYPE_INT);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A field without a control counts as dropped when this is the type's one view. With a second view
// the field may still be shown there, so it stays unmarked.
TEST_F(ViewSaveTest, FieldsNoControlShowsAreMarkedOnlyForTheOnlyView) {
  for (bool secondView : {false, true}) {
    // Each pass defines its own type, so the views of the first pass do not count as further views
    // in the second.
    unsigned long type = DefineType(*dir, "Notes", {{FIELD_TYPE_STRING, "Title"}, {FIELD_TYPE_STRING, "Text"}});
    unsigned long first = viewOf(type, {1, 2});
    if (secondView) viewOf(type, {1, 2});

    auto view = readView(first);
    ASSERT_TRUE(view);
    ControlAt(*view, 2)->markDeleted();
    ASSERT_EQ(view->save(), RC_OK);

    auto stored = readDefinition(type);
    ASSERT_EQ(stored->fieldDefs.numItems, 2);
    EXPECT_EQ(field(*stored, 1)->markedForDeletion.value, 0) << secondView;
    // Control 2 was the one showing field 2, so its mark is 1 with a single view and 0 with two.
    // The field itself stays in the definition either way, as the count of 2 above shows.
    EXPECT_EQ(field(*stored, 2)->markedForDeletion.value, secondView ? 0 : 1) << secondView;
    EXPECT_EQ(stored->defaultView.value, static_cast<int32_t>(first));

    // Showing the field again takes the mark away.
    AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, 2});
    ASSERT_EQ(view->save(), RC_OK);
    EXPECT_EQ(field(*readDefinition(type), 2)->markedForDeletion.value, 0) << secondView;
  }
}

// Starts from four fields and one control on field 1, so new fields are numbered from 5. The
// controls added become numbers 2 to 9 in the order of the calls.
TEST_F(ViewSaveTest, ControlsTakeShareAndDropFields) {
  unsigned long type = DefineType(*dir, "Task",
                                  {{FIELD_TYPE_STRING, "Title"}, {FIELD_TYPE_INT, "Pages"}, {FIELD_TYPE_INT, "Flags"},
                                   {FIELD_TYPE_STRING, "Notes"}});
  auto view = readView(viewOf(type, {1}));
  ASSERT_TRUE(view);
  const int32_t flagByte = static_cast<int32_t>(RECFLAGS_FIELDNUM);
  // Three check boxes with the same field name and type but different bits share one new integer
  // field: controls 2, 3 and 4 all get field 5.
  for (int32_t bit : {1, 2, 4}) AddControl(*view, {CONTROL_TYPE_CHECKBOX, 0, FIELD_TYPE_INT, "Bits", bit});
  // The flag byte's number is not that of a field in the definition, yet the save must keep it and
  // report nothing.
  AddControl(*view, {CONTROL_TYPE_CHECKBOX, flagByte, 0, "", RECFLAG_INACTIVE});
  AddControl(*view, {CONTROL_TYPE_TEXT, 4});
  AddControl(*view, {CONTROL_TYPE_CHECKBOX, 3, 0, "", 0, 1});   // option bit 0: no field of its own
  AddControl(*view, {CONTROL_TYPE_ITEM_SELECTLIST, 0});
  AddControl(*view, {CONTROL_TYPE_SUBITEMLIST, 0, FIELD_TYPE_ARRAY, "Components"});
  ASSERT_EQ(view->save(), RC_OK);

  struct Case {
    int control;
    int32_t fieldNum;
  } cases[] = {{1, 1}, {2, 5}, {3, 5}, {4, 5}, {5, flagByte}, {6, 0}, {7, 0}, {8, 0}, {9, 6}};
  for (const Case& c : cases) EXPECT_EQ(ControlAt(*view, c.control)->fieldNum.value, c.fieldNum) << c.control;

  auto stored = readDefinition(type);
  // Four fields at the start, plus "Bits" as 5 and "Components" as 6. The select list has neither
  // field nor name and adds none.
  ASSERT_EQ(stored->fieldDefs.numItems, 6);
  EXPECT_EQ(field(*stored, 4)->name.std(), "Notes") << "a field the text named stays";
  EXPECT_EQ(field(*stored, 5)->name.std(), "Bits");
  EXPECT_EQ(field(*stored, 6)->fieldType.value, FIELD_TYPE_ARRAY);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A save stays unlinked for a report, with the switch on, or when no definition is held. The view
// is still stored and named, but its controls get no fields; the last case alone is reported.
TEST_F(ViewSaveTest, UnlinkedSavesNameTheRecord) {
  struct Case {
    const char* what;
    unsigned long type;
    bool disable;
    const char* defName;   // null: no definition record held
    std::string prefix;    // followed by the number named; empty: the name is defName
    bool reported;
  } cases[] = {
      {"report", REPORT_ITEM_TYPE, false, nullptr, "Report #", false},
      {"view without a definition", VIEW_ITEM_TYPE, true, nullptr, "View #", false},
      {"view of a named definition", VIEW_ITEM_TYPE, true, "Books", "", false},
      {"view of an unnamed definition", VIEW_ITEM_TYPE, true, "", "Definition #", false},
      {"linked view whose definition is gone", VIEW_ITEM_TYPE, false, nullptr, "View #", true},
  };
  for (const Case& c : cases) {
    ITesting::clearShownMessages();
    std::unique_ptr<AItemViewItem> view(dir->make<AItemViewItem>(c.type));
    unsigned long defNum = 0;
    holdDefinition(*view, nullptr);
    if (c.defName) {
      defNum = DefineType(*dir, "Books", {});
      holdDefinition(*view, readDefinition(defNum).release());
      // Changes the name in memory only, so the row with "" shows that the view is named from the
      // definition it holds, not from the stored "Books".
      view->defItem->name = c.defName;
    }
    AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, 0, FIELD_TYPE_STRING, "Title"});
    // Counted after DefineType has stored its record, so the view is the one record the save may
    // add.
    const unsigned long before = dir->db->numRecs();
    AItemViewItem::disableAutoLink = c.disable ? 1 : 0;
    ASSERT_EQ(view->save(), RC_OK) << c.what;
    AItemViewItem::disableAutoLink = 0;

    const unsigned long named = c.prefix == "Definition #" ? defNum : view->recNum;
    // A row with an empty prefix must have a defName, because a std::string cannot be built from
    // null.
    EXPECT_EQ(view->name.std(), c.prefix.empty() ? std::string(c.defName) : c.prefix + std::to_string(named))
        << c.what;
    EXPECT_EQ(dir->db->numRecs(), before + 1) << c.what << ": no definition record is written";
    EXPECT_EQ(ControlAt(*view, 1)->fieldNum.value, 0) << c.what;
    EXPECT_EQ(ITesting::shownMessages().size(), c.reported ? 1u : 0u) << c.what;
  }
}

TEST_F(ViewSaveTest, CoordinatesAreStoredUnscaledAndStayOnScreen) {
  const double h = KLVSystemInfo::horizontalScale(), v = KLVSystemInfo::verticalScale();
  KLVSystemInfo::setScaleFactors(1.25, 2.0);
  auto view = newView("Scaled");
  view->width.value = 127;
  view->height.value = 40;
  AControlDefSubItem* c = AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, 0, FIELD_TYPE_STRING, "Title"});
  // AddControl has already saved the control, so these values reach the file through view->save().
  c->xPos.value = 125;
  c->yPos.value = 10;
  c->width.value = 127;
  c->height.value = 41;
  // Kept in a variable because an ASSERT here would leave the test before the scale factors are
  // restored.
  const bool saved = view->save() == RC_OK;

  // With scaling off, the read returns the numbers as they are stored; the second read, with
  // scaling on, returns screen values.
  KLVSystemInfo::enableScaling(0);
  std::unique_ptr<AItemViewItem> stored(dir->read<AItemViewItem>(VIEW_ITEM_TYPE, view->recNum));
  KLVSystemInfo::enableScaling(1);
  std::unique_ptr<AItemViewItem> shown(dir->read<AItemViewItem>(VIEW_ITEM_TYPE, view->recNum));
  KLVSystemInfo::setScaleFactors(h, v);

  ASSERT_TRUE(saved);
  ASSERT_TRUE(stored && shown);
  struct Case {
    const char* what;
    int32_t inMemory, stored, reread;
    int32_t before;
  } cases[] = {
      {"view width", view->width.value, stored->width.value, shown->width.value, 127},
      {"view height", view->height.value, stored->height.value, shown->height.value, 40},
      {"x", c->xPos.value, ControlAt(*stored, 1)->xPos.value, ControlAt(*shown, 1)->xPos.value, 125},
      {"y", c->yPos.value, ControlAt(*stored, 1)->yPos.value, ControlAt(*shown, 1)->yPos.value, 10},
      {"width", c->width.value, ControlAt(*stored, 1)->width.value, ControlAt(*shown, 1)->width.value, 127},
      {"height", c->height.value, ControlAt(*stored, 1)->height.value, ControlAt(*shown, 1)->height.value, 41},
  };
  // Horizontal values are divided by 1.25 and vertical ones by 2, then rounded: 127 / 1.25 = 101.6
  // gives 102, and 41 / 2 = 20.5 gives 21. The order is that of cases.
  const int32_t expectedStored[] = {102, 20, 100, 5, 102, 21};
  // Rounding shows after a reread: 102 * 1.25 = 127.5 gives 128, not 127, and 21 * 2 gives 42, not
  // 41. Values that divide evenly, such as 125, come back unchanged.
  const int32_t expectedReread[] = {128, 40, 125, 10, 128, 42};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The open view must keep 127 and not turn into 128, or its window and controls would shift
    // with a save.
    EXPECT_EQ(cases[i].inMemory, cases[i].before) << cases[i].what << ": the save leaves screen values";
    EXPECT_EQ(cases[i].stored, expectedStored[i]) << cases[i].what;
    EXPECT_EQ(cases[i].reread, expectedReread[i]) << cases[i].what;
  }
}

TEST_F(ViewSaveTest, AControlNamingAMissingFieldIsReportedAndKept) {
  unsigned long type = DefineType(*dir, "Short", {{FIELD_TYPE_STRING, "Title"}});
  auto view = readView(viewOf(type, {1}));
  ASSERT_TRUE(view);
  // The definition has one field, so 9 names none. The save still succeeds, shows one message, and
  // neither changes the number nor adds a field.
  AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, 9});
  ITesting::clearShownMessages();
  ASSERT_EQ(view->save(), RC_OK);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(ControlAt(*view, 2)->fieldNum.value, 9);
  EXPECT_EQ(readDefinition(type)->fieldDefs.numItems, 1);
}

TEST_F(ViewSaveTest, AFullDefinitionTakesNoFurtherFieldAndSaysSo) {
  // 255 fields fill a definition. The control asking for one more is stored with field number 0,
  // and a single message tells the user.
  std::vector<std::pair<int, const char*>> fields(255, {FIELD_TYPE_STRING, "Text"});
  unsigned long type = DefineType(*dir, "Full", fields);
  auto view = readView(viewOf(type, {1}));
  ASSERT_TRUE(view);
  AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, 0, FIELD_TYPE_STRING, "One too many"});
  ITesting::clearShownMessages();
  ASSERT_EQ(view->save(), RC_OK);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(ControlAt(*view, 2)->fieldNum.value, 0);
  EXPECT_EQ(readDefinition(type)->fieldDefs.numItems, 255);
}

}  // namespace
