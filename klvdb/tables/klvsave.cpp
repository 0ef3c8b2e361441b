// The save road of both record kinds: the record's slot and every index file
// locked, the record (and its body) written, each index brought from the old
// keys to the new ones, the locks released.
#include "klvdbstrings.h"
#include "klvindexctl.h"
#include "klvintent.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"

#include <optional>

namespace {

// A read-only record is never written; a hook may refuse the save. Both give
// -10006 before anything is locked.
int MaySave(KLVRec* rec) {
  if (rec->ramFlags & RECFLAG_READONLY) {
    KLVProgram* program = KLVDbProgram();
    KLVMsg::userMsg(DBSTR_RECORD_READ_ONLY, KLVStyle::failure, program ? program->getMainWindow() : nullptr);
    return RC_SAVE_REFUSED;
  }
  for (KLVSaveHook* hook = rec->saveHooks; hook; hook = hook->next)
    if (hook->beforeSave(rec, 0) == RC_SAVE_REFUSED) return RC_SAVE_REFUSED;
  return RC_OK;
}

void AfterSave(KLVRec* rec, KLVRec* previous) {
  for (KLVSaveHook* hook = rec->saveHooks; hook; hook = hook->next) hook->afterSave(rec, previous, 0);
}

// The copy of the record as stored, read under the save's locks so that no other
// save slips in between; also when it is marked deleted, so that its entries
// are replaced. It leaves the position of the table's default search alone.
KLVRec* StoredCopy(KLVDbRec* rec) {
  if (rec->recNum == 0) return nullptr;
  return rec->newRec(DBCMD_RECNUM, rec->recNum, nullptr, DBFLAG_ALLOW_DELETED | DBFLAG_KEEP_POSITION, nullptr, 0);
}

// Under the save's locks: repairs what a crash or a gone user's save may have
// left, then notes this save's intent; its writes are held back until commit.
bool BeginWrites(KLVDbRec* rec, std::optional<KLVSaveIntent>& intent) {
  intent.emplace(rec->db, rec, rec->recNum);
  return intent->ok();
}

// The held-back writes made safe and written. A record appended by a save that
// failed here has no number.
int CommitWrites(KLVDbRec* rec, std::optional<KLVSaveIntent>& intent, unsigned long numberBefore) {
  const int rc = intent->commit();
  intent.reset();
  if (rc != RC_OK) rec->recNum = numberBefore;
  return rc;
}

// Releases the locks of a failed save and gives its result. Its note is taken
// back first, while the locks keep every other save out.
int Fail(KLVDb* db, KLVDbRec* rec, KLVRec* previous, int result, std::optional<KLVSaveIntent>* intent = nullptr) {
  if (intent) intent->reset();
  UnlockRec(db, rec);
  delete previous;
  return result;
}

}  // namespace

int KLVDbRec::save() {
  if (int rc = MaySave(this)) return rc;
  if (!db) return RC_FAILED;

  KLVPackBuffer buffer(db->recSize, 1024);
  if (!buffer.buffer) return RC_NO_MEMORY;
  if (int rc = pack(buffer, 1)) return rc;

  if (int rc = LockRec(db, this, 1)) return rc;
  std::optional<KLVSaveIntent> intent;
  const unsigned long numberBefore = recNum;
  if (!BeginWrites(this, intent)) return Fail(db, this, nullptr, RC_WRITE_FAILED, &intent);
  KLVRec* previous = StoredCopy(this);
  if (int rc = db->writeSlot(this, buffer.buffer)) return Fail(db, this, previous, rc, &intent);
  // The record is stored: an index that cannot follow is flagged for rebuilding.
  UpdateIndexes(0, db, this, previous);
  if (int rc = CommitWrites(this, intent, numberBefore)) return Fail(db, this, previous, rc);
  UnlockRec(db, this);

  ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
  AfterSave(this, previous);
  delete previous;
  return RC_OK;
}

int KLVVDbRec::save() {
  if (int rc = MaySave(this)) return rc;
  auto* table = static_cast<KLVVDb*>(db);
  // Tables of the old 10-byte slots are only read.
  if (!table || table->uses8BitTypes) return RC_FAILED;

  // Room most bodies fit, taken from the allocator's quick lists; a larger one grows.
  KLVPackBuffer buffer(1024, 1024);
  if (!buffer.buffer) return RC_NO_MEMORY;
  if (int rc = pack(buffer, 0)) return rc;

  if (int rc = LockRec(db, this, 1)) return rc;
  std::optional<KLVSaveIntent> intent;
  const unsigned long numberBefore = recNum;
  if (!BeginWrites(this, intent)) return Fail(db, this, nullptr, RC_WRITE_FAILED, &intent);
  KLVRec* previous = StoredCopy(this);
  if (int rc = placeBody(buffer, dynamic_cast<KLVVDbRec*>(previous))) return Fail(db, this, previous, rc, &intent);
  if (int rc = db->writeSlot(this, slotImage)) return Fail(db, this, previous, rc, &intent);
  // The record is stored: an index that cannot follow is flagged for rebuilding.
  UpdateIndexes(0, db, this, previous);
  if (int rc = CommitWrites(this, intent, numberBefore)) return Fail(db, this, previous, rc);

  // The hooks run while the record and its indexes are still locked.
  ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
  AfterSave(this, previous);
  delete previous;
  UnlockRec(db, this);
  return RC_OK;
}
