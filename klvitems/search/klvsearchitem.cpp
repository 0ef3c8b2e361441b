// The stored-search type and its condition sub-records.
#include "klvsearchitem.h"
#include <string>
#include "function.h"

namespace {

// The definition's own name wins, even for field 0 and the record number; the bracketed texts
// stand in only when no item definition is set for the type, so field 7 of such a type reads
// "<Field #7>".
KLVString FieldName(unsigned long type, unsigned long fieldNum) {
  KLVRecDef* def = KLVRecDef::isItemDefSet(type) ? KLVRecDef::getItemDef(type, 0) : nullptr;
  KLVString name;
  if (def) def->getFieldName(static_cast<unsigned int>(fieldNum), name, 0, 1);
  else if (fieldNum == 0) name = "<Any Field>";
  else if (fieldNum == RECNUM_FIELDNUM) name = "<Record Number>";
  else name = KLVString("<Field #" + std::to_string(fieldNum) + ">");
  return name;
}

}  // namespace

int ASearchConditionSubItem::init(int cmd) {
  int rc = KLVSubItem::init(cmd);
  // Tested after the base init, so a command that is already nonzero by then is kept.
  if (searchCommand.value == 0) searchCommand.value = 1;
  return rc;
}

KLVRec* ASearchItem::newEmptyRec() {
  auto* rec = new ASearchItem;
  // The constructor gives the arrays no condition definition, so each new record takes over the
  // pointers of the one it is made from, and both then share the same definitions.
  rec->allOf.recDef = allOf.recDef.get();
  rec->oneOf.recDef = oneOf.recDef.get();
  return rec;
}

KLVSubItemDef* ConstructSearchConditionSubItemDef(KLVModule* module, unsigned long recType) {
  auto* proto = new ASearchConditionSubItem;
  // The 4 matches the fields set below. They point into proto's members; internalValue gets no
  // number and so stays out of the definition.
  auto* def = new KLVSubItemDef(module, recType, proto, 4, 0, "", "");
  def->setField(1, &proto->itemType, FIELD_TYPE_RECNUM, 1, 0, 0, 0, "", 0);
  def->setField(2, &proto->fieldNum, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->searchCommand, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->value, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setView(MakeSearchView, module, SEARCHCONDITION_VIEW_ID);
  def->dataStringFunction = MakeDataStringForSearchCondition;
  def->finishInit(0);
  return def;
}

KLVItemDef* ConstructSearchItemDef(KLVModule* module, unsigned long recType, KLVDb* db) {
  auto* proto = new ASearchItem;
  auto* def = new KLVItemDef(module, recType, "item.db", proto, 4, 0, db, "", "SearchItem", 1);
  def->setField(1, &proto->recordType, FIELD_TYPE_RECNUM, 0, 0, 0, 0, "", 0);
  def->setField(2, &proto->name, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->allOf, FIELD_TYPE_ARRAY, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->oneOf, FIELD_TYPE_ARRAY, 1, 0, 0, 0, "", 0);
  def->setView(MakeSearchView, module, SEARCHITEM_VIEW_ID);
  def->finishInit(0);
  // Set on the prototype because newEmptyRec copies from there: a record made from it before these
  // two lines would get arrays without these definitions. Each list has a definition object of its
  // own.
  proto->allOf.recDef = ConstructSearchConditionSubItemDef(module, 0);
  proto->oneOf.recDef = ConstructSearchConditionSubItemDef(module, 0);
  return def;
}

KLVRecView* MakeSearchView(KLVModule* module, int viewId, KLVRecDef* def, int) {
  switch (viewId) {
    case SEARCHITEM_VIEW_ID: return new ASearchItemView(module, def);
    case SEARCHCONDITION_VIEW_ID: return new ASearchConditionView(module, def);
    default: return nullptr;
  }
}

void MakeDataStringForSearchCondition(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  auto* condition = dynamic_cast<ASearchConditionSubItem*>(rec);
  // A null record or one of another class clears result, so no earlier text is left in it.
  if (!condition) {
    result = KLVString();
    return;
  }
  // The step through uint32_t stops sign extension where unsigned long has 64 bits: -1 becomes
  // 4294967295.
  const auto type = static_cast<unsigned long>(static_cast<uint32_t>(condition->itemType.value));
  result = KLVString("Any ") + KLVFunctionOptions::getTypeName(type, 0, 1);
  if (condition->value.isEmpty()) return;
  const auto field = static_cast<unsigned long>(static_cast<uint32_t>(condition->fieldNum.value));
  result = result + " with " + FieldName(type, field) + " " +
           KLVFunctionOptions::searchCommandAsString(condition->searchCommand.value, 0) + " " + condition->value;
}
