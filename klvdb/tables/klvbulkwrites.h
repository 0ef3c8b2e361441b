// A bulk job's saves in batches. While a KLVBulkWrites lives on a thread, its
// saves of a table keep their writes in one held batch (KLVWriteBatch::hold)
// and keep that table's index locks, its journal and the slots they wrote:
// nobody else writes the table meanwhile, and others see the batch's records
// once it is made safe, as one block of the journal with one flush, and then
// written. That happens when the batch holds enough saves or is old enough (at
// the next save or flushIfDue; once old enough, also at the thread's next
// lock request, line read or record read), before a save of another table, when the thread
// would wait for a lock that comes before the held ones (another user's
// record), when the table closes, at flushNow (the job waits for the user) and
// when the scope ends. A process killed meanwhile loses the saves of the batch
// not yet made safe, whole; nothing of them reached the files. A scope nested
// in another joins it.
#pragma once

class KLVDb;

class KLVBulkWrites {
public:
  KLVBulkWrites();
  // Makes the held saves safe (see flush).
  ~KLVBulkWrites();
  KLVBulkWrites(const KLVBulkWrites&) = delete;
  KLVBulkWrites& operator=(const KLVBulkWrites&) = delete;

  // The held saves made safe: 0, or RC_WRITE_FAILED (the batch's saves are lost;
  // when the flush was not asked for by the job, its next save fails).
  int flush();
  // The thread's scope's flush (0 without a scope).
  static int flushNow();
  // The flush when the batch is due by its count of saves or its age; a
  // failure fails the next save too.
  static int flushIfDue();
  // Whether a scope lives on the calling thread.
  static bool active();
  // The saves the thread's scope has made safe so far.
  static unsigned long savesMadeSafe();
  // Whether a batch of the thread's scope could not be made safe since it
  // began (its saves lost, told or not).
  static bool anyLost();
  // For tests: the saves and the milliseconds that make a batch due (0, 0: the
  // defaults).
  static void setLimits(unsigned int saves, unsigned int milliseconds);

private:
  bool outer_;
};

// The save road's side of the scope (the calling thread's).
namespace KLVBulkSaves {
// Before a save of db takes its locks: the batch is made safe when it holds
// another table or is due. 0, or the flush's failure (the save must fail).
int beforeSave(KLVDb* db);
// The thread reads records between its saves: a batch held as long as its
// age allows is made safe (a failure fails the next save).
void betweenSaves();
// Whether a batch of db is held.
bool holds(KLVDb* db);
// Before a save's begin repairs the table: a held batch is made safe first.
void beforeRepair(KLVDb* db);
// Under a save's locks, once its begin is through: the batch of db is started
// (its locks taken once more for the batch), so that the save's writes go into it.
void join(KLVDb* db);
// After a save's writes were taken into the batch: its slot (at position)
// stays locked until the batch is made safe.
void keepSlot(KLVDb* db, unsigned long position);
// A save failed: the job hears of a batch lost meanwhile through it.
void failureTold();
// The table closes: a batch of it is made safe first.
void tableClosing(KLVDb* db);
}
