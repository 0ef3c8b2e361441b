// A record found through a search and then taken into use by its number, as
// scripts and imports do it: the take decodes what the find read, unless a
// save (another user's or process's, another thread's, or this one's through
// another copy), a delete or a change of type came between, when it reads the
// record as it is stored now.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include "db2test.h"
#include "klvfilecache.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

// Slots and bodies read from the file each time, so that a read shows in the
// count of file reads.
struct NoKeptPages {
  NoKeptPages() { KLVFileTesting::keepNoPages(true); }
  ~NoKeptPages() { KLVFileTesting::keepNoPages(false); }
};

// Two users of one table: records 1 to 5 with the numbers 10 to 50.
struct Users {
  ScratchDir dir;
  std::unique_ptr<Table> mine = openShared(dir);
  std::unique_ptr<Table> other = openShared(dir);
  Users() {
    for (int32_t n = 1; n <= 5; ++n) EXPECT_EQ(mine->make(n * 10, "record " + std::to_string(n))->save(), RC_OK);
  }
  // The first record in number order, found through the index: record 1.
  std::unique_ptr<RecTest::VarRec> find() {
    OrderSearch byNumber(1);
    return std::unique_ptr<RecTest::VarRec>(
        static_cast<RecTest::VarRec*>(mine->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &byNumber, 0)));
  }
  std::unique_ptr<RecTest::VarRec> take(unsigned long recNum) { return mine->get(recNum, DBFLAG_USE); }
};

void resave(Table& t, unsigned long recNum, const std::string& text) {
  auto rec = t.get(recNum, DBFLAG_USE);
  ASSERT_TRUE(rec);
  rec->text() = text.c_str();
  ASSERT_EQ(rec->save(), RC_OK);
}

}  // namespace

TEST(TakeAfterFind, TheTakeReadsNothingTheFindRead) {
  NoKeptPages noPages;
  Users users;
  auto found = users.find();
  ASSERT_TRUE(found);
  ASSERT_EQ(found->recNum, 1u);
  found.reset();
  const long before = KLVFileTesting::readsSoFar();
  auto rec = users.take(1);
  ASSERT_TRUE(rec);
  EXPECT_EQ(KLVFileTesting::readsSoFar(), before) << "the take decoded the find's bytes";
  EXPECT_TRUE(rec->isInUse());
  EXPECT_EQ(rec->text().std(), "record 1");
  EXPECT_EQ(rec->number().value, 10);
  // Taken once: the next take of the record reads it.
  auto again = users.mine->get(1);
  EXPECT_GT(KLVFileTesting::readsSoFar(), before);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text().std(), "record 1");
  // What the take holds is saved as any loaded record.
  rec->text() = "changed";
  ASSERT_EQ(rec->save(), RC_OK);
  EXPECT_EQ(users.other->get(1)->text().std(), "changed");
}

// Where the change comes: between the find and the take, or in the take
// between its read and the lock of the slot (the take holds the find's bytes
// then, which only the lock keeps others' saves away from).
// A take by number with no find before it, and a find for use through the
// index, meet a save between their read and the lock the same way.
enum class Moment { beforeTake, beforeTakeNotForUse, beforeLock, beforeLockNoFind, beforeLockOfFindForUse };

