// The B+ tree of the index files: golden bytes, walks with ranges, splits, merges,
// the positions of a walk when entries vanish, and a randomized run against an
// ordered set.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include "indextest.h"
#include "klvfilecache.h"

using namespace IndexTest;

namespace {

std::vector<uint32_t> keysOf(const std::vector<Key>& ks) {
  std::vector<uint32_t> out;
  for (Key k : ks) out.push_back(k.key);
  return out;
}

std::vector<uint32_t> range(uint32_t from, uint32_t to, uint32_t step) {
  std::vector<uint32_t> out;
  for (uint32_t k = from; step > 0 ? k <= to : k >= to; k += step) out.push_back(k);
  return out;
}

}  // namespace

// 104 entries of 39 bytes fill a leaf; the 105th splits it 53/52 wherever it goes,
// under a new interior root whose entry is the right leaf's first key.
TEST(IndexTree, HundredAndFifthInsertSplitsTheRootLeaf) {
  for (uint32_t newKey : {5u, 525u, 1045u}) {
    SCOPED_TRACE(newKey);
    ScratchDir dir;
    Index ix(dir, 39);
    ix.create();
    std::vector<Key> old;
    for (uint32_t i = 1; i <= 104; ++i) old.push_back({10 * i, slot(i)});
    for (Key k : old) ASSERT_EQ(ix.add(k), RC_OK);
    ASSERT_EQ(ix.bytes().size(), 16u + 4096);
    ASSERT_EQ(ix.add({newKey, slot(105)}), RC_OK);

    std::vector<Key> all = old;
    all.push_back({newKey, slot(105)});
    std::sort(all.begin(), all.end());
    std::vector<Key> left(all.begin(), all.begin() + 53), right(all.begin() + 53, all.end());
    ASSERT_EQ(right.size(), 52u);

    std::vector<unsigned char> want(16);
    putHeader(want, B2, B0, 0);
    // The left leaf still holds its old entries 54 to 104 beyond its count.
    putLeaf(want, B0, 39, old, 0, B1);
    putLeaf(want, B0, 39, left, 0, B1);
    putLeaf(want, B1, 39, right, B0, 0);
    putInterior(want, B2, 39, B0, {{right[0], B1}});
    auto got = ix.bytes();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "first difference at byte "
                             << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
  }
}

// An index written by hand from the layout: an interior root over three leaves.
class HandWrittenIndex : public ::testing::Test {
protected:
  static constexpr unsigned int kLen = 12;
  void SetUp() override {
    std::vector<unsigned char> f(16);
    putHeader(f, B3, B0, 0);
    auto leaf = [](uint32_t from) {
      std::vector<Key> ks;
      for (uint32_t k = from; k < from + 50; k += 10) ks.push_back({k, slot(k)});
      return ks;
    };
    putLeaf(f, B0, kLen, leaf(10), 0, B1);
    putLeaf(f, B1, kLen, leaf(60), B0, B2);
    putLeaf(f, B2, kLen, leaf(110), B1, 0);
    putInterior(f, B3, kLen, B0, {{{60, slot(60)}, B1}, {{110, slot(110)}, B2}});
    file = f;
    writeAll(ix.path, f);
    ASSERT_EQ(ix.open(), RC_OK);
  }
  int find(uint32_t key, INDEX_ENTRY_E& out) {
    INDEX_ENTRY_E probe = makeEntry(kLen, {key, slot(key)});
    return ix.control(INDEXCMD_FIND, &probe, &out);
  }
  ScratchDir dir;
  Index ix{dir, kLen};
  std::vector<unsigned char> file;
};

