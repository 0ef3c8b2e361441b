// The settings views of control definitions: the dialog of each control type,
// and the read-back rules of the views that have their own.
#include <memory>
#include <string>
#include "controls.h"
#include "klvsettingsviews.h"
#include "surface_fixture.h"

namespace {

// Opens the settings view of one control definition at a time and checks what it shows and what it
// writes back. A test stores a view with a single control, reads it again, and has a settings view
// shown on that control's definition. It then changes dialog controls and calls readBack, which
// carries the dialog's state into the definition; the checks read the definition, not the stored
// record. The window must go before the record it shows, and after each reset of the window a new
// settings view is made rather than the old pointer used again.
class SettingsTest : public DesignerWindowTest {
protected:
  void TearDown() override {
    browse.reset();
    rec.reset();
    // The responder is set for the whole process and may refer to a test's local variables, so it
    // must not outlive the test.
    ITesting::setFontDialogResponder(nullptr);
    DesignerWindowTest::TearDown();
  }
  // A stored view holding the one definition, its settings view shown on it.
  void open(const Control& c) {
    // The old window still shows a definition inside the old record, so it is closed before rec is
    // replaced. On the first call there is nothing to close.
    browse.reset();
    const unsigned long recNum = DefineView(*dir, {c});
    rec.reset(static_cast<AItemViewItem*>(dir->def(VIEW_ITEM_TYPE)->getItem(recNum, nullptr, 0, 1)));
    ASSERT_TRUE(rec);
    def = static_cast<AControlDefSubItem*>(rec->controls.item(1));
    settings = MakeControlSettingsView(module.get(), def->controlType.value, def->recDef);
    browse = OpenRecordWindow(def, settings);
  }
  void readBack() { settings->loadItemFromDisplay(browse.get(), def); }
  template <class T>
  T* dialogControl(unsigned long id) {
    // Descriptors count from 1 and may be null. A control of another class than T also gives null,
    // as does an id that is not found.
    for (int i = 1; i <= settings->numControls(); ++i)
      if (KLVControlInfo* d = settings->descriptor(i); d && d->controlId == static_cast<int>(id))
        return dynamic_cast<T*>(d->control);
    return nullptr;
  }
  // Searches the dialog's windows rather than the descriptors, so it does not depend on a box
  // being bound to a field.
  KLVCheckBox* checkBox(unsigned long id) { return dynamic_cast<KLVCheckBox*>(settings->viewWindow->windowWithId(id)); }

