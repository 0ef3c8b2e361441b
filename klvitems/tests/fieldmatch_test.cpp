// Matching records against field conditions, free text and criteria records,
// on records of definitions made here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include "klvduration.h"
#include "klvfieldmatch.h"
#include "klvint.h"
#include "klvitemsearch.h"
#include "klvmoney.h"
#include "klvrec.h"
#include "plain_rec.h"
#include "testing.h"

namespace {

using MatchRec = PlainRec;

// The first three are type numbers. kNameId is a special-field id, carried by both Person's Name
// and Other's Title, which lets criteria of one type be matched against records of the other.
enum : unsigned long { kPerson = 7, kOther = 8, kAddress = 30, kNameId = 100 };
// Counts on from 1, so fStreet is 4 and fRate is 6; the order must follow the setField calls in
// SetUp.
enum : unsigned long { fName = 1, fCount, fAmount, fStreet, fAddresses, fRate };

// The cast is unchecked: T has to be the class that belongs to the field's type in the definition,
// such as KLVMoney for FIELD_TYPE_MONEY.
template <class T>
T& at(KLVRec& rec, unsigned long n) {
  return *static_cast<T*>(rec.fieldData(n));
}

struct Address {
  const char* kind;
  const char* city;
};

// One row of the data for SetUp. There is no rate here, so a test that needs one sets it on the
// record itself.
struct Person {
  const char* name;
  int count;
  double amount;
  const char* street;
  std::vector<Address> addresses;
  unsigned long recNum;
};

// Three people of type 7 (name, count, amount, street, addresses, rate) and one
// record of type 8 that also holds the texts searched for.
class MatchTest : public ::testing::Test {
protected:
  // The fixture owns these records and other, and deletes them in TearDown. Their order is that of
  // the data, so people[0] is Smith, people[1] SMALL and people[2] Osmond.
  std::vector<KLVRec*> people;
  KLVRec* other = nullptr;

  void SetUp() override {
    // Without a load function the definitions come only from the calls below, so a type that is
    // not set here, like 77 in a later test, has none.
    KLVRecDef::loadItemDefFPtr = nullptr;
    KLVRecDef::initItemDefList(31, nullptr);
    ITesting::clearShownMessages();

    // Definitions are built in a fixed order: set the fields, call finishInit, then enter the
    // definition in the list. This one is registered before Person, whose field 5 refers to it by
    // type number.
    auto* address = new KLVSubRecDef(nullptr, kAddress, new KLVSubRec, 2, 0, "", "Address");
    address->setField(1, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "Kind", 0);
    address->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "City", 0);
    address->finishInit(0);
    KLVRecDef::setItemDefList(kAddress, address);

    auto* person = new KLVRecDef(nullptr, kPerson, new MatchRec, 6, 0, "", "Person");
    person->setField(1, nullptr, FIELD_TYPE_STRING, 1, 0, 0, kNameId, "Name", 0);
    person->setField(2, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "Count", 0);
    person->setField(3, nullptr, FIELD_TYPE_MONEY, 1, 0, 0, 0, "Amount", 0);
    person->setField(4, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "Street", 0);
    person->setField(5, nullptr, FIELD_TYPE_ARRAY, 1, 0, kAddress, 0, "Addresses", 0);
    person->setField(6, nullptr, FIELD_TYPE_NUMBER, 1, 0, 0, 0, "Rate", 0);
    person->finishInit(0);
    KLVRecDef::setItemDefList(kPerson, person);

    auto* otherDef = new KLVRecDef(nullptr, kOther, new MatchRec, 2, 0, "", "Other");
    otherDef->setField(1, nullptr, FIELD_TYPE_STRING, 1, 0, 0, kNameId, "Title", 0);
    // Id 999 is on no field of Person, so it stands for an id that the other record lacks.
    otherDef->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 999, "Remark", 0);
    otherDef->finishInit(0);
    KLVRecDef::setItemDefList(kOther, otherDef);

