// Sub-records and record arrays: navigation over positions, saving into the
// array, the 255 limit, the default position and removing deleted sub-records.
#include <algorithm>
#include "rec_fixtures.h"

using namespace RecTest;

namespace {

// Runs arrays of sub-records inside an owner record through their life: made, saved into the
// array, walked, purged and written out. A new sub-record stays outside the array with record
// number 0 until its save appends it, and till then whoever asked for it must destroy it.
// Positions and the default count from 1. The tests recognise a sub-record by the number fill()
// puts in its first field, because recNum changes when a purge closes the gaps.
constexpr unsigned long kOwner = 10, kSub = 11;

class RecordArrays : public RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    subDef = makeSubDef(kSub, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
    def = makeDef(kOwner, {{FIELD_TYPE_ARRAY, FIELDINFO_OPTIONS_USES_DEFAULTS, kSub}});
    owner = new TestRec(def);
  }
  void TearDown() override {
    // The owner goes first, while the definition it was made from still exists.
    delete owner;
    RecordTest::TearDown();
  }
  KLVRecArray& subs() { return field<KLVRecArray>(*owner, 1); }
  // Sub-records numbered 1 to n, those listed marked deleted.
  void fill(int n, std::vector<int> deleted = {}) {
    // This adds to what the array already holds, so a test that fills twice has to empty the array
    // in between.
    for (int i = 1; i <= n; ++i)
      addSub(subs(), i, "", std::find(deleted.begin(), deleted.end(), i) != deleted.end());
  }
  // Gives 0 for no sub-record. As fill() numbers from 1, a missing one shows up as a failed
  // comparison and not as a crash.
  int numberOf(KLVRec* sub) { return sub ? field<KLVInt>(*sub, 1).value : 0; }

  KLVSubRecDef* subDef = nullptr;
  KLVRecDef* def = nullptr;
  TestRec* owner = nullptr;
};

TEST_F(RecordArrays, SavingAppendsOnceAndMarksTheOwnerChanged) {
  KLVRec* sub = subs().getItem(newItem, nullptr);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->recNum, 0u);
  EXPECT_TRUE(sub->isSubRec());
  EXPECT_EQ(subs().numItems, 0);
  // Cleared so that the changed mark checked below can only come from the save.
  owner->ramFlags = 0;
  ASSERT_EQ(sub->save(), RC_OK);
  EXPECT_EQ(sub->recNum, 1u);
  EXPECT_EQ(subs().numItems, 1);
  EXPECT_TRUE(owner->ramFlags & RECFLAG_CHANGED);
  // The sub-record now has a number, so saving it again leaves the count at 1.
  ASSERT_EQ(sub->save(), RC_OK);
  EXPECT_EQ(subs().numItems, 1);

  // A sub-record marked to become the default takes the default on its save.
  KLVRec* second = subs().getItem(newItem, nullptr);
  second->ramFlags |= RECFLAG_DEFAULT_ON_SAVE;
  second->save();
  EXPECT_EQ(subs().defaultPos, 2);
  // The mark is used up by the save; otherwise each later save would claim the default again.
  EXPECT_FALSE(second->ramFlags & RECFLAG_DEFAULT_ON_SAVE);
}

TEST_F(RecordArrays, RefusesThe256thSubRecord) {
  fill(255);
  ASSERT_EQ(subs().numItems, 255);
  KLVRec* extra = subs().getItem(newItem, nullptr);
  EXPECT_EQ(extra->save(), RC_FAILED);
  EXPECT_EQ(extra->recNum, 0u);
  EXPECT_EQ(subs().numItems, 255);
  EXPECT_EQ(subs().addItem(nullptr), nullptr);
  // The refused sub-record was not taken into the array, so the test still owns it.
  delete extra;
  // The stored count still fits its byte.
  EXPECT_EQ(packed(*owner, 0)[0], 255);
}

TEST_F(RecordArrays, NavigationWalksPastDeletedSubRecords) {
  EXPECT_EQ(subs().getItem(firstItem, nullptr), nullptr);
  EXPECT_EQ(subs().getItem(69, 0, 1), nullptr);
  // Only 3 and 4 stay visible: the first item passes over 1 and 2, the last passes over 5, and
  // stepping back from 3 finds nothing.
  fill(5, {1, 2, 5});
  EXPECT_EQ(numberOf(subs().getItem(firstItem, nullptr)), 3);
  EXPECT_EQ(numberOf(subs().getItem(lastItem, nullptr)), 4);
  KLVRec* third = subs().item(3);
  EXPECT_EQ(numberOf(third->getItem(nextItem, 0)), 4);
  EXPECT_EQ(third->getItem(prevItem, 0), nullptr);
  // By number: a deleted one is not handed out unless asked for.
  EXPECT_EQ(subs().getItem(2ul, nullptr), nullptr);
  // The fourth argument settles what a deleted match gives: with 0x40000 number 2 itself is handed
  // out, with 0x10000 a new, unsaved sub-record, which the test has to delete.
  EXPECT_EQ(numberOf(subs().newRec(72, 2, nullptr, 0x40000, nullptr, 0)), 2);
  KLVRec* fresh = subs().newRec(72, 2, nullptr, 0x10000, nullptr, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->recNum, 0u);
  delete fresh;
}

