// The built-in definitions of view records (type 3), report records (type 9)
// and of their control, value and column sub-records.
#include "klvbuiltinviews.h"
#include "viewitem.h"

namespace {

// Builds the record definitions through which views and reports are read and stored. A builder
// creates a prototype object, binds numbered fields to its members and returns the finished
// definition. Definitions nest: a view or report holds an array of controls, and a control holds
// arrays of values and of columns. The arrays on a prototype get the definition of their elements
// after finishInit, and the newEmptyRec methods hand it on to new records. The Defer functions put
// the building off until a type is first used.
constexpr const char* kItemViewTypeName = "Item View";
constexpr const char* kReportTypeName = "Report";

// Binds field number fieldNum to one member of the prototype. With stored 0 the definition still
// knows the field, but its value is not part of the stored record.
void Declare(KLVRecDef* def, int fieldNum, void* data, int type, int stored = 1) {
  def->setField(fieldNum, data, type, stored, 0, 0, 0, "", 0);
}

// Fields 1 to 6 are the same for views and reports but for the type of field 5.
void DeclareLayoutFields(KLVRecDef* def, AItemViewItem* proto, int recDefType) {
  Declare(def, 1, &proto->recordType, FIELD_TYPE_INT, 0);   // kept in the slot
  Declare(def, 2, &proto->name, FIELD_TYPE_STRING);
  Declare(def, 3, &proto->width, FIELD_TYPE_INT);
  Declare(def, 4, &proto->height, FIELD_TYPE_INT);
  Declare(def, 5, &proto->recDefNum, recDefType);
  Declare(def, 6, &proto->controls, FIELD_TYPE_ARRAY);
}

}  // namespace

KLVItemDef* ConstructItemViewItemDef(KLVModule* module, unsigned long type, KLVDb* db) {
  auto* proto = new AItemViewItem;
  // The 7 is the number of fields and has to agree with the declarations below: 1 to 6 from
  // DeclareLayoutFields, then field 7. A new field needs both changed.
  auto* def = new KLVItemDef(module, type, "item.db", proto, 7, 0, db, "", kItemViewTypeName, 1);
  DeclareLayoutFields(def, proto, FIELD_TYPE_RECNUM);
  Declare(def, 7, &proto->options, FIELD_TYPE_INT);
  def->setView(MakeBuiltInView, module, 5140);
  def->finishInit(0);
  // AItemViewItem::newEmptyRec copies this pointer into a new view. Without it the controls array
  // of that view would have no definition for its elements.
  proto->controls.recDef = ConstructControlSubItemDef(module, 0);
  return def;
}

KLVItemDef* ConstructReportItemDef(KLVModule* module, unsigned long type, KLVDb* db) {
  auto* proto = new AReportViewItem;
  auto* def = new KLVItemDef(module, type, "item.db", proto, 8, 0, db, "", kReportTypeName, 1);
  DeclareLayoutFields(def, proto, FIELD_TYPE_INT);
  // This recordType is declared in AReportViewItem and hides the inherited member of the same name
  // that field 1 is bound to, so the two fields hold separate values.
  Declare(def, 7, &proto->recordType, FIELD_TYPE_INT);
  Declare(def, 8, &proto->indexRecNum, FIELD_TYPE_INT);
  def->setView(MakeBuiltInView, module, 5140);
  def->finishInit(0);
  proto->controls.recDef = ConstructControlSubItemDef(module, 0);
  KLVRecDef::setItemDefList(REPORT_ITEM_TYPE, def);
  return def;
}

void DeferItemViewItemDef(KLVModule* module, unsigned long type, KLVDb* db) {
  // The lambda copies module, type and db because it runs after this function has returned. What
  // the two pointers refer to must still exist then.
  KLVRecDef::setItemDefMaker(type, kItemViewTypeName, [=] { return ConstructItemViewItemDef(module, type, db); });
}

void DeferReportItemDef(KLVModule* module, unsigned long type, KLVDb* db) {
  KLVRecDef::setItemDefMaker(type, kReportTypeName, [=] { return ConstructReportItemDef(module, type, db); });
}

