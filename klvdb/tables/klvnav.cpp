// Record navigation of both record kinds (newRec): first, next, previous and
// last record in the order of a search (an index, a list of record numbers or
// record-number order), a new empty record, or the record with a number.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "klvbulkwrites.h"
#include "klvcachedcast.h"
#include "klvdbsearch.h"
#include "klvdbstrings.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"
#include "klvwritebatch.h"

namespace {

enum class Read { ok, skipped, none, giveUp };

bool SharedMode(const KLVFile& f) { return f.openMode >= KLVFile::openSharedRead && f.openMode <= KLVFile::openSharedCreate; }

// What differs between the two record kinds: making an empty object and reading
// a stored record.
class RecordSource {
public:
  virtual ~RecordSource() = default;
  virtual KLVRec* makeEmpty(unsigned long extra, unsigned int flags) = 0;
  // rec receives the record when the result is ok. acceptDeleted decides about a
  // record marked deleted (and asks when it must). reuse, when given, is an object
  // that is deleted whatever this navigation gives: the record may be read into it.
  virtual Read read(unsigned long recNum, unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec* reuse,
                    KLVRec*& rec) = 0;
};

// One lock step of a walk: a shared lock on one index file of the table, which
// every save and rebuild holds exclusively while it writes. Under it the index
// steps, slots and bodies of up to kRecords records (or as many as kStepTime
// allows) are read without locks of their own; then it is given up for a
// moment, so that other users' saves never wait long. Files open for one user
// need no step. The thread gives the step up also before it waits for a lock
// that comes before it in the lock order (a record's slot, an earlier index): a
// save holding that lock may be waiting for this index.
//
// A step may also go without the lock while nobody writes the table
// (KLVDb::writesQuiet): the kept index blocks, slots and bodies are read as
// they are, and confirm tells before a record is handed out whether a run of
// writes began meanwhile, when the walk must start again under the lock. A
// read that finds nothing kept goes on under the lock, which keeps it.
class LockStep : public KLVYieldingLock {
public:
  static constexpr int kRecords = 256;
  static constexpr std::chrono::microseconds kStepTime{200};
  enum class Next { go, refused, stale };

  LockStep(KLVDb* db, INDEX_TAG* tag, bool mayGoUnlocked)
      : db_(db), tag_(tag), mayGoUnlocked_(mayGoUnlocked && tag), id_(newId()) {}
  ~LockStep() { end(); }
  void giveUp() override { end(); }
  LockStep(const LockStep&) = delete;
  LockStep& operator=(const LockStep&) = delete;

  // Before each record: takes the lock when it is not held, or again after
  // kRecords records. refused when the lock is refused, stale when what was
  // read without the lock may not belong to one state of the table.
  Next next() {
    if (!tag_) return Next::go;
    if (unlocked_) {
      const bool readFromFile = KLVFile::threadFileReads() != fileReads_;
      if (!readFromFile && ++records_ <= kRecords) return Next::go;
      if (!db_->quietSince(stamp_)) return Next::stale;
      end();
      if (!readFromFile && db_->writesQuiet(stamp_)) {
        goUnlocked();
        return Next::go;
      }
      mayGoUnlocked_ = false;
    }
    if (mayGoUnlocked_ && !held_) {
      mayGoUnlocked_ = false;
      if (db_->writesQuiet(stamp_)) {
        goUnlocked();
        return Next::go;
      }
    }
    // The clock is looked at every few records: it costs no system call, but time.
    if (held_ && ++records_ <= kRecords && (records_ % 16 || std::chrono::steady_clock::now() < until_)) return Next::go;
    end();
    if (tag_->file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 1) != RC_OK)
      return Next::refused;
    held_ = true;
    records_ = 1;
    until_ = std::chrono::steady_clock::now() + kStepTime;
    cover_.emplace(&db_->file);
    heldOn(&tag_->file);
    // Writers wait for the lock: the table stays in the state of this mark.
    id_ = newId();
    if (!db_->writesQuiet(mark_)) mark_ = 0;
    return Next::go;
  }
  // Whether what the step read holds: always under the lock; without it, when
  // no run of writes began since the step started.
  bool confirm() const { return !unlocked_ || db_->quietSince(stamp_); }
  // Gives the lock up (before anything that may wait for a user).
  void end() {
    if (unlocked_) {
      unlocked_ = false;
      unlockedReads_.reset();
      cover_.reset();
      ended();
      return;
    }
    if (!held_) return;
    notHeld();
    cover_.reset();
    tag_->file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
    held_ = false;
    ended();
  }
  bool covers() const { return tag_ != nullptr; }
  // The index file the step stands under now: its lock is held, or it is read
  // without locks; null without a step or between steps.
  const KLVFile* standing() const { return held_ || unlocked_ ? &tag_->file : nullptr; }
  bool unlocked() const { return unlocked_; }
  // Names the step under way, unique on the thread: what was read under one
  // step is not trusted under the next as such. Without a step (one user) it
  // stays for the whole navigation.
  std::uint64_t id() const { return id_; }
  // The table's write mark that the step's reads belong to (every later step
  // that sees it reads the same state of the index, record and body files, as
  // far as saves go), 0 when there is none.
  std::uint64_t mark() const { return unlocked_ || held_ ? mark_ : 0; }

  // The index file whose lock covers a walk: the walked index, or for other walks
  // the first index of the table; none when the files are open for one user, or
  // the thread holds the index already (inside a save).
  static INDEX_TAG* coverFor(KLVDb* db, KLVDbSearch* search, bool indexed) {
    if (!db || !db->file.isOpen || !SharedMode(db->file)) return nullptr;
    unsigned int first = 0, last = db->numIndexes;
    if (indexed) {
      first = unsigned(search->indexNum) - 1;
      last = first + 1;
    }
    for (unsigned int i = first; i < last && i < db->numIndexes; ++i) {
      KLVFile& f = db->indexTags[i].file;
      if (!f.isOpen || !SharedMode(f)) continue;
      return f.holdsWholeFileLock() ? nullptr : &db->indexTags[i];
    }
    return nullptr;
  }

private:
  static std::uint64_t newId() {
    static thread_local std::uint64_t last = 0;
    return ++last;
  }
  void ended() {
    id_ = newId();
    mark_ = 0;
  }
  void goUnlocked() {
    unlocked_ = true;
    id_ = newId();
    mark_ = stamp_;
    records_ = 1;
    fileReads_ = KLVFile::threadFileReads();
    cover_.emplace(&db_->file);
    unlockedReads_.emplace(&tag_->file);
  }

  KLVDb* db_;
  INDEX_TAG* tag_;
  bool mayGoUnlocked_;
  bool held_ = false;
  bool unlocked_ = false;
  std::uint64_t stamp_ = 0;
  unsigned long fileReads_ = 0;
  int records_ = 0;
  std::chrono::steady_clock::time_point until_;
  std::uint64_t id_;
  std::uint64_t mark_ = 0;
  // In place: a walk takes a step for every record it hands out.
  std::optional<KLVFileReadCover> cover_;
  std::optional<KLVFileUnlockedReads> unlockedReads_;
};

