// Record navigation: record-number order with deleted records, pinned searches,
// record-number lists, index order with filtering and positions, what becomes of
// the record passed in, unreadable records, and the hand-over of a record in use.
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include "db2test.h"
#include "klvprog.h"

using namespace Db2Test;
using IndexTest::ScratchDir;
using RecTest::VarRec;

namespace {

// A record that tells when it is deleted.
class Tracked : public VarRec {
public:
  Tracked(KLVRecDef* def, KLVDb* db, bool* gone) : VarRec(def, db), gone_(gone) {}
  ~Tracked() override { *gone_ = true; }

private:
  bool* gone_;
};

// A record whose objects are made only after another record of the table is
// read (as when making one loads a definition from the table): the read of
// `inner` comes between the outer read of a record's bytes and their decode.
class ReadingWhileMade : public VarRec {
public:
  using VarRec::VarRec;
  KLVRec* makeRecordOfType(unsigned long type, unsigned int flags) override {
    if (unsigned long n = std::exchange(inner, 0)) {
      std::unique_ptr<KLVRec> other(newRec(DBCMD_RECNUM, n, nullptr, DBFLAG_KEEP_POSITION, nullptr, 0));
      innerText = other ? static_cast<VarRec*>(other.get())->text().std() : "(none)";
    }
    return VarRec::makeRecordOfType(type, flags);
  }
  unsigned long inner = 0;
  std::string innerText;
};

class Navigation : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::clearShownMessages();
    ASSERT_EQ(t.open(), RC_OK);
  }
  void TearDown() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    KLVFileTesting::setLockWaits(0, 0);
  }
  // Records 1..count with the given numbers; the listed ones are then deleted.
  void fill(std::vector<int32_t> numbers, std::vector<unsigned long> deleted = {}) {
    for (int32_t n : numbers) ASSERT_EQ(t.make(n, "r")->save(), RC_OK);
    for (unsigned long d : deleted) t.get(d)->deleteAndSave();
  }
  // The record number that a navigation gives (0 for none), deleting the record.
  unsigned long go(int cmd, unsigned long from, unsigned int flags = 0, KLVSearch* search = nullptr) {
    KLVRec* passed = from ? t.get(from).release() : nullptr;
    KLVRec* got = t.prototype->newRec(cmd, from, passed, flags | DBFLAG_KEEP_PASSED, search, 0);
    delete passed;
    unsigned long n = got ? got->recNum : 0;
    delete got;
    return n;
  }
  ScratchDir dir;
  Table t{dir};
};

}  // namespace

TEST_F(Navigation, RecordNumberOrderSkipsDeletedRecordsUnlessAllowed) {
  fill({1, 2, 3, 4}, {1, 2});
  EXPECT_EQ(go(DBCMD_FIRST, 0), 3u);
  EXPECT_EQ(go(DBCMD_FIRST, 0, DBFLAG_ALLOW_DELETED), 1u);
  EXPECT_EQ(go(DBCMD_LAST, 0), 4u);
  EXPECT_EQ(go(DBCMD_NEXT, 3), 4u);
  EXPECT_EQ(go(DBCMD_PREV, 3), 0u);
  EXPECT_EQ(go(DBCMD_PREV, 3, DBFLAG_ALLOW_DELETED), 2u);
  EXPECT_EQ(go(DBCMD_RECNUM, 2), 0u);
  // Asked about a deleted record: Yes shows it, No skips it.
  ITesting::queueResponses({IMessageBox::yes});
  EXPECT_EQ(go(DBCMD_RECNUM, 2, DBFLAG_ASK_DELETED), 2u);
  ITesting::queueResponses({IMessageBox::no, IMessageBox::no});
  EXPECT_EQ(go(DBCMD_FIRST, 0, DBFLAG_ASK_DELETED), 3u);
  EXPECT_EQ(Db2Test::shownTexts(),
            std::vector<std::string>(3, "This record is deleted.  Do you want to display it anyway?"));
}

