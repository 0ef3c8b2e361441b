// The conversions of the record-number and record-type maps, and saving a
// record into the database of another definition.
#include "klvrecmap.h"

#include "function.h"
#include "item.h"
#include "klvstatuswindow.h"
#include "viewitem.h"

namespace {
// Null for a null def as well as for a database of another class, so the callers need one test for
// both.
KLVVDb* VDbOf(KLVItemDef* def) { return def ? dynamic_cast<KLVVDb*>(def->db) : nullptr; }


// Replaces value by its mapping (as a type with asType) when that differs;
// whether it did.
bool Remap(const KLVRecMap& map, KLVInt& value, bool asType = false) {
  // With table[12] = 40 a stored 12 becomes 40 and the result is true. A 0, a number beyond the
  // table or one whose entry is 0 comes back from the lookup as it was, so the field is not
  // touched and does not count as a change.
  const uint32_t old = static_cast<uint32_t>(value.value);
  const uint32_t mapped = asType ? MapRecType(map, old) : map.lookup(old);
  if (mapped == old) return false;
  value.value = static_cast<int32_t>(mapped);
  return true;
}
}  // namespace

bool ConvertDefinitionRefs(const KLVRecMap& map, KLVRec* rec) {
  return VisitDefinitionRefs(rec, [&map](uint32_t value, KLVDefRef kind, int) {
    // A default record is a record number, so it takes the plain lookup: through MapRecType a
    // number that happens to equal a system type would wrongly stay.
    return kind == KLVDefRef::defaultRecord ? map.lookup(value) : MapRecType(map, value);
  });
}

// A system type is a fixed number, not the number of a copied definition,
// even when a run copies the records that bear the same numbers.
uint32_t MapRecType(const KLVRecMap& map, uint32_t type) { return IsSystemItemType(type) ? type : map.lookup(type); }

// Walks the record depth first: its links, then its fields, with each sub-record of an array
// handled by a call of its own. Run it once per record: values are replaced in place, so with 12
// mapped to 40 and 40 mapped to 55 a second pass would turn the 40 into 55.
int KLVRecMap_convertRecNums(KLVRecMap* map, KLVRec* rec) {
  if (!map || !rec) return 0;
  int changed = 0;
  // Only a top-level item has its link list followed; sub-records reached through arrays go
  // straight to their fields.
  if (auto* item = dynamic_cast<KLVItem*>(rec); item && rec->isItem() && !rec->isSubRec()) {
    for (int i = 1; i <= item->linkList.numItems; ++i)
      if (KLVRec* link = item->linkList.item(i)) changed |= KLVRecMap_convertRecNums(map, link);
  }
  for (int f = 1; f <= rec->numFields(); ++f) {
    void* data = rec->fieldData(static_cast<unsigned long>(f));
    if (!data) continue;
    switch (rec->fieldInfo[f].type) {
      case FIELD_TYPE_ARRAY: {
        auto* array = static_cast<KLVRecArray*>(data);
        for (int i = 1; i <= array->numItems; ++i)
          if (KLVRec* sub = array->item(i)) changed |= KLVRecMap_convertRecNums(map, sub);
        break;
      }
      case FIELD_TYPE_RECNUM:
        changed |= Remap(*map, *static_cast<KLVInt*>(data)) ? 1 : 0;
        break;
      case FIELD_TYPE_CUSTOM: {
        auto* options = dynamic_cast<KLVFunctionOptions*>(static_cast<KLVPackObject*>(data));
        // Null options give id 0, which fails the range test below. An itemNum of 0 leaves the
        // type and view number alone too.
        const int32_t id = options ? options->functionId.value : 0;
        if (options && id >= 1 && id <= 3 && options->itemNum.value != 0) {
          // All three are looked up before any changes.
          bool a = Remap(*map, options->itemType, true);
          // Three separate statements, because joining the calls with || would stop at the first
          // change and leave the later numbers unmapped.
          bool b = Remap(*map, options->itemNum);
          bool c = Remap(*map, options->viewNum);
          changed |= (a || b || c) ? 1 : 0;
        }
        break;
      }
      default:
        break;
    }
  }
  // A change in a link or sub-record comes up through the return value, so the records that
  // contain it are flagged as well.
  if (changed) rec->ramFlags |= RECFLAG_CHANGED;
  return changed;
}

// Rewrites the stored type alone, without building the record. The result is 0 in every case and
// does not tell whether the type changed.
int KLVRecMap_convertTypeWithoutLoading(KLVRecMap* map, KLVItemDef* def, unsigned long recNum) {
  KLVVDb* vdb = VDbOf(def);
  if (!map || !vdb) return 0;
  unsigned long OrigType = 0;
  // The type stays 0 when the call sets none, and the check below then ends the conversion of this
  // record.
  vdb->getTypeWithoutLoading(recNum, OrigType);
  if (!ScriptCheck(OrigType != 0, __LINE__, "IMPEXP", "OrigType != 0")) return 0;
  if (map->skipType != 0 && OrigType == map->skipType) return 0;
  const uint32_t mapped = MapRecType(*map, static_cast<uint32_t>(OrigType));
  if (mapped != OrigType) vdb->saveTypeOnly(recNum, mapped, def->prototypeRec);
  return 0;
}

