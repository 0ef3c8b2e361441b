// A bulk job's saves in batches: what reaches the files and when, what the
// saving thread reads meanwhile, and what a job killed in the middle leaves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include "db2test.h"
#include "klvbulkwrites.h"
#include "klvjournal.h"
#include "klvprog.h"

using namespace Db2Test;
using IndexTest::FastDir;
using IndexTest::Key;
using IndexTest::readAll;

namespace {

constexpr unsigned int kEntryLen = 200;   // 20 entries a block: splits come soon

// Two indexes: the number field and the small field (many equal keys).
std::unique_ptr<Table> openTable(const std::string& directory, KLVFile::openModes mode = KLVFile::openSharedCreate) {
  auto t = std::make_unique<Table>(directory, 2, mode);
  t->db->indexTags[1].keyFn = smallKey;
  t->db->indexTags[1].name = "Small";
  for (int i = 0; i < 2; ++i) t->db->indexTags[i].entryLen = kEntryLen;
  EXPECT_EQ(t->open(), RC_OK);
  return t;
}

// The keys index i must hold: those of the stored records.
std::set<Key> expectedKeys(Table& t, int i) {
  std::set<Key> want;
  for (unsigned long n = 1; n <= t.db->numRecs(); ++n) {
    auto rec = t.get(n, 0);
    if (!rec) continue;
    want.insert({uint32_t(i == 0 ? rec->number().value : rec->small().value), Table::slot(n)});
  }
  return want;
}

// Every index a whole tree holding exactly the keys of the stored records.
std::string indexProblems(Table& t) {
  std::string problems;
  for (int i = 0; i < 2; ++i) {
    std::string p = IndexTest::checkTree(readAll(t.names[i]), kEntryLen, expectedKeys(t, i));
    if (!p.empty()) problems += t.names[i] + ": " + p + "; ";
  }
  return problems;
}

// Every index finds exactly the stored records, in its order (records saved
// in ascending order leave blocks that the tree check calls underfull: that
// is the tree's own way, batched or not).
bool indexesFindEveryRecord(Table& t) {
  for (int i = 0; i < 2; ++i) {
    const std::vector<Key> keys = t.keys(i);
    const std::set<Key> want = expectedKeys(t, i);
    if (!std::is_sorted(keys.begin(), keys.end()) || std::set<Key>(keys.begin(), keys.end()) != want ||
        keys.size() != want.size())
      return false;
  }
  return true;
}

std::string textOf(int n) { return "record " + std::to_string(n) + std::string(size_t(n % 90), '.'); }

int saveNew(Table& t, int n) {
  auto rec = t.make(n, textOf(n));
  rec->small().value = n % 7;
  return rec->save();
}

uintmax_t sizeOnDisk(const std::string& name) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(name, ec);
  return ec ? 0 : size;
}

// Record n holds what saveNew(n) gave it.
bool whole(Table& t, unsigned long n) {
  auto rec = t.get(n, 0);
  return rec && rec->number().value == int32_t(n) && rec->text().std() == textOf(int(n)) &&
         rec->small().value == int32_t(n % 7);
}

class BulkWrites : public ::testing::Test {
protected:
  void SetUp() override { ITesting::clearShownMessages(); }
  void TearDown() override {
    KLVBulkWrites::setLimits(0, 0);
    KLVFileTesting::failWritesAfter(-1);
  }
};

// Runs fn in a forked child: its exit status as waitpid gives it.
int inChild(const std::function<void()>& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    fn();
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

}  // namespace

