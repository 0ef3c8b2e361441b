// Damage that a search meets in a tree index: keys out of order in a block, a
// child or a leaf link that points outside the file, an entry count that does
// not fit, an entry that names no slot of the table. The search has the index rebuilt and says so (12110) instead of
// giving fewer records, or records out of order, without a word.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "db2test.h"

using namespace Db2Test;
using IndexTest::FastDir;
using IndexTest::readAll;
using IndexTest::writeAll;

namespace {

constexpr int kRecords = 800;   // three leaves of 12-byte entries under one root
constexpr uint32_t kFar = 16 + 4096 * 1000;

uint32_t get32(const std::vector<unsigned char>& f, size_t at) { return IndexGet32(f.data() + at); }
void put32(std::vector<unsigned char>& f, size_t at, uint32_t v) { IndexPut32(f.data() + at, v); }

// The numbers of a walk in index order, forward or backward (then reversed).
std::vector<int> walk(Table& t, bool backward) {
  OrderSearch search(1);
  std::vector<int> numbers;
  for (KLVRec* rec = t.prototype->newRec(backward ? DBCMD_LAST : DBCMD_FIRST, 0, nullptr, 0, &search, 0); rec;
       rec = t.prototype->newRec(backward ? DBCMD_PREV : DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &search, 0))
    numbers.push_back(static_cast<RecTest::VarRec*>(rec)->number().value);
  if (backward) std::reverse(numbers.begin(), numbers.end());
  return numbers;
}

// A table of kRecords records whose number index n1.dbi has more than one level.
void MakeTable(const std::string& dir, std::vector<int>* numbers = nullptr) {
  Table t(dir, 1, KLVFile::openCreate);
  ASSERT_EQ(t.open(), RC_OK);
  for (int i = 1; i <= kRecords; ++i) {
    // Stored out of number order, so that the walk's order is the index's.
    const int number = (i * 337) % 1009;
    ASSERT_EQ(t.make(number, "r")->save(), RC_OK);
    if (numbers) numbers->push_back(number);
  }
}

const char* const kRebuilt = "The index 'Number 1' was damaged or incomplete and has been rebuilt.";

}  // namespace

TEST(ReadDamage, ASearchThatMeetsADamagedTreeHasItRebuiltAndSaysSo) {
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
    bool backward;   // a walk from the last record descends from the root
  };
  // Offsets from the header: root (4) and first leaf (8); a block's entries
  // from byte 3 (an interior entry begins with its child), a leaf's next link at 4092.
  const Case cases[] = {
      {"two keys of a leaf swapped",
       [](auto& f) {
         const size_t e = get32(f, 8) + 3 + 9 * 12;
         for (size_t i = 0; i < 12; ++i) std::swap(f[e + i], f[e + 12 + i]);
       },
       false},
      {"the root's last child beyond the end",
       [](auto& f) {
         const size_t root = get32(f, 4);
         const unsigned count = f[root + 1] | f[root + 2] << 8;
         put32(f, root + 3 + (count - 1) * 12, kFar);
       },
       true},
      {"a leaf's next link beyond the end", [](auto& f) { put32(f, get32(f, 8) + 4092, kFar); }, false},
      {"a leaf entry naming a slot beyond the table",
       [](auto& f) { put32(f, get32(f, 8) + 3 + 4 * 12, Table::slot(kRecords + 50)); }, false},
      {"a leaf entry naming no slot's start",
       [](auto& f) { put32(f, get32(f, 8) + 3 + 4 * 12, Table::slot(kRecords / 2) + 5); }, false},
      {"a leaf's count above what a block holds",
       [](auto& f) {
         const size_t leaf = get32(f, 8);
         f[leaf + 1] = 0xFF;
         f[leaf + 2] = 0x01;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FastDir dir;
    std::vector<int> all;
    MakeTable(dir.path, &all);
    std::sort(all.begin(), all.end());
    auto bytes = readAll(dir.path + "n1.dbi");
    ASSERT_NE(get32(bytes, 4), get32(bytes, 8)) << "the tree has more than one level";
    c.damage(bytes);
    writeAll(dir.path + "n1.dbi", bytes);

    // A first leaf that cannot be read is seen already when the table is opened.
    Table t(dir.path, 1, KLVFile::openCreate);
    ITesting::clearShownMessages();
    ASSERT_EQ(t.open(), RC_OK);
    EXPECT_EQ(walk(t, c.backward), all);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{kRebuilt});
    std::set<IndexTest::Key> want;
    for (unsigned long n = 1; n <= t.db->numRecs(); ++n) want.insert({uint32_t(t.get(n)->number().value), Table::slot(n)});
    EXPECT_EQ(IndexTest::checkTree(readAll(dir.path + "n1.dbi"), 12, want), "");
    // Once rebuilt, the next search goes through without a word.
    ITesting::clearShownMessages();
    EXPECT_EQ(walk(t, c.backward), all);
    EXPECT_TRUE(shownTexts().empty());
  }
}