    // The values are picked to tell comparisons apart. All three names contain sm but only two
    // start with it, and the letter case differs. The amounts lie one cent either side of 10.00.
    // Oak is in Smith's own street but for SMALL only in a sub-record's city. The record numbers
    // do not follow the order of the rows.
    const std::vector<Person> data = {
        {"Smith", 5, 9.99, "Oak Road", {{"Home", "Paris"}}, 41},
        {"SMALL", 0, 10.00, "", {{"Home", "Oakland"}, {"Work", "Rome"}}, 43},
        {"Osmond", 7, 10.01, "Elm", {{"Work", "Paris"}}, 42},
    };
    for (const Person& p : data) {
      auto* rec = new MatchRec(person);
      rec->recNum = p.recNum;
      at<KLVString>(*rec, fName) = p.name;
      at<KLVInt>(*rec, fCount).value = p.count;
      at<KLVMoney>(*rec, fAmount).amount = p.amount;
      at<KLVString>(*rec, fStreet) = p.street;
      auto& array = at<KLVRecArray>(*rec, fAddresses);
      for (const Address& a : p.addresses) {
        // The array makes the new sub-record and keeps it, so it is filled in place here and not
        // deleted separately.
        KLVRec* sub = array.addItem(nullptr);
        at<KLVString>(*sub, 1) = a.kind;
        at<KLVString>(*sub, 2) = a.city;
      }
      people.push_back(rec);
    }
    other = new MatchRec(otherDef);
    // The title holds texts that the searches look for, so where this record is missing from a
    // typed search, it is its type that kept it out.
    at<KLVString>(*other, 1) = "Smith and Oak";
  }

  void TearDown() override {
    // The records were made from the definitions, so they go before finishDefList ends the list.
    for (KLVRec* rec : people) delete rec;
    delete other;
    KLVRecDef::finishDefList();
  }

  // Runs one search over all four records and returns the names that pass, with "other" for the
  // record of type 8. Type 0 accepts both types, and the defaults leave out free text and
  // criteria. Results are sets, so the order of the records has no effect.
  std::set<std::string> matching(KLVFieldMatchList& all, KLVFieldMatchList& any, unsigned long type = kPerson,
                                 const char* text = "", KLVRec* criteria = nullptr) {
    std::set<std::string> names;
    // The second argument is 0 here, so records marked inactive are not refused.
    for (KLVRec* rec : people)
      if (MatchItemRecord(rec, 0, type, text, criteria, all, any) == MATCH_OK)
        names.insert(at<KLVString>(*rec, fName).std());
    if (MatchItemRecord(other, 0, type, text, criteria, all, any) == MATCH_OK) names.insert("other");
    return names;
  }
};

// The arguments of one addFieldMatch call. Field 0 stands for any field, and with recType 0 as
// well the search reaches into sub-records. An empty value sets no condition unless matchEmpty is
// 1.
struct Condition {
  unsigned long recType;
  unsigned long field;
  int cmd;
  const char* value;
  int matchEmpty;
};

// A record is expected when it meets all the conditions in the first list and at least one in the
// second, if the second has any.
struct SearchCase {
  const char* what;
  std::vector<Condition> all;
  std::vector<Condition> any;
  std::set<std::string> expected;
};