// Inside a scope the saves write nothing until their batch is made safe; the
// saving thread reads every record it saved meanwhile (new ones and changed
// ones); each batch reaches the files whole, and the last at the scope's end.
// With a batch every 20 saves, an appended record writes a quarter of what it
// writes alone at most.
TEST_F(BulkWrites, SavesReachTheFilesOnlyWhenTheirBatchIsMadeSafe) {
  FastDir dir;
  auto t = openTable(dir.path);
  for (int n = 1; n <= 10; ++n) ASSERT_EQ(saveNew(*t, n), RC_OK);

  long writesOneByOne = 0;
  {
    FastDir other;
    auto u = openTable(other.path);
    const long before = KLVFileTesting::writesSoFar();
    for (int n = 1; n <= 100; ++n) ASSERT_EQ(saveNew(*u, n), RC_OK);
    writesOneByOne = KLVFileTesting::writesSoFar() - before;
  }

  KLVBulkWrites::setLimits(20, 60000);
  long writesBatched = 0;
  {
    KLVBulkWrites bulk;
    unsigned long safe = 0;
    uintmax_t dataSize = sizeOnDisk(dir.path + "item.db");
    // Saved and checked after each save: nothing written until a batch is made
    // safe, then the data file longer.
    auto save = [&](const std::function<int()>& saveOne, int n) {
      const long writes = KLVFileTesting::writesSoFar();
      ASSERT_EQ(saveOne(), RC_OK) << n;
      if (KLVBulkWrites::savesMadeSafe() == safe) {
        EXPECT_EQ(KLVFileTesting::writesSoFar(), writes) << "a batched save wrote, record " << n;
        EXPECT_EQ(sizeOnDisk(dir.path + "item.db"), dataSize) << n;
        return;
      }
      safe = KLVBulkWrites::savesMadeSafe();
      EXPECT_GT(sizeOnDisk(dir.path + "item.db"), dataSize) << n;
      dataSize = sizeOnDisk(dir.path + "item.db");
    };
    const long before = KLVFileTesting::writesSoFar();
    for (int n = 11; n <= 110; ++n) {
      save([&] { return saveNew(*t, n); }, n);
      EXPECT_TRUE(whole(*t, unsigned(n))) << n;
    }
    EXPECT_EQ(bulk.flush(), RC_OK);
    writesBatched = KLVFileTesting::writesSoFar() - before;
    EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), 100u);
    // Records changed in the batch that holds them and in earlier ones: read
    // back at once as changed.
    for (int n = 111; n <= 150; ++n) {
      save([&] { return saveNew(*t, n); }, n);
      auto earlier = t->get(unsigned(n - 3 - (n % 2) * 40));
      ASSERT_TRUE(earlier);
      const int number = earlier->number().value;
      // Another key in the second index: its entry moves.
      earlier->small().value = (number + 3) % 7;
      earlier->text() = (textOf(number) + " changed").c_str();
      save([&] { return earlier->save(); }, n);
      auto again = t->get(earlier->recNum);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->text().std(), textOf(number) + " changed");
    }
    EXPECT_EQ(bulk.flush(), RC_OK);
    EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), 180u);
  }
  EXPECT_LT(writesBatched * 4, writesOneByOne) << writesBatched << " against " << writesOneByOne;

  auto expectAll = [](Table& table) {
    EXPECT_EQ(table.db->numRecs(), 150u);
    for (unsigned long n = 1; n <= 150; ++n) {
      auto rec = table.get(n, 0);
      ASSERT_TRUE(rec) << n;
      const bool changed = rec->text().std() == textOf(int(n)) + " changed";
      EXPECT_TRUE(whole(table, n) ||
                  (changed && rec->number().value == int32_t(n) && rec->small().value == int32_t((n + 3) % 7)))
          << n;
    }
    EXPECT_EQ(indexProblems(table), "");
  };
  expectAll(*t);
  t.reset();
  auto again = openTable(dir.path);
  expectAll(*again);
}

// A table closed inside a scope makes its batch safe first, while every file
// of the table is still open: all its saves reach the files, new records and
// changed ones, and the journal is left empty for the next user.
TEST_F(BulkWrites, ATableClosedInsideAScopeKeepsEverySaveOfItsBatch) {
  FastDir dir;
  {
    auto t = openTable(dir.path);
    for (int n = 1; n <= 5; ++n) ASSERT_EQ(saveNew(*t, n), RC_OK);
  }
  KLVBulkWrites::setLimits(1000, 60000);
  {
    KLVBulkWrites bulk;
    auto t = openTable(dir.path);
    for (int n = 6; n <= 30; ++n) ASSERT_EQ(saveNew(*t, n), RC_OK);
    auto changed = t->get(2);
    ASSERT_TRUE(changed);
    changed->text() = "changed in the batch";
    ASSERT_EQ(changed->save(), RC_OK);
    changed.reset();
    EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), 0u) << "the batch is held until the close";
    t.reset();
    EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), 26u);
    EXPECT_FALSE(KLVBulkWrites::anyLost());
  }
  auto again = openTable(dir.path);
  ASSERT_EQ(again->db->numRecs(), 30u);
  for (unsigned long n = 1; n <= 30; ++n) {
    if (n == 2) continue;
    EXPECT_TRUE(whole(*again, n)) << n;
  }
  auto changed = again->get(2, 0);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->text().std(), "changed in the batch");
  EXPECT_EQ(indexProblems(*again), "");
  EXPECT_FALSE(JournalNeedsRepair(again->db.get()));
}

