// The general item view: window ids and controls made from a table of control
// definitions, headings laid out with fixed font metrics, display fields,
// default-item boxes, push buttons, the finders and the view loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "itemview_fixture.h"
#include "klvarrays.h"
#include "klvlink.h"

namespace {

using namespace itemviewtest;

// Stores tables of control definitions as view records, opens record windows through them, and
// checks the controls, texts and messages that come out. The usual path is defineView, which saves
// a view and yields its number, then open, which loads that number again, so what is checked has
// been through storage. Two tests place a single control straight on a frame instead. Positions
// passed to descriptor and controls.item count from 1 in table order. Scale factors, the text
// measurer and the shown messages are shared by the whole process; the base fixture sets or
// restores them around a test, so a test may change them without undoing it.
class GeneralItemView : public ItemViewTest {
protected:
  // The base runs first so that scale 1, the message responder and an empty message list are in
  // place before the book type is defined in the data directory.
  void SetUp() override {
    ItemViewTest::SetUp();
    bookType = itemstest::DefineBookType(dir);
  }
  // Number of the record type used for most records here. It is defined anew for each test, so it
  // is known only at run time and cannot be written into a constant table.
  unsigned long bookType = 0;
};

// One row: the definition, then what the view must make of it: descriptor id,
// control window id, second window id (0: none) and the texts shown.
struct Expect {
  Control def;
  // Compared only for rows that get a control. Ids run on from row to row: a control with one
  // window uses three (5801 to 5803, next row 5804), one with a second window uses four (5810 to
  // 5813, next row 5814).
  int descriptorId;
  int windowId;            // 0: no control
  int secondId;
  // An empty string means the text is not checked, not that it must be empty.
  std::string text;        // of the control window
  // Compared whenever secondId is set, even if it is empty.
  std::string secondText;  // of the second window
};

// Row order matters, because the expected ids follow from the rows before. The rows of type
// CONTROL_TYPE_PRINTERCOMBOBOX, 0 and 27 yield no control but still use up three ids each: 5835 is
// followed by 5838, 5844 by 5847 and 5847 by 5850. Inserting a row shifts the ids of all later
// rows and the fixed positions 3, 4, 7, 8 and 10 used further down. The graphic button's info2 of
// 83 is the character code of S, hence its text "~S".
TEST_F(GeneralItemView, WindowIdsAndControlsFromTheDefinitions) {
  const std::vector<Expect> rows = {
      {{.type = CONTROL_TYPE_TEXT, .text = "Title"}, 5801, 5803, 0, "Title", ""},
      {{.type = CONTROL_TYPE_GROUPBOX, .text = "Group"}, 5804, 5806, 0, "Group", ""},
      {{.type = CONTROL_TYPE_ENTRY_FIELD, .x = 120, .text = "Name:"}, 5807, 5809, 0, "", ""},
      {{.type = CONTROL_TYPE_SUBITEMLIST, .y = 60, .height = 60, .text = "Phones"}, 5810, 5813, 5812, "", "Add New"},
      {{.type = CONTROL_TYPE_DISPLAY_FIELD, .x = 200, .text = "shown", .heading = "Head"}, 5814, 5816, 5817, "shown", "Head"},
      {{.type = CONTROL_TYPE_PUSHBUTTON, .text = "&Save"}, 5818, 5820, 0, "~Save", ""},
      {{.type = CONTROL_TYPE_DEFINEABLE_COMBOBOX, .y = 140, .info1 = 0}, 5821, 5824, 5823, "", "Add New"},
      {{.type = CONTROL_TYPE_DEFINEABLE_COMBOBOX, .y = 170, .options = 1}, 5825, 5827, 0, "", ""},
      {{.type = CONTROL_TYPE_GRAPHIC_PUSHBUTTON, .info1 = 1404, .info2 = 83}, 5828, 5830, 0, "~S", ""},
      {{.type = CONTROL_TYPE_CUSTOM_MLE, .y = 200, .height = 40}, 5831, 5834, 5833, "", "Edit"},
      {{CONTROL_TYPE_PRINTERCOMBOBOX}, 5835, 0, 0, "", ""},
      {{.type = CONTROL_TYPE_CHECKBOX, .text = "Done"}, 5838, 5840, 0, "Done", ""},
      {{.type = CONTROL_TYPE_SECTIONBOX, .text = "Section"}, 5841, 5843, 0, "Section", ""},
      {{0}, 5844, 0, 0, "", ""},
      {{27}, 5847, 0, 0, "", ""},
      {{.type = CONTROL_TYPE_RADIOBUTTON, .text = "One"}, 5850, 5852, 0, "One", ""},
  };
  std::vector<Control> defs;
  for (const Expect& r : rows) {
    Control c = r.def;
    // The table holds 0 here because the type number exists only at run time; both combo boxes are
    // pointed at the book type before the view is stored.
    if (c.type == CONTROL_TYPE_DEFINEABLE_COMBOBOX) c.info1 = static_cast<int>(bookType);
    defs.push_back(c);
  }
  KLVRecBrowse* window = open(newItem(bookType), defineView(defs));
  AGeneralItemView* view = viewOf(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->viewFlags & KLVVIEW_FROM_DEFINITION, KLVVIEW_FROM_DEFINITION);
  // Positions 7 and 8 are the two item combo boxes. They fill through a loader that may still be
  // running when open returns, so the test waits up to ten seconds for each to be loaded and its
  // loader to have stopped before it looks at the window.
  for (int pos : {7, 8}) {
    auto* combo = dynamic_cast<KLVItemComboBox*>(view->descriptor(pos)->control);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(ITesting::waitUntil([combo] { return combo->loadDone == 1 && !combo->loader.running; }, 10000));
  }
  // Stops the test on a wrong count, since the loop below asks for a descriptor for every row.
  ASSERT_EQ(view->numControls(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Expect& r = rows[i];
    SCOPED_TRACE("control " + std::to_string(i + 1) + " of type " + std::to_string(r.def.type));
    KLVControlInfo* d = view->descriptor(static_cast<int>(i + 1));
    ASSERT_NE(d, nullptr);
    // A row without a control must still have a descriptor, so positions in the view keep matching
    // rows in the table. Its control pointer is null, so the remaining checks are skipped.
    if (r.windowId == 0) {
      EXPECT_EQ(d->control, nullptr);
      continue;
    }
    ASSERT_NE(d->control, nullptr);
    EXPECT_EQ(d->controlId, r.descriptorId);
    EXPECT_EQ(d->controlType, r.def.type);
    IWindow* w = d->control->controlWindow();
    EXPECT_EQ(w->id(), static_cast<unsigned long>(r.windowId));
    if (!r.text.empty()) {
      EXPECT_EQ(w->text().std(), r.text);
    }
    if (r.secondId) {
      // The second window is looked up by id in the view window rather than through the control,
      // which also proves that the id is in use there.
      IWindow* second = view->viewWindow->windowWithId(static_cast<unsigned long>(r.secondId));
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(second->text().std(), r.secondText);
    }
  }
  // Empty extra names of the definitions in memory take the default captions.
  auto extraName = [&](int pos) { return static_cast<AControlDefSubItem*>(view->viewItem->controls.item(pos))->extraName.std(); };
  EXPECT_EQ(extraName(4), "Add New");
  EXPECT_EQ(extraName(10), "Edit");
  // The entry field is the first control that takes input.
  EXPECT_EQ(view->viewWindow->initialFocusWindow, view->descriptor(3)->control->controlWindow());
  // The three controls without an item-view control are each reported once.
  EXPECT_EQ(shownTexts().size(), 3u) << ::testing::PrintToString(shownTexts());
}

// Covers both ends of the focus choice: with no controls the initial focus window stays null, and
// with five controls that take no input in front, the choice falls on the push button at position
// 6. The size 321 by 123 comes back unchanged because the fixture sets both scale factors to 1.
TEST_F(GeneralItemView, ViewWithoutControlsAndFocusAfterPassiveControls) {
  KLVRecBrowse* empty = open(newItem(bookType), defineView({}, 321, 123));
  AGeneralItemView* view = viewOf(empty);
  EXPECT_EQ(view->numControls(), 0);
  EXPECT_EQ(view->viewWindow->initialFocusWindow, nullptr);
  EXPECT_EQ(view->viewWindow->size(), ISize(321, 123));

  KLVRecBrowse* passive = open(newItem(bookType), defineView({{CONTROL_TYPE_TEXT},
                                                              {CONTROL_TYPE_GROUPBOX},
                                                              {CONTROL_TYPE_DISPLAY_FIELD},
                                                              {.type = CONTROL_TYPE_BITMAP, .info1 = 1404},
                                                              {CONTROL_TYPE_SECTIONBOX},
                                                              {.type = CONTROL_TYPE_PUSHBUTTON, .text = "Go"}}));
  view = viewOf(passive);
  EXPECT_EQ(view->viewWindow->initialFocusWindow, view->descriptor(6)->control->controlWindow());
  EXPECT_TRUE(shownTexts().empty());
}

// For these two control types the text names a picture file. One name climbs out with "..", the
// other is absolute; each gives one message, in the order of the definitions, and the control is
// made all the same, without its picture.
TEST_F(GeneralItemView, PictureFilesOnlyFromTheIconFolder) {
  KLVRecBrowse* window = open(newItem(bookType), defineView({{.type = CONTROL_TYPE_BITMAP, .text = "../../etc/passwd"},
                                                             {.type = CONTROL_TYPE_GRAPHIC_PUSHBUTTON,
                                                              .text = "/etc/passwd"}}));
  AGeneralItemView* view = viewOf(window);
  EXPECT_NE(view->descriptor(1)->control, nullptr);
  EXPECT_NE(view->descriptor(2)->control, nullptr);
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{
                              "Unable to find bitmap or icon file '../../etc/passwd'.  It will not be loaded.",
                              "Unable to find bitmap or icon file '/etc/passwd'.  It will not be loaded."}));
}