KLVSubItemDef* ConstructControlSubItemDef(KLVModule* module, unsigned long type) {
  auto* p = new AControlDefSubItem;
  auto* def = new KLVSubItemDef(module, type, p, 26, 0, "", "");
  Declare(def, 1, &p->controlType, FIELD_TYPE_INT);
  Declare(def, 2, &p->name, FIELD_TYPE_STRING);
  Declare(def, 3, &p->xPos, FIELD_TYPE_INT);
  Declare(def, 4, &p->yPos, FIELD_TYPE_INT);
  Declare(def, 5, &p->width, FIELD_TYPE_INT);
  Declare(def, 6, &p->height, FIELD_TYPE_INT);
  Declare(def, 7, &p->fieldNum, FIELD_TYPE_INT);
  Declare(def, 8, &p->defaultValue, FIELD_TYPE_STRING);
  Declare(def, 9, &p->functionOptions, FIELD_TYPE_CUSTOM);
  Declare(def, 10, &p->options, FIELD_TYPE_INT);
  Declare(def, 11, &p->additionalInfo1, FIELD_TYPE_INT);
  Declare(def, 12, &p->additionalInfo2, FIELD_TYPE_INT);
  Declare(def, 13, &p->specialControlId, FIELD_TYPE_INT);
  Declare(def, 14, &p->values, FIELD_TYPE_ARRAY);
  // 15 to 19 come from the item definition when the view is read.
  Declare(def, 15, &p->fieldType, FIELD_TYPE_INT, 0);
  Declare(def, 16, &p->fieldName, FIELD_TYPE_STRING, 0);
  Declare(def, 17, &p->fieldOptions, FIELD_TYPE_INT, 0);
  Declare(def, 18, &p->fieldAdditionalInfo, FIELD_TYPE_INT, 0);
  Declare(def, 19, &p->fieldSpecialId, FIELD_TYPE_INT, 0);
  Declare(def, 20, &p->fontName, FIELD_TYPE_STRING);
  Declare(def, 21, &p->pointSize, FIELD_TYPE_INT);
  Declare(def, 22, &p->extraName, FIELD_TYPE_STRING);
  Declare(def, 23, &p->columns, FIELD_TYPE_ARRAY);
  Declare(def, 24, &p->additionalString, FIELD_TYPE_STRING);
  Declare(def, 25, &p->additionalString2, FIELD_TYPE_STRING);
  Declare(def, 26, &p->recordType, FIELD_TYPE_RECNUM);
  def->setView(MakeBuiltInView, module, 5180);
  def->dataStringFunction = MakeDataStringForControlDefinition;
  def->finishInit(0);
  // AControlDefSubItem::newEmptyRec hands both nested definitions, columns and values, to new
  // control records.
  p->columns.recDef = ConstructFieldColumnInfoDef(module, 0);
  p->values.recDef = ConstructValueSubItemDef(module, 0);
  return def;
}

KLVSubItemDef* ConstructValueSubItemDef(KLVModule* module, unsigned long type) {
  auto* p = new AValueSubItem;
  auto* def = new KLVSubItemDef(module, type, p, 2, 0, "", "");
  Declare(def, 1, &p->value, FIELD_TYPE_STRING);
  // Handle 0 means the value has none of its own; loadValuesIntoComboBox then uses its position in
  // the list.
  Declare(def, 2, &p->handle, FIELD_TYPE_INT);
  def->setView(MakeBuiltInView, module, 5260);
  def->finishInit(0);
  return def;
}

// The member text of a column gets no field here, so it lives in the object alone.
KLVSubItemDef* ConstructFieldColumnInfoDef(KLVModule* module, unsigned long type) {
  auto* p = new AFieldColumnInfoSubItem;
  auto* def = new KLVSubItemDef(module, type, p, 4, 0, "", "");
  Declare(def, 1, &p->width, FIELD_TYPE_INT);
  Declare(def, 2, &p->title, FIELD_TYPE_STRING);
  Declare(def, 3, &p->fieldNum, FIELD_TYPE_INT);
  Declare(def, 4, &p->dataStringFunctionId, FIELD_TYPE_INT);
  def->setView(MakeBuiltInView, module, 5440);
  def->finishInit(0);
  return def;
}
