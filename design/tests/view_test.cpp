// Live controls of the design view: ids, the control table, what cannot be
// shown, the palette and the controls it creates.
#include <algorithm>
#include "design_fixture.h"
#include "itoolbar.h"
#include "klvlivecontrols.h"

namespace designtest {

// Opens design windows on stored view records and checks the live controls made from their
// definitions, then the palette that adds new ones. A control's number is its place among the
// definitions, and the descriptor, the main window and the definition are all looked up by it. The
// palette tests work through commands: one command arms a tool, and a second creates the control
// in the rectangle held by the window.
TEST_F(DesignTest, ControlsTakeIdsFromTheCounterInDefinitionOrder) {
  open(defineView({{CONTROL_TYPE_ENTRY_FIELD}, {CONTROL_TYPE_LISTBOX, 10, 40, 100, 60, "Items"}, {CONTROL_TYPE_CHECKBOX, 10, 120}}));
  ADesignView* v = view();
  ASSERT_EQ(v->numControls(), 3);
  // The counter runs on from one control to the next. The entry field uses 5801 to 5803, the list
  // box 5804 to 5807 with its heading at 5806, and the check box 5808 to 5810. The first number is
  // the control's id and the last its main window's, so an additional part window would shift
  // every later id.
  const unsigned long controlIds[] = {5801, 5804, 5808};
  const unsigned long windowIds[] = {5803, 5807, 5810};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(static_cast<unsigned long>(v->descriptor(i)->controlId), controlIds[i - 1]) << i;
    ASSERT_NE(v->mainWindowOf(i), nullptr) << i;
    EXPECT_EQ(v->mainWindowOf(i)->id(), windowIds[i - 1]) << i;
  }
  IWindow* heading = v->getControlPartWindow(v->mainWindowOf(2), ADesignPart::heading);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->id(), 5806ul);
}

TEST_F(DesignTest, ComboBoxesOfEveryKindStandAsSearchComboBoxes) {
  const int types[] = {CONTROL_TYPE_COMBOBOX, CONTROL_TYPE_SUBITEM_COMBOBOX, CONTROL_TYPE_DEFINEABLE_COMBOBOX,
                       CONTROL_TYPE_SEARCH_COMBOBOX};
  std::vector<Control> controls;
  for (int i = 0; i < 4; ++i) controls.push_back({types[i], 10, 10 + 40 * i, 150, 24});
  open(defineView(controls));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(view()->descriptor(i)->controlType, CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX) << i;
    // All four live controls share one type, so the type first defined is kept as decimal text in
    // additionalString2. Without it the kinds could not be told apart from the descriptor.
    EXPECT_EQ(view()->controlDef(i)->additionalString2.std(), std::to_string(types[i - 1])) << i;
  }
  // Only the kinds with an "Add New" button have one, and it is disabled.
  EXPECT_EQ(view()->findPartnerWindow(view()->mainWindowOf(1)), nullptr);
  IWindow* button = view()->findPartnerWindow(view()->mainWindowOf(3));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isEnabled());
}

TEST_F(DesignTest, DefinitionsWithoutALiveControlLeaveTheOthersShown) {
  open(defineView({{0}, {CONTROL_TYPE_TEXT, 10, 10, 80, 20, "Before"}, {CONTROL_TYPE_CUSTOM}, {CONTROL_TYPE_PRINTERCOMBOBOX},
                   {27}, {CONTROL_TYPE_CHECKBOX, 10, 60, 80, 20, "After"}}));
  ADesignView* v = view();
  ASSERT_EQ(v->numControls(), 6);
  // These definitions keep their numbers and have a descriptor, but its control is null. Code that
  // walks the descriptors must allow for that, and the check box after them is still number 6.
  for (int i : {1, 3, 4, 5}) EXPECT_EQ(v->descriptor(i)->control, nullptr) << i;
  ASSERT_NE(v->mainWindowOf(2), nullptr);
  ASSERT_NE(v->mainWindowOf(6), nullptr);
  EXPECT_EQ(v->mainWindowOf(2)->text().std(), "Before");
  EXPECT_EQ(v->mainWindowOf(6)->text().std(), "After");
  // The view frame and the two controls.
  EXPECT_EQ(v->selectionList.numItems(), 3);
  // Four definitions have no live control, but only one message appears.
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
}

