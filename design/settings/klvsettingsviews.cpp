/*
 * Builds the settings views that edit one control definition and moves the values between the
 * definition and the dialog. Each initControls binds dialog controls to numbered definition
 * fields, mostly through bindShared, and ends with finishBindings. Values that do not map to a
 * bound field, such as option bits, the font and the search options, are copied by hand in
 * showItem and loadItemFromDisplay around the base class call. All bindings of a view draw on one
 * running counter, nextBinding, so the order of the bind calls decides the binding numbers.
 */
#include "klvsettingsviews.h"

#include <cstdio>
#include "controls.h"
#include "function.h"
#include "ifontdialog.h"
#include "klvfieldinfo.h"
#include "klvoptionswindow.h"
#include "klvsubitemlist.h"
#include "klvsubrec.h"
#include "viewitem.h"

namespace {
constexpr int textLimit = 120;

// Option bits the multi-line and display-field views edit.
constexpr int32_t tabsBit = 1, wordWrapBit = 2;
// Both pairs live in the same options value of a definition and reuse the values 1 and 2, so what
// a bit means depends on the view: 1 is tabs for a multi-line field but the heading choice for a
// display field.
constexpr int32_t noEmptyHeadingBit = 1, multipleLinesBit = 2;

// Ties a shared setting to its window id, its label's id, the definition field it edits and the
// sort of control that bindShared makes for it.
struct SharedControl {
  unsigned long id, labelId;
  int fieldNum;
  enum Kind { combo, intEntry, stringEntry, function } kind;
};

// One table serves the views, so a shared setting must have the same ids in each dialog that uses
// it. An id changed here has to change in those dialogs too.
SharedControl sharedControl(ASetting s) {
  switch (s) {
    case ASetting::type: return {5201, 5200, 1, SharedControl::combo};
    case ASetting::name: return {5203, 5202, 2, SharedControl::stringEntry};
    case ASetting::xPos: return {5210, 5206, 3, SharedControl::intEntry};
    case ASetting::yPos: return {5207, 5208, 4, SharedControl::intEntry};
    case ASetting::width: return {5211, 5209, 5, SharedControl::intEntry};
    case ASetting::height: return {5213, 5212, 6, SharedControl::intEntry};
    case ASetting::text: return {5215, 5214, 8, SharedControl::stringEntry};
    case ASetting::fieldType: return {5227, 5226, 15, SharedControl::combo};
    case ASetting::specialControl: return {5223, 5222, 13, SharedControl::combo};
    case ASetting::specialField: return {5537, 5538, 19, SharedControl::combo};
    // This uses the same window and label ids as specialControl, as a number entry instead of a
    // list, so a view binds one of the two and not both.
    case ASetting::specialControlNumber: return {5223, 5222, 19, SharedControl::intEntry};
    case ASetting::function: return {5237, 5236, 9, SharedControl::function};
    case ASetting::buttonLabel: return {5225, 5224, 22, SharedControl::stringEntry};
  }
  // Reached by a value outside the cases above; the result has zero ids and, since combo is the
  // first enumerator, the kind combo.
  return {};
}

// A null text keeps the label the dialog already has, and a dialog without that label is left
// alone.
void setLabel(IWindow* dialog, unsigned long labelId, const char* text) {
  if (!text) return;
  if (IWindow* label = dialog->windowWithId(labelId)) label->setText(text);
}

// A box that was never made reads as not ticked.
bool isChecked(KLVCheckBox* box) { return box && box->isSelected(); }

// Changes one bit and keeps the others: with value 3 and bit 2, off gives 1 and on gives 3.
int32_t withBit(int32_t value, int32_t bit, bool on) { return on ? (value | bit) : (value & ~bit); }
}  // namespace

// ---- Shared parts ----

KLVComboBox* AControlSettingsView::bindComboAt(unsigned long id, unsigned long labelId, int fieldNum) {
  // The slot is prepared under the current number before the control is bound to it, and the
  // counter moves on only with the bind. The other bind functions keep the same order.
  setupControlInfo(nextBinding);
  return bindCombo(nextBinding++, id, labelId, 0, fieldNum);
}

