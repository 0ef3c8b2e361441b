// What a save's locks spare belongs to the saving thread alone: while one
// thread is in the middle of a save, every other thread of the process still
// locks what it reads and writes of the table, and overlapping or nested saves
// each keep their own transfers free of slot locks until they end. And the
// table's write mark shows a run of writes under way as long as any writer of
// any thread or process is in one, also when the runs of a table without an
// index overlap.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <future>
#include <thread>
#include "db2test.h"
#include "klvchange.h"
#include "klvfilecache.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

// A save of a stored record on a thread of its own, held in its middle until
// letGo; `then` runs there after it was let go, still inside the save.
class HeldSave {
public:
  HeldSave(Table& table, unsigned long recNum, std::function<void()> then = nullptr) {
    thread_ = std::thread([this, &table, recNum, then = std::move(then)] {
      auto rec = table.get(recNum);
      ASSERT_TRUE(rec);
      rec->text() = "saved by the held save";
      std::shared_future<void> released = letGo_.get_future().share();
      rec->saveHooks = new DuringSave([&] {
        inside_.set_value();
        released.wait();
        if (then) then();
      });
      result_ = rec->save();
    });
    inside_.get_future().wait();
  }
  // Lets the save go on and waits for its end; its result.
  int finish() {
    if (thread_.joinable()) {
      letGo_.set_value();
      thread_.join();
    }
    return result_;
  }
  ~HeldSave() { finish(); }

private:
  std::promise<void> inside_, letGo_;
  std::thread thread_;
  int result_ = -1;
};

// Slots and bodies read from the file each time, so that every read of a slot
// is a transfer that locks (the kept pages are read without locks by design).
struct NoKeptPages {
  NoKeptPages() { KLVFileTesting::keepNoPages(true); }
  ~NoKeptPages() { KLVFileTesting::keepNoPages(false); }
};

// A refused lock is told at once.
struct ShortLockWaits {
  ShortLockWaits() { KLVFileTesting::setLockWaits(20, 20); }
  ~ShortLockWaits() { KLVFileTesting::setLockWaits(0, 0); }
};

