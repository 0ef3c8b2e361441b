// The blocks a shared file keeps across its whole-file locks: a lock taken
// afresh uses them while nobody changed the file since they were checked,
// drops them when another user did, and after a write of the thread's own
// under its lock lets callers without the lock use them again.
#include <functional>
#include <string>
#include "file_fixtures.h"
#include "klvchange.h"
#include "testing.h"

using filetest::writeBytes;
using F = KLVFile;

namespace {

class WholeLockTest : public filetest::ProgramDir {
protected:
  void SetUp() override {
    ProgramDir::SetUp();
    start(0);
  }
};

constexpr unsigned int kSlot = 2;
constexpr unsigned long kAt = 16, kSize = 16;

std::string readAt(F& f) {
  std::string got(kSize, '\0');
  EXPECT_EQ(f.readBlock(kAt, kSize, got.data()), RC_OK);
  return got;
}

// Whether a read of the block came from memory, and what it gave.
struct Read {
  bool fromMemory;
  std::string bytes;
};
Read readCounted(F& f) {
  const unsigned long before = F::threadFileReads();
  std::string got = readAt(f);
  return {F::threadFileReads() == before, got};
}

int lockWhole(F& f, F::lockModes mode) { return filetest::lock(f, KLVFILE_ALL, 0, mode); }
int unlockWhole(F& f, F::lockModes mode) { return filetest::unlock(f, KLVFILE_ALL, 0, mode); }

}  // namespace

TEST_F(WholeLockTest, ALockTakenAgainTrustsTheKeptBlocksOnlyAsTheCounterSays) {
  const std::string first(64, 'a'), theirs(64, 'b'), mine(kSize, 'c');
  struct Case {
    const char* what;
    // What happens between the reader's two locks; gives the block's bytes after it.
    std::function<std::string(F& f, KLVChangeCounter& other)> between;
    bool fromMemory;           // read under the lock taken again
    bool unlockedFromMemory;   // read after it by a caller without the lock
  };
  const Case cases[] = {
      {"nothing", [&](F&, KLVChangeCounter&) { return first.substr(kAt, kSize); }, true, true},
      {"another user wrote the file",
       [&](F&, KLVChangeCounter& other) {
         writeBytes(path("w.dbi"), theirs);
         EXPECT_NE(other.raise(kSlot), 0u);
         return theirs.substr(kAt, kSize);
       },
       false, true},
      {"the thread wrote under its lock",
       [&](F& f, KLVChangeCounter&) {
         EXPECT_EQ(lockWhole(f, F::exclusiveLock), RC_OK);
         EXPECT_EQ(f.writeBlock(kAt, kSize, mine.data()), RC_OK);
         EXPECT_EQ(unlockWhole(f, F::exclusiveLock), RC_OK);
         return mine;
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path("w.dbi"), first);
    KLVChangeCounter counter, other;
    ASSERT_TRUE(counter.open(path("w.dbc"), true));
    ASSERT_TRUE(other.open(path("w.dbc"), true));
    F f;
    f.keepBlocks(&counter, kSlot, 64);
    ASSERT_EQ(f.open("w.dbi", F::openSharedReadWrite), RC_OK);
    ASSERT_EQ(lockWhole(f, F::sharedLock), RC_OK);
    EXPECT_EQ(readAt(f), first.substr(kAt, kSize));
    EXPECT_TRUE(readCounted(f).fromMemory) << "checked at the first lock, kept by the read";
    ASSERT_EQ(unlockWhole(f, F::sharedLock), RC_OK);

    const std::string now = c.between(f, other);
    ASSERT_EQ(lockWhole(f, F::sharedLock), RC_OK);
    const Read locked = readCounted(f);
    EXPECT_EQ(locked.bytes, now);
    EXPECT_EQ(locked.fromMemory, c.fromMemory);
    ASSERT_EQ(unlockWhole(f, F::sharedLock), RC_OK);
    {
      KLVFileUnlockedReads unlocked(&f);
      const Read after = readCounted(f);
      EXPECT_EQ(after.bytes, now);
      EXPECT_EQ(after.fromMemory, c.unlockedFromMemory);
    }
    f.close();
  }
}