TEST_F(HandWrittenIndex, FindGivesTheEntryOrItsNeighbour) {
  struct Case { uint32_t key; int rc; uint32_t outKey; uint32_t block; int pos; };
  const Case cases[] = {
      {10, RC_FOUND, 10, B0, 1},    {60, RC_FOUND, 60, B1, 1},   {150, RC_FOUND, 150, B2, 5},
      {100, RC_FOUND, 100, B1, 5},  {5, RC_BEFORE, 10, B0, 1},   {55, RC_BEFORE, 60, B1, 1},
      {105, RC_BEFORE, 110, B2, 1}, {75, RC_BEFORE, 80, B1, 3},  {200, RC_AFTER, 150, B2, 5},
  };
  for (const Case& c : cases) {
    INDEX_ENTRY_E out{};
    EXPECT_EQ(find(c.key, out), c.rc) << c.key;
    EXPECT_EQ(getKey(out.entryBytes).key, c.outKey) << c.key;
    EXPECT_EQ(out.blockOffset, c.block) << c.key;
    EXPECT_EQ(out.position, c.pos) << c.key;
  }
  EXPECT_EQ(ix.bytes(), file);
}

TEST_F(HandWrittenIndex, WalksWithinTheSearchRange) {
  struct Case {
    const char* name;
    bool hasStart; uint32_t start; bool hasStop; uint32_t stop;
    std::set<uint32_t> skip, halt;
    std::vector<uint32_t> forward, backward;
  };
  std::vector<uint32_t> all = range(10, 150, 10), reversed(all.rbegin(), all.rend());
  std::vector<uint32_t> outer = {10, 20, 30, 40, 50, 110, 120, 130, 140, 150};
  const Case cases[] = {
      {"no range", false, 0, false, 0, {}, {}, all, reversed},
      {"start and stop between leaves", true, 55, true, 115, {}, {}, range(60, 110, 10), {110, 100, 90, 80, 70, 60}},
      {"start and stop on keys", true, 60, true, 100, {}, {}, range(60, 100, 10), {100, 90, 80, 70, 60}},
      {"stop below every key", false, 0, true, 5, {}, {}, {}, {}},
      {"start above every key", true, 151, false, 0, {}, {}, {}, {}},
      {"a whole leaf skipped", false, 0, false, 0, {60, 70, 80, 90, 100}, {}, outer,
       std::vector<uint32_t>(outer.rbegin(), outer.rend())},
      {"everything skipped", false, 0, false, 0, std::set<uint32_t>(all.begin(), all.end()), {}, {}, {}},
      {"walk halted", false, 0, false, 0, {}, {40}, {10, 20, 30}, {150, 140, 130, 120, 110, 100, 90, 80, 70, 60, 50}},
      // The first entry at the start passed over: the walk goes on in its leaf, and into the next one.
      {"start on a skipped key", true, 55, false, 0, {60, 70}, {}, range(80, 150, 10),
       {150, 140, 130, 120, 110, 100, 90, 80}},
      {"start before the skipped end of a leaf", true, 85, false, 0, {90, 100}, {}, range(110, 150, 10),
       {150, 140, 130, 120, 110}},
      {"start on a key that ends the walk", true, 55, false, 0, {}, {60}, {},
       {150, 140, 130, 120, 110, 100, 90, 80, 70}},
  };
  // Blocks read each time, then kept, where the first entry is looked at in the kept leaf.
  for (bool kept : {false, true}) {
    if (kept) ix.tag.file.keepBlocks(nullptr, 0, INDEX_BLOCK_SIZE);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kept ? ", blocks kept" : ""));
      TestSearch s;
      s.hasStart = c.hasStart; s.start = c.start; s.hasStop = c.hasStop; s.stop = c.stop;
      s.skip = c.skip; s.halt = c.halt;
      int end = 0;
      EXPECT_EQ(keysOf(ix.walk(true, &s, &end)), c.forward);
      EXPECT_EQ(end, RC_NOT_FOUND);
      EXPECT_EQ(keysOf(ix.walk(false, &s, &end)), c.backward);
      EXPECT_EQ(end, RC_NOT_FOUND);
    }
  }
}