// Values are repeated on purpose: special id 9 is at positions 1 and 3, sub-item type 40 at 2 and
// 4. The finders must return the first match, and null when nothing matches, as for 10, 42 and the
// check box.
TEST_F(GeneralItemView, FindersWalkTheDefinitionsInOrder) {
  KLVRecBrowse* window = open(newItem(bookType),
                              defineView({{.type = CONTROL_TYPE_ENTRY_FIELD, .special = 9, .fieldType = FIELD_TYPE_STRING},
                                          {.type = CONTROL_TYPE_SUBITEMLIST, .subItemType = 40},
                                          {.type = CONTROL_TYPE_ENTRY_FIELD, .special = 9, .fieldType = FIELD_TYPE_DATE},
                                          {.type = CONTROL_TYPE_SUBITEMLIST, .subItemType = 40},
                                          {.type = CONTROL_TYPE_SUBITEMLIST, .subItemType = 41}}));
  AGeneralItemView* view = viewOf(window);
  // The run-time fields 15 and 18 are not stored; reading with the item
  // definition fills them, here they are set as that would.
  const int fieldTypes[] = {FIELD_TYPE_STRING, 0, FIELD_TYPE_DATE, 0, 0}, subTypes[] = {0, 40, 0, 40, 41};
  // The values are set after the window is open, so the finders have to consult the definitions at
  // the time of the call. Positions count from 1 and the arrays from 0, hence pos - 1.
  for (int pos = 1; pos <= 5; ++pos) {
    auto* def = static_cast<AControlDefSubItem*>(view->viewItem->controls.item(pos));
    def->fieldType.value = fieldTypes[pos - 1];
    def->fieldAdditionalInfo.value = subTypes[pos - 1];
  }
  auto at = [&](int pos) { return view->descriptor(pos)->control; };
  EXPECT_EQ(view->findSpecialControl(9), at(1));
  EXPECT_EQ(view->findSpecialControl(10), nullptr);
  EXPECT_EQ(view->findSubItemList(40), at(2));
  EXPECT_EQ(view->findSubItemList(41), at(5));
  EXPECT_EQ(view->findSubItemList(42), nullptr);
  // With field type 0 the entry field at position 1 is accepted although its type is
  // FIELD_TYPE_STRING; asking for FIELD_TYPE_DATE passes over it to position 3.
  EXPECT_EQ(view->findFirstControlGivenType(CONTROL_TYPE_ENTRY_FIELD, 0), at(1));
  EXPECT_EQ(view->findFirstControlGivenType(CONTROL_TYPE_ENTRY_FIELD, FIELD_TYPE_DATE), at(3));
  EXPECT_EQ(view->findFirstControlGivenType(CONTROL_TYPE_CHECKBOX, 0), nullptr);
}

