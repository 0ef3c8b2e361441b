// The locks of the save road: a record's slot and every index file of its table.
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

// While a thread holds every index of a table exclusively no other user writes
// its data file: the thread's own transfers of it need no slot locks, and so
// never wait for a slot behind its index locks (klvfile.h, the lock order).
// The run is also marked in the table's change counter (KLVDb::writesQuiet),
// for the readers that take no locks. A table without an index keeps no other
// writer out: its runs may overlap, and are counted.
struct AllIndexesHeld {
  unsigned int depth = 0;
  bool covers = false;   // the run holds the table's cover (a table with an index)
  std::uint64_t writes = 0;
  // The write mark just before this thread's run began (0: writes were under way).
  std::uint64_t quietBefore = 0;
};

// What the calling thread holds of one table. While a save holds its record's
// slot, its own transfers of the data file need no per-block locks (and so
// never wait for a slot behind its index locks). Only the saving thread's:
// every other thread and user still locks what it reads and writes. One cover
// stands for every save under way (a save hook may save into the table again),
// given up by the last UnlockRec; the same cover stands for the run of the
// index locks, so a save takes one for both. The table's entry stays (with its
// room) for the thread's next save.
struct TableHeld {
  unsigned int slotDepth = 0;
  AllIndexesHeld indexes;
  unsigned int covers = 0;   // the saves and the index run the cover stands for
  std::optional<KLVFileReadCover> cover;
};

void Cover(TableHeld& table, KLVDb* db) {
  if (table.covers++ == 0) table.cover.emplace(&db->file, true);
}
void Uncover(TableHeld& table) {
  if (table.covers > 0 && --table.covers == 0) table.cover.reset();
}
thread_local KLVPerTable<TableHeld> tablesHeld;

// The entry used last, looked at before the list: a save asks for its table's
// entry several times. Entries change tables only through HeldOf, which
// remembers what it gives, so the one remembered is never another table's.
struct LastHeld {
  const KLVDb* db = nullptr;
  TableHeld* held = nullptr;
};
thread_local LastHeld lastHeld;

TableHeld* FindHeld(const KLVDb* db) {
  if (lastHeld.db == db) return lastHeld.held;
  TableHeld* held = tablesHeld.find(db);
  if (held) lastHeld = {db, held};
  return held;
}

TableHeld& HeldOf(const KLVDb* db) {
  if (lastHeld.db == db) return *lastHeld.held;
  TableHeld& held = tablesHeld.kept(db, [](const TableHeld& h) { return h.slotDepth == 0 && h.indexes.depth == 0; });
  lastHeld = {db, &held};
  return held;
}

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

// The table's index files in table order, the order every user locks them in.
struct IndexFiles {
  explicit IndexFiles(KLVDb* db) : count(db->numIndexes < MAX_INDEXES ? db->numIndexes : MAX_INDEXES) {
    for (unsigned int i = 0; i < count; ++i) files[i] = &db->indexTags[i].file;
  }
  unsigned int count;
  KLVFile* files[MAX_INDEXES];
};

// The run of the index locks just granted, counted in the table's entry; true
// when it is the run's first, which the table's cover stands for.
bool IndexRunTaken(TableHeld& table, KLVDb* db) {
  AllIndexesHeld& held = table.indexes;
  if (held.depth++ != 0) return false;
  held.covers = db->numIndexes > 0;
  // Read while every other writer is kept out, before the run's own mark.
  const bool writersOut = KeepsWritersOut(db);
  if (!writersOut || !db->writesQuiet(held.quietBefore)) held.quietBefore = 0;
  held.writes = db->changes.beginWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITERS_SLOT, writersOut);
  return held.covers;
}

// The table's entry is looked up once the locks are granted: a request that
// asks its user lets other work run meanwhile.
int LockIndexes(KLVDb* db, int ask) {
  const IndexFiles index(db);
  if (KLVFile::lockWholeFiles(index.files, index.count, KLVFile::exclusiveLock, ask) != RC_OK) return RC_LOCK_REFUSED;
  TableHeld& table = HeldOf(db);
  if (IndexRunTaken(table, db)) Cover(table, db);
  return RC_OK;
}

