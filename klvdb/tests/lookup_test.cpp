// A look-up by key of a shared table, and a walk to the end of an index, read
// the kept index blocks without the index lock while nobody writes the table:
// they do not wait for a user who holds the index; a writer gone in the middle of its writes sends it the
// locked road; and a save that comes in the middle of a look-up is seen whole.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include "db2test.h"
#include "klvchange.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

// The reader's key function runs `during` at its nth compare of a look-up
// that reads without the lock.
std::function<void()> during;
int comparesLeft = 0;
int watchedKey(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
               KLVDbSearch* search, int keyNum) {
  if (command == INDEXCMD_COMPARE && during && tag->file.readsWithoutLocks() && --comparesLeft == 0)
    std::exchange(during, nullptr)();
  return numberKey(role, command, db, tag, rec, a, b, search, keyNum);
}

struct Users {
  ScratchDir dir;
  std::unique_ptr<Table> writer = openShared(dir);
  std::unique_ptr<Table> reader;
  Users() {
    for (int32_t n = 1; n <= 40; ++n) EXPECT_EQ(writer->make(n * 2, "r")->save(), RC_OK);
    reader = std::make_unique<Table>(dir.path, 1, KLVFile::openSharedCreate, watchedKey);
    EXPECT_EQ(reader->open(), RC_OK);
    for (int32_t n = 1; n <= 40; ++n) EXPECT_EQ(find(n * 2, Table::slot(unsigned(n))), RC_FOUND);
  }
  ~Users() { during = nullptr; }
  int find(uint32_t key, uint32_t pointer) {
    INDEX_ENTRY_E probe = IndexTest::makeEntry(12, {key, pointer}), found{};
    INDEX_TAG* tag = &reader->db->indexTags[0];
    const int rc = IndexEntryControl(1, INDEXCMD_FIND, reader->db.get(), tag, nullptr, &probe, &found, nullptr);
    return rc == RC_FOUND && found.pointer() != pointer ? RC_FAILED : rc;
  }
  void moveRecord3To(int32_t key) {
    auto rec = writer->get(3);
    ASSERT_TRUE(rec);
    rec->number().value = key;
    ASSERT_EQ(rec->save(), RC_OK);
  }
};

// Holds the index file of a table exclusively on a thread of its own for a
// while, as a user in the middle of a save does.
class HeldIndex {
public:
  HeldIndex(const ScratchDir& dir, std::chrono::milliseconds howLong) : holder_(openShared(dir)) {
    thread_ = std::thread([this, howLong] {
      KLVFile& f = holder_->db->indexTags[0].file;
      held_ = f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0) == RC_OK;
      taken_ = true;
      std::this_thread::sleep_for(howLong);
      // Told before the lock goes: a user waiting for it may run on at once.
      released_ = true;
      if (held_) f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    });
    while (!taken_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HeldIndex() { thread_.join(); }
  bool held() const { return held_; }
  bool released() const { return released_; }

private:
  std::unique_ptr<Table> holder_;
  std::atomic<bool> taken_{false}, held_{false}, released_{false};
  std::thread thread_;
};

}  // namespace

TEST(UnlockedLookUp, WaitsForNoUserWhileNobodyWritesAndForTheLockWhenAWriterIsGone) {
  Users users;
  {
    HeldIndex holder(users.dir, std::chrono::milliseconds(1000));
    ASSERT_TRUE(holder.held());
    const unsigned long waits = KLVFile::threadLockWaits();
    EXPECT_EQ(users.find(10, Table::slot(5)), RC_FOUND);
    EXPECT_EQ(KLVFile::threadLockWaits(), waits);
    EXPECT_FALSE(holder.released()) << "the look-up did not wait for the lock";
  }
  // A writer that marked its run of writes and ended before it was done.
  KLVChangeCounter gone;
  ASSERT_TRUE(gone.open(users.dir.path + "item.dbc", true));
  ASSERT_NE(gone.beginWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITERS_SLOT, false), 0u);
  {
    HeldIndex holder(users.dir, std::chrono::milliseconds(500));
    ASSERT_TRUE(holder.held());
    const unsigned long waits = KLVFile::threadLockWaits();
    EXPECT_EQ(users.find(10, Table::slot(5)), RC_FOUND);
    EXPECT_GT(KLVFile::threadLockWaits(), waits) << "the look-up waited for the index";
    EXPECT_TRUE(holder.released());
  }
  // The next save marks a whole run: look-ups go without the lock again.
  users.moveRecord3To(6);
  HeldIndex holder(users.dir, std::chrono::milliseconds(1000));
  EXPECT_EQ(users.find(10, Table::slot(5)), RC_FOUND);
  EXPECT_FALSE(holder.released());
}

// Record 3 gets a key of its own by another user's save at the reader's nth
// compare: the look-up of that key finds it, whenever the save came.
TEST(UnlockedLookUp, ASaveInTheMiddleOfALookUpIsSeenWhole) {
  Users users;
  int ran = 0;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const int32_t key = 1000 + n;
    comparesLeft = n;
    // On a thread of its own: nothing of the save counts as this thread's reads.
    during = [&] {
      ++ran;
      std::thread([&] { users.moveRecord3To(key); }).join();
    };
    const int rc = users.find(uint32_t(key), Table::slot(3));
    if (during) {
      // The look-up made fewer compares: the key was never there.
      during = nullptr;
      EXPECT_NE(rc, RC_FOUND);
      users.moveRecord3To(key);
      EXPECT_EQ(users.find(uint32_t(key), Table::slot(3)), RC_FOUND);
      continue;
    }
    EXPECT_EQ(rc, RC_FOUND);
    // The key it had before is gone with it.
    EXPECT_NE(users.find(uint32_t(key - 1), Table::slot(3)), RC_FOUND);
  }
  EXPECT_GE(ran, 3);
}

