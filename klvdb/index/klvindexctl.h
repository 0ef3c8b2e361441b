// Index control and maintenance of a table, and the locks of the save road.
//
// IndexControl: 300 open, 301 close, 311 rebuild all, 312 rebuild flagged,
// 313 verify. Index number 0 is every index; n > 0 the descriptor at position n
// counted from 0 (commands 300 and 301 only).
// IndexEntryControl: one entry operation (302 add, 303 delete, 306 find, 67-70
// walk) of one B-tree index under the index file's whole-file lock (bit 0 of the
// lock word; shared for reading, exclusive for adding and deleting), unless the
// calling thread holds that file's lock already. A find reads the kept blocks
// without the lock while nobody writes the table (KLVDb::writesQuiet), and
// takes the locked road when a save began meanwhile or a block was not kept,
// from the start when the look-up would begin with a block not kept. A walk's
// step that goes without the lock and would read the file reads under it.
// UpdateIndexes: brings every index from the old record's keys to the new
// record's (either may be null); bit 0 of the flags limits it to indexes
// flagged INDEX_FLAG_REBUILD and gives their first failure. Otherwise an index
// that cannot be updated is flagged for rebuilding and emptied to 0 bytes, which
// makes every user rebuild it when opening it, and the others are still
// updated: the record stands, its indexes follow. The caller holds the index
// locks.
//
// Lock order of a save: the record's slot, then every index file in table
// order; unlocking goes the other way.
#pragma once
#include "index.h"

class KLVDb;
class KLVDbRec;
class KLVDbSearch;
class KLVRec;

// Key-function roles passed by the engine.
enum : int {
  KEYROLE_CURRENT = 0,    // the record as it is now
  KEYROLE_PREVIOUS = 2,   // its previous stored copy
  KEYROLE_UPDATE = 4,     // comparing the two during an update
  KEYROLE_NO_TIEBREAK = 1,   // compare bit: leave out the tie-breaker
};

int IndexControl(unsigned int unused, int command, KLVDb* db, KLVRec* proto, unsigned int indexNum);
int IndexEntryControl(unsigned int lock, int command, KLVDb* db, INDEX_TAG* tag, INDEX_BLOCK_E* block,
                      INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out, KLVDbSearch* search);
// The look-up of key in index i (0-based) by IndexEntryControl (306). Damage
// met on the way (110012, an inconsistent leaf chain) has the index rebuilt at
// once as a walk does (RebuildDamagedIndex, proto: a record of the table) and
// the key looked up again in the rebuilt index; not while the calling thread
// holds a lock of the table's indexes (the damage is then given back).
int IndexFindRebuilding(unsigned int lock, KLVDb* db, unsigned int i, INDEX_ENTRY_E* key, INDEX_ENTRY_E* found,
                        KLVDbSearch* search, KLVRec* proto);
int UpdateIndexes(unsigned int flags, KLVDb* db, KLVRec* newRec, KLVRec* oldRec);
// Empties and rebuilds the indexes flagged INDEX_FLAG_REBUILD from the records
// of the table (proto: one of its records); the caller holds every index lock.
// 0, or the failure after its message.
int RebuildFlaggedIndexes(KLVDb* db, KLVRec* proto);
// An index that could not follow a save: flagged, and emptied so that every
// user rebuilds it when opening it, and until then finds nothing in it rather
// than wrong entries.
void MarkIndexForRebuild(INDEX_TAG& tag);
// A search met damage in index i (0-based) of the table: the index is flagged
// and rebuilt at once (proto: a record of the table), then the user is told
// (12110). The caller holds no lock of the table. 0, or the rebuild's failure
// (the index then stays flagged, and the next save rebuilds it).
int RebuildDamagedIndex(KLVDb* db, unsigned int i, KLVRec* proto);
// Opens the file of index i (0-based) of the table in mode; a B-tree keeps its
// blocks between operations, checked against the table's change counter (quick
// lists are read whole and keep nothing). The open's result.
int OpenIndexFile(KLVDb* db, unsigned int i, int mode);
// The header of an empty index file at its start: 1, 0, 0, 0 for a B-tree,
// "QuickList" and a line feed for a quick list. 0 or 110011.
int WriteEmptyIndexHeader(INDEX_TAG* tag);

// mode 1: the record's slot (the slot-sized range at the end for a record
// without a number) and every index file, exclusively; with the Retry/Cancel
// question on a conflict. 0 or 110019. Any other mode locks nothing.
int LockRec(KLVDb* db, KLVDbRec* rec, unsigned int mode);
// Releases what LockRec took; a record in use keeps a shared lock on its slot.
int UnlockRec(KLVDb* db, KLVDbRec* rec);
// Every index file in table order, exclusively; on a refusal the ones taken are
// released again and the result is 110019.
int LockAllIndexes(unsigned int unused, KLVDb* db, int ask);
int UnlockAllIndexes(unsigned int unused, KLVDb* db);
// While the calling thread holds every index of the table from its own
// LockAllIndexes (not one inside another): whether nobody wrote the table
// between the mark (KLVDb::writesQuiet, not 0) and that lock, which keeps
// every other writer out from then on.
bool NoWritesSinceMark(KLVDb* db, std::uint64_t mark);
// Takes the runs of writes of users gone in the middle of a save (their notes
// found and dealt with) out of the table's write mark. Nothing for a table
// whose index locks keep every other writer out: its runs put the count right.
void ForgetGoneWriters(KLVDb* db, unsigned int gone);
// The calling thread's run of writes writes what this process's saves did not
// make (a gone user's journal replayed, indexes rebuilt, types changed in
// place): a write mark seen before no longer counts as changed by own saves
// alone (KLVChangeCounter::ownRunsSince).
void NoteOthersWrites(KLVDb* db);