// A look-up by key (placing a search on the record a window shows) meets the
// damage on its way down as a walk does: the index is rebuilt, the user told
// once, and the look-up answers from the rebuilt index.
TEST(ReadDamage, ALookUpThatMeetsADamagedTreeHasItRebuiltAndFindsTheKey) {
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
  };
  // The key looked up is the fifth of the first leaf: the descent takes the
  // root's leftmost child (its link at 4092) to that leaf.
  const Case cases[] = {
      {"two keys of the leaf swapped",
       [](auto& f) {
         const size_t e = get32(f, 8) + 3 + 1 * 12;
         for (size_t i = 0; i < 12; ++i) std::swap(f[e + i], f[e + 12 + i]);
       }},
      {"the leaf's count above what a block holds",
       [](auto& f) {
         const size_t leaf = get32(f, 8);
         f[leaf + 1] = 0xFF;
         f[leaf + 2] = 0x01;
       }},
      {"the root's leftmost child beyond the end", [](auto& f) { put32(f, get32(f, 4) + 4092, kFar); }},
      {"the root's separators swapped",
       [](auto& f) {
         const size_t e = get32(f, 4) + 3;
         for (size_t i = 0; i < 12; ++i) std::swap(f[e + i], f[e + 12 + i]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FastDir dir;
    MakeTable(dir.path);
    auto bytes = readAll(dir.path + "n1.dbi");
    const size_t root = get32(bytes, 4);
    ASSERT_GE(bytes[root + 1] | bytes[root + 2] << 8, 2) << "the root has two separators";
    const uint32_t slot = get32(bytes, get32(bytes, 8) + 3 + 4 * 12);
    c.damage(bytes);
    writeAll(dir.path + "n1.dbi", bytes);

    Table t(dir.path, 1, KLVFile::openCreate);
    ITesting::clearShownMessages();
    ASSERT_EQ(t.open(), RC_OK);
    auto rec = t.get(t.db->recNumAt(slot));
    ASSERT_TRUE(rec);
    OrderSearch search(1);
    ASSERT_EQ(search.setCurIndexEntryFromRec(rec.get(), 1), RC_OK);
    EXPECT_EQ(search.savedEntry.pointer(), slot);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{kRebuilt});
    // The search goes on from there in the rebuilt index.
    search.restorePosition();
    std::unique_ptr<KLVRec> next(t.prototype->newRec(DBCMD_NEXT, 0, rec.get(), DBFLAG_KEEP_PASSED, &search, 0));
    ASSERT_TRUE(next);
    EXPECT_GT(static_cast<RecTest::VarRec*>(next.get())->number().value, rec->number().value);
    ITesting::clearShownMessages();
    ASSERT_EQ(search.setCurIndexEntryFromRec(rec.get(), 1), RC_OK);
    EXPECT_TRUE(shownTexts().empty());
  }
}

// An index file overwritten with other bytes between two runs (zeros, another
// file's bytes, a header no index has, a root or first leaf that no tree holds)
// is seen when the table is opened, by one user or shared: it is
// rebuilt from the records and the user told once, and the first walk gives
// every record instead of none.
TEST(ReadDamage, AnIndexOverwrittenWithOtherBytesIsRebuiltWhenOpened) {
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&, const std::vector<unsigned char>& other)> damage;
  };
  const Case cases[] = {
      {"zeroed", [](auto& f, auto&) { std::fill(f.begin(), f.end(), 0); }},
      {"the data file's bytes", [](auto& f, auto& other) { std::copy_n(other.begin(), std::min(f.size(), other.size()), f.begin()); }},
      {"a header of another version", [](auto& f, auto&) { put32(f, 0, 7); }},
      {"a root off the block grid", [](auto& f, auto&) { put32(f, 4, get32(f, 4) + 100); }},
      {"a first leaf that is the root", [](auto& f, auto&) { put32(f, 8, get32(f, 4)); }},
      // The opening reads a block's head alone: the rest of it must lie in the file.
      {"a root cut off by the file's end", [](auto& f, auto&) { f.resize(get32(f, 4) + 100); }},
      {"a root marked free", [](auto& f, auto&) { f[get32(f, 4)] |= BLOCK_FREE; }},
      {"a root counting more entries than fit", [](auto& f, auto&) { f[get32(f, 4) + 1] = f[get32(f, 4) + 2] = 0xFF; }},
      {"a first leaf counting more entries than fit", [](auto& f, auto&) { f[get32(f, 8) + 2] = 0x7F; }},
      {"a first leaf marked free", [](auto& f, auto&) { f[get32(f, 8)] |= BLOCK_FREE; }},
      {"a first leaf that is an interior block", [](auto& f, auto&) { f[get32(f, 8)] |= BLOCK_INTERIOR; }},
  };
  for (KLVFile::openModes mode : {KLVFile::openCreate, KLVFile::openSharedCreate})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode == KLVFile::openCreate ? ", one user" : ", shared"));
      FastDir dir;
      std::vector<int> all;
      MakeTable(dir.path, &all);
      std::sort(all.begin(), all.end());
      auto bytes = readAll(dir.path + "n1.dbi");
      c.damage(bytes, readAll(dir.path + "item.db"));
      writeAll(dir.path + "n1.dbi", bytes);

      Table t(dir.path, 1, mode);
      ITesting::clearShownMessages();
      ASSERT_EQ(t.open(), RC_OK);
      EXPECT_EQ(shownTexts(), std::vector<std::string>{kRebuilt});
      ITesting::clearShownMessages();
      EXPECT_EQ(walk(t, false), all);
      EXPECT_TRUE(shownTexts().empty());
    }
}