// A walk from a start key where the file keeps no blocks takes the first leaf
// the header names where the start lies within it: one block read in place of
// the root's and the leaf's. A start past that leaf, or a header whose first
// leaf does not read as the first one (another leaf before it, no block there,
// the root), goes down from the root as ever, and every walk gives the same keys.
TEST_F(HandWrittenIndex, AWalkStartingInTheFirstLeafReadsNoBlockAboveIt) {
  struct Case {
    const char* what;
    uint32_t start;
    uint32_t firstLeaf;   // as the header names it
    long reads;           // by the walk's first entry: header, blocks
    uint32_t firstKey;
  };
  const Case cases[] = {
      {"before every key", 5, B0, 2, 10},
      {"within the first leaf", 25, B0, 2, 30},
      {"on the first leaf's last key", 50, B0, 2, 50},
      {"past the first leaf (read in vain)", 55, B0, 5, 60},
      {"a first leaf with a leaf before it", 5, B1, 4, 10},
      {"a first leaf past the file's end", 5, B3 + 4096, 4, 10},
      {"the root named as the first leaf", 5, B3, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> f = file;
    putHeader(f, B3, c.firstLeaf, 0);
    writeAll(ix.path, f);
    TestSearch s;
    s.hasStart = true;
    s.start = c.start;
    INDEX_ENTRY_E first{};
    const long before = KLVFileTesting::readsSoFar();
    ASSERT_EQ(ix.control(DBCMD_FIRST, nullptr, &first, &s), RC_FOUND);
    EXPECT_EQ(KLVFileTesting::readsSoFar() - before, c.reads);
    EXPECT_EQ(getKey(first.entryBytes).key, c.firstKey);
    EXPECT_EQ(keysOf(ix.walk(true, &s)), range(c.firstKey, 150, 10));
  }
}

// Walks from every start key over trees of two leaves under a root give every
// key at or after the start, in order, whether the first leaf answers the start
// or the descent does, and with the blocks kept or read each time: equal keys
// on both sides of the leaves' border, an empty first leaf, a first leaf of one
// key, a header that names no first leaf or an interior block as the first
// leaf, one leaf alone, no tree at all.
TEST(IndexTree, AWalkFromAStartKeyGivesEveryKeyFromItOn) {
  constexpr unsigned int kLen = 12;
  auto keys = [](std::initializer_list<uint32_t> values, uint32_t firstSlot) {
    std::vector<Key> out;
    for (uint32_t v : values) out.push_back({v, slot(firstSlot++)});
    return out;
  };
  struct Layout {
    const char* what;
    std::vector<Key> left, right;   // two leaves under an interior root; right empty: one leaf, the root
    uint32_t firstLeaf;             // as the header names it
    bool noTree;
  };
  const Layout layouts[] = {
      {"two leaves", keys({10, 20, 30, 40, 50}, 1), keys({60, 70, 80}, 6), B0, false},
      {"equal keys across the border", keys({10, 20, 50, 50, 50}, 1), keys({50, 50, 60}, 6), B0, false},
      {"an empty first leaf", {}, keys({60, 70, 80}, 6), B0, false},
      {"a first leaf of one key", keys({10}, 1), keys({60, 70, 80}, 6), B0, false},
      {"no first leaf named", keys({10, 20, 30, 40, 50}, 1), keys({60, 70, 80}, 6), 0, false},
      {"an interior block named as the first leaf", keys({10, 20, 30, 40, 50}, 1), keys({60, 70, 80}, 6), B3, false},
      {"one leaf, the root", keys({10, 20, 30}, 1), {}, B0, false},
      {"no tree", {}, {}, 0, true},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    ScratchDir dir;
    Index ix(dir, kLen);
    std::vector<unsigned char> f(16);
    if (l.noTree) {
      putHeader(f, 0, 0, 0);
    } else if (l.right.empty()) {
      putHeader(f, B0, l.firstLeaf, 0);
      putLeaf(f, B0, kLen, l.left, 0, 0);
    } else {
      putHeader(f, B2, l.firstLeaf, 0);
      putLeaf(f, B0, kLen, l.left, 0, B1);
      putLeaf(f, B1, kLen, l.right, B0, 0);
      putInterior(f, B2, kLen, B0, {{l.right.front(), B1}});
      if (l.firstLeaf == B3) putInterior(f, B3, kLen, B0, {{l.right.front(), B1}});   // the root's twin
    }
    writeAll(ix.path, f);
    ASSERT_EQ(ix.open(), RC_OK);
    std::vector<uint32_t> all = keysOf(l.left);
    for (uint32_t k : keysOf(l.right)) all.push_back(k);
    for (bool kept : {false, true}) {
      if (kept) ix.tag.file.keepBlocks(nullptr, 0, INDEX_BLOCK_SIZE);
      for (uint32_t start = 0; start <= 90; start += 5) {
        SCOPED_TRACE(std::to_string(start) + (kept ? ", blocks kept" : ""));
        std::vector<uint32_t> want;
        for (uint32_t k : all)
          if (k >= start) want.push_back(k);
        TestSearch s;
        s.hasStart = true;
        s.start = start;
        int end = 0;
        EXPECT_EQ(keysOf(ix.walk(true, &s, &end)), want);
        EXPECT_EQ(end, RC_NOT_FOUND);
      }
    }
    EXPECT_EQ(ix.bytes(), f) << "walks write nothing";
  }
}

TEST_F(HandWrittenIndex, NextAndPreviousNeedACurrentEntry) {
  INDEX_ENTRY_E out{};
  EXPECT_EQ(ix.control(DBCMD_NEXT, nullptr, &out), RC_NOTHING_TO_DO);
  EXPECT_EQ(ix.control(DBCMD_PREV, nullptr, &out), RC_NOTHING_TO_DO);
  EXPECT_EQ(ix.control(999, nullptr, &out), RC_UNKNOWN_COMMAND);
}

// When the current entry is deleted under a walk (by another user), next gives the
// entry that now follows it and previous the one before it.
TEST_F(HandWrittenIndex, WalkGoesOnFromADeletedEntryWithoutSkipping) {
  struct Case { uint32_t current; int nextRc; uint32_t next; int prevRc; uint32_t prev; };
  const Case cases[] = {
      {30, RC_FOUND, 40, RC_FOUND, 20},      {10, RC_FOUND, 20, RC_NOT_FOUND, 0},
      {150, RC_NOT_FOUND, 0, RC_FOUND, 140}, {50, RC_FOUND, 60, RC_FOUND, 40},   // across leaves
      {60, RC_FOUND, 70, RC_FOUND, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    writeAll(ix.path, file);
    INDEX_ENTRY_E cur{};
    ASSERT_EQ(find(c.current, cur), RC_FOUND);
    ASSERT_EQ(ix.remove({c.current, slot(c.current)}), RC_OK);
    INDEX_ENTRY_E out{};
    EXPECT_EQ(ix.control(DBCMD_NEXT, &cur, &out), c.nextRc);
    if (c.nextRc == RC_FOUND) {
      EXPECT_EQ(getKey(out.entryBytes).key, c.next);
    }
    EXPECT_EQ(ix.control(DBCMD_PREV, &cur, &out), c.prevRc);
    if (c.prevRc == RC_FOUND) {
      EXPECT_EQ(getKey(out.entryBytes).key, c.prev);
    }
  }
}

// The remembered position is trusted only within the block's count: after a
// delete the bytes of the old last entry are still there, past the count.
TEST(IndexTree, RememberedPositionPastTheCountIsNotTrusted) {
  ScratchDir dir;
  Index ix(dir, 12);
  ix.create();
  for (uint32_t k = 10; k <= 50; k += 10) ASSERT_EQ(ix.add({k, slot(k)}), RC_OK);
  ASSERT_EQ(ix.remove({50, slot(50)}), RC_OK);
  auto file = ix.bytes();
  ASSERT_EQ(file[B0 + 1], 4);
  ASSERT_EQ(getKey(file.data() + B0 + 3 + 4 * 12).key, 50u);   // stale
  INDEX_ENTRY_E probe = makeEntry(12, {50, slot(50)});
  probe.blockOffset = B0;
  probe.position = 5;
  INDEX_ENTRY_E out{};
  EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &out), RC_AFTER);
  EXPECT_EQ(getKey(out.entryBytes).key, 40u);
  // A position that is right is used as it stands.
  probe = makeEntry(12, {30, slot(30)});
  probe.blockOffset = B0;
  probe.position = 3;
  EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &out), RC_FOUND);
  EXPECT_EQ(out.position, 3);
}

