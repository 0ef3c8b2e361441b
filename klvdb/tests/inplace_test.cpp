// The tree's compares of block entries where they lie (INDEX_TAG::compareInPlace)
// against the key function's compares of entries copied out: every operation
// gives the same on whole and on damaged files, with the blocks kept or read
// each time, and the key function is not asked to compare at all.
#include <gtest/gtest.h>
#include <functional>
#include <sstream>
#include "indextest.h"

using namespace IndexTest;

namespace {

int compareCalls = 0;
int countingKey(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
                KLVDbSearch* search, int keyNum) {
  if (command == INDEXCMD_COMPARE) ++compareCalls;
  return keyFunction(role, command, db, tag, rec, a, b, search, keyNum);
}

// The test order turned round: a compare that is not the key function's.
int reversedInPlace(const INDEX_TAG*, const unsigned char* a, const unsigned char* b) {
  return compareKeys(0, b, a);
}

std::string text(Key k) { return std::to_string(k.key) + "/" + std::to_string(k.pointer); }

// What the operations give, one line each, so that a difference shows where:
// finds of keys and gaps up to top, walks both ways (whole and within a range),
// then adds and removes, and the walk after them.
std::string transcript(Index& ix, uint32_t top) {
  const unsigned int len = ix.tag.entryLen;
  std::ostringstream out;
  auto walks = [&] {
    TestSearch range;
    range.hasStart = range.hasStop = true;
    range.start = top / 3;
    range.stop = 2 * top / 3;
    range.skip = {range.start + 10, range.stop - 10};
    for (KLVDbSearch* s : {static_cast<KLVDbSearch*>(nullptr), static_cast<KLVDbSearch*>(&range)})
      for (bool forward : {true, false}) {
        int end = 0;
        out << (forward ? "walk" : "back") << (s ? " range:" : ":");
        for (Key k : ix.walk(forward, s, &end)) out << ' ' << text(k);
        out << " end " << end << '\n';
      }
  };
  for (uint32_t k = 0; k <= top; k += 5) {
    INDEX_ENTRY_E probe = makeEntry(len, {k, slot(k)}), found{};
    const int rc = ix.control(INDEXCMD_FIND, &probe, &found);
    out << "find " << k << ": " << rc << ' ' << text(getKey(found.entryBytes)) << " at " << found.blockOffset << ':'
        << found.position << '\n';
  }
  walks();
  // Some 60 adds between the keys and some 120 removes, which merge blocks.
  out << "add:";
  for (uint32_t k = 3; k <= top; k += top / 60 | 1) out << ' ' << ix.add({k, slot(k)});
  out << "\nremove:";
  for (uint32_t k = 0; k <= top; k += top / 1200 * 10 + 10) out << ' ' << ix.remove({k, slot(k)});
  out << '\n';
  walks();
  return out.str();
}

std::vector<Key> keys(std::initializer_list<uint32_t> values) {
  std::vector<Key> ks;
  for (uint32_t v : values) ks.push_back({v, slot(v)});
  return ks;
}

// Files written by hand: one root leaf, or a root over three leaves.
std::vector<unsigned char> oneLeaf(unsigned int len, const std::vector<Key>& entries) {
  std::vector<unsigned char> f(16);
  putHeader(f, B0, B0, 0);
  putLeaf(f, B0, len, entries, 0, 0);
  return f;
}
std::vector<unsigned char> threeLeaves(unsigned int len, const std::vector<Key> (&leaves)[3],
                                       const std::vector<Separator>& separators) {
  std::vector<unsigned char> f(16);
  putHeader(f, B3, B0, 0);
  putLeaf(f, B0, len, leaves[0], 0, B1);
  putLeaf(f, B1, len, leaves[1], B0, B2);
  putLeaf(f, B2, len, leaves[2], B1, 0);
  putInterior(f, B3, len, B0, separators);
  return f;
}

}  // namespace

