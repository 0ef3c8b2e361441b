// Record navigation of both record kinds (newRec): first, next, previous and
// last record in the order of a search (an index, a list of record numbers or
// record-number order), a new empty record, or the record with a number.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>
#include "klvdbsearch.h"
#include "klvdbstrings.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"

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
      : db_(db), tag_(tag), mayGoUnlocked_(mayGoUnlocked && tag) {}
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
    cover_ = std::make_unique<KLVFileReadCover>(&db_->file);
    heldOn(&tag_->file);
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
      ++generation_;
      return;
    }
    if (!held_) return;
    notHeld();
    cover_.reset();
    tag_->file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
    held_ = false;
    ++generation_;
  }
  bool covers() const { return tag_ != nullptr; }
  bool unlocked() const { return unlocked_; }
  // Changes with every lock given up: what was read under one step is not
  // trusted under the next. Without a step (one user) it never changes.
  unsigned int generation() const { return generation_; }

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
  void goUnlocked() {
    unlocked_ = true;
    records_ = 1;
    fileReads_ = KLVFile::threadFileReads();
    cover_ = std::make_unique<KLVFileReadCover>(&db_->file);
    unlockedReads_ = std::make_unique<KLVFileUnlockedReads>(&tag_->file);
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
  unsigned int generation_ = 0;
  std::unique_ptr<KLVFileReadCover> cover_;
  std::unique_ptr<KLVFileUnlockedReads> unlockedReads_;
};

bool AcceptDeleted(unsigned int flags) {
  if (flags & DBFLAG_ALLOW_DELETED) return true;
  if (!(flags & DBFLAG_ASK_DELETED)) return false;
  KLVProgram* program = KLVDbProgram();
  return KLVMsg::userMsg(DBSTR_RECORD_DELETED, KLVStyle::question, program ? program->getMainWindow() : nullptr) ==
         IMessageBox::yes;
}

bool Unusable(KLVRec* rec) { return !rec || (rec->ramFlags & RECFLAG_DISCARD); }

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

// Slots of a walk in record-number order, read in runs of kRun: valid for the
// lock step they were read under.
class SlotRun {
public:
  static constexpr unsigned long kRun = 64;

  SlotRun(KLVVDb* db, const LockStep& step, unsigned long numRecs, bool bulk)
      : db_(db), step_(step), n_(numRecs), bulk_(bulk && !db->uses8BitTypes) {}

  int get(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE]) {
    if (!bulk_) return db_->readSlot(recNum, image);
    if (count_ == 0 || generation_ != step_.generation() || recNum < first_ || recNum >= first_ + count_) {
      // Forward runs start at the record asked for, backward runs end there.
      unsigned long from = recNum >= first_ || count_ == 0 ? recNum : (recNum > kRun ? recNum - kRun + 1 : 1);
      unsigned long count = std::min(kRun, n_ - from + 1);
      count_ = 0;
      if (recNum > n_ || db_->readSlots(from, count, images_) != RC_OK) return db_->readSlot(recNum, image);
      first_ = from;
      count_ = count;
      generation_ = step_.generation();
    }
    std::memcpy(image, images_ + (recNum - first_) * KLVVDB_SLOT_SIZE, KLVVDB_SLOT_SIZE);
    return RC_OK;
  }

private:
  KLVVDb* db_;
  const LockStep& step_;
  unsigned long n_;
  bool bulk_;
  unsigned long first_ = 0, count_ = 0;
  unsigned int generation_ = 0;
  unsigned char images_[kRun * KLVVDB_SLOT_SIZE];
};

