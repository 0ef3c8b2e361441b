// The fixed record views of the built-in record types: item and field
// definitions, views and reports, control definitions, control values, column
// descriptions, reserved records, Index records and their index fields. Each is
// a record view on a dialog template of the resource library whose id is the
// view id, binding the template's controls to the record's fields.
#pragma once
#include "recedit.h"

class KLVComboBox;
class KLVEntryField;

// View ids (= dialog template ids).
enum : int {
  ITEMDEF_VIEW_ID = 5120,
  ITEMDEF_DESIGN_VIEW_ID = 5121,
  ITEMVIEW_VIEW_ID = 5140,
  FIELDDEF_VIEW_ID = 5160,
  CONTROLDEF_VIEW_ID = 5180,
  VALUE_VIEW_ID = 5260,
  COLUMN_VIEW_ID = 5440,
  INDEX_VIEW_ID = 5450,
  INDEXFIELD_VIEW_ID = 5460,
  RESERVED_VIEW_ID = 5490,
};

// A view of a template whose controls are all made in initControls from a
// table; finishControls does nothing.
class ABuiltInView : public KLVRecView {
public:
  ABuiltInView(unsigned long viewId, KLVModule* module, KLVRecDef* def) : KLVRecView(viewId, module, def) {}
  int finishControls() override { return 0; }

protected:
  // The template's entry field id bound to fieldNum as entry num (fieldType
  // FIELD_TYPE_STRING or FIELD_TYPE_INT; limit 0: the field's default).
  KLVEntryField* bindEntry(int num, unsigned long id, unsigned long labelId, int fieldType, int limit, int fieldNum);
  // The template's combo box id (item handles) bound to fieldNum as entry num;
  // mustSelect refuses an empty selection when read.
  KLVComboBox* bindCombo(int num, unsigned long id, unsigned long labelId, int mustSelect, int fieldNum);
  // The first control of the table gets the focus when the window shows.
  void focusFirst();
};

class AItemDefItemView : public ABuiltInView {
public:
  AItemDefItemView(KLVModule* module, KLVRecDef* def) : ABuiltInView(ITEMDEF_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;

protected:
  AItemDefItemView(unsigned long viewId, KLVModule* module, KLVRecDef* def) : ABuiltInView(viewId, module, def) {}
  // Entries 1 to 3, alike in both views: name, icon file, data-string function.
  void bindNameIconAndDataString();
};

// The view of item definitions while the user designs them: the default view
// is chosen by name from the view records.
class AItemDefDesignView : public AItemDefItemView {
public:
  AItemDefDesignView(KLVModule* module, KLVRecDef* def) : AItemDefItemView(ITEMDEF_DESIGN_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

class AFieldDefView : public ABuiltInView {
public:
  AFieldDefView(KLVModule* module, KLVRecDef* def) : ABuiltInView(FIELDDEF_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

// Views (type 3) and reports (type 9).
class AItemViewItemView : public ABuiltInView {
public:
  AItemViewItemView(KLVModule* module, KLVRecDef* def) : ABuiltInView(ITEMVIEW_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

class AControlDefBrowseView : public ABuiltInView {
public:
  AControlDefBrowseView(KLVModule* module, KLVRecDef* def) : ABuiltInView(CONTROLDEF_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;

protected:
  // The designers' settings views: another dialog of their own.
  AControlDefBrowseView(KLVModule* module, unsigned long viewId, KLVRecDef* def) : ABuiltInView(viewId, module, def) {}
};

class AValueView : public ABuiltInView {
public:
  AValueView(KLVModule* module, KLVRecDef* def) : ABuiltInView(VALUE_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

// Column descriptions of the control definition being edited
// (CurControlDefSubItem): the field is chosen by name from the fields of the
// record type in its additionalInfo1; without one the list stays empty.
class AFieldColumnInfoView : public ABuiltInView {
public:
  AFieldColumnInfoView(KLVModule* module, KLVRecDef* def) : ABuiltInView(COLUMN_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

class AReservedItemView : public ABuiltInView {
public:
  AReservedItemView(KLVModule* module, KLVRecDef* def) : ABuiltInView(RESERVED_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

class AIndexItemView : public ABuiltInView {
public:
  AIndexItemView(KLVModule* module, KLVRecDef* def) : ABuiltInView(INDEX_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
  KLVComboBox* typeCombo = nullptr;   // the indexed record type
};

// An index field of the Index record shown by the parent view: the field is
// chosen by name from the fields of the type chosen there.
class AIndexFieldView : public ABuiltInView {
public:
  AIndexFieldView(KLVModule* module, KLVRecDef* def) : ABuiltInView(INDEXFIELD_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

// The view factory of every built-in definition: a new view of the class of
// viewId, or null for an id that names none.
KLVRecView* MakeBuiltInView(KLVModule* module, int viewId, KLVRecDef* def, int viewFlag);

// The design view of item-definition records; the caller owns it.
KLVRecView* SetDesignItemView(KLVModule* module, KLVRecDef* def);
