// The fixed views of the built-in record types on their dialog templates.
#include "klvbuiltinviews.h"
#include "controls.h"
#include "klvprog.h"
#include "viewitem.h"

// Fills the control tables of the built-in record views. An initControls first sizes its table
// with initControlInfo, then creates controls and registers each under an entry number together
// with the record field it shows. Entry fields and combo boxes are created and registered in one
// step by bindEntry and bindCombo, while check boxes go straight to setControlInfo; the combo
// boxes then get their choices from the KLVFunctionOptions loaders. MakeBuiltInView picks the
// class for a view id. Two views list the fields of a record type that they take from outside:
// from the current control definition, or from the type box of the parent view.
KLVEntryField* ABuiltInView::bindEntry(int num, unsigned long id, unsigned long labelId, int fieldType, int limit,
                                       int fieldNum) {
  auto* field = new KLVEntryField(id, viewWindow, labelId, static_cast<unsigned int>(fieldType), 0, limit);
  setControlInfo(num, field, CONTROL_TYPE_ENTRY_FIELD, static_cast<int>(id), fieldNum, 0, 0);
  return field;
}

// The box comes back without choices; the caller passes it to the loader that fits its field.
// emptyAllowed is the inverse of mustSelect, so mustSelect 1 gives emptyAllowed 0.
KLVComboBox* ABuiltInView::bindCombo(int num, unsigned long id, unsigned long labelId, int mustSelect, int fieldNum) {
  auto* combo = new KLVComboBox(id, viewWindow, labelId, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
  combo->listOnly = 1;
  combo->emptyAllowed = mustSelect ? 0 : 1;
  setControlInfo(num, combo, CONTROL_TYPE_COMBOBOX, static_cast<int>(id), fieldNum, 0, 0);
  return combo;
}

// Call this after entry 1 is bound: an entry without a control leaves the window's initial focus
// as it was.
void ABuiltInView::focusFirst() {
  if (KLVControlInfo* first = descriptor(1); first && first->control)
    viewWindow->initialFocusWindow = first->control->controlWindow();
}

// Item definitions. Entry 6, the sub-item list of the field definitions on
// list 5129 with its button 5130, stays unbound: there is no sub-item list
// control yet.
void AItemDefItemView::bindNameIconAndDataString() {
  bindEntry(1, 5123, 5122, FIELD_TYPE_STRING, 80, 2);
  bindEntry(2, 5127, 5126, FIELD_TYPE_STRING, 80, 4);
  KLVFunctionOptions::loadDataStringList(bindCombo(3, 5133, 5132, 1, 5), 1);
}

int AItemDefItemView::initControls(KLVViewWindow*) {
  initControlInfo(6);
  bindNameIconAndDataString();
  // Entry numbers and field numbers are independent: entry 4 shows field 3, the default view as a
  // plain number, and entry 5 shows field 7, the options.
  bindEntry(4, 5125, 5124, FIELD_TYPE_INT, 0, 3);
  bindEntry(5, 5135, 5134, FIELD_TYPE_INT, 0, 7);
  focusFirst();
  return 0;
}

// As above with the default view chosen by name; the template's options field
// is not bound. Entry 5 (the field definitions' list) stays unbound.
int AItemDefDesignView::initControls(KLVViewWindow*) {
  initControlInfo(5);
  bindNameIconAndDataString();
  // Same template ids and same field 3 as the plain number box of AItemDefItemView, but here as a
  // list of views.
  KLVFunctionOptions::loadViewList(bindCombo(4, 5125, 5124, 1, 3), 0, 1);
  focusFirst();
  return 0;
}

// Here entry and field numbers agree, and they follow the field order set in
// ConstructFieldDefSubItemDef. The type box accepts an empty selection, the special-field box does
// not.
int AFieldDefView::initControls(KLVViewWindow*) {
  initControlInfo(6);
  KLVFunctionOptions::loadFieldTypeList(bindCombo(1, 5162, 5161, 0, 1));
  bindEntry(2, 5164, 5163, FIELD_TYPE_STRING, 0, 2);
  bindEntry(3, 5168, 5167, FIELD_TYPE_INT, 0, 3);
  bindEntry(4, 5170, 5169, FIELD_TYPE_INT, 0, 4);
  KLVFunctionOptions::loadSpecialFieldIdList(bindCombo(5, 5166, 5165, 1, 5), 1);
  setControlInfo(6, new KLVCheckBox(5171, viewWindow, 0, 0, 0), CONTROL_TYPE_CHECKBOX, 5171, 6, 0, 0);
  focusFirst();
  return 0;
}

// Entry 6, the list of control definitions (list 5145, button 5147), stays
// unbound: there is no sub-item list control yet.
int AItemViewItemView::initControls(KLVViewWindow*) {
  initControlInfo(6);
  bindEntry(1, 5142, 5141, FIELD_TYPE_STRING, 80, 2);
  bindEntry(2, 5149, 5148, FIELD_TYPE_INT, 0, 3);
  bindEntry(3, 5151, 5150, FIELD_TYPE_INT, 0, 4);
  bindEntry(4, 5144, 5143, FIELD_TYPE_INT, 0, 5);
  bindEntry(5, 5158, 5157, FIELD_TYPE_INT, 0, 7);
  focusFirst();
  return 0;
}

int AControlDefBrowseView::initControls(KLVViewWindow*) {
  struct Entry {
    unsigned long id, labelId;
    int fieldType, limit, fieldNum;
  };
  static constexpr Entry entries[] = {
      {5203, 5202, FIELD_TYPE_STRING, 0, 2},   {5210, 5206, FIELD_TYPE_INT, 0, 3},
      {5207, 5208, FIELD_TYPE_INT, 0, 4},      {5211, 5209, FIELD_TYPE_INT, 0, 5},
      {5213, 5212, FIELD_TYPE_INT, 0, 6},      {5205, 5204, FIELD_TYPE_INT, 0, 7},
      {5215, 5214, FIELD_TYPE_STRING, 120, 8}, {5217, 5216, FIELD_TYPE_INT, 0, 10},
      {5219, 5218, FIELD_TYPE_INT, 0, 11},     {5221, 5220, FIELD_TYPE_INT, 0, 12},
  };
  static constexpr Entry laterEntries[] = {
      {5539, 5540, FIELD_TYPE_STRING, 0, 24}, {5257, 5255, FIELD_TYPE_STRING, 0, 25},
      {5258, 5256, FIELD_TYPE_STRING, 0, 20}, {5264, 5259, FIELD_TYPE_INT, 0, 21},
      {5225, 5224, FIELD_TYPE_STRING, 0, 22},
  };
  // The size must cover the running number below: the type box is entry 1, the ten rows of the
  // first table take 2 to 11, the special-control box is 12 and the five later rows take 13 to 17.
  // A row added to either table shifts the entries after it and needs a larger size.
  initControlInfo(17);
  KLVFunctionOptions::loadControlTypeList(bindCombo(1, 5201, 5200, 1, 1));
  int num = 2;
  for (const Entry& e : entries) bindEntry(num++, e.id, e.labelId, e.fieldType, e.limit, e.fieldNum);
  KLVFunctionOptions::loadSpecialControlIdList(bindCombo(num++, 5223, 5222, 1, 13), 1);
  for (const Entry& e : laterEntries) bindEntry(num++, e.id, e.labelId, e.fieldType, e.limit, e.fieldNum);
  focusFirst();
  return 0;
}

// Entry 2, the "Default" box (5263) that shows and sets whether the value is
// its list's default entry, stays unbound: there is no such check box control
// yet.
int AValueView::initControls(KLVViewWindow*) {
  initControlInfo(2);
  bindEntry(1, 5262, 5261, FIELD_TYPE_STRING, 120, 1);
  focusFirst();
  return 0;
}

int AFieldColumnInfoView::initControls(KLVViewWindow*) {
  initControlInfo(3);
  bindEntry(1, 5444, 5443, FIELD_TYPE_STRING, 0, 2);
  KLVComboBox* names = bindCombo(2, 5446, 5445, 0, 3);
  KLVEntryField* width = bindEntry(3, 5442, 5441, FIELD_TYPE_INT, 0, 1);
  // With no current control definition the type is 0. The cast to 32 bits unsigned keeps a
  // negative stored value from being sign-extended where unsigned long is wider.
  const unsigned long type = CurControlDefSubItem ? static_cast<uint32_t>(CurControlDefSubItem->additionalInfo1.value) : 0;
  KLVFunctionOptions::loadFieldNameList(names, type, 0, 0, 0, 0, 0);
  // The focus goes to the width box, entry 3, so focusFirst is not used here.
  viewWindow->initialFocusWindow = width;
  return 0;
}

// A reserved record shows no fields, so the table has size 0 and there is nothing to focus.
int AReservedItemView::initControls(KLVViewWindow*) {
  initControlInfo(0);
  return 0;
}

// Entry 3, the list of index fields (list 5456, button 5457), stays unbound:
// there is no sub-item list control yet.
int AIndexItemView::initControls(KLVViewWindow*) {
  initControlInfo(4);
  bindEntry(1, 5452, 5451, FIELD_TYPE_STRING, 0, 2);
  // Kept in the member because AIndexFieldView reads the chosen record type from this box.
  typeCombo = bindCombo(2, 5454, 5453, 0, 3);
  KLVFunctionOptions::loadTypeList(typeCombo, 1, nullptr);
  setControlInfo(4, new KLVCheckBox(5458, viewWindow, 0, 0, 0), CONTROL_TYPE_CHECKBOX, 5458, 5, 0, 0);
  focusFirst();
  return 0;
}

// The parent view must have run its own initControls first, since the type is read from its combo
// box. It is read once, while these controls are made; a parent of another class, or one whose box
// is not yet made, leaves type at 0.
int AIndexFieldView::initControls(KLVViewWindow*) {
  initControlInfo(1);
  KLVComboBox* names = bindCombo(1, 5462, 5461, 0, 1);
  KLVRecView* parent = parentView();
  pmassert(parent != nullptr);
  unsigned long type = 0;
  if (auto* index = dynamic_cast<AIndexItemView*>(parent); index && index->typeCombo) index->typeCombo->getValue(type);
  KLVFunctionOptions::loadFieldNameList(names, type, 0, 0, 0, 0, 0);
  focusFirst();
  return 0;
}

// Has the signature that setView expects, so the definitions register it as their view maker
// together with one of these ids. The flag argument is ignored.
KLVRecView* MakeBuiltInView(KLVModule* module, int viewId, KLVRecDef* def, int) {
  switch (viewId) {
    case ITEMDEF_VIEW_ID: return new AItemDefItemView(module, def);
    case ITEMDEF_DESIGN_VIEW_ID: return new AItemDefDesignView(module, def);
    case ITEMVIEW_VIEW_ID: return new AItemViewItemView(module, def);
    case FIELDDEF_VIEW_ID: return new AFieldDefView(module, def);
    case CONTROLDEF_VIEW_ID: return new AControlDefBrowseView(module, def);
    case VALUE_VIEW_ID: return new AValueView(module, def);
    case COLUMN_VIEW_ID: return new AFieldColumnInfoView(module, def);
    case INDEX_VIEW_ID: return new AIndexItemView(module, def);
    case INDEXFIELD_VIEW_ID: return new AIndexFieldView(module, def);
    case RESERVED_VIEW_ID: return new AReservedItemView(module, def);
    default: return nullptr;
  }
}

KLVRecView* SetDesignItemView(KLVModule* module, KLVRecDef* def) { return new AItemDefDesignView(module, def); }
