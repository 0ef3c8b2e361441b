// The locks of the save road: a record's slot and every index file of its table.
#include <deque>
#include <memory>
#include <optional>
#include <vector>
#include "klvbulkwrites.h"
#include "klvdbstrings.h"
#include "klvindexctl.h"
#include "klvpertable.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"

namespace {

IWindow* MainWindow() {
  KLVProgram* program = KLVDbProgram();
  return program ? program->getMainWindow() : nullptr;
}

// The slot of a stored record; the end of the file, where it will be appended,
// for a record without a number. Under a held batch the file's end on disk lies
// before the slots the batch appends, and nobody else appends meanwhile: the
// slot after the batch's last.
unsigned long SlotPosition(KLVDb* db, KLVDbRec* rec) {
  if (rec->recNum) return db->slotOffset(rec->recNum);
  return KLVBulkSaves::holds(db) ? db->slotOffset(db->numRecs() + 1) : KLVFILE_END;
}

bool HoldsSharedSlotLock(KLVDbRec* rec) { return rec->isInUse() && rec->recNum != 0; }

// While a save holds its record's slot, its own transfers of the data file need
// no per-block locks (and so never wait for a slot behind its index locks, the
// lock order of klvfile.h). Only the saving thread's: every other thread and
// user still locks what it reads and writes. One cover per save (a save hook
// may save into the table again), given up by its UnlockRec. The table's entry
// stays (with its room) for the thread's next save.
thread_local KLVPerTable<std::deque<KLVFileReadCover>> slotCovers;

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
      slotCovers.kept(db, [](const auto& covers) { return covers.empty(); }).emplace_back(&db->file, true);
      return RC_OK;
    }
    int answer = KLVMsg::userMsg(DBSTR_SAVE_CONFLICT,
                                 KLVPrompt::retryCancelButton | KLVPrompt::warningIcon | KLVPrompt::moveable,
                                 MainWindow());
    if (answer != KLVPrompt::retry) return RC_LOCK_REFUSED;
  }
}

int UnlockRec(KLVDb* db, KLVDbRec* rec) {
  unsigned long position = SlotPosition(db, rec);
  UnlockAllIndexes(0, db);
  if (HoldsSharedSlotLock(rec))
    db->file.lockBlock(position, db->recSize, KLVFile::sharedLock, nullptr, KLVFile::changeCommand, 1);
  else
    db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  if (auto* covers = slotCovers.find(db); covers && !covers->empty()) covers->pop_back();
  return RC_OK;
}

namespace {

// While a thread holds every index of a table exclusively no other user writes
// its data file: the thread's own transfers of it need no slot locks, and so
// never wait for a slot behind its index locks (klvfile.h, the lock order).
// The run is also marked in the table's change counter (KLVDb::writesQuiet),
// for the readers that take no locks. A table without an index keeps no other
// writer out: its runs may overlap, and are counted. The table's entry stays
// for the thread's next run.
struct AllIndexesHeld {
  unsigned int depth = 0;
  std::optional<KLVFileReadCover> cover;
  std::uint64_t writes = 0;
  // The write mark just before this thread's run began (0: writes were under way).
  std::uint64_t quietBefore = 0;
};
thread_local KLVPerTable<AllIndexesHeld> allIndexesHeld;

// Whether the index locks just taken keep every other writer of the table out:
// one index file shared with the other users is enough, as each of them holds
// it too while it writes.
bool KeepsWritersOut(KLVDb* db) {
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    const KLVFile& f = db->indexTags[i].file;
    if (f.isOpen && f.openMode >= KLVFile::openSharedRead && f.openMode <= KLVFile::openSharedCreate) return true;
  }
  return false;
}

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
  AllIndexesHeld& held = allIndexesHeld.kept(db, [](const AllIndexesHeld& h) { return h.depth == 0; });
  if (held.depth++ == 0) {
    if (db->numIndexes > 0) held.cover.emplace(&db->file, true);
    // Read while every other writer is kept out, before the run's own mark.
    const bool writersOut = KeepsWritersOut(db);
    if (!writersOut || !db->writesQuiet(held.quietBefore)) held.quietBefore = 0;
    held.writes = db->changes.beginWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITERS_SLOT, writersOut);
  }
  return RC_OK;
}

int UnlockAllIndexes(unsigned int, KLVDb* db) {
  AllIndexesHeld* held = allIndexesHeld.find(db);
  if (held && held->depth > 0 && --held->depth == 0) {
    db->changes.endWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, KLVDB_WRITERS_SLOT, held->writes);
    held->cover.reset();
    held->writes = 0;
    held->quietBefore = 0;
  }
  for (unsigned int i = db->numIndexes; i-- > 0;)
    db->indexTags[i].file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  return RC_OK;
}

bool NoWritesSinceMark(KLVDb* db, std::uint64_t mark) {
  const AllIndexesHeld* held = allIndexesHeld.find(db);
  return mark != 0 && held && held->depth == 1 && held->quietBefore == mark;
}

void NoteOthersWrites(KLVDb* db) { db->changes.othersWritten(); }

void ForgetGoneWriters(KLVDb* db, unsigned int gone) {
  if (gone == 0 || KeepsWritersOut(db)) return;
  db->changes.writersGone(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, KLVDB_WRITERS_SLOT, gone);
}
