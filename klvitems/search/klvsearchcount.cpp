// The number of records an item search finds, told by its index's range
// without reading a record, where every entry of the range stands for a
// record the search hands out.
#include "klvcachedcast.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvvdb.h"

namespace {

// An any-of condition that holds for every record of its type: an empty text
// is no test (unless it asks for an empty field).
bool HoldsForEveryRecord(KLVFieldMatch* k) {
  return k->fieldNum != 0 && k->fieldNum != RECNUM_FIELDNUM && !k->matchEmpty && k->type == FIELD_TYPE_STRING &&
         k->data && static_cast<const KLVString*>(k->data)->isEmpty();
}

// Whether the any-of conditions let every record of the type through (none
// given lets all through).
bool AnyOfLetsAllThrough(KLVFieldMatchList& any, unsigned long type) {
  if (any.numItems == 0) return true;
  for (int i = 0; i < any.numItems; ++i)
    if (any.match(i)->recType == type && HoldsForEveryRecord(any.match(i))) return true;
  return false;
}

// The type whose records alone index number index (1-based) holds: the type
// index holds every type's (0); null builder: none known.
bool IndexedType(KLVDb* db, int index, unsigned long& type) {
  if (index == 1) {
    type = 0;
    return true;
  }
  if (index < 1 || static_cast<unsigned int>(index) > db->numIndexes) return false;
  auto* builder = KLVCachedCast<AIndexKeyBuilder>(db->indexTags[index - 1].indexObject);
  if (!builder || builder->indexedRecType == 0) return false;
  type = builder->indexedRecType;
  return true;
}

}  // namespace

long KLVItemSearch::knownCount(KLVRec* navigating) {
  auto* rec = dynamic_cast<KLVDbRec*>(navigating);
  KLVDb* db = rec ? rec->db : nullptr;
  // Tests on the record itself: only reading it tells.
  if (!db || indexNum <= 0 || pinnedRecNum || (options & (SEARCH_USE_RECNUM_LIST | SEARCH_SKIP_INACTIVE)) ||
      !anyText.isEmpty() || criteriaRec)
    return -1;
  if (numMergedIndexes == 0) {
    unsigned long type = 0;
    if (!IndexedType(db, indexNum, type)) return -1;
    // The type index's range is the search's type; an item index holds one type.
    if (indexNum == 1 ? recType == 0 : (recType != 0 && recType != type)) return -1;
    if (indexNum == 1) type = recType;
    // An all-of condition counts only where the range holds it for every entry.
    if (allConditions.numItems > 1 || (allConditions.numItems == 1 && rangeProvenCondition() != 0)) return -1;
    if (!AnyOfLetsAllThrough(anyConditions, type)) return -1;
  } else {
    // Blocks of one type each, no two of one type: no record is met twice.
    if (allConditions.numItems != 0 || recType != 0) return -1;
    for (int b = 0; b < numMergedIndexes; ++b) {
      unsigned long type = 0;
      const KLVMergedIndex& block = mergedIndexes[b];
      if (!IndexedType(db, block.indexNum, type) || type == 0 || type != block.recType) return -1;
      for (int other = 0; other < b; ++other)
        if (mergedIndexes[other].recType == type) return -1;
      if (!AnyOfLetsAllThrough(anyConditions, type)) return -1;
    }
  }
  // The walk's position stays as it was: the steps move the working one only.
  long count = 0;
  unsigned long recNum = 0;
  int rc = moveInIndex(DBCMD_FIRST, db, recNum);
  for (; rc == RC_FOUND; rc = moveInIndex(DBCMD_NEXT, db, recNum)) ++count;
  restorePosition();
  setPositioned(0);
  // Damage met on the way: the walk mends the index, the count waits for it.
  return rc == RC_READ_FAILED || rc == RC_QUICKLIST_ENTRY ? -1 : count;
}
