// Damaged and hostile index files: every operation ends with a read failure
// (or 120006 for a broken leaf chain), never loops, and never reads or writes
// outside the file's blocks.
#include <gtest/gtest.h>
#include <functional>
#include "indextest.h"

using namespace IndexTest;

namespace {

constexpr unsigned int kLen = 12;

std::vector<Key> keys(uint32_t from, unsigned int n) {
  std::vector<Key> ks;
  for (unsigned int i = 0; i < n; ++i) ks.push_back({from + 10 * i, slot(from + 10 * i)});
  return ks;
}

std::vector<unsigned char> file(uint32_t root, uint32_t first, uint32_t free) {
  std::vector<unsigned char> f(16);
  putHeader(f, root, first, free);
  return f;
}

enum class Op { Find, First, Last, SkipForward, SkipBackward, Add, Remove };

struct Step { Op op; uint32_t key; int rc; };

struct Case {
  const char* name;
  std::function<std::vector<unsigned char>()> build;
  std::vector<Step> steps;
};

int run(Index& ix, Step s) {
  INDEX_ENTRY_E probe = makeEntry(kLen, {s.key, slot(s.key)}), out{};
  TestSearch skipAll;
  for (uint32_t k = 0; k < 2000; k += 10) skipAll.skip.insert(k);
  switch (s.op) {
    case Op::Find: return ix.control(INDEXCMD_FIND, &probe, &out);
    case Op::First: return ix.control(DBCMD_FIRST, nullptr, &out);
    case Op::Last: return ix.control(DBCMD_LAST, nullptr, &out);
    case Op::SkipForward: return ix.control(DBCMD_FIRST, nullptr, &out, &skipAll);
    case Op::SkipBackward: return ix.control(DBCMD_LAST, nullptr, &out, &skipAll);
    case Op::Add: return ix.add({s.key, slot(s.key)});
    case Op::Remove: return ix.remove({s.key, slot(s.key)});
  }
  return 0;
}

}  // namespace