KLVEntryField* AControlSettingsView::bindEntryAt(unsigned long id, unsigned long labelId, int fieldType, int limit,
                                                 int fieldNum) {
  setupControlInfo(nextBinding);
  return bindEntry(nextBinding++, id, labelId, fieldType, limit, fieldNum);
}

KLVCheckBox* AControlSettingsView::bindCheckAt(unsigned long id, int fieldNum) {
  auto* box = new KLVCheckBox(id, viewWindow, 0, 0, 0);
  setupControlInfo(nextBinding);
  setControlInfo(nextBinding++, box, CONTROL_TYPE_CHECKBOX, static_cast<int>(id), fieldNum, 0, 0);
  return box;
}

KLVSubItemList* AControlSettingsView::bindSubItemListAt(unsigned long id, unsigned long addId, unsigned long labelId,
                                                        int fieldNum) {
  // The dialog holds a hidden placeholder of the list's size under the list's id.
  IRectangle rect;
  // The real list takes over the placeholder's rectangle, so its place and size are set in the
  // dialog. Without a placeholder the rectangle stays as default constructed.
  if (IWindow* placeholder = viewWindow->windowWithId(id)) {
    rect = placeholder->rect();
    // The placeholder gives up its id so that two children do not share it and a lookup by id
    // finds the new list.
    placeholder->setId(0);
  }
  auto* list = new KLVSubItemList(module, id, addId, viewWindow, viewWindow, rect, IListBox::defaultStyle(), labelId,
                                  30, 0, 0, 0, 0, 0, 0);
  int32_t firstField = 1;
  list->fieldArray.addItem(&firstField);
  setupControlInfo(nextBinding);
  setControlInfo(nextBinding++, list, CONTROL_TYPE_SUBITEMLIST, static_cast<int>(id), fieldNum, 0, 0);
  return list;
}

// May be called several times in one initControls, with other bind calls between, because the
// counter carries on. The label text applies to ASetting::text alone; left null, it keeps the
// dialog's own wording.
void AControlSettingsView::bindShared(std::initializer_list<ASetting> settings, const char* textLabel) {
  for (ASetting s : settings) {
    const SharedControl c = sharedControl(s);
    switch (c.kind) {
      case SharedControl::combo: {
        KLVComboBox* combo = bindComboAt(c.id, c.labelId, c.fieldNum);
        if (s == ASetting::type) {
          typeCombo = combo;
          KLVFunctionOptions::loadControlTypeList(combo);
        } else if (s == ASetting::fieldType) {
          KLVFunctionOptions::loadFieldTypeList(combo);
        } else if (s == ASetting::specialControl) {
          KLVFunctionOptions::loadSpecialControlIdList(combo, 1);
        } else {
          // What remains here is specialField, the one other setting of kind combo.
          KLVFunctionOptions::loadSpecialFieldIdList(combo, 1);
        }
        break;
      }
      case SharedControl::intEntry:
        bindEntryAt(c.id, c.labelId, FIELD_TYPE_INT, 0, c.fieldNum);
        break;
      case SharedControl::stringEntry: {
        // Only the text setting has a length limit, 120; the other string entries pass 0.
        KLVEntryField* e = bindEntryAt(c.id, c.labelId, FIELD_TYPE_STRING, s == ASetting::text ? textLimit : 0,
                                       c.fieldNum);
        // Kept because ACustomMLESettingsView reads this entry once more by hand when it saves.
        if (s == ASetting::buttonLabel) buttonLabelEntry = e;
        if (s == ASetting::text) setLabel(viewWindow, c.labelId, textLabel);
        break;
      }
      case SharedControl::function: {
        auto* combo = new KLVFunctionComboBox(c.id, viewWindow, c.labelId);
        KLVFunctionOptions::loadFunctionList(combo, 1);
        setupControlInfo(nextBinding);
        // The function box is not made by bindCombo, so it is registered by hand as a custom
        // control under the next number.
        setControlInfo(nextBinding++, combo, CONTROL_TYPE_CUSTOM, static_cast<int>(c.id), c.fieldNum, 0, 0);
        break;
      }
    }
  }
}

