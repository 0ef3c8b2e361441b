// A reader without the index lock that keeps nothing of the index yet (a
// fresh process) reads it under the lock at once, which keeps what it reads:
// its look-ups and walk steps hand out what they do under a lock the reader
// holds itself, reading no block more often, and the next ones read nothing.
// Refused the lock, it reads without it and keeps nothing.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include "db2test.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

// What an operation handed out, and the block reads of the thread it made.
struct Seen {
  std::vector<Key> keys;
  unsigned long reads = 0;
};

// Steps of a walk in index order as a lock step makes them without the lock
// (held: the thread holds the index's lock, as a step under the lock does),
// through every leaf to the end, or the first rows.
Seen walk(Table& t, bool held, bool forward, int rows = 1000) {
  INDEX_TAG* tag = &t.db->indexTags[0];
  OrderSearch search(1);
  Seen seen;
  const unsigned long before = KLVFile::threadFileReads();
  INDEX_ENTRY_E cur{};
  for (int row = 0; row < rows; ++row) {
    const int command = row == 0 ? (forward ? DBCMD_FIRST : DBCMD_LAST) : forward ? DBCMD_NEXT : DBCMD_PREV;
    std::optional<KLVFileUnlockedReads> unlocked;
    if (!held) {
      unlocked.emplace(&tag->file);
      search.walkCover = &tag->file;
      search.walkStep = 1000 + unsigned(row);
    }
    const int rc = IndexEntryControl(1, command, t.db.get(), tag, nullptr, &cur, nullptr, &search);
    search.walkCover = nullptr;
    if (rc != RC_FOUND) break;
    seen.keys.push_back(IndexTest::getKey(cur.entryBytes));
  }
  seen.reads = KLVFile::threadFileReads() - before;
  return seen;
}

// Look-ups by key of every tenth record's key.
Seen finds(Table& t, bool) {
  INDEX_TAG* tag = &t.db->indexTags[0];
  Seen seen;
  const unsigned long before = KLVFile::threadFileReads();
  for (unsigned long r = 1; r <= t.db->numRecs(); r += 10) {
    INDEX_ENTRY_E probe = IndexTest::makeEntry(12, {uint32_t(r * 37 % 1000), Table::slot(r)}), found{};
    if (IndexEntryControl(1, INDEXCMD_FIND, t.db.get(), tag, nullptr, &probe, &found, nullptr) == RC_FOUND)
      seen.keys.push_back(IndexTest::getKey(found.entryBytes));
  }
  seen.reads = KLVFile::threadFileReads() - before;
  return seen;
}

struct Operation {
  const char* name;
  std::function<Seen(Table&, bool held)> run;
  size_t keys;   // what it hands out
};
const Operation kOperations[] = {
    {"walk", [](Table& t, bool held) { return walk(t, held, true); }, 900},
    {"walk backwards", [](Table& t, bool held) { return walk(t, held, false); }, 900},
    {"look-ups", finds, 90},
};

// 900 records numbered in mixed order: a root over three leaves.
void fill(const ScratchDir& dir) {
  auto writer = openShared(dir);
  for (unsigned long r = 1; r <= 900; ++r) ASSERT_EQ(writer->make(int32_t(r * 37 % 1000), "r")->save(), RC_OK);
}

// A walk from the start key from: every record numbered from on.
class FromSearch : public KLVDbSearch {
public:
  explicit FromSearch(uint32_t from) : KLVDbSearch(1), from(from) {}
  int hasStopKey() override { return 0; }
  uint32_t from;
};
int fromKey(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
            KLVDbSearch* search, int keyNum) {
  if (command == INDEXCMD_STARTKEY && search) {
    IndexTest::putKey(a->entryBytes, tag->entryLen, {static_cast<FromSearch*>(search)->from, 0});
    return RC_OK;
  }
  return numberKey(role, command, db, tag, rec, a, b, search, keyNum);
}

// The first rows of a walk from the start key from, and the block reads of its
// first step.
Seen firstRows(Table& t, uint32_t from, int rows) {
  INDEX_TAG* tag = &t.db->indexTags[0];
  FromSearch search(from);
  Seen seen;
  INDEX_ENTRY_E cur{};
  for (int row = 0; row < rows; ++row) {
    const unsigned long before = KLVFile::threadFileReads();
    const int rc =
        IndexEntryControl(1, row == 0 ? DBCMD_FIRST : DBCMD_NEXT, t.db.get(), tag, nullptr, &cur, nullptr, &search);
    if (row == 0) seen.reads = KLVFile::threadFileReads() - before;
    if (rc != RC_FOUND) break;
    seen.keys.push_back(IndexTest::getKey(cur.entryBytes));
  }
  return seen;
}

