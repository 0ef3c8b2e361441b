// The lock order between users: a save holds a record's slot and waits for
// the index files, while other users walk an index and, in the middle of the
// walk, wait for that record or for an index before theirs. Each user here is a
// thread of its own (threads lock as users of their own), in both lock modes.
// Every user finishes, nobody is asked about a conflict that is only a circle
// of waiting users, and the save and the walks give what they should.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>
#include "db2test.h"
#include "iapp.h"
#include "klvprog.h"
#include "klvproginit.h"


using namespace Db2Test;
using IndexTest::ScratchDir;
using RecTest::VarRec;

namespace {

constexpr int kRecords = 10;
constexpr unsigned long kContested = 5;   // the record the save holds

// Whether some user holds an exclusive lock on the file from byte start on, as
// the system's lock list shows it.
bool writeLockedAt(const std::string& path, unsigned long start) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream in(line);
    std::string id, kind, advisory, mode, pid, device;
    unsigned long from = 0;
    if (!(in >> id >> kind)) continue;
    if (kind == "->") in >> kind;   // a waiting request
    if (!(in >> advisory >> mode >> pid >> device >> from)) continue;
    size_t colon = device.rfind(':');
    if (line.find("->") != std::string::npos || mode != "WRITE" || from != start || colon == std::string::npos) continue;
    if (std::stoull(device.substr(colon + 1)) == st.st_ino) return true;
  }
  return false;
}

// A walk that, at its first record, waits until the save holds its first lock
// (it then waits for the lock the walk holds) and then does what the case asks.
class NestedSearch : public OrderSearch {
public:
  NestedSearch(int index, std::function<bool()> saveHolds, std::function<void()> nested)
      : OrderSearch(index), saveHolds_(std::move(saveHolds)), nested_(std::move(nested)) {}
  int compareToRec(KLVRec* rec, void* entry) override {
    if (!done_) {
      done_ = true;
      started.set_value();
      for (int i = 0; i < 500 && !saveHolds_(); ++i) usleep(10000);
      usleep(50000);   // the save is waiting now
      nested_();
    }
    return OrderSearch::compareToRec(rec, entry);
  }
  std::promise<void> started;

private:
  std::function<bool()> saveHolds_;
  std::function<void()> nested_;
  bool done_ = false;
};

std::vector<std::string> questions;
IMessageBox::Response answerRetry(const ITesting::ShownMessage& m) {
  questions.push_back(m.text.std());
  unsigned long buttons = m.style & IMessageBox::buttonMask;
  if (buttons == IMessageBox::retryCancelButton.asUnsignedLong() ||
      buttons == IMessageBox::abortRetryIgnoreButton.asUnsignedLong())
    return IMessageBox::retry;
  return IMessageBox::yes;
}

class LockOrder : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.file(""));   // the lock file lies in the current directory
    previous_ = KLVGetProgram();
    KLVProgInit(&program_, 0);
    program_.setUseLockFile(GetParam());
    KLVDbInit(&program_);
    // Long enough that a circle would be seen as a question, short enough to end.
    KLVFileTesting::setLockWaits(3000, 50);
    questions.clear();
    ITesting::setMessageResponder(answerRetry);
    table_ = std::make_unique<Table>(dir_, 2, KLVFile::openSharedCreate);
    table_->db->indexTags[1].keyFn = smallKey;
    ASSERT_EQ(table_->open(), RC_OK);
    for (int i = 1; i <= kRecords; ++i) {
      auto rec = table_->make(i * 10, "record " + std::to_string(i));
      rec->small().value = kRecords - i;
      ASSERT_EQ(rec->save(), RC_OK);
    }
  }
  void TearDown() override {
    table_.reset();
    ITesting::setMessageResponder(ITesting::answerDefault);
    KLVFileTesting::setLockWaits(0, 0);
    if (GetParam() && std::filesystem::exists(dir_.file("lockfile.dbt"))) {
      KLVFile::releaseSharedLockFileThreadNumber();
      KLVFile::sharedLockFile()->close();
    }
    KLVDbInit(nullptr);
    KLVProgInit(previous_, 0);
    std::filesystem::current_path(old_);
  }

  // A user of its own: runs fn on a thread, which gives up its lock-file slot at its end.
  static std::future<int> user(std::function<int()> fn) {
    return std::async(std::launch::async, [fn] {
      int rc = fn();
      KLVFile::releaseSharedLockFileThreadNumber();
      return rc;
    });
  }
  // Serves the message boxes the users ask for until all have finished.
  static void waitForAll(std::vector<std::future<int>*> users) {
    for (auto* u : users)
      while (u->wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) IApplication::processMsgs();
  }

  // The numbers of a walk in the order of index (1-based) whose first record
  // runs nested.
  int walk(int index, std::function<bool()> saveHolds, std::function<void()> nested, std::promise<void>& holding,
           std::vector<int>& numbers) {
    NestedSearch search(index, std::move(saveHolds), std::move(nested));
    auto started = search.started.get_future();
    std::thread relay([&] {
      started.wait();
      holding.set_value();
    });
    KLVRec* rec = table_->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0);
    while (rec) {
      numbers.push_back(static_cast<VarRec*>(rec)->number().value);
      rec = table_->prototype->newRec(DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &search, 0);
    }
    relay.join();
    return RC_OK;
  }

  ScratchDir dir_;
  std::filesystem::path old_;
  RecTest::TestProgram program_;
  KLVProgram* previous_ = nullptr;
  std::unique_ptr<Table> table_;
};

}  // namespace