bool AcceptDeleted(unsigned int flags) {
  if (flags & DBFLAG_ALLOW_DELETED) return true;
  if (!(flags & DBFLAG_ASK_DELETED)) return false;
  KLVProgram* program = KLVDbProgram();
  return KLVMsg::userMsg(DBSTR_RECORD_DELETED, KLVStyle::question, program ? program->getMainWindow() : nullptr) ==
         KLVPrompt::yes;
}

bool Unusable(KLVRec* rec) { return !rec || (rec->ramFlags & RECFLAG_DISCARD); }

// A test's step before the lock of a read for use (KLVDbTesting::beforeUse);
// the flag spares every other read the look at the thread's own.
thread_local std::function<void()> beforeUse;
std::atomic<bool> anyBeforeUse{false};

class FixedSlotSource : public RecordSource {
public:
  FixedSlotSource(KLVDbRec* self, unsigned long extra) : self_(self), extra_(extra) {}
  KLVRec* makeEmpty(unsigned long extra, unsigned int flags) override { return self_->makeEmptyRecord(extra, flags); }
  Read read(unsigned long recNum, unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec*,
            KLVRec*& rec) override {
    rec = self_->makeEmptyRecord(extra_, flags);
    if (Unusable(rec)) {
      delete rec;
      return Read::giveUp;
    }
    if (rec->load(recNum) != RC_OK) {
      delete rec;
      return Read::none;
    }
    if ((rec->flags & RECFLAG_DELETED) && !acceptDeleted(flags)) {
      delete rec;
      return Read::skipped;
    }
    return Read::ok;
  }

private:
  KLVDbRec* self_;
  unsigned long extra_;
};

// What the runs of a walk are checked against, asked once per step for the
// slots' run and the bodies' run alike: the change counters of the record and
// body files (shared files), or what those files hold while open for one user
// (KLVFile::oneUserVersion). The step stands for one state of the table, so a
// value read at its first check serves its later ones; one older than the
// files only makes a run look changed.
class StepValues {
public:
  // The counters; false when they are not mapped or cannot be read.
  bool counts(KLVVDb* db, const LockStep& step, std::uint64_t& data, std::uint64_t& body) {
    renew(db, step);
    if (!countsAsked_) {
      countsAsked_ = true;
      counted_ = db->changes.isMapped() && db->changes.read(KLVDB_DATA_COUNTER_SLOT, countData_) &&
                 db->changes.read(KLVDB_BODY_COUNTER_SLOT, countBody_);
    }
    data = countData_;
    body = countBody_;
    return counted_;
  }
  // The one-user values; false when either file has none now.
  bool own(KLVVDb* db, const LockStep& step, std::uint64_t& data, std::uint64_t& body) {
    renew(db, step);
    if (!ownAsked_) {
      ownAsked_ = true;
      ownData_ = db->file.oneUserVersion();
      ownBody_ = db->bodyFile.oneUserVersion();
    }
    data = ownData_;
    body = ownBody_;
    return ownData_ && ownBody_;
  }

private:
  void renew(KLVVDb* db, const LockStep& step) {
    if (step_ == step.id() && table_ == db->filesIdentity()) return;
    step_ = step.id();
    table_ = db->filesIdentity();
    countsAsked_ = ownAsked_ = false;
  }
  std::uint64_t step_ = 0, table_ = 0;
  bool countsAsked_ = false, counted_ = false, ownAsked_ = false;
  std::uint64_t countData_ = 0, countBody_ = 0, ownData_ = 0, ownBody_ = 0;
};

// What a walk in record order reads of the record and body files, in runs: a
// scan asks newRec once for each record it hands out, so the runs stay on the
// thread from one call to the next. A run serves the lock step it was read
// under; a later step trusts it only when the table was not written since: the
// step sees the same write mark, and the counters of the record and body files
// (raised around every write, a save's or not) hold the values they had before
// the run was read. Files open for one user have no steps: there the run holds
// while this process, the only one that writes them, has not changed them.
class RunStamp {
public:
  // Before a run is read.
  void take(KLVVDb* db, const LockStep& step, StepValues& values) {
    table_ = db->filesIdentity();
    step_ = step.id();
    mark_ = step.mark();
    if (mark_ && !values.counts(db, step, data_, body_)) mark_ = 0;
    if (!mark_ && !values.own(db, step, data_, body_)) data_ = body_ = 0;
  }
  // Whether the run read since take still holds under step: asked for every
  // record, and most often under the step it was read under.
  bool holds(KLVVDb* db, const LockStep& step, StepValues& values) {
    if (table_ != db->filesIdentity()) return false;
    return step_ == step.id() || holdsLater(db, step, values);
  }
  void clear() { table_ = 0; }

private:
  // Whether the run holds under a later step than its own.
  [[gnu::noinline]] bool holdsLater(KLVVDb* db, const LockStep& step, StepValues& values) {
    std::uint64_t data = 0, body = 0;
    if (mark_) {
      if (mark_ != step.mark() || !values.counts(db, step, data, body)) return false;
    } else if (!data_ || !values.own(db, step, data, body)) {
      return false;
    }
    if (data != data_ || body != body_) return false;
    step_ = step.id();
    return true;
  }
  std::uint64_t table_ = 0, step_ = 0, mark_ = 0, data_ = 0, body_ = 0;
};

class RecordRuns {
public:
  // Runs start short (a walk may stop soon) and double while they hold.
  static constexpr unsigned long kFirstSlots = 32, kMostSlots = 512;
  static constexpr unsigned long kFirstBytes = 4096, kMostBytes = 65536;
  // A walk through an index that takes neighbouring records may take one in
  // several (a name index over a type among others): where the body file lends
  // no mapping, its runs copy every body between them, and the longer runs
  // would only fill more room, each page of which costs a fresh process a fault.
  static constexpr unsigned long kMostIndexBytes = 16384;

