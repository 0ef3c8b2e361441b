// A record found through a search and then taken into use by its number, as
// scripts and imports do it: the take decodes what the find read, unless a
// save (another user's, or this one's through another copy) came between,
// when it reads the record as it is stored now.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

TEST(TakeAfterFind, ASaveBetweenIsSeen) {
  // What comes between the find and the take, and the text record 1 holds then.
  const struct {
    const char* what;
    std::function<void(Users&)> between;
    const char* text;
  } cases[] = {
      {"another user's save of the record", [](Users& u) { resave(*u.other, 1, "other's"); }, "other's"},
      {"this user's save through another copy", [](Users& u) { resave(*u.mine, 1, "mine"); }, "mine"},
      {"another user's save of another record", [](Users& u) { resave(*u.other, 3, "third"); }, "record 1"},
      {"another user's new record", [](Users& u) { ASSERT_EQ(u.other->make(5, "first now")->save(), RC_OK); },
       "record 1"},
      {"another record found after it",
       [](Users& u) {
         OrderSearch byNumber(1);
         std::unique_ptr<KLVRec> last(u.mine->prototype->newRec(DBCMD_LAST, 0, nullptr, 0, &byNumber, 0));
         ASSERT_TRUE(last);
         ASSERT_EQ(last->recNum, 5u);
       },
       "record 1"},
  };
  for (bool pages : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (pages ? ", kept pages" : ", no kept pages"));
      std::optional<NoKeptPages> noPages;
      if (!pages) noPages.emplace();
      Users users;
      ASSERT_EQ(users.find()->recNum, 1u);
      c.between(users);
      auto rec = users.take(1);
      ASSERT_TRUE(rec);
      EXPECT_EQ(rec->text().std(), c.text);
      EXPECT_TRUE(rec->isInUse());
    }
  }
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
