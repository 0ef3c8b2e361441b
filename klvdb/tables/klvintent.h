// Save intents: before a save writes anything it notes the table and the record
// number in a small file of the saving thread beside the table's data file, and
// takes the note back when its writes are done. The file is held open in a mode
// that denies others, so a file that another user can open belongs to a thread
// or process that is gone: a save of theirs may have stopped half-way, and the
// indexes of the tables it names are rebuilt before anyone goes on.
//
// Intent file "save.<process>.<thread>.<start>.dbt": records of 516 bytes, the
// innermost save last: 0-3 record number (little-endian), 4-515 the absolute
// name of the table's data file, zero-filled; a record of zeros (no name) was
// taken back.
#pragma once
#include <optional>
#include "klvwritebatch.h"

class KLVDb;
class KLVRec;

// The note of one save for its lifetime, with the journal that makes its writes
// safe. Made under the save's locks: the table is first repaired from its
// journal and from what gone users left (RepairTableIndexes; proto: a record of
// the table), then the note is written for recNum (0: the number an appended
// record will take), and from then on the thread's writes are held back until
// commit. ok() is false when the note or the journal could not be had; the
// save must then not go on. A save that ends without commit writes nothing.
class KLVSaveIntent {
public:
  KLVSaveIntent(KLVDb* db, KLVRec* proto, unsigned long recNum);
  ~KLVSaveIntent();
  KLVSaveIntent(const KLVSaveIntent&) = delete;
  KLVSaveIntent& operator=(const KLVSaveIntent&) = delete;
  bool ok() const { return ok_; }
  // Whether the begin repaired (or may have repaired) what a gone user's save
  // left: the table's files may then differ from what was read before it.
  bool repaired() const { return repaired_; }
  // The held-back writes into the journal (one flush) and then into their
  // files (JournalCommit). 0 or RC_WRITE_FAILED.
  int commit();

private:
  bool begin(KLVRec* proto, unsigned long recNum);

  KLVDb* db_;
  void* file_ = nullptr;
  unsigned int depth_ = 0;
  bool journal_ = false;
  bool counted_ = false;   // in the table's count of saves under way
  bool ok_ = false;
  bool repaired_ = false;
  // In place: a save takes no heap block for it.
  std::optional<KLVWriteBatch> batch_;
};

// A held batch's writes (KLVBulkWrites) made safe and written, under the
// table's locks and its journal, noted like a save for the time they take, so
// that a user who finds the note gone rebuilds the table's indexes. Stops the
// batch's capture first. 0 or RC_WRITE_FAILED.
int CommitHeldWrites(KLVDb* db, KLVWriteBatch& batch);

// The table's files are closing. A thread's intent file in a directory stays
// while a table there that a save of the process noted its intent for is open,
// and goes (closed, unmapped and erased) once none is: the calling thread's at
// once, every other thread's at its next note or its end. Tables coming and
// going in many directories so leave no note files open or mapped behind them.
void SaveIntentsTableClosing(KLVDb* db);

// Whether the intent of a gone user names the table. Opening an index finds
// out with this and rebuilds the index it opens; the intents stay until a save
// has repaired every index of the table. The directory is read only when the
// table's count of saves under way holds more than the calling thread's own.
bool GoneUserIntentsNameTable(KLVDb* db);

// The save road's repair: when a gone user's intent names the table, every
// index of the table is flagged; the flagged indexes (also those of a failed
// update) are rebuilt, and then those intents dropped. The caller holds every
// index lock of the table; proto is a record of the table. Without
// lookForGoneUsers (the table's count of saves shows none left by a gone
// user) only the flagged indexes are rebuilt. 0, or the rebuild's failure (the
// intents then stay).
int RepairTableIndexes(KLVDb* db, KLVRec* proto, bool lookForGoneUsers = true);