  // The slot of recNum (at most n, the last record; 0: not known yet).
  int slot(KLVVDb* db, const LockStep& step, unsigned long recNum, unsigned long n,
           unsigned char image[KLVVDB_SLOT_SIZE]) {
    if (db->uses8BitTypes) return db->readSlot(recNum, image);
    SlotRun& run = slotRuns_[at_];
    const bool held = run.count && run.stamp.holds(db, step, values_);
    if (!held || recNum < run.first || recNum >= run.first + run.count) {
      // A walk that goes on beside the run doubles it; one that starts
      // elsewhere (a later walk, say) starts afresh.
      const bool goesOn =
          held && (recNum < run.first ? run.first - recNum <= run.slots : recNum - (run.first + run.count) < run.slots);
      run.slots = goesOn ? std::min(2 * run.slots, kMostSlots) : kFirstSlots;
      // Forward runs start at the record asked for, backward runs end there.
      const bool backward = goesOn && recNum < run.first;
      run.count = 0;
      if (n == 0) n = db->numRecs();
      if (recNum > n) return db->readSlot(recNum, image);
      const unsigned long from = !backward ? recNum : recNum > run.slots ? recNum - run.slots + 1 : 1;
      const unsigned long count = std::min(run.slots, n - from + 1);
      // Grown only: the room a growth adds is zeroed, and runs change length.
      if (run.images.size() < count * KLVVDB_SLOT_SIZE) run.images.resize(count * KLVVDB_SLOT_SIZE);
      run.stamp.take(db, step, values_);
      if (db->readSlots(from, count, run.images.data()) != RC_OK) return db->readSlot(recNum, image);
      run.first = from;
      run.count = count;
    }
    std::memcpy(image, run.images.data() + (recNum - run.first) * KLVVDB_SLOT_SIZE, KLVVDB_SLOT_SIZE);
    return RC_OK;
  }

  // The body a slot names: bytes and length, valid until the next call.
  // ordered: the walk is in record order (else it follows an index).
  int body(KLVVDb* db, const LockStep& step, const unsigned char* image, unsigned long* knownSize,
           const unsigned char*& bytes, unsigned long& length, bool ordered) {
    const unsigned long offset = KLVSlot::offset(image);
    length = KLVSlot::length(image);
    bytes = nullptr;
    const bool held = bodiesLength_ != 0 && bodyStamp_.holds(db, step, values_);
    if (length && held && offset >= start_ && offset + length <= start_ + bodiesLength_) {
      bytes = bodies_.data() + (offset - start_);
      lastInRun_ = true;
      return RC_OK;
    }
    if (length == 0) return RC_OK;   // lies nowhere
    // A body far from the run (saved again at the end of the file, say) is read
    // alone: the run goes on serving the bodies around it. When the body
    // before was far from it too, the walk has left the run (or began
    // elsewhere): a new run starts at this body.
    const unsigned long end = start_ + bodiesLength_;
    const bool far = held && (offset < start_ ? start_ - offset > runBytes_ : offset >= end && offset - end > runBytes_);
    if (far && lastInRun_) {
      lastInRun_ = false;
      const int rc = db->readBodyBytes(image, alone_, knownSize);
      bytes = alone_.data();
      return rc;
    }
    const bool goesOn = held && !far;
    const bool backward = goesOn && offset < start_;
    lastInRun_ = true;
    const unsigned long most = ordered ? kMostBytes : kMostIndexBytes;
    runBytes_ = goesOn ? std::min(2 * runBytes_, most) : kFirstBytes;
    // Room for the longest run at once: a room grown with its runs would
    // leave each smaller one behind, and every page of fresh memory the
    // runs touch costs a fault.
    if (bodies_.capacity() < most) bodies_.reserve(most);
    bodyStamp_.take(db, step, values_);
    if (db->readBodyRun(image, runBytes_, backward, bodies_, start_, bodiesLength_, knownSize) != RC_OK) {
      // The file may be shorter than a size it had (a save taken back cut it):
      // the body alone decides.
      bodyStamp_.clear();
      bodiesLength_ = 0;
      const int rc = db->readBodyBytes(image, alone_, knownSize);
      bytes = alone_.data();
      return rc;
    }
    bytes = bodies_.data() + (offset - start_);
    return RC_OK;
  }

  // The body a slot names in place, in the body file's mapping: a walk whose
  // search tests the stored bytes never copies the bodies it passes over, and
  // one through an index copies only the bodies it takes. null when none is
  // lent; the body is then read as body() reads it. The bytes are the file's
  // own, which a write may change while they are read: they hold only when
  // placesRight() after the reading.
  const unsigned char* bodyInPlace(KLVVDb* db, const LockStep& step, const unsigned char* image) {
    const unsigned long offset = KLVSlot::offset(image), length = KLVSlot::length(image);
    if (length == 0 || offset < KLVDB_HEADER_SIZE) return nullptr;
    const bool held = places_.lent() && placesStamp_.holds(db, step, values_);
    if (held && places_.covers(offset, length)) return places_.at(offset);
    const std::uint64_t table = db->filesIdentity();
    if (refusedStep_ == step.id() && refusedTable_ == table) return nullptr;
    placesStamp_.take(db, step, values_);
    if (db->bodyFile.lendPlaces(offset, length, places_) && places_.covers(offset, length)) return places_.at(offset);
    // Not asked again under this step: its bodies are read as body() reads them.
    places_.clear();
    refusedStep_ = step.id();
    refusedTable_ = table;
    return nullptr;
  }
  bool placesRight() const { return places_.right(); }
  // After a change met in the window: its bytes, and the run's, are read anew.
  void dropPlaces() {
    places_.clear();
    placesStamp_.clear();
    bodyStamp_.clear();
    bodiesLength_ = 0;
  }
  // Whether a walk through an index reads recNum from the runs: while it goes
  // through neighbouring records (a type's records, in number order), not while
  // it jumps about the table (names in alphabetical order), where a run would
  // be read for every record. The walk may go on in two places by turns (names
  // whose order takes one record of a short key, then a stretch of longer
  // ones, far apart in the table): each place has a slot run of its own, and a
  // record near neither takes the place of the one used longer ago.
  bool near(KLVVDb* db, unsigned long recNum) {
    const std::uint64_t table = db->filesIdentity();
    if (table != lastTable_)
      for (SlotRun& run : slotRuns_) run.last = 0;
    lastTable_ = table;
    for (int k : {at_, 1 - at_}) {
      SlotRun& run = slotRuns_[k];
      const unsigned long gap = recNum > run.last ? recNum - run.last : run.last - recNum;
      if (run.last == 0 || gap > kNearSlots) continue;
      at_ = k;
      run.last = recNum;
      return true;
    }
    at_ = 1 - at_;
    slotRuns_[at_].last = recNum;
    return false;
  }
  // Room for a record read alone, or for a body lent in place to be decoded,
  // kept from one record to the next.
  std::vector<unsigned char>& aloneRoom() { return single_; }

  bool busy = false;

private:
  static constexpr unsigned long kNearSlots = 8;
  KLVFilePlaces places_;
  RunStamp placesStamp_;
  std::uint64_t refusedStep_ = 0, refusedTable_ = 0;
  std::uint64_t lastTable_ = 0;
  std::vector<unsigned char> single_;
  StepValues values_;
  // A run of slots read at once, from first on, and the last record an index
  // walk took near it.
  struct SlotRun {
    RunStamp stamp;
    unsigned long first = 0, count = 0, slots = kFirstSlots, last = 0;
    std::vector<unsigned char> images;
  };
  SlotRun slotRuns_[2];
  int at_ = 0;   // the slot run in use
  RunStamp bodyStamp_;
  unsigned long start_ = 0, runBytes_ = kFirstBytes;
  bool lastInRun_ = true;   // the last body handed out came from the run
  KLVReadRoom bodies_;   // the run in its first bodiesLength_ bytes
  unsigned long bodiesLength_ = 0;
  std::vector<unsigned char> alone_;
};

