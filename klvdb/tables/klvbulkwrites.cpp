// A bulk job's saves in batches: the held batch of one table, its locks, and
// making it safe.
#include "klvbulkwrites.h"
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include "klvindexctl.h"
#include "klvintent.h"
#include "klvjournal.h"
#include "klvprog.h"
#include "klvprompt.h"
#include "klvvdb.h"
#include "klvwritebatch.h"

namespace {

// A few hundred records, or a fraction of a second, a flush.
constexpr unsigned int kSavesDefault = 256;
constexpr unsigned int kAgeDefaultMs = 250;
std::atomic<unsigned int> savesLimit{kSavesDefault};
std::atomic<unsigned int> ageLimitMs{kAgeDefaultMs};

using Clock = std::chrono::steady_clock;

// The thread's scope: the table whose batch is held, and what the batch holds
// of it. Registered as a lock that may be given up, at the held lock that
// comes first in the lock order: a thread about to wait for a lock before it
// makes the batch safe and lets go, and then waits as any save would.
class Scope final : public KLVYieldingLock {
public:
  ~Scope() { notHeld(); }

  KLVDb* db = nullptr;
  std::optional<KLVWriteBatch> batch;
  std::vector<unsigned long> slots;
  unsigned int saves = 0;
  Clock::time_point started{};
  unsigned long madeSafe = 0;
  bool failed = false;   // a flush failed since the last save was told
  bool lost = false;     // a flush failed since the scope began
  bool flushing = false;  // made safe now, or kept from it for a step of its own

  void giveUp() override { flush(); }

  bool old() const {
    return db && Clock::now() - started >= std::chrono::milliseconds(ageLimitMs.load(std::memory_order_relaxed));
  }
  bool due() const { return db && (saves >= savesLimit.load(std::memory_order_relaxed) || old()); }

  int flush() {
    if (!db || flushing) return RC_OK;
    // Not in the middle of a save, nor while the thread's writes go elsewhere.
    if (batch && (batch->takesWrites() || KLVWriteBatch::capturing() != &*batch)) return RC_OK;
    flushing = true;
    KLVFileSteps::setThreadStep(nullptr);
    KLVDb* table = db;
    int rc = batch ? CommitHeldWrites(table, *batch) : RC_OK;
    batch.reset();
    if (rc != RC_OK) {
      // Index blocks of later saves may have reached their files before the
      // failure: every index is rebuilt by the next save.
      for (unsigned int i = 0; i < table->numIndexes; ++i) MarkIndexForRebuild(table->indexTags[i]);
      failed = true;
      lost = true;
    } else {
      madeSafe += saves;
    }
    for (unsigned long at : slots)
      table->file.lockBlock(at, table->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    slots.clear();
    notHeld();
    UnlockAllIndexes(0, table);
    JournalEnd(table);
    db = nullptr;
    saves = 0;
    flushing = false;
    // A user waiting for the table was woken by the release: a moment for it
    // before the next save takes the table again.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return rc;
  }
};

thread_local Scope* scope = nullptr;

// Between two saves the job may read, walk and look up for a long while: a
// batch as old as a batch may be is made safe at the thread's next lock
// request, line read or record read, so that others wait for the table no
// longer than a batch's age. (A batch full by its count waits for the next
// save, as it holds the table no longer for that.)
void FlushWhenOld() {
  if (scope && scope->old()) scope->flush();
}

// The job tells the user of its progress or waits for an answer: what it did
// so far is made safe first.
void FlushBeforeTelling() {
  if (scope) scope->flush();
}
const bool tellingHooked = (KLVPrompt::setBeforeTelling(FlushBeforeTelling), true);

}  // namespace

KLVBulkWrites::KLVBulkWrites() : outer_(scope == nullptr) {
  if (outer_) scope = new Scope;
}

KLVBulkWrites::~KLVBulkWrites() {
  if (!outer_) return;
  scope->flush();
  delete scope;
  scope = nullptr;
}

int KLVBulkWrites::flush() { return flushNow(); }

int KLVBulkWrites::flushNow() {
  if (!scope) return RC_OK;
  const int rc = scope->flush();
  // The caller hears of it.
  if (rc != RC_OK) scope->failed = false;
  return rc;
}

int KLVBulkWrites::flushIfDue() { return scope && scope->due() ? scope->flush() : RC_OK; }

bool KLVBulkWrites::active() { return scope != nullptr; }

unsigned long KLVBulkWrites::savesMadeSafe() { return scope ? scope->madeSafe : 0; }

bool KLVBulkWrites::anyLost() { return scope && scope->lost; }

void KLVBulkWrites::setLimits(unsigned int saves, unsigned int milliseconds) {
  savesLimit = saves ? saves : kSavesDefault;
  ageLimitMs = milliseconds ? milliseconds : kAgeDefaultMs;
}

int KLVBulkSaves::beforeSave(KLVDb* db) {
  if (!scope) return RC_OK;
  int rc = RC_OK;
  if (scope->db && (scope->db != db || scope->due())) rc = scope->flush();
  if (scope->failed) {
    scope->failed = false;
    rc = RC_WRITE_FAILED;
  }
  return rc;
}

void KLVBulkSaves::betweenSaves() { FlushWhenOld(); }

bool KLVBulkSaves::holds(KLVDb* db) { return scope && scope->db == db && scope->batch; }

void KLVBulkSaves::beforeRepair(KLVDb* db) {
  if (holds(db)) scope->flush();
}

void KLVBulkSaves::join(KLVDb* db) {
  if (!scope || scope->db) return;
  // The save holds every index and the journal already: taken once more, at
  // once, for the batch.
  if (LockAllIndexes(0, db, 0) != RC_OK) return;
  bool replayed = false;
  if (JournalBegin(db, replayed) != RC_OK) {
    UnlockAllIndexes(0, db);
    return;
  }
  scope->db = db;
  scope->started = Clock::now();
  scope->batch.emplace();
  if (!scope->batch->owns()) {
    // Inside a batch of somebody else's: the saves go there as ever.
    scope->batch.reset();
    scope->flush();
    return;
  }
  scope->batch->hold([] { scope->flush(); });
  KLVFileSteps::setThreadStep(FlushWhenOld);
  if (db->numIndexes > 0) scope->heldOn(&db->indexTags[0].file);
  else scope->heldOn(&db->journal);
}

void KLVBulkSaves::keepSlot(KLVDb* db, unsigned long position) {
  if (!holds(db)) return;
  // Held by the save already: granted at once, and counted. The batch is not
  // made safe by the request's step in the middle of taking the slot into it.
  scope->flushing = true;
  const int rc = db->file.lockBlock(position, db->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0);
  scope->flushing = false;
  if (rc == RC_OK) scope->slots.push_back(position);
  ++scope->saves;
}

void KLVBulkSaves::failureTold() {
  if (scope) scope->failed = false;
}

void KLVBulkSaves::tableClosing(KLVDb* db) {
  if (scope && scope->db == db) scope->flush();
}
