// Locks through the lock file lockfile.dbt: its layout, record and index-file
// regions, counted marks, the list of index files, user slots, and the same
// protocol between two processes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>
#include "file_fixtures.h"
#include "ithread.h"
#include "klvbackground.h"
#include "testing.h"

using filetest::ChildProcess;
using filetest::lockedByOthers;
using filetest::readBytes;
using filetest::Worker;
using filetest::lock;
using filetest::unlock;
using F = KLVFile;

namespace {

// Byte positions in lockfile.dbt. A mark lies at region start + 100 * region number + user slot:
// for index file 3 and slot 1 that is 8105 + 300 + 1 = 8406. From 8105 up to 18205 there is room
// for 101 index regions, 0 to 100. These bytes lie past the file's 8005, which is possible because
// byte-range locks may cover bytes that do not exist.
constexpr unsigned long indexRegions = 8105, recordRegions = 18205;

class LockFileTest : public filetest::ProgramDir {
protected:
  // Writes a 400-byte item.db, long enough for the record ranges the tests lock; the farthest is
  // 56 to 68.
  void SetUp() override {
    ProgramDir::SetUp();
    start(1);
    filetest::writeBytes(path("item.db"), std::string(400, '.'));
  }
  // The test's own thread lives on into the next test, so its slot and its list of counted marks
  // must be given up here, or they would carry over into a new directory.
  void TearDown() override {
    F::releaseSharedLockFileThreadNumber();
    IThread::setVariable("SharedLockList", "");
    // Asked for only when the file exists, because sharedLockFile() would otherwise create one
    // just to close it.
    if (std::filesystem::exists(path("lockfile.dbt"))) F::sharedLockFile()->close();
    ProgramDir::TearDown();
  }
  std::string lockFile() const { return path("lockfile.dbt"); }
  // The names start behind the 4 header bytes and run to the first zero byte within the 8000 of
  // the list area. The file must exist and have its header, since substr throws when the start
  // lies past the end.
  std::string list() const {
    std::string bytes = readBytes(lockFile()).substr(4, 8000);
    return bytes.substr(0, bytes.find('\0'));
  }
};

// The number is kept per thread, so the answer depends on which thread calls; for a worker's slot
// it must be called inside run(). It reads 0 once the slot has been given back.
unsigned long slot() { return IThread::variable("ThreadNumber").asUnsigned(); }

// A record lock taken and let go: the calling thread's slot, claimed by it.
int takeSlot(F& db) {
  // A shared record lock needs a mark, and a mark needs a slot number, so this claims one if the
  // thread has none. The unlock removes the mark but leaves the slot claimed.
  lock(db, 4, 13, F::sharedLock);
  unlock(db, 4, 13, F::sharedLock);
  return int(slot());
}

}  // namespace

TEST_F(LockFileTest, ANewLockFileHasItsHeaderAndZeros) {
  F* lf = F::sharedLockFile();
  ASSERT_TRUE(lf->isOpen);
  EXPECT_EQ(lf->version, 6);
  std::string bytes = readBytes(lockFile());
  // 4 header bytes, 8000 for the list of names and 1 more make 8005.
  ASSERT_EQ(bytes.size(), 8005u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("KLV\x06"));
  EXPECT_EQ(bytes.find_first_not_of('\0', 4), std::string::npos);
  // Later calls return the same object while the file is open, so the threads of a process share
  // it.
  EXPECT_EQ(F::sharedLockFile(), lf);
}