// The end of the run of the index locks, before they are let go; true when
// the run's cover is to be given up.
bool IndexRunEnds(KLVDb* db, TableHeld* table) {
  AllIndexesHeld* held = table ? &table->indexes : nullptr;
  if (!held || held->depth == 0 || --held->depth != 0) return false;
  db->changes.endWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, KLVDB_WRITERS_SLOT, held->writes);
  const bool covered = held->covers;
  held->covers = false;
  held->writes = 0;
  held->quietBefore = 0;
  return covered;
}

void UnlockIndexes(KLVDb* db, TableHeld* table) {
  if (IndexRunEnds(db, table)) Uncover(*table);
  const IndexFiles index(db);
  KLVFile::unlockWholeFiles(index.files, index.count, KLVFile::exclusiveLock);
}

}  // namespace

// The slot first, then the table's index files in table order; the table's
// entry once both are granted, with one cover for the save and the run.
int LockRec(KLVDb* db, KLVDbRec* rec, unsigned int mode) {
  if (mode != 1) return RC_OK;
  for (;;) {
    unsigned long position = SlotPosition(db, rec);
    unsigned long lockedAt = position;
    const bool inUse = HoldsSharedSlotLock(rec);
    int rc;
    if (inUse) {
      // The record in use holds the slot shared already: raise it.
      rc = db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, &lockedAt, KLVFile::changeCommand, 0);
    } else {
      rc = db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, &lockedAt, KLVFile::lockCommand, 1);
    }
    if (rc == RC_OK) {
      const IndexFiles index(db);
      if (KLVFile::lockWholeFiles(index.files, index.count, KLVFile::exclusiveLock, 0) == RC_OK) {
        TableHeld& table = HeldOf(db);
        const unsigned int covers = (IndexRunTaken(table, db) ? 1 : 0) + (table.slotDepth++ == 0 ? 1 : 0);
        if (covers > 0 && table.covers == 0) table.cover.emplace(&db->file, true);
        table.covers += covers;
        return RC_OK;
      }
      if (inUse)
        db->file.lockBlock(lockedAt, db->recSize, KLVFile::sharedLock, nullptr, KLVFile::changeCommand, 1);
      else
        db->file.lockBlock(lockedAt, db->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    }
    int answer = KLVMsg::userMsg(DBSTR_SAVE_CONFLICT,
                                 KLVPrompt::retryCancelButton | KLVPrompt::warningIcon | KLVPrompt::moveable,
                                 MainWindow());
    if (answer != KLVPrompt::retry) return RC_LOCK_REFUSED;
  }
}

// The index files first, then the slot; the cover, where this save's is the
// last, once both are let go.
int UnlockRec(KLVDb* db, KLVDbRec* rec) {
  unsigned long position = SlotPosition(db, rec);
  TableHeld* table = FindHeld(db);
  unsigned int covers = IndexRunEnds(db, table) ? 1 : 0;
  {
    // The run's cover ends with the run, before its locks go (unless the save's
    // stands on for the slot).
    if (covers && table->covers == 1) Uncover(*table), covers = 0;
    const IndexFiles index(db);
    KLVFile::unlockWholeFiles(index.files, index.count, KLVFile::exclusiveLock);
  }
  if (HoldsSharedSlotLock(rec))
    db->file.lockBlock(position, db->recSize, KLVFile::sharedLock, nullptr, KLVFile::changeCommand, 1);
  else
    db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  if (table && table->slotDepth > 0 && --table->slotDepth == 0) ++covers;
  if (table && covers) {
    table->covers = table->covers > covers ? table->covers - covers : 0;
    if (table->covers == 0) table->cover.reset();
  }
  return RC_OK;
}

int LockAllIndexes(unsigned int, KLVDb* db, int ask) { return LockIndexes(db, ask); }

int UnlockAllIndexes(unsigned int, KLVDb* db) {
  UnlockIndexes(db, FindHeld(db));
  return RC_OK;
}

bool NoWritesSinceMark(KLVDb* db, std::uint64_t mark) {
  const TableHeld* table = FindHeld(db);
  return mark != 0 && table && table->indexes.depth == 1 && table->indexes.quietBefore == mark;
}

void NoteOthersWrites(KLVDb* db) { db->changes.othersWritten(); }

void ForgetGoneWriters(KLVDb* db, unsigned int gone) {
  if (gone == 0 || KeepsWritersOut(db)) return;
  db->changes.writersGone(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, KLVDB_WRITERS_SLOT, gone);
}