TEST_F(DesignTest, ControlTextsAndCaptionsFollowTheirDefinitions) {
  open(defineView({{CONTROL_TYPE_PUSHBUTTON, 10, 10, 80, 24, "&Go"},
                   {CONTROL_TYPE_CUSTOM_MLE, 10, 50, 150, 60, "Notes"},
                   {CONTROL_TYPE_SUBITEMLIST, 200, 50, 150, 80, "Phones"},
                   {CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 200, 10, 40, 30, "", 0, 17139, 'F'}}));
  ADesignView* v = view();
  // The ampersand that marks the shortcut letter in the definition becomes a tilde in the window's
  // text.
  EXPECT_EQ(v->mainWindowOf(1)->text().std(), "~Go");
  IWindow* edit = v->getControlPartWindow(v->mainWindowOf(2), ADesignPart::pushButton);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().std(), "Edit");
  EXPECT_FALSE(edit->isEnabled());
  // The definition was given no caption for this button. The default shown on it is also found in
  // extraName, as it is for the list's button below.
  EXPECT_EQ(v->controlDef(2)->extraName.std(), "Edit");
  IWindow* add = v->getControlPartWindow(v->mainWindowOf(3), ADesignPart::pushButton);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->text().std(), "Add New");
  EXPECT_EQ(v->controlDef(3)->extraName.std(), "Add New");
  // The graphic button's letter comes from the character code in its last field, not from its
  // text, which is empty.
  EXPECT_EQ(v->mainWindowOf(4)->text().std(), "~F");
}

TEST_F(DesignTest, BitmapFilesComeOnlyFromTheIconFolder) {
  open(defineView({{CONTROL_TYPE_BITMAP, 10, 10, 40, 40, "../../secret.png"},
                   {CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 60, 10, 40, 40, "/etc/picture.bmp"}}));
  const auto texts = shownTexts();
  ASSERT_EQ(texts.size(), 2u);
  for (const auto& t : texts) EXPECT_NE(t.find("Unable to find bitmap"), std::string::npos) << t;
  // The control is made even though its picture is refused, so its bitmap has to be tested before
  // use.
  auto* bitmap = dynamic_cast<KLVBitmapControl*>(view()->descriptor(1)->control);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_FALSE(bitmap->bitmap().isValid());
  EXPECT_TRUE(IsBareIconFileName("default.ico"));
  // A bare name is not empty, is not the parent folder, and holds no slash, backslash or colon.
  for (const char* name : {"", "..", "a/b.ico", "a\\b.ico", "c:x.ico"}) EXPECT_FALSE(IsBareIconFileName(name)) << name;
}

TEST_F(DesignTest, PaletteSetFollowsTheOptionsWord) {
  std::vector<unsigned long> normal = DesignNormalSet, search = DesignSearchSet;
  // Both sets end with the same command, which stands in a group of its own.
  normal.push_back(DESIGN_CMD_RECORD_DEFINITION);
  search.push_back(DESIGN_CMD_RECORD_DEFINITION);
  open(defineView({}, 500, 300, 0));
  EXPECT_EQ(BarIds(window->paletteToolBar), normal);
  EXPECT_EQ(window->searchPaletteShown, 0);
  EXPECT_TRUE(window->paletteToolBar->startsGroup(window->paletteButton(17140)));
  EXPECT_TRUE(window->paletteToolBar->startsGroup(window->paletteButton(DESIGN_CMD_RECORD_DEFINITION)));
  EXPECT_FALSE(window->paletteToolBar->startsGroup(window->paletteButton(17139)));

  // The view settings switch the set at once.
  record()->options.value = 1;
  ITesting::sendCommand(*window, DESIGN_CMD_CHOOSE_PALETTE);
  EXPECT_EQ(BarIds(window->paletteToolBar), search);
  // The bar already shows the right set, so asking again returns 0.
  EXPECT_EQ(window->choosePaletteSet(), 0);

  // Options 4 gives the search set just as 1 does, so the word must not be compared with a single
  // value.
  open(defineView({}, 500, 300, 4));
  EXPECT_EQ(BarIds(window->paletteToolBar), search);
  EXPECT_EQ(window->searchPaletteShown, 1);
}

