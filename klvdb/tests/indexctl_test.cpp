// Index control: opening creates and rebuilds missing index files in one walk of
// the records, rebuilds refuse to run while another user holds an index, their
// failures are reported, verify finds missing entries, and the index update of
// a save touches only what changed.
#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include "db2test.h"
#include "ipointer.h"
#include "klvprog.h"
#include "klvvdb.h"

using namespace Db2Test;
using IndexTest::readAll;
using IndexTest::ScratchDir;
using Bytes = std::vector<unsigned char>;

namespace {

// Every key built, in order: (index display name, record number), and the
// pointer shown meanwhile.
std::vector<std::pair<std::string, unsigned long>> builds;
std::vector<unsigned long> pointers;

int loggingKey(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
               KLVDbSearch* search, int keyNum) {
  if (command == INDEXCMD_BUILDKEY && keyNum == 1) {
    builds.emplace_back(tag->name, rec->recNum);
    pointers.push_back(IPointer::current());
  }
  return numberKey(role, command, db, tag, rec, a, b, search, keyNum);
}

// A quick list that appends the number of each record it is told about.
class LineList : public KLVIndexObject {
public:
  explicit LineList(INDEX_TAG* tag) : tag_(tag) {}
  int quickListUpdate(KLVRec* rec, KLVRec*) override {
    if (!rec) return RC_OK;
    std::string line = std::to_string(rec->recNum) + "\n";
    return tag_->file.writeBlock(KLVFILE_END, line.size(), line.data());
  }

private:
  INDEX_TAG* tag_;
};

// Key 1 missing (but more may follow), key 2 the number, key 3 the number + 1000.
int multiKeys(RecTest::VarRec* r, int keyNum, uint32_t& key) {
  if (keyNum == 1) return RC_NO_KEY;
  if (keyNum > 3) return RC_NOT_FOUND;
  key = uint32_t(r->number().value) + (keyNum == 3 ? 1000 : 0);
  return RC_OK;
}

class IndexControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::clearShownMessages();
    builds.clear();
  }
  void TearDown() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    KLVFileTesting::setLockWaits(0, 0);
  }
  // Saves records numbered 10, 20, ... while the table has no indexes; the
  // second one is then deleted.
  static void fillWithoutIndexes(Table& t, int count) {
    unsigned int n = t.db->numIndexes;
    t.db->numIndexes = 0;
    for (int i = 1; i <= count; ++i) ASSERT_EQ(t.make(i * 10, "r" + std::to_string(i))->save(), RC_OK);
    t.get(2)->deleteAndSave();
    t.db->numIndexes = n;
  }
  static std::vector<Key> expected(std::initializer_list<unsigned long> recNums) {
    std::vector<Key> out;
    for (unsigned long n : recNums) out.push_back({uint32_t(n * 10), Table::slot(n)});
    return out;
  }
  ScratchDir dir;
};

}  // namespace