// Another program cuts short a file this process has mapped (the change
// counters, the journal's header): the next touch of the mapping does not end
// the process; the user is told once, and the saves and reads go on through
// the files.
TEST(ReadDamage, AMappedFileCutByAnotherProgramIsToldAndTheWorkGoesOn) {
  for (bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "the journal" : "the change counters");
    FastDir dir;
    auto t = openShared(dir);
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(t->make(i, "before")->save(), RC_OK);
    ASSERT_TRUE(t->db->changes.isMapped());
    const std::string cut = journal ? t->db->journal.name.std() : t->db->changes.path();
    ASSERT_FALSE(cut.empty());
    ASSERT_EQ(::truncate(cut.c_str(), 0), 0);

    ITesting::clearShownMessages();
    for (int i = 4; i <= 6; ++i) EXPECT_EQ(t->make(i, "after")->save(), RC_OK);
    std::vector<int> numbers;
    OrderSearch search(1);
    for (KLVRec* rec = t->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0); rec;
         rec = t->prototype->newRec(DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &search, 0))
      numbers.push_back(static_cast<RecTest::VarRec*>(rec)->number().value);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const std::vector<std::string> told = shownTexts();
    ASSERT_EQ(told.size(), 1u) << (told.empty() ? "" : told[1]);
    EXPECT_EQ(told[0], "The file '" + cut +
                           "' was cut short by another program while it was in use.  It is read and written without its "
                           "mapping from now on.");
  }
}