TEST_F(MatchTest, TableOfConditions) {
  const std::set<std::string> everyone = {"Smith", "SMALL", "Osmond"};
  // Conditions on a sub-record type must be met together by one sub-record: Home with Rome finds
  // nobody, because SMALL has them in two different addresses. A typed any-field search for oak
  // finds only Smith, by the street; without a type it also finds SMALL, by Oakland. Starts-with
  // and contains on an integer mean equal.
  const std::vector<SearchCase> cases = {
      {"starts with", {{kPerson, fName, SEARCH_STARTS_WITH, "sm", 0}}, {}, {"Smith", "SMALL"}},
      {"contains", {{kPerson, fName, SEARCH_CONTAINS, "sm", 0}}, {}, everyone},
      {"text equal ignores case", {{kPerson, fName, SEARCH_EQUAL, "smith", 0}}, {}, {"Smith"}},
      {"text greater", {{kPerson, fName, SEARCH_GREATER, "osmond", 0}}, {}, {"Smith", "SMALL"}},
      {"text less or equal", {{kPerson, fName, SEARCH_LESS_OR_EQUAL, "small", 0}}, {}, {"SMALL", "Osmond"}},
      {"starts with longer than value", {{kPerson, fName, SEARCH_STARTS_WITH, "Smithson", 0}}, {}, {}},
      {"integer starts with is equal", {{kPerson, fCount, SEARCH_STARTS_WITH, "5", 0}}, {}, {"Smith"}},
      {"integer contains is equal", {{kPerson, fCount, SEARCH_CONTAINS, "7", 0}}, {}, {"Osmond"}},
      {"integer greater", {{kPerson, fCount, SEARCH_GREATER, "5", 0}}, {}, {"Osmond"}},
      {"integer less", {{kPerson, fCount, SEARCH_LESS, "5", 0}}, {}, {"SMALL"}},
      {"empty value imposes nothing", {{kPerson, fCount, SEARCH_EQUAL, "0", 0}}, {}, everyone},
      {"empty value with matchEmpty", {{kPerson, fCount, SEARCH_EQUAL, "0", 1}}, {}, {"SMALL"}},
      {"empty text imposes nothing", {{kPerson, fStreet, SEARCH_EQUAL, "", 0}}, {}, everyone},
      {"empty text with matchEmpty", {{kPerson, fStreet, SEARCH_EQUAL, "", 1}}, {}, {"SMALL"}},
      {"money less or equal", {{kPerson, fAmount, SEARCH_LESS_OR_EQUAL, "10.00", 0}}, {}, {"Smith", "SMALL"}},
      {"money greater", {{kPerson, fAmount, SEARCH_GREATER, "10.00", 0}}, {}, {"Osmond"}},
      {"money greater or equal", {{kPerson, fAmount, SEARCH_GREATER_OR_EQUAL, "10", 0}}, {}, {"SMALL", "Osmond"}},
      {"money equal", {{kPerson, fAmount, SEARCH_EQUAL, "10.01", 0}}, {}, {"Osmond"}},
      {"record number", {{kPerson, RECNUM_FIELDNUM, SEARCH_EQUAL, "42", 0}}, {}, {"Osmond"}},
      {"two conditions both hold",
       {{kPerson, fName, SEARCH_CONTAINS, "sm", 0}, {kPerson, fCount, SEARCH_LESS, "7", 0}},
       {},
       {"Smith", "SMALL"}},
      {"one sub-record holds both",
       {{kAddress, 1, SEARCH_EQUAL, "Home", 0}, {kAddress, 2, SEARCH_EQUAL, "Paris", 0}},
       {},
       {"Smith"}},
      {"both held by different sub-records is not enough",
       {{kAddress, 1, SEARCH_EQUAL, "Home", 0}, {kAddress, 2, SEARCH_EQUAL, "Rome", 0}},
       {},
       {}},
      {"typed any-field looks at the record only", {{kPerson, 0, SEARCH_CONTAINS, "oak", 0}}, {}, {"Smith"}},
      {"any-field condition looks into sub-records", {{0, 0, SEARCH_CONTAINS, "oak", 0}}, {}, {"Smith", "SMALL"}},
      {"empty any-field text in all-of holds", {{0, 0, SEARCH_CONTAINS, "", 0}}, {}, everyone},
      {"one-of any-field looks into sub-records", {}, {{0, 0, SEARCH_CONTAINS, "oak", 0}}, {"Smith", "SMALL"}},
      {"one-of either condition",
       {},
       {{kPerson, fName, SEARCH_EQUAL, "Osmond", 0}, {kPerson, fCount, SEARCH_EQUAL, "5", 0}},
       {"Smith", "Osmond"}},
      {"one-of sub-record condition", {}, {{kAddress, 2, SEARCH_EQUAL, "rome", 0}}, {"SMALL"}},
      {"empty any-field text in one-of is no match", {}, {{0, 0, SEARCH_CONTAINS, "", 0}}, {}},
      {"both lists",
       {{kPerson, fName, SEARCH_STARTS_WITH, "s", 0}},
       {{kAddress, 2, SEARCH_EQUAL, "Paris", 0}, {kPerson, fCount, SEARCH_EQUAL, "7", 0}},
       {"Smith"}},
  };
  for (const SearchCase& c : cases) {
    // Fresh lists for each case, so conditions do not pile up from one case to the next.
    KLVFieldMatchList all, any;
    for (const Condition& k : c.all) ASSERT_EQ(all.addFieldMatch(k.recType, k.field, k.cmd, k.value, k.matchEmpty), 0);
    for (const Condition& k : c.any) ASSERT_EQ(any.addFieldMatch(k.recType, k.field, k.cmd, k.value, k.matchEmpty), 0);
    // Most cases leave the second list empty, and it then imposes nothing. An empty any-field text
    // is different: it holds in the first list but counts as no match in the second, where it
    // finds nobody.
    EXPECT_EQ(matching(all, any), c.expected) << c.what;
  }
  // No case in the table may report anything; messages are for conditions that cannot be compared,
  // which have their own test.
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(MatchTest, TypeAndFreeText) {
  KLVFieldMatchList none;
  EXPECT_EQ(matching(none, none), (std::set<std::string>{"Smith", "SMALL", "Osmond"}));
  EXPECT_EQ(matching(none, none, kOther), (std::set<std::string>{"other"}));
  // OAK is found whatever its case: in Smith's street, in a city of SMALL and in the title of the
  // other record.
  EXPECT_EQ(matching(none, none, 0, "OAK"), (std::set<std::string>{"Smith", "SMALL", "other"}));
  EXPECT_EQ(matching(none, none, 0, "paris"), (std::set<std::string>{"Smith", "Osmond"}));
  EXPECT_EQ(matching(none, none, 0, "nowhere"), (std::set<std::string>{}));

  // The flag alone does not hide a record. It is refused only when the second argument of
  // MatchItemRecord is 1, and the two calls below differ in nothing else.
  people[0]->flags |= RECFLAG_INACTIVE;
  EXPECT_EQ(MatchItemRecord(people[0], 1, kPerson, "", nullptr, none, none), MATCH_FAILED);
  EXPECT_EQ(MatchItemRecord(people[0], 0, kPerson, "", nullptr, none, none), MATCH_OK);
}

// A criteria record is a partly filled record: the fields left empty impose nothing, and the
// filled ones must be met by the record under test.
TEST_F(MatchTest, CriteriaRecords) {
  KLVFieldMatchList none;
  MatchRec sameType(KLVRecDef::getItemDef(kPerson, 0));
  // Takes Smith and SMALL but not Osmond, which has an s only further on.
  at<KLVString>(sameType, fName) = "s*";
  // Type 8's title carries the name's special-field id; it has no amount.
  EXPECT_EQ(matching(none, none, 0, "", &sameType), (std::set<std::string>{"Smith", "SMALL", "other"}));
  at<KLVMoney>(sameType, fAmount).amount = 9.99;
  // SMALL drops out, as 10.00 is not 9.99. The other record stays, since a criteria field with no
  // counterpart in the record is passed over.
  EXPECT_EQ(matching(none, none, 0, "", &sameType), (std::set<std::string>{"Smith", "other"}));

  // A sub-record of the criteria must be matched by one of the record's.
  MatchRec withAddress(KLVRecDef::getItemDef(kPerson, 0));
  KLVRec* want = at<KLVRecArray>(withAddress, fAddresses).addItem(nullptr);
  // Only the city is filled in. The empty kind does not matter, so both the Home address of Smith
  // and the Work address of Osmond will do.
  at<KLVString>(*want, 2) = "Paris";
  EXPECT_EQ(matching(none, none, kPerson, "", &withAddress), (std::set<std::string>{"Smith", "Osmond"}));

  // Another type pairs fields by special-field id; an id the record lacks is skipped.
  MatchRec byId(KLVRecDef::getItemDef(kOther, 0));
  // This is the Title field, compared with Name because both carry kNameId. The remark has id 999,
  // which Person lacks, so its text does not stop Osmond from matching.
  at<KLVString>(byId, 1) = "Osm";
  at<KLVString>(byId, 2) = "never there";
  EXPECT_EQ(matching(none, none, kPerson, "", &byId), (std::set<std::string>{"Osmond"}));
}

// A condition takes its value as text and turns it into the type that the definition gives the
// field. Any-field conditions have no single type and keep a string.
TEST_F(MatchTest, ConditionValuesTakeTheFieldsType) {
  struct ValueCase {
    unsigned long recType, field;
    int type;
  } cases[] = {
      {kPerson, fName, FIELD_TYPE_STRING},   {kPerson, fCount, FIELD_TYPE_INT},
      {kPerson, fAmount, FIELD_TYPE_MONEY},  {kPerson, fRate, FIELD_TYPE_NUMBER},
      {kPerson, 0, FIELD_TYPE_STRING},       {kOther, RECNUM_FIELDNUM, FIELD_TYPE_RECNUM},
      {0, 0, FIELD_TYPE_STRING},
  };
  for (const ValueCase& c : cases) {
    // The same text serves all the types, as 42 can be read as a string, a number, an amount or a
    // record number.
    KLVFieldMatch k(c.recType, c.field, SEARCH_EQUAL, "42", 0);
    EXPECT_EQ(k.type, c.type) << c.field;
    EXPECT_NE(k.data, nullptr) << c.field;
  }
  KLVFieldMatch recNum(kPerson, RECNUM_FIELDNUM, SEARCH_EQUAL, "42", 0);
  // A record number is held as a KLVInt, so it can be read the same way as an integer field.
  EXPECT_EQ(static_cast<KLVInt*>(recNum.data)->value, 42);
  KLVFieldMatch amount(kPerson, fAmount, SEARCH_EQUAL, "10.50", 0);
  EXPECT_DOUBLE_EQ(static_cast<KLVMoney*>(amount.data)->amount, 10.5);

  // A condition on a number field compares exactly.
  at<KLVNumber>(*people[0], fRate).value = 2.5;
  KLVFieldMatch rate(kPerson, fRate, SEARCH_LESS_OR_EQUAL, "2.5", 0);
  EXPECT_EQ(rate.test(people[0]), MATCH_OK);
  at<KLVNumber>(*people[0], fRate).value = 2.51;
  EXPECT_EQ(rate.test(people[0]), MATCH_FAILED);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(MatchTest, UncomparableConditionsAreReportedAndFail) {
  // Record and condition both hold 5, so the failure below can only come from the comparison code
  // and not from the values.
  at<KLVInt>(*people[0], fCount).value = 5;
  KLVFieldMatch onCount(kPerson, fCount, 99, "5", 0);   // an unknown comparison
  // Cleared after the condition was made, so that a message found below comes from test().
  ITesting::clearShownMessages();
  EXPECT_EQ(onCount.test(people[0]), MATCH_FAILED);
  EXPECT_FALSE(ITesting::shownMessages().empty());

  KLVFieldMatchList all;
  all.addFieldMatch(kPerson, fCount, SEARCH_EQUAL, "5", 0);
  // The condition's value was made as an integer when it was added, and changing the field number
  // afterwards does not convert it. That gives the mismatch, which addFieldMatch would not produce
  // itself.
  all.match(0)->fieldNum = fAmount;   // an integer value against a money field
  ITesting::clearShownMessages();
  EXPECT_EQ(MatchAllConditions(all, people[0], 0), MATCH_FAILED);
  EXPECT_FALSE(ITesting::shownMessages().empty());

  ITesting::clearShownMessages();
  // Type 77 has no definition, so the constructor itself reports it. The condition is still made,
  // with its value as a string.
  KLVFieldMatch missingDef(77, 1, SEARCH_EQUAL, "x", 0);
  EXPECT_FALSE(ITesting::shownMessages().empty());
  EXPECT_EQ(missingDef.type, FIELD_TYPE_STRING);
}

// KLVIndirectFieldInfo holds one value in the class of its field type, made either from text or
// from the address of an existing value. This test needs no definitions, as the type is passed
// directly.
TEST(IndirectFieldInfo, ValuesFromTextAndCopies) {
  KLVIndirectFieldInfo count(2, FIELD_TYPE_INT, KLVString("-17"));
  EXPECT_EQ(static_cast<KLVInt*>(count.data)->value, -17);
  EXPECT_EQ(count.fieldNum, 2u);
  KLVIndirectFieldInfo big(2, FIELD_TYPE_INT, KLVString("99999999999"));
  // 99999999999 does not fit in 32 bits, and the value stops at the largest integer and does not
  // wrap around.
  EXPECT_EQ(static_cast<KLVInt*>(big.data)->value, INT32_MAX);
  KLVIndirectFieldInfo span(4, FIELD_TYPE_DURATION, KLVString("1:30"));
  // One hour and thirty minutes, 60 + 30 = 90.
  EXPECT_EQ(static_cast<KLVDuration*>(span.data)->minutes, 90);

  KLVString text("kept");
  // The address of text is passed, yet the object keeps its own copy: changing text on the next
  // line leaves "kept" in place.
  KLVIndirectFieldInfo copy(1, FIELD_TYPE_STRING, static_cast<void*>(&text));
  text = "changed";
  EXPECT_EQ(*static_cast<KLVString*>(copy.data), "kept");
  copy.setDataFromString("again");
  EXPECT_EQ(*static_cast<KLVString*>(copy.data), "again");
  copy.deleteFieldData();
  // The pointer is cleared along with the value, so it must be checked before data is used again.
  EXPECT_EQ(copy.data, nullptr);

  KLVIndirectFieldInfo none(5, FIELD_TYPE_INT, static_cast<void*>(nullptr));
  // A null address gives null data, not an integer of 0.
  EXPECT_EQ(none.data, nullptr);

  ITesting::clearShownMessages();
  KLVIndirectFieldInfo array(5, FIELD_TYPE_ARRAY, KLVString("1"));
  // An array cannot be made from text: the constructor reports this and leaves data null.
  EXPECT_EQ(array.data, nullptr);
  // This has to be an ASSERT, because the next line reads the first message and there must be one.
  ASSERT_FALSE(ITesting::shownMessages().empty());
  EXPECT_NE(ITesting::shownMessages()[0].text.std().find("Illegal Field Type"), std::string::npos);
}

// Low codes mean that no value is held: 0 and 1 for dates, anything below 10 for times, with
// midnight at 10. Times run to 24:59, code 10 + 1440 + 59 = 1509, so 1510 is the first one past
// the end.
TEST(MatchCodes, DatesAndTimesThatHoldAValue) {
  EXPECT_FALSE(IsValidDateCode(0));
  EXPECT_FALSE(IsValidDateCode(1));
  EXPECT_TRUE(IsValidDateCode(KLVDate::codeOf(5, 3, 1996)));
  EXPECT_FALSE(IsValidTimeCode(0));
  EXPECT_FALSE(IsValidTimeCode(5));
  EXPECT_TRUE(IsValidTimeCode(10));                 // midnight
  EXPECT_TRUE(IsValidTimeCode(10 + 24 * 60 + 59));
  EXPECT_FALSE(IsValidTimeCode(10 + 25 * 60));
}


TEST_F(MatchTest, ItemSearches) {
  // Naming a type makes the search go by index 1, while without a type it uses index 0.
  KLVItemSearch byType(0, kPerson, "", nullptr, 0);
  EXPECT_EQ(byType.indexNum, 1);
  KLVItemSearch everything(0, 0, "", nullptr, 0);
  EXPECT_EQ(everything.indexNum, 0);
  EXPECT_EQ(everything.compareToRec(other, nullptr), MATCH_OK);
  EXPECT_EQ(byType.compareToRec(other, nullptr), MATCH_FAILED);

  // Free text, the first list and the one-of list all have to agree. Smith lives in Paris, has
  // 9.99 and meets the one-of list by a count of 5. Osmond meets it by name and lives in Paris
  // too, but 10.01 is over the limit.
  KLVItemSearch search(0, kPerson, "paris", nullptr, 0);
  ASSERT_EQ(search.addFieldMatch(kPerson, fAmount, SEARCH_LESS_OR_EQUAL, "10.00", 0), 0);
  ASSERT_EQ(search.addOrFieldMatch(kPerson, fName, SEARCH_STARTS_WITH, "os", 0), 0);
  ASSERT_EQ(search.addOrFieldMatch(kPerson, fCount, SEARCH_EQUAL, "5", 0), 0);
  EXPECT_EQ(search.compareToRec(people[0], nullptr), MATCH_OK);      // Smith
  EXPECT_EQ(search.compareToRec(people[1], nullptr), MATCH_FAILED);  // SMALL: not in Paris
  EXPECT_EQ(search.compareToRec(people[2], nullptr), MATCH_FAILED);  // Osmond: 10.01
  people[0]->flags |= RECFLAG_INACTIVE;
  EXPECT_EQ(search.compareToRec(people[0], nullptr), MATCH_OK);
  // Inactive records are accepted until this option is set. It is read when a record is compared,
  // so it can be added to a search already made.
  search.options |= SEARCH_SKIP_INACTIVE;
  EXPECT_EQ(search.compareToRec(people[0], nullptr), MATCH_FAILED);
}

TEST_F(MatchTest, SameSearches) {
  // Returns a new search that the caller has to delete. The arguments are the parts that the cases
  // below vary one at a time.
  auto make = [](const char* text, const char* value, int cmd, int matchEmpty, bool second) {
    auto* s = new KLVItemSearch(0, kPerson, text, nullptr, 0);
    s->addFieldMatch(kPerson, fName, cmd, value, matchEmpty);
    if (second) s->addOrFieldMatch(kPerson, fCount, SEARCH_EQUAL, "5", 0);
    return s;
  };
  KLVItemSearch* base = make("x", "Smith", SEARCH_EQUAL, 0, true);
  // The table holds the only pointers to these searches, and the loop deletes each one after
  // comparing it. The check in the loop is an EXPECT, so a failure does not skip the delete.
  struct Case {
    const char* what;
    KLVItemSearch* other;
    int same;
  } cases[] = {
      {"same", make("x", "Smith", SEARCH_EQUAL, 0, true), 1},
      {"matchEmpty is not compared", make("x", "Smith", SEARCH_EQUAL, 1, true), 1},
      {"another value", make("x", "Smyth", SEARCH_EQUAL, 0, true), 0},
      {"another comparison", make("x", "Smith", SEARCH_CONTAINS, 0, true), 0},
      {"another text", make("y", "Smith", SEARCH_EQUAL, 0, true), 0},
      {"fewer one-of conditions", make("x", "Smith", SEARCH_EQUAL, 0, false), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base->isSameSearch(c.other), c.same) << c.what;
    delete c.other;
  }
  KLVItemSearch pinned(0, kPerson, "x", nullptr, 41);
  EXPECT_EQ(base->isSameSearch(&pinned), 0);
  // A null search is allowed and is never the same.
  EXPECT_EQ(base->isSameSearch(nullptr), 0);
  delete base;
}

}  // namespace