int KLVRecMap_convertRecNumsInDb(KLVRecMap* map, KLVItemDef* def, int after, int convertTypes) {
  return ConvertRecNumsInDb(map, def, after, convertTypes, {});
}

// For each record of the check list: type first (after 0), load, caller's step, conversion, save,
// or type last (after not 0). The order decides which definition the record is loaded through,
// since LoadRecFromDb goes by the stored type.
int ConvertRecNumsInDb(KLVRecMap* map, KLVItemDef* def, int after, int convertTypes,
                       const std::function<bool(KLVRec*)>& beforeConversion) {
  if (!map || !def) return 0;
  // Starts at 1 because isInCheckList rejects 0. The length is read again on each round, so
  // records that beforeConversion adds to the check list above n are still reached.
  for (uint32_t n = 1; n <= map->len; ++n) {
    if (!map->isInCheckList(n)) continue;
    if (convertTypes && !after) KLVRecMap_convertTypeWithoutLoading(map, def, n);
    KLVItem* Rec = LoadRecFromDb(def, n);
    if (!Rec) {
      // Reported once; the run goes on with the next record.
      KLVMsg::userMsg(KLVString("Record #") + IString(n) + " can not be read.  Its references are not converted.",
                      KLVStyle::failure, nullptr);
      continue;
    }
    if (map->skipType == 0 || Rec->recType() != map->skipType) {
      // An empty beforeConversion counts as false and is not called.
      bool changed = beforeConversion && beforeConversion(Rec);
      // Plain integers that no record-number pass follows: the types and the
      // default records a copied definition names.
      if (convertTypes && ConvertDefinitionRefs(*map, Rec)) changed = true;
      // The conversion stands first in the condition so that it runs even when changed is already
      // true. The 0 saves the record under its own number.
      if ((KLVRecMap_convertRecNums(map, Rec) == 1) || changed) SaveRecToDb(def, Rec, 0);
    }
    delete Rec;
    // Comes after the save, which still works through the definition the record was loaded with. A
    // record that could not be read never gets here and keeps its old type.
    if (convertTypes && after) KLVRecMap_convertTypeWithoutLoading(map, def, n);
  }
  return 0;
}

bool VisitDefinitionRefs(KLVRec* rec, const std::function<uint32_t(uint32_t value, KLVDefRef kind, int place)>& visit) {
  if (!rec) return false;
  bool changed = false;
  // Writes back only a differing number, so a visitor that just wants to look returns the value it
  // was given and the record stays unflagged.
  auto follow = [&](KLVInt& value, KLVDefRef kind, int place) {
    const uint32_t old = static_cast<uint32_t>(value.value);
    const uint32_t now = visit(old, kind, place);
    if (now == old) return;
    value.value = static_cast<int32_t>(now);
    changed = true;
  };
  if (auto* def = dynamic_cast<AItemDefItem*>(rec); def && rec->recType() == ITEMDEF_ITEM_TYPE) {
    for (int i = 1; i <= def->fieldDefs.numItems; ++i) {
      auto* field = dynamic_cast<AFieldDefSubItem*>(def->fieldDefs.item(i));
      if (!field) continue;
      // What additionalInfo means depends on the field type; for other types it is not passed to
      // visit. The place i counts those skipped fields too.
      if (field->fieldType.value == FIELD_TYPE_ARRAY) follow(field->additionalInfo, KLVDefRef::subRecType, i);
      else if (field->fieldType.value == FIELD_TYPE_RECNUM) follow(field->additionalInfo, KLVDefRef::defaultRecord, i);
    }
  } else if (auto* view = dynamic_cast<AItemViewItem*>(rec);
             view && (rec->recType() == VIEW_ITEM_TYPE || rec->recType() == REPORT_ITEM_TYPE)) {
    for (int i = 1; i <= view->controls.numItems; ++i) {
      auto* control = dynamic_cast<AControlDefSubItem*>(view->controls.item(i));
      if (control && control->controlType.value == CONTROL_TYPE_ITEM_SELECTLIST)
        follow(control->additionalInfo1, KLVDefRef::listedType, i);
    }
  }
  if (changed) rec->ramFlags |= RECFLAG_CHANGED;
  return changed;
}