// The circle of the two kinds: walkers that hold an index and wait for the
// record the save holds (one walker and two), and a walker of the second index
// that waits for the first index while the save holds it and waits for the second.
TEST_P(LockOrder, AWaitingSaveAndWalkersThatWaitForItAllFinish) {
  struct Case {
    const char* name;
    int walkers;
    int walkedIndex;
    bool nestedUsesRecord;   // else a look-up in the first index
  };
  const Case cases[] = {
      {"one walker waits for the saved record", 1, 1, true},
      {"two walkers wait for the saved record", 2, 1, true},
      {"a walker of the second index waits for the first", 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    questions.clear();
    KLVDb* db = table_->db.get();
    const std::string text = std::string("saved while walked: ") + c.name;
    auto nested = [&] {
      if (c.nestedUsesRecord) {
        std::unique_ptr<KLVRec> rec(table_->prototype->newRec(DBCMD_RECNUM, kContested, nullptr,
                                                               DBFLAG_USE | DBFLAG_KEEP_POSITION, nullptr, 0));
        EXPECT_TRUE(rec && rec->isInUse());
        if (rec) {
          EXPECT_EQ(static_cast<VarRec*>(rec.get())->text().std(), text);
        }
      } else {
        OrderSearch byNumber(1);
        auto rec = table_->get(kContested);
        ASSERT_TRUE(rec);
        EXPECT_EQ(byNumber.setCurIndexEntryFromRec(rec.get(), 1), RC_OK);
      }
    };
    // The save's first lock: the record's slot, or the first index.
    auto saveHolds = [&] {
      return c.nestedUsesRecord ? writeLockedAt(db->fileName, db->slotOffset(kContested))
                                : writeLockedAt(table_->names[0], 0);
    };
    std::vector<std::promise<void>> holding(size_t(c.walkers));
    std::vector<std::vector<int>> seen(size_t(c.walkers));
    std::vector<std::future<int>> walkers;
    for (int w = 0; w < c.walkers; ++w)
      walkers.push_back(user([&, w] { return walk(c.walkedIndex, saveHolds, nested, holding[size_t(w)], seen[size_t(w)]); }));
    for (auto& h : holding) {
      auto f = h.get_future();
      while (f.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) IApplication::processMsgs();
    }
    // Every walker holds its index now and waits a moment; the save takes the
    // record's slot and then waits for the indexes.
    std::future<int> saver = user([&] {
      auto rec = table_->get(kContested, 0);
      if (!rec) return int(RC_FAILED);
      rec->text() = text.c_str();
      return rec->save();
    });
    std::vector<std::future<int>*> all{&saver};
    for (auto& w : walkers) all.push_back(&w);
    waitForAll(all);

    EXPECT_EQ(saver.get(), RC_OK);
    for (auto& w : walkers) EXPECT_EQ(w.get(), RC_OK);
    EXPECT_TRUE(questions.empty()) << questions.size() << " questions, the first: " << questions.front();
    std::vector<int> byNumber, bySmall;
    for (int i = 1; i <= kRecords; ++i) byNumber.push_back(i * 10);
    for (int i = kRecords; i >= 1; --i) bySmall.push_back(i * 10);
    for (const auto& s : seen) EXPECT_EQ(s, c.walkedIndex == 1 ? byNumber : bySmall);
    auto stored = table_->get(kContested);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text().std(), text);
    EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, db, table_->prototype, 0), RC_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLockModes, LockOrder, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& p) { return p.param ? "LockFile" : "Ofd"; });

// ---- several processes ----------------------------------------------------

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

IMessageBox::Response answerRetryQuietly(const ITesting::ShownMessage& m) {
  unsigned long buttons = m.style & IMessageBox::buttonMask;
  if (buttons == IMessageBox::retryCancelButton.asUnsignedLong() ||
      buttons == IMessageBox::abortRetryIgnoreButton.asUnsignedLong())
    return IMessageBox::retry;
  return IMessageBox::yes;
}

constexpr int kSharedRecords = 12;
constexpr int kOperations = 150;

std::unique_ptr<Table> openShared(const std::string& directory) {
  auto t = std::make_unique<Table>(directory, 2, KLVFile::openSharedCreate);
  t->db->indexTags[1].keyFn = smallKey;
  return t;
}