TEST(IndexTree, FirstEntryMakesARootLeafAndTheLastOneEmptiesTheTree) {
  ScratchDir dir;
  Index ix(dir, 39);
  ix.create();
  INDEX_ENTRY_E out{};
  EXPECT_EQ(ix.control(DBCMD_FIRST, nullptr, &out), RC_NOT_FOUND);
  EXPECT_EQ(ix.control(DBCMD_LAST, nullptr, &out), RC_NOT_FOUND);
  INDEX_ENTRY_E probe = makeEntry(39, {1, slot(1)});
  EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &out), RC_NOT_FOUND);
  EXPECT_EQ(ix.remove({1, slot(1)}), RC_OK);   // nothing there: silently nothing

  ASSERT_EQ(ix.add({7, slot(1)}), RC_OK);
  auto file = ix.bytes();
  std::vector<unsigned char> want(16);
  putHeader(want, B0, B0, 0);
  putLeaf(want, B0, 39, {{7, slot(1)}}, 0, 0);
  EXPECT_EQ(file, want);

  auto before = ix.bytes();
  EXPECT_EQ(ix.add({7, slot(1)}), RC_OK);   // a duplicate changes nothing
  EXPECT_EQ(ix.bytes(), before);

  ASSERT_EQ(ix.remove({7, slot(1)}), RC_OK);
  file = ix.bytes();
  EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + 16),
            std::vector<unsigned char>({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}));
  EXPECT_EQ(file[B0], BLOCK_FREE);
  EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &out), RC_NOT_FOUND);
  EXPECT_EQ(checkTree(file, 39, {}), "");
  // The freed leaf is used again for the next first entry.
  ASSERT_EQ(ix.add({9, slot(2)}), RC_OK);
  EXPECT_EQ(ix.bytes().size(), 16u + 4096);
  EXPECT_EQ(checkTree(ix.bytes(), 39, {{9, slot(2)}}), "");
}