bool VisitSubRecTypes(KLVRec* rec, const std::function<uint32_t(uint32_t type, int field)>& visit) {
  // Handing the other kinds back unchanged keeps them as they are.
  return VisitDefinitionRefs(rec, [&visit](uint32_t value, KLVDefRef kind, int place) {
    return kind == KLVDefRef::subRecType ? visit(value, place) : value;
  });
}

// Goes over all records of the database, not a check list. Each type is looked up once: with 5
// mapped to 7 and 7 to 9, a record of type 5 ends as 7. A failed read or save does not stop the
// loop.
int KLVRecTypeMap_convertRecTypes(KLVRecTypeMap* map, KLVItemDef* def, KLVStatusWindow* status) {
  KLVVDb* vdb = VDbOf(def);
  if (!map || !vdb) return 0;
  for (unsigned long i = 1; i <= def->numRecs(); ++i) {
    if (status) status->setText(KLVString("Please wait while converting rec types...   Rec# ") + IString(i));
    unsigned long type = 0;
    int Result = vdb->getTypeWithoutLoading(i, type);
    if (!ScriptCheck(Result == RC_OK, __LINE__, "IMPEXP", "Result == RC_OK")) continue;
    const uint32_t mapped = map->lookup(static_cast<uint32_t>(type));
    if (mapped == type) continue;
    Result = vdb->saveTypeOnly(i, mapped, def->prototypeRec);
    ScriptCheck(Result == RC_OK, __LINE__, "IMPEXP", "Result == RC_OK");
  }
  return 0;
}

unsigned SaveRecToDb(KLVItemDef* dest, KLVRec* Rec, int asNew) {
  int rc = RC_OK;
  return SaveRecToDb(dest, Rec, asNew, rc);
}

unsigned SaveRecToDb(KLVItemDef* dest, KLVRec* Rec, int asNew, int& rc) {
  // Set first, so that each early return below reports a failure along with its 0.
  rc = RC_FAILED;
  if (!ScriptCheck(Rec != NULL, __LINE__, "IMPEXP", "Rec != NULL")) return 0;
  if (!ScriptCheck(Rec->isItem() != 0, __LINE__, "IMPEXP", "Rec->isItem ()")) return 0;
  auto* Item = dynamic_cast<KLVDbRec*>(Rec);
  auto* ItemDef = dynamic_cast<KLVItemDef*>(Rec->recDef);
  if (!ScriptCheck(Item && ItemDef, __LINE__, "IMPEXP", "Rec->recDef is an item definition")) return 0;
  if (!dest || !dest->db) return 0;
  // A record read from another database keeps the definition of its type here,
  // whose database is this one: both are pointed at dest's and put back.
  KLVDb* OrigDb = Item->db;
  KLVDb* defDb = ItemDef->db;
  auto* proto = dynamic_cast<KLVDbRec*>(ItemDef->prototypeRec);
  KLVDb* protoDb = proto ? proto->db : nullptr;
  const unsigned long keptNum = Rec->recNum;
  // Number 0 makes the save assign a new one, which is read into the result before the old number
  // is put back.
  if (asNew) Rec->recNum = 0;
  Item->db = dest->db;
  ItemDef->db = dest->db;
  if (proto) proto->db = dest->db;
  rc = Rec->save();
  // A refused save makes no record: the caller must not map to it.
  const unsigned result = rc == RC_OK ? static_cast<unsigned>(Rec->recNum) : 0;
  Rec->recNum = keptNum;
  Item->db = OrigDb;
  ItemDef->db = defDb;
  if (proto) proto->db = protoDb;
  return result;
}

// The definition and its prototype are pointed at table just for the read and put back even when
// it gives null. Until then, any other use of typeDef would also go to table.
KLVItem* LoadRecThrough(KLVItemDef* typeDef, KLVDb* table, unsigned long n) {
  if (!typeDef || !table) return nullptr;
  auto* proto = dynamic_cast<KLVDbRec*>(typeDef->prototypeRec);
  KLVDb* defDb = typeDef->db;
  KLVDb* protoDb = proto ? proto->db : nullptr;
  typeDef->db = table;
  if (proto) proto->db = table;
  KLVItem* rec = typeDef->getItem(n, nullptr, 0, 0);
  typeDef->db = defDb;
  if (proto) proto->db = protoDb;
  return rec;
}

KLVItem* LoadRecFromDb(KLVItemDef* def, unsigned long n) {
  KLVVDb* vdb = VDbOf(def);
  unsigned long type = 0;
  // The type must be known before loading, as it selects the definition; a stored type of 0 counts
  // as unreadable.
  if (!vdb || vdb->getTypeWithoutLoading(n, type) != RC_OK || type == 0) return nullptr;
  auto* typeDef = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  if (!typeDef) return nullptr;
  // Here the databases already agree, so nothing needs to be swapped.
  if (typeDef->db == def->db) return def->getItem(n, nullptr, 0, 0);
  return LoadRecThrough(typeDef, def->db, n);
}