// The thread's runs for one walk; a walk started while another one is under
// way on the thread (from a record's constructor, say) has runs of its own,
// so that the bytes the other one is decoding stay where they are.
class RunsLease {
public:
  RunsLease() {
    if (shared_.busy) {
      own_ = std::make_unique<RecordRuns>();
      runs_ = own_.get();
    }
    runs_->busy = true;
  }
  ~RunsLease() { runs_->busy = false; }
  RunsLease(const RunsLease&) = delete;
  RunsLease& operator=(const RunsLease&) = delete;
  RecordRuns* get() { return runs_; }

private:
  static thread_local RecordRuns shared_;
  std::unique_ptr<RecordRuns> own_;
  RecordRuns* runs_ = &shared_;
};
thread_local RecordRuns RunsLease::shared_;

// The room of a record read alone outside a walk: the thread's, kept from one
// read to the next, so that a load takes no heap block for its body. A read
// inside another one's (a definition loaded while the outer record's object
// is made, before its bytes are decoded) finds it taken and uses its own. A
// room grown by an unusually long body is not kept.
class AloneRoom {
public:
  explicit AloneRoom(std::vector<unsigned char>& own) {
    Kept& kept = keptRoom();
    if (kept.taken) {
      bytes_ = &own;
      return;
    }
    kept.taken = true;
    bytes_ = &kept.bytes;
  }
  ~AloneRoom() {
    Kept& kept = keptRoom();
    if (bytes_ != &kept.bytes) return;
    kept.taken = false;
    if (kept.bytes.capacity() > kKeptLimit) std::vector<unsigned char>().swap(kept.bytes);
  }
  AloneRoom(const AloneRoom&) = delete;
  AloneRoom& operator=(const AloneRoom&) = delete;
  std::vector<unsigned char>& bytes() { return *bytes_; }

private:
  static constexpr size_t kKeptLimit = 64 * 1024;
  struct Kept {
    std::vector<unsigned char> bytes;
    bool taken = false;
  };
  static Kept& keptRoom() {
    thread_local Kept kept;
    return kept;
  }
  std::vector<unsigned char>* bytes_;
};

// What a find (the first or last record of a search) read alone last on the
// thread: scripts and imports find a record by a field and then take it into
// use by its number, and that read decodes these bytes again instead of
// reading them, while no run of writes began since the find read them (the
// table's write mark is the one they were read under). A take for use looks at
// the mark once more when it holds the record's lock: a save in between (of
// any user or thread) is seen there, and the record read again under the lock.
// Never while a write batch of the thread captures saves: those reach no mark.
// The bytes are those read from the file. The found object, once its caller
// let it go, may be taken whole instead of decoding them again, but only
// while its fields are sealed as the find handed it out (KLVRec::sealFields):
// its caller may have changed it. A take of another record, or of another
// open of the table, drops what is kept.
struct FoundRead {
  std::uint64_t identity = 0;   // KLVVDb::filesIdentity of the table; 0: nothing kept
  unsigned long recNum = 0;
  std::uint64_t mark = 0;
  std::uint64_t seal = 0;       // the found object's seal; 0: none
  unsigned char image[KLVVDB_SLOT_SIZE] = {};
  std::vector<unsigned char> body;
};
thread_local FoundRead foundRead;
constexpr size_t kFoundReadLimit = 64 * 1024;   // a longer body is not kept
thread_local unsigned long sealedTakeCount = 0;