// Has to come after the bindShared call that made the type box, since that call sets typeCombo.
// Without a type box the window keeps the focus it would have had.
void AControlSettingsView::finishBindings() {
  if (typeCombo) viewWindow->initialFocusWindow = typeCombo;
}

// Null when there is no current record or it is not a control definition, so callers check the
// result.
AControlDefSubItem* AControlSettingsView::definition() { return dynamic_cast<AControlDefSubItem*>(curRec()); }

// ---- The views ----

using S = ASetting;

int ADefaultSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::fieldType, S::specialControlNumber},
             "Default Value:");
  finishBindings();
  return 0;
}

int APushButtonSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::function, S::specialControl,
              S::specialField},
             "Label:");
  finishBindings();
  return 0;
}

int ACheckBoxSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::fieldType, S::specialControl,
              S::specialField},
             "Label:");
  bitFlags = bindComboAt(5245, 5244, 11);
  // Each entry carries its bit mask as the handle: "Bit  1" has 1, "Bit  4" has 8 and "Bit 32" has
  // 2147483648. The text is six characters, which fits the buffer with its terminator.
  for (unsigned n = 1; n <= 32; ++n) {
    char text[8];
    std::snprintf(text, sizeof text, "Bit%3u", n);
    bitFlags->addAsLastWithHandle(text, 1UL << (n - 1));
  }
  finishBindings();
  return 0;
}

int AGroupBoxSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::specialControlNumber}, "Title:");
  finishBindings();
  return 0;
}

int ASectionSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::specialControl}, "Title:");
  bindEntryAt(5199, 5197, FIELD_TYPE_INT, 0, 11);
  bindEntryAt(5247, 5246, FIELD_TYPE_INT, 0, 12);
  bindCheckAt(5248, 10);
  KLVFunctionOptions::loadTypeList(bindComboAt(5542, 5541, 26), 1, "<Not Set>");
  finishBindings();
  return 0;
}

// Handles the font button of the window it is attached to; 0 leaves other commands to the
// remaining handlers. The choice is held in this part and reaches the definition when the view's
// loadItemFromDisplay calls storeFont.
int AFontSettingsPart::command(ICommandEvent& event) {
  if (event.commandId() != SETTINGS_FONT_BUTTON_ID) return 0;
  IString face = fontName;
  // A size of zero or below goes to the font dialog as 0, which also avoids turning a negative
  // number into a huge unsigned one.
  unsigned long size = pointSize.value > 0 ? static_cast<unsigned long>(pointSize.value) : 0;
  if (IFontDialog::choose(dialog, face, size)) {
    fontName = KLVString(face);
    pointSize.value = static_cast<int32_t>(size);
  }
  // The button's command counts as handled even when the dialog was cancelled and the font stayed
  // as it was.
  return 1;
}

namespace {
// Starts from the definition's font, so that saving without opening the font dialog writes the
// same font back.
void startFontPart(AFontSettingsPart& font, KLVViewWindow* window, AControlDefSubItem* def) {
  font.dialog = window;
  font.handleEventsFor(window);
  if (def) {
    font.fontName = def->fontName;
    font.pointSize = def->pointSize;
  }
}

void storeFont(const AFontSettingsPart& font, KLVRec* rec) {
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) {
    def->fontName = font.fontName;
    def->pointSize = font.pointSize;
  }
}
}  // namespace

// The font part is a member and goes away with this view, so it must first stop receiving the
// window's events.
ATextFieldSettingsView::~ATextFieldSettingsView() { font.stopHandlingEventsFor(viewWindow); }