TEST(InPlaceCompare, EveryOperationGivesWhatTheKeyFunctionsComparesGive) {
  struct Case {
    const char* name;
    std::function<std::vector<unsigned char>(unsigned int len)> build;
    uint32_t top;       // the keys looked for and written reach this far
    uint32_t probe;     // a key whose find in the file as it is gives firstFind
    int firstFind;
  };
  const Case cases[] = {
      {"a tree from 1200 adds in mixed order",
       [](unsigned int len) {
         ScratchDir dir;
         Index ix(dir, len);
         ix.create();
         for (uint32_t i = 1; i <= 1200; ++i) {
           const uint32_t k = (i * 7919) % 1201 * 10;
           EXPECT_EQ(ix.add({k, slot(k)}), RC_OK);
         }
         return ix.bytes();
       },
       12010, 5000, RC_FOUND},
      {"keys that differ only in the tie-breaker",
       [](unsigned int len) { return oneLeaf(len, {{20, slot(1)}, {20, slot(2)}, {20, slot(20)}, {30, slot(3)}}); },
       40, 20, RC_FOUND},
      {"leaf keys out of order", [](unsigned int len) { return oneLeaf(len, keys({10, 20, 40, 30, 50})); }, 60, 30,
       RC_READ_FAILED},
      {"equal keys out of tie-breaker order",
       [](unsigned int len) { return oneLeaf(len, {{10, slot(1)}, {20, slot(9)}, {20, slot(4)}, {30, slot(3)}}); },
       40, 10, RC_READ_FAILED},
      {"a leaf entry twice", [](unsigned int len) { return oneLeaf(len, keys({10, 20, 20, 30})); }, 40, 10,
       RC_READ_FAILED},
      {"separators that fall",
       [](unsigned int len) {
         return threeLeaves(len, {keys({10, 20}), keys({60, 70}), keys({110, 120})},
                            {{{110, slot(110)}, B1}, {{60, slot(60)}, B2}});
       },
       130, 70, RC_READ_FAILED},
      {"a separator twice, which an interior block may hold",
       [](unsigned int len) {
         return threeLeaves(len, {keys({10, 20}), keys({60, 70}), keys({80, 90})},
                            {{{60, slot(60)}, B1}, {{60, slot(60)}, B2}});
       },
       130, 10, RC_FOUND},
  };
  // Entries of 12 bytes (340 a leaf) and of 260 (15 a block: a deep tree).
  for (unsigned int len : {12u, 260u}) {
    for (const Case& c : cases) {
      const std::vector<unsigned char> bytes = c.build(len);
      for (bool kept : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", entries of " + std::to_string(len) +
                     (kept ? ", blocks kept" : ", blocks read each time"));
        std::string said[2];
        std::vector<unsigned char> left[2];
        for (int inPlace = 0; inPlace < 2; ++inPlace) {
          ScratchDir dir;
          Index ix(dir, len);
          ix.tag.keyFn = countingKey;
          if (inPlace) {
            ix.tag.compareInPlace = compareInPlace;
            ix.tag.compareOf = countingKey;
          }
          writeAll(ix.path, bytes);
          ASSERT_EQ(ix.open(), RC_OK);
          if (kept) ix.tag.file.keepBlocks(nullptr, 0, INDEX_BLOCK_SIZE);
          compareCalls = 0;
          INDEX_ENTRY_E probe = makeEntry(len, {c.probe, slot(c.probe)}), found{};
          EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &found), c.firstFind) << "in place: " << inPlace;
          said[inPlace] = transcript(ix, c.top);
          left[inPlace] = ix.bytes();
          if (inPlace) {
            EXPECT_EQ(compareCalls, 0) << "a compare went through the key function";
          } else {
            EXPECT_GT(compareCalls, 0);
          }
        }
        EXPECT_EQ(said[1], said[0]);
        EXPECT_TRUE(left[1] == left[0]) << "the files differ after the writes";
      }
    }
  }
}

// The compare in place belongs to the key function it was given with: a tag
// given another one compares through that one.
TEST(InPlaceCompare, ServesOnlyTheKeyFunctionItCameWith) {
  ScratchDir dir;
  Index ix(dir, 12);
  ix.create();
  std::vector<Key> want;
  for (uint32_t k = 10; k <= 3000; k += 10) {
    ASSERT_EQ(ix.add({k, slot(k)}), RC_OK);
    want.push_back({k, slot(k)});
  }
  ix.tag.compareInPlace = reversedInPlace;
  ix.tag.compareOf = keyFunction;
  ix.tag.keyFn = countingKey;
  compareCalls = 0;
  EXPECT_EQ(ix.walk(true), want);
  INDEX_ENTRY_E probe = makeEntry(12, {1500, slot(1500)}), found{};
  EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &found), RC_FOUND);
  EXPECT_GT(compareCalls, 0);
  // While keyFn is the one it came with, the compare in place decides: the
  // turned order refuses every block it reads as out of order.
  ix.tag.keyFn = keyFunction;
  EXPECT_EQ(ix.control(INDEXCMD_FIND, &probe, &found), RC_READ_FAILED);
}