// A type changed inside a scope, given a record of the table, goes into the
// batch as a save does: nothing written until the batch is made safe, the
// saving thread reads the new type at once, and the change counts in the
// batch. Without a record of the table (or outside a scope) it is written at once.
TEST_F(BulkWrites, ATypeChangedInAScopeWaitsForItsBatchLikeASave) {
  FastDir dir;
  auto t = openTable(dir.path);
  for (int n = 1; n <= 60; ++n) ASSERT_EQ(saveNew(*t, n), RC_OK);
  auto typeOf = [&](unsigned long n) {
    unsigned long type = 0;
    EXPECT_EQ(t->db->getTypeWithoutLoading(n, type), RC_OK);
    return type;
  };
  std::vector<unsigned long> types{0};
  for (unsigned long n = 1; n <= 60; ++n) types.push_back(typeOf(n));
  for (unsigned long n = 1; n <= 50; ++n) types[n] = 100 + n;
  types[55] = 155;
  KLVBulkWrites::setLimits(20, 60000);
  {
    KLVBulkWrites bulk;
    unsigned long safe = 0;
    for (unsigned long n = 1; n <= 50; ++n) {
      const long writes = KLVFileTesting::writesSoFar();
      ASSERT_EQ(t->db->saveTypeOnly(n, 100 + n, t->prototype), RC_OK) << n;
      if (KLVBulkWrites::savesMadeSafe() == safe) {
        EXPECT_EQ(KLVFileTesting::writesSoFar(), writes) << n;
      }
      safe = KLVBulkWrites::savesMadeSafe();
      EXPECT_EQ(typeOf(n), 100 + n);
    }
    EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), 40u);
    // No record of the table: the old road, the batch made safe first.
    const long writes = KLVFileTesting::writesSoFar();
    ASSERT_EQ(t->db->saveTypeOnly(55, 155), RC_OK);
    EXPECT_GT(KLVFileTesting::writesSoFar(), writes);
    EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), 50u);
  }
  t.reset();
  auto again = openTable(dir.path);
  t = std::move(again);
  for (unsigned long n = 1; n <= 60; ++n) {
    EXPECT_EQ(typeOf(n), types[n]) << n;
    EXPECT_TRUE(whole(*t, n)) << n;
  }
  EXPECT_EQ(indexProblems(*t), "");
}