TEST_F(LockFileTest, ASharedRecordLockIsAMarkThatRefusesExclusiveLocks) {
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  // Two threads stand for two users: each has its own slot, and so its own mark byte in a record's
  // region.
  Worker a, b;
  // Offset 43 is record slot 3.
  ASSERT_EQ(a.run([&] { return lock(db, 43, 13, F::sharedLock); }), RC_OK);
  unsigned long ta = a.run([] { return int(slot()); });
  ASSERT_GE(ta, 1u);
  // Records are 13 bytes long and start at offset 4, so (43 - 4) / 13 = 3 and the region starts at
  // 18205 + 300 = 18505. With slot 1 the mark is byte 18506.
  unsigned long region = recordRegions + 300;
  EXPECT_TRUE(lockedByOthers(lockFile(), off_t(region + ta), 1));
  EXPECT_FALSE(lockedByOthers(path("item.db"), 43, 13)) << "the data range was held only for a moment";

  // The exclusive lock is refused because of the mark in the record's region, since the data range
  // itself is free by now, as just checked.
  EXPECT_EQ(b.run([&] { return lock(db, 43, 13, F::exclusiveLock); }), RC_LOCK_REFUSED);
  unsigned long tb = b.run([] { return int(slot()); });
  EXPECT_NE(ta, tb);
  EXPECT_FALSE(lockedByOthers(path("item.db"), 43, 13)) << "the refused lock leaves nothing behind";
  EXPECT_FALSE(lockedByOthers(lockFile(), off_t(region + tb), 1));
  EXPECT_EQ(b.run([&] { return lock(db, 56, 13, F::exclusiveLock); }), RC_OK) << "the next slot is free";
  EXPECT_EQ(b.run([&] { return unlock(db, 56, 13, F::exclusiveLock); }), RC_OK);

  EXPECT_EQ(a.run([&] { return unlock(db, 43, 13, F::sharedLock); }), RC_OK);
  // The 100 bytes from 18505 to 18604 are the whole region of record 3, so no user's mark is left
  // in it.
  EXPECT_FALSE(lockedByOthers(lockFile(), off_t(region), 100));
  EXPECT_EQ(b.run([&] { return lock(db, 43, 13, F::exclusiveLock); }), RC_OK);
  EXPECT_TRUE(lockedByOthers(path("item.db"), 43, 13)) << "an exclusive lock holds the data range";
  // The other direction of the conflict: a shared lock must first get the data range for a moment,
  // and the exclusive lock is holding it.
  EXPECT_EQ(a.run([&] { return lock(db, 43, 13, F::sharedLock); }), RC_LOCK_REFUSED);
  EXPECT_EQ(b.run([&] { return unlock(db, 43, 13, F::exclusiveLock); }), RC_OK);
  db.close();
}

TEST_F(LockFileTest, OneThreadsSharedLocksOnARecordAreCounted) {
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(lock(db, 17, 13, F::sharedLock), RC_OK);
  ASSERT_EQ(lock(db, 17, 13, F::sharedLock), RC_OK);
  // Can be worked out only after the first lock, which claims the slot. Offset 17 is record 1, so
  // with slot 1 the mark is 18205 + 100 + 1 = 18306 and the list reads ";18306=2".
  unsigned long mark = recordRegions + 100 + slot();
  EXPECT_EQ(IThread::variable("SharedLockList").std(), ";" + std::to_string(mark) + "=2");
  EXPECT_EQ(unlock(db, 17, 13, F::sharedLock), RC_OK);
  EXPECT_TRUE(lockedByOthers(lockFile(), off_t(mark), 1)) << "kept after the first unlock";
  // The second unlock brings the count from 1 to 0, which frees the mark byte and removes its
  // entry from the list.
  EXPECT_EQ(unlock(db, 17, 13, F::sharedLock), RC_OK);
  EXPECT_FALSE(lockedByOthers(lockFile(), off_t(mark), 1));
  EXPECT_EQ(IThread::variable("SharedLockList").std(), "");
  EXPECT_EQ(unlock(db, 17, 13, F::sharedLock), RC_OK) << "an unlock without a lock does nothing";
  EXPECT_EQ(IThread::variable("SharedLockList").std(), "");
  db.close();
}

