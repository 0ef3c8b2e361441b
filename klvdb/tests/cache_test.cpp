// Index blocks kept in memory by one user of a shared table while another user
// (another open file description, or another process) changes it: a key moved
// within a kept leaf, inserts that split the kept blocks and a rebuild that
// lays the file out anew are each seen at the reader's next operation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <vector>
#include "db2test.h"
#include "klvchange.h"
#include "klvfilecache.h"

using namespace Db2Test;

namespace {

// Long entries: 15 to a block, so that a few hundred records make a tree of
// three levels.
constexpr unsigned int kEntryLen = INDEX_MAX_ENTRY_LEN;

using ScratchDir = IndexTest::FastDir;

std::unique_ptr<Table> openShared(const ScratchDir& dir) {
  auto t = std::make_unique<Table>(dir.path, 1, KLVFile::openSharedCreate);
  t->db->indexTags[0].entryLen = kEntryLen;
  return t;
}

// The reader's view: every key in index order, and each stored number found
// by a look-up that lands on its record's entry.
void expectView(Table& reader, const std::vector<Key>& want) {
  EXPECT_EQ(reader.keys(0), want);
  for (const Key& k : want) {
    INDEX_ENTRY_E probe = IndexTest::makeEntry(kEntryLen, k), found{};
    ASSERT_EQ(IndexEntryControl(1, INDEXCMD_FIND, reader.db.get(), &reader.db->indexTags[0], nullptr, &probe, &found,
                                nullptr),
              RC_FOUND)
        << k.key;
    EXPECT_EQ(found.pointer(), k.pointer);
  }
}

// The changes, each made by a writer given as a fresh table: a key moved to
// the other end of its leaf, inserts that split every level, a rebuild.
void moveAKey(Table& w) {
  auto rec = w.get(3);
  rec->number().value = 35;
  ASSERT_EQ(rec->save(), RC_OK);
}
void splitEveryLevel(Table& w) {
  for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(w.make((i * 7919) % 5000 + 1000, "split")->save(), RC_OK);
}
void rebuild(Table& w) { ASSERT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, w.db.get(), w.prototype, 0), RC_OK); }

const std::vector<std::pair<const char*, void (*)(Table&)>> kChanges = {
    {"a key moved", moveAKey}, {"splits", splitEveryLevel}, {"a rebuild", rebuild}};

// A reader that has walked the table (and so keeps its blocks) sees each
// change at once; run carries the writer's change out in the directory.
using Run = std::function<void(const ScratchDir&, void (*)(Table&))>;
void readerSeesEachChange(const Run& run) {
  ScratchDir dir;
  auto reader = openShared(dir);
  ASSERT_EQ(reader->open(), RC_OK);
  run(dir, [](Table& w) {
    for (int32_t n = 1; n <= 15; ++n) ASSERT_EQ(w.make(n * 2, "first")->save(), RC_OK);
  });
  std::vector<Key> want = storedKeys(*reader);
  expectView(*reader, want);
  const long before = KLVFileTesting::readsSoFar();
  expectView(*reader, want);
  EXPECT_EQ(KLVFileTesting::readsSoFar(), before) << "the walk and the look-ups used the kept blocks";

  for (const auto& [what, change] : kChanges) {
    SCOPED_TRACE(what);
    run(dir, change);
    want = storedKeys(*reader);
    expectView(*reader, want);
  }
  EXPECT_EQ(want.size(), 315u);
}

void inThisProcess(const ScratchDir& dir, void (*change)(Table&)) {
  auto w = openShared(dir);
  ASSERT_EQ(w->open(), RC_OK);
  change(*w);
}

void inAnotherProcess(const ScratchDir& dir, void (*change)(Table&)) {
  inChildProcess([&] { inThisProcess(dir, change); });
}

}  // namespace

TEST(BlockCache, ChangesThroughAnotherOpenFileAreSeenAtOnce) { readerSeesEachChange(inThisProcess); }

TEST(BlockCache, ChangesOfAnotherProcessAreSeenAtOnce) { readerSeesEachChange(inAnotherProcess); }