TEST_F(GeneralItemView, MissingViewGivesNoView) {
  EXPECT_EQ(LoadItemView(999999, dir.def(bookType)), nullptr);
  // A record of another type is no view either.
  KLVItem* book = newItem(bookType);
  // The book must be stored first, so that its number leads to a real record and the lookup is
  // refused for its type, not for a missing record.
  ASSERT_EQ(book->save(), RC_OK);
  EXPECT_EQ(LoadItemView(book->recNum, dir.def(bookType)), nullptr);
  EXPECT_EQ(KLVRecView::loadItemViewFPtr, &LoadItemView);
  EXPECT_EQ(KLVRecView::getItemView(999999, dir.def(bookType)), nullptr);
  // Checked once, after all the failed lookups: together they may leave exactly one message.
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"Unable to get ItemView"});
}

TEST_F(GeneralItemView, EntryFieldHeadingLiesLeftOfTheField) {
  // Uneven factors, so that a mix-up of horizontal and vertical scaling would show: a gap of 3
  // becomes 6 across but would be 4.5 with the vertical factor.
  KLVSystemInfo::setScaleFactors(2.0, 1.5);
  // Fixed sizes make the expected rectangles independent of the installed fonts. The lambda
  // captures nothing, which is what lets it convert to the plain function pointer; TearDown puts
  // the saved one back.
  KLVHeadingText::measureText = [](IWindow*, const KLVString& text) {
    return text.length() > 0 ? ISize(60, 16) : ISize(0, 16);
  };
  IFrameWindow frame(5000, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(400, 200)),
                     IFrameWindow::defaultStyle(), "Headings");
  IWindow* parent = frame.client() ? frame.client() : &frame;
  frame.show();
  auto* field = new KLVEntryFieldWithHeading(7, parent, parent, IRectangle(IPoint(100, 40), ISize(80, 20)),
                                             IEntryField::defaultStyle(), 0, FIELD_TYPE_STRING, 0, 255, 1);
  ASSERT_EQ(field->setHeading("Name:"), 0);
  ASSERT_NE(field->heading, nullptr);
  // Sh(3) = 6 to the left; one line (16) high, centred on the field's 20.
  EXPECT_EQ(field->heading->rect(), IRectangle(IPoint(100 - 60 - 6, 40 + 2), ISize(60, 16)));
  // The heading window carries the same id as its field.
  EXPECT_EQ(field->heading->id(), 7u);
  EXPECT_EQ(field->heading->text().std(), "Name:");
  EXPECT_TRUE(field->heading->isVisible());
  // An empty heading hides the window but keeps it, so the pointer stays valid for the checks that
  // follow.
  ASSERT_EQ(field->setHeading(""), 0);
  EXPECT_FALSE(field->heading->isVisible());
  // The field moves while its heading is hidden, so the next setHeading must lay it out from the
  // new place: 200 - 60 - 6 = 134 across and 10 + (20 - 16) / 2 = 12 up.
  field->moveTo(IPoint(200, 10));
  ASSERT_EQ(field->setHeading("Later"), 0);
  EXPECT_EQ(field->heading->rect().bottomLeft(), IPoint(200 - 60 - 6, 12));
  EXPECT_TRUE(field->heading->isVisible());

  // The last argument is 0 here and 1 above. With 0, setHeading still returns 0 but no heading
  // window is made.
  auto* plain = new KLVEntryFieldWithHeading(8, parent, parent, IRectangle(IPoint(100, 80), ISize(80, 20)),
                                             IEntryField::defaultStyle(), 0, FIELD_TYPE_STRING, 0, 255, 0);
  EXPECT_EQ(plain->setHeading("Ignored"), 0);
  EXPECT_EQ(plain->heading, nullptr);
}

