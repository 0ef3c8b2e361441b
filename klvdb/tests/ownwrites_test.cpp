// The table's write mark tells this process's own runs of writes from those of
// everybody else: a mark seen, then changed by nothing but the process's own
// saves (any of its threads), each of them alone in the table, counts as
// changed by own saves only; a save of another user (another process, or
// another open of the same files), a run with several writers at once, a run
// that rebuilt indexes or changed a type in place, a fork, each make it count
// as written by others.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include "db2test.h"
#include "klvchange.h"
#include "klvjournal.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

bool OwnSince(Table& t, const KLVChangeCounter::Seen& seen) {
  return t.db->changes.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, seen);
}

void Save(Table& t, unsigned long recNum, const std::string& text) {
  auto rec = t.get(recNum);
  ASSERT_TRUE(rec);
  rec->text() = text.c_str();
  ASSERT_EQ(rec->save(), RC_OK);
}

}  // namespace

TEST(OwnWrites, TheWriteMarkTellsTheProcesssOwnSavesFromOthers) {
  // own: this open of the files; other: another user of them (another open of
  // the same files, as another process has).
  struct Users {
    Table& own;
    Table& other;
  };
  struct Case {
    const char* name;
    std::function<void(Users&)> before;   // before the mark is seen
    std::function<void(Users&)> after;    // between the mark seen and the look
    bool own;
  };
  auto ownSave = [](Users& u) { Save(u.own, 1, "own"); };
  auto otherSave = [](Users& u) { Save(u.other, 2, "other"); };
  auto threadSave = [](Users& u) { std::thread([&] { Save(u.own, 3, "own, another thread"); }).join(); };
  auto rebuild = [](Users& u) { ASSERT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, u.own.db.get(), u.own.prototype, 0), RC_OK); };
  auto typeChange = [](Users& u) { ASSERT_EQ(static_cast<KLVVDb*>(u.own.db.get())->saveTypeOnly(3, 77), RC_OK); };
  // The mark of the journal's last block made no longer the one it holds: the
  // next save makes the journal's blocks again, as after another user's crash.
  auto replayed = [](Users& u) {
    std::uint64_t made = 0;
    ASSERT_TRUE(u.own.db->changes.read(KLVDB_JOURNAL_MADE_SLOT, made));
    ASSERT_TRUE(u.own.db->changes.store(KLVDB_JOURNAL_MADE_SLOT, made + 1));
    ASSERT_TRUE(JournalNeedsRepair(u.own.db.get()));
    Save(u.own, 1, "own, after a replay");
  };
  auto none = [](Users&) {};
  const std::vector<Case> cases = {
      {"nothing written", none, none, true},
      {"an own save", none, ownSave, true},
      {"own saves one after the other", none, [&](Users& u) { ownSave(u); ownSave(u); ownSave(u); }, true},
      {"an own save on another thread", none, [&](Users& u) { ownSave(u); threadSave(u); }, true},
      {"seen after an own save", ownSave, ownSave, true},
      {"seen after another user's save, then own saves", otherSave, [&](Users& u) { ownSave(u); ownSave(u); }, true},
      {"another user's save", none, otherSave, false},
      {"another user's save, then an own one", none, [&](Users& u) { otherSave(u); ownSave(u); }, false},
      {"another user's save between own ones", ownSave, [&](Users& u) { ownSave(u); otherSave(u); ownSave(u); },
       false},
      {"indexes rebuilt", none, rebuild, false},
      {"indexes rebuilt, then own saves", none, [&](Users& u) { rebuild(u); ownSave(u); }, false},
      {"seen after indexes were rebuilt, then own saves", rebuild, ownSave, true},
      {"a type changed in place", none, typeChange, false},
      {"a journal made again by an own save", none, replayed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    auto own = openShared(dir), other = openShared(dir);
    storeRecords(*own, 3);
    ASSERT_TRUE(own->db->changes.isMapped());
    Users users{*own, *other};
    c.before(users);
    KLVChangeCounter::Seen seen;
    ASSERT_TRUE(own->db->changes.see(KLVDB_WRITES_BEGUN_SLOT, seen));
    c.after(users);
    EXPECT_EQ(OwnSince(*own, seen), c.own);
  }
}

// The saves of a table without an index may run at the same time as other
// users' saves: the mark cannot tell that only own runs changed it.
TEST(OwnWrites, SavesOfSeveralWritersAtOnceCountAsOthers) {
  ScratchDir dir;
  auto loose = openSharedWithIndexes(dir, 0);
  storeRecords(*loose, 2);
  ASSERT_TRUE(loose->db->changes.isMapped());
  KLVChangeCounter::Seen seen;
  ASSERT_TRUE(loose->db->changes.see(KLVDB_WRITES_BEGUN_SLOT, seen));
  EXPECT_TRUE(OwnSince(*loose, seen)) << "nothing written";
  Save(*loose, 1, "own");
  EXPECT_FALSE(OwnSince(*loose, seen));
  // Nor does a mark seen after such a save begin a chain of own saves.
  ASSERT_TRUE(loose->db->changes.see(KLVDB_WRITES_BEGUN_SLOT, seen));
  Save(*loose, 2, "own again");
  EXPECT_FALSE(OwnSince(*loose, seen));
}

