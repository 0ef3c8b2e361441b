// A walk's steps in one leaf of an index take the leaf from the thread's own
// block while the kept blocks of the file stay as they were. Each change between
// two steps must still be seen at the next step: a key put into that leaf, a key
// moved back before the walk's place and one moved further on, whoever makes the change (this thread, another
// thread, another open file, another process), whether the walk reads under
// the index lock or without it, and whether its leaf was kept before it or read
// from the file at its first step (a fresh open).
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <thread>
#include "db2test.h"
#include "klvwritebatch.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

// Between the walk's third and fourth step: 7 goes in right after the entry the
// walk stands on (6), record 5 (10) moves to the front and record 6 (12) to
// the end. All of them lie in the one leaf the walk is in.
void changeTheLeaf(Table& w) {
  ASSERT_EQ(w.make(7, "new")->save(), RC_OK);
  for (auto [recNum, number] : {std::pair{5UL, 1}, std::pair{6UL, 41}}) {
    auto rec = w.get(recNum);
    rec->number().value = number;
    ASSERT_EQ(rec->save(), RC_OK);
  }
}

struct Case {
  const char* name;
  bool shared;      // files open for several users
  bool unlocked;    // the walk's steps read without the index lock (a walk's quiet step)
  bool inBatch;     // the change is held in a write batch of the walk's thread until the walk ends
  // Carries changeTheLeaf out on the walker's table t (or on a table of its own).
  std::function<void(const ScratchDir&, Table& t)> change;
};

void onThisThread(const ScratchDir&, Table& t) { changeTheLeaf(t); }
void onAnotherThread(const ScratchDir&, Table& t) {
  std::thread other([&] { changeTheLeaf(t); });
  other.join();
}
void throughAnotherOpenFile(const ScratchDir& dir, Table&) {
  auto w = openShared(dir);
  changeTheLeaf(*w);
}
void inAnotherProcess(const ScratchDir& dir, Table&) {
  inChildProcess([&] {
    auto w = openShared(dir);
    changeTheLeaf(*w);
  });
}

}  // namespace

TEST(KeptLeaf, AChangeBetweenTwoStepsOfAWalkIsSeenAtTheNextStep) {
  const std::vector<Case> cases = {
      {"one user, this thread", false, false, false, onThisThread},
      {"one user, this thread, held in a write batch", false, false, true, onThisThread},
      {"one user, another thread", false, false, false, onAnotherThread},
      {"shared, this thread", true, false, false, onThisThread},
      {"shared, another thread", true, false, false, onAnotherThread},
      {"shared, another open file", true, false, false, throughAnotherOpenFile},
      {"shared, another process", true, false, false, inAnotherProcess},
      {"shared without the lock, another thread", true, true, false, onAnotherThread},
      {"shared without the lock, another open file", true, true, false, throughAnotherOpenFile},
      {"shared without the lock, another process", true, true, false, inAnotherProcess},
  };
  for (const Case& c : cases)
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(fromFile ? "the leaf read from the file at the first step" : "the leaf kept before");
      ScratchDir dir;
      Table t(dir.path, 1, c.shared ? KLVFile::openSharedCreate : KLVFile::openCreate);
      ASSERT_EQ(t.open(), RC_OK);
      for (int32_t n = 1; n <= 20; ++n) ASSERT_EQ(t.make(n * 2, "first")->save(), RC_OK);
      INDEX_TAG* tag = &t.db->indexTags[0];
      // A walk under the lock first: the blocks are kept and checked; or none
      // is kept, and the walk reads its leaf from the file.
      ASSERT_EQ(t.keys(0), storedKeys(t));
      if (fromFile) tag->file.dropKeptBlocks();

      std::unique_ptr<KLVFileUnlockedReads> unlocked;
      if (c.unlocked) unlocked = std::make_unique<KLVFileUnlockedReads>(&tag->file);
      std::optional<KLVWriteBatch> batch;
      std::vector<Key> seen;
      INDEX_ENTRY_E cur{};
      int rc = IndexEntryControl(1, DBCMD_FIRST, t.db.get(), tag, nullptr, &cur, nullptr, nullptr);
      for (int step = 0; rc == RC_FOUND && step < 100; ++step) {
        seen.push_back(IndexTest::getKey(cur.entryBytes));
        if (seen.size() == 3) {
          EXPECT_EQ(seen.back().key, 6u);
          if (c.inBatch) batch.emplace();
          c.change(dir, t);
        }
        rc = IndexEntryControl(1, DBCMD_NEXT, t.db.get(), tag, nullptr, &cur, nullptr, nullptr);
      }
      EXPECT_EQ(rc, RC_NOT_FOUND);
      unlocked.reset();
      if (batch) {
        batch->stop();
        EXPECT_FALSE(batch->changes().empty());
        for (size_t i = 0; i < batch->changes().size(); ++i) ASSERT_EQ(batch->apply(i), RC_OK);
        batch.reset();
      }

      // The first three as they were, then what now follows 6.
      std::vector<Key> want(seen.begin(), seen.begin() + std::min<size_t>(3, seen.size()));
      for (const Key& k : storedKeys(t))
        if (k.key > 6) want.push_back(k);
      EXPECT_EQ(seen, want);
      EXPECT_EQ(want.size(), 3u + 17u) << "7 added, 10 moved before the walk's place, 12 after it";
      EXPECT_EQ(t.keys(0), storedKeys(t));
    }
}