TEST_F(GeneralItemView, DisplayFieldShowsWhatTheRecordRelatesTo) {
  unsigned long noteType = itemstest::DefineType(dir, "Note", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Text"}});
  KLVItem* other = newItem(bookType);
  *static_cast<KLVString*>(dir.def(bookType)->fieldObject(other, 2)) = "Dune";
  // Saved before its text is taken and before the link is added, as the link refers to it by
  // record number.
  ASSERT_EQ(other->save(), RC_OK);
  const std::string relatesTo = "Relates To: " + other->dataString(nullptr, 0).std();

  // Must be set before the window is opened, because the heading is measured and the field shifted
  // while the view is built.
  KLVHeadingText::measureText = [](IWindow*, const KLVString&) { return ISize(40, 16); };
  unsigned long viewNum = defineView({{.type = CONTROL_TYPE_DISPLAY_FIELD, .x = 10, .text = "none", .info1 = (int)noteType,
                                       .info2 = (int)bookType, .special = dataStringControlId, .heading = "About"}});
  KLVItem* note = newItem(noteType);
  KLVRecBrowse* window = open(note, viewNum);
  auto* field = dynamic_cast<KLVDisplayField*>(viewOf(window)->descriptor(1)->control);
  ASSERT_NE(field, nullptr);
  // The heading takes the definition's place; the field moves right by its width and Sh(3).
  ASSERT_NE(field->heading, nullptr);
  // Only the measured width, 40, is used; the height is the definition's 20, not the measured 16.
  EXPECT_EQ(field->heading->rect(), IRectangle(IPoint(10, 10), ISize(40, 20)));
  EXPECT_EQ(field->position(), IPoint(10 + 40 + 3, 10));
  // The note has no links yet, so the field is empty and does not fall back on the definition's
  // text "none".
  EXPECT_EQ(field->text().std(), "");

  ASSERT_EQ(note->linkList.addLink(other->recNum, 0, "", 0), RC_OK);
  // Showing the same note again makes the field pick up the link just added.
  window->showItem(note, nullptr);
  EXPECT_EQ(field->text().std(), relatesTo);
}

TEST_F(GeneralItemView, DefaultItemBoxCannotBeCleared) {
  IFrameWindow frame(5000, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(300, 100)),
                     IFrameWindow::defaultStyle(), "Default");
  IWindow* parent = frame.client() ? frame.client() : &frame;
  auto* box = new KLVAdvancedCheckBox(9, parent, parent, IRectangle(IPoint(10, 10), ISize(120, 20)),
                                      ICheckBox::defaultStyle(), 0);
  box->kind = KLVAdvancedCheckBox::defaultItemKind;
  auto* holder = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  KLVRec* first = holder->controls.getItem(::newItem, nullptr);   // the array holds nothing yet
  ASSERT_NE(first, nullptr);
  // With nothing stored in the array yet, the new sub-record counts as the default, so the box
  // comes up checked and reports no change.
  box->setGeneralValue(first, 0);
  EXPECT_TRUE(box->isSelected());
  EXPECT_EQ(box->hasGeneralValueChanged(first, 0), 0);
  frame.show();
  // The click would uncheck the box; once the events are handled it is checked again and the
  // message has been shown.
  box->click();
  ITesting::processEventsFor(10);
  EXPECT_TRUE(box->isSelected());
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"There must always be a default item.  You can only turn off the "
                                                   "default by making a different item the default."});

  // A second sub-record that is not the default is made it when checked and saved.
  ASSERT_EQ(first->save(), RC_OK);
  // Created after the first one is saved, so the array already has its default and this one starts
  // unchecked.
  KLVRec* second = holder->controls.getItem(::newItem, nullptr);
  ASSERT_EQ(second->save(), RC_OK);
  box->setGeneralValue(second, 0);
  EXPECT_FALSE(box->isSelected());
  box->select(true);
  EXPECT_EQ(box->hasGeneralValueChanged(second, 0), 1);
  // Writes the choice only as a flag in the record's memory; the test does not save the record
  // afterwards.
  box->getGeneralValue(second, 0);
  EXPECT_NE(second->ramFlags & RECFLAG_DEFAULT_ON_SAVE, 0);

  // A record that is no sub-record is reported and changes nothing.
  ITesting::clearShownMessages();
  KLVItem* item = newItem(bookType);
  // The box is still checked from the step before, so the flag stays clear because of the kind of
  // record, not because of the box's state.
  box->getGeneralValue(item, 0);
  EXPECT_EQ(item->ramFlags & RECFLAG_DEFAULT_ON_SAVE, 0);
  EXPECT_EQ(shownTexts().size(), 1u);
}