TEST(SaveLocks, AnotherThreadStillLocksWhatItTransfersWhileASaveHoldsItsSlot) {
  for (bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "a write" : "a read");
    NoKeptPages noPages;
    ScratchDir dir;
    auto table = openShared(dir), other = openShared(dir);
    storeRecords(*table, 2);
    KLVFile& file = table->db->file;
    const unsigned long slot2 = table->db->slotOffset(2);
    unsigned char image[KLVVDB_SLOT_SIZE];
    ASSERT_EQ(file.readBlock(slot2, KLVVDB_SLOT_SIZE, image), RC_OK);

    // Another user holds record 2's slot; a save of record 1 is in its middle.
    KLVFile& otherFile = other->db->file;
    ASSERT_EQ(otherFile.lockBlock(slot2, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0),
              RC_OK);
    HeldSave save(*table, 1);

    std::atomic<bool> done{false};
    int rc = -1;
    unsigned long waits = 0;
    std::thread transfer([&] {
      const unsigned long before = KLVFile::threadLockWaits();
      rc = writes ? file.writeBlock(slot2, KLVVDB_SLOT_SIZE, image) : file.readBlock(slot2, KLVVDB_SLOT_SIZE, image);
      waits = KLVFile::threadLockWaits() - before;
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Before the mend the save's locks spared every thread: the transfer went
    // through the other user's lock at once.
    EXPECT_FALSE(done) << "the transfer waits for the other user's slot lock";
    otherFile.lockBlock(slot2, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    transfer.join();
    EXPECT_EQ(rc, RC_OK);
    EXPECT_GE(waits, 1u);
    EXPECT_EQ(save.finish(), RC_OK);
    EXPECT_EQ(table->get(1)->text().std(), "saved by the held save");
    EXPECT_EQ(table->get(2)->text().std(), "record 2");
  }
}

TEST(SaveLocks, EachSaveKeepsItsOwnTransfersFreeOfSlotLocksUntilItEnds) {
  // A table without an index: nothing else keeps its saves apart.
  ScratchDir dir;
  auto table = openSharedWithIndexes(dir, 0);
  storeRecords(*table, 3);
  KLVFile& file = table->db->file;

  {
    SCOPED_TRACE("a save inside a save, on one thread");
    bool outerFreeAfterInner = false, innerSaved = false;
    std::thread([&] {
      auto outer = table->get(1);
      outer->saveHooks = new DuringSave([&] {
        auto inner = table->get(2);
        inner->text() = "inner";
        innerSaved = inner->save() == RC_OK;
        outerFreeAfterInner = !file.readsLockRanges();
      });
      EXPECT_EQ(outer->save(), RC_OK);
      EXPECT_TRUE(file.readsLockRanges()) << "once the outer save ended";
    }).join();
    EXPECT_TRUE(innerSaved);
    EXPECT_TRUE(outerFreeAfterInner) << "the inner save's end gave up the outer one's cover";
  }
  {
    SCOPED_TRACE("two saves on two threads, the second in the middle of the first");
    bool firstFreeAfterSecond = false;
    HeldSave first(*table, 1, [&] { firstFreeAfterSecond = !file.readsLockRanges(); });
    EXPECT_TRUE(file.readsLockRanges()) << "another thread's save spares this one nothing";
    std::thread([&] {
      auto rec = table->get(3);
      rec->text() = "second";
      EXPECT_EQ(rec->save(), RC_OK);
    }).join();
    EXPECT_TRUE(file.readsLockRanges());
    EXPECT_EQ(first.finish(), RC_OK);
    EXPECT_TRUE(firstFreeAfterSecond) << "the second save's end gave up the first one's cover";
    EXPECT_TRUE(file.readsLockRanges());
  }
  EXPECT_EQ(table->get(2)->text().std(), "inner");
  EXPECT_EQ(table->get(3)->text().std(), "second");
}

// What a thread holds of a table stays that table's when the room of a table
// whose run ended is taken by another one: a run of the first table inside a
// run of the second covers the first table's file and marks its writes.
TEST(SaveLocks, ARunInsideARunOfAnotherTableHoldsItsOwnTable) {
  ScratchDir dirA, dirB;
  auto a = openShared(dirA), b = openShared(dirB);
  storeRecords(*a, 1);
  storeRecords(*b, 1);
  KLVDb* dbA = a->db.get();
  KLVDb* dbB = b->db.get();
  std::thread([&] {
    std::uint64_t stamp = 0;
    ASSERT_EQ(LockAllIndexes(0, dbA, 0), RC_OK);
    UnlockAllIndexes(0, dbA);
    ASSERT_EQ(LockAllIndexes(0, dbB, 0), RC_OK);
    ASSERT_EQ(LockAllIndexes(0, dbA, 0), RC_OK);
    EXPECT_FALSE(dbA->file.readsLockRanges()) << "the inner run's table";
    EXPECT_FALSE(dbA->writesQuiet(stamp)) << "the inner run's writes are marked";
    EXPECT_FALSE(dbB->file.readsLockRanges()) << "the outer run's table";
    UnlockAllIndexes(0, dbA);
    EXPECT_TRUE(dbA->file.readsLockRanges());
    EXPECT_TRUE(dbA->writesQuiet(stamp));
    EXPECT_FALSE(dbB->file.readsLockRanges()) << "the outer run goes on";
    EXPECT_FALSE(dbB->writesQuiet(stamp));
    UnlockAllIndexes(0, dbB);
    EXPECT_TRUE(dbB->file.readsLockRanges());
    EXPECT_TRUE(dbB->writesQuiet(stamp));
  }).join();
}

// The write mark of two users of one side file, their runs begun and ended in
// the orders given; the mark is quiet only once no run is under way.
TEST(WriteMark, IsQuietOnlyWhenNoRunOfAnyWriterIsUnderWay) {
  struct Step {
    int writer;   // 0 or 1, or 2 for a writer alone (every other one kept out)
    bool begins;
    bool quietAfter;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"one run", {{0, true, false}, {0, false, true}}},
      {"the second run ends first", {{0, true, false}, {1, true, false}, {1, false, false}, {0, false, true}}},
      {"the first run ends first", {{0, true, false}, {1, true, false}, {0, false, false}, {1, false, true}}},
      {"runs one after the other", {{0, true, false}, {0, false, true}, {1, true, false}, {1, false, true}}},
      // A writer gone in the middle of its run (it never ends) leaves the mark
      // up for the others, until a run alone puts the count right.
      {"a gone writer, then others", {{0, true, false}, {1, true, false}, {1, false, false}, {2, true, false},
                                      {2, false, true}, {1, true, false}, {1, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    KLVChangeCounter users[3];
    for (KLVChangeCounter& u : users) {
      ASSERT_TRUE(u.open(dir.path + "item.dbc", true));
      ASSERT_TRUE(u.isMapped());
    }
    std::uint64_t values[3] = {};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      KLVChangeCounter& u = users[s.writer];
      if (s.begins) {
        values[s.writer] = u.beginWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITERS_SLOT, s.writer == 2);
        ASSERT_NE(values[s.writer], 0u);
      } else {
        u.endWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, KLVDB_WRITERS_SLOT, values[s.writer]);
      }
      std::uint64_t stamp = 0;
      EXPECT_EQ(users[0].quiet(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, stamp), s.quietAfter) << "step " << i;
    }
  }
}

// What lets a save of a table with an index count its run alone: while it
// holds the indexes, no other thread or process can take them to write.
TEST(WriteMark, TheIndexLocksOfASaveKeepEveryOtherThreadAndProcessOut) {
  ScratchDir dir;
  auto table = openShared(dir);
  storeRecords(*table, 1);
  ShortLockWaits shortWaits;
  HeldSave save(*table, 1);
  std::uint64_t stamp = 0;
  EXPECT_FALSE(table->db->writesQuiet(stamp));
  auto refused = [&](KLVDb* db) {
    const int rc = LockAllIndexes(0, db, 0);
    if (rc == RC_OK) UnlockAllIndexes(0, db);
    return rc == RC_LOCK_REFUSED;
  };
  bool otherThread = false;
  std::thread([&] { otherThread = refused(table->db.get()); }).join();
  EXPECT_TRUE(otherThread) << "another thread of this process";
  inChildProcess([&] {
    auto other = openShared(dir);
    EXPECT_TRUE(refused(other->db.get())) << "another process";
  });
  EXPECT_EQ(save.finish(), RC_OK);
  EXPECT_TRUE(table->db->writesQuiet(stamp));
}

// Refused at a later index, the request gives back every index it took before
// it: no other user is kept out of them, and the thread holds none of them.
TEST(SaveLocks, AnIndexLockRefusedGivesBackTheIndexesTakenBeforeIt) {
  ScratchDir dir;
  auto table = openSharedWithIndexes(dir, 3);
  storeRecords(*table, 1);
  ShortLockWaits shortWaits;
  KLVDb* db = table->db.get();
  auto whole = [](KLVFile& f, KLVFile::lockBlockCommands command) {
    return f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, command, 0);
  };
  for (unsigned int held = 1; held < 3; ++held) {
    SCOPED_TRACE(held);
    std::promise<void> taken, letGo;
    std::thread holder([&] {
      EXPECT_EQ(whole(db->indexTags[held].file, KLVFile::lockCommand), RC_OK);
      taken.set_value();
      letGo.get_future().wait();
      whole(db->indexTags[held].file, KLVFile::unlockCommand);
    });
    taken.get_future().wait();
    EXPECT_EQ(LockAllIndexes(0, db, 0), RC_LOCK_REFUSED);
    for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(db->indexTags[i].file.holdsWholeFileLock(), 0) << i;
    std::vector<int> others;
    std::thread([&] {
      for (unsigned int i = 0; i < held; ++i) {
        others.push_back(whole(db->indexTags[i].file, KLVFile::lockCommand));
        if (others.back() == RC_OK) whole(db->indexTags[i].file, KLVFile::unlockCommand);
      }
    }).join();
    EXPECT_EQ(others, std::vector<int>(held, RC_OK)) << "the indexes before the refused one are free";
    letGo.set_value();
    holder.join();
    ASSERT_EQ(LockAllIndexes(0, db, 0), RC_OK);
    for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(db->indexTags[i].file.holdsWholeFileLock(), 1) << i;
    UnlockAllIndexes(0, db);
    for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(db->indexTags[i].file.holdsWholeFileLock(), 0) << i;
  }
}