  // Owns the definition that def points into. browse is declared last and is therefore destroyed
  // first, ahead of the record.
  std::unique_ptr<AItemViewItem> rec;
  AControlDefSubItem* def = nullptr;
  AControlSettingsView* settings = nullptr;
  std::unique_ptr<KLVRecBrowse> browse;
};

TEST_F(SettingsTest, EveryControlTypeOpensItsDialogShowingTheDefinition) {
  struct Case {
    int type;
    unsigned long dialog;
  };
  // Types 1 to 26, each once. Several share a dialog: 14 and 15 use 5182, 12 and 26 use 5183, and
  // six types use 5181.
  const Case cases[] = {{2, 5191},  {3, 5192},  {4, 5187},  {5, 5186},  {6, 5184},  {7, 5190},  {8, 5194},
                        {11, 5189}, {12, 5183}, {26, 5183}, {13, 5188}, {14, 5182}, {15, 5182}, {16, 5185},
                        {19, 5522}, {20, 5526}, {21, 5527}, {22, 5523}, {23, 5525}, {24, 5524}, {1, 5181},
                        {9, 5181},  {10, 5181}, {17, 5181}, {18, 5181}, {25, 5181}};
  for (const Case& c : cases) {
    Control control{c.type};
    control.x = 12;
    control.width = 140;
    open(control);
    ASSERT_NE(settings->viewWindow, nullptr) << c.type;
    EXPECT_EQ(settings->windowId, c.dialog) << c.type;
    KLVInt shown(0, 32, 1, 0);
    auto* type = dialogControl<KLVComboBox>(5201);
    ASSERT_NE(type, nullptr) << c.type;
    type->getValue(shown);
    // Types 1 and 18 are not among the types a user may choose.
    EXPECT_EQ(shown.value, c.type == 1 || c.type == 18 ? 0 : c.type) << c.type;
    long width = 0;
    dialogControl<KLVEntryField>(5211)->getValue(width);
    EXPECT_EQ(width, def->width.value) << c.type;
    EXPECT_EQ(settings->viewWindow->initialFocusWindow, type) << c.type;
  }
}

TEST_F(SettingsTest, BitFlagsRunFromBit1ToBit32) {
  Control c{8};
  // 0x100 is 1 shifted left by 8, so the entry at index 8, "Bit  9", must be selected.
  c.info1 = 0x100;
  open(c);
  auto* flags = dialogControl<KLVComboBox>(5245);
  ASSERT_NE(flags, nullptr);
  ASSERT_EQ(flags->count(), 32u);
  // Numbers of one digit are padded with a second space, so that they line up with "Bit 10".
  EXPECT_EQ(flags->itemText(0), IString("Bit  1"));
  EXPECT_EQ(flags->itemText(8), IString("Bit  9"));
  EXPECT_EQ(flags->itemText(9), IString("Bit 10"));
  EXPECT_EQ(flags->itemText(31), IString("Bit 32"));
  // An entry's handle is the mask itself, not its position.
  EXPECT_EQ(flags->itemHandle(0), 1u);
  EXPECT_EQ(flags->itemHandle(31), 0x80000000u);
  EXPECT_EQ(flags->itemText(flags->selection()), IString("Bit  9"));
  flags->select(31);
  readBack();
  // The field is a signed number, and with the highest bit set it is negative; the cast compares
  // the bits.
  EXPECT_EQ(static_cast<uint32_t>(def->additionalInfo1.value), 0x80000000u);
  EXPECT_TRUE(ITesting::writePicture(*browse, PicturePath("settings-checkbox.png")));
}

TEST_F(SettingsTest, MultiLineOptionsChangeOnlyTheirTwoBits) {
  struct Case {
    int options;
    bool tabsShown, wrapShown;
    bool tabs, wrap;
    int expected;
  };
  // Tabs are bit 0x01 and wrapping is bit 0x02. In the first row 0x0C shows both boxes clear, and
  // checking tabs gives 0x0D; the bits 0x0C pass through untouched.
  const Case cases[] = {
      {0x0C, false, false, true, false, 0x0D},
      {0x03, true, true, false, false, 0x00},
      {0x0E, false, true, false, true, 0x0E},
  };
  for (const Case& k : cases) {
    Control c{4};
    c.options = k.options;
    open(c);
    EXPECT_EQ(checkBox(5241)->isSelected(), k.tabsShown) << k.options;
    EXPECT_EQ(checkBox(5242)->isSelected(), k.wrapShown) << k.options;
    checkBox(5241)->select(k.tabs);
    checkBox(5242)->select(k.wrap);
    readBack();
    EXPECT_EQ(def->options.value, k.expected) << k.options;
  }
}

TEST_F(SettingsTest, TypesTheViewsStandFor) {
  // A sub-item combo box read back from the definable combo box view is one.
  open(Control{14});
  // Nothing was changed in the dialog: the read-back alone turns 14 into 15.
  readBack();
  EXPECT_EQ(def->controlType.value, 15);
  open(Control{15});
  // Even another type chosen in the box is overruled by this view, and the definition stays at 15.
  dialogControl<KLVComboBox>(5201)->setValue(7);
  readBack();
  EXPECT_EQ(def->controlType.value, 15);

  // A custom multi-line edit made a sub-item list gets the array field type.
  Control mle{5};
  mle.fieldType = FIELD_TYPE_STRING;
  open(mle);
  dialogControl<KLVEntryField>(5225)->setValue(KLVString("Change"));
  dialogControl<KLVComboBox>(5201)->setValue(13);
  readBack();
  EXPECT_EQ(def->controlType.value, 13);
  // The change of type brings the field type with it: a string field cannot stay one under a
  // sub-item list.
  EXPECT_EQ(def->fieldType.value, FIELD_TYPE_ARRAY);
  EXPECT_EQ(def->extraName, KLVString("Change"));
  open(mle);
  def->fieldType.value = FIELD_TYPE_STRING;   // as the bound field gives it
  // Without a change of control type the string field type is kept.
  readBack();
  EXPECT_EQ(def->fieldType.value, FIELD_TYPE_STRING);
}

TEST_F(SettingsTest, ATextsFontChangesOnlyThroughTheFontDialogsOk) {
  open(Control{2});
  // Shown again on a definition with a font.
  browse.reset();
  def->fontName = "Helv";
  def->pointSize.value = 10;
  // The font was set after the first view was shown, so a new view is needed to take it up.
  settings = MakeControlSettingsView(module.get(), 2, def->recDef);
  browse = OpenRecordWindow(def, settings);
  readBack();
  EXPECT_EQ(def->fontName, KLVString("Helv"));
  EXPECT_EQ(def->pointSize.value, 10);

  IString preset;
  ITesting::setFontDialogResponder([&](IString& face, unsigned long& size) {
    preset = face;
    face = "Courier";
    size = 12;
    // False stands for a cancelled dialog. The new face and size have already been written to the
    // arguments, so the caller has to discard them.
    return false;
  });
  ITesting::sendCommand(*settings->viewWindow, SETTINGS_FONT_BUTTON_ID);
  // The dialog starts from the definition's present font.
  EXPECT_EQ(preset, IString("Helv"));
  readBack();
  EXPECT_EQ(def->fontName, KLVString("Helv"));
  ITesting::setFontDialogResponder([](IString& face, unsigned long& size) {
    face = "Courier";
    size = 12;
    return true;
  });
  ITesting::sendCommand(*settings->viewWindow, SETTINGS_FONT_BUTTON_ID);
  EXPECT_EQ(def->fontName, KLVString("Helv"));   // nothing is written before the read-back
  readBack();
  EXPECT_EQ(def->fontName, KLVString("Courier"));
  EXPECT_EQ(def->pointSize.value, 12);
}

TEST_F(SettingsTest, DisplayFieldBoxesSetTheirBitsAndKeepTheOthers) {
  Control c{17};
  // 0x01 belongs to box 5267, while 0x10 belongs to neither box and must survive.
  c.options = 0x10 | 0x01;
  open(c);
  // Only the report designer opens this view: made here by hand.
  browse.reset();
  settings = new ADisplayFieldSettingsView(module.get(), DISPLAYFIELD_SETTINGS_ID, def->recDef);
  browse = OpenRecordWindow(def, settings);
  EXPECT_TRUE(checkBox(5267)->isSelected());
  EXPECT_FALSE(checkBox(5266)->isSelected());
  checkBox(5266)->select(true);
  checkBox(5267)->select(false);
  readBack();
  // One bit is cleared and the other set: 0x11 becomes 0x12.
  EXPECT_EQ(def->options.value, 0x10 | 0x02);
  EXPECT_TRUE(ITesting::writePicture(*browse, PicturePath("settings-displayfield.png")));
}

TEST_F(SettingsTest, SearchViewsEditWhatTheSearchControlReads) {
  const unsigned long book = itemstest::DefineBookType(*dir);
  Control c{22};
  // The item type and the 2 are what the item type and field name boxes must show below.
  c.functionOptions = KLVFunctionOptions(0, static_cast<int>(book), 0, 0, 0, 0, 2, 0);
  open(c);
  auto* itemType = dynamic_cast<KLVComboBox*>(settings->viewWindow->windowWithId(5430));
  auto* fieldName = dynamic_cast<KLVComboBox*>(settings->viewWindow->windowWithId(5424));
  auto* command = dynamic_cast<KLVComboBox*>(settings->viewWindow->windowWithId(5426));
  ASSERT_TRUE(itemType && fieldName && command);
  unsigned long shown = 0;
  itemType->getValue(shown);
  EXPECT_EQ(shown, book);
  fieldName->getValue(shown);
  EXPECT_EQ(shown, 2u);
  // Entries count from 0, so selecting entry 1 needs at least two of them.
  ASSERT_GT(command->count(), 1u);
  fieldName->setValue(3);
  command->select(1);
  readBack();
  EXPECT_EQ(def->functionOptions.itemType.value, static_cast<int32_t>(book));
  EXPECT_EQ(def->functionOptions.additionalInfo.value, 3);
  // What is stored is the handle of the chosen command, not its place in the list.
  EXPECT_EQ(static_cast<unsigned long>(def->functionOptions.command.value), command->itemHandle(1));
}

TEST_F(SettingsTest, TheSearchCheckBoxsTwoBoxesGiveOneSearchOption) {
  struct Case {
    bool onlyIfSet, whenChanged;
    int option;
  };
  // The first box decides: when it is checked the option is 3, whatever the second says. The
  // second alone gives 1, neither gives 0.
  const Case cases[] = {{true, false, 3}, {true, true, 3}, {false, true, 1}, {false, false, 0}};
  for (const Case& k : cases) {
    Control c{24};
    c.options = 0x05;
    // A start value that no case expects, so each result must come from the read-back, the 0 as
    // well.
    c.info2 = 7;
    open(c);
    checkBox(5528)->select(k.onlyIfSet);
    checkBox(5530)->select(k.whenChanged);
    readBack();
    EXPECT_EQ(def->additionalInfo2.value, k.option) << k.onlyIfSet << k.whenChanged;
    EXPECT_EQ(def->options.value, 0x05);
  }
  Control shownAgain{24};
  shownAgain.info2 = 3;
  open(shownAgain);
  EXPECT_TRUE(checkBox(5528)->isSelected());
  // Option 3 shows only the first box as checked, so a second box checked along with it does not
  // come back when the definition is shown again.
  EXPECT_FALSE(checkBox(5530)->isSelected());
  EXPECT_TRUE(ITesting::writePicture(*browse, PicturePath("settings-searchcheckbox.png")));
}

}  // namespace