// A leaf read from the file through a write batch holds the batch's changes
// laid over the file's bytes. Once the batch has gone without making them (a
// save that failed), a walk reads the leaf as the file holds it, not as the
// walk's first step in the batch was handed it: 1 sorts before every key
// stored.
TEST(KeptLeaf, ALeafReadThroughAWriteBatchIsNotTakenForTheFileAfterTheBatch) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "one user");
    ScratchDir dir;
    Table t(dir.path, 1, shared ? KLVFile::openSharedCreate : KLVFile::openCreate);
    ASSERT_EQ(t.open(), RC_OK);
    for (int32_t n = 1; n <= 20; ++n) ASSERT_EQ(t.make(n * 2, "first")->save(), RC_OK);
    const std::vector<Key> stored = storedKeys(t);
    ASSERT_EQ(t.keys(0), stored);
    INDEX_TAG* tag = &t.db->indexTags[0];
    {
      KLVWriteBatch batch;
      ASSERT_EQ(t.make(1, "held")->save(), RC_OK);
      tag->file.dropKeptBlocks();   // the walk's leaf comes from the file, through the batch
      INDEX_ENTRY_E first{};
      ASSERT_EQ(IndexEntryControl(1, DBCMD_FIRST, t.db.get(), tag, nullptr, &first, nullptr, nullptr), RC_FOUND);
      EXPECT_EQ(IndexTest::getKey(first.entryBytes).key, 1u) << "the walk in the batch sees its key";
      batch.stop();
    }
    EXPECT_EQ(t.keys(0), stored) << "the batch made none of its changes";
  }
}

namespace {

// A walk's search that hands out records whose text is "wanted" and runs
// `during` once, as it passes over the record whose number is `at`.
class WantedSearch : public OrderSearch {
public:
  using OrderSearch::OrderSearch;
  int32_t at = 0;
  std::function<void()> during;
  int compareToRec(KLVRec* rec, void*) override {
    auto* v = static_cast<RecTest::VarRec*>(rec);
    if (v->number().value == at && during) std::exchange(during, nullptr)();
    return v->text().std() == "wanted" ? RC_OK : RC_NO_MATCH;
  }
};

}  // namespace