class VariableSource final : public RecordSource {
public:
  explicit VariableSource(KLVVDbRec* self) : self_(self) {}
  // Slots and bodies from the runs of a walk in record order (n: the last
  // record; 0 when the runs are to ask).
  // ordered: the walk is in record order; else it follows an index, and uses
  // the runs only while it goes through neighbouring records.
  // inPlace: the bodies may be read where they lie in the body file's mapping,
  // when it lends it, by a walk that tests the stored bytes (testStored) and by
  // one through an index, which copies each body it takes alone.
  void useRuns(RecordRuns* runs, const LockStep* step, unsigned long n, bool ordered, bool inPlace = false) {
    runs_ = runs;
    step_ = step;
    n_ = n;
    ordered_ = ordered;
    inPlace_ = inPlace;
  }
  // A search that tests the stored bytes before a record is decoded.
  void testStored(KLVDbSearch* search) { tester_ = search; }
  // Whether the records read alone are kept for a take by number that follows
  // (FoundRead): those of a find.
  void keepFound(bool keep) { keepFound_ = keep; }
  bool testsStored() const { return tester_ != nullptr; }
  // Once the record read last is locked for use: whether the bytes it was
  // decoded from (a find's, or its own read's) are still the table's, no run
  // of writes having begun since the mark they were read under. Read without
  // a mark, in files other users share: not known, so no.
  bool readStillStored() const {
    if (readMark_ == 0) return !readShared_;
    return static_cast<KLVVDb*>(self_->db)->quietSince(readMark_);
  }
  KLVRec* makeEmpty(unsigned long extra, unsigned int flags) override { return self_->makeRecordOfType(extra, flags); }
  // Before a record read is handed out: the find's object is sealed when it
  // holds what the find's kept bytes decode to.
  void handingOut(KLVRec* rec) {
    if (foundMade_) sealFound(rec);
  }
  Read read(unsigned long recNum, unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec* reuse,
            KLVRec*& rec) override {
    auto* db = static_cast<KLVVDb*>(self_->db);
    unsigned char image[KLVVDB_SLOT_SIZE];
    takenMark_ = 0;
    foundMade_ = nullptr;
    readShared_ = SharedMode(db->file);
    if (runs_ && (ordered_ || runs_->near(db, recNum))) {
      readMark_ = step_->mark();
      if (runs_->slot(db, *step_, recNum, n_, image) != RC_OK) return Read::giveUp;
      // The slot tells whether the record is deleted before any object is made.
      if ((KLVSlot::status(image) & RECFLAG_DELETED) && !acceptDeleted(flags)) return Read::skipped;
      if (inPlace_ && (tester_ || !ordered_)) {
        if (const unsigned char* inPlace = runs_->bodyInPlace(db, *step_, image)) {
          Read got = Read::none;
          if (decodeInPlace(recNum, image, inPlace, flags, reuse, rec, got)) return got;
          runs_->dropPlaces();
        }
      }
      const unsigned char* bytes = nullptr;
      unsigned long length = 0;
      if (runs_->body(db, *step_, image, &bodySize_, bytes, length, ordered_) != RC_OK) return Read::giveUp;
      return decode(recNum, image, bytes, length, flags, reuse, rec);
    }
    if (runs_) return readAlone(runs_->aloneRoom(), image, recNum, flags, acceptDeleted, reuse, rec);
    return readInThreadRoom(recNum, flags, acceptDeleted, reuse, rec);
  }

private:
  // Read alone, the slot and its body are read together; the question about
  // a deleted record comes after, when no lock is held. Apart from the read
  // from a walk's runs, which every step of a walk makes.
  [[gnu::always_inline]] Read readAlone(std::vector<unsigned char>& body, unsigned char* image, unsigned long recNum,
                                       unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec* reuse,
                                       KLVRec*& rec) {
    auto* db = static_cast<KLVVDb*>(self_->db);
    // A record loaded for use, or taken alone by its number, is mostly saved
    // next: the save may take these bytes when nobody has written the table
    // since the mark. A walk's records are not kept: few of them are saved.
    std::uint64_t mark = 0;
    const bool quiet = db->writesQuiet(mark) && mark != 0;
    const bool keep = quiet && ((flags & DBFLAG_USE) || !runs_);
    takenMark_ = 0;
    bool forTake = false;
    std::uint64_t seal = 0;
    if (!(quiet && takeFound(db, recNum, mark, image, body, takenMark_, seal))) {
      if (db->readSlotAndBodyBytes(recNum, image, body, &bodySize_) != RC_OK) return Read::giveUp;
      forTake = quiet && keepFound_;
      // The last find's go now: a load the decoding makes does not take them.
      if (forTake) foundRead.identity = 0;
    }
    if ((KLVSlot::status(image) & RECFLAG_DELETED) && !acceptDeleted(flags)) return Read::skipped;
    Read got = Read::ok;
    if (!seal || !(rec = takeSealed(recNum, image, body, seal)))
      got = decode(recNum, image, body.data(), body.size(), flags, reuse, rec);
    // Kept once decoded: the bytes change hands rather than being copied (but
    // for a save and a take both, which are given a copy), and a load the
    // decoding makes (of a definition) does not take their place.
    if (forTake) {
      putFound(db, recNum, mark, image, body, !(keep && got == Read::ok));
      // An object of the caller's (one a walk hands back) is not sealed: the
      // caller may hold its sub-records still. Nor is one found for use: its
      // caller changes it and saves it, rather than take it by number next.
      if (got == Read::ok && rec != reuse && !(flags & DBFLAG_USE)) foundMade_ = rec;
    }
    readMark_ = quiet ? (takenMark_ ? takenMark_ : mark) : 0;
    if (keep && got == Read::ok) KLVKeepLoadedForSave(db, recNum, readMark_, image, body);
    return got;
  }
  [[gnu::noinline]] void sealFound(KLVRec* rec) {
    FoundRead& found = foundRead;
    if (rec == foundMade_ && found.identity != 0 && found.recNum == rec->recNum) found.seal = rec->sealFields();
    foundMade_ = nullptr;
  }
  // The find's bytes of recNum into image and body (which takes them, and
  // leaves the find's room the bytes body held), when they were read under
  // mark, which is the table's mark still; once. readUnder: that mark; seal:
  // the found object's seal (0: none). Dropped when they do not fit.
  static bool takeFound(KLVVDb* db, unsigned long recNum, std::uint64_t mark, unsigned char* image,
                        std::vector<unsigned char>& body, std::uint64_t& readUnder, std::uint64_t& seal) {
    FoundRead& found = foundRead;
    if (found.identity == 0) return false;
    const bool fits = found.recNum == recNum && found.mark == mark && found.identity == db->filesIdentity() &&
                      !KLVWriteBatch::capturing();
    found.identity = 0;
    if (!fits) return false;
    readUnder = found.mark;
    seal = found.seal;
    std::memcpy(image, found.image, KLVVDB_SLOT_SIZE);
    body.swap(found.body);
    return true;
  }
  // The found object whose seal is seal, let go of by its caller, in place of
  // decoding the bytes it was read from again: as decoded from them then,
  // nothing having changed them since. null when it cannot be had.
  KLVVDbRec* takeSealed(unsigned long recNum, const unsigned char* image, const std::vector<unsigned char>& body,
                        std::uint64_t seal) {
    KLVVDbRec* whole = self_->takeSealedRecord(KLVSlot::type(image), seal, body.data(), body.size());
    if (!whole) return nullptr;
    whole->db = self_->db;
    whole->loadSlotOnly(recNum, image);
    ++sealedTakeCount;
    return whole;
  }
  // hand: the bytes change hands (body is left holding the room before), else copied.
  static void putFound(KLVVDb* db, unsigned long recNum, std::uint64_t mark, const unsigned char* image,
                       std::vector<unsigned char>& body, bool hand) {
    FoundRead& found = foundRead;
    found.identity = 0;
    if (body.size() > kFoundReadLimit || KLVWriteBatch::capturing()) return;
    found.recNum = recNum;
    found.mark = mark;
    found.seal = 0;
    std::memcpy(found.image, image, KLVVDB_SLOT_SIZE);
    if (hand) found.body.swap(body);
    else found.body.assign(body.begin(), body.end());
    found.identity = db->filesIdentity();
  }
  // Outside a walk, into the thread's room.
  [[gnu::noinline]] Read readInThreadRoom(unsigned long recNum, unsigned int flags,
                                          bool (*acceptDeleted)(unsigned int), KLVRec* reuse, KLVRec*& rec) {
    AloneRoom room(body_);
    unsigned char image[KLVVDB_SLOT_SIZE];
    return readAlone(room.bytes(), image, recNum, flags, acceptDeleted, reuse, rec);
  }

