// The lock order between the whole-file locks of a table's index files: a
// thread waits for a lock another thread holds only while every lock it holds
// comes before it; holding one at or after its place, it first gives up what
// it may give up for a moment, and with nothing of that kind it only tries.
#include <string>
#include "file_fixtures.h"
#include "testing.h"

using filetest::lock;
using filetest::unlock;
using filetest::Worker;
using F = KLVFile;

namespace {

class LockOrderTest : public filetest::ProgramDir {
protected:
  void SetUp() override {
    ProgramDir::SetUp();
    start(0);
    for (const char* name : {"a.dbi", "b.dbi"}) filetest::writeBytes(path(name), std::string(64, '.'));
  }
};

// Holds the whole of a file that it lets go of when asked to.
class Yielding : public KLVYieldingLock {
public:
  explicit Yielding(F& f) : f_(f) {}
  ~Yielding() { notHeld(); }
  void giveUp() override {
    EXPECT_EQ(unlock(f_, KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
    gaveUp = true;
    notHeld();
  }
  bool gaveUp = false;

private:
  F& f_;
};

}  // namespace

TEST_F(LockOrderTest, AThreadWaitsOnlyWhileWhatItHoldsComesBefore) {
  F a, b;
  a.lockOrder = KLVLockOrder::firstIndex;
  b.lockOrder = KLVLockOrder::firstIndex + 1;
  ASSERT_EQ(a.open("a.dbi", F::openSharedReadWrite), RC_OK);
  ASSERT_EQ(b.open("b.dbi", F::openSharedReadWrite), RC_OK);
  Worker other;
  ASSERT_EQ(other.run([&] { return lock(a, KLVFILE_ALL, 0, F::exclusiveLock); }), RC_OK);

  enum Holding { nothing, later, laterYielding };
  struct Case {
    const char* what;
    Holding holds;   // besides the request for a, which the other thread holds: refused in every case
    bool waited;     // the request waited for the other thread
  };
  const Case cases[] = {
      {"nothing held", nothing, true},
      {"a lock after the one asked for", later, false},
      {"a lock after it that is given up first", laterYielding, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Yielding yielding(b);
    if (c.holds != nothing) {
      ASSERT_EQ(lock(b, KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
      if (c.holds == laterYielding) yielding.heldOn(&b);
    }
    const unsigned long waits = F::threadLockWaits();
    EXPECT_EQ(lock(a, KLVFILE_ALL, 0, F::exclusiveLock), RC_LOCK_REFUSED);
    EXPECT_EQ(F::threadLockWaits() - waits, c.waited ? 1u : 0u);
    EXPECT_EQ(yielding.gaveUp, c.holds == laterYielding);
    if (c.holds == later) {
      EXPECT_EQ(b.holdsWholeFileLock(), 1) << "kept while the request only tried";
      EXPECT_EQ(unlock(b, KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
    }
    EXPECT_EQ(b.holdsWholeFileLock(), 0);
  }

  // Holding the earlier file, the thread waits for the later one as ever.
  ASSERT_EQ(other.run([&] { return unlock(a, KLVFILE_ALL, 0, F::exclusiveLock); }), RC_OK);
  ASSERT_EQ(other.run([&] { return lock(b, KLVFILE_ALL, 0, F::exclusiveLock); }), RC_OK);
  ASSERT_EQ(lock(a, KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
  const unsigned long waits = F::threadLockWaits();
  EXPECT_EQ(lock(b, KLVFILE_ALL, 0, F::exclusiveLock), RC_LOCK_REFUSED);
  EXPECT_EQ(F::threadLockWaits() - waits, 1u);
  EXPECT_EQ(unlock(a, KLVFILE_ALL, 0, F::exclusiveLock), RC_OK);
  ASSERT_EQ(other.run([&] { return unlock(b, KLVFILE_ALL, 0, F::exclusiveLock); }), RC_OK);
  a.close();
  b.close();
}