// Another user (a thread of its own) sees none of a batch until it is made
// safe, and waits for the table no longer than the batch's age allows: its
// save goes through while the job goes on saving.
TEST_F(BulkWrites, AnotherUserSeesABatchOnceItIsSafeAndSavesMeanwhile) {
  constexpr int32_t kOthers = 90000000;
  FastDir dir;
  auto t = openTable(dir.path);
  ASSERT_EQ(saveNew(*t, 1), RC_OK);
  KLVBulkWrites::setLimits(100000, 100);
  KLVBulkWrites bulk;
  for (int n = 2; n <= 30; ++n) ASSERT_EQ(saveNew(*t, n), RC_OK);
  EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), 0u);

  unsigned long seen = 0;
  std::atomic<int> otherSaved{-1};   // looked at by the job while the other thread saves
  std::thread other([&] {
    auto u = openTable(dir.path);
    seen = u->db->numRecs();
    auto rec = u->make(kOthers, "the other user's");
    otherSaved = rec->save();
  });
  // The job goes on while the other user waits; its batch is made safe by age.
  // What the other user may see: the records made safe at some moment.
  std::set<unsigned long> safeAtSomeMoment{1};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int n = 31; otherSaved < 0 && std::chrono::steady_clock::now() < until; ++n) {
    ASSERT_EQ(saveNew(*t, n), RC_OK);
    safeAtSomeMoment.insert(1 + KLVBulkWrites::savesMadeSafe());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  other.join();
  EXPECT_EQ(otherSaved.load(), RC_OK);
  EXPECT_EQ(safeAtSomeMoment.count(seen), 1u) << seen << ": the other user saw records of a batch not yet safe";
  EXPECT_EQ(bulk.flush(), RC_OK);
  // The other user's record lies between two batches of the job's.
  int found = 0;
  std::set<int32_t> numbers;
  for (unsigned long n = 1; n <= t->db->numRecs(); ++n) {
    auto rec = t->get(n, 0);
    ASSERT_TRUE(rec);
    const int32_t number = rec->number().value;
    if (number == kOthers) {
      ++found;
      EXPECT_EQ(rec->text().std(), "the other user's");
      continue;
    }
    EXPECT_EQ(rec->text().std(), textOf(number)) << n;
    EXPECT_TRUE(numbers.insert(number).second) << number;
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(numbers.size() + 1, t->db->numRecs());
  EXPECT_TRUE(indexesFindEveryRecord(*t));
  EXPECT_TRUE(shownTexts().empty()) << shownTexts().front();
}

// A disk that fills up while a batch is made safe: the save that found the
// batch due fails, the records of the batches made safe before stay whole, no
// record of the lost batch is half there, and once there is room again the
// indexes are right.
TEST_F(BulkWrites, AFullDiskWhileABatchIsMadeSafeLeavesTheEarlierBatchesWhole) {
  for (long long room : {0LL, 200LL, 2000LL, 9000LL}) {
    SCOPED_TRACE("room " + std::to_string(room));
    FastDir dir;
    auto t = openTable(dir.path);
    KLVBulkWrites::setLimits(25, 60000);
    KLVBulkWrites bulk;
    for (int n = 1; n <= 50; ++n) ASSERT_EQ(saveNew(*t, n), RC_OK);
    ASSERT_EQ(KLVBulkWrites::savesMadeSafe(), 25u);
    KLVFileTesting::failWritesAfter(room);
    unsigned long safeBefore = 0;
    int rc = RC_OK;
    for (int n = 51; n <= 400 && rc == RC_OK; ++n) {
      safeBefore = KLVBulkWrites::savesMadeSafe();
      rc = saveNew(*t, n);
    }
    EXPECT_EQ(rc, RC_WRITE_FAILED);
    KLVFileTesting::failWritesAfter(-1);
    EXPECT_EQ(KLVBulkWrites::savesMadeSafe(), safeBefore);
    EXPECT_EQ(bulk.flush(), RC_OK);
    ITesting::clearShownMessages();
    // Room again: a save rebuilds what the failure left.
    ASSERT_EQ(saveNew(*t, 9999), RC_OK) << ::testing::PrintToString(shownTexts());
    EXPECT_EQ(bulk.flush(), RC_OK);
    t.reset();
    auto again = openTable(dir.path);
    const unsigned long count = again->db->numRecs();
    EXPECT_GE(count, safeBefore + 1);
    for (unsigned long n = 1; n < count; ++n) EXPECT_TRUE(whole(*again, n)) << n;
    EXPECT_EQ(again->get(count, 0)->number().value, 9999);
    EXPECT_TRUE(indexesFindEveryRecord(*again));
  }
}

namespace {

// Saves records 1, 2, ... into the table in dir in batches of 25, and appends
// "safe N" to the log each time N saves have been made safe, until it is
// ended; with crashAt, it ends itself at that write of the fourth batch.
void ImportUntilEnded(const std::string& directory, long crashAt, unsigned long partial) {
  auto t = openTable(directory);
  const int log = ::open((directory + "safe.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  KLVBulkWrites::setLimits(25, 60000);
  KLVBulkWrites bulk;
  unsigned long told = 0;
  for (int n = 1; n < 1000000; ++n) {
    if (saveNew(*t, n) != RC_OK) _exit(3);
    if (KLVBulkWrites::savesMadeSafe() == told) continue;
    told = KLVBulkWrites::savesMadeSafe();
    const std::string line = "safe " + std::to_string(told) + "\n";
    if (::write(log, line.data(), line.size()) != ssize_t(line.size())) _exit(4);
    if (crashAt && told == 75) KLVFileTesting::crashAtWrite(crashAt, partial);
  }
  _exit(5);
}

unsigned long LastReported(const std::string& directory) {
  std::ifstream in(directory + "safe.log");
  std::string word;
  unsigned long n = 0, last = 0;
  while (in >> word >> n) last = n;
  return last;
}

}  // namespace

// An import killed at any moment (by SIGKILL, or ended at a write while a
// batch is made safe: inside the journal's block, or inside the changes of
// the files that follow it): every record it reported safe is there and
// whole, no record is half there, and the table verifies.
TEST_F(BulkWrites, AnImportKilledInTheMiddleLeavesEveryReportedRecordWhole) {
  struct Case {
    const char* name;
    long crashAt;
    unsigned long partial;
  };
  for (const Case c : {Case{"killed", 0, 0}, Case{"in the journal's block", 1, 300}, Case{"at the third write", 3, 10},
                       Case{"at the 40th write", 40, 50}}) {
    SCOPED_TRACE(c.name);
    FastDir dir;
    openTable(dir.path);
    const int status = inChild([&] {
      if (c.crashAt) {
        ImportUntilEnded(dir.path, c.crashAt, c.partial);
        return;
      }
      pid_t importer = fork();
      if (importer == 0) ImportUntilEnded(dir.path, 0, 0);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (LastReported(dir.path) < 100 && std::chrono::steady_clock::now() < until) usleep(1000);
      usleep(3000);
      ::kill(importer, SIGKILL);
      int s = 0;
      waitpid(importer, &s, 0);
      _exit(WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL ? 0 : 6);
    });
    if (c.crashAt) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == KLVFileTesting::kCrashExitCode) << status;
    else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const unsigned long reported = LastReported(dir.path);
    EXPECT_GE(reported, c.crashAt ? 75u : 100u);
    auto t = openTable(dir.path);
    const unsigned long count = t->db->numRecs();
    EXPECT_GE(count, reported);
    for (unsigned long n = 1; n <= count; ++n) EXPECT_TRUE(whole(*t, n)) << n;
    EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t->db.get(), t->prototype, 0), RC_OK);
    EXPECT_TRUE(indexesFindEveryRecord(*t));
  }
}