// The two-leaf tree of the 105th insert: the right leaf underflows when it drops
// below 52 entries and is rebalanced with the root's leftmost child.
TEST(IndexTree, UnderfullRightLeafMergesOrBorrowsFromTheLeftmostChild) {
  struct Case { const char* name; uint32_t extraLeft; unsigned int leftAfter, rightAfter; };
  // 53 + 51 entries fit one leaf: merge, and the root goes. 63 + 51 do not: 6 move.
  for (Case c : {Case{"merge", 0, 104, 0}, Case{"redistribute", 10, 57, 57}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Index ix(dir, 39);
    ix.create();
    std::set<Key> model;
    for (uint32_t i = 1; i <= 105; ++i) model.insert({100 * i, slot(i)});
    for (Key k : model) ASSERT_EQ(ix.add(k), RC_OK);
    for (uint32_t i = 1; i <= c.extraLeft; ++i) {
      Key k{100 * i + 50, slot(200 + i)};
      ASSERT_EQ(ix.add(k), RC_OK);
      model.insert(k);
    }
    ASSERT_EQ(ix.bytes()[B1 + 1], 52);
    Key gone{100 * 105, slot(105)};
    ASSERT_EQ(ix.remove(gone), RC_OK);
    model.erase(gone);
    auto file = ix.bytes();
    EXPECT_EQ(checkTree(file, 39, model), "");
    if (c.rightAfter == 0) {
      EXPECT_EQ(IndexGet32(file.data() + 4), B0);                // the root is the merged leaf
      EXPECT_EQ(IndexGet32(file.data() + 12), B2);               // old root freed last
      EXPECT_EQ(IndexGet32(file.data() + B2 + 4092), B1);        // then the right leaf
      EXPECT_EQ(file[B0 + 1], c.leftAfter);
    } else {
      EXPECT_EQ(file[B0 + 1], c.leftAfter);
      EXPECT_EQ(file[B1 + 1], c.rightAfter);
      Key rightFirst = getKey(file.data() + B1 + 3);
      EXPECT_EQ(getKey(file.data() + B2 + 3), rightFirst);   // the new separator names the right leaf
      EXPECT_EQ(IndexGet32(file.data() + B2 + 3), B1);
    }
  }
}

TEST(IndexTree, AddAndDeleteReportWriteFailures) {
  ScratchDir dir;
  Index ix(dir, 39);
  ix.create();
  ASSERT_EQ(ix.add({1, slot(1)}), RC_OK);
  ix.tag.file.close();
  ASSERT_EQ(ix.open(KLVFile::openRead), RC_OK);
  auto before = ix.bytes();
  EXPECT_EQ(ix.add({2, slot(2)}), RC_WRITE_FAILED);
  EXPECT_EQ(ix.remove({1, slot(1)}), RC_WRITE_FAILED);
  EXPECT_EQ(ix.bytes(), before);
}

// Thousands of inserts and deletes against an ordered set; after every batch the
// file is checked for the tree's invariants and walked both ways.
TEST(IndexTree, RandomizedAgainstAnOrderedSet) {
  for (unsigned int len : {260u, 39u}) {
    SCOPED_TRACE(len);
    ScratchDir dir;
    Index ix(dir, len);
    ix.create();
    std::set<Key> model;
    std::mt19937 rng(len);
    std::uniform_int_distribution<uint32_t> keyDist(0, 3000), slotDist(1, 3), pct(0, 99);
    const int batches = 40, batchSize = 250;
    for (int batch = 0; batch < batches; ++batch) {
      // Grow in the first half, shrink to nearly nothing in the second.
      const uint32_t insertShare = batch < batches / 2 ? 70 : 25;
      for (int i = 0; i < batchSize; ++i) {
        if (pct(rng) < insertShare || model.empty()) {
          Key k{keyDist(rng), slot(slotDist(rng))};
          ASSERT_EQ(ix.add(k), RC_OK);
          model.insert(k);
        } else if (pct(rng) < 10) {
          Key k{keyDist(rng), slot(7)};   // never inserted with this tie-breaker
          ASSERT_EQ(ix.remove(k), RC_OK);
        } else {
          auto it = model.begin();
          std::advance(it, std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng));
          Key k = *it;
          ASSERT_EQ(ix.remove(k), RC_OK);
          model.erase(it);
        }
      }
      ASSERT_EQ(checkTree(ix.bytes(), len, model), "") << "after batch " << batch;
      if (batch % 5 == 4 || batch == batches - 1) {
        std::vector<Key> want(model.begin(), model.end());
        ASSERT_EQ(ix.walk(true), want) << "after batch " << batch;
        std::reverse(want.begin(), want.end());
        ASSERT_EQ(ix.walk(false), want) << "after batch " << batch;
      }
      for (int i = 0; i < 20; ++i) {
        Key k{keyDist(rng), slot(slotDist(rng))};
        INDEX_ENTRY_E probe = makeEntry(len, k), out{};
        int rc = ix.control(INDEXCMD_FIND, &probe, &out);
        auto it = model.lower_bound(k);
        if (model.empty()) {
          EXPECT_EQ(rc, RC_NOT_FOUND);
        } else if (it == model.end()) {
          EXPECT_EQ(rc, RC_AFTER);
          EXPECT_EQ(getKey(out.entryBytes), *model.rbegin());
        } else {
          EXPECT_EQ(rc, *it == k ? RC_FOUND : RC_BEFORE);
          EXPECT_EQ(getKey(out.entryBytes), *it);
        }
      }
    }
  }
}

