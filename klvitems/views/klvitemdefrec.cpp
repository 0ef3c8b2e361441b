// Item-definition records, the loading of user types from them, and the
// built-in definitions of the item database itself.
#include "klvbuiltinviews.h"
#include "function.h"
#include "item.h"
#include "klvdatastring.h"
#include "klvprog.h"

// Keeps record types as records of the item database and turns them into live definitions. Saving
// an item definition names it if needed and drops the definition registered under its number;
// LoadItemDef reads such a record and builds a definition from its field sub-records. The
// Construct functions build the definitions of the built-in types by tying numbered fields to the
// members of a prototype object. In all of them the fields are set before finishInit is called.
AItemDefItem::AItemDefItem(KLVRecDef* definition) : KLVItem(definition) {}

// Hands on the definition of the field sub-records, which ConstructMasterItemDef sets on the
// prototype, so that the new record's array has it too.
KLVRec* AItemDefItem::newEmptyRec() {
  auto* rec = new AItemDefItem;
  rec->fieldDefs.recDef = fieldDefs.recDef.get();
  return rec;
}

int AItemDefItem::save() {
  // A new record has number 0 and is expected to get the next one: with 12 records an unnamed
  // definition is called "Definition #13".
  unsigned long predicted = recNum ? recNum : numRecs() + 1;
  bool named = false;
  if (name.length() == 0) {
    name = KLVString("Definition #" + std::to_string(predicted));
    named = true;
  }
  int rc = KLVItem::save();
  // If the record was stored under another number than predicted, say 15, the generated name is
  // corrected and saved a second time. A name given by the user is left alone.
  if (named && rc == RC_OK && recNum != predicted) {
    name = KLVString("Definition #" + std::to_string(recNum));
    rc = KLVItem::save();
  }
  // The record number doubles as the type number, so the definition registered under it is out of
  // date after a save and is dropped; system types keep theirs.
  KLVItemDef::noteDefinitionSaved();
  // The list keeps a replaced definition alive while records still use it.
  if (recNum && !IsSystemItemType(recNum)) KLVRecDef::setItemDefList(recNum, nullptr);
  return rc;
}

// cmd tells the array which field definition to give. The result is null if there is none or if it
// could not be saved; otherwise it still belongs to the array and the caller must not delete it.
KLVRec* AItemDefItem::setFieldDef(ItemCmd cmd, int32_t fieldType, int32_t fieldOptions, int32_t additionalInfo,
                                  int32_t specialFieldId, KLVString fieldName) {
  auto* f = dynamic_cast<AFieldDefSubItem*>(fieldDefs.getItem(cmd, nullptr));
  if (!f) return nullptr;
  f->fieldType.value = fieldType;
  f->options.value = fieldOptions;
  f->additionalInfo.value = additionalInfo;
  f->specialFieldId.value = specialFieldId;
  f->name = fieldName;
  // Record number 0 marks a definition that was never stored. One that has a number is in the
  // array already, so it is not deleted when its save fails.
  if (f->save() != RC_OK) {
    // A new definition the full array could not take belongs to nobody.
    if (f->recNum == 0) delete f;
    return nullptr;
  }
  return f;
}

// An unnamed field 3 is labelled "Field #3" in angle brackets; a null pointer gives number 0.
KLVString FieldDefLabel(KLVRec* fieldDef) {
  auto* def = dynamic_cast<AFieldDefSubItem*>(fieldDef);
  if (def && def->name.length() > 0) return def->name;
  return KLVString("<Field #" + std::to_string(fieldDef ? fieldDef->recNum : 0) + ">");
}

// A field Price that is marked for deletion gives "Marked For Deletion: Price (TYPE)", with the
// name of its field type for TYPE. A record of another class gives an empty text.
void MakeDataStringForFieldDefinition(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  auto* def = dynamic_cast<AFieldDefSubItem*>(rec);
  result = KLVString();
  if (!def) return;
  if (def->markedForDeletion.value != 0) result = "Marked For Deletion: ";
  result += FieldDefLabel(def);
  result += " (" + KLVFunctionOptions::getFieldTypeName(static_cast<unsigned long>(def->fieldType.value), 0) + ")";
}

