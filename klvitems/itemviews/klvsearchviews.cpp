// The views of a stored search and of one of its conditions.
#include "controls.h"
#include "function.h"
#include "klvsearchitem.h"
#include "klvsubitemlist.h"

namespace {
// Sets up the controls for a stored search, which has two lists of sub-items, and for a condition,
// which has three combo boxes and a text field. The combo boxes depend on one another: the chosen
// type decides which fields are offered, and type and field together decide the commands. The
// dependent lists are therefore refilled both when a condition is shown and when the user picks
// another type or field.
enum : unsigned long {
  allOfListId = 5416, allOfButtonId = 5417, allOfLabelId = 5415,
  oneOfListId = 5418, oneOfButtonId = 5421, oneOfLabelId = 5419,
  typeComboId = 5430, typeLabelId = 5429,
  fieldComboId = 5424, fieldLabelId = 5423,
  commandComboId = 5426, commandLabelId = 5425,
  valueFieldId = 5428, valueLabelId = 5427,
};

KLVComboBox* HandleCombo(KLVRecView* view, int num, unsigned long id, unsigned long labelId, int fieldNum) {
  auto* combo = new KLVComboBox(id, view->viewWindow, labelId, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
  combo->listOnly = 1;
  view->setControlInfo(num, combo, CONTROL_TYPE_COMBOBOX, static_cast<int>(id), fieldNum, 0, 0);
  return combo;
}

// A failed read, told by a non-zero return, counts as 0, the same as a missing combo box.
unsigned long Selected(KLVComboBox* combo) {
  unsigned long value = 0;
  if (combo && combo->getValue(value) != 0) value = 0;
  return value;
}
}  // namespace

// The template's list box marks where the list goes; the sub-item list with its
// button and heading takes its place.
KLVSubItemList* ASearchItemView::makeList(unsigned long id, unsigned long buttonId, unsigned long labelId) {
  IRectangle rect(IPoint(0, 0), ISize(200, 60));
  // The rectangle is copied before the mark is deleted, and the mark goes before the new list
  // takes over its id. Without a mark the 200 by 60 default stands.
  if (IWindow* mark = viewWindow->windowWithId(id)) {
    rect = mark->rect();
    delete mark;
  }
  auto* list = new KLVSubItemList(module, id, buttonId, viewWindow, viewWindow, rect,
                                  IListBox::defaultStyle() | IWindow::tabStop, labelId, KLVLIST_KIND_LIST_HANDLE, 0, 0,
                                  0, 0, 0, 0);
  list->setExtraName("Add New");
  return list;
}

int ASearchItemView::initControls(KLVViewWindow* window) {
  initControlInfo(2);
  allOfList = makeList(allOfListId, allOfButtonId, allOfLabelId);
  oneOfList = makeList(oneOfListId, oneOfButtonId, oneOfLabelId);
  setControlInfo(1, allOfList, CONTROL_TYPE_SUBITEMLIST, allOfListId, 3, 0, 0);
  setControlInfo(2, oneOfList, CONTROL_TYPE_SUBITEMLIST, oneOfListId, 4, 0, 0);
  window->initialFocusWindow = allOfList;
  return 0;
}

int ASearchConditionView::initControls(KLVViewWindow* window) {
  initControlInfo(4);
  typeCombo = HandleCombo(this, 1, typeComboId, typeLabelId, 1);
  fieldCombo = HandleCombo(this, 2, fieldComboId, fieldLabelId, 2);
  commandCombo = HandleCombo(this, 3, commandComboId, commandLabelId, 3);
  auto* value = new KLVEntryField(valueFieldId, window, valueLabelId, FIELD_TYPE_STRING, 0, 0);
  setControlInfo(4, value, CONTROL_TYPE_ENTRY_FIELD, valueFieldId, 4, 0, 0);
  KLVFunctionOptions::loadTypeList(typeCombo, 1, nullptr);
  KLVFunctionOptions::loadSearchCommandList(commandCombo, 0, 0);
  window->initialFocusWindow = typeCombo;
  ISelectHandler::handleEventsFor(typeCombo);
  ISelectHandler::handleEventsFor(fieldCombo);
  return 0;
}

int ASearchConditionView::showItem(KLVRecBrowse* window, KLVRec* rec, int fieldsOnly) {
  if (auto* condition = dynamic_cast<ASearchConditionSubItem*>(rec); condition && fieldCombo) {
    // Going through uint32_t keeps a negative stored number from being sign-extended where
    // unsigned long has 64 bits: -1 becomes 4294967295.
    const auto type = static_cast<unsigned long>(static_cast<uint32_t>(condition->itemType.value));
    const auto field = static_cast<unsigned long>(static_cast<uint32_t>(condition->fieldNum.value));
    // The lists are filled for the record's own type and field before the base class shows the
    // values, so that the stored field and command can be among the entries to select.
    KLVFunctionOptions::loadFieldNameList(fieldCombo, type, 1, 1, 0, 0, 0);
    KLVFunctionOptions::loadSearchCommandList(commandCombo, type, field);
  }
  return KLVRecView::showItem(window, rec, fieldsOnly);
}

void ASearchConditionView::reloadFields() {
  KLVFunctionOptions::loadFieldNameList(fieldCombo, Selected(typeCombo), 1, 1, 0, 0, 0);
}

void ASearchConditionView::reloadCommands() {
  KLVFunctionOptions::loadSearchCommandList(commandCombo, Selected(typeCombo), Selected(fieldCombo));
  // The former command may be missing from the new list, so the choice starts again at value 1.
  commandCombo->setValue(1);
}

bool ASearchConditionView::selected(IControlEvent& event) {
  if (event.controlWindow() == typeCombo) reloadFields();
  else if (event.controlWindow() == fieldCombo) reloadCommands();
  // False lets the event go on to other handlers.
  return false;
}
