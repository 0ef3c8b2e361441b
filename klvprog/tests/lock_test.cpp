// Byte-range locks without the lock file: between threads of one process, between
// processes, whole-file locks, waits, the user's answer to a refusal, and the
// fatal refused unlock.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "file_fixtures.h"
#include "ithread.h"
#include "prompt_fixture.h"
#include "testing.h"

using filetest::ChildProcess;
using filetest::lockedByOthers;
using filetest::Worker;
using filetest::lock;
using filetest::unlock;
using filetest::change;
using F = KLVFile;

namespace {

class LockTest : public filetest::ProgramDir {
protected:
  void SetUp() override {
    ProgramDir::SetUp();
    start(0);
    filetest::writeBytes(path("data.db"), std::string(200, '.'));
  }
};

}  // namespace

TEST_F(LockTest, FilesOpenedWithoutSharingNeedNoLocks) {
  for (F::openModes mode : {F::openRead, F::openReadWrite, F::openCreate}) {
    F f;
    ASSERT_EQ(f.open("data.db", mode), RC_OK);
    unsigned long at = 0;
    EXPECT_EQ(f.lockBlock(KLVFILE_END, 13, F::exclusiveLock, &at, F::lockCommand, 0), RC_OK);
    EXPECT_EQ(at, 200u) << "the end is still given back";
    EXPECT_FALSE(lockedByOthers(path("data.db"), 0, 1000));
    f.close();
  }
}

TEST_F(LockTest, AnExclusiveLockOfOneThreadRefusesEveryOtherThread) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a, b;
  ASSERT_EQ(a.run([&] { return lock(f, 40, 13, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 40, 13, F::exclusiveLock); }), RC_LOCK_REFUSED);
  EXPECT_EQ(b.run([&] { return lock(f, 50, 10, F::sharedLock); }), RC_LOCK_REFUSED) << "an overlapping range";
  EXPECT_EQ(b.run([&] { return lock(f, 53, 10, F::exclusiveLock); }), RC_OK) << "the range after it is free";
  EXPECT_EQ(lock(f, 40, 13, F::sharedLock), RC_LOCK_REFUSED) << "the main thread is a user too";
  EXPECT_EQ(a.run([&] { return lock(f, 40, 13, F::sharedLock); }), RC_OK) << "a thread never refuses itself";
  EXPECT_EQ(a.run([&] { return unlock(f, 40, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 40, 13, F::sharedLock); }), RC_LOCK_REFUSED)
      << "the exclusive lock outlives the thread's own shared one";
  EXPECT_EQ(a.run([&] { return unlock(f, 40, 13, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 40, 13, F::exclusiveLock); }), RC_OK);
  f.close();
}

TEST_F(LockTest, SharedLocksAreCountedPerThread) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a, b;
  ASSERT_EQ(a.run([&] { return lock(f, 4, 13, F::sharedLock); }), RC_OK);
  ASSERT_EQ(a.run([&] { return lock(f, 4, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 4, 13, F::sharedLock); }), RC_OK) << "shared locks admit each other";
  EXPECT_EQ(b.run([&] { return unlock(f, 4, 13, F::sharedLock); }), RC_OK);

  EXPECT_EQ(a.run([&] { return unlock(f, 4, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 4, 13, F::exclusiveLock); }), RC_LOCK_REFUSED) << "one shared lock is left";
  EXPECT_EQ(a.run([&] { return unlock(f, 4, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 4, 13, F::exclusiveLock); }), RC_OK);
  f.close();
}