TEST_F(IndexControlTest, OpeningCreatesMissingFilesAndRebuildsThemInOneWalk) {
  RecTest::TestProgram program;
  KLVDbInit(&program);
  Table t(dir, 2, KLVFile::openCreate, loggingKey);
  fillWithoutIndexes(t, 3);
  builds.clear();
  pointers.clear();

  EXPECT_EQ(t.open(), RC_OK);
  // The wait pointer shows while the files are rebuilt, and goes afterwards.
  EXPECT_EQ(pointers, std::vector<unsigned long>(4, IPointer::wait));
  EXPECT_EQ(IPointer::current(), unsigned(IPointer::arrow));
  EXPECT_EQ(program.getWaitCount(), 0);
  KLVDbInit(nullptr);
  // One walk: each record's keys for both indexes before the next record; the
  // deleted record 2 is left out.
  std::vector<std::pair<std::string, unsigned long>> oneWalk = {
      {"Number 1", 1}, {"Number 2", 1}, {"Number 1", 3}, {"Number 2", 3}};
  EXPECT_EQ(builds, oneWalk);
  EXPECT_EQ(t.keys(0), expected({1, 3}));
  EXPECT_EQ(t.keys(1), expected({1, 3}));
  for (unsigned int i = 0; i < 2; ++i) EXPECT_EQ(t.db->indexTags[i].flags & INDEX_FLAG_REBUILD, 0u);

  // Opening again with every file open changes nothing.
  Bytes before = readAll(t.names[0]);
  builds.clear();
  EXPECT_EQ(t.open(), RC_OK);
  EXPECT_TRUE(builds.empty());
  EXPECT_EQ(readAll(t.names[0]), before);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(IndexControlTest, RebuildAllRestoresBTreesAndQuickLists) {
  Table t(dir, 2);
  INDEX_TAG& quick = t.db->indexTags[1];
  quick.flags = INDEX_FLAG_QUICKLIST;
  quick.indexObject = new LineList(&quick);
  ASSERT_EQ(t.open(), RC_OK);
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(t.make(i * 10, "r")->save(), RC_OK);
  t.get(2)->deleteAndSave();

  // Damage the B-tree: one entry gone.
  INDEX_ENTRY_E gone = IndexTest::makeEntry(12, {10, Table::slot(1)});
  ASSERT_EQ(IndexEntryControl(1, INDEXCMD_DELETE, t.db.get(), &t.db->indexTags[0], nullptr, &gone, nullptr, nullptr),
            RC_OK);
  ASSERT_EQ(t.keys(0).size(), 2u);

  EXPECT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, t.db.get(), t.prototype, 0), RC_OK);
  EXPECT_EQ(t.keys(0), expected({1, 3}));
  Bytes list = readAll(t.names[1]);
  EXPECT_EQ(std::string(list.begin(), list.end()), "QuickList\n1\n3\n");
  EXPECT_EQ(quick.flags, unsigned(INDEX_FLAG_QUICKLIST));
  // Entry operations are refused on a quick list.
  INDEX_ENTRY_E e{};
  EXPECT_EQ(IndexEntryControl(1, INDEXCMD_FIND, t.db.get(), &quick, nullptr, &e, nullptr, nullptr),
            RC_QUICKLIST_ENTRY);
}

TEST_F(IndexControlTest, RebuildStopsWhileAnotherUserHoldsAnIndex) {
  KLVFileTesting::setLockWaits(50, 10);
  Table t(dir, 2, KLVFile::openSharedCreate);
  ASSERT_EQ(t.open(), RC_OK);
  ASSERT_EQ(t.make(10, "a")->save(), RC_OK);
  Bytes before = readAll(t.names[0]);

  KLVFile other;
  ASSERT_EQ(other.open(t.names[1].c_str(), KLVFile::openSharedReadWrite), RC_OK);
  ASSERT_EQ(other.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
  ITesting::queueResponses({IMessageBox::ignore});
  EXPECT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, t.db.get(), t.prototype, 0), RC_LOCK_REFUSED);
  EXPECT_EQ(readAll(t.names[0]), before);
  other.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
  other.close();

  // Once the other user is gone the flagged indexes are rebuilt.
  EXPECT_EQ(IndexControl(0, INDEXCMD_REBUILD, t.db.get(), t.prototype, 0), RC_OK);
  EXPECT_EQ(t.keys(1), expected({1}));
}

TEST_F(IndexControlTest, RebuildFailuresAreReportedWithTheFileName) {
  const std::string tail =
      "'.  Reindex has been aborted.  Data may not be consistent.  To recover: Exit program, Erase *.DBI from data "
      "directory, and restart program.";
  {  // The index cannot be opened again.
    Table t(dir);
    ASSERT_EQ(t.open(), RC_OK);
    IndexControl(0, INDEXCMD_CLOSE, t.db.get(), nullptr, 0);
    t.names[0] = dir.file("missing/n1.dbi");
    t.db->indexTags[0].fileName = t.names[0].c_str();
    ITesting::clearShownMessages();
    EXPECT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, t.db.get(), t.prototype, 0), RC_OPEN_FAILED2);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Unable to open index file '" + t.names[0] + tail});
    EXPECT_NE(t.db->indexTags[0].flags & INDEX_FLAG_REBUILD, 0u);
  }
  {  // Another user holds the file that is opened for the rebuild.
    KLVFileTesting::setLockWaits(50, 10);
    Table t(dir, 1, KLVFile::openSharedCreate);
    ASSERT_EQ(t.open(), RC_OK);
    IndexControl(0, INDEXCMD_CLOSE, t.db.get(), nullptr, 0);
    KLVFile other;
    ASSERT_EQ(other.open(t.names[0].c_str(), KLVFile::openSharedReadWrite), RC_OK);
    ASSERT_EQ(other.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
    ITesting::clearShownMessages();
    ITesting::queueResponses({IMessageBox::ignore});
    EXPECT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, t.db.get(), t.prototype, 0), RC_ABORTED);
    EXPECT_EQ(shownTexts().back(), "Unable to lock newly created index file '" + t.names[0] + tail);
    other.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
    other.close();
  }
  {  // A table opened for reading cannot empty its index files.
    {
      Table writer(dir);
      ASSERT_EQ(writer.open(), RC_OK);
    }
    Table t(dir, 1, KLVFile::openSharedRead);
    ASSERT_EQ(t.open(), RC_OK);
    ITesting::clearShownMessages();
    EXPECT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, t.db.get(), t.prototype, 0), RC_ABORTED);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Unable to delete index file '" + t.names[0] + tail});
  }
}