TEST(TakeAfterFind, ASaveBetweenIsSeen) {
  // What comes between, and what the take finds then: the text of record 1
  // (null: no record, deleted) and its type.
  const struct {
    const char* what;
    std::function<void(Users&)> between;
    const char* text;
    unsigned long type;
  } cases[] = {
      {"another user's save of the record", [](Users& u) { resave(*u.other, 1, "other's"); }, "other's", 0},
      {"this user's save through another copy", [](Users& u) { resave(*u.mine, 1, "mine"); }, "mine", 0},
      {"this user's save through a copy loaded apart",
       [](Users& u) {
         auto copy = u.mine->make(0, "");
         ASSERT_EQ(copy->load(1), RC_OK);
         copy->text() = "loaded apart";
         ASSERT_EQ(copy->save(), RC_OK);
       },
       "loaded apart", 0},
      {"another thread's save", [](Users& u) { std::thread([&] { resave(*u.mine, 1, "thread's"); }).join(); },
       "thread's", 0},
      {"another process's save",
       [](Users& u) {
         const pid_t child = ::fork();
         if (child == 0) {
           auto there = openShared(u.dir);
           auto rec = there->get(1, DBFLAG_USE);
           if (!rec) ::_exit(2);
           rec->text() = "process's";
           ::_exit(rec->save() == RC_OK ? 0 : 3);
         }
         int status = -1;
         ASSERT_EQ(::waitpid(child, &status, 0), child);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
       },
       "process's", 0},
      {"another user's delete of the record",
       [](Users& u) {
         auto rec = u.other->get(1, DBFLAG_USE);
         ASSERT_TRUE(rec);
         rec->flags |= RECFLAG_DELETED;
         ASSERT_EQ(rec->save(), RC_OK);
       },
       nullptr, 0},
      {"another user's change of the record's type",
       [](Users& u) { ASSERT_EQ(u.other->db->saveTypeOnly(1, 77), RC_OK); }, "record 1", 77},
      {"another user's save of another record", [](Users& u) { resave(*u.other, 3, "third"); }, "record 1", 0},
      {"another user's new record", [](Users& u) { ASSERT_EQ(u.other->make(5, "first now")->save(), RC_OK); },
       "record 1", 0},
      {"another record found after it",
       [](Users& u) {
         OrderSearch byNumber(1);
         std::unique_ptr<KLVRec> last(u.mine->prototype->newRec(DBCMD_LAST, 0, nullptr, 0, &byNumber, 0));
         ASSERT_TRUE(last);
         ASSERT_EQ(last->recNum, 5u);
       },
       "record 1", 0},
  };
  for (bool pages : {true, false}) {
    for (Moment moment : {Moment::beforeTake, Moment::beforeTakeNotForUse, Moment::beforeLock,
                          Moment::beforeLockNoFind, Moment::beforeLockOfFindForUse}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (pages ? ", kept pages" : ", no kept pages") +
                     (moment == Moment::beforeTake            ? ", before the take"
                      : moment == Moment::beforeTakeNotForUse ? ", before a take not for use"
                      : moment == Moment::beforeLock          ? ", before the take's lock"
                      : moment == Moment::beforeLockNoFind    ? ", before the lock of a take with no find before"
                                                              : ", before the lock of a find for use"));
        std::optional<NoKeptPages> noPages;
        if (!pages) noPages.emplace();
        Users users;
        const bool atLock = moment != Moment::beforeTake && moment != Moment::beforeTakeNotForUse;
        if (moment != Moment::beforeLockNoFind && moment != Moment::beforeLockOfFindForUse) {
          ASSERT_EQ(users.find()->recNum, 1u);
        }
        bool ran = false;
        if (atLock) {
          KLVDbTesting::beforeUse([&] {
            ran = true;
            c.between(users);
          });
        } else {
          c.between(users);
        }
        std::unique_ptr<RecTest::VarRec> rec;
        if (moment == Moment::beforeTakeNotForUse) {
          rec = users.mine->get(1, 0);
        } else if (moment == Moment::beforeLockOfFindForUse) {
          OrderSearch byNumber(1);
          rec.reset(static_cast<RecTest::VarRec*>(
              users.mine->prototype->newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_USE, &byNumber, 0)));
        } else {
          rec = users.take(1);
        }
        KLVDbTesting::beforeUse(nullptr);
        EXPECT_EQ(ran, atLock);
        if (!c.text) {
          EXPECT_FALSE(rec) << "the deleted record was taken";
          continue;
        }
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->text().std(), c.text);
        EXPECT_EQ(static_cast<unsigned long>(rec->recordType.value), c.type);
        EXPECT_EQ(rec->isInUse(), moment != Moment::beforeTakeNotForUse);
      }
    }
  }
  // No lock of a record left behind: another user takes each one for use.
  Users users;
  for (unsigned long n = 1; n <= 5; ++n) EXPECT_TRUE(users.other->get(n, DBFLAG_USE)) << n;
}

// The caller may change the found object as it likes: the take decodes the
// bytes the find read, never that object.
TEST(TakeAfterFind, TheFoundObjectsChangesAreNotTaken) {
  Users users;
  auto found = users.find();
  ASSERT_TRUE(found);
  found->text() = "changed, not saved";
  found->number().value = 99;
  found.reset();
  auto rec = users.take(1);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->text().std(), "record 1");
  EXPECT_EQ(rec->number().value, 10);
}

TEST(TakeAfterFind, ATakeOfAnotherNumberReadsThatRecord) {
  Users users;
  ASSERT_EQ(users.find()->recNum, 1u);
  auto rec = users.take(4);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->recNum, 4u);
  EXPECT_EQ(rec->text().std(), "record 4");
  EXPECT_EQ(rec->number().value, 40);
  // Nor does the find's record go over to another table of the same files.
  Users elsewhere;
  resave(*elsewhere.other, 1, "elsewhere");
  ASSERT_EQ(elsewhere.find()->recNum, 1u);
  EXPECT_EQ(users.take(1)->text().std(), "record 1");
  EXPECT_EQ(elsewhere.take(1)->text().std(), "elsewhere");
}
