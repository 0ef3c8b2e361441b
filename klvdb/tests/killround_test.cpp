// Users killed in the middle of their work: four processes edit, add and walk
// one table in either lock mode, one of them is ended with SIGKILL at a moment
// of its own, and the others go on. None of them waits long for what the
// killed user held, every one of them finishes, and the table is right after.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "db2test.h"
#include "klvprog.h"
#include "klvproginit.h"

using namespace Db2Test;
using IndexTest::ScratchDir;
using RecTest::VarRec;

namespace {

constexpr int kUsers = 4;
constexpr int kSharedRecords = 16;
constexpr int kOpsBeforeKill = 40;   // each user's, before the kill
constexpr int kOpsAfterKill = 80;    // each survivor's, after it

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::unique_ptr<Table> openTable(const std::string& directory) {
  auto t = std::make_unique<Table>(directory, 2, KLVFile::openSharedCreate);
  t->db->indexTags[1].keyFn = smallKey;
  return t;
}

// Nanoseconds of the system's monotonic clock, the same for every process.
long long monotonicNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

IMessageBox::Response answerRetry(const ITesting::ShownMessage& m) {
  unsigned long buttons = m.style & IMessageBox::buttonMask;
  if (buttons == IMessageBox::retryCancelButton.asUnsignedLong() ||
      buttons == IMessageBox::abortRetryIgnoreButton.asUnsignedLong())
    return IMessageBox::retry;
  return IMessageBox::yes;
}

// The operations a user logged: the end and the length of each, in nanoseconds.
struct Op {
  long long end, length;
};
std::vector<Op> opsOf(const std::string& log) {
  std::vector<Op> ops;
  std::ifstream in(log);
  Op op{};
  while (in >> op.end >> op.length) ops.push_back(op);
  return ops;
}

std::string logOf(const std::string& directory, int user) { return directory + "ops-" + std::to_string(user) + ".txt"; }

}  // namespace

// Started by KillRounds with the directory, the user's number and the lock
// mode in the environment: edits records it holds in use (as an open window
// does), adds records and walks the indexes until the stop file is there, and
// logs each operation's end and length.
TEST(KillRounds, DISABLED_User) {
  const std::string directory = env("KLV_KILL_DIR");
  const int id = std::atoi(env("KLV_KILL_USER").c_str());
  ASSERT_FALSE(directory.empty());
  std::filesystem::current_path(directory);   // the lock file lies in the current directory
  RecTest::TestProgram program;
  KLVProgInit(&program, 0);
  program.setUseLockFile(std::atoi(env("KLV_KILL_LOCKFILE").c_str()));
  KLVDbInit(&program);
  ITesting::setMessageResponder(answerRetry);
  auto t = openTable(directory);
  ASSERT_EQ(t->open(), RC_OK);
  // Appended whole lines only: a user killed in the middle leaves no half line.
  const int log = ::open(logOf(directory, id).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(log, 0);
  unsigned int seed = 104729u * unsigned(id) + unsigned(::getpid());
  const std::string stop = directory + "stop";
  for (int op = 0; ::access(stop.c_str(), F_OK) != 0; ++op) {
    const long long began = monotonicNs();
    switch (rand_r(&seed) % 4) {
      case 0:
      case 1: {
        std::unique_ptr<KLVRec> rec(t->prototype->newRec(DBCMD_RECNUM, 1 + rand_r(&seed) % kSharedRecords, nullptr,
                                                         DBFLAG_USE | DBFLAG_ALLOW_DELETED, nullptr, 0));
        ASSERT_TRUE(rec);
        if (rec->ramFlags & RECFLAG_READONLY) break;
        auto* v = static_cast<VarRec*>(rec.get());
        v->number().value = int32_t(rand_r(&seed) % 1000);
        v->small().value = int32_t(rand_r(&seed) % 7);
        v->text() = ("user " + std::to_string(id) + " op " + std::to_string(op)).c_str();
        ASSERT_EQ(rec->save(), RC_OK);
        break;
      }
      case 2: {
        auto rec = t->make(int32_t(id * 100000 + op), "added by user " + std::to_string(id));
        rec->small().value = id;
        ASSERT_EQ(rec->save(), RC_OK);
        break;
      }
      default: {
        OrderSearch search(int(rand_r(&seed) % 3));
        int walked = 0;
        KLVRec* rec = t->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0);
        for (; rec && walked < 40; ++walked) rec = t->prototype->newRec(DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &search, 0);
        delete rec;
        break;
      }
    }
    const long long ended = monotonicNs();
    const std::string line = std::to_string(ended) + " " + std::to_string(ended - began) + "\n";
    ASSERT_EQ(::write(log, line.data(), line.size()), ssize_t(line.size()));
  }
  ::close(log);
  t.reset();
  KLVFile::releaseSharedLockFileThreadNumber();
  KLVDbInit(nullptr);
  KLVProgInit(nullptr, 0);
}