std::vector<Key> storedFrom(const ScratchDir& dir, uint32_t from, size_t rows) {
  auto t = openShared(dir);
  std::vector<Key> out;
  for (const Key& k : storedKeys(*t))
    if (k.key >= from && out.size() < rows) out.push_back(k);
  return out;
}

}  // namespace

// A reader that keeps nothing of the index takes a walk's start in the first
// leaf the header names (the header and that leaf read, nothing above). What
// another process changes in the tree meanwhile, whichever leaf becomes the
// first, the reader's next walks see: keys equal to one in the first leaf put
// in until it splits, the first leaf's keys moved past every other one.
TEST(KeptFirst, AWalkFromAStartKeyInTheFirstLeafSeesWhatAnotherProcessChanged) {
  struct Case {
    const char* name;
    std::function<void(Table&)> change;
  };
  const Case cases[] = {
      {"keys equal to the first put in",
       [](Table& w) {
         for (int i = 0; i < 400; ++i) ASSERT_EQ(w.make(1, "equal")->save(), RC_OK);
       }},
      {"the first leaf's keys moved past the others",
       [](Table& w) {
         for (unsigned long r = 1; r <= w.db->numRecs(); ++r) {
           auto rec = w.get(r);
           if (rec->number().value >= 400) continue;
           rec->number().value += 2000;
           ASSERT_EQ(rec->save(), RC_OK);
         }
       }},
  };
  constexpr int kRows = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fill(dir);
    Table reader(dir.path, 1, KLVFile::openSharedCreate, fromKey);
    ASSERT_EQ(reader.open(), RC_OK);
    for (bool changed : {false, true}) {
      SCOPED_TRACE(changed ? "after the change" : "before it");
      if (changed) inChildProcess([&] { c.change(*openShared(dir)); });
      for (uint32_t from : {0u, 1u, 2u, 150u}) {
        SCOPED_TRACE(from);
        const Seen seen = firstRows(reader, from, kRows);
        EXPECT_EQ(seen.keys, storedFrom(dir, from, kRows));
      }
      // Looked at last: the rows first, whatever the reads.
      Table fresh(dir.path, 1, KLVFile::openSharedCreate, fromKey);
      ASSERT_EQ(fresh.open(), RC_OK);
      EXPECT_EQ(firstRows(fresh, 0, 1).reads, 2u) << "the header and the first leaf";
    }
  }
}

TEST(KeptFirst, AReaderThatKeepsNothingReadsUnderTheLockWhatItReadsHeld) {
  ScratchDir dir;
  fill(dir);
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    Seen first[2], again[2];
    for (int held = 0; held < 2; ++held) {
      auto reader = openShared(dir);
      KLVFile& file = reader->db->indexTags[0].file;
      if (held) {
        ASSERT_EQ(file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
      }
      first[held] = op.run(*reader, held);
      again[held] = op.run(*reader, held);
      if (held) file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
    }
    ASSERT_FALSE(first[1].keys.empty());
    EXPECT_EQ(first[0].keys, first[1].keys);
    EXPECT_EQ(again[0].keys, first[1].keys);
    EXPECT_EQ(first[0].reads, first[1].reads) << "blocks read again that the lock would have kept";
    EXPECT_EQ(again[0].reads, 0u) << "what the first one read was not kept";
    EXPECT_EQ(again[1].reads, 0u);
  }
}

TEST(KeptFirst, RefusedTheLockAReaderReadsWithoutItAndKeepsNothing) {
  ScratchDir dir;
  fill(dir);
  KLVFileTesting::setLockWaits(20, 5);
  std::atomic<bool> taken{false}, done{false};
  std::thread holder([&] {
    auto other = openShared(dir);
    KLVFile& f = other->db->indexTags[0].file;
    ASSERT_EQ(f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
    taken = true;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  });
  while (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto reader = openShared(dir);
  // Each refusal waits its while: the first rows only.
  const Seen refused = walk(*reader, false, true, 60);
  const Seen refusedAgain = walk(*reader, false, true, 60);
  done = true;
  holder.join();
  KLVFileTesting::setLockWaits(0, 0);
  auto fresh = openShared(dir);
  const Seen held = walk(*fresh, false, true, 60);
  EXPECT_EQ(refused.keys, held.keys);
  EXPECT_EQ(refusedAgain.keys, held.keys);
  EXPECT_GT(refused.reads, 0u);
  EXPECT_GE(refusedAgain.reads, refused.reads) << "blocks read without the lock were kept";
}