TEST_F(IndexControlTest, VerifyAsksAboutEachMissingEntry) {
  Table t(dir);
  ASSERT_EQ(t.open(), RC_OK);
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t.db.get(), t.prototype, 0), RC_OK);   // no records
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(t.make(i * 10, "r")->save(), RC_OK);
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t.db.get(), t.prototype, 0), RC_OK);
  EXPECT_TRUE(ITesting::shownMessages().empty());

  for (unsigned long n : {2ul, 3ul}) {
    INDEX_ENTRY_E e = IndexTest::makeEntry(12, {uint32_t(n * 10), Table::slot(n)});
    IndexEntryControl(1, INDEXCMD_DELETE, t.db.get(), &t.db->indexTags[0], nullptr, &e, nullptr, nullptr);
  }
  const std::string question2 =
      "Index Error:  Entry not found for record #2 in index 'Number 1'.  Run Diagnostics at the highest level to "
      "fix.  Continue?";
  ITesting::queueResponses({IMessageBox::no});
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t.db.get(), t.prototype, 0), RC_REBUILD_STOPPED);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{question2});

  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::yes, IMessageBox::yes});
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t.db.get(), t.prototype, 0), RC_OK);
  EXPECT_EQ(shownTexts().size(), 2u);
}

TEST_F(IndexControlTest, UpdateTouchesOnlyChangedKeys) {
  Table t(dir);
  ASSERT_EQ(t.open(), RC_OK);
  auto a = t.make(10, "a");
  ASSERT_EQ(a->save(), RC_OK);   // new record: only added
  ASSERT_EQ(t.make(20, "b")->save(), RC_OK);
  EXPECT_EQ(t.keys(0), (std::vector<Key>{{10, Table::slot(1)}, {20, Table::slot(2)}}));

  Bytes before = readAll(t.names[0]);
  a->text() = "changed text, same key";
  ASSERT_EQ(a->save(), RC_OK);
  EXPECT_EQ(readAll(t.names[0]), before);

  a->number().value = 30;
  ASSERT_EQ(a->save(), RC_OK);
  EXPECT_EQ(t.keys(0), (std::vector<Key>{{20, Table::slot(2)}, {30, Table::slot(1)}}));

  // A record saved as deleted keeps its entries while its keys stay.
  a->markDeleted();
  ASSERT_EQ(a->save(), RC_OK);
  EXPECT_EQ(t.keys(0).size(), 2u);
}

TEST_F(IndexControlTest, MultiKeyIndexesTakeEveryKeyTheRecordHas) {
  constexpr KLVIndexKeyFn multi = tableKey<multiKeys>;
  Table t(dir, 1, KLVFile::openCreate, multi);
  t.db->indexTags[0].flags = INDEX_FLAG_MULTIKEY;
  ASSERT_EQ(t.open(), RC_OK);
  auto a = t.make(5, "a");
  ASSERT_EQ(a->save(), RC_OK);
  EXPECT_EQ(t.keys(0), (std::vector<Key>{{5, Table::slot(1)}, {1005, Table::slot(1)}}));
  a->number().value = 6;
  ASSERT_EQ(a->save(), RC_OK);
  EXPECT_EQ(t.keys(0), (std::vector<Key>{{6, Table::slot(1)}, {1006, Table::slot(1)}}));
}