  // The record of a slot and its body: passed over when the search's test of
  // the stored bytes rules it out, else decoded; in line, as a walk comes here
  // for every record it tests.
  [[gnu::always_inline]] Read decode(unsigned long recNum, const unsigned char* image, const unsigned char* bytes,
                                     unsigned long length, unsigned int flags, KLVRec* reuse, KLVRec*& rec) {
    if (tester_ && !tester_->mayMatchStored(self_, KLVSlot::type(image), KLVSlot::status(image), bytes, length))
      return Read::skipped;
    return build(recNum, image, bytes, length, flags, reuse, rec);
  }
  // The same for a body lent in place: tested there (when the walk tests the
  // stored bytes), copied out only when it may match, and decoded from the copy
  // (a write may change the file's bytes while they are decoded). false when the
  // file changed meanwhile: what was read is void, and the body is to be read again.
  [[gnu::always_inline]] bool decodeInPlace(unsigned long recNum, const unsigned char* image,
                                            const unsigned char* bytes, unsigned int flags, KLVRec* reuse,
                                            KLVRec*& rec, Read& got) {
    const unsigned long length = KLVSlot::length(image);
    if (tester_ && !tester_->mayMatchStored(self_, KLVSlot::type(image), KLVSlot::status(image), bytes, length)) {
      got = Read::skipped;
      return runs_->placesRight();
    }
    std::vector<unsigned char>& copy = runs_->aloneRoom();
    copy.assign(bytes, bytes + length);
    if (!runs_->placesRight()) return false;
    got = build(recNum, image, copy.data(), length, flags, reuse, rec);
    return true;
  }
  // The record of a slot and its body, decoded.
  Read build(unsigned long recNum, const unsigned char* image, const unsigned char* bytes, unsigned long length,
             unsigned int flags, KLVRec* reuse, KLVRec*& rec) {
    KLVVDbRec* made = make(image, flags, reuse);
    if (!made) return Read::giveUp;
    if (made->loadFromBytes(recNum, image, bytes, length) != RC_OK) return dropMade(made, reuse);
    rec = made;
    return Read::ok;
  }
  // The object that takes a record of the slot's type: reuse when it may, else
  // a new one; null when none can be had.
  KLVVDbRec* make(const unsigned char* image, unsigned int flags, KLVRec* reuse) {
    auto* db = static_cast<KLVVDb*>(self_->db);
    auto* again = KLVCachedCast<KLVVDbRec>(reuse);
    KLVRec* made = again && again->db == db && !again->saveHooks && !(again->ramFlags & RECFLAG_INUSE) &&
                           again->reusableFor(KLVSlot::type(image))
                       ? again
                       : self_->makeRecordOfType(KLVSlot::type(image), flags | DBFLAG_FOR_READ);
    if (Unusable(made)) {
      if (made != reuse) delete made;
      return nullptr;
    }
    if (made == reuse) made->ramFlags = 0;
    // A record belongs to the table it was read from, whatever table its
    // type's definition names: a save goes back there.
    auto* record = static_cast<KLVVDbRec*>(made);
    record->db = db;
    return record;
  }
  static Read dropMade(KLVVDbRec* made, KLVRec* reuse) {
    if (made != reuse) delete made;
    return Read::giveUp;
  }

  KLVVDbRec* self_;
  RecordRuns* runs_ = nullptr;
  bool ordered_ = true;
  const LockStep* step_ = nullptr;
  unsigned long n_ = 0;
  KLVDbSearch* tester_ = nullptr;
  bool inPlace_ = false;
  bool keepFound_ = false;
  std::uint64_t takenMark_ = 0;   // the mark of the find's bytes the last read took; 0: none taken
  KLVRec* foundMade_ = nullptr;   // the object the last read decoded the bytes it kept for a take into
  std::uint64_t readMark_ = 0;    // the mark the last read's bytes were read under; 0: none known
  bool readShared_ = false;       // the last read was of files other users share
  std::vector<unsigned char> body_;
  unsigned long bodySize_ = 0;   // the body file's size as last seen
};

// The next record number of a walk through the search's list, by position: a
// number that occurs twice cannot send the walk round in a circle.
unsigned long ListStep(KLVDbSearch* search, int state, unsigned long recNum, int& position) {
  KLVIntArray& list = search->recNumList;
  const int count = list.numItems;
  if (count == 0) return 0;
  if (state == DBCMD_FIRST) {
    position = 1;
  } else if (state == DBCMD_LAST) {
    position = count;
  } else {
    // Where the walk stands: the remembered position while it still names recNum,
    // else recNum's first occurrence.
    if (position < 1 || position > count || static_cast<unsigned long>(list[position - 1]) != recNum) {
      position = 0;
      for (int i = 1; i <= count && !position; ++i)
        if (static_cast<unsigned long>(list[i - 1]) == recNum) position = i;
      if (!position) return 0;
    }
    position += state == DBCMD_NEXT ? 1 : -1;
    if (position < 1 || position > count) return 0;
  }
  return static_cast<uint32_t>(list[position - 1]);
}

// Whether an index entry's pointer names record recNum's slot of the table:
// one off the slots' grid or beyond the last slot is damage.
bool NamesASlot(KLVDb* db, unsigned long recNum, unsigned long pointer) {
  return db->slotOffset(recNum) == pointer && db->holdsRecord(recNum);
}

// The records an index walk's step meets in a kept leaf, read there as the
// walk reads them: one the walk passes over (deleted, or ruled out by the
// search's test of its stored bytes) is done with there, and the lock step
// goes on to the next, without a whole index step for each. Any other
// record, or a lock step that does not go on, ends the index step at that
// entry; the walk takes what was read, or what the lock step said, from here.
class LeafPass final : public KLVLeafPassOver {
public:
  LeafPass(KLVDb* db, LockStep& step, KLVDbSearch* search, VariableSource& variable, unsigned int flags,
           KLVRec* reuse)
      : db_(db), step_(step), search_(search), variable_(variable), flags_(flags), reuse_(reuse) {}

  // Before each index step, from the record the walk stands at.
  void start(unsigned long recNum) {
    recNum_ = recNum;
    read_ = false;
    next_ = LockStep::Next::go;
  }
  bool passOver(const INDEX_ENTRY_E& candidate) override {
    const unsigned long at = candidate.pointer();
    const unsigned long recNum = db_->recSize && db_->slotOffset(recNum_ + 1) == at ? recNum_ + 1 : db_->recNumAt(at);
    // An entry off the slots' grid, or beyond the last slot, is the walk's to meet as damage.
    if (!NamesASlot(db_, recNum, at)) return false;
    got_ = variable_.read(recNum, flags_, AcceptDeleted, reuse_, rec_);
    if (got_ != Read::skipped) {
      read_ = true;
      return false;
    }
    recNum_ = recNum;
    next_ = step_.next();
    if (next_ != LockStep::Next::go) return false;
    search_->walkCover = step_.standing();
    search_->walkStep = step_.id();
    return true;
  }
  // What the lock step said after the last record passed over.
  LockStep::Next next() const { return next_; }
  // Whether the entry the index step ended at was read here, and what came of it.
  bool read(Read& got, KLVRec*& rec) const {
    if (!read_) return false;
    got = got_;
    rec = rec_;
    return true;
  }

private:
  KLVDb* db_;
  LockStep& step_;
  KLVDbSearch* search_;
  VariableSource& variable_;
  unsigned int flags_;
  KLVRec* reuse_;
  unsigned long recNum_ = 0;
  bool read_ = false;
  Read got_ = Read::none;
  KLVRec* rec_ = nullptr;
  LockStep::Next next_ = LockStep::Next::go;
};