// A search whose walk, at one record, takes another record into use and lets it
// go again: a user who waits for a record in the middle of a walk.
class UsingSearch : public OrderSearch {
public:
  UsingSearch(int index, Table& t, unsigned long at, unsigned long other)
      : OrderSearch(index), t_(t), at_(at), other_(other) {}
  int compareToRec(KLVRec* rec, void* entry) override {
    if (rec->recNum == at_) {
      std::unique_ptr<KLVRec> used(
          t_.prototype->newRec(DBCMD_RECNUM, other_, nullptr, DBFLAG_USE | DBFLAG_KEEP_POSITION, nullptr, 0));
    }
    return OrderSearch::compareToRec(rec, entry);
  }

private:
  Table& t_;
  unsigned long at_, other_;
};

}  // namespace

// Started by LockOrderProcesses with the directory, the worker's number and the
// lock mode in the environment: edits, deletes, brings back and searches the
// shared records in a random order of its own.
TEST(LockOrderProcesses, DISABLED_Worker) {
  const std::string directory = env("KLV_ORDER_DIR");
  const int id = std::atoi(env("KLV_ORDER_WORKER").c_str());
  ASSERT_FALSE(directory.empty());
  std::filesystem::current_path(directory);
  RecTest::TestProgram program;
  KLVProgInit(&program, 0);
  program.setUseLockFile(std::atoi(env("KLV_ORDER_LOCKFILE").c_str()));
  KLVDbInit(&program);
  KLVFileTesting::setLockWaits(500, 20);
  ITesting::setMessageResponder(answerRetryQuietly);
  auto t = openShared(directory);
  ASSERT_EQ(t->open(), RC_OK);
  unsigned int seed = 7919u * unsigned(id);
  auto pick = [&] { return 1 + rand_r(&seed) % kSharedRecords; };
  for (int op = 0; op < kOperations; ++op) {
    switch (rand_r(&seed) % 4) {
      case 0:
      case 1: {   // edit or delete, with the record in use as in its window
        std::unique_ptr<KLVRec> rec(
            t->prototype->newRec(DBCMD_RECNUM, pick(), nullptr, DBFLAG_USE | DBFLAG_ALLOW_DELETED, nullptr, 0));
        ASSERT_TRUE(rec);
        auto* v = static_cast<VarRec*>(rec.get());
        if (rec->ramFlags & RECFLAG_READONLY) break;
        if (rand_r(&seed) % 3 == 0) rec->flags ^= RECFLAG_DELETED;
        v->number().value = int32_t(rand_r(&seed) % 1000);
        v->small().value = int32_t(rand_r(&seed) % 7);
        v->text() = ("worker " + std::to_string(id) + " op " + std::to_string(op)).c_str();
        ASSERT_EQ(rec->save(), RC_OK);
        break;
      }
      default: {   // a walk of an index or in record order that uses a record on its way
        UsingSearch search(int(rand_r(&seed) % 3), *t, pick(), pick());
        int walked = 0;
        for (KLVRec* rec = t->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0); rec && walked < 100;
             ++walked)
          rec = t->prototype->newRec(DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &search, 0);
        break;
      }
    }
  }
  t.reset();
  KLVFile::releaseSharedLockFileThreadNumber();
  KLVDbInit(nullptr);
  KLVProgInit(nullptr, 0);
}

TEST(LockOrderProcesses, TwoAndThreeUsersInBothLockModesAllFinish) {
  for (int lockFile : {0, 1}) {
    for (int workers : {2, 3}) {
      SCOPED_TRACE(std::to_string(workers) + (lockFile ? " users, lock file" : " users, OFD locks"));
      ScratchDir dir;
      const std::string directory = dir.file("");
      {
        auto t = openShared(directory);
        ASSERT_EQ(t->open(), RC_OK);
        ASSERT_NO_FATAL_FAILURE(makeSharedRecords(*t, kSharedRecords));
      }
      std::vector<pid_t> pids;
      for (int w = 1; w <= workers; ++w) {
        pid_t pid = StartWorker("LockOrderProcesses.DISABLED_Worker",
                                {"KLV_ORDER_DIR=" + directory, "KLV_ORDER_WORKER=" + std::to_string(w),
                                 "KLV_ORDER_LOCKFILE=" + std::to_string(lockFile)});
        ASSERT_NE(pid, 0);
        pids.push_back(pid);
      }
      // Users that wait for each other in a circle would never end: they are
      // given a generous while, then ended and counted as hung.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      int hung = 0;
      for (pid_t pid : pids) {
        int status = 0;
        pid_t got = 0;
        while ((got = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
          usleep(20000);
        if (got == 0) {
          ++hung;
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker status " << status;
      }
      EXPECT_EQ(hung, 0);
      auto t = openShared(directory);
      ASSERT_EQ(t->open(), RC_OK);
      EXPECT_EQ(t->db->numRecs(), unsigned(kSharedRecords));
      ITesting::clearShownMessages();
      ITesting::queueResponses({IMessageBox::no});
      EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t->db.get(), t->prototype, 0), RC_OK);
      EXPECT_TRUE(ITesting::shownMessages().empty());
    }
  }
}