// The counter alone: its own runs alone chain on; another counter's run, an
// own run among several writers, others' writes in an own run (the mark left
// as it was) and a new open of the file each break the chain.
TEST(OwnWrites, ACounterChainsOnlyItsOwnRunsAlone) {
  ScratchDir dir;
  KLVChangeCounter mine, theirs;
  ASSERT_TRUE(mine.open(dir.path + "item.dbc", true));
  ASSERT_TRUE(theirs.open(dir.path + "item.dbc", true));
  ASSERT_TRUE(mine.isMapped());
  auto run = [](KLVChangeCounter& c, bool alone) {
    const std::uint64_t v = c.beginWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITERS_SLOT, alone);
    ASSERT_NE(v, 0u);
    c.endWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, KLVDB_WRITERS_SLOT, v);
  };
  run(theirs, true);
  KLVChangeCounter::Seen seen;
  ASSERT_TRUE(mine.see(KLVDB_WRITES_BEGUN_SLOT, seen));
  run(mine, true);
  run(mine, true);
  EXPECT_TRUE(mine.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, seen));
  EXPECT_FALSE(theirs.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, seen)) << "the runs are not the other counter's";
  run(theirs, false);
  run(mine, true);
  EXPECT_FALSE(mine.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, seen));

  ASSERT_TRUE(mine.see(KLVDB_WRITES_BEGUN_SLOT, seen));
  run(mine, false);
  EXPECT_FALSE(mine.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, seen)) << "an own run of several writers";
  ASSERT_TRUE(mine.see(KLVDB_WRITES_BEGUN_SLOT, seen));
  mine.othersWritten();
  EXPECT_FALSE(mine.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, seen)) << "others' writes, the mark unchanged";
  mine.close();
  ASSERT_TRUE(mine.open(dir.path + "item.dbc", true));
  EXPECT_FALSE(mine.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, seen)) << "seen before the files were opened again";
}

// A child made by fork shares its parent's memory, chain included, but neither
// can tell the other's runs from its own: in the child a mark seen before the
// fork counts as written by others after the child's own save, and in the
// parent after the child's.
TEST(OwnWrites, AForkedChildsSavesAndItsParentsAreNotOwnToEachOther) {
  ScratchDir dir;
  auto own = openShared(dir);
  storeRecords(*own, 2);
  KLVChangeCounter::Seen seen;
  ASSERT_TRUE(own->db->changes.see(KLVDB_WRITES_BEGUN_SLOT, seen));
  ASSERT_TRUE(OwnSince(*own, seen));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    auto rec = own->get(1);
    if (!rec) ::_exit(2);
    rec->text() = "child";
    if (rec->save() != RC_OK) code |= 2;
    if (OwnSince(*own, seen)) code |= 4;
    // The child's own chain, begun after the fork, holds.
    KLVChangeCounter::Seen mine;
    if (!own->db->changes.see(KLVDB_WRITES_BEGUN_SLOT, mine)) code |= 8;
    rec->text() = "child again";
    if (rec->save() != RC_OK) code |= 2;
    if (!OwnSince(*own, mine)) code |= 16;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a save failed, 4: the parent's mark counted as the child's own, 8: not "
                                       "mapped, 16: the child's own saves counted as others'";
  EXPECT_FALSE(OwnSince(*own, seen)) << "the child's saves are not the parent's";
}

// A look at the mark takes the slot's value and the chain of own runs as one
// state, however the runs of another thread fall around it: while nothing but
// this process's runs alone change the mark, every mark seen counts as changed
// by own runs only, seen at once or after any number of runs.
TEST(OwnWrites, AMarkSeenWhileAnotherThreadRunsAloneIsAlwaysOwn) {
  ScratchDir dir;
  KLVChangeCounter counter;
  ASSERT_TRUE(counter.open(dir.path + "writes.cnt", true));
  ASSERT_TRUE(counter.isMapped());
  constexpr unsigned int kBegun = 0, kEnded = 1, kWriters = 2;
  auto runAlone = [&] { counter.endWrites(kBegun, kEnded, kWriters, counter.beginWrites(kBegun, kWriters, true)); };
  runAlone();   // the chain's first run, so that the mark holds a value of its own
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) runAlone();
    done = true;
  });
  int looks = 0, others = 0;
  KLVChangeCounter::Seen before;
  ASSERT_TRUE(counter.see(kBegun, before));
  while (!done || looks < 1000) {
    KLVChangeCounter::Seen seen;
    ASSERT_TRUE(counter.see(kBegun, seen));
    if (!counter.ownRunsSince(kBegun, seen)) ++others;
    if (!counter.ownRunsSince(kBegun, before)) ++others;
    before = seen;
    ++looks;
  }
  writer.join();
  EXPECT_EQ(others, 0) << "of " << looks << " looks";
}