TEST_F(GeneralItemView, ReportListsOpenWithTheirFirstReport) {
  for (const char* name : {"Sheet Label", "Avery Label", "Listing"}) {
    KLVItem* report = newItem(REPORT_ITEM_TYPE);
    static_cast<AItemViewItem*>(report)->name = name;
    ASSERT_EQ(report->save(), RC_OK);
  }
  // Both lists are bound to integer fields that a new record holds as 0.
  KLVRecBrowse* window =
      open(newItem(bookType), defineView({{.type = CONTROL_TYPE_COMBOBOX, .options = 3, .special = 15, .fieldNum = 1},
                                          {.type = CONTROL_TYPE_COMBOBOX, .y = 60, .options = 2, .special = 16,
                                           .fieldNum = 3}}));
  auto* labels = dynamic_cast<KLVComboBox*>(viewOf(window)->findSpecialControl(15));
  auto* envelopes = dynamic_cast<KLVComboBox*>(viewOf(window)->findSpecialControl(16));
  ASSERT_TRUE(labels && envelopes);
  // Of the three reports the two labels are listed and "Listing" is left out. "Avery Label" comes
  // first although "Sheet Label" was saved before it.
  ASSERT_EQ(labels->count(), 2u);
  EXPECT_EQ(labels->selection(), 0u);
  EXPECT_EQ(labels->itemText(0), "Avery Label");
  unsigned long chosen = 0;
  labels->getValue(chosen);
  // The value of the list is the handle of the selected item, not its index, which is 0 here.
  EXPECT_EQ(chosen, labels->itemHandle(0));
  // No report of the kind: nothing to choose.
  EXPECT_EQ(envelopes->count(), 0u);
  EXPECT_EQ(envelopes->defaultValue, 0);
}