// A walk in index order to the end of the index, its blocks kept: the end read
// without the lock ends it while nobody writes, as a record found there is
// handed out; after a writer gone in the middle of its writes, the walk waits
// for the lock and still hands out every record.
TEST(UnlockedLookUp, AWalkToTheEndWaitsForNoUserWhileNobodyWrites) {
  Users users;
  auto walk = [&] {
    OrderSearch search(1);
    std::vector<unsigned long> handedOut;
    KLVRec* r = users.reader->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0);
    for (; r; r = users.reader->prototype->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &search, 0))
      handedOut.push_back(r->recNum);
    return handedOut;
  };
  const std::vector<unsigned long> all = walk();
  ASSERT_EQ(all.size(), 40u);
  {
    HeldIndex holder(users.dir, std::chrono::milliseconds(400));
    ASSERT_TRUE(holder.held());
    const unsigned long waits = KLVFile::threadLockWaits();
    EXPECT_EQ(walk(), all);
    EXPECT_EQ(KLVFile::threadLockWaits(), waits);
    EXPECT_FALSE(holder.released()) << "the walk's end waited for the lock";
  }
  KLVChangeCounter gone;
  ASSERT_TRUE(gone.open(users.dir.path + "item.dbc", true));
  ASSERT_NE(gone.beginWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITERS_SLOT, false), 0u);
  HeldIndex holder(users.dir, std::chrono::milliseconds(200));
  ASSERT_TRUE(holder.held());
  EXPECT_EQ(walk(), all);
  EXPECT_TRUE(holder.released());
}

// After another user's save the reader's kept blocks are old: the look-up
// reads them from the file on the locked road, which keeps them for the next.
TEST(UnlockedLookUp, BlocksReadFromTheFileAreKeptForTheNextLookUp) {
  Users users;
  users.moveRecord3To(1001);
  EXPECT_EQ(users.find(1001, Table::slot(3)), RC_FOUND);
  const long reads = KLVFileTesting::readsSoFar();
  for (int32_t n = 1; n <= 40; ++n)
    if (n != 3) {
      EXPECT_EQ(users.find(uint32_t(n * 2), Table::slot(unsigned(n))), RC_FOUND);
    }
  EXPECT_EQ(users.find(1001, Table::slot(3)), RC_FOUND);
  EXPECT_EQ(KLVFileTesting::readsSoFar(), reads);
}

// The thread keeps the upper blocks of its look-ups apart from their leaves,
// and for longer: once another user's saves have split the leaves and changed
// the blocks above them, every key is found where it is now, and a moved
// record no longer where it was.
TEST(UnlockedLookUp, AfterAnotherUsersSplitsEveryKeyIsFoundWhereItIsNow) {
  constexpr int32_t kRecords = 1500;
  auto change = [](Table& w) {
    for (int32_t n = 1; n <= kRecords; ++n) ASSERT_EQ(w.make(n * 4 + 1, "new")->save(), RC_OK);
    for (unsigned long r = 1; r <= 100; ++r) {
      auto rec = w.get(r);
      ASSERT_TRUE(rec);
      rec->number().value = int32_t(10 * kRecords + r);
      ASSERT_EQ(rec->save(), RC_OK);
    }
  };
  const std::vector<std::pair<const char*, bool>> cases = {{"another open file", false}, {"another process", true}};
  for (const auto& [name, inProcess] : cases) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    auto writer = openShared(dir);
    for (int32_t n = 1; n <= kRecords; ++n) ASSERT_EQ(writer->make(n * 4, "r")->save(), RC_OK);
    auto reader = openShared(dir);
    auto find = [&](uint32_t key, unsigned long recNum) {
      INDEX_ENTRY_E probe = IndexTest::makeEntry(12, {key, Table::slot(recNum)}), found{};
      INDEX_TAG* tag = &reader->db->indexTags[0];
      const int rc = IndexEntryControl(1, INDEXCMD_FIND, reader->db.get(), tag, nullptr, &probe, &found, nullptr);
      return rc == RC_FOUND && found.pointer() != Table::slot(recNum) ? RC_FAILED : rc;
    };
    for (int32_t n = 1; n <= kRecords; ++n) ASSERT_EQ(find(uint32_t(n * 4), unsigned(n)), RC_FOUND);
    if (inProcess) inChildProcess([&] { change(*openShared(dir)); });
    else change(*writer);
    for (int32_t n = 1; n <= kRecords; ++n) {
      SCOPED_TRACE(n);
      const unsigned long r = unsigned(n);
      EXPECT_EQ(find(uint32_t(n * 4), r) == RC_FOUND, n > 100);
      if (n <= 100) {
        EXPECT_EQ(find(uint32_t(10 * kRecords + n), r), RC_FOUND);
      }
      EXPECT_EQ(find(uint32_t(n * 4 + 1), kRecords + r), RC_FOUND);
    }
    EXPECT_EQ(reader->keys(0), storedKeys(*reader));
  }
}
