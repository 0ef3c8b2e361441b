// The locks of an edit (a stored record taken into use by its number, changed,
// saved and let go) as other users meet them at each of its moments, and the
// platform calls the edit makes for them. Each call of the edit changes what
// another user meets at some moment: a call more is a lock the protocol does
// not ask for, a call less leaves out a moment that other users rely on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>
#include "db2test.h"

using namespace Db2Test;

namespace {

// What a request of another user on a range would meet now, tried by another
// process through a descriptor of its own, without waiting: whether an
// exclusive lock and a shared one would be refused.
struct Met {
  bool exclusiveRefused = false;
  bool sharedRefused = false;
  bool operator==(const Met& o) const {
    return exclusiveRefused == o.exclusiveRefused && sharedRefused == o.sharedRefused;
  }
};
constexpr Met kFree{false, false};
constexpr Met kHeldShared{true, false};
constexpr Met kHeldExclusive{true, true};

std::ostream& operator<<(std::ostream& out, const Met& m) {
  return out << (m == kFree ? "free" : m == kHeldShared ? "held shared" : m == kHeldExclusive ? "held exclusive" : "?");
}

Met metByAnotherProcess(const std::string& path, off_t start, off_t length) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls that are safe in the child of a process with threads.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) ::_exit(100);
    int refused = 0;
    for (short type : {short(F_WRLCK), short(F_RDLCK)}) {
      struct flock fl{};
      fl.l_type = type;
      fl.l_whence = SEEK_SET;
      fl.l_start = start;
      fl.l_len = length;
      if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        refused |= type == F_WRLCK ? 1 : 2;
      } else {
        fl.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &fl);
      }
    }
    ::_exit(refused);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 4) << "the other process could not look";
  const int refused = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  return {(refused & 1) != 0, (refused & 2) != 0};
}

// A refused lock is told at once; the question of a refused use is answered
// with Cancel and counted.
class EditLocks : public ::testing::Test {
protected:
  void SetUp() override {
    KLVFileTesting::setLockWaits(20, 20);
    ITesting::clearShownMessages();
    ITesting::setMessageResponder([this](const ITesting::ShownMessage&) {
      ++questions;
      return IMessageBox::cancel;
    });
  }
  void TearDown() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    KLVFileTesting::setLockWaits(0, 0);
  }
  std::atomic<int> questions{0};
};

// The moments of an edit at which it stops for the others to look.
enum Moment { kTaken, kInSave, kSaved, kLetGo, kMoments };
const char* const kMomentNames[kMoments] = {"taken into use", "in the middle of the save", "saved, still in use",
                                            "let go"};

}  // namespace

// At each moment of an edit on one thread, another process meets the slot and
// every index file as the protocol has them, and another thread of this process
// (a user of its own) cannot take the record into use until the edit let it go.
TEST_F(EditLocks, EachMomentOfAnEditKeepsTheOthersOutAsTheProtocolSays) {
  IndexTest::FastDir dir;
  auto table = openSharedWithIndexes(dir, 2);
  storeRecords(*table, 3);
  const unsigned long recNum = 2;
  const off_t slot = off_t(table->db->slotOffset(recNum));

  struct Expected {
    Met slot, index;
    bool othersUseRefused;
  };
  const Expected expected[kMoments] = {
      {kHeldShared, kFree, true},              // others read the record, none takes it or saves it
      {kHeldExclusive, kHeldExclusive, true},  // nobody reads the slot, nor any index
      {kHeldShared, kFree, true},              // as when it was taken
      {kFree, kFree, false},
  };

  std::promise<void> stopped[kMoments];
  std::promise<void> goOn[kMoments];
  auto stopAt = [&](Moment m) {
    stopped[m].set_value();
    goOn[m].get_future().wait();
  };
  std::thread edit([&] {
    std::unique_ptr<RecTest::VarRec> rec = table->get(recNum, DBFLAG_USE);
    ASSERT_TRUE(rec && rec->isInUse());
    stopAt(kTaken);
    rec->text() = "edited";
    rec->saveHooks = new DuringSave([&] { stopAt(kInSave); });
    EXPECT_EQ(rec->save(), RC_OK);
    stopAt(kSaved);
    rec.reset();
    stopAt(kLetGo);
  });

  for (int m = 0; m < kMoments; ++m) {
    SCOPED_TRACE(kMomentNames[m]);
    stopped[m].get_future().wait();
    EXPECT_EQ(metByAnotherProcess(dir.path + "item.db", slot, off_t(table->db->recSize)), expected[m].slot);
    for (const std::string& index : table->names) {
      SCOPED_TRACE(index);
      // A whole-file lock is a lock of the file's first byte.
      EXPECT_EQ(metByAnotherProcess(index, 0, 1), expected[m].index);
    }
    // Another thread of this process, a user of its own, asks for the record.
    const int asked = questions;
    {
      std::unique_ptr<RecTest::VarRec> other = table->get(recNum, DBFLAG_USE);
      EXPECT_EQ(!other, expected[m].othersUseRefused);
      if (other) {
        EXPECT_TRUE(other->isInUse());
      }
    }
    EXPECT_EQ(questions - asked, expected[m].othersUseRefused ? 1 : 0) << "the record-in-use question";
    goOn[m].set_value();
  }
  edit.join();
  EXPECT_EQ(table->get(recNum)->text().std(), "edited");
}

// The platform lock calls of an edit, counted on its thread for tables of 0 to
// 3 indexes: taking the record into use tests the slot with an exclusive lock
// and changes it to shared (2); the save raises the slot, locks and lets go of
// every index file (of a table without an index: its journal, which then keeps
// the writers apart), and lowers the slot again (2 + 2 for each index); letting
// the record go unlocks its slot (1). Each of these is a moment that other
// users meet (the test above); a call beyond them fails here.
TEST_F(EditLocks, AnEditMakesOneLockCallForEachChangeOthersMeet) {
  for (int indexes = 0; indexes <= 3; ++indexes) {
    SCOPED_TRACE(std::to_string(indexes) + " indexes");
    IndexTest::FastDir dir;
    auto table = openSharedWithIndexes(dir, indexes);
    storeRecords(*table, 5);
    std::thread([&] {
      for (unsigned long recNum = 1; recNum <= 5; ++recNum) {
        SCOPED_TRACE("record " + std::to_string(recNum));
        unsigned long before = KLVFileTesting::threadLockCalls();
        std::unique_ptr<RecTest::VarRec> rec = table->get(recNum, DBFLAG_USE);
        ASSERT_TRUE(rec && rec->isInUse());
        const unsigned long take = KLVFileTesting::threadLockCalls() - before;
        rec->text() = "edited " + std::to_string(recNum);
        before = KLVFileTesting::threadLockCalls();
        ASSERT_EQ(rec->save(), RC_OK);
        const unsigned long save = KLVFileTesting::threadLockCalls() - before;
        before = KLVFileTesting::threadLockCalls();
        rec.reset();
        const unsigned long letGo = KLVFileTesting::threadLockCalls() - before;
        // The thread's first save also makes its note of saves, once.
        if (recNum == 1) continue;
        EXPECT_EQ(take, 2u);
        EXPECT_EQ(save, 2u + 2u * unsigned(std::max(indexes, 1)));
        EXPECT_EQ(letGo, 1u);
      }
    }).join();
    for (unsigned long recNum = 1; recNum <= 5; ++recNum)
      EXPECT_EQ(table->get(recNum)->text().std(), "edited " + std::to_string(recNum));
  }
}