// Blocks are searched by halving: a find in a full leaf of 104 entries asks the
// key function at most 7 times, and still lands on the entry or its successor.
namespace {
int compareCalls = 0;
int countingKeyFunction(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                        INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum) {
  if (command == INDEXCMD_COMPARE) ++compareCalls;
  return keyFunction(role, command, db, tag, rec, a, b, search, keyNum);
}
}  // namespace

TEST(IndexTree, FindSearchesABlockByHalving) {
  ScratchDir dir;
  Index ix(dir, 39);
  ix.create();
  for (uint32_t i = 1; i <= 104; ++i) ASSERT_EQ(ix.add({10 * i, slot(i)}), RC_OK);
  // As the program's indexes do, the file's blocks are kept: a block read from
  // the file has its keys' order checked once, a kept one is only halved.
  ix.tag.file.keepBlocks(nullptr, 0, INDEX_BLOCK_SIZE);
  ix.tag.keyFn = countingKeyFunction;
  {
    INDEX_ENTRY_E probe = makeEntry(39, {10, slot(1)}), out{};
    compareCalls = 0;
    EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &out), RC_FOUND);
    EXPECT_LE(compareCalls, 7 + 103) << "read from the file: the order of its 104 keys checked";
    EXPECT_GE(compareCalls, 103);
  }
  for (uint32_t probeKey = 5; probeKey <= 1045; probeKey += 5) {
    SCOPED_TRACE(probeKey);
    uint32_t i = (probeKey + 9) / 10;
    INDEX_ENTRY_E probe = makeEntry(39, {probeKey, probeKey % 10 ? 0 : slot(i)});
    INDEX_ENTRY_E out{};
    compareCalls = 0;
    int rc = ix.control(INDEXCMD_FIND, &probe, &out);
    EXPECT_LE(compareCalls, 7);
    if (i > 104) {
      EXPECT_EQ(rc, RC_AFTER);
      EXPECT_EQ(getKey(out.entryBytes).key, 1040u);
    } else {
      EXPECT_EQ(rc, probeKey % 10 ? RC_BEFORE : RC_FOUND);
      EXPECT_EQ(getKey(out.entryBytes).key, 10 * i);
      EXPECT_EQ(out.position, int32_t(i));
    }
  }
}