TEST_F(LockFileTest, OtherFilesAndWholeFileLocksOfItemDbAreExclusivePlatformLocks) {
  filetest::writeBytes(path("other.dat"), "x");
  F db, other;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(other.open("other.dat", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(lock(db, KLVFILE_ALL, 0, F::sharedLock), RC_OK);
  ASSERT_EQ(lock(other, 0, 1, F::sharedLock), RC_OK);
  // The probe asks for a read lock, which other read locks would admit. Being refused therefore
  // proves that a write lock is held.
  EXPECT_TRUE(lockedByOthers(path("item.db"), 0, 1, F_RDLCK)) << "exclusive, though shared was asked";
  EXPECT_TRUE(lockedByOthers(path("other.dat"), 0, 1, F_RDLCK));
  EXPECT_FALSE(std::filesystem::exists(lockFile())) << "no mark was needed";
  EXPECT_EQ(unlock(db, KLVFILE_ALL, 0, F::sharedLock), RC_OK);
  EXPECT_EQ(unlock(other, 0, 1, F::sharedLock), RC_OK);
  EXPECT_FALSE(lockedByOthers(path("item.db"), 0, 1));
  db.close();
  other.close();
}

// A lock file cut short (here inside its list) is completed when opened: the
// names it holds keep their places, and locking index files goes on.
TEST_F(LockFileTest, ACutLockFileIsCompletedKeepingItsList) {
  // Sixteen bytes: the header and two names of six characters each. The header is a literal of its
  // own because in a joined one the "a" that follows would be read as a further hex digit of \x06.
  filetest::writeBytes(lockFile(), std::string("KLV\x06") + "a.dbi;b.dbi;");
  F file;
  ASSERT_EQ(file.open("b.dbi", F::openSharedCreate), RC_FILE_CREATED);
  ASSERT_EQ(lock(file, KLVFILE_ALL, 0, F::sharedLock), RC_OK);
  // b.dbi is found as the second entry, so places count from 1 and the name is not added again.
  EXPECT_EQ(file.lockFileIndex, 2u);
  EXPECT_EQ(readBytes(lockFile()).size(), 8005u);
  EXPECT_EQ(list(), "a.dbi;b.dbi;");
  EXPECT_EQ(unlock(file, KLVFILE_ALL, 0, F::sharedLock), RC_OK);
  file.close();
}

TEST_F(LockFileTest, IndexFilesGetRegionsByTheirPlaceInTheList) {
  // "tem.dbi" is also the tail of "item.dbi", which a plain substring search would find.
  // "ITEM.DBI" is a separate file on disk here, yet it matches the first entry and shares its
  // region.
  const char* names[] = {"item.dbi", "tem.dbi", "c.dbi", "ITEM.DBI"};
  F files[4];
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(files[i].open(names[i], F::openSharedCreate), RC_FILE_CREATED);
    ASSERT_EQ(lock(files[i], KLVFILE_ALL, 0, F::sharedLock), RC_OK);
  }
  // Whole entries match, without regard to case; a name inside another is not one.
  EXPECT_EQ(list(), "item.dbi;tem.dbi;c.dbi;");
  EXPECT_EQ(files[0].lockFileIndex, 1u);
  EXPECT_EQ(files[1].lockFileIndex, 2u);
  EXPECT_EQ(files[2].lockFileIndex, 3u);
  EXPECT_EQ(files[3].lockFileIndex, 1u);
  // The last file to claim a new place is number 3: 8105 + 300 = 8405, plus the slot.
  EXPECT_TRUE(lockedByOthers(lockFile(), off_t(8405 + slot()), 1));

  Worker b;
  EXPECT_EQ(b.run([&] { return lock(files[2], KLVFILE_ALL, 0, F::exclusiveLock); }), RC_LOCK_REFUSED);
  EXPECT_EQ(b.run([&] { return lock(files[2], KLVFILE_ALL, 0, F::sharedLock); }), RC_OK);
  // The first and last files share region 1, where this thread locked twice, so that region takes
  // two unlocks. Afterwards only the worker's mark on c.dbi remains.
  for (F& f : files) EXPECT_EQ(unlock(f, KLVFILE_ALL, 0, F::sharedLock), RC_OK);
  EXPECT_EQ(lock(files[2], KLVFILE_ALL, 0, F::exclusiveLock), RC_LOCK_REFUSED) << "the other thread's mark";
  EXPECT_EQ(lock(files[1], KLVFILE_ALL, 0, F::exclusiveLock), RC_OK) << "another file's region is free";
  EXPECT_EQ(unlock(files[1], KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
  EXPECT_EQ(b.run([&] { return unlock(files[2], KLVFILE_ALL, 0, F::sharedLock); }), RC_OK);
  EXPECT_EQ(lock(files[2], KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
  EXPECT_EQ(b.run([&] { return lock(files[2], KLVFILE_ALL, 0, F::sharedLock); }), RC_LOCK_REFUSED);
  EXPECT_EQ(unlock(files[2], KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
  // 500 bytes from 8105 cover regions 0 to 4, which takes in the three listed files and the shared
  // region.
  EXPECT_FALSE(lockedByOthers(lockFile(), off_t(indexRegions), 500));
  for (F& f : files) f.close();
}

// In both cases the lock still succeeds, but the file gets index 0, whose region is shared by
// files without a place of their own. Such files can therefore refuse each other's locks, though
// they are different files.
TEST_F(LockFileTest, AFullListGivesItsMessageAndTheSharedRegion) {
  struct Case {
    const char* name;
    std::string listBefore;
    bool appended;
  };
  // The 99 names take 783 bytes and "hundredth.dbi;" another 14, so there the count is the limit
  // and not the space. In the other case 6 + 7991 = 7997 bytes are used, and the 10 of
  // "nofit.dbi;" no longer fit into 8000.
  std::string names99;
  for (int i = 1; i <= 99; ++i) names99 += "f" + std::to_string(i) + ".dbi;";
  const Case cases[] = {
      {"hundredth.dbi", names99, true},                          // the hundredth name
      {"nofit.dbi", "a.dbi;" + std::string(7990, 'n') + ";", false},   // no room left for the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ITesting::clearShownMessages();
    F* lf = F::sharedLockFile();
    // The whole area is written, with zeros behind the names, so that nothing of the previous
    // case's list survives and the end of the list is clear.
    std::vector<char> area(8000, 0);
    std::memcpy(area.data(), c.listBefore.data(), c.listBefore.size());
    ASSERT_EQ(lf->writeBlock(4, 8000, area.data()), RC_OK);

    F f;
    ASSERT_EQ(f.open(c.name, F::openSharedCreate), RC_FILE_CREATED);
    ASSERT_EQ(lock(f, KLVFILE_ALL, 0, F::sharedLock), RC_OK);
    EXPECT_EQ(f.lockFileIndex, 0u);
    EXPECT_TRUE(lockedByOthers(lockFile(), off_t(indexRegions + slot()), 1));
    // The hundredth name is written to the list even though its file is sent to region 0; the name
    // that does not fit leaves the list as it was.
    EXPECT_EQ(list(), c.appended ? c.listBefore + c.name + ";" : c.listBefore);
    auto shown = ITesting::shownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.std(),
              "Too many files have been detected in the lock file list.  Please have all users exit the program, then "
              "delete lockfile.dbt from the data directory - it will be recreated when needed.");
    EXPECT_EQ(unlock(f, KLVFILE_ALL, 0, F::sharedLock), RC_OK);
    f.close();
  }
}

// Users adding names at the same moment: every name keeps its own place.
TEST_F(LockFileTest, NamesAddedAtOnceAreAllKept) {
  KLVFileTesting::setLockWaits(5000, 30);
  // 8 * 12 = 96 names stay below the hundredth, so none of them should fall back to region 0.
  constexpr int threads = 8, perThread = 12;
  std::vector<std::unique_ptr<F>> files;
  for (int i = 0; i < threads * perThread; ++i) {
    files.push_back(std::make_unique<F>());
    ASSERT_EQ(files.back()->open(("n" + std::to_string(i) + ".dbi").c_str(), F::openSharedCreate), RC_FILE_CREATED);
  }
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  {
    // The workers live in this inner block so that their threads have ended before the list is
    // read and the files are closed.
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < threads; ++t) {
      workers.push_back(std::make_unique<Worker>());
      // Each claims its user slot first, so that all start adding names together.
      ASSERT_EQ(workers[t]->run([&] { return lock(db, 4, 13, F::sharedLock) + unlock(db, 4, 13, F::sharedLock); }),
                RC_OK);
    }
    // A starting gate: each thread counts itself in and spins until the eighth has arrived.
    std::atomic<int> ready{0};
    std::vector<std::future<int>> done;
    for (int t = 0; t < threads; ++t)
      done.push_back(workers[t]->start([&, t] {
        ++ready;
        while (ready < threads) std::this_thread::yield();
        // Failures are counted and checked by the test's thread, because a fatal ASSERT cannot be
        // used in a function that returns a value.
        int failures = 0;
        // Steps of 8 give the threads separate files: thread 3 takes n3, n11, n19 and so on up to
        // n91. Thus each name is added by one thread.
        for (int i = t; i < threads * perThread; i += threads) {
          if (lock(*files[i], KLVFILE_ALL, 0, F::sharedLock) != RC_OK) ++failures;
          if (unlock(*files[i], KLVFILE_ALL, 0, F::sharedLock) != RC_OK) ++failures;
        }
        return failures;
      }));
    for (auto& d : done) EXPECT_EQ(filetest::waitFor(std::move(d)), 0);
  }
  std::string entries = list();
  std::vector<std::string> listed;
  // Each name is followed by ";", the last one too, so pos ends exactly at the size of the list.
  for (size_t pos = 0; pos < entries.size();) {
    size_t end = entries.find(';', pos);
    listed.push_back(entries.substr(pos, end - pos));
    pos = end + 1;
  }
  // An exact count shows both kinds of error: a name written over by another thread, and a name
  // entered twice.
  ASSERT_EQ(listed.size(), size_t(threads * perThread));
  for (auto& f : files) {
    ASSERT_GE(f->lockFileIndex, 1u);
    // Places count from 1, the vector from 0. A file whose index pointed at another's name would
    // lock the wrong region.
    EXPECT_EQ(listed[f->lockFileIndex - 1], f->name.std());
    f->close();
  }
  db.close();
}

TEST_F(LockFileTest, EachThreadClaimsAUserSlotUntilItGivesItUpOrEnds) {
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  auto take = [&] { return takeSlot(db); };
  Worker a, b;
  EXPECT_EQ(a.run(take), 1);
  EXPECT_EQ(b.run(take), 2);
  // Slot k is held by locking byte 8004 + k, so 8005 is slot 1, 8006 slot 2 and 8007 slot 3.
  EXPECT_TRUE(lockedByOthers(lockFile(), 8005, 1));
  EXPECT_EQ(a.run([] { return F::releaseSharedLockFileThreadNumber(); }), RC_OK);
  EXPECT_EQ(a.run([] { return int(IThread::variable("ThreadNumber").asInt()); }), 0);
  EXPECT_FALSE(lockedByOthers(lockFile(), 8005, 1));
  {
    Worker c;
    // The lowest free number is given out: 1 has just been released, while the next thread must
    // skip 2, which b still holds, and gets 3.
    EXPECT_EQ(c.run(take), 1);
    Worker d;
    EXPECT_EQ(d.run(take), 3);
  }
  EXPECT_FALSE(lockedByOthers(lockFile(), 8005, 1)) << "an ended thread's slot is free again";
  EXPECT_FALSE(lockedByOthers(lockFile(), 8007, 1));
  EXPECT_TRUE(lockedByOthers(lockFile(), 8006, 1));

  Worker none;
  EXPECT_EQ(none.run([] {
    int rc = F::releaseSharedLockFileThreadNumber();
    return rc == RC_OK && IThread::variable("ThreadNumber").isEmpty() ? 1 : 0;
  }), 1) << "a thread without a slot changes nothing";
  db.close();
}

// A background thread's body gives back nothing itself: the thread does, as the
// body ends, whether it ran out or was asked to stop. Looked at while the
// thread's descriptors are still open (a thread's last exit function), since
// their closing would drop the slot anyway.
TEST_F(LockFileTest, ABackgroundThreadGivesBackItsSlotAsItsBodyEnds) {
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  struct Case {
    const char* name;
    bool runsUntilStopped;
  } cases[] = {{"a body that runs out", false}, {"a body asked to stop early", true}};
  for (const Case& c : cases) {
    KLVBackgroundThread thread;
    std::atomic<unsigned long> taken{0};
    // Starts at -1 so that the later check for 0 also proves that the exit function ran.
    std::atomic<int> heldAtExit{-1};
    // Keeps the body alive until the test has seen the slot held; otherwise the first case could
    // end before the look.
    std::promise<void> looked;
    std::future<void> hasLooked = looked.get_future();
    thread.start([&] {
      initLockThreadVariables(&thread);
      const unsigned long k = takeSlot(db);
      const std::string lockPath = lockFile();
      // Runs after the body has returned, so the slot number and path are captured by value.
      // heldAtExit belongs to the test, which waits for the thread before reading it.
      IThread::atThreadExit([&heldAtExit, k, lockPath] {
        heldAtExit = lockedByOthers(lockPath, off_t(8004 + k), 1) ? 1 : 0;
      });
      // Set last: the test goes on as soon as this is not 0, and by then the exit function must be
      // registered.
      taken = k;
      hasLooked.wait();
      while (c.runsUntilStopped && !thread.stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (taken == 0 && thread.isStarted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool heldWhileRunning = lockedByOthers(lockFile(), 8005, 1);
    looked.set_value();
    ASSERT_EQ(taken, 1u) << c.name;
    EXPECT_TRUE(heldWhileRunning) << c.name;
    // The second body loops until stopRequested is set, so it is waited for with 1; the first ends
    // by itself and is waited for with 0.
    thread.waitFor(c.runsUntilStopped ? 1 : 0);
    EXPECT_FALSE(thread.isStarted()) << c.name;
    EXPECT_EQ(heldAtExit, 0) << c.name << ": given back before the thread went";
    EXPECT_FALSE(lockedByOthers(lockFile(), 8005, 1)) << c.name;
  }
  db.close();
}

// A body that throws gives its slot back before the escaping exception ends the
// program: the terminate handler, the program's last words, finds it free.
TEST_F(LockFileTest, ABodyThatThrowsStillGivesBackItsSlot) {
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  // Static because a terminate handler is a plain function pointer, so its lambda cannot capture
  // anything.
  static std::string lockPath;
  lockPath = lockFile();
  // The block runs in a process of its own, so its end does not end the tests. If nothing is
  // thrown, it leaves through exit(0), and the expected code 3 is missing.
  EXPECT_EXIT(
      {
        std::set_terminate([] {
          std::fprintf(stderr, "[slot %s]\n", lockedByOthers(lockPath, 8005, 1) ? "held" : "given back");
          // A terminate handler must not return. _Exit leaves at once, without running exit
          // functions or static destructors.
          std::_Exit(3);
        });
        KLVBackgroundThread thread;
        thread.start([&] {
          initLockThreadVariables(&thread);
          if (takeSlot(db) == 1) throw std::runtime_error("the body failed");
        });
        thread.waitFor(0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "\\[slot given back\\]");
  db.close();
}

// A body that gave its slot back itself, after which another thread took that
// number, ends without touching the other's slot.
TEST_F(LockFileTest, ASlotGivenBackByTheBodyIsNotGivenBackAgain) {
  // The order matters: the body takes slot 1 and gives it back, the other thread takes 1, and only
  // then does the body end. Were the number remembered from the start and released at the end, the
  // other thread would lose its slot.
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  auto take = [&] { return takeSlot(db); };
  std::promise<int> gaveBack;
  std::promise<void> otherTook;
  std::future<void> otherHasIt = otherTook.get_future();
  KLVBackgroundThread thread;
  thread.start([&] {
    initLockThreadVariables(&thread);
    const int k = take();
    const int rc = F::releaseSharedLockFileThreadNumber();
    // Sends the number only if the release worked and the thread's number is 0 again; otherwise
    // -1, which fails the check below.
    gaveBack.set_value(rc == RC_OK && slot() == 0 ? k : -1);
    otherHasIt.wait();
  });
  EXPECT_EQ(gaveBack.get_future().get(), 1) << "given back by the body, the number 0 again";
  Worker other;
  EXPECT_EQ(other.run(take), 1) << "the number is free for the next thread";
  otherTook.set_value();
  thread.waitFor(0);
  EXPECT_TRUE(lockedByOthers(lockFile(), 8005, 1)) << "the other thread's slot stays its own";
  EXPECT_EQ(other.run([] { return int(slot()); }), 1);
  Worker third;
  // Slot 1 is still taken, so the next thread gets 2; a 1 here would mean two users with the same
  // mark bytes.
  EXPECT_EQ(third.run(take), 2);
  db.close();
}

TEST_F(LockFileTest, WhetherToUseTheLockFile) {
  program_.setOS(1);
  EXPECT_EQ(F::shouldUseLockFile(), 0);
  // An empty file is enough: the answer depends on whether the file exists, not on what it holds.
  filetest::writeBytes(lockFile(), "");
  EXPECT_EQ(F::shouldUseLockFile(), 1);
  // Removed so that the next answer comes from the OS setting alone.
  std::filesystem::remove(lockFile());
  program_.setOS(2);
  EXPECT_EQ(F::shouldUseLockFile(), 1);
}

TEST_F(LockFileTest, RecordLocksConflictBetweenProcesses) {
  // The child is made before this process touches the lock file, so that the two
  // share no descriptor.
  ChildProcess child([](char step) {
    // Static so that the file opened by step 'o' stays open for the later steps, each of which is
    // a separate call.
    static F db;
    switch (step) {
      case 'o': return db.open("item.db", F::openSharedReadWrite);
      case 's': return lock(db, 30, 13, F::sharedLock);
      case 'v': return unlock(db, 30, 13, F::sharedLock);
      case 'x': return lock(db, 30, 13, F::exclusiveLock);
      case 'u': return unlock(db, 30, 13, F::exclusiveLock);
      default: return -1;
    }
  });
  F db;
  ASSERT_EQ(db.open("item.db", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(child.ask('o'), RC_OK);
  ASSERT_EQ(child.ask('s'), RC_OK);
  // Offset 30 is record 2. The child's mark for it is in the lock file, which both processes see,
  // so the lock is refused here as it is between threads.
  EXPECT_EQ(lock(db, 30, 13, F::exclusiveLock), RC_LOCK_REFUSED);
  EXPECT_EQ(lock(db, 30, 13, F::sharedLock), RC_OK) << "shared locks of two users admit each other";
  EXPECT_EQ(unlock(db, 30, 13, F::sharedLock), RC_OK);
  ASSERT_EQ(child.ask('v'), RC_OK);
  // Possible only now that both users' shared marks are gone.
  ASSERT_EQ(lock(db, 30, 13, F::exclusiveLock), RC_OK);
  EXPECT_EQ(child.ask('s'), RC_LOCK_REFUSED);
  EXPECT_EQ(child.ask('x'), RC_LOCK_REFUSED);
  ASSERT_EQ(unlock(db, 30, 13, F::exclusiveLock), RC_OK);
  EXPECT_EQ(child.ask('x'), RC_OK);
  EXPECT_EQ(child.ask('u'), RC_OK);
  db.close();
}