// One navigation of a walk passes over many entries of one leaf under one
// lock step, and checks the kept leaf once in that step. A change another
// user makes while it passes over them, or between two navigations, is still
// what the walk hands out next: 7 put in right after 6, which the walk has
// passed over, comes before 40, which the leaf as first read leads to.
TEST(KeptLeaf, AWalkHandsOutWhatAnotherUserPutInWhileItPassedOverEntries) {
  auto addWanted = [](Table& w) { ASSERT_EQ(w.make(7, "wanted")->save(), RC_OK); };
  struct User {
    const char* name;
    std::function<void(const ScratchDir&, Table& t)> change;
  };
  const std::vector<User> users = {
      {"another open file", [&](const ScratchDir& dir, Table&) { addWanted(*openShared(dir)); }},
      {"another thread", [&](const ScratchDir&, Table& t) { std::thread([&] { addWanted(t); }).join(); }},
      {"another process",
       [&](const ScratchDir& dir, Table&) { inChildProcess([&] { addWanted(*openShared(dir)); }); }},
  };
  struct Case {
    std::string name;
    bool betweenNavigations;   // else while one navigation passes over entries
    std::function<void(const ScratchDir&, Table& t)> change;
  };
  std::vector<Case> cases;
  for (bool between : {false, true})
    for (const User& u : users)
      cases.push_back({std::string(between ? "between navigations, " : "while passing over, ") + u.name, between,
                       u.change});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    auto t = openShared(dir);
    for (int32_t n = 1; n <= 20; ++n) ASSERT_EQ(t->make(n * 2, n == 3 || n == 20 ? "wanted" : "other")->save(), RC_OK);
    // Walked once, so that the leaf is kept and the walk's steps take it from there.
    ASSERT_EQ(t->keys(0), storedKeys(*t));

    WantedSearch search(1);
    search.at = c.betweenNavigations ? 0 : 8;
    std::vector<int32_t> handedOut;
    KLVRec* r = t->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0);
    for (; r && handedOut.size() < 10; r = t->prototype->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &search, 0)) {
      handedOut.push_back(static_cast<RecTest::VarRec*>(r)->number().value);
      // The first navigation ended on 6; the next one passes over 8 on its way.
      if (handedOut.size() == 1) {
        if (c.betweenNavigations) c.change(dir, *t);
        else search.during = [&] { c.change(dir, *t); };
      }
    }
    delete r;
    EXPECT_FALSE(search.during) << "the change was made";
    EXPECT_EQ(handedOut, (std::vector<int32_t>{6, 7, 40}));
  }
}

// A look-up of a key between the first and last entries of the leaf the
// thread's walk stands in answers from that leaf only while nothing changed
// it: 7, put in by another user after the walk's first step, is what a look-up
// for 7 finds next, not the 8 the leaf held as first read.
TEST(KeptLeaf, ALookUpInTheWalksLeafSeesAKeyPutInAfterTheLeafWasRead) {
  auto addSeven = [](Table& w) { ASSERT_EQ(w.make(7, "new")->save(), RC_OK); };
  struct Case {
    const char* name;
    bool unlocked;
    std::function<void(const ScratchDir&, Table& t)> change;
  };
  const std::vector<Case> cases = {
      {"nothing changed", false, nullptr},
      {"this thread", false, [&](const ScratchDir&, Table& t) { addSeven(t); }},
      {"another open file", false, [&](const ScratchDir& dir, Table&) { addSeven(*openShared(dir)); }},
      {"another process", false,
       [&](const ScratchDir& dir, Table&) { inChildProcess([&] { addSeven(*openShared(dir)); }); }},
      {"another process, looked up without the lock", true,
       [&](const ScratchDir& dir, Table&) { inChildProcess([&] { addSeven(*openShared(dir)); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    auto t = openShared(dir);
    for (int32_t n = 1; n <= 20; ++n) ASSERT_EQ(t->make(n * 2, "first")->save(), RC_OK);
    INDEX_TAG* tag = &t->db->indexTags[0];
    tag->file.dropKeptBlocks();   // the walk's first step reads its leaf from the file
    INDEX_ENTRY_E cur{};
    ASSERT_EQ(IndexEntryControl(1, DBCMD_FIRST, t->db.get(), tag, nullptr, &cur, nullptr, nullptr), RC_FOUND);
    ASSERT_EQ(IndexTest::getKey(cur.entryBytes).key, 2u);
    if (c.change) c.change(dir, *t);

    std::unique_ptr<KLVFileUnlockedReads> unlocked;
    if (c.unlocked) unlocked = std::make_unique<KLVFileUnlockedReads>(&tag->file);
    // Below every slot offset: the first entry with key 7 or after it.
    INDEX_ENTRY_E probe = IndexTest::makeEntry(tag->entryLen, {7, 0});
    INDEX_ENTRY_E out{};
    int rc = IndexEntryControl(1, INDEXCMD_FIND, t->db.get(), tag, nullptr, &probe, &out, nullptr);
    if (rc == RC_INDEX_NOT_KEPT) {   // a look-up without the lock that needs the file asks for it
      unlocked.reset();
      rc = IndexEntryControl(1, INDEXCMD_FIND, t->db.get(), tag, nullptr, &probe, &out, nullptr);
    }
    EXPECT_EQ(rc, RC_BEFORE);
    EXPECT_EQ(IndexTest::getKey(out.entryBytes).key, c.change ? 7u : 8u);
  }
}