// A look-up by key between two steps of a walk searches its kept leaf where it
// lies: the walk's next step, which takes its own leaf from the thread's block,
// still goes on from the walk's entry, and each look-up lands on its key, also
// one past the last entry of a leaf, which goes on in the next leaf.
TEST(IndexTree, LookUpsBetweenTheStepsOfAWalkLeaveItsLeafAsItWas) {
  ScratchDir dir;
  Index ix(dir, 39);
  ix.create();
  constexpr uint32_t kKeys = 500;   // some leaves
  for (uint32_t i = 1; i <= kKeys; ++i) ASSERT_EQ(ix.add({10 * i, slot(i)}), RC_OK);
  ix.tag.file.keepBlocks(nullptr, 0, INDEX_BLOCK_SIZE);
  ASSERT_EQ(ix.walk(true).size(), size_t(kKeys));   // every block read from the file is kept
  std::vector<uint32_t> walked;
  INDEX_ENTRY_E cur{};
  int rc = ix.control(DBCMD_FIRST, nullptr, &cur);
  for (uint32_t k = 0; rc == RC_FOUND && walked.size() < kKeys; ++k) {
    walked.push_back(getKey(cur.entryBytes).key);
    // Far from the walk's leaf, and a key between two entries (the next one found).
    const uint32_t far = 10 * ((k * 211) % kKeys + 1) - (k % 2 ? 5 : 0);
    INDEX_ENTRY_E probe = makeEntry(39, {far, k % 2 ? 0 : slot(far / 10)}), found{};
    ASSERT_EQ(ix.control(INDEXCMD_FIND, &probe, &found), k % 2 ? RC_BEFORE : RC_FOUND) << far;
    EXPECT_EQ(getKey(found.entryBytes).key, (far + 9) / 10 * 10);
    INDEX_ENTRY_E next{};
    rc = ix.control(DBCMD_NEXT, &cur, &next);
    cur = next;
  }
  EXPECT_EQ(walked, range(10, 10 * kKeys, 10));
}