TEST(IndexDamage, HostileFilesGiveReadFailures) {
  const int R = RC_READ_FAILED, C = RC_QUICKLIST_ENTRY;
  const std::vector<Step> allFail = {{Op::Find, 30, R}, {Op::First, 0, R}, {Op::Last, 0, R},
                                     {Op::Add, 35, R},  {Op::Remove, 30, R}};
  const Case cases[] = {
      {"header cut short", [] { return std::vector<unsigned char>(10, 0); }, allFail},
      {"root between two blocks",
       [] {
         auto f = file(20, 20, 0);
         putLeaf(f, B0, kLen, keys(10, 5), 0, 0);
         return f;
       },
       allFail},
      {"root past the end",
       [] {
         auto f = file(B3, B3, 0);
         putLeaf(f, B0, kLen, keys(10, 5), 0, 0);
         return f;
       },
       allFail},
      {"entry count above capacity",
       [] {
         auto f = file(B0, B0, 0);
         putLeaf(f, B0, kLen, keys(10, 5), 0, 0);
         f[B0 + 1] = 341 & 0xFF;
         f[B0 + 2] = 341 >> 8;
         return f;
       },
       allFail},
      {"interior block is its own child",
       [] {
         auto f = file(B0, B0, 0);
         putInterior(f, B0, kLen, B0, {{{20, slot(20)}, B0}});
         return f;
       },
       allFail},
      {"child is a free block",
       [] {
         auto f = file(B1, B0, 0);
         putLeaf(f, B0, kLen, {}, 0, 0, BLOCK_FREE);
         putInterior(f, B1, kLen, B0, {{{20, slot(20)}, B0}});
         return f;
       },
       allFail},
      {"leaf is its own next and previous",
       [] {
         auto f = file(B0, B0, 0);
         putLeaf(f, B0, kLen, keys(10, 5), B0, B0);
         return f;
       },
       {{Op::SkipForward, 0, C}, {Op::SkipBackward, 0, C}, {Op::Find, 95, C}}},
      {"two leaves linked in a circle",
       [] {
         auto f = file(B2, B0, 0);
         putLeaf(f, B0, kLen, keys(10, 5), B1, B1);
         putLeaf(f, B1, kLen, keys(60, 5), B0, B0);
         putInterior(f, B2, kLen, B0, {{{60, slot(60)}, B1}});
         return f;
       },
       {{Op::SkipForward, 0, C}, {Op::SkipBackward, 0, C}, {Op::Find, 55, RC_BEFORE}}},
      {"twelve leaves in a circle whose links back agree",
       // Every link checks out: only the walk's record of the leaves it has
       // visited ends it, back at the leaf it started from.
       [] {
         constexpr unsigned int n = 12;
         auto at = [](unsigned int i) { return B0 + i % n * 4096; };
         auto f = file(B0 + n * 4096, B0, 0);
         std::vector<Separator> separators;
         for (unsigned int i = 0; i < n; ++i) {
           putLeaf(f, at(i), kLen, keys(10 + 50 * i, 5), at(i + n - 1), at(i + 1));
           if (i > 0) separators.push_back({{10 + 50 * i, slot(10 + 50 * i)}, at(i)});
         }
         putInterior(f, B0 + n * 4096, kLen, B0, separators);
         return f;
       },
       {{Op::SkipForward, 0, C}, {Op::SkipBackward, 0, C}, {Op::Find, 60, RC_FOUND}}},
      {"next leaf does not link back",
       [] {
         auto f = file(B2, B0, 0);
         putLeaf(f, B0, kLen, keys(10, 5), 0, B1);
         putLeaf(f, B1, kLen, keys(60, 5), 0, 0);
         putInterior(f, B2, kLen, B0, {{{70, slot(70)}, B1}});
         return f;
       },
       // Backward, a missing link back reads as the start of the chain.
       {{Op::SkipForward, 0, C}, {Op::Find, 65, C}, {Op::SkipBackward, 0, RC_NOT_FOUND}}},
      {"next leaf is an interior block",
       [] {
         auto f = file(B0, B0, 0);
         putLeaf(f, B0, kLen, keys(10, 5), 0, B1);
         putInterior(f, B1, kLen, B0, {{{60, slot(60)}, B0}});
         return f;
       },
       {{Op::SkipForward, 0, C}, {Op::Find, 95, C}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Index ix(dir, kLen);
    const auto bytes = c.build();
    writeAll(ix.path, bytes);
    ASSERT_EQ(ix.open(), RC_OK);
    for (const Step& s : c.steps) {
      EXPECT_EQ(run(ix, s), s.rc) << "step " << int(s.op);
      EXPECT_EQ(ix.bytes(), bytes) << "step " << int(s.op);   // nothing written
    }
  }
}

// A free list that runs in a circle hands its block out once; the next allocation
// finds it in use and fails instead of giving it away a second time.
TEST(IndexDamage, FreeListInACircleDoesNotHandOutABlockTwice) {
  ScratchDir dir;
  Index ix(dir, 260);
  auto f = file(0, 0, B0);
  putLeaf(f, B0, 260, {}, 0, B0, BLOCK_FREE);
  writeAll(ix.path, f);
  ASSERT_EQ(ix.open(), RC_OK);
  std::set<Key> model;
  for (uint32_t k = 1; k <= 15; ++k) {
    ASSERT_EQ(ix.add({k, slot(k)}), RC_OK);
    model.insert({k, slot(k)});
  }
  EXPECT_EQ(ix.add({16, slot(16)}), RC_READ_FAILED);   // the split needs a second block
  EXPECT_EQ(ix.walk(true), std::vector<Key>(model.begin(), model.end()));
  EXPECT_EQ(ix.bytes().size(), 16u + 4096);
}

// A merge that finds the right leaf's back link broken leaves both leaves as they
// are and says so; the entry itself is deleted.
TEST(IndexDamage, MergeAcrossABrokenLeafChainIsRefused) {
  ScratchDir dir;
  Index ix(dir, kLen);
  auto f = file(B2, B0, 0);
  putLeaf(f, B0, kLen, keys(10, 170), 0, B1);
  putLeaf(f, B1, kLen, keys(10000, 170), 0, 0);   // should name B0
  putInterior(f, B2, kLen, B0, {{{10000, slot(10000)}, B1}});
  writeAll(ix.path, f);
  ASSERT_EQ(ix.open(), RC_OK);
  EXPECT_EQ(ix.remove({10010, slot(10010)}), RC_QUICKLIST_ENTRY);
  auto after = ix.bytes();
  EXPECT_EQ(after.size(), f.size());
  EXPECT_EQ(after[B1 + 1], 169);
  EXPECT_EQ(after[B0 + 1], 170);
  EXPECT_EQ(IndexGet32(after.data() + 4), B2);
}