TEST_F(GeneralItemView, PushButtonsRunTheirOwnOptionsOnly) {
  // Function 3 has no action: running it shows the dispatcher's message, so
  // every run can be counted.
  unsigned long viewNum = defineView({{.type = CONTROL_TYPE_PUSHBUTTON, .text = "&One"},
                                      {.type = CONTROL_TYPE_PUSHBUTTON, .y = 40, .text = "Two", .options = 1}});
  {
    // Changes the stored view through a copy of its own, which is saved and deleted before open
    // loads the view by number; a later change would not reach the window.
    auto* view = static_cast<AItemViewItem*>(dir.def(VIEW_ITEM_TYPE)->getItem(viewNum, nullptr, 0, 1));
    auto* def = static_cast<AControlDefSubItem*>(view->controls.item(1));
    ASSERT_EQ(def->setFunctionOptions(1, 5, 2, 33, 0, 1, 0, 0), RC_OK);
    KLVPackBuffer buffer(0, 64);
    def->functionOptions.pack(buffer, 1);
    // Eight values of four bytes each, low byte first, in the order of the arguments: the fourth,
    // 33, is hex 21 and appears as 21000000.
    EXPECT_EQ(itemstest::Hex(buffer.buffer, buffer.curOffset),
              "01000000" "05000000" "02000000" "21000000" "00000000" "01000000" "00000000" "00000000");
    static_cast<AControlDefSubItem*>(view->controls.item(2))->functionOptions.functionId.value = 3;
    ASSERT_EQ(view->KLVItem::save(), RC_OK);
    delete view;
  }
  KLVRecBrowse* window = open(newItem(bookType), viewNum);
  AGeneralItemView* view = viewOf(window);
  auto* one = dynamic_cast<KLVUserPushButton*>(view->descriptor(1)->control);
  auto* two = dynamic_cast<KLVUserPushButton*>(view->descriptor(2)->control);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->text().std(), "~One");
  EXPECT_EQ(one->handler.functionOptions.itemNum.value, 33);
  EXPECT_EQ(two->handler.functionOptions.functionId.value, 3);

  // The command carries the id of the second button. A single message means that its function ran
  // once and that the first button's handler added none.
  ITesting::sendCommand(*view->viewWindow, two->id());
  EXPECT_EQ(shownTexts().size(), 1u);
  ITesting::clearShownMessages();
  // This id belongs to neither button, so no handler may act on it.
  ITesting::sendCommand(*view->viewWindow, 4711);
  EXPECT_TRUE(shownTexts().empty());
}