TEST_F(RecordArrays, AskedBeforeHandingOutADeletedSubRecord) {
  fill(2, {1});
  // Answers are used in order: "no" moves on to sub-record 2, "yes" hands out the deleted 1. Each
  // call asks once.
  ITesting::queueResponses({IMessageBox::no, IMessageBox::yes});
  EXPECT_EQ(numberOf(subs().newRec(67, 0, nullptr, 0x100000, nullptr, 0)), 2);
  EXPECT_EQ(numberOf(subs().newRec(67, 0, nullptr, 0x100000, nullptr, 0)), 1);
  auto texts = shown();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "This record is deleted.  Do you want to display it anyway?");
}

TEST_F(RecordArrays, ANewSubRecordPassedBackIsDestroyed) {
  fill(1);
  // Taken as a baseline, since the count also includes the sub-records already in the array.
  int users = subDef->liveCount;
  KLVRec* fresh = subs().getItem(newItem, nullptr);
  EXPECT_EQ(subDef->liveCount, users + 1);
  // Navigating on from it destroys it; a sub-record of the array is kept.
  KLVRec* first = subs().newRec(67, 0, fresh, 0, nullptr, 0);
  EXPECT_EQ(subDef->liveCount, users);
  KLVRec* again = subs().newRec(67, 0, first, 0, nullptr, 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(subDef->liveCount, users);
}

TEST_F(RecordArrays, IllegalItemCommandsAreRefused) {
  fill(1);
  // A known command that is not allowed here and an unknown one are both refused with null, but
  // with different messages.
  EXPECT_EQ(subDef->getItem(nextItem, &subs(), nullptr, nullptr), nullptr);
  EXPECT_EQ(subDef->getItem(static_cast<ItemCmd>(9), &subs(), nullptr, nullptr), nullptr);
  auto texts = shown();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Illegal Cmd");
  EXPECT_EQ(texts[1], "Illegal Cmd in KLVSubRecDef::getItem");
  // Only the low byte of the command counts.
  EXPECT_EQ(numberOf(subDef->getItem(static_cast<ItemCmd>(0x100 | firstItem), &subs(), nullptr, nullptr)), 1);
}

struct PurgeCase {
  int count;
  std::vector<int> deleted;
  long defaultBefore;
  int result;
  int countAfter;
  long defaultAfter;
};

class PurgeDeleted : public RecordArrays, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeDeleted, RenumbersAndKeepsTheDefaultOnAKeptSubRecord) {
  const PurgeCase& c = GetParam();
  fill(c.count, c.deleted);
  subs().defaultPos = c.defaultBefore;
  EXPECT_EQ(subs().purgeDeleted(), c.result);
  // The loop below follows item(pos) without a null check, so a wrong count has to end the test
  // here.
  ASSERT_EQ(subs().numItems, c.countAfter);
  EXPECT_EQ(subs().defaultPos, c.defaultAfter);
  for (int pos = 1; pos <= c.countAfter; ++pos) EXPECT_EQ(subs().item(pos)->recNum, static_cast<unsigned long>(pos));
}

// With all sub-records gone the default becomes 1, not 0. With none deleted the result is
// RC_NOTHING_TO_PURGE and the default stays.
INSTANTIATE_TEST_SUITE_P(Cases, PurgeDeleted,
                         ::testing::Values(PurgeCase{3, {2}, 3, RC_OK, 2, 2},         // default follows its sub-record
                                           PurgeCase{3, {3}, 3, RC_OK, 2, 2},         // deleted last: the one before
                                           PurgeCase{3, {2}, 2, RC_OK, 2, 2},         // deleted default: the next
                                           PurgeCase{4, {2, 3}, 2, RC_OK, 2, 2},      // next kept is old 4, now 2
                                           PurgeCase{4, {3, 4}, 3, RC_OK, 2, 2},      // none after: the last kept
                                           PurgeCase{2, {1, 2}, 2, RC_OK, 0, 1},      // all gone
                                           PurgeCase{3, {}, 3, RC_NOTHING_TO_PURGE, 3, 3}));

// Left out sub-records do not shift the default onto another one in the bytes.
TEST_F(RecordArrays, DefaultPositionIsWrittenAmongTheKeptSubRecords) {
  struct Case {
    std::vector<int> deleted;
    long defaultPos;
    unsigned char written;
  };
  // The byte written is the number of kept sub-records up to and including the default: with 1
  // deleted, default 3 is written as 2. A deleted default 2 of three is written as 1, the one
  // before it, whereas purgeDeleted moves to the next one.
  for (const Case& c : {Case{{1}, 3, 2}, Case{{2}, 2, 1}, Case{{}, 3, 3}, Case{{1, 2}, 3, 1}}) {
    subs().destroyAll();
    fill(3, c.deleted);
    subs().defaultPos = c.defaultPos;
    Bytes bytes = packed(*owner, 0);
    // Byte 0 is the count of sub-records and byte 1 the default position, as the array is the
    // owner's only field.
    EXPECT_EQ(bytes[1], c.written) << "default " << c.defaultPos;
    TestRec back(def);
    ReadBuffer in(bytes);
    back.unpack(in.buffer, 0);
    KLVRec* dflt = back.findDefaultSubRec(kSub);
    KLVRec* wanted = subs().item(static_cast<int>(c.defaultPos));
    // A deleted default is left out of the bytes and cannot be found again, so that case stops at
    // the byte check.
    if (!(wanted->flags & RECFLAG_DELETED)) {
      ASSERT_NE(dflt, nullptr);
      EXPECT_EQ(numberOf(dflt), numberOf(wanted));
    }
  }
}

}  // namespace