TEST_F(LockTest, ChangingALockBetweenSharedAndExclusive) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a, b;
  ASSERT_EQ(a.run([&] { return lock(f, 17, 13, F::sharedLock); }), RC_OK);
  ASSERT_EQ(b.run([&] { return lock(f, 17, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(a.run([&] { return change(f, 17, 13, F::exclusiveLock); }), RC_LOCK_REFUSED);
  EXPECT_EQ(b.run([&] { return unlock(f, 17, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 17, 13, F::exclusiveLock); }), RC_LOCK_REFUSED)
      << "a refused change keeps the shared lock";
  EXPECT_EQ(a.run([&] { return change(f, 17, 13, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 17, 13, F::sharedLock); }), RC_LOCK_REFUSED);
  EXPECT_EQ(a.run([&] { return change(f, 17, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 17, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return unlock(f, 17, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(a.run([&] { return unlock(f, 17, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(f, 17, 13, F::exclusiveLock); }), RC_OK) << "nothing is left behind";
  f.close();
}

TEST_F(LockTest, ARefusedLockWaitsForTheHolderFirst) {
  KLVFileTesting::setLockWaits(3000, 30);
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a, b;
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  auto waiting = b.start([&] { return lock(f, 0, 10, F::exclusiveLock); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(a.run([&] { return unlock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(filetest::waitFor(std::move(waiting)), RC_OK);
  f.close();
}

TEST_F(LockTest, WholeFileLocksAreByteZeroAndSpareTheThreadsTransfers) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker other;
  ASSERT_EQ(other.run([&] { return lock(f, 8, 4, F::exclusiveLock); }), RC_OK);
  char buffer[4];

  ITesting::queueResponses({IMessageBox::ignore});
  EXPECT_EQ(f.readBlock(8, 4, buffer), RC_LOCK_REFUSED) << "a transfer takes a range lock of its own";

  unsigned long at = 99;
  ASSERT_EQ(f.lockBlock(KLVFILE_ALL, 0, F::sharedLock, &at, F::lockCommand, 0), RC_OK);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(f.holdsWholeFileLock(), 1);
  EXPECT_EQ(other.run([&] { return f.holdsWholeFileLock(); }), 0) << "the list is the thread's own";
  EXPECT_TRUE(lockedByOthers(path("data.db"), 0, 1, F_WRLCK));
  EXPECT_FALSE(lockedByOthers(path("data.db"), 0, 1, F_RDLCK)) << "a shared lock of byte 0";
  EXPECT_FALSE(lockedByOthers(path("data.db"), 1, 7, F_WRLCK));
  EXPECT_EQ(f.readBlock(8, 4, buffer), RC_OK) << "covered by the whole-file lock";
  EXPECT_EQ(other.run([&] { return lock(f, KLVFILE_ALL, 0, F::exclusiveLock); }), RC_LOCK_REFUSED);

  ASSERT_EQ(f.lockBlock(KLVFILE_ALL, 0, F::sharedLock, nullptr, F::unlockCommand, 0), RC_OK);
  EXPECT_EQ(f.holdsWholeFileLock(), 0);
  EXPECT_EQ(other.run([&] { return lock(f, KLVFILE_ALL, 0, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
  f.close();
}

TEST_F(LockTest, RetryAndIgnoreOfARefusedLock) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a;
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  ITesting::queueResponses({IMessageBox::retry, IMessageBox::ignore});
  EXPECT_EQ(f.lockBlock(0, 10, F::sharedLock, nullptr, F::lockCommand, 1), RC_LOCK_REFUSED);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text.std(), "Unable to load record.  Another process has it in use.");
  EXPECT_EQ(shown[0].style & (IMessageBox::buttonMask | IMessageBox::iconMask),
            IMessageBox::abortRetryIgnoreButton.asUnsignedLong());
  f.close();
}

// Each question follows one request, which waited for the holder: the
// request refused before the first one is not made again before it is asked.
TEST_F(LockTest, EveryQuestionAboutARefusedLockFollowsOneRequest) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a;
  ASSERT_EQ(a.run([&] { return lock(f, 40, 13, F::exclusiveLock); }), RC_OK);
  for (F::lockBlockCommands command : {F::lockCommand, F::changeCommand}) {
    SCOPED_TRACE(command == F::lockCommand ? "a lock" : "a change");
    ITesting::clearShownMessages();
    ITesting::queueResponses({IMessageBox::retry, IMessageBox::ignore});
    const unsigned long waits = F::threadLockWaits();
    EXPECT_EQ(f.lockBlock(40, 13, F::exclusiveLock, nullptr, command, 1), RC_LOCK_REFUSED);
    EXPECT_EQ(ITesting::shownMessages().size(), 2u);
    EXPECT_EQ(F::threadLockWaits() - waits, 2u);
  }
  EXPECT_EQ(a.run([&] { return unlock(f, 40, 13, F::exclusiveLock); }), RC_OK);
  f.close();
}

TEST_F(LockTest, AbortInTheLockQuestionEndsTheProcess) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a;
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_EXIT(
      {
        ITesting::queueResponses({IMessageBox::abort});
        f.lockBlock(0, 10, F::exclusiveLock, nullptr, F::lockCommand, 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  f.close();
}

TEST_F(LockTest, ARefusedUnlockEndsTheProcessWithAFailureCode) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  // The platform refuses an unlock of an offset it cannot address.
  EXPECT_EXIT(
      {
        ITesting::setMessageResponder([](const ITesting::ShownMessage& m) {
          std::fprintf(stderr, "[%s]\n", m.text.c_str());
          return IMessageBox::ok;
        });
        f.lockBlock(0x8000000000000000UL, 1, F::exclusiveLock, nullptr, F::unlockCommand, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "\\[Unable to unlock a file block. The program will abort.\\]");
  f.close();
}

TEST_F(LockTest, AnswersThatEndTheProgramGoUpToItsOwnLayer) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a;
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  {
    // Abort: the program's layer is asked to end the program; when it does not,
    // the file layer hands back the refusal.
    prompttest::RecordingPrompter prompter(KLVPrompt::abort);
    EXPECT_EQ(f.lockBlock(0, 10, F::exclusiveLock, nullptr, F::lockCommand, 1), RC_LOCK_REFUSED);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Unable to load record.  Another process has it in use.");
    EXPECT_EQ(prompter.asked[0].style, (IMessageBox::abortRetryIgnoreButton | IMessageBox::noIcon |
                                        IMessageBox::moveable).asUnsignedLong());
    EXPECT_EQ(prompter.endCodes, std::vector<int>{1});
  }
  {
    prompttest::RecordingPrompter prompter(KLVPrompt::ok);
    EXPECT_EQ(f.lockBlock(0x8000000000000000UL, 1, F::exclusiveLock, nullptr, F::unlockCommand, 0),
              RC_LOCK_REFUSED);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Unable to unlock a file block. The program will abort.");
    EXPECT_EQ(prompter.endCodes, std::vector<int>{1});
  }
  // Answers other than Abort end nothing.
  {
    prompttest::RecordingPrompter prompter(KLVPrompt::ignore);
    EXPECT_EQ(f.lockBlock(0, 10, F::exclusiveLock, nullptr, F::lockCommand, 1), RC_LOCK_REFUSED);
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.endCodes.empty());
  }
  EXPECT_EQ(a.run([&] { return unlock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  f.close();
}

TEST_F(LockTest, UnlockingWhatTheThreadDoesNotHoldReleasesNothing) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a, b;
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return unlock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(a.run([&] { return unlock(f, 0, 4, F::exclusiveLock); }), RC_OK) << "not the range it locked";
  EXPECT_EQ(b.run([&] { return lock(f, 0, 10, F::sharedLock); }), RC_LOCK_REFUSED);
  f.close();
  EXPECT_EQ(unlock(f, 0, 10, F::exclusiveLock), RC_OK) << "closing dropped every lock";
}

// Letting go of one lock leaves every other lock the thread holds of the file,
// whatever the road of the unlock: the thread's only other lock, one of
// several, the other count of the same range.
TEST_F(LockTest, LettingGoOfOneLockKeepsTheThreadsOtherLocksOfTheFile) {
  struct Range {
    unsigned long start, length;   // KLVFILE_ALL: the whole-file lock
    F::lockModes mode;
  };
  // As other users meet them: the whole-file lock is byte 0.
  struct Bytes {
    off_t start, length;
  };
  struct Case {
    const char* what;
    std::vector<Range> held;   // taken in this order
    Range released;
    std::vector<Bytes> stay;   // still locked for every other user
    std::vector<Bytes> free;   // free for every other user
  };
  const Range whole{KLVFILE_ALL, 0, F::exclusiveLock}, slot{40, 13, F::exclusiveLock},
      before{20, 13, F::sharedLock}, after{60, 13, F::exclusiveLock};
  const std::vector<Case> cases = {
      {"a slot beside the whole-file lock", {whole, slot}, slot, {{0, 1}}, {{40, 13}}},
      {"the whole-file lock beside a slot", {whole, slot}, whole, {{40, 13}}, {{0, 1}}},
      {"one slot of three", {before, slot, after}, slot, {{20, 13}, {60, 13}}, {{40, 13}}},
      {"the slot taken first", {slot, after}, slot, {{60, 13}}, {{40, 13}}},
      {"one count of a slot taken twice", {slot, slot}, slot, {{40, 13}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F f;
    ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
    for (const Range& r : c.held) ASSERT_EQ(lock(f, r.start, r.length, r.mode), RC_OK);
    ASSERT_EQ(unlock(f, c.released.start, c.released.length, c.released.mode), RC_OK);
    for (const Bytes& b : c.stay) EXPECT_TRUE(lockedByOthers(path("data.db"), b.start, b.length)) << b.start;
    for (const Bytes& b : c.free) EXPECT_FALSE(lockedByOthers(path("data.db"), b.start, b.length)) << b.start;
    f.close();
  }
}

// A child made by fork that goes on with its parent's open file locks through
// the parent thread's descriptor, one open file description for both: when
// the parent lets go of its last lock of the file, the child's lock of
// another range stays.
TEST_F(LockTest, AForkedChildsLockThroughItsParentsFileStaysWhenTheParentLetsGoOfItsOwn) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  // The thread's descriptor, made before the fork.
  ASSERT_EQ(lock(f, 20, 13, F::exclusiveLock), RC_OK);
  ASSERT_EQ(unlock(f, 20, 13, F::exclusiveLock), RC_OK);
  ChildProcess child([&f](char step) { return step == 'x' ? lock(f, 100, 10, F::exclusiveLock) : -1; });
  ASSERT_EQ(child.ask('x'), RC_OK);
  ASSERT_TRUE(lockedByOthers(path("data.db"), 100, 10));
  ASSERT_EQ(lock(f, 20, 13, F::exclusiveLock), RC_OK);
  ASSERT_EQ(unlock(f, 20, 13, F::exclusiveLock), RC_OK);
  EXPECT_TRUE(lockedByOthers(path("data.db"), 100, 10)) << "the child's lock";
  EXPECT_FALSE(lockedByOthers(path("data.db"), 20, 13));
  f.close();
}

TEST_F(LockTest, AThreadThatEndsGivesUpItsLocks) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  {
    Worker gone;
    ASSERT_EQ(gone.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
    EXPECT_EQ(lock(f, 0, 10, F::exclusiveLock), RC_LOCK_REFUSED);
  }
  EXPECT_EQ(lock(f, 0, 10, F::exclusiveLock), RC_OK);
  EXPECT_EQ(unlock(f, 0, 10, F::exclusiveLock), RC_OK);
  f.close();
}

// A file object gets what its locks need at its first open, not before: one
// made long before (a table's index slots), or whose first open failed, locks
// like any other, and a thread that ends after locking it gives its locks up.
TEST_F(LockTest, AFileFirstOpenedLongAfterItWasMadeLocksLikeAnyOther) {
  for (bool failedFirst : {false, true}) {
    SCOPED_TRACE(failedFirst ? "its first open failed" : "opened at once");
    F f;
    EXPECT_EQ(f.lockBlock(0, 10, F::exclusiveLock, nullptr, F::lockCommand, 0), RC_OK) << "closed: nothing to lock";
    EXPECT_FALSE(lockedByOthers(path("data.db"), 0, 10));
    if (failedFirst) {
      EXPECT_EQ(f.open("missing.db", F::openSharedReadWrite), RC_OPEN_FAILED);
    }
    {
      F neverOpened;   // goes without ever having been opened, beside threads that end
      Worker gone;
      ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
      ASSERT_EQ(gone.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
      EXPECT_TRUE(lockedByOthers(path("data.db"), 0, 10));
      EXPECT_EQ(lock(f, 0, 10, F::exclusiveLock), RC_LOCK_REFUSED);
    }
    EXPECT_FALSE(lockedByOthers(path("data.db"), 0, 10)) << "the thread's end gave its lock up";
    EXPECT_EQ(lock(f, 0, 10, F::exclusiveLock), RC_OK);
    EXPECT_EQ(unlock(f, 0, 10, F::exclusiveLock), RC_OK);
    f.close();
    EXPECT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK) << "opened again";
    Worker other;
    ASSERT_EQ(other.run([&] { return lock(f, 0, 10, F::sharedLock); }), RC_OK);
    EXPECT_EQ(lock(f, 0, 10, F::exclusiveLock), RC_LOCK_REFUSED);
    ASSERT_EQ(other.run([&] { return unlock(f, 0, 10, F::sharedLock); }), RC_OK);
    f.close();
  }
}

namespace {

// The descriptors of this process open on the file, by their access mode.
std::vector<int> AccessModesOf(const std::string& file) {
  std::vector<int> modes;
  const std::string target = std::filesystem::canonical(file).string();
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string() != target) continue;
    std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
    for (std::string key; info >> key;) {
      if (key != "flags:") continue;
      std::string octal;
      info >> octal;
      modes.push_back(int(std::stol(octal, nullptr, 8)) & O_ACCMODE);
    }
  }
  return modes;
}

}  // namespace

// A user who only reads a file (the shipped pictures) never opens it for
// writing, not even to lock it; its locks still keep every writer out.
TEST_F(LockTest, AFileOpenedForReadingIsLockedWithoutBeingOpenedForWriting) {
  F reader, writer;
  ASSERT_EQ(reader.open("data.db", F::openSharedRead), RC_OK);
  ASSERT_EQ(writer.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker a, b;
  for (F::lockModes mode : {F::exclusiveLock, F::sharedLock}) {
    SCOPED_TRACE(mode == F::exclusiveLock ? "exclusive" : "shared");
    ASSERT_EQ(a.run([&] { return lock(reader, 40, 13, mode); }), RC_OK);
    EXPECT_TRUE(lockedByOthers(path("data.db"), 40, 13));
    EXPECT_EQ(b.run([&] { return lock(writer, 40, 13, F::exclusiveLock); }), RC_LOCK_REFUSED);
    ASSERT_EQ(a.run([&] { return unlock(reader, 40, 13, mode); }), RC_OK);
    EXPECT_FALSE(lockedByOthers(path("data.db"), 40, 13));
  }
  ASSERT_EQ(a.run([&] { return lock(reader, 40, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(a.run([&] { return change(reader, 40, 13, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(writer, 40, 13, F::sharedLock); }), RC_OK) << "the reader reads only";
  EXPECT_EQ(b.run([&] { return unlock(writer, 40, 13, F::sharedLock); }), RC_OK);
  EXPECT_EQ(a.run([&] { return unlock(reader, 40, 13, F::exclusiveLock); }), RC_OK);
  writer.close();
  const std::vector<int> modes = AccessModesOf(path("data.db"));
  EXPECT_FALSE(modes.empty());
  for (int m : modes) EXPECT_EQ(m, O_RDONLY);
  reader.close();
}

// A thread remembers the descriptor it locks a file through; closing the file
// closes that descriptor, and its number may go to another file. Locks after
// the file is opened again must land on it, whichever number is free.
TEST_F(LockTest, AFileOpenedAgainIsLockedThroughADescriptorOfItsOwn) {
  filetest::writeBytes(path("other.db"), std::string(200, '.'));
  F f, g;
  Worker a;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  ASSERT_EQ(a.run([&] { return unlock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  f.close();
  ASSERT_EQ(g.open("other.db", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_TRUE(lockedByOthers(path("data.db"), 0, 10));
  EXPECT_FALSE(lockedByOthers(path("other.db"), 0, 200));
  EXPECT_EQ(lock(f, 0, 10, F::sharedLock), RC_LOCK_REFUSED) << "another thread is refused";
  ASSERT_EQ(a.run([&] { return unlock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_FALSE(lockedByOthers(path("data.db"), 0, 10));
  f.close();
  g.close();
}

// A thread's descriptor of a file, made at its first lock, is one of the open
// file, whatever the file's name stands for by then: another file put under the
// name after a rename, or the name taken from another working directory.
TEST_F(LockTest, AThreadLocksTheOpenFileWhateverItsNameStandsForNow) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(std::rename(path("data.db").c_str(), path("moved.db").c_str()), 0);
  filetest::writeBytes(path("data.db"), std::string(200, '.'));
  std::filesystem::create_directory(path("elsewhere"));
  filetest::writeBytes(path("elsewhere/data.db"), std::string(200, '.'));
  Worker a, b;
  ASSERT_EQ(a.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  std::filesystem::current_path(path("elsewhere"));
  ASSERT_EQ(b.run([&] { return lock(f, 20, 10, F::exclusiveLock); }), RC_OK);
  std::filesystem::current_path(dir_);
  EXPECT_TRUE(lockedByOthers(path("moved.db"), 0, 10));
  EXPECT_TRUE(lockedByOthers(path("moved.db"), 20, 10));
  EXPECT_FALSE(lockedByOthers(path("data.db"), 0, 200));
  EXPECT_FALSE(lockedByOthers(path("elsewhere/data.db"), 0, 200));
  EXPECT_EQ(b.run([&] { return lock(f, 0, 10, F::sharedLock); }), RC_LOCK_REFUSED) << "the threads lock each other out";
  ASSERT_EQ(a.run([&] { return unlock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  ASSERT_EQ(b.run([&] { return unlock(f, 20, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_FALSE(lockedByOthers(path("moved.db"), 0, 200));
  f.close();
}

// Users appending at the end at once: each block must land after the others,
// never over a block another user has just written.
TEST_F(LockTest, ConcurrentAppendsAtTheEndNeverOverwriteEachOther) {
  KLVFileTesting::setLockWaits(5000, 30);
  F f;
  ASSERT_EQ(f.open("append.db", F::openSharedCreate), RC_FILE_CREATED);
  constexpr int threads = 4, blocks = 40, size = 64;
  {
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::future<int>> done;
    for (int t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>());
    for (int t = 0; t < threads; ++t)
      done.push_back(workers[t]->start([&f, t] {
        int failures = 0;
        for (int i = 0; i < blocks; ++i) {
          std::string block(size, char('A' + t));
          std::snprintf(block.data(), size, "%c%03d", 'A' + t, i);
          block[4] = char('A' + t);
          if (f.writeBlock(KLVFILE_END, size, block.data()) != RC_OK) ++failures;
        }
        return failures;
      }));
    for (auto& d : done) EXPECT_EQ(filetest::waitFor(std::move(d)), 0);
  }
  f.close();
  std::string all = filetest::readBytes(path("append.db"));
  ASSERT_EQ(all.size(), size_t(threads * blocks * size));
  std::vector<int> next(threads, 0);
  for (size_t at = 0; at < all.size(); at += size) {
    int t = all[at] - 'A';
    ASSERT_TRUE(t >= 0 && t < threads) << "at " << at;
    char expect[8];
    std::snprintf(expect, sizeof expect, "%c%03d", 'A' + t, next[t]++);
    EXPECT_EQ(all.substr(at, 4), expect) << "at " << at;
    EXPECT_EQ(all.substr(at + 4, size - 4), std::string(size - 4, char('A' + t))) << "at " << at;
  }
}

TEST_F(LockTest, LocksConflictBetweenProcesses) {
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  ChildProcess child([](char step) {
    static F mine, other;
    switch (step) {
      case 'o': return mine.open("data.db", F::openSharedReadWrite);
      case 'x': return lock(mine, 20, 13, F::exclusiveLock);
      case 's': return lock(mine, 20, 13, F::sharedLock);
      case 'u': return unlock(mine, 20, 13, F::exclusiveLock);
      case 'v': return unlock(mine, 20, 13, F::sharedLock);
      case 'e': return other.open("data.db", F::openReadWrite);
      default: return -1;
    }
  });
  ASSERT_EQ(child.ask('o'), RC_OK);
  ASSERT_EQ(child.ask('x'), RC_OK);
  EXPECT_EQ(lock(f, 25, 1, F::sharedLock), RC_LOCK_REFUSED);
  ASSERT_EQ(child.ask('u'), RC_OK);
  ASSERT_EQ(lock(f, 20, 13, F::sharedLock), RC_OK);
  EXPECT_EQ(child.ask('s'), RC_OK);
  EXPECT_EQ(child.ask('v'), RC_OK);
  ASSERT_EQ(change(f, 20, 13, F::exclusiveLock), RC_OK);
  EXPECT_EQ(child.ask('s'), RC_LOCK_REFUSED);
  ASSERT_EQ(unlock(f, 20, 13, F::exclusiveLock), RC_OK);
  EXPECT_EQ(child.ask('s'), RC_OK);
  EXPECT_EQ(child.ask('e'), RC_OPEN_FAILED2) << "an exclusive open while this process shares the file";
  f.close();
}

namespace {

// Whether a lock request of some process waits in the kernel for a range of
// the file (a blocked request in /proc/locks, marked "->").
bool SomeoneWaitsFor(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino);
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") == std::string::npos) continue;
    std::istringstream fields(line);
    for (std::string field; fields >> field;)
      if (field.size() > inode.size() && field.compare(field.size() - inode.size(), inode.size(), inode) == 0)
        return true;
  }
  return false;
}

}  // namespace

// A thread keeps the timer that ends its lock waits; a child made by fork has
// none of its parent's timers, so its waits must still be granted when the
// holder lets go, and still end when the holder never does.
TEST_F(LockTest, AProcessForkedAfterAWaitStillWaitsAndGivesUp) {
  KLVFileTesting::setLockWaits(100, 30);
  F f;
  ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
  Worker holder;
  ASSERT_EQ(holder.run([&] { return lock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  const unsigned long waitsBefore = F::threadLockWaits();
  EXPECT_EQ(lock(f, 0, 10, F::exclusiveLock), RC_LOCK_REFUSED) << "this thread waited to the end";
  ASSERT_GT(F::threadLockWaits(), waitsBefore);

  KLVFileTesting::setLockWaits(10000, 30);   // the child's, as it is made
  ChildProcess child([](char step) {
    static F mine;
    const unsigned long before = F::threadLockWaits();
    int rc = -1;
    switch (step) {
      case 'o': return mine.open("data.db", F::openSharedReadWrite);
      case 'g': rc = lock(mine, 0, 10, F::exclusiveLock); break;   // let go while it waits
      case 'u': return unlock(mine, 0, 10, F::exclusiveLock);
      case 'n':   // never let go
        KLVFileTesting::setLockWaits(200, 30);
        rc = lock(mine, 40, 10, F::exclusiveLock);
        break;
      default: return -1;
    }
    // The wait is part of the answer: a lock taken at once proves nothing here.
    return F::threadLockWaits() > before ? rc : -2;
  });
  ASSERT_EQ(child.ask('o'), RC_OK);
  Worker asker;
  auto granted = asker.start([&] { return child.ask('g'); });
  for (int i = 0; i < 10000 && !SomeoneWaitsFor(path("data.db")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(holder.run([&] { return unlock(f, 0, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(filetest::waitFor(std::move(granted)), RC_OK) << "granted when the holder let go";
  EXPECT_EQ(child.ask('u'), RC_OK);

  ASSERT_EQ(holder.run([&] { return lock(f, 40, 10, F::exclusiveLock); }), RC_OK);
  EXPECT_EQ(child.ask('n'), RC_LOCK_REFUSED) << "the wait ended at its deadline";
  EXPECT_EQ(holder.run([&] { return unlock(f, 40, 10, F::exclusiveLock); }), RC_OK);
  f.close();
}

// A use's lock: exclusive while no other user holds any of the range, then
// shared, whatever else the thread holds of the file.
TEST_F(LockTest, AUseLockIsTakenExclusivelyAndKeptShared) {
  struct Case {
    const char* what;
    unsigned long heldStart, heldLength;   // the thread's lock before the use (0 length: none)
    F::lockModes heldMode;
    bool othersShareAfterUse;              // another thread's shared lock of the range is granted
  };
  const Case cases[] = {
      {"nothing else held", 0, 0, F::sharedLock, true},
      {"a shared lock around the range", 30, 40, F::sharedLock, true},
      {"the range held exclusively already", 40, 13, F::exclusiveLock, false},
      {"an exclusive lock overlapping the range", 50, 10, F::exclusiveLock, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F f;
    ASSERT_EQ(f.open("data.db", F::openSharedReadWrite), RC_OK);
    Worker a, b;
    if (c.heldLength) {
      ASSERT_EQ(a.run([&] { return lock(f, c.heldStart, c.heldLength, c.heldMode); }), RC_OK);
    }
    bool shared = false;
    ASSERT_EQ(a.run([&] { return f.lockBlockForUse(40, 13, shared); }), RC_OK);
    EXPECT_TRUE(shared);
    EXPECT_EQ(b.run([&] { return lock(f, 40, 13, F::exclusiveLock); }), RC_LOCK_REFUSED);
    const int othersShare = b.run([&] { return lock(f, 40, 13, F::sharedLock); });
    EXPECT_EQ(othersShare == RC_OK, c.othersShareAfterUse);
    if (othersShare == RC_OK) {
      bool again = false;
      EXPECT_EQ(a.run([&] { return f.lockBlockForUse(40, 13, again); }), RC_LOCK_REFUSED)
          << "another user's shared lock refuses the use";
      EXPECT_EQ(b.run([&] { return unlock(f, 40, 13, F::sharedLock); }), RC_OK);
      EXPECT_EQ(a.run([&] { return f.lockBlockForUse(40, 13, again); }), RC_OK) << "a thread never refuses itself";
      EXPECT_TRUE(again);
      EXPECT_EQ(a.run([&] { return unlock(f, 40, 13, F::sharedLock); }), RC_OK);
      bool refused = true;
      EXPECT_EQ(b.run([&] { return f.lockBlockForUse(40, 13, refused); }), RC_LOCK_REFUSED)
          << "the use's lock waits for every other user";
      EXPECT_FALSE(refused);
    }
    EXPECT_EQ(a.run([&] { return unlock(f, 40, 13, F::sharedLock); }), RC_OK);
    if (c.heldLength) {
      EXPECT_EQ(b.run([&] { return lock(f, 40, 13, F::exclusiveLock); }), RC_LOCK_REFUSED)
          << "the thread's earlier lock outlives the use";
      EXPECT_EQ(a.run([&] { return unlock(f, c.heldStart, c.heldLength, c.heldMode); }), RC_OK);
    }
    EXPECT_EQ(b.run([&] { return lock(f, 40, 13, F::exclusiveLock); }), RC_OK) << "nothing is left behind";
    EXPECT_EQ(b.run([&] { return unlock(f, 40, 13, F::exclusiveLock); }), RC_OK);
    f.close();
  }
}