class VariableSource : public RecordSource {
public:
  explicit VariableSource(KLVVDbRec* self) : self_(self) {}
  void useSlots(SlotRun* run) { slots_ = run; }
  // A search that tests the stored bytes before a record is decoded.
  void testStored(KLVDbSearch* search) { tester_ = search; }
  KLVRec* makeEmpty(unsigned long extra, unsigned int flags) override { return self_->makeRecordOfType(extra, flags); }
  Read read(unsigned long recNum, unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec* reuse,
            KLVRec*& rec) override {
    auto* db = static_cast<KLVVDb*>(self_->db);
    unsigned char image[KLVVDB_SLOT_SIZE];
    if (slots_) {
      if (slots_->get(recNum, image) != RC_OK) return Read::giveUp;
      // The slot tells whether the record is deleted before any object is made.
      if ((KLVSlot::status(image) & RECFLAG_DELETED) && !acceptDeleted(flags)) return Read::skipped;
      if (tester_) {
        if (db->readBodyBytes(image, body_, &bodySize_) != RC_OK) return Read::giveUp;
        if (!tester_->mayMatchStored(self_, KLVSlot::type(image), KLVSlot::status(image), body_.data(),
                                     body_.size()))
          return Read::skipped;
      }
      KLVVDbRec* made = make(image, flags, reuse);
      if (!made) return Read::giveUp;
      if (made->loadFromSlot(recNum, image, &bodySize_) != RC_OK) return dropMade(made, reuse);
      rec = made;
      return Read::ok;
    }
    // Read alone, the slot and its body are read together; the question about
    // a deleted record comes after, when no lock is held.
    KLVPackBuffer* bytes = nullptr;
    if (db->readSlotAndBody(recNum, image, bytes, &bodySize_) != RC_OK) return Read::giveUp;
    std::unique_ptr<KLVPackBuffer> body(bytes);
    if ((KLVSlot::status(image) & RECFLAG_DELETED) && !acceptDeleted(flags)) return Read::skipped;
    if (tester_ && !tester_->mayMatchStored(self_, KLVSlot::type(image), KLVSlot::status(image),
                                            body->buffer, KLVSlot::length(image)))
      return Read::skipped;
    KLVVDbRec* made = make(image, flags, reuse);
    if (!made) return Read::giveUp;
    if (made->loadFromBody(recNum, image, *body) != RC_OK) return dropMade(made, reuse);
    rec = made;
    return Read::ok;
  }

private:
  // The object that takes a record of the slot's type: reuse when it may, else
  // a new one; null when none can be had.
  KLVVDbRec* make(const unsigned char* image, unsigned int flags, KLVRec* reuse) {
    auto* db = static_cast<KLVVDb*>(self_->db);
    auto* again = dynamic_cast<KLVVDbRec*>(reuse);
    KLVRec* made = again && again->db == db && !again->saveHooks && !(again->ramFlags & RECFLAG_INUSE) &&
                           again->reusableFor(KLVSlot::type(image))
                       ? again
                       : self_->makeRecordOfType(KLVSlot::type(image), flags);
    if (Unusable(made)) {
      if (made != reuse) delete made;
      return nullptr;
    }
    if (made == reuse) made->ramFlags = 0;
    return static_cast<KLVVDbRec*>(made);
  }
  static Read dropMade(KLVVDbRec* made, KLVRec* reuse) {
    if (made != reuse) delete made;
    return Read::giveUp;
  }

  KLVVDbRec* self_;
  SlotRun* slots_ = nullptr;
  KLVDbSearch* tester_ = nullptr;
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
  // A record read by number needs only to exist; walks need the last number.
  const unsigned long n = byNumber ? 0 : db->numRecs();
  const bool indexed = dbSearch && dbSearch->usesIndex() && !byNumber;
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
  std::unique_ptr<SlotRun> run;
  // A try starts clean: what an earlier try set up went with it.
  if (variable) {
    variable->useSlots(nullptr);
    variable->testStored(nullptr);
  }
  // Slots are read in runs where nobody else writes, or under the lock steps.
  if (variable && stepped && !indexed && !listed && (step.covers() || !SharedMode(db->file))) {
    run = std::make_unique<SlotRun>(static_cast<KLVVDb*>(db), step, n, true);
    variable->useSlots(run.get());
  }
  if (variable && !byNumber && dbSearch && dbSearch->prepareStoredTest()) variable->testStored(dbSearch);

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
      if (!rebuilt) from = dbSearch->curEntry;
      const int moved = dbSearch->moveInIndex(state, db, recNum);
      if (moved != RC_FOUND) {
        // Only what was read under the lock ends a walk or counts as damage.
        if (step.unlocked()) return restart(nullptr);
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
    // An index entry names a slot of the table: one off the slots' grid or
    // beyond the last slot (looked at afresh: another user may have added it)
    // is damage, met as the walk meets a damaged block.
    if (indexed && !rebuilt &&
        (db->slotOffset(recNum) != dbSearch->curEntry.pointer() || !db->holdsRecord(recNum))) {
      if (step.unlocked()) return restart(nullptr);
      if (rebuildAndGoOn()) continue;
      return none();
    }
    if (byNumber ? !db->holdsRecord(recNum) : recNum == 0 || recNum > n) return step.confirm() ? none() : restart(nullptr);

    KLVRec* rec = nullptr;
    Read got = source.read(recNum, flags, AcceptDeleted, reuse, rec);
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
        }
      }
    }
    return handOut(rec);
  }
}

KLVRec* Navigate(KLVDbRec* self, RecordSource& source, int cmd, unsigned long recNum, KLVRec* passed,
                 unsigned int flags, KLVSearch* search, unsigned long extra, VariableSource* variable = nullptr) {
  KLVDb* db = self->db;
  if (!search && db) search = db->defaultSearch;
  auto* dbSearch = dynamic_cast<KLVDbSearch*>(search);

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
