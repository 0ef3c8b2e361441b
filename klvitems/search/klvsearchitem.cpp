// The stored-search type and its condition sub-records.
#include "klvsearchitem.h"

int ASearchConditionSubItem::init(int cmd) {
  int rc = KLVSubItem::init(cmd);
  if (searchCommand.value == 0) searchCommand.value = 1;
  return rc;
}

KLVRec* ASearchItem::newEmptyRec() {
  auto* rec = new ASearchItem;
  rec->allOf.recDef = allOf.recDef.get();
  rec->oneOf.recDef = oneOf.recDef.get();
  return rec;
}

KLVSubItemDef* ConstructSearchConditionSubItemDef(KLVModule* module, unsigned long recType) {
  auto* proto = new ASearchConditionSubItem;
  auto* def = new KLVSubItemDef(module, recType, proto, 4, 0, "", "");
  def->setField(1, &proto->itemType, FIELD_TYPE_RECNUM, 1, 0, 0, 0, "", 0);
  def->setField(2, &proto->fieldNum, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->searchCommand, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->value, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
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
  def->finishInit(0);
  proto->allOf.recDef = ConstructSearchConditionSubItemDef(module, 0);
  proto->oneOf.recDef = ConstructSearchConditionSubItemDef(module, 0);
  return def;
}
