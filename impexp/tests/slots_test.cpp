// The run state: slot names, what a record pushes out of its slot, the
// variables, and the initial values.
#include <gtest/gtest.h>
#include "impexp_fixture.h"
#include <thread>
#include "klvitemsearch.h"

namespace {

using namespace impexptest;

class Slots : public ScriptRun {
protected:
  // A new stored reserved record loaded into the slot: its number.
  unsigned long loadNew(const char* slot) {
    KLVItem* rec = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long n = rec->recNum;
    globals->UpdateRexxRecSlots(rec, slot);
    return n;
  }
};

TEST_F(Slots, NamesDifferingInCaseSelectOneSlotAndAnyOtherNameIsCur) {
  unsigned long temp = loadNew("tEmP");
  ASSERT_NE(globals->GetRexxRec("TEMP"), nullptr);
  EXPECT_EQ(globals->GetRexxRec("Temp")->recNum, temp);
  unsigned long cur = loadNew("");
  for (const char* name : {"", "Cur", "cur", "Current", "Tmp"}) {
    ASSERT_NE(globals->GetRexxRec(name), nullptr) << name;
    EXPECT_EQ(globals->GetRexxRec(name)->recNum, cur) << name;
  }
}

TEST_F(Slots, ThreeLoadsIntoCurLeaveTheSecondInPrev) {
  loadNew("Cur");
  unsigned long second = loadNew("Cur");
  unsigned long third = loadNew("Cur");
  EXPECT_EQ(globals->curRec->recNum, third);
  EXPECT_EQ(globals->prevRec->recNum, second);
  // The first went: nothing else holds it, and the sanitizer build sees no leak.
  EXPECT_EQ(globals->tempRec, nullptr);
}

TEST_F(Slots, SubRecTwiceMovesTheFirstIntoPrevSubRecAndAThirdReleasesIt) {
  definePerson();
  addPerson("Ames", "Ann", "", {"1", "2"});   // "Cur" holds the saved person with two phones
  EXPECT_EQ(GetSubRec(g, PHONES, 1, ""), 1u);
  KLVRec* first = globals->subRec;
  EXPECT_EQ(GetSubRec(g, PHONES, 0, ""), 0u);   // a new sub-record, number 0
  EXPECT_EQ(globals->prevSubRec, first);
  KLVRec* fresh = globals->subRec;
  EXPECT_EQ(GetSubRec(g, PHONES, 2, ""), 2u);
  EXPECT_EQ(globals->prevSubRec, fresh);
  // The stored sub-record was released to its array, not deleted.
  auto* array = static_cast<KLVRecArray*>(globals->curRec->fieldData(PHONES));
  EXPECT_EQ(array->item(1), first);
  EXPECT_EQ(first->getField(PHONE_NUMBER, 0, 0), "1");
}

TEST_F(Slots, ReplacingPrevReleasesItsSubRecordsFromTheirSlots) {
  definePerson();
  addPerson("Ames", "Ann", "", {"1"});
  GetSubRec(g, PHONES, 1, "");
  GetSubRec(g, PHONES, 1, "");
  ASSERT_NE(globals->subRec, nullptr);
  ASSERT_NE(globals->prevSubRec, nullptr);
  loadNew("Cur");   // the person moves to "Prev", its sub-records stay
  EXPECT_NE(globals->subRec, nullptr);
  loadNew("Cur");   // the person leaves "Prev": its sub-records leave their slots
  EXPECT_EQ(globals->subRec, nullptr);
  EXPECT_EQ(globals->prevSubRec, nullptr);
}

TEST_F(Slots, ARecordThatIsNoSubRecordIsRefusedForTheSubRecordSlots) {
  KLVItem* rec = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
  EXPECT_EQ(globals->UpdateRexxRecSlots(rec, "SubRec"), RC_FAILED);
  EXPECT_EQ(globals->subRec, nullptr);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("(Rec == NULL) || (Rec->isSubRec ())"), std::string::npos) << shown[0];
}

TEST_F(Slots, VariablesAreFoundInAnyCaseAndCutToTheBuffer) {
  globals->SetRexxVariable("ZipCode", "123456");
  globals->SetRexxVariable("ZIPCODE", "654321");
  EXPECT_EQ(globals->variableList.size(), 1u);
  EXPECT_EQ(globals->GetRexxVariable("zipcode"), "654321");
  char buffer[4] = "xyz";
  EXPECT_EQ(globals->GetRexxVariable("ZipCode", buffer, sizeof buffer), RC_OK);
  EXPECT_STREQ(buffer, "654");
  EXPECT_EQ(globals->GetRexxVariable("Missing", buffer, sizeof buffer), RC_NOT_FOUND);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(globals->GetRexxVariable("Missing"), "");
}

TEST_F(Slots, ListsHoldMoreThan255Entries) {
  for (int i = 0; i < 300; ++i) globals->SetRexxVariable(("V" + std::to_string(i)).c_str(), std::to_string(i).c_str());
  EXPECT_EQ(globals->variableList.size(), 300u);
  EXPECT_EQ(globals->GetRexxVariable("v299"), "299");
}

TEST_F(Slots, ANewRunStateTakesItsDefaultTypeFromTheSearch) {
  EXPECT_EQ(globals->delimiter, ",");
  EXPECT_EQ(globals->quoteChar, '"');
  EXPECT_EQ(globals->defaultType, 0u);
  KLVItemSearch search(0, 77, "", nullptr, 0);
  RexxGlobals withSearch(nullptr, &search);
  EXPECT_EQ(withSearch.defaultType, 77u);
}

}  // namespace

namespace {

using namespace impexptest;

// A run on another thread (a start-up script) and one on this thread (an import
// from the menu) each see their own state: the line functions keep nothing
// of a run outside the state they are handed.
TEST_F(Slots, EachThreadHasItsOwnRunState) {
  const KLVString mine[] = {"Ann", "Bo"}, theirs[] = {"Cy", "Di"};
  g->SetDefaultDelimiter(",");
  g->SetRexxVariable("Name", "before");
  std::thread other([&] {
    RexxGlobals own(nullptr, nullptr);
    own.SetDefaultDelimiter(";");
    for (const KLVString& v : theirs) {
      own.SetRexxVariable("Name", v.c_str());
      EXPECT_EQ(own.GetRexxVariable("Name"), v);
    }
    EXPECT_EQ(own.delimiter.std(), ";");
  });
  for (const KLVString& v : mine) {
    g->SetRexxVariable("Name", v.c_str());
    EXPECT_EQ(g->GetRexxVariable("Name"), v);
  }
  other.join();
  EXPECT_EQ(g->GetRexxVariable("Name").std(), "Bo");
  EXPECT_EQ(g->delimiter.std(), ",");
  EXPECT_EQ(g->variableList.size(), 1u);
}

}  // namespace