TEST_F(Navigation, ThePassedRecordIsDeletedOnlyAsTheFlagsSay) {
  fill({1, 2});
  struct Case {
    int cmd;
    unsigned int flags;
    bool found, passedGone;
  } cases[] = {
      {DBCMD_NEXT, 0, false, false},                                          // from the last: kept
      {DBCMD_NEXT, DBFLAG_DELETE_PASSED, false, true},                        // unless asked
      {DBCMD_NEXT, DBFLAG_DELETE_PASSED | DBFLAG_KEEP_PASSED, false, false},
      {DBCMD_PREV, 0, true, true},                                            // found: replaced
      {DBCMD_PREV, DBFLAG_KEEP_PASSED, true, false},
      {DBCMD_NEXT, DBFLAG_NEW_WHEN_NONE, true, true},                         // a new record instead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cmd " << c.cmd << " flags " << std::hex << c.flags);
    bool gone = false;
    auto* passed = new Tracked(t.def, t.db.get(), &gone);
    ASSERT_EQ(passed->load(2), RC_OK);
    KLVRec* got = t.prototype->newRec(c.cmd, 0, passed, c.flags, nullptr, 0);
    EXPECT_EQ(got != nullptr, c.found);
    EXPECT_EQ(gone, c.passedGone);
    if (got) {
      EXPECT_EQ(got->recNum, c.cmd == DBCMD_PREV ? 1u : 0u);
    }
    delete got;
    if (!gone) delete passed;
  }
}

TEST_F(Navigation, NewRecordsAndPinnedSearches) {
  fill({7, 8}, {2});
  std::unique_ptr<KLVRec> fresh(t.prototype->newRec(DBCMD_RECNUM, 0, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->recNum, 0u);
  EXPECT_EQ(static_cast<VarRec*>(fresh.get())->small().value, 7);   // the field's default

  OrderSearch pinned(0);
  pinned.pinnedRecNum = 2;
  EXPECT_EQ(go(DBCMD_NEXT, 1, 0, &pinned), 0u);
  EXPECT_EQ(go(DBCMD_PREV, 1, 0, &pinned), 0u);
  std::unique_ptr<KLVRec> made(t.prototype->newRec(DBCMD_NEXT, 0, nullptr, DBFLAG_NEW_WHEN_NONE, &pinned, 0));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->recNum, 0u);
  // First and last give the pinned record, asking first because it is deleted.
  ITesting::queueResponses({IMessageBox::yes, IMessageBox::no});
  EXPECT_EQ(go(DBCMD_LAST, 0, 0, &pinned), 2u);
  EXPECT_EQ(go(DBCMD_FIRST, 0, 0, &pinned), 0u);
  EXPECT_EQ(ITesting::shownMessages().size(), 2u);
}

TEST_F(Navigation, RecordNumberListsAreWalkedByPosition) {
  fill({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  OrderSearch list(0);
  list.options = SEARCH_USE_RECNUM_LIST;
  for (int n : {5, 9, 5}) list.recNumList.addItem(&n);

  EXPECT_EQ(go(DBCMD_NEXT, 5, DBFLAG_KEEP_POSITION, &list), 9u);
  EXPECT_EQ(go(DBCMD_NEXT, 9, DBFLAG_KEEP_POSITION, &list), 5u);
  EXPECT_EQ(go(DBCMD_NEXT, 3, DBFLAG_KEEP_POSITION, &list), 0u);
  EXPECT_EQ(go(DBCMD_LAST, 0, 0, &list), 5u);
  EXPECT_EQ(go(DBCMD_PREV, 5, 0, &list), 9u);

  // A walk from the first item ends after the last one.
  std::vector<unsigned long> walk;
  for (KLVRec* r = t.prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &list, 0); r && walk.size() < 10;
       r = t.prototype->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &list, 0))
    walk.push_back(r->recNum);
  EXPECT_EQ(walk, (std::vector<unsigned long>{5, 9, 5}));

  // So does one that skips every item.
  t.get(5)->deleteAndSave();
  t.get(9)->deleteAndSave();
  EXPECT_EQ(go(DBCMD_FIRST, 0, 0, &list), 0u);
}