// A record another user has in use: a save of it inside a batch meets it as a
// save without a batch does (the same question, the same answer, the same
// result), and the batch before it is safe by the time the user is asked.
TEST_F(BulkWrites, ARecordAnotherUserHoldsIsMetAsWithoutABatch) {
  struct Seen {
    int rc = 0;
    std::vector<std::string> texts;
    uintmax_t dataWhenAsked = 0;
  };
  auto meet = [](bool batched) {
    Seen seen;
    FastDir dir;
    auto t = openTable(dir.path);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(saveNew(*t, n), RC_OK);
    KLVFileTesting::setLockWaits(50, 50);
    ITesting::clearShownMessages();
    ITesting::setMessageResponder([&](const ITesting::ShownMessage& m) {
      seen.dataWhenAsked = sizeOnDisk(dir.path + "item.db");
      const unsigned long buttons = m.style & IMessageBox::buttonMask;
      return buttons == IMessageBox::abortRetryIgnoreButton.asUnsignedLong() ? IMessageBox::ignore
                                                                              : IMessageBox::cancel;
    });
    // The other user holds record 5 in use until told to let go.
    std::promise<void> held, letGo;
    std::thread other([&] {
      auto u = openTable(dir.path);
      std::unique_ptr<KLVRec> rec(u->prototype->newRec(DBCMD_RECNUM, 5, nullptr, DBFLAG_USE, nullptr, 0));
      EXPECT_TRUE(rec);
      held.set_value();
      letGo.get_future().wait();
    });
    held.get_future().wait();
    {
      std::optional<KLVBulkWrites> bulk;
      if (batched) bulk.emplace();
      for (int n = 11; n <= 30; ++n) EXPECT_EQ(saveNew(*t, n), RC_OK);
      auto rec = t->get(5);
      rec->text() = "changed";
      seen.rc = rec->save();
    }
    letGo.set_value();
    other.join();
    seen.texts = shownTexts();
    ITesting::setMessageResponder(ITesting::answerDefault);
    KLVFileTesting::setLockWaits(0, 0);
    EXPECT_EQ(t->db->numRecs(), 30u);
    EXPECT_EQ(t->get(5)->text().std(), textOf(5));
    return seen;
  };
  const Seen plain = meet(false), batched = meet(true);
  EXPECT_NE(plain.rc, RC_OK);
  EXPECT_FALSE(plain.texts.empty());
  EXPECT_EQ(batched.rc, plain.rc);
  EXPECT_EQ(batched.texts, plain.texts);
  // Asked with the 20 records of the batch in the file.
  EXPECT_EQ(batched.dataWhenAsked, plain.dataWhenAsked);
}