// One try of a navigation (Navigate); unlocked: its steps may go without the
// lock. stale: what it read without the lock is void, nothing was handed out
// and the caller tries again under the lock.
template <class None, class GiveUp, class HandOut>
KLVRec* Walk(KLVDbRec* self, RecordSource& source, int cmd, unsigned long asked, unsigned long walkedFrom,
             KLVRec*& passed, unsigned int flags, KLVSearch* search, KLVDbSearch* dbSearch,
             VariableSource* variable, bool unlocked, bool& stale, None& none, GiveUp& giveUp, HandOut& handOut) {
  KLVDb* db = self->db;
  int state = cmd;
  unsigned long recNum = asked;
  if (search && state != DBCMD_RECNUM && search->pinnedRecNum) {
    if (state == DBCMD_NEXT || state == DBCMD_PREV) return none();
    state = DBCMD_RECNUM;
    recNum = search->pinnedRecNum;
  }
  const bool byNumber = state == DBCMD_RECNUM;
  const bool indexed = dbSearch && dbSearch->usesIndex() && !byNumber;
  // A record read by number, or named by an index entry, needs only to exist;
  // other walks need the last number.
  const unsigned long n = byNumber || indexed ? 0 : db->numRecs();
  const bool listed = !indexed && !byNumber && dbSearch && (search->options & SEARCH_USE_RECNUM_LIST);
  if (indexed) dbSearch->restorePosition();
  else if (!byNumber) recNum = walkedFrom;
  int listPosition = listed ? dbSearch->listPosition : 0;

  // Walks read under lock steps; a record read by number, or a walk that may ask
  // the user about a deleted record, keeps the locks of each transfer.
  const bool stepped = !byNumber && !(flags & DBFLAG_ASK_DELETED);
  // The record passed in may take the next record when it is deleted whatever
  // comes.
  KLVRec* reuse = passed && passed != self && (flags & DBFLAG_DELETE_PASSED) && !(flags & DBFLAG_KEEP_PASSED) &&
                          !byNumber
                      ? passed
                      : nullptr;
  auto drop = [&](KLVRec* rec) {
    if (rec != reuse) delete rec;
  };
  LockStep step(db, stepped ? LockStep::coverFor(db, dbSearch, indexed) : nullptr, unlocked);
  // What was read without the lock is void: the caller starts again.
  auto restart = [&](KLVRec* rec) -> KLVRec* {
    if (rec) drop(rec);
    stale = true;
    return nullptr;
  };
  std::optional<RunsLease> runs;
  // A try starts clean: what an earlier try set up went with it.
  if (variable) {
    variable->useRuns(nullptr, nullptr, 0, true);
    variable->testStored(nullptr);
    variable->keepFound(!byNumber && (state == DBCMD_FIRST || state == DBCMD_LAST));
  }
  // Slots and bodies are read in runs where nobody else writes, or under the
  // lock steps.
  if (variable && stepped && !listed && (step.covers() || !SharedMode(db->file))) {
    runs.emplace();
    // Not in place while a write batch of the thread captures saves: the file
    // lacks what it holds, which the thread's reads see.
    variable->useRuns(runs->get(), &step, n, !indexed, !KLVWriteBatch::capturing());
  }
  if (variable && !byNumber && dbSearch && dbSearch->prepareStoredTest()) variable->testStored(dbSearch);
  // An index walk whose records are mostly ruled out on their bytes passes
  // them over within the index's kept leaves.
  std::optional<LeafPass> leafPass;
  if (indexed && stepped && variable && variable->testsStored())
    leafPass.emplace(db, step, dbSearch, *variable, flags, reuse);

  // Damage met in the index: it is rebuilt from the records (once), and the
  // search goes on from where it stood in the rebuilt index rather than stop
  // short or pass records over unseen. false when it cannot go on.
  bool rebuilt = false;
  INDEX_ENTRY_E from;   // where the walk stood before its last move
  auto rebuildAndGoOn = [&] {
    if (rebuilt) return false;
    rebuilt = true;
    step.end();
    dbSearch->curEntry = from;
    return RebuildDamagedIndex(db, unsigned(dbSearch->indexNum) - 1, self) == RC_OK;
  };
  for (;;) {
    switch (step.next()) {
      case LockStep::Next::go: break;
      case LockStep::Next::refused: return indexed ? none() : giveUp();
      case LockStep::Next::stale: return restart(nullptr);
    }
    if (dbSearch) dbSearch->setPositioned(0);
    if (indexed) {
      if (!rebuilt) IndexCopyEntry(from, dbSearch->curEntry, dbSearch->entryLen);
      dbSearch->walkCover = step.standing();
      dbSearch->walkStep = step.id();
      if (leafPass && !rebuilt) {
        leafPass->start(recNum);
        dbSearch->walkPassOver = &*leafPass;
      }
      const int moved = dbSearch->moveInIndex(state, db, recNum);
      dbSearch->walkCover = nullptr;
      dbSearch->walkStep = 0;
      dbSearch->walkPassOver = nullptr;
      if (leafPass) {
        switch (leafPass->next()) {
          case LockStep::Next::go: break;
          case LockStep::Next::refused: return none();
          case LockStep::Next::stale: return restart(nullptr);
        }
      }
      if (moved != RC_FOUND) {
        // Only what was read under the lock counts as damage; the end of the
        // range read without it holds as a record found does, when no run of
        // writes began meanwhile (as the end of a walk in record order).
        if (step.unlocked()) return moved == RC_NOT_FOUND && step.confirm() ? none() : restart(nullptr);
        if ((moved == RC_READ_FAILED || moved == RC_QUICKLIST_ENTRY) && rebuildAndGoOn()) continue;
        return none();
      }
    } else if (listed) {
      recNum = ListStep(dbSearch, state, recNum, listPosition);
    } else if (state == DBCMD_FIRST) {
      recNum = 1;
    } else if (state == DBCMD_LAST) {
      recNum = n;
    } else if (state == DBCMD_NEXT) {
      ++recNum;
    } else if (state == DBCMD_PREV) {
      recNum = recNum ? recNum - 1 : 0;
    }
    KLVRec* rec = nullptr;
    Read got = Read::none;
    // The record the index step ended at may have been read in the leaf already.
    if (!leafPass || rebuilt || !leafPass->read(got, rec)) {
      // An index entry names a slot of the table: one off the slots' grid or
      // beyond the last slot (looked at afresh: another user may have added it)
      // is damage, met as the walk meets a damaged block.
      if (indexed && !rebuilt &&
          !NamesASlot(db, recNum, dbSearch->curEntry.pointer())) {
        if (step.unlocked()) return restart(nullptr);
        if (rebuildAndGoOn()) continue;
        return none();
      }
      // (An index entry's record was looked for above, unless the index was rebuilt.)
      const bool beyond = byNumber  ? !db->holdsRecord(recNum)
                          : indexed ? rebuilt && !db->holdsRecord(recNum)
                                    : recNum == 0 || recNum > n;
      if (beyond) return step.confirm() ? none() : restart(nullptr);

      // A table of variable slots is its own source: each record read without a virtual call.
      got = variable ? variable->read(recNum, flags, AcceptDeleted, reuse, rec)
                     : source.read(recNum, flags, AcceptDeleted, reuse, rec);
    }
    if ((got == Read::giveUp || got == Read::none) && !step.confirm()) return restart(nullptr);
    if (got == Read::giveUp) return giveUp();
    if (got == Read::none) return none();
    if (got == Read::ok && !byNumber && search) {
      // RC_READ_FAILED: the entry does not fit the record read through it.
      const int match = search->compareToRec(rec, dbSearch ? dbSearch->currentEntry() : nullptr);
      if (match == RC_READ_FAILED && indexed && !rebuilt) {
        if (step.unlocked()) return restart(rec);
        drop(rec);
        if (rebuildAndGoOn()) continue;
        return none();
      }
      if (match == RC_NO_MATCH || match == RC_READ_FAILED) {
        drop(rec);
        got = Read::skipped;
      }
    }
    if (got == Read::skipped) {
      if (byNumber) return none();
      if (state == DBCMD_FIRST) state = DBCMD_NEXT;
      else if (state == DBCMD_LAST) state = DBCMD_PREV;
      continue;
    }
    if (!step.confirm()) return restart(rec);
    step.end();

    if (dbSearch && !(flags & DBFLAG_KEEP_POSITION)) {
      if (dbSearch->usesIndex()) {
        if (byNumber) dbSearch->setCurIndexEntryFromRec(static_cast<KLVDbRec*>(rec), 1);
        else dbSearch->savePosition();
      }
      if (listed) dbSearch->listPosition = listPosition;
      else if (byNumber) dbSearch->listPosition = 0;
    }
    if (flags & DBFLAG_USE) {
      if (passed && passed->recNum == rec->recNum && passed->isInUse()) {
        // The caller's record holds the slot already: its lock passes to the new object.
        passed->ramFlags &= static_cast<unsigned short>(~RECFLAG_INUSE);
        rec->ramFlags |= RECFLAG_INUSE;
      } else {
        const unsigned long waitsBefore = KLVFile::threadLockWaits();
        if (anyBeforeUse.load(std::memory_order_relaxed) && ::beforeUse) std::exchange(::beforeUse, nullptr)();
        if (rec->use() != RC_OK) {
          if (rec == passed) passed = nullptr;   // deleted here; nothing left to give up
          delete rec;
          return giveUp();
        }
        // The record was read before its slot was locked; a save that held the
        // slot while this user waited has changed it: it is read again under the
        // lock, so that the user never goes on from what that save replaced.
        KLVRec* fresh = nullptr;
        if (variable) variable->testStored(nullptr);   // taken whatever it holds now
        if (KLVFile::threadLockWaits() != waitsBefore && (rec->ramFlags & RECFLAG_INUSE) &&
            source.read(rec->recNum, flags | DBFLAG_ALLOW_DELETED, AcceptDeleted, nullptr, fresh) == Read::ok) {
          rec->ramFlags &= static_cast<unsigned short>(~RECFLAG_INUSE);   // its lock passes to the new object
          fresh->ramFlags |= RECFLAG_INUSE;
          if (rec == passed) passed = nullptr;
          delete rec;
          rec = fresh;
        } else if (variable && !variable->readStillStored()) {
          // Read (or decoded from a find's bytes) before a save that came and
          // went before the lock, which did not wait for it: the record as
          // stored now, read under the lock, as if read now.
          const Read again = source.read(rec->recNum, flags, AcceptDeleted, nullptr, fresh);
          if (again == Read::ok) {
            // The lock, or the user's choice to go on read-only, passes to the new object.
            fresh->ramFlags |= rec->ramFlags & (RECFLAG_INUSE | RECFLAG_READONLY);
            rec->ramFlags &= static_cast<unsigned short>(~RECFLAG_INUSE);
          } else {
            rec->unuse();
          }
          if (rec == passed) passed = nullptr;
          delete rec;
          // Deleted meanwhile (and not asked for so): none, as a read now finds it.
          if (again != Read::ok) return again == Read::skipped ? none() : giveUp();
          rec = fresh;
        }
      }
    }
    if (variable) variable->handingOut(rec);
    return handOut(rec);
  }
}