TEST(KillRounds, ASurvivorNeverWaitsLongForAKilledUserInEitherLockMode) {
  // More rounds for a longer run by hand: KLV_KILL_ROUNDS.
  const int kRounds = std::max(1, std::atoi(env("KLV_KILL_ROUNDS").empty() ? "3" : env("KLV_KILL_ROUNDS").c_str()));
  for (int lockFile : {0, 1}) {
    long long longestAfterKill = 0, longest = 0;
    int hung = 0;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(lockFile ? "lock file" : "OFD locks") + ", round " + std::to_string(round));
      ScratchDir dir;
      const std::string directory = dir.file("");
      {
        auto t = openTable(directory);
        ASSERT_EQ(t->open(), RC_OK);
        ASSERT_NO_FATAL_FAILURE(makeSharedRecords(*t, kSharedRecords));
      }
      std::vector<pid_t> pids;
      for (int u = 1; u <= kUsers; ++u) {
        pid_t pid = StartWorker("KillRounds.DISABLED_User",
                                {"KLV_KILL_DIR=" + directory, "KLV_KILL_USER=" + std::to_string(u),
                                 "KLV_KILL_LOCKFILE=" + std::to_string(lockFile)});
        ASSERT_NE(pid, 0);
        pids.push_back(pid);
      }
      auto everyoneDid = [&](int from, size_t ops, long long after) {
        for (int u = from; u <= kUsers; ++u) {
          const std::vector<Op> done = opsOf(logOf(directory, u));
          if (size_t(std::count_if(done.begin(), done.end(), [&](const Op& o) { return o.end > after; })) < ops)
            return false;
        }
        return true;
      };
      // Generous bounds: a user who gets nothing done in them is hung.
      auto waitUntil = [&](auto done, std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done() && std::chrono::steady_clock::now() < deadline) usleep(20000);
        return done();
      };
      EXPECT_TRUE(waitUntil([&] { return everyoneDid(1, kOpsBeforeKill, 0); }, std::chrono::seconds(60)));
      // A moment of its own in the killed user's work, most often inside a save.
      usleep(useconds_t(1000 + (round * 7919) % 20000));
      ASSERT_EQ(kill(pids[0], SIGKILL), 0);
      const long long killedAt = monotonicNs();
      int status = 0;
      ASSERT_EQ(waitpid(pids[0], &status, 0), pids[0]);
      EXPECT_TRUE(waitUntil([&] { return everyoneDid(2, kOpsAfterKill, killedAt); }, std::chrono::seconds(60)));
      std::ofstream(directory + "stop").put('1');
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (size_t u = 1; u < pids.size(); ++u) {
        pid_t got = 0;
        while ((got = waitpid(pids[u], &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
          usleep(20000);
        if (got == 0) {
          ++hung;
          kill(pids[u], SIGKILL);
          waitpid(pids[u], &status, 0);
          continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "user " << u + 1 << " status " << status;
      }
      // The longest operation of a survivor that ended after the kill; one
      // still under way at the stop counts with its length so far.
      for (int u = 1; u <= kUsers; ++u) {
        for (const Op& o : opsOf(logOf(directory, u))) {
          longest = std::max(longest, o.length);
          if (u > 1 && o.end > killedAt) longestAfterKill = std::max(longestAfterKill, o.length);
        }
      }

      auto t = openTable(directory);
      ASSERT_EQ(t->open(), RC_OK);
      ITesting::clearShownMessages();
      ITesting::queueResponses({IMessageBox::no});
      EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t->db.get(), t->prototype, 0), RC_OK);
      EXPECT_TRUE(ITesting::shownMessages().empty()) << ITesting::shownMessages().front().text.std();
    }
    EXPECT_EQ(hung, 0);
    // Generous bounds: a user never waits in a circle with another until a
    // lock wait ends (5 s), and never for what the killed user held.
    EXPECT_LT(longestAfterKill, 10'000'000'000LL) << "ns";
    EXPECT_LT(longest, 10'000'000'000LL) << "ns";
    std::printf("[ figures  ] %s: %d rounds, the survivors' longest operation after the kill %.3f s, any user's "
                "longest %.3f s, %d hung\n",
                lockFile ? "lock file" : "OFD locks", kRounds, double(longestAfterKill) / 1e9, double(longest) / 1e9,
                hung);
  }
}