// A job that holds a batch and then goes on without saving (it reads its input
// by lines, looks records up in another table, or reads back its own table's
// records) for longer than a lock wait: another process's save of the table
// gets through with no question, once the batch is old enough, and sees the
// batch's records.
TEST_F(BulkWrites, AnotherProcessSavesWhileTheJobHoldsABatchAndSavesNoMore) {
  enum Idle { byLines, inAnotherTable, inItsOwnTable };
  for (const Idle idle : {byLines, inAnotherTable, inItsOwnTable}) {
    SCOPED_TRACE(idle == byLines ? "reading lines" : idle == inAnotherTable ? "another table" : "its own table");
    FastDir dir, elsewhere;
    {
      auto t = openTable(dir.path);
      auto other = openTable(elsewhere.path);
      ASSERT_EQ(saveNew(*other, 1), RC_OK);
      std::ofstream(elsewhere.path + "input.txt") << "a line\n";
    }
    int ready[2], stop[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    pid_t job = fork();
    if (job == 0) {
      ::close(ready[0]);
      ::close(stop[1]);
      auto t = openTable(dir.path);
      auto other = openTable(elsewhere.path);
      KLVBulkWrites bulk;
      for (int n = 1; n <= 5; ++n)
        if (saveNew(*t, n) != RC_OK) _exit(2);
      if (KLVBulkWrites::savesMadeSafe() != 0) _exit(3);
      const char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) _exit(4);
      ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
      // Busy without a save, at most 30 s, until the other process is through.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      char got = 0;
      while (::read(stop[0], &got, 1) != 1 && std::chrono::steady_clock::now() < until) {
        bool ok = true;
        if (idle == byLines) {
          KLVFile input;
          KLVString line;
          ok = input.open((elsewhere.path + "input.txt").c_str(), KLVFile::openSharedRead) == RC_OK &&
               input.readLine(line) == RC_OK && line.std() == "a line";
          input.close();
        } else {
          ok = idle == inAnotherTable ? whole(*other, 1) : whole(*t, 3);
        }
        if (!ok) _exit(5);
        usleep(1000);
      }
      _exit(got == 1 ? 0 : 6);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    ITesting::clearShownMessages();
    ITesting::setMessageResponder([](const ITesting::ShownMessage&) { return IMessageBox::cancel; });
    auto u = openTable(dir.path);
    const int rc = u->make(90000000, "the other process's")->save();
    const unsigned long seen = u->db->numRecs();
    const std::vector<std::string> asked = shownTexts();
    ITesting::setMessageResponder(ITesting::answerDefault);
    (void)!::write(stop[1], &byte, 1);
    ::close(stop[1]);
    int status = 0;
    ASSERT_EQ(waitpid(job, &status, 0), job);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(rc, RC_OK);
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(seen, 6u);
    u.reset();
    auto t = openTable(dir.path);
    for (unsigned long n = 1; n <= 5; ++n) EXPECT_TRUE(whole(*t, n)) << n;
    auto theirs = t->get(6, 0);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->number().value, 90000000);
    EXPECT_TRUE(indexesFindEveryRecord(*t));
  }
}