// A thread keeps the upper blocks of its look-ups for as many as an index of
// millions of entries has: once two deep indexes (their interior blocks at
// the same offsets in both files) were looked through, each look-up asks the
// kept blocks for its leaf at the most, and finds its own file's key.
TEST(IndexTree, ALookUpInADeepIndexAsksTheKeptBlocksOnlyForItsLeaf) {
  constexpr unsigned int kLen = INDEX_MAX_ENTRY_LEN;   // 15 entries a block
  constexpr uint32_t kKeys = 3000;
  FastDir dir;
  Index a(dir, kLen, "a.dbi"), b(dir, kLen, "b.dbi");
  Index* both[2] = {&a, &b};
  std::vector<uint32_t> order(kKeys);
  for (uint32_t i = 0; i < kKeys; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  for (int f = 0; f < 2; ++f) {
    both[f]->create();
    both[f]->tag.file.keepBlocks(nullptr, 0, INDEX_BLOCK_SIZE);
    // File a holds the even keys, b the odd ones, each in the same order.
    for (uint32_t i : order) ASSERT_EQ(both[f]->add({2 * i + uint32_t(f), slot(i)}), RC_OK);
  }
  unsigned int interiors = 0;
  for (Index* ix : both) {
    const std::vector<unsigned char> file = ix->bytes();
    for (size_t at = 16; at + INDEX_BLOCK_SIZE <= file.size(); at += INDEX_BLOCK_SIZE)
      interiors += (file[at] & BLOCK_INTERIOR) != 0;
  }
  ASSERT_GT(interiors, 48u) << "more upper blocks than a ring of a small index's size holds";

  auto lookUpAll = [&] {
    for (uint32_t i : order)
      for (int f = 0; f < 2; ++f) {
        INDEX_ENTRY_E probe = makeEntry(kLen, {2 * i + uint32_t(f), slot(i)}), out{};
        ASSERT_EQ(both[f]->control(INDEXCMD_FIND, &probe, &out), RC_FOUND) << i;
        ASSERT_EQ(getKey(out.entryBytes).key, 2 * i + uint32_t(f));
        // The other file's key is not in this one.
        probe = makeEntry(kLen, {2 * i + uint32_t(1 - f), slot(i)});
        ASSERT_NE(both[f]->control(INDEXCMD_FIND, &probe, &out), RC_FOUND) << i;
      }
  };
  lookUpAll();
  const unsigned long asked = KLVFileTesting::keptBlocksAskedOnThisThread();
  const long reads = KLVFileTesting::readsSoFar();
  lookUpAll();
  // Each key's leaf in each file; a probe of the other file's key lands in
  // the same leaf (the thread's last four), now and then in its neighbour.
  EXPECT_LE(KLVFileTesting::keptBlocksAskedOnThisThread() - asked, 2ul * kKeys + kKeys / 5);
  EXPECT_EQ(KLVFileTesting::readsSoFar(), reads);
}