KLVRecDef* LoadItemDef(unsigned long recNum, int subItemDef) {
  auto* defs = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(ITEMDEF_ITEM_TYPE, 0));
  if (!defs) return nullptr;
  // Module and table as those of the folders; the item definitions share both.
  KLVItemDef* source = defs;
  if (KLVRecDef::isItemDefSet(FOLDER_ITEM_TYPE))
    source = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));

  // The global flag is changed for this one read and put back at once, before any of the returns
  // below.
  int32_t kept = GlobalUnpackLinkList;
  GlobalUnpackLinkList = 1;
  KLVItem* rec = defs->getItem(recNum, nullptr, 0, 1);
  GlobalUnpackLinkList = kept;

  // A record type that names no definition record comes from the data: report
  // it and give no definition instead of ending the program.
  auto* defRec = dynamic_cast<AItemDefItem*>(rec);
  if (!defRec || defRec->recType() != ITEMDEF_ITEM_TYPE) {
    // Tells the two cases apart in the report: no record under this number, or a record that is
    // not an item definition.
    if (!rec) pmassertContinue(rec != nullptr);
    else pmassertContinue(defRec && defRec->recType() == ITEMDEF_ITEM_TYPE);
    delete rec;
    return nullptr;
  }
  const int numFields = defRec->fieldDefs.numItems;
  KLVRecDef* def;
  // Both kinds take the record number as their type number; a sub-item definition gets no table or
  // database of its own.
  if (subItemDef) {
    def = new KLVSubItemDef(source->module, recNum, new KLVSubItem, numFields,
                            static_cast<unsigned long>(defRec->defaultView.value), defRec->iconFileName, defRec->name);
  } else {
    def = new KLVItemDef(source->module, recNum, "item.db", new KLVItem, numFields,
                         static_cast<unsigned long>(defRec->defaultView.value), source->db, defRec->iconFileName,
                         defRec->name, 1);
  }
  // An unknown id leaves the type without a data string (reported).
  if (defRec->dataStringFunctionId.value != 0)
    def->dataStringFunction = GetDataStringFunction(static_cast<unsigned int>(defRec->dataStringFunctionId.value));
  // Fields marked for deletion are declared as well, with their mark, so the later ones keep their
  // numbers. The member pointer is null because the generic prototype has no members for user
  // fields.
  for (int n = 1; n <= numFields; ++n) {
    auto* f = static_cast<AFieldDefSubItem*>(defRec->fieldDefs.item(n));
    def->setField(n, nullptr, f->fieldType.value, 1, static_cast<unsigned int>(f->options.value),
                  static_cast<unsigned long>(f->additionalInfo.value),
                  static_cast<unsigned long>(f->specialFieldId.value), f->name, f->markedForDeletion.value);
  }
  def->finishInit(0);
  // The definition record can go now: the loop above read its sub-records, and def is returned in
  // its place.
  delete rec;
  return def;
}

namespace {

// The common shape of the built-in definitions: an item definition over the
// shared table, type index on, field 1 the record type kept in the slot.
void DeclareRecordTypeField(KLVRecDef* def, KLVItem* proto) {
  def->setField(1, &proto->recordType, FIELD_TYPE_INT, 0, 0, 0, 0, "", 0);
}

}  // namespace

// The count 6 given to the constructor must match the fields declared below, and their numbers are
// the ones AFieldDefView binds its controls to.
KLVSubItemDef* ConstructFieldDefSubItemDef(KLVModule* module, unsigned long type) {
  auto* proto = new AFieldDefSubItem;
  auto* def = new KLVSubItemDef(module, type, proto, 6, 0, "", "");
  def->setField(1, &proto->fieldType, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(2, &proto->name, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->options, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->additionalInfo, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(5, &proto->specialFieldId, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(6, &proto->markedForDeletion, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setView(MakeBuiltInView, module, 5160);
  def->dataStringFunction = MakeDataStringForFieldDefinition;
  def->finishInit(0);
  return def;
}

KLVItemDef* ConstructMasterItemDef(KLVModule* module, unsigned long type, KLVDb* db, int flag) {
  auto* proto = new AItemDefItem;
  auto* def = new KLVItemDef(module, type, "item.db", proto, 7, 0, db, "", "Item Definition", 1);
  DeclareRecordTypeField(def, proto);
  def->setField(2, &proto->name, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->defaultView, FIELD_TYPE_RECNUM, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->iconFileName, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(5, &proto->dataStringFunctionId, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(6, &proto->fieldDefs, FIELD_TYPE_ARRAY, 1, 0, 0, 0, "", 0);
  def->setField(7, &proto->options, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setView(MakeBuiltInView, module, 5120);
  def->dataStringFunction = MakeDataStringFromSecondField;
  def->finishInit(flag);
  // The sub-records of field 6 get their own definition here, on the prototype; newEmptyRec passes
  // it on to new records.
  proto->fieldDefs.recDef = ConstructFieldDefSubItemDef(module, 0);
  return def;
}

// The master definition without its default search. The pointer is cleared after the delete so
// that nothing uses or frees the search again.
KLVItemDef* ConstructGeneralItemDef(KLVModule* module, unsigned long type, KLVDb* db, int flag) {
  KLVItemDef* def = ConstructMasterItemDef(module, type, db, flag);
  delete def->defaultSearch;
  def->defaultSearch = nullptr;
  return def;
}

constexpr const char* kReservedTypeName = "Reserved";

// Reserved records have just the type field, which fits their view without controls.
KLVItemDef* ConstructReservedItemDef(KLVModule* module, unsigned long type, KLVDb* db) {
  auto* proto = new AReservedItem;
  auto* def = new KLVItemDef(module, type, "item.db", proto, 1, 0, db, "", kReservedTypeName, 1);
  DeclareRecordTypeField(def, proto);
  def->setView(MakeBuiltInView, module, 5490);
  def->finishInit(0);
  return def;
}

// Registers a maker under the type and its name instead of building the definition now. The lambda
// copies the pointers, not the objects, so module and db must still exist when it runs.
void DeferReservedItemDef(KLVModule* module, unsigned long type, KLVDb* db) {
  KLVRecDef::setItemDefMaker(type, kReservedTypeName, [=] { return ConstructReservedItemDef(module, type, db); });
}