// The version a caller without the lock trusts its copy of a kept block by: it
// names the blocks only while the counter shows no change since they were
// checked and no write of this process is under way; each new state of them has
// a version of its own.
TEST(BlockCache, TheVersionWithoutTheLockLastsWhileTheCounterShowsNoChange) {
  ScratchDir dir;
  const std::string path = dir.path + "counter.dbc";
  KLVChangeCounter mine, theirs;
  ASSERT_TRUE(mine.open(path, true));
  ASSERT_TRUE(theirs.open(path, true));
  ASSERT_TRUE(mine.isMapped());
  constexpr unsigned int kSlot = 3;
  KLVFileBlocks blocks(&mine, kSlot, INDEX_BLOCK_SIZE, true);
  const unsigned char block[16] = {1, 2, 3};
  struct Step {
    const char* what;
    std::function<void()> act;
    bool usable;   // a version is given
  };
  const std::vector<Step> steps = {
      {"never checked", [] {}, false},
      {"checked under the lock", [&] { blocks.check(); }, true},
      {"a block kept", [&] { blocks.keep(16, sizeof block, block); }, true},
      {"another user raised the counter", [&] { ASSERT_NE(theirs.raise(kSlot), 0u); }, false},
      {"checked again", [&] { blocks.check(); }, true},
      {"this process writes under the lock", [&] { ASSERT_TRUE(blocks.raiseBeforeWrite(true)); }, false},
      {"its lock taken again", [&] { blocks.check(); }, true},
      {"a write without the whole-file lock", [&] { ASSERT_TRUE(blocks.raiseBeforeWrite(false)); }, true},
      {"another user raised it once more", [&] { ASSERT_NE(theirs.raise(kSlot), 0u); }, false},
  };
  std::vector<std::uint64_t> given;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    const std::uint64_t v = blocks.unlockedVersion();
    EXPECT_EQ(v != 0, s.usable);
    if (v == 0) continue;
    EXPECT_EQ(v, blocks.currentVersion());
    EXPECT_EQ(std::count(given.begin(), given.end(), v), 0) << "a state of the blocks had this version before";
    given.push_back(v);
    EXPECT_EQ(blocks.unlockedVersion(), v) << "asked again with nothing changed";
  }
}

// A kept block read in place (image) keeps the bytes it had while a reader
// holds it: a block kept again where it is, forgotten or cleared takes new
// bytes, which the next image gives; a caller without the lock gets one only
// while the counter shows no change.
TEST(BlockCache, ImagesOfKeptBlocksKeepTheirBytesWhileHeld) {
  ScratchDir dir;
  const std::string path = dir.path + "counter.dbc";
  KLVChangeCounter mine, theirs;
  ASSERT_TRUE(mine.open(path, true));
  ASSERT_TRUE(theirs.open(path, true));
  constexpr unsigned int kSlot = 2;
  KLVFileBlocks blocks(&mine, kSlot, INDEX_BLOCK_SIZE, true);
  blocks.check();
  std::vector<unsigned char> first(INDEX_BLOCK_SIZE, 'a'), second(INDEX_BLOCK_SIZE, 'b');
  constexpr unsigned long kAt = INDEX_HEADER_SIZE;
  blocks.keep(kAt, INDEX_BLOCK_SIZE, first.data());
  KLVFileBlocks::Image held = blocks.image(kAt, INDEX_BLOCK_SIZE);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(blocks.image(kAt, INDEX_BLOCK_SIZE - 1), nullptr) << "only a block of exactly that size";
  EXPECT_EQ(blocks.image(kAt + INDEX_BLOCK_SIZE, INDEX_BLOCK_SIZE), nullptr) << "none kept there";
  blocks.keep(kAt, INDEX_BLOCK_SIZE, second.data());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), held.get())) << "the held bytes were written over";
  KLVFileBlocks::Image now = blocks.imageUnlocked(kAt, INDEX_BLOCK_SIZE);
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), now.get()));
  ASSERT_NE(theirs.raise(kSlot), 0u);
  EXPECT_EQ(blocks.imageUnlocked(kAt, INDEX_BLOCK_SIZE), nullptr) << "another user changed the file";
  blocks.clear();
  EXPECT_EQ(blocks.image(kAt, INDEX_BLOCK_SIZE), nullptr);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), now.get())) << "cleared under a reader";
}