int ATextFieldSettingsView::initControls(KLVViewWindow* window) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::specialControl, S::specialField},
             "Text:");
  startFontPart(font, window, definition());
  finishBindings();
  return 0;
}

// The font has no bound control, so it is stored separately after the base class has done its
// part.
int ATextFieldSettingsView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  AControlSettingsView::loadItemFromDisplay(browse, rec);
  storeFont(font, rec);
  return 0;
}

ADisplayFieldSettingsView::~ADisplayFieldSettingsView() { font.stopHandlingEventsFor(viewWindow); }

int ADisplayFieldSettingsView::initControls(KLVViewWindow* window) {
  // The shared settings are bound in separate runs so that the field name and the extra text entry
  // take their binding numbers between them.
  bindShared({S::type, S::text}, "Text:");
  fieldName = bindComboAt(5205, 5204, 7);
  bindShared({S::xPos, S::yPos, S::width, S::height});
  bindEntryAt(5539, 5540, FIELD_TYPE_STRING, textLimit, 24);
  bindShared({S::specialControl, S::specialField});
  // These two boxes are not bound to a field, because both edit bits of one options value;
  // showItem and loadItemFromDisplay carry them across.
  multipleLines = new KLVCheckBox(5266, viewWindow, 0, 0, 0);
  noEmptyHeading = new KLVCheckBox(5267, viewWindow, 0, 0, 0);
  startFontPart(font, window, definition());
  finishBindings();
  return 0;
}

int ADisplayFieldSettingsView::showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) {
  // The fields offered are those of the record type at the definition's place.
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) {
    // Stays 0 when the definition is in no array or the array's parent is not a view record; the
    // list is then loaded for type 0.
    unsigned long type = 0;
    if (def->ownerArray)
      if (auto* view = dynamic_cast<AItemViewItem*>(def->ownerArray->parentRec))
        type = view->findDefaultRecTypeForPointInSection(IPoint(def->xPos.value, def->yPos.value));
    KLVFunctionOptions::loadFieldNameList(fieldName, type, 0, 0, 1, 1, 1);
    multipleLines->select((def->options.value & multipleLinesBit) != 0);
    noEmptyHeading->select((def->options.value & noEmptyHeadingBit) != 0);
  }
  // Comes last, so the list of names already belongs to this record when the base class shows it.
  return AControlSettingsView::showItem(browse, rec, fieldsOnly);
}

int ADisplayFieldSettingsView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  AControlSettingsView::loadItemFromDisplay(browse, rec);
  storeFont(font, rec);
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) {
    // The second call works on the result of the first, so both boxes land in one value and the
    // remaining option bits survive.
    int32_t bits = withBit(def->options.value, multipleLinesBit, isChecked(multipleLines));
    def->options.value = withBit(bits, noEmptyHeadingBit, isChecked(noEmptyHeading));
  }
  return 0;
}

int AEntryFieldSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::fieldType, S::specialControl,
              S::specialField, S::text},
             "Heading:");
  finishBindings();
  return 0;
}

int AMLESettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::fieldType, S::specialControl,
              S::specialField});
  // Like the display field's boxes, these stay unbound because they share the options value.
  // showItem uses them without a check, so initControls must have run first.
  enableTabs = new KLVCheckBox(5241, viewWindow, 0, 0, 0);
  enableWordWrap = new KLVCheckBox(5242, viewWindow, 0, 0, 0);
  finishBindings();
  return 0;
}

int AMLESettingsView::showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) {
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) {
    enableWordWrap->select((def->options.value & wordWrapBit) != 0);
    enableTabs->select((def->options.value & tabsBit) != 0);
  }
  return AControlSettingsView::showItem(browse, rec, fieldsOnly);
}

int AMLESettingsView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  AControlSettingsView::loadItemFromDisplay(browse, rec);
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) {
    int32_t bits = withBit(def->options.value, tabsBit, isChecked(enableTabs));
    def->options.value = withBit(bits, wordWrapBit, isChecked(enableWordWrap));
  }
  return 0;
}

int ACustomMLESettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::specialControl, S::specialField,
              S::buttonLabel, S::function},
             "Heading:");
  finishBindings();
  return 0;
}

int ACustomMLESettingsView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  AControlSettingsView::loadItemFromDisplay(browse, rec);
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) {
    // Done after the base class call, so it replaces whatever field type that call left: a control
    // turned into a sub-item list always holds an array.
    if (def->controlType.value == CONTROL_TYPE_SUBITEMLIST) def->fieldType.value = FIELD_TYPE_ARRAY;
    // The label goes into extraName in addition to the field its binding names.
    if (buttonLabelEntry) buttonLabelEntry->getValue(def->extraName);
  }
  return 0;
}

int AListBoxSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::specialControl, S::specialField},
             "Title:");
  finishBindings();
  return 0;
}

int ASubItemListSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height});
  KLVFunctionOptions::loadViewList(bindComboAt(5231, 5230, 18), 0, 0);
  bindShared({S::text}, "Heading Text:");
  bindSubItemListAt(5233, 5235, 5232, 14);
  bindShared({S::specialControl, S::specialField, S::buttonLabel});
  finishBindings();
  return 0;
}

int AComboBoxSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::fieldType});
  bindSubItemListAt(5238, 5240, 5239, 14);
  bindShared({S::specialControl, S::specialField});
  finishBindings();
  return 0;
}

int ADefineableComboBoxSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height});
  KLVFunctionOptions::loadTypeList(bindComboAt(5229, 5228, 11), 0, nullptr);
  bindShared({S::specialControl, S::specialField});
  finishBindings();
  return 0;
}

int ADefineableComboBoxSettingsView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  AControlSettingsView::loadItemFromDisplay(browse, rec);
  // Overrides the type after the base class call, so a definition saved through this view ends up
  // with this type whatever the type box showed.
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) def->controlType.value = CONTROL_TYPE_DEFINEABLE_COMBOBOX;
  return 0;
}

int ASelectListSettingsView::initControls(KLVViewWindow*) {
  CurControlDefSubItem = definition();
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text}, "Title:");
  // Built by hand instead of through bindComboAt because it must be the kind of box that can be
  // linked to a sub-item list; it still takes a binding number the usual way.
  auto* types = new KLVComboBoxWithSubItemList(5229, viewWindow, 5228, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
  types->listOnly = 1;
  setupControlInfo(nextBinding);
  setControlInfo(nextBinding++, types, CONTROL_TYPE_COMBOBOX, 5229, 11, 0, 0);
  KLVFunctionOptions::loadTypeList(types, 0, nullptr);
  KLVSubItemList* columns = bindSubItemListAt(5233, 5235, 5232, 23);
  // The link can be made only now, since the list is created after the box.
  types->subItemList = columns;
  // The box gets the address of the definition's own member, not a copy, so the definition must
  // outlive the box's use of it.
  if (CurControlDefSubItem) types->selector = &CurControlDefSubItem->additionalInfo1;
  bindShared({S::specialControl, S::specialField});
  finishBindings();
  return 0;
}

int AGraphicPushButtonSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::text, S::function, S::specialControlNumber},
             "Label:");
  finishBindings();
  return 0;
}

// ---- Search views ----

// The handler lets go of the type box by itself as it goes: the box may be
// gone already, with the view window that held it.
ASearchSettingsView::~ASearchSettingsView() = default;

