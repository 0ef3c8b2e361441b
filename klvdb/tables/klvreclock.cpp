// The locks of the save road: a record's slot and every index file of its table.
#include <map>
#include <memory>
#include "klvdbstrings.h"
#include "klvindexctl.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"

namespace {

IWindow* MainWindow() {
  KLVProgram* program = KLVDbProgram();
  return program ? program->getMainWindow() : nullptr;
}

// The slot of a stored record; the end of the file, where it will be appended,
// for a record without a number.
unsigned long SlotPosition(KLVDb* db, KLVDbRec* rec) {
  return rec->recNum ? db->slotOffset(rec->recNum) : KLVFILE_END;
}

bool HoldsSharedSlotLock(KLVDbRec* rec) { return rec->isInUse() && rec->recNum != 0; }

}  // namespace

int LockRec(KLVDb* db, KLVDbRec* rec, unsigned int mode) {
  if (mode != 1) return RC_OK;
  for (;;) {
    unsigned long position = SlotPosition(db, rec);
    unsigned long lockedAt = position;
    int rc;
    if (HoldsSharedSlotLock(rec)) {
      // The record in use holds the slot shared already: raise it.
      rc = db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, &lockedAt, KLVFile::changeCommand, 0);
    } else {
      rc = db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, &lockedAt, KLVFile::lockCommand, 1);
    }
    if (rc == RC_OK) {
      rc = LockAllIndexes(0, db, 0);
      if (rc != RC_OK) {
        if (HoldsSharedSlotLock(rec))
          db->file.lockBlock(lockedAt, db->recSize, KLVFile::sharedLock, nullptr, KLVFile::changeCommand, 1);
        else
          db->file.lockBlock(lockedAt, db->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
      }
    }
    if (rc == RC_OK) {
      // The slot is held: the save's own transfers need no per-block locks.
      db->file.shared = 0;
      return RC_OK;
    }
    int answer = KLVMsg::userMsg(DBSTR_SAVE_CONFLICT,
                                 IMessageBox::retryCancelButton | IMessageBox::warningIcon | IMessageBox::moveable,
                                 MainWindow());
    if (answer != IMessageBox::retry) return RC_LOCK_REFUSED;
  }
}

int UnlockRec(KLVDb* db, KLVDbRec* rec) {
  unsigned long position = SlotPosition(db, rec);
  UnlockAllIndexes(0, db);
  if (HoldsSharedSlotLock(rec))
    db->file.lockBlock(position, db->recSize, KLVFile::sharedLock, nullptr, KLVFile::changeCommand, 1);
  else
    db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  if (db->file.openMode >= KLVFile::openSharedRead && db->file.openMode <= KLVFile::openSharedCreate)
    db->file.shared = 1;
  return RC_OK;
}

namespace {

// While a thread holds every index of a table exclusively no other user writes
// its data file: the thread's own transfers of it need no slot locks, and so
// never wait for a slot behind its index locks (klvfile.h, the lock order).
// The run is also marked in the table's change counter (KLVDb::writesQuiet),
// for the readers that take no locks.
struct AllIndexesHeld {
  unsigned int depth = 0;
  std::unique_ptr<KLVFileReadCover> cover;
  std::uint64_t writes = 0;
};
thread_local std::map<const KLVDb*, AllIndexesHeld> allIndexesHeld;

}  // namespace

int LockAllIndexes(unsigned int, KLVDb* db, int ask) {
  // In table order, as every user takes them.
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    if (db->indexTags[i].file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand,
                                        ask) == RC_OK)
      continue;
    while (i-- > 0)
      db->indexTags[i].file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    return RC_LOCK_REFUSED;
  }
  AllIndexesHeld& held = allIndexesHeld[db];
  if (held.depth++ == 0) {
    if (db->numIndexes > 0) held.cover = std::make_unique<KLVFileReadCover>(&db->file, true);
    held.writes = db->changes.beginWrites(KLVDB_WRITES_BEGUN_SLOT);
  }
  return RC_OK;
}

int UnlockAllIndexes(unsigned int, KLVDb* db) {
  auto held = allIndexesHeld.find(db);
  if (held != allIndexesHeld.end() && --held->second.depth == 0) {
    db->changes.endWrites(KLVDB_WRITES_ENDED_SLOT, held->second.writes);
    allIndexesHeld.erase(held);
  }
  for (unsigned int i = db->numIndexes; i-- > 0;)
    db->indexTags[i].file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  return RC_OK;
}