// A view of every control built here over a view record, whose field 6 holds
// named control definitions as its sub-records; the picture is for looking at.
TEST_F(GeneralItemView, PictureOfAViewWithEveryControl) {
  auto* shown = static_cast<AItemViewItem*>(newItem(VIEW_ITEM_TYPE));
  shown->name = "Contact Form";
  // These three sub-records are what the list, the list box and the sub-item combo box must each
  // count below.
  for (const char* name : {"Phone", "Fax", "Email"}) {
    auto* sub = static_cast<AControlDefSubItem*>(shown->controls.getItem(::newItem, nullptr));
    sub->name = name;
    ASSERT_EQ(sub->save(), RC_OK);
  }
  ASSERT_EQ(shown->KLVItem::save(), RC_OK);
  const int book = static_cast<int>(bookType);
  KLVItem* dune = newItem(bookType);
  *static_cast<KLVString*>(dir.def(bookType)->fieldObject(dune, 2)) = "Dune";
  ASSERT_EQ(dune->save(), RC_OK);
  const int arrayField = 6, array = FIELD_TYPE_ARRAY;
  // The y values grow upward from the bottom edge: in a view 400 high, the title at y 370 is at
  // the top and the multi-line fields at y 20 are at the bottom. Positions 3 and 5 to 8 are used
  // by the checks below, so new controls belong at the end.
  unsigned long viewNum = defineView(
      {{.type = CONTROL_TYPE_GROUPBOX, .x = 300, .y = 5, .width = 255, .height = 75, .text = "Actions"},
       {.type = CONTROL_TYPE_TEXT, .x = 10, .y = 370, .width = 300, .height = 20, .text = "Item view controls"},
       {.type = CONTROL_TYPE_ENTRY_FIELD, .x = 70, .y = 335, .width = 200, .height = 22, .text = "Name:",
        .fieldNum = 2, .fieldType = FIELD_TYPE_STRING},
       {.type = CONTROL_TYPE_DISPLAY_FIELD, .x = 300, .y = 335, .width = 250, .height = 20, .text = "A display field",
        .heading = "Shows:"},
       {.type = CONTROL_TYPE_SUBITEMLIST, .x = 10, .y = 200, .width = 260, .height = 90, .text = "Controls",
        .fieldNum = arrayField, .fieldType = array},
       {.type = CONTROL_TYPE_LISTBOX, .x = 300, .y = 200, .width = 255, .height = 90, .text = "Listed",
        .fieldNum = arrayField, .fieldType = array},
       {.type = CONTROL_TYPE_SUBITEM_COMBOBOX, .x = 10, .y = 140, .width = 260, .height = 24, .fieldNum = arrayField,
        .fieldType = array},
       {.type = CONTROL_TYPE_DEFINEABLE_COMBOBOX, .x = 300, .y = 140, .width = 255, .height = 24, .options = 8,
        .info1 = book},
       {.type = CONTROL_TYPE_CUSTOM_MLE, .x = 10, .y = 20, .width = 170, .height = 60, .text = "Name block"},
       {.type = CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, .x = 190, .y = 20, .width = 100, .height = 80},
       {.type = CONTROL_TYPE_CHECKBOX, .x = 10, .y = 100, .width = 90, .height = 20, .text = "Done"},
       {.type = CONTROL_TYPE_RADIOBUTTON, .x = 110, .y = 100, .width = 80, .height = 20, .text = "Radio"},
       {.type = CONTROL_TYPE_RADIOBUTTONGROUP, .x = 200, .y = 100, .width = 80, .height = 20, .text = "Group"},
       {.type = CONTROL_TYPE_PUSHBUTTON, .x = 310, .y = 15, .width = 80, .height = 28, .text = "&Save"},
       {.type = CONTROL_TYPE_GRAPHIC_PUSHBUTTON, .x = 400, .y = 15, .width = 30, .height = 28, .info1 = 1404,
        .info2 = 'H'},
       {.type = CONTROL_TYPE_BITMAP, .x = 440, .y = 15, .width = 24, .height = 24, .info1 = 1403},
       {.type = CONTROL_TYPE_SECTIONBOX, .x = 300, .y = 95, .width = 255, .height = 30, .text = "Section"}},
      565, 400);
  KLVRecBrowse* window = open(shown, viewNum);
  AGeneralItemView* view = viewOf(window);
  auto* combo = dynamic_cast<KLVItemComboBox*>(view->descriptor(8)->control);
  ASSERT_NE(combo, nullptr);
  // The count below is only settled once the loader has finished.
  ASSERT_TRUE(ITesting::waitUntil([combo] { return combo->loadDone == 1 && !combo->loader.running; }, 10000));
  EXPECT_EQ(combo->count(), 2u);   // <Any Book> and Dune
  auto* list = dynamic_cast<KLVSubItemList*>(view->descriptor(5)->control);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 3u);
  EXPECT_EQ(dynamic_cast<KLVListBox*>(view->descriptor(6)->control)->count(), 3u);
  EXPECT_EQ(dynamic_cast<KLVComboBox*>(view->descriptor(7)->control)->count(), 3u);
  // Headings left of fields, buttons above lists.
  auto* entry = dynamic_cast<KLVEntryFieldWithHeading*>(view->descriptor(3)->control);
  EXPECT_LT(entry->heading->rect().right(), entry->rect().left());
  EXPECT_EQ(list->addNewButton->rect().bottom(), list->rect().top());
  EXPECT_EQ(list->addNewButton->rect().right(), list->rect().right());
  // Gives the window time to handle its pending events before the picture is written.
  ITesting::processEventsFor(20);
  EXPECT_TRUE(ITesting::writePicture(*window, PicturePath("itemview-controls.png")));
  EXPECT_TRUE(shownTexts().empty()) << ::testing::PrintToString(shownTexts());
}

}  // namespace
