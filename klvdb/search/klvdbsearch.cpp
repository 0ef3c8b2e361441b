// KLVDbSearch: the engine's index cursor.
#include "klvdbsearch.h"
#include "klvprog.h"
#include "klvvdb.h"

int KLVDbSearch::compareToRec(KLVRec* rec, void*) {
  return (options & SEARCH_SKIP_INACTIVE) && rec && (rec->flags & RECFLAG_INACTIVE) ? RC_NO_MATCH : RC_OK;
}

int KLVDbSearch::setCurIndexEntryFromRec(KLVDbRec* rec, unsigned int lock) {
  if (!rec) pmassertFunction(__LINE__, __FILE_NAME__, "Rec != NULL", nullptr, 0);
  if (indexNum <= 0) pmassertFunction(__LINE__, __FILE_NAME__, "indexNum > 0", nullptr, 0);
  KLVDb* db = rec ? rec->db : nullptr;
  if (!db || indexNum <= 0 || static_cast<unsigned int>(indexNum) > db->numIndexes) return RC_FAILED;
  INDEX_TAG* tag = &db->indexTags[indexNum - 1];
  INDEX_ENTRY_E key{};
  if (tag->keyFn(0, INDEXCMD_BUILDKEY, db, tag, rec, &key, nullptr, nullptr, keyNum ? keyNum : 1) != RC_OK)
    return RC_FAILED;
  INDEX_ENTRY_E found{};
  int rc = IndexFindRebuilding(lock, db, static_cast<unsigned int>(indexNum - 1), &key, &found, this, rec);
  if (rc != RC_FOUND) return rc;
  savedEntry = found;
  entryLen = INDEX_MAX_ENTRY_LEN;   // found holds every byte
  return RC_OK;
}

KLVRec* KLVDbSearch::newRecHook(int& result, KLVRec*, int, unsigned long, KLVRec*, unsigned int, unsigned long) {
  result = RC_NOT_HANDLED;
  return nullptr;
}

int KLVDbSearch::moveInIndex(int command, KLVDb* db, unsigned long& recNum) {
  if (!db || indexNum <= 0 || static_cast<unsigned int>(indexNum) > db->numIndexes) return RC_NOT_FOUND;
  INDEX_TAG* tag = &db->indexTags[indexNum - 1];
  // A walk's step that stands under the index needs no lock: most of its
  // steps end in the leaf it holds already.
  int rc;
  if (walkCover != &tag->file || (tag->flags & INDEX_FLAG_QUICKLIST) ||
      !IndexStepInKeptLeaf(command, db, tag, &curEntry, nullptr, this, &rc, walkPassOver))
    rc = IndexEntryControl(1, command, db, tag, nullptr, &curEntry, nullptr, this);
  if (rc == RC_FOUND) {
    entryLen = tag->entryLen;
    // Most steps name the slot after the one before: no division then.
    const unsigned long at = curEntry.pointer();
    recNum = recNum < 0xFFFFFFFFUL && db->recSize && db->slotOffset(recNum + 1) == at ? recNum + 1 : db->recNumAt(at);
    positioned = 1;
  }
  return rc;
}