TEST_F(DesignTest, APaletteToolCreatesItsControlOnTheNextClick) {
  struct Case {
    unsigned long tool;
    int type;
    const char* text;
    int fieldType, info1, info2;
  };
  // The graphic button starts with 17139 as its first info value, the same number as its tool, and
  // with 70, the code of the letter F, as its second.
  const Case cases[] = {
      {17103, CONTROL_TYPE_TEXT, "Text", 0, 0, 0},
      {17104, CONTROL_TYPE_ENTRY_FIELD, "", 2, 0, 0},
      {17109, CONTROL_TYPE_PUSHBUTTON, "Push", 0, 0, 0},
      {17139, CONTROL_TYPE_GRAPHIC_PUSHBUTTON, "", 0, 17139, 70},
      {17140, CONTROL_TYPE_BITMAP, "default.ico", 0, 0, 0},
  };
  open(defineView({}));
  int count = 0;
  for (const Case& c : cases) {
    ITesting::sendCommand(*window, c.tool);
    EXPECT_EQ(record()->controls.numItems, count) << c.tool << ": the press creates nothing";
    EXPECT_EQ(window->surfaceHandler->toolArmed, 1);
    // Set by hand here, as no mouse is used. The create command takes the size from this
    // rectangle, so it must be filled in beforehand.
    window->newControlRect = IRectangle(IPoint(40 + 10 * count, 50), ISize(90, 24));
    ITesting::sendCommand(*window, DESIGN_CMD_CREATE_CONTROL);
    ASSERT_EQ(record()->controls.numItems, ++count) << c.tool;
    AControlDefSubItem* def = view()->controlDef(count);
    EXPECT_EQ(def->controlType.value, c.type);
    EXPECT_EQ(def->defaultValue.std(), c.text);
    EXPECT_EQ(def->name.std(), "");
    EXPECT_EQ(def->fieldType.value, c.fieldType);
    EXPECT_EQ(def->additionalInfo1.value, c.info1);
    EXPECT_EQ(def->additionalInfo2.value, c.info2);
    EXPECT_EQ(def->width.value, 90);
    EXPECT_EQ(def->height.value, 24);
    ASSERT_NE(view()->mainWindowOf(count), nullptr) << c.tool;
    EXPECT_EQ(view()->mainWindowOf(count)->id(), DESIGN_RECREATED_WINDOW_ID + count);
    // A control the palette has just added is not selected.
    EXPECT_EQ(view()->isWindowSelected(view()->selectionList, view()->mainWindowOf(count)), 0);
  }
  EXPECT_TRUE(record()->ramFlags & RECFLAG_CHANGED);
  // These tools are remembered as the last one chosen, but the create command adds nothing for
  // them.
  for (unsigned long armedOnly : {17105ul, 17112ul, 17115ul, 17116ul}) {
    ITesting::sendCommand(*window, armedOnly);
    EXPECT_EQ(window->surfaceHandler->lastToolId, armedOnly);
    ITesting::sendCommand(*window, DESIGN_CMD_CREATE_CONTROL);
    EXPECT_EQ(record()->controls.numItems, count) << armedOnly;
  }
}

TEST_F(DesignTest, RecreatedControlIsSelectedAndGrowsTheFrame) {
  open(defineView({{CONTROL_TYPE_TEXT, 10, 10, 80, 20, "Label"}}, 200, 100));
  ADesignView* v = view();
  // A copy, because the update below changes the view's own rectangle.
  const IRectangle frame = v->viewFrameRect;
  AControlDefSubItem* def = v->controlDef(1);
  def->width.value = 400;   // reaches beyond the frame now
  // The update builds the control's window anew from the definition, which shows in its new id,
  // and leaves it selected. From x = 10 a width of 400 passes the right edge of a view 200 wide,
  // so the frame grows until its right edge meets the control's.
  v->updateControl(v->viewWindow, 1);
  IWindow* main = v->mainWindowOf(1);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->id(), DESIGN_RECREATED_WINDOW_ID + 1);
  EXPECT_EQ(v->isWindowSelected(v->selectionList, main), 1);
  EXPECT_GT(v->viewFrameRect.right(), frame.right());
  EXPECT_EQ(v->viewFrameRect.right(), main->rect().right());
  // A number without a definition changes nothing.
  const int entries = v->selectionList.numItems();
  v->updateControl(v->viewWindow, 9);
  EXPECT_EQ(v->selectionList.numItems(), entries);
  EXPECT_EQ(v->isWindowSelected(v->selectionList, main), 1);
}

}  // namespace designtest