int ASearchSettingsView::initControls(KLVViewWindow*) {
  bindShared({S::type, S::name, S::xPos, S::yPos, S::width, S::height, S::fieldType, S::specialControl,
              S::specialField, S::text},
             "Heading:");
  // These three boxes are not bound to fields, as their values live in the definition's
  // functionOptions; showItem and loadItemFromDisplay copy them.
  itemType = new KLVComboBox(5430, viewWindow, 5429, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
  fieldName = new KLVComboBox(5424, viewWindow, 5423, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
  command = new KLVComboBox(5426, viewWindow, 5425, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
  // Without search editing the three boxes stay empty, no events are watched, and both copying
  // methods skip the search options.
  if (editsSearch()) {
    KLVFunctionOptions::loadTypeList(itemType, 1, nullptr);
    KLVFunctionOptions::loadSearchCommandList(command, 0, 0);
    handleEventsFor(itemType);
    // The box is either bound to field 10 or left plain, in which case the derived view has to
    // show and store it itself.
    whenChanged = bindsWhenChanged() ? bindCheckAt(5530, 10) : new KLVCheckBox(5530, viewWindow, 0, 0, 0);
  }
  finishBindings();
  return 0;
}

// Clears the box first, so names of the previous type do not stay in the list. The chosen name
// goes with them, and a caller that wants one must set it afterwards.
void ASearchSettingsView::refillFieldNames(unsigned long type) {
  fieldName->removeAll();
  KLVFunctionOptions::loadFieldNameList(fieldName, type, 1, 1, 0, 0, 0);
}

bool ASearchSettingsView::selected(IControlEvent& event) {
  if (event.controlWindow() != itemType) return false;
  unsigned long type = 0;
  itemType->getValue(type);
  refillFieldNames(type);
  // Returning false lets other handlers see the selection as well.
  return false;
}

int ASearchSettingsView::showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) {
  int result = AControlSettingsView::showItem(browse, rec, fieldsOnly);
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec); def && editsSearch()) {
    KLVFunctionOptions& o = def->functionOptions;
    itemType->setValue(o.itemType);
    // The names must be loaded before the field is set, as a refill would wipe the choice. The
    // cast through uint32_t keeps a value with the top bit set from being sign-extended: -1
    // becomes 4294967295 where unsigned long has 64 bits.
    refillFieldNames(static_cast<uint32_t>(o.itemType.value));
    fieldName->setValue(o.additionalInfo);
    command->setValue(o.command);
  }
  return result;
}

// The reverse of showItem: the three unbound boxes go back into functionOptions once the base
// class has stored the bound fields.
int ASearchSettingsView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  AControlSettingsView::loadItemFromDisplay(browse, rec);
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec); def && editsSearch()) {
    KLVFunctionOptions& o = def->functionOptions;
    itemType->getValue(o.itemType);
    fieldName->getValue(o.additionalInfo);
    command->getValue(o.command);
  }
  return 0;
}

int ASearchFieldSettingsView::initControls(KLVViewWindow* window) {
  ASearchSettingsView::initControls(window);
  new KLVRadioButtonGroup(5530, viewWindow, 5529, 0, 0, 0);
  return 0;
}

namespace {
// The search option of a search check box, as its search reads it.
constexpr int32_t checkOnlyIfSetOption = 3, whenChangedOption = 1;
}

int ASearchCheckBoxSettingsView::initControls(KLVViewWindow* window) {
  ASearchSettingsView::initControls(window);
  checkOnlyIfSet = new KLVCheckBox(5528, viewWindow, 0, 0, 0);
  return 0;
}

// One number holds both boxes: 3 ticks the first, 1 ticks the second, and any other value clears
// both.
int ASearchCheckBoxSettingsView::showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) {
  int result = ASearchSettingsView::showItem(browse, rec, fieldsOnly);
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec)) {
    checkOnlyIfSet->select(def->additionalInfo2.value == checkOnlyIfSetOption);
    whenChanged->select(def->additionalInfo2.value == whenChangedOption);
  }
  return result;
}

int ASearchCheckBoxSettingsView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  ASearchSettingsView::loadItemFromDisplay(browse, rec);
  // The first box wins when both are ticked: 3 is stored, and the next showing has the second box
  // clear. With neither ticked the option is 0.
  if (auto* def = dynamic_cast<AControlDefSubItem*>(rec))
    def->additionalInfo2.value = isChecked(checkOnlyIfSet) ? checkOnlyIfSetOption
                                 : isChecked(whenChanged)  ? whenChangedOption
                                                           : 0;
  return 0;
}