TEST(WriteMark, AReaderTakesTheLockedRoadUntilOverlappingSavesOfATableWithoutIndexBothEnded) {
  for (bool secondInChild : {false, true}) {
    SCOPED_TRACE(secondInChild ? "the second writer in another process" : "the second writer on another thread");
    ScratchDir dir;
    auto table = openSharedWithIndexes(dir, 0), reader = openSharedWithIndexes(dir, 0),
         probe = openSharedWithIndexes(dir, 0);
    storeRecords(*table, 2);
    ASSERT_TRUE(reader->get(2));
    // Whether the reader held record 2's slot between its reads of slot and body.
    auto readerHeldTheSlot = [&] {
      bool held = false;
      KLVDbTesting::betweenSlotAndBody([&] {
        KLVFile& f = probe->db->file;
        const unsigned long at = probe->db->slotOffset(2);
        held = f.lockBlock(at, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0) != RC_OK;
        if (!held) f.lockBlock(at, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
      });
      EXPECT_TRUE(reader->get(2));
      KLVDbTesting::betweenSlotAndBody(nullptr);
      return held;
    };
    ShortLockWaits shortWaits;

    // The first run begins; a second one begins after it and ends before it.
    HeldSave first(*table, 1);
    // This thread has saved nothing (it holds no note file for a child to share).
    auto second = [&] {
      auto other = openSharedWithIndexes(dir, 0);
      auto rec = other->get(2);
      ASSERT_TRUE(rec);
      rec->text() = "second";
      EXPECT_EQ(rec->save(), RC_OK);
    };
    if (secondInChild) inChildProcess(second);
    else std::thread(second).join();
    std::uint64_t stamp = 0;
    // Before the mend the second run's end made the table look quiet.
    EXPECT_FALSE(reader->db->writesQuiet(stamp)) << "the first run is still under way";
    EXPECT_TRUE(readerHeldTheSlot());
    EXPECT_EQ(reader->get(2)->text().std(), "second");

    EXPECT_EQ(first.finish(), RC_OK);
    EXPECT_TRUE(reader->db->writesQuiet(stamp));
    EXPECT_FALSE(readerHeldTheSlot()) << "both runs ended: the read takes no lock";
    EXPECT_EQ(reader->get(1)->text().std(), "saved by the held save");
  }
}

TEST(WriteMark, AWriterGoneInTheMiddleOfASaveOfATableWithoutIndexIsTakenOutByTheRepairOfItsNote) {
  // A user killed at each write of its save in turn, until one is killed with
  // its note written: its run of writes never ends.
  for (long at = 1; at < 20; ++at) {
    SCOPED_TRACE("killed at write " + std::to_string(at));
    ScratchDir dir;
    auto stays = openSharedWithIndexes(dir, 0);
    storeRecords(*stays, 2);
    const pid_t pid = fork();
    if (pid == 0) {
      auto gone = openSharedWithIndexes(dir, 0);
      KLVFileTesting::crashAtWrite(at);
      if (auto rec = gone->get(1)) {
        rec->text() = "gone";
        rec->save();
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == KLVFileTesting::kCrashExitCode) << status;
    bool noteLeft = false;
    for (uintmax_t notes : notesOf(dir, pid)) noteLeft = noteLeft || notes > 0;
    if (!noteLeft) continue;

    std::uint64_t stamp = 0;
    EXPECT_FALSE(stays->db->writesQuiet(stamp)) << "the gone user's run is still counted";
    // The next save deals with the note, and with it the gone run.
    storeRecords(*stays, 1);
    for (uintmax_t notes : notesOf(dir, pid)) EXPECT_EQ(notes, 0u);
    EXPECT_TRUE(stays->db->writesQuiet(stamp)) << "reads go without locks again";
    return;
  }
  FAIL() << "no user was killed with its note written";
}

}  // namespace

// A record's type changed without a save is locked as a save: it waits for a
// save in the middle of the record (and so never writes the slot back over
// that save's), and its write is marked for the readers without locks.
TEST(SaveLocks, ATypeChangedWithoutASaveWaitsForTheRecordsSaveAndMarksItsWrite) {
  ScratchDir dir;
  auto table = openShared(dir);
  storeRecords(*table, 2);
  auto* db = static_cast<KLVVDb*>(table->db.get());
  std::uint64_t stamp = 0;
  ASSERT_TRUE(db->writesQuiet(stamp));
  ASSERT_EQ(db->saveTypeOnly(2, 77), RC_OK);
  EXPECT_FALSE(db->quietSince(stamp)) << "the change of the slot is a run of writes";

  HeldSave save(*table, 1);
  std::atomic<bool> done{false};
  int rc = -1;
  std::thread change([&] {
    rc = db->saveTypeOnly(1, 78);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done) << "the change waits for the save";
  EXPECT_EQ(save.finish(), RC_OK);
  change.join();
  EXPECT_EQ(rc, RC_OK);
  unsigned long type = 0;
  ASSERT_EQ(db->getTypeWithoutLoading(1, type), RC_OK);
  EXPECT_EQ(type, 78u);
  ASSERT_EQ(db->getTypeWithoutLoading(2, type), RC_OK);
  EXPECT_EQ(type, 77u);
  EXPECT_EQ(table->get(1, DBFLAG_ALLOW_DELETED)->text().std(), "saved by the held save");
}