TEST_F(Navigation, IndexOrderWithFilterAndPositions) {
  fill({30, 10, 20, 40});
  auto inactive = t.get(4);
  inactive->flags |= RECFLAG_INACTIVE;
  ASSERT_EQ(inactive->save(), RC_OK);

  OrderSearch byNumber(1);
  auto walk = [&](int first, int then) {
    std::vector<unsigned long> out;
    for (KLVRec* r = t.prototype->newRec(first, 0, nullptr, 0, &byNumber, 0); r && out.size() < 10;
         r = t.prototype->newRec(then, 0, r, DBFLAG_DELETE_PASSED, &byNumber, 0))
      out.push_back(r->recNum);
    return out;
  };
  EXPECT_EQ(walk(DBCMD_FIRST, DBCMD_NEXT), (std::vector<unsigned long>{2, 3, 1, 4}));
  EXPECT_EQ(walk(DBCMD_LAST, DBCMD_PREV), (std::vector<unsigned long>{4, 1, 3, 2}));
  byNumber.options = SEARCH_SKIP_INACTIVE;
  EXPECT_EQ(walk(DBCMD_FIRST, DBCMD_NEXT), (std::vector<unsigned long>{2, 3, 1}));

  // A record reached by number places the search on it; with KEEP_POSITION not.
  EXPECT_EQ(go(DBCMD_FIRST, 0, 0, &byNumber), 2u);
  EXPECT_EQ(go(DBCMD_RECNUM, 3, DBFLAG_KEEP_POSITION, &byNumber), 3u);
  EXPECT_EQ(go(DBCMD_NEXT, 0, 0, &byNumber), 3u);
  EXPECT_EQ(go(DBCMD_RECNUM, 2, 0, &byNumber), 2u);
  EXPECT_EQ(go(DBCMD_NEXT, 0, 0, &byNumber), 3u);
  EXPECT_EQ(go(DBCMD_RECNUM, 1, 0, &byNumber), 1u);
  EXPECT_EQ(go(DBCMD_PREV, 0, 0, &byNumber), 3u);
}

TEST_F(Navigation, AnUnreadableBodyGivesNoRecordEvenWithNewWhenNone) {
  fill({1, 2});
  unsigned char good[KLVVDB_SLOT_SIZE];
  ASSERT_EQ(t.db->readSlot(2, good), RC_OK);
  // Record 2's body placed past the end of the body file, or over its header
  // (which would read the header's bytes as the record's).
  const struct {
    const char* name;
    uint32_t offset, length;
  } cases[] = {{"past the end", 1u << 20, 8}, {"at the header", 0, 6}, {"inside the header", 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char image[KLVVDB_SLOT_SIZE];
    std::memcpy(image, good, sizeof image);
    KLVSlot::setOffset(image, c.offset);
    KLVSlot::setLength(image, c.length);
    ASSERT_EQ(t.db->file.writeBlock(t.db->slotOffset(2), KLVVDB_SLOT_SIZE, image), RC_OK);
    EXPECT_EQ(t.prototype->newRec(DBCMD_RECNUM, 2, nullptr, DBFLAG_NEW_WHEN_NONE, nullptr, 0), nullptr);
    EXPECT_EQ(go(DBCMD_NEXT, 1), 0u);
  }
}

// A record read by number while another is read in the middle of its read
// (between its bytes and their decode): each is decoded from its own bytes.
TEST_F(Navigation, AReadInsideAnotherKeepsItsBytesApart) {
  const std::vector<std::string> texts = {"", "a short one", std::string(300, 'L'), "the fourth, of middling length"};
  for (size_t i = 1; i < texts.size(); ++i) ASSERT_EQ(t.make(int32_t(i), texts[i])->save(), RC_OK);
  const struct {
    unsigned long outer, inner;
  } cases[] = {{1, 2}, {2, 1}, {3, 1}, {1, 3}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.outer) + " around " + std::to_string(c.inner));
    ReadingWhileMade reader(t.def, t.db.get());
    reader.inner = c.inner;
    std::unique_ptr<KLVRec> got(reader.newRec(DBCMD_RECNUM, c.outer, nullptr, DBFLAG_KEEP_POSITION, nullptr, 0));
    ASSERT_TRUE(got);
    EXPECT_EQ(static_cast<VarRec*>(got.get())->text().std(), texts[c.outer]);
    EXPECT_EQ(static_cast<VarRec*>(got.get())->number().value, int32_t(c.outer));
    EXPECT_EQ(reader.innerText, texts[c.inner]);
  }
}

TEST_F(Navigation, UseHandsTheLockOfThePassedRecordOver) {
  KLVFileTesting::setLockWaits(50, 10);
  OrderSearch none(0);
  t.db.reset();
  KLVVDb shared(dir.file("item.db").c_str(), KLVFile::openSharedCreate);
  t.prototype->db = &shared;
  auto rec = std::make_unique<VarRec>(t.def, &shared);
  rec->number().value = 1;
  ASSERT_EQ(rec->save(), RC_OK);
  ASSERT_EQ(rec->use(), RC_OK);

  std::unique_ptr<KLVRec> next(t.prototype->newRec(DBCMD_RECNUM, 1, rec.release(), DBFLAG_USE, &none, 0));
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->isInUse());
  EXPECT_TRUE(ITesting::shownMessages().empty());
  // The slot is still held: another user is asked, and cancels.
  ITesting::queueResponses({IMessageBox::cancel});
  int other = RecTest::onOtherThread([&] {
    VarRec mine(t.def, &shared);
    mine.load(1);
    return mine.use();
  });
  EXPECT_EQ(other, RC_LOCK_REFUSED);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
  next.reset();
  t.prototype->db = nullptr;
}