KLVRec* Navigate(KLVDbRec* self, RecordSource& source, int cmd, unsigned long recNum, KLVRec* passed,
                 unsigned int flags, KLVSearch* search, unsigned long extra, VariableSource* variable = nullptr) {
  // A bulk job that reads between its saves holds its batch no longer than
  // the batch's age: reads may go without a lock request.
  KLVBulkSaves::betweenSaves();
  KLVDb* db = self->db;
  if (!search && db) search = db->defaultSearch;
  auto* dbSearch = KLVCachedCast<KLVDbSearch>(search);

  if (dbSearch) {
    int result = RC_NOT_HANDLED;
    KLVRec* hooked = dbSearch->newRecHook(result, self, cmd, recNum, passed, flags, extra);
    if (result != RC_NOT_HANDLED) return hooked;
  }

  auto handOut = [&](KLVRec* rec) {
    if (passed && passed != rec && !(flags & DBFLAG_KEEP_PASSED)) delete passed;
    return rec;
  };
  auto giveUp = [&]() -> KLVRec* {
    if (passed && (flags & DBFLAG_DELETE_PASSED) && !(flags & DBFLAG_KEEP_PASSED)) delete passed;
    return nullptr;
  };
  auto newEmpty = [&]() -> KLVRec* {
    KLVRec* rec = source.makeEmpty(extra, flags);
    if (Unusable(rec)) {
      delete rec;
      return giveUp();
    }
    rec->recNum = 0;
    rec->init(DBCMD_NEW);
    if ((flags & DBFLAG_USE) && rec->use() != RC_OK) {
      delete rec;
      return giveUp();
    }
    return handOut(rec);
  };
  auto none = [&]() -> KLVRec* { return (flags & DBFLAG_NEW_WHEN_NONE) ? newEmpty() : giveUp(); };

  if (cmd == DBCMD_NEW || (cmd == DBCMD_RECNUM && recNum == 0)) return newEmpty();
  if (!db || cmd < DBCMD_FIRST || cmd > DBCMD_RECNUM) return none();

  if (search && cmd != DBCMD_RECNUM && search->pinnedRecNum && cmd != DBCMD_NEXT && cmd != DBCMD_PREV)
    flags |= DBFLAG_ASK_DELETED;
  const unsigned long walkedFrom = passed ? passed->recNum : self->recNum;
  const unsigned long asked = recNum;
  // A walk first goes without locks while nobody writes the table; when a run
  // of writes began meanwhile it starts again under them.
  for (bool unlocked = true;; unlocked = false) {
    bool stale = false;
    KLVRec* got = Walk(self, source, cmd, asked, walkedFrom, passed, flags, search, dbSearch, variable, unlocked, stale,
                       none, giveUp, handOut);
    if (!stale) return got;
  }
}

}  // namespace

unsigned long KLVDbTesting::sealedTakes() { return sealedTakeCount; }

void KLVDbTesting::beforeUse(std::function<void()> run) {
  if (run) anyBeforeUse.store(true, std::memory_order_relaxed);
  ::beforeUse = std::move(run);
}

KLVRec* KLVDbRec::newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                         unsigned long extra) {
  FixedSlotSource source(this, extra);
  return Navigate(this, source, cmd, recNum, passed, flags, search, extra);
}

KLVRec* KLVVDbRec::newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                          unsigned long extra) {
  VariableSource source(this);
  return Navigate(this, source, cmd, recNum, passed, flags, search, extra, &source);
}