TEST(FixedSlotNavigation, RecordsAreLoadedAndSavedInTheirSlots) {
  ScratchDir dir;
  auto* proto = new RecTest::FixedRec(nullptr, nullptr);
  std::unique_ptr<KLVRecDef> def(RecTest::makeDefinition(proto, 41));
  KLVDb table(dir.file("fixed.db").c_str(), 16, KLVFile::openCreate);
  proto->db = &table;
  for (int i = 1; i <= 3; ++i) {
    RecTest::FixedRec r(def.get(), &table);
    r.number().value = i;
    if (i == 1) r.markDeleted();
    ASSERT_EQ(r.save(), RC_OK);
    EXPECT_EQ(r.recNum, unsigned(i));
  }
  EXPECT_EQ(table.numRecs(), 3u);
  std::unique_ptr<KLVRec> first(proto->newRec(DBCMD_FIRST, 0, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->recNum, 2u);
  EXPECT_EQ(static_cast<RecTest::FixedRec*>(first.get())->number().value, 2);
  // Saving it again rewrites its slot.
  static_cast<RecTest::FixedRec*>(first.get())->number().value = 22;
  ASSERT_EQ(first->save(), RC_OK);
  EXPECT_EQ(table.numRecs(), 3u);
  RecTest::FixedRec back(def.get(), &table);
  ASSERT_EQ(back.load(2), RC_OK);
  EXPECT_EQ(back.number().value, 22);
  proto->db = nullptr;
}

namespace {
// A record class whose loads set the whole object: walks may read into it.
class Reusable : public VarRec {
public:
  using VarRec::VarRec;
  KLVRec* makeRecordOfType(unsigned long, unsigned int) override { return new Reusable(recDef, db); }
  bool reusableFor(unsigned long) override { return true; }
};
}  // namespace

// Two users of one table on shared files: while one walks (in record-number
// order, where slots are read in runs, and in index order), the other changes,
// deletes and adds records ahead of it. Each step of the walk sees the table as
// it is at that step, and no lock of the walk outlives its step: the other user's
// saves go through between steps at once.
TEST(SharedNavigation, AWalkSeesAnotherUsersChangesAtItsNextStep) {
  KLVFileTesting::setLockWaits(300, 30);
  ITesting::clearShownMessages();
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    ScratchDir dir;
    Table writer(dir, 1, KLVFile::openSharedCreate), reader(dir, 1, KLVFile::openSharedCreate);
    ASSERT_EQ(writer.open(), RC_OK);
    ASSERT_EQ(reader.open(), RC_OK);
    for (int32_t n = 1; n <= 10; ++n) ASSERT_EQ(writer.make(n * 10, "old")->save(), RC_OK);
    auto* proto = new Reusable(reader.def, reader.db.get());
    OrderSearch search(order);
    KLVRec* r = proto->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0);
    ASSERT_NE(r, nullptr);
    r = proto->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &search, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->recNum, 2u);

    auto five = writer.get(5);
    five->text() = "new";
    ASSERT_EQ(five->save(), RC_OK);
    ASSERT_EQ(writer.get(4)->deleteAndSave(), 0);
    auto three = writer.get(3);
    ASSERT_EQ(three->deleteAndSave(), 0);
    ASSERT_EQ(writer.make(105, "added")->save(), RC_OK);   // record 11, last in both orders

    std::vector<std::pair<unsigned long, std::string>> seen;
    while ((r = proto->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &search, 0)))
      seen.emplace_back(r->recNum, static_cast<VarRec*>(r)->text().std());
    const std::vector<std::pair<unsigned long, std::string>> want = {
        {5, "new"}, {6, "old"}, {7, "old"}, {8, "old"}, {9, "old"}, {10, "old"}, {11, "added"}};
    EXPECT_EQ(seen, want);
    delete proto;
  }
  EXPECT_TRUE(ITesting::shownMessages().empty()) << "no save had to wait for the walk";
  KLVFileTesting::setLockWaits(0, 0);
}
