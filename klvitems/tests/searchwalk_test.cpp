// Item searches over a real data directory: the index a search chooses, the
// records its walk reads, walks of several indexes merged into one order, and
// the lookups built on searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include "calendar.h"
#include "counting_search.h"
#include "datadir_fixture.h"
#include "klvint.h"
#include "klvitemsearch.h"
#include "testing.h"

namespace {

using itemstest::CountingSearch;
using itemstest::DataDir;
using itemstest::DefineType;
using itemstest::MakeIndexRecord;

void OpenIndex(DataDir& dir, const char* name, unsigned long type, std::vector<int> fields) {
  AIndexItem* index = MakeIndexRecord(dir, name, type, std::move(fields), 0);
  EXPECT_EQ(index->openIndex(0, 1), RC_OK);
  delete index;
}

enum : unsigned long { fLast = 2, fFirst = 3, fAge = 4, fName = 2 };

struct Person {
  const char* last;
  const char* first;
  int age;
};

// Persons (last name, first name, age), companies and places (a name each),
// with indexes BYNAME (last, first), BYAGE (age), BYLAST (last), COMPNAME and
// PLACES (name): slots 2 to 6, after the "Item Type" index.
class SearchWalkTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir = new DataDir;
    person = DefineType(*dir, "Person",
                        {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Last"}, {FIELD_TYPE_STRING, "First"},
                         {FIELD_TYPE_INT, "Age"}});
    company = DefineType(*dir, "Company", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
    place = DefineType(*dir, "Place", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
    OpenIndex(*dir, "BYNAME", person, {fLast, fFirst});
    OpenIndex(*dir, "BYAGE", person, {fAge});
    OpenIndex(*dir, "BYLAST", person, {fLast});
    OpenIndex(*dir, "COMPNAME", company, {fName});
    OpenIndex(*dir, "PLACES", place, {fName});

    const std::vector<Person> people = {
        {"Smith", "John", 38},   {"Adams", "Ann", 20},    {"Smithson", "John", 29}, {"Baker", "Zed", 45},
        {"Small", "Zed", 40},    {"Osmond", "John", 52},  {"Smith", "Ann", 25},     {"Small", "Ann", 28},
        {"Taylor", "John", 35},  {"Adams", "John", 31},   {"Smithson", "Ann", 44},  {"Smith", "Zed", 61},
        {"Small", "John", 33},   {"Young", "Ann", 70},
    };
    for (const Person& p : people) addPerson(p.last, p.first, p.age);
    for (int i = 0; i < 100; ++i) addPerson("Walker", ("Pat" + std::to_string(i)).c_str(), 10);
    for (const char* name : {"Smart Co", "SMITH", "Acme", "Smith"}) addNamed(company, name);
    for (const char* name : {"Smyrna", "smith", "Paris"}) addNamed(place, name);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
    names.clear();
  }
  void SetUp() override { ITesting::clearShownMessages(); }

  static unsigned long save(KLVItem* rec) {
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long n = rec->recNum;
    delete rec;
    return n;
  }
  static void addPerson(const char* last, const char* first, int age) {
    KLVItem* rec = dir->def(person)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString l(last), f(first);
    KLVInt a(age, 32, 1, 0);
    rec->setField(fLast, l);
    rec->setField(fFirst, f);
    rec->setField(fAge, a);
    names[save(rec)] = std::string(last) + " " + first;
  }
  static void addNamed(unsigned long type, const char* name) {
    KLVItem* rec = dir->def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString n(name);
    rec->setField(fName, n);
    names[save(rec)] = name;
  }

  // The records of a walk from first to last (or last to first) through search.
  static std::vector<unsigned long> walk(KLVItemSearch& search, unsigned long type, bool backwards = false) {
    std::vector<unsigned long> found;
    KLVItemDef* def = dir->def(type);
    KLVItem* rec = def->getItem(backwards ? lastItem : firstItem, nullptr, &search, 1, 0);
    while (rec) {
      found.push_back(rec->recNum);
      if (found.size() > 1000) break;
      rec = def->getItem(backwards ? prevItem : nextItem, rec, &search, 1, 0);
    }
    return found;
  }
  // A search of persons by one condition on the last name, planned: the key
  // builder of the index it walks, BYNAME (null, and a failure, otherwise).
  static AIndexKeyBuilder* planByLastName(KLVItemSearch& search, int cmd, const std::string& text) {
    search.addFieldMatch(person, fLast, cmd, text.c_str(), 0);
    EXPECT_EQ(search.setBestIndex(nullptr), RC_OK);
    EXPECT_EQ(search.indexNum, 2);   // BYNAME: last, first
    if (search.indexNum != 2) return nullptr;
    return dynamic_cast<AIndexKeyBuilder*>(dir->def(person)->db->indexTags[search.indexNum - 1].indexObject);
  }
  // BYNAME's entry for a last and a first name.
  static INDEX_ENTRY_E nameEntry(const AIndexedFieldList& fields, const std::string& lastName, const char* firstName) {
    KLVString last(lastName.c_str()), first(firstName);
    std::vector<KLVFieldInfo> values(2);
    values[0].setFieldInfo(FIELD_TYPE_STRING, &last, 0, 0, 0, 1, "", 0);
    values[1].setFieldInfo(FIELD_TYPE_STRING, &first, 0, 0, 0, 1, "", 0);
    INDEX_ENTRY_E entry{};
    BuildIndexKey(&entry, fields, nullptr, &values);
    return entry;
  }
  static std::set<std::string> namesOf(const std::vector<unsigned long>& recs) {
    std::set<std::string> out;
    for (unsigned long n : recs) out.insert(names[n]);
    return out;
  }

  static inline DataDir* dir = nullptr;
  static inline unsigned long person = 0, company = 0, place = 0;
  static inline std::map<unsigned long, std::string> names;
};

struct Cond {
  unsigned long field;
  int cmd;
  const char* value;
};

struct ChoiceCase {
  const char* what;
  std::vector<Cond> all;
  std::vector<const char*> criteria;   // last, first: a criteria record instead of conditions
  int index;                           // slot chosen
  int reads;                           // records read by the walk
  std::set<std::string> expected;
};

// The walk of an indexed search reads only the records of its range; every
// case finds exactly what a walk over all records of the type finds.
TEST_F(SearchWalkTest, ChosenIndexWalksOnlyItsRange) {
  const int everyone = 114;
  const std::vector<ChoiceCase> cases = {
      {"equal last name: the Smith range, which ends before the longer Smithson",
       {{fLast, SEARCH_EQUAL, "smith"}}, {}, 2, 3, {"Smith Ann", "Smith John", "Smith Zed"}},
      {"a later field's miss does not end a walk whose first field is a range",
       {{fLast, SEARCH_STARTS_WITH, "Sm"}, {fFirst, SEARCH_EQUAL, "John"}}, {}, 2, 3,
       {"Small John", "Smith John", "Smithson John"}},
      {"a range on both sides of the first field bounds the second",
       {{fLast, SEARCH_GREATER, "B"}, {fLast, SEARCH_LESS, "T"}, {fFirst, SEARCH_EQUAL, "Ann"}}, {}, 2, 3,
       {"Small Ann", "Smith Ann", "Smithson Ann"}},
      {"an equal condition on a later field skips entries beyond a start alone",
       {{fLast, SEARCH_GREATER_OR_EQUAL, "S"}, {fFirst, SEARCH_EQUAL, "John"}}, {}, 2, 4,
       {"Small John", "Smith John", "Smithson John", "Taylor John"}},
      {"numbers from a start value", {{fAge, SEARCH_GREATER_OR_EQUAL, "30"}}, {}, 3, 10, {}},
      {"numbers between two values", {{fAge, SEARCH_GREATER, "30"}, {fAge, SEARCH_LESS, "40"}}, {}, 3, 5,
       {"Adams John", "Small John", "Taylor John", "Smith John"}},
      {"no index leads with the first name", {{fFirst, SEARCH_EQUAL, "John"}}, {}, 1, everyone, {}},
      {"contains sets no bound", {{fLast, SEARCH_CONTAINS, "mit"}}, {}, 1, everyone, {}},
      {"criteria: the text before the wildcard", {}, {"Sm*", ""}, 2, 8, {}},
      {"criteria: a later field narrows the walk", {}, {"Sm*", "J*"}, 2, 3, {}},
      {"criteria beginning with a wildcard", {}, {"*son", ""}, 1, everyone, {"Smithson Ann", "Smithson John"}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<KLVItem> criteria;
    if (!c.criteria.empty()) {
      criteria.reset(dir->def(person)->getItem(newItem, nullptr, nullptr, 0, 0));
      KLVString l(c.criteria[0]), f(c.criteria[1]);
      criteria->setField(fLast, l);
      criteria->setField(fFirst, f);
    }
    CountingSearch search(0, person, "", criteria.get(), 0);
    KLVItemSearch scan(0, person, "", criteria.get(), 0);
    for (const Cond& k : c.all) {
      search.addFieldMatch(person, k.field, k.cmd, k.value, 0);
      scan.addFieldMatch(person, k.field, k.cmd, k.value, 0);
    }
    EXPECT_EQ(search.setBestIndex(nullptr), RC_OK);
    EXPECT_EQ(search.indexNum, c.index);
    std::set<std::string> found = namesOf(walk(search, person));
    EXPECT_EQ(search.reads, c.reads);
    EXPECT_EQ(found, namesOf(walk(scan, person)));
    if (!c.expected.empty()) {
      EXPECT_EQ(found, c.expected);
    }
    // Backwards through the same range gives the same records.
    EXPECT_EQ(namesOf(walk(search, person, true)), found);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A text that the range of the index's first field holds at the field's start
// is not tested on the stored bytes (every record of the range would pass);
// texts the range does not hold still are, and the records found are those a
// walk over the whole type finds.
TEST_F(SearchWalkTest, TextsTheRangeHoldsAreNotTestedOnTheStoredBytes) {
  struct Case {
    const char* what;
    std::vector<Cond> all;
    bool tested;   // records tested on their stored bytes
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {"starts with on the first field", {{fLast, SEARCH_STARTS_WITH, "smi"}}, false,
       {"Smith Ann", "Smith John", "Smith Zed", "Smithson Ann", "Smithson John"}},
      {"equal on the first field", {{fLast, SEARCH_EQUAL, "SMITH"}}, false, {"Smith Ann", "Smith John", "Smith Zed"}},
      {"contains the same text as the range", {{fLast, SEARCH_STARTS_WITH, "smi"}, {fLast, SEARCH_CONTAINS, "smi"}},
       false, {"Smith Ann", "Smith John", "Smith Zed", "Smithson Ann", "Smithson John"}},
      {"a text on the second field", {{fLast, SEARCH_STARTS_WITH, "sm"}, {fFirst, SEARCH_EQUAL, "john"}}, true,
       {"Small John", "Smith John", "Smithson John"}},
      {"another text on the first field", {{fLast, SEARCH_STARTS_WITH, "sm"}, {fLast, SEARCH_CONTAINS, "son"}}, true,
       {"Smithson Ann", "Smithson John"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingSearch search(0, person, "", nullptr, 0);
    KLVItemSearch scan(0, person, "", nullptr, 0);
    for (const Cond& k : c.all) {
      search.addFieldMatch(person, k.field, k.cmd, k.value, 0);
      scan.addFieldMatch(person, k.field, k.cmd, k.value, 0);
    }
    EXPECT_EQ(search.setBestIndex(nullptr), RC_OK);
    EXPECT_EQ(search.indexNum, 2);
    const std::set<std::string> found = namesOf(walk(search, person));
    EXPECT_EQ(search.storedTests > 0, c.tested);
    EXPECT_EQ(found, namesOf(walk(scan, person)));
    if (!c.expected.empty()) {
      EXPECT_EQ(found, c.expected);
    }
    EXPECT_EQ(namesOf(walk(search, person, true)), found);
  }
}

TEST_F(SearchWalkTest, StartAndStopValuesFollowTheIndexFields) {
  struct Case {
    const char* what;
    std::vector<Cond> all;
    std::vector<std::string> start, stop;
  } cases[] = {
      {"equal on both fields", {{fFirst, SEARCH_STARTS_WITH, "J"}, {fLast, SEARCH_EQUAL, "Smith"}},
       {"Smith", "J"}, {"Smith", "J"}},
      {"a start alone stops at the first field", {{fLast, SEARCH_GREATER, "B"}, {fFirst, SEARCH_EQUAL, "Ann"}},
       {"B"}, {}},
      {"two starts on the first field keep the last",
       {{fLast, SEARCH_GREATER, "B"}, {fLast, SEARCH_GREATER_OR_EQUAL, "C"}}, {"C"}, {}},
      {"two starts on a later field keep one value in its place",
       {{fLast, SEARCH_EQUAL, "Smith"}, {fFirst, SEARCH_GREATER, "A"}, {fFirst, SEARCH_GREATER, "B"}},
       {"Smith", "B"}, {"Smith"}},
  };
  auto texts = [](const std::vector<KLVFieldInfo>& values) {
    std::vector<std::string> out;
    for (const KLVFieldInfo& v : values) out.push_back(static_cast<KLVString*>(v.data)->std());
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItemSearch search(0, person, "", nullptr, 0);
    for (const Cond& k : c.all) search.addFieldMatch(person, k.field, k.cmd, k.value, 0);
    search.indexNum = 2;
    search.setStartAndStopKeysForIndex(nullptr);
    EXPECT_EQ(texts(search.startValues), c.start);
    EXPECT_EQ(texts(search.stopValues), c.stop);
  }
}

// In-range answers for an index on (text, number): a miss on the second field
// ends the walk only while the first field holds the bound's own value.
TEST_F(SearchWalkTest, LaterFieldMissesSkipUnlessEarlierFieldsAreAtTheBound) {
  const AIndexedFieldList fields = {{2, FIELD_TYPE_STRING}, {3, FIELD_TYPE_INT}};
  const std::string full(22, 'q');
  struct Case {
    const char* what;
    const char* startText;
    int startNum;
    const char* stopText;
    int stopNum;
    const char* entryText;
    int entryNum;
    int expected;
  } cases[] = {
      {"first field below the start", "B", 5, nullptr, 0, "A", 9, RC_AFTER},
      {"beyond the start's first field, below its second", "A", 5, nullptr, 0, "B", 3, RC_OUT_OF_RANGE},
      {"at the start's first field, below its second", "A", 5, nullptr, 0, "a", 3, RC_AFTER},
      {"in range", "A", 5, "M", 9, "C", 7, RC_OK},
      {"first field beyond the stop", nullptr, 0, "M", 9, "N", 1, RC_BEFORE},
      {"a stop text keeps longer texts in range", nullptr, 0, "M", 9, "Mz", 1, RC_OK},
      {"short stop text: later miss skips", nullptr, 0, "M", 9, "M", 10, RC_OUT_OF_RANGE},
      {"stop text filling the key: later miss ends", nullptr, 0, full.c_str(), 9, full.c_str(), 10, RC_BEFORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItemSearch search(0, person, "", nullptr, 0);
    if (c.startText) {
      KLVString t(c.startText);
      KLVInt n(c.startNum, 32, 1, 0);
      search.addStartValue(2, FIELD_TYPE_STRING, &t);
      search.addStartValue(3, FIELD_TYPE_INT, &n);
    }
    if (c.stopText) {
      KLVString t(c.stopText);
      KLVInt n(c.stopNum, 32, 1, 0);
      search.addStopValue(2, FIELD_TYPE_STRING, &t);
      search.addStopValue(3, FIELD_TYPE_INT, &n);
    }
    KLVString text(c.entryText);
    KLVInt number(c.entryNum, 32, 1, 0);
    std::vector<KLVFieldInfo> values(2);
    values[0].setFieldInfo(FIELD_TYPE_STRING, &text, 0, 0, 0, 1, "", 0);
    values[1].setFieldInfo(FIELD_TYPE_INT, &number, 0, 0, 0, 1, "", 0);
    INDEX_ENTRY_E entry{};
    BuildIndexKey(&entry, fields, nullptr, &values);
    EXPECT_EQ(IsIndexEntryInSearchRange(&entry, fields, &search, person), c.expected);
  }
}

// In-range answers for an index on one text, at its 22-byte cut: a start,
// stop or "starts with" text counts to the cut in whole characters, as a key
// holds it; letters compare in either case, other bytes as they are.
TEST_F(SearchWalkTest, TextsCompareToTheKeysCutInWholeCharacters) {
  const AIndexedFieldList fields = {{fLast, FIELD_TYPE_STRING}};
  const std::string q20(20, 'q'), q21(21, 'q'), q22(22, 'q');
  const std::string eAcute = "\xC3\xA9", bigEAcute = "\xC3\x89", euro = "\xE2\x82\xAC";
  struct Case {
    const char* what;
    std::string start, stop, startsWith, entry;   // empty: none
    int expected;
  } cases[] = {
      {"a start past the cut is equal at it", q22 + "b", "", "", q22 + "a", RC_OK},
      {"a start's character across the cut is left out whole", q21 + eAcute, "", "", q21 + "a", RC_OK},
      {"a start's three-byte character across the cut", q20 + euro, "", "", q20 + "a", RC_OK},
      {"a start ignores case", "QQB", "", "", "qqa", RC_AFTER},
      {"letters compare as capitals", "_", "", "", "a", RC_AFTER},
      {"other bytes keep their case", bigEAcute, "", "", eAcute, RC_OK},
      {"... both ways", eAcute, "", "", bigEAcute, RC_AFTER},
      {"a stop keeps longer texts", "", "RIVER 1", "", "river 12", RC_OK},
      {"a stop ends at a greater text", "", "river 1", "", "river 2", RC_BEFORE},
      {"a stop past the cut", "", q22 + "a", "", q22 + "z", RC_OK},
      {"starts with, cut in whole characters", "", "", q21 + eAcute + "x", q21 + "b", RC_OK},
      {"starts with a text past the cut", "", "", q22 + "zz", q22 + "a", RC_OK},
      {"starts with, up to a star", "", "", "QQ*z", "qqa", RC_OK},
      {"starts with, up to a question mark", "", "", "q?x", "qa", RC_OK},
      {"starts with, up to a backslash", "", "", "r\\*", "rb", RC_OK},
      {"starts with a text longer than the entry", "", "", "qqq", "qq", RC_OUT_OF_RANGE},
      {"starts with another text", "", "", "qb*", "qa", RC_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItemSearch search(0, person, "", nullptr, 0);
    KLVString start(c.start.c_str()), stop(c.stop.c_str());
    if (!c.start.empty()) search.addStartValue(fLast, FIELD_TYPE_STRING, &start);
    if (!c.stop.empty()) search.addStopValue(fLast, FIELD_TYPE_STRING, &stop);
    if (!c.startsWith.empty()) search.addFieldMatch(person, fLast, SEARCH_STARTS_WITH, c.startsWith.c_str(), 0);
    KLVString text(c.entry.c_str());
    std::vector<KLVFieldInfo> values(1);
    values[0].setFieldInfo(FIELD_TYPE_STRING, &text, 0, 0, 0, 1, "", 0);
    INDEX_ENTRY_E entry{};
    BuildIndexKey(&entry, fields, nullptr, &values);
    EXPECT_EQ(IsIndexEntryInSearchRange(&entry, fields, &search, person), c.expected);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A search's texts changed in place between two range tests (the same objects,
// of the same length) give the new range, not the one the last test worked out.
TEST_F(SearchWalkTest, TextsChangedBetweenRangeTestsGiveTheNewRange) {
  const AIndexedFieldList fields = {{fLast, FIELD_TYPE_STRING}};
  KLVItemSearch search(0, person, "", nullptr, 0);
  KLVString sm("sm");
  search.addStartValue(fLast, FIELD_TYPE_STRING, &sm);
  search.addStopValue(fLast, FIELD_TYPE_STRING, &sm);
  search.addFieldMatch(person, fLast, SEARCH_STARTS_WITH, "sm", 0);
  ASSERT_EQ(search.startValues.size(), 1u);
  ASSERT_EQ(search.stopValues.size(), 1u);
  ASSERT_EQ(search.allConditions.numItems, 1);
  auto& start = *static_cast<KLVString*>(search.startValues[0].data);
  auto& stop = *static_cast<KLVString*>(search.stopValues[0].data);
  auto& startsWith = *static_cast<KLVString*>(search.allConditions.match(0)->data);
  KLVString text("Smith");
  std::vector<KLVFieldInfo> values(1);
  values[0].setFieldInfo(FIELD_TYPE_STRING, &text, 0, 0, 0, 1, "", 0);
  INDEX_ENTRY_E entry{};
  BuildIndexKey(&entry, fields, nullptr, &values);
  struct Step {
    const char* what;
    KLVString* changed;   // null: none
    const char* value;
    int expected;
  } steps[] = {
      {"as made", nullptr, "", RC_OK},
      {"a start after the entry", &start, "sn", RC_AFTER},
      {"the start back", &start, "sm", RC_OK},
      {"a stop before the entry", &stop, "sl", RC_BEFORE},
      {"the stop back", &stop, "sm", RC_OK},
      {"another beginning", &startsWith, "sx", RC_OUT_OF_RANGE},
      {"a beginning the entry has", &startsWith, "SM", RC_OK},
      {"a longer beginning", &startsWith, "smitz", RC_OUT_OF_RANGE},
      {"the whole text", &startsWith, "smith", RC_OK},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.changed) {
      const char* before = s.changed->c_str();
      const bool sameLength = s.changed->size() == std::strlen(s.value);
      *s.changed = s.value;
      // The same length keeps the text's bytes where they were: the case a
      // kept answer would get wrong.
      if (sameLength) {
        EXPECT_EQ(static_cast<const void*>(s.changed->c_str()), static_cast<const void*>(before));
      }
    }
    EXPECT_EQ(IsIndexEntryInSearchRange(&entry, fields, &search, person), s.expected);
  }
}

// A search takes over the room of the values of one the thread has dropped,
// none of the values: it plans and walks as a new one does, also beside one
// that is still in use.
TEST_F(SearchWalkTest, ASearchKeepsNoValuesOfTheSearchesBefore) {
  auto plan = [](KLVItemSearch& search, int cmd, const char* text) {
    search.addFieldMatch(person, fLast, cmd, text, 0);
    EXPECT_EQ(search.setBestIndex(nullptr), RC_OK);
    EXPECT_EQ(search.indexNum, 2);
  };
  auto scan = [&](int cmd, const char* text) {
    KLVItemSearch all(1, person, "", nullptr, 0);
    all.addFieldMatch(person, fLast, cmd, text, 0);
    return namesOf(walk(all, person));
  };
  {
    KLVItemSearch before(0, person, "", nullptr, 0);
    plan(before, SEARCH_EQUAL, "Smithson");
    EXPECT_EQ(namesOf(walk(before, person)), scan(SEARCH_EQUAL, "Smithson"));
  }
  KLVItemSearch next(0, person, "", nullptr, 0);
  EXPECT_TRUE(next.startValues.empty());
  EXPECT_TRUE(next.stopValues.empty());
  plan(next, SEARCH_STARTS_WITH, "sm");
  {
    KLVItemSearch beside(0, person, "", nullptr, 0);
    EXPECT_TRUE(beside.startValues.empty());
    plan(beside, SEARCH_EQUAL, "adams");
    EXPECT_EQ(namesOf(walk(beside, person)), scan(SEARCH_EQUAL, "adams"));
    EXPECT_EQ(namesOf(walk(next, person)), scan(SEARCH_STARTS_WITH, "sm"));
  }
  KLVItemSearch last(0, person, "", nullptr, 0);
  EXPECT_TRUE(last.startValues.empty());
  EXPECT_TRUE(last.stopValues.empty());
  EXPECT_EQ(namesOf(walk(next, person)), scan(SEARCH_STARTS_WITH, "sm"));
}

// A walk's range of one text at the start of the index's first field, set up
// by the choice of the index, answers each entry in one compare of the text
// folded then: the same answers, entry by entry, as the test of the start, the
// stop and the condition one by one (which another list of the same fields
// takes), over case, accents, the key's cut and the ends of the range.
TEST_F(SearchWalkTest, PrefixRangeAnswersAsTheStartStopAndConditionDo) {
  const std::string q21(21, 'q'), q22(22, 'q');
  const std::string eAcute = "\xC3\xA9", bigEAcute = "\xC3\x89";
  struct Case {
    const char* what;
    int cmd;
    std::string text;
    bool folded;   // the one-compare test is set up
  } cases[] = {
      {"starts with, either case", SEARCH_STARTS_WITH, "sM", true},
      {"equal to: the text's range, the match decides", SEARCH_EQUAL, "smith", true},
      {"one letter", SEARCH_STARTS_WITH, "s", true},
      {"an accent keeps its case", SEARCH_STARTS_WITH, eAcute, true},
      {"a text reaching the cut", SEARCH_STARTS_WITH, q22, true},
      {"a text past the cut", SEARCH_STARTS_WITH, q22 + "zz", true},
      {"a character across the cut", SEARCH_STARTS_WITH, q21 + eAcute, true},
      {"a wildcard: each side and the condition", SEARCH_STARTS_WITH, "sm*h", false},
  };
  const std::vector<std::string> entries = {
      "",      "s",       "sl",          "sm",         "SM",          "Sm",       "smi",
      "smith", "SMITHSON", "smj",        "sn",         "t",           "r",        "Small",
      eAcute,  bigEAcute, eAcute + "x",  "\xC3",       q21,           q21 + "b",  q22,
      q22 + "a", q22 + "zz", q21 + eAcute, q21 + bigEAcute, q22 + eAcute, "sm*h", "sm*hz"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItemSearch search(0, person, "", nullptr, 0);
    const AIndexKeyBuilder* builder = planByLastName(search, c.cmd, c.text);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(search.prefixRange.fields == &builder->fields, c.folded);
    const AIndexedFieldList others = builder->fields;
    for (const std::string& text : entries) {
      for (const char* first : {"", "Ann"}) {
        SCOPED_TRACE(text + " " + first);
        const INDEX_ENTRY_E entry = nameEntry(builder->fields, text, first);
        EXPECT_EQ(IsIndexEntryInSearchRange(&entry, builder->fields, &search, person),
                  IsIndexEntryInSearchRange(&entry, others, &search, person));
      }
    }
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// What the one-compare test was set up from, changed afterwards, sends the
// range test back to each side and condition: a condition's text edited in
// place, another condition, or a start value of its own.
TEST_F(SearchWalkTest, PrefixRangeGivesWayWhenItsValuesChange) {
  KLVDb* db = dir->def(person)->db;
  KLVString t("t"), sm("sm");
  struct Case {
    const char* what;
    std::function<void(KLVItemSearch&)> change;
    int expected;   // for an entry "Smith"
  } cases[] = {
      {"as set up", [](KLVItemSearch&) {}, RC_OK},
      {"the condition's text edited in place",
       [](KLVItemSearch& s) { *static_cast<KLVString*>(s.allConditions.match(0)->data) = "sx"; }, RC_OUT_OF_RANGE},
      {"the one copy the start and stop share edited in place",
       [](KLVItemSearch& s) {
         ASSERT_EQ(s.startValues[0].data, s.stopValues[0].data);
         *static_cast<KLVString*>(s.startValues[0].data) = "sx";
       },
       RC_AFTER},
      {"a condition on the second field added",
       [&](KLVItemSearch& s) { s.addFieldMatch(person, fFirst, SEARCH_EQUAL, "Zed", 0); }, RC_OUT_OF_RANGE},
      {"a start value of its own",
       [&](KLVItemSearch& s) {
         s.startValues.clear();
         s.addStartValue(fLast, FIELD_TYPE_STRING, &t);
       },
       RC_AFTER},
      {"a stop of its own, the range set up with it, edited in place",
       [&](KLVItemSearch& s) {
         s.stopValues.clear();
         s.addStopValue(fLast, FIELD_TYPE_STRING, &sm);
         SetPrefixRange(s, *dynamic_cast<AIndexKeyBuilder*>(db->indexTags[s.indexNum - 1].indexObject));
         ASSERT_NE(s.prefixRange.fields, nullptr);
         ASSERT_NE(s.startValues[0].data, s.stopValues[0].data);
         *static_cast<KLVString*>(s.stopValues[0].data) = "sa";
       },
       RC_BEFORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItemSearch search(0, person, "", nullptr, 0);
    search.addFieldMatch(person, fLast, SEARCH_STARTS_WITH, "sm", 0);
    search.setBestIndex(nullptr);
    auto* builder = dynamic_cast<AIndexKeyBuilder*>(db->indexTags[search.indexNum - 1].indexObject);
    ASSERT_NE(builder, nullptr);
    ASSERT_EQ(search.prefixRange.fields, &builder->fields);
    c.change(search);
    KLVString text("Smith"), none("");
    std::vector<KLVFieldInfo> values(2);
    values[0].setFieldInfo(FIELD_TYPE_STRING, &text, 0, 0, 0, 1, "", 0);
    values[1].setFieldInfo(FIELD_TYPE_STRING, &none, 0, 0, 0, 1, "", 0);
    INDEX_ENTRY_E entry{};
    BuildIndexKey(&entry, builder->fields, nullptr, &values);
    EXPECT_EQ(IsIndexEntryInSearchRange(&entry, builder->fields, &search, person), c.expected);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A condition the walk's range holds is not tested again on the records read
// through it: only where the range and the condition fold alike. For each
// case, the range's answer for an entry of each text against the condition's
// answer for a record of that text; where they differ for some text, the
// condition must still be tested.
TEST_F(SearchWalkTest, RangeProvesOnlyConditionsItFoldsAlike) {
  const std::string q20(20, 'q'), q21(21, 'q'), q22(22, 'q');
  const std::string eAcute = "\xC3\xA9", bigEAcute = "\xC3\x89";
  struct Case {
    const char* what;
    int cmd;
    std::string text;
    bool differs;   // the range answers otherwise than the condition for some text
    bool proven;    // the condition is left to the range
  } cases[] = {
      {"either case", SEARCH_STARTS_WITH, "sM", false, true},
      {"one letter", SEARCH_STARTS_WITH, "s", false, true},
      {"an accent keeps its case", SEARCH_STARTS_WITH, eAcute, false, true},
      {"a capital accent", SEARCH_STARTS_WITH, "x" + bigEAcute, false, true},
      {"a text reaching the cut", SEARCH_STARTS_WITH, q22, false, true},
      {"a character ending at the cut", SEARCH_STARTS_WITH, q20 + eAcute, false, true},
      {"a text past the cut", SEARCH_STARTS_WITH, q22 + "zz", true, false},
      {"a character across the cut", SEARCH_STARTS_WITH, q21 + eAcute, true, false},
      {"equal to: the range ends before longer texts", SEARCH_EQUAL, "smith", false, false},
      {"equal to a text past the cut: the range holds longer texts", SEARCH_EQUAL, q22 + "zz", true, false},
      {"a wildcard", SEARCH_STARTS_WITH, "sm*h", false, false},
  };
  const std::vector<std::string> texts = {
      "",           "s",         "sl",           "sm",           "SM",         "Sm",          "smi",
      "smith",      "SMITHSON",  "smj",          "t",            "Small",      eAcute,        bigEAcute,
      eAcute + "x", "\xC3",      "x" + eAcute,   "x" + bigEAcute, "X" + bigEAcute + "y", q20,  q20 + eAcute,
      q20 + bigEAcute, q20 + eAcute + "b", q21, q21 + "b",  q22,          q22 + "a",     q22 + "zz",
      q22 + "zza",  q21 + eAcute, q21 + bigEAcute, q22 + eAcute, "sm*h",    "sm*hz",       "SM*H",
      "smah"};
  std::unique_ptr<KLVItem> rec(dir->def(person)->getItem(newItem, nullptr, nullptr, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItemSearch search(0, person, "", nullptr, 0);
    const AIndexKeyBuilder* builder = planByLastName(search, c.cmd, c.text);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(search.rangeProvenCondition(), c.proven ? 0 : -1);
    bool differs = false;
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      const INDEX_ENTRY_E entry = nameEntry(builder->fields, text, "");
      const bool inRange = IsIndexEntryInSearchRange(&entry, builder->fields, &search, person) == RC_OK;
      KLVString last(text.c_str());
      rec->setField(fLast, last);
      const bool holds = search.allConditions.match(0)->test(rec.get()) == MATCH_OK;
      differs = differs || inRange != holds;
    }
    EXPECT_EQ(differs, c.differs);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A text is literal when it is its whole literal prefix: no star, question
// mark or backslash, and no zero byte, which ends the prefix too.
TEST(LiteralText, IsTheTextItsLiteralPrefixIs) {
  const struct {
    std::string text;
    bool literal;
  } cases[] = {{"", true},        {"smith", true},  {"sm*h", false},  {"*", false},
               {"a?b", false},    {"r\\x", false}, {"end*", false}, {std::string("a\0b", 3), false},
               {"\xC3\xA9", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const KLVString text(c.text);
    EXPECT_EQ(IsLiteralText(text), c.literal);
    EXPECT_EQ(IsLiteralText(text), LiteralPrefix(text).length() == text.length());
  }
}

// Records around the folding's edges, under an index of their one text.
class RangeProvenWalk : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::clearShownMessages();
    type = DefineType(dir, "Name", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Last"}});
    OpenIndex(dir, "BYLAST", type, {2});
    for (const std::string& text : {std::string("Smith"), std::string("SMITHSON"), std::string("smith"),
                                     std::string("Small"), std::string("sm*hz"), eAcute + "x", bigEAcute + "x",
                                     q21 + "b", q22, q22 + "a", q22 + "zz", q22 + "zzb", q21 + eAcute,
                                     q21 + bigEAcute, q20 + eAcute, q20 + eAcute + "c"}) {
      KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
      KLVString last(text.c_str());
      rec->setField(2, last);
      ASSERT_EQ(rec->save(), RC_OK);
      names[rec->recNum] = text;
      delete rec;
    }
  }
  std::set<std::string> found(KLVItemSearch& search) {
    std::set<std::string> out;
    KLVItemDef* def = dir.def(type);
    for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;
         rec = def->getItem(nextItem, rec, &search, 1, 0))
      out.insert(names[rec->recNum]);
    return out;
  }
  // What a walk of every record of the type finds, testing the condition on each.
  std::set<std::string> foundInAll(int cmd, const std::string& text) {
    KLVItemSearch whole(1, type, "", nullptr, 0);
    whole.addFieldMatch(type, 2, cmd, text.c_str(), 0);
    return found(whole);
  }

  const std::string q20 = std::string(20, 'q'), q21 = std::string(21, 'q'), q22 = std::string(22, 'q');
  const std::string eAcute = "\xC3\xA9", bigEAcute = "\xC3\x89";
  DataDir dir;
  unsigned long type = 0;
  std::map<unsigned long, std::string> names;
};

// Found through the index by a condition it leaves to the range or one it
// still tests: the records a walk of the whole type finds.
TEST_F(RangeProvenWalk, FindsWhatAWalkOfTheWholeTypeFinds) {
  struct Case {
    int cmd;
    std::string text;
    bool proven;
    size_t count;
  } cases[] = {
      {SEARCH_STARTS_WITH, "smi", true, 3},          {SEARCH_EQUAL, "smith", false, 2},
      {SEARCH_STARTS_WITH, eAcute, true, 1},         {SEARCH_STARTS_WITH, q22, true, 4},
      {SEARCH_STARTS_WITH, q22 + "zz", false, 2},    {SEARCH_STARTS_WITH, q21 + eAcute, false, 1},
      {SEARCH_STARTS_WITH, q20 + eAcute, true, 2},   {SEARCH_STARTS_WITH, "sm*h", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CountingSearch indexed(0, type, "", nullptr, 0);
    indexed.addFieldMatch(type, 2, c.cmd, c.text.c_str(), 0);
    ASSERT_EQ(indexed.setBestIndex(nullptr), RC_OK);
    EXPECT_GT(indexed.indexNum, 1);
    EXPECT_EQ(indexed.rangeProvenCondition(), c.proven ? 0 : -1);
    const std::set<std::string> byIndex = found(indexed);
    EXPECT_EQ(byIndex, foundInAll(c.cmd, c.text));
    EXPECT_EQ(byIndex.size(), c.count);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A condition the range held when the walk was set up, changed in place
// afterwards into one it holds less of, is tested on each record again.
TEST_F(RangeProvenWalk, AConditionChangedAfterTheSetUpIsTestedAgain) {
  struct Case {
    const char* what;
    std::string text;   // set up as "starts with" this
    std::function<void(KLVFieldMatch&)> change;
    int cmd;
    std::string now;    // the condition after the change
  } cases[] = {
      {"equal to in place of starts with", "smith", [](KLVFieldMatch& k) { k.searchCmd = SEARCH_EQUAL; },
       SEARCH_EQUAL, "smith"},
      {"a text past the cut", q22,
       [&](KLVFieldMatch& k) { *static_cast<KLVString*>(k.data) = (q22 + "zz").c_str(); }, SEARCH_STARTS_WITH,
       q22 + "zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every record decoded: the test on the stored bytes would pass over some first.
    itemstest::DecodedSearch search(0, type, "", nullptr, 0);
    search.addFieldMatch(type, 2, SEARCH_STARTS_WITH, c.text.c_str(), 0);
    ASSERT_EQ(search.setBestIndex(nullptr), RC_OK);
    ASSERT_EQ(search.rangeProvenCondition(), 0);
    c.change(*search.allConditions.match(0));
    const std::set<std::string> expected = foundInAll(c.cmd, c.now);
    EXPECT_EQ(found(search), expected);
    EXPECT_LT(expected.size(), foundInAll(SEARCH_STARTS_WITH, c.text).size());
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// Conditions of one-of lists over three types, each with its own index on the
// name, walked as one order: key order, equal keys in record order.
class MergedWalkTest : public SearchWalkTest {
protected:
  void addStartsWithSm(KLVItemSearch& search) {
    search.addOrFieldMatch(person, fLast, SEARCH_STARTS_WITH, "sm", 0);
    search.addOrFieldMatch(company, fName, SEARCH_STARTS_WITH, "Sm", 0);
    search.addOrFieldMatch(place, fName, SEARCH_STARTS_WITH, "SM", 0);
  }
  std::vector<unsigned long> expectedOrder() {
    std::vector<std::pair<std::string, unsigned long>> keyed;
    for (auto& [n, name] : names) {
      std::string key = name.substr(0, name.find(' '));
      for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (key.rfind("sm", 0) == 0) keyed.push_back({key, n});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<unsigned long> out;
    for (auto& k : keyed) out.push_back(k.second);
    return out;
  }
};

TEST_F(MergedWalkTest, ThreeTypesInKeyOrderBothWays) {
  CountingSearch search(0, 0, "", nullptr, 0);
  addStartsWithSm(search);
  ASSERT_EQ(search.setBestIndex(nullptr), RC_OK);
  ASSERT_EQ(search.numMergedIndexes, 3);
  EXPECT_EQ(search.indexNum, 4);   // BYLAST: the only person index on the last name alone
  // Persons Small x3, Smith x3, Smithson x2; companies Smart Co, SMITH x2; places Smyrna, smith.
  std::vector<unsigned long> expected = expectedOrder();
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(walk(search, person), expected);
  EXPECT_EQ(search.reads, 13);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(walk(search, person, true), expected);

  // Planned again: the same three blocks, not six.
  ASSERT_EQ(search.setBestIndex(nullptr), RC_OK);
  EXPECT_EQ(search.numMergedIndexes, 3);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(walk(search, person), expected);
}

TEST_F(MergedWalkTest, SameSearchesHaveTheSameMergedIndexes) {
  KLVItemSearch a(0, 0, "", nullptr, 0), b(0, 0, "", nullptr, 0), unplanned(0, 0, "", nullptr, 0);
  for (KLVItemSearch* s : {&a, &b, &unplanned}) addStartsWithSm(*s);
  a.setBestIndex(nullptr);
  b.setBestIndex(nullptr);
  EXPECT_EQ(a.isSameSearch(&b), 1);
  unplanned.indexNum = a.indexNum;   // the same conditions and index, but no blocks
  EXPECT_EQ(a.isSameSearch(&unplanned), 0);
}

TEST_F(MergedWalkTest, ChangingDirectionGivesTheNeighbour) {
  KLVItemSearch search(0, 0, "", nullptr, 0);
  addStartsWithSm(search);
  search.setBestIndex(nullptr);
  const std::vector<unsigned long> order = expectedOrder();
  KLVItemDef* def = dir->def(person);
  auto num = [](KLVItem* rec) { return rec ? rec->recNum : 0ul; };

  KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0);
  for (int i = 1; i <= 5; ++i) rec = def->getItem(nextItem, rec, &search, 1, 0);
  ASSERT_EQ(num(rec), order[5]);
  // Each turn gives the record on the other side of the current one.
  const std::vector<std::pair<ItemCmd, size_t>> steps = {
      {prevItem, 4}, {prevItem, 3}, {nextItem, 4}, {nextItem, 5}, {nextItem, 6}, {prevItem, 5}};
  for (auto [cmd, at] : steps) {
    rec = def->getItem(cmd, rec, &search, 1, 0);
    ASSERT_EQ(num(rec), order[at]) << "step to " << at;
  }
  delete rec;

  // Previous from the first record: none.
  rec = def->getItem(firstItem, nullptr, &search, 1, 0);
  ASSERT_EQ(num(rec), order[0]);
  EXPECT_EQ(def->getItem(prevItem, rec, &search, 0, 0), nullptr);
  EXPECT_EQ(search.workingMergedIndex, 0);
  delete rec;

  // From a record reached by number, both neighbours in merged order.
  for (auto [cmd, at] : std::vector<std::pair<ItemCmd, size_t>>{{nextItem, 8}, {prevItem, 6}}) {
    KLVItem* middle = def->getItem(order[7], &search, 0, 1);
    ASSERT_EQ(num(middle), order[7]);
    KLVItem* neighbour = def->getItem(cmd, middle, &search, 1, 0);
    EXPECT_EQ(num(neighbour), order[at]);
    delete neighbour;
  }
}

TEST_F(MergedWalkTest, OverlappingRangesDeliverEachRecordOnce) {
  KLVItemSearch search(0, 0, "", nullptr, 0);
  search.addOrFieldMatch(person, fLast, SEARCH_EQUAL, "Smith", 0);
  search.addOrFieldMatch(person, fLast, SEARCH_STARTS_WITH, "Smi", 0);
  search.setBestIndex(nullptr);
  ASSERT_EQ(search.numMergedIndexes, 2);
  std::vector<unsigned long> found = walk(search, person);
  EXPECT_EQ(found.size(), 5u);
  EXPECT_EQ(namesOf(found), (std::set<std::string>{"Smith Ann", "Smith John", "Smith Zed", "Smithson Ann",
                                                   "Smithson John"}));
  std::vector<unsigned long> back = walk(search, person, true);
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, found);
}

TEST_F(MergedWalkTest, ConditionsNoIndexServes) {
  struct Case {
    const char* what;
    std::vector<std::tuple<unsigned long, unsigned long, const char*>> any;   // type, field, "equal to" value
    int merged;
    int index;
  };
  std::vector<std::tuple<unsigned long, unsigned long, const char*>> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back({person, fLast, i == 3 ? "Young" : "Adams"});
  const Case cases[] = {
      {"a condition on any type", {{person, fLast, "Smith"}, {0, fLast, "Acme"}}, 0, 0},
      {"a field no index leads with", {{person, fLast, "Smith"}, {person, fFirst, "Zed"}}, 0, 0},
      {"more indexes than there is room for", eleven, 0, 0},
      {"names and numbers are not one order", {{person, fLast, "Smith"}, {person, fAge, "70"}}, 0, 0},
      {"an empty value walks its type's whole index", {{person, fLast, "Young"}, {company, fName, ""}}, 2, 4},
      {"no index, but an unbounded block covers the type", {{company, fName, ""}, {company, 1, "3"}}, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItemSearch search(0, 0, "", nullptr, 0), scan(0, 0, "", nullptr, 0);
    for (auto& [type, field, value] : c.any) {
      search.addOrFieldMatch(type, field, SEARCH_EQUAL, value, 0);
      scan.addOrFieldMatch(type, field, SEARCH_EQUAL, value, 0);
    }
    search.setBestIndex(nullptr);
    EXPECT_EQ(search.numMergedIndexes, c.merged);
    EXPECT_EQ(search.indexNum, c.index);
    scan.indexNum = 0;
    EXPECT_EQ(namesOf(walk(search, person)), namesOf(walk(scan, person)));
  }
}

// Where every entry of the walk's range stands for a record the search hands
// out, the count is the range's entries, without a record read; elsewhere it
// is not known. A count taken in the middle of a walk leaves the walk where
// it was.
TEST_F(SearchWalkTest, KnownCountIsWhatTheWalkFindsOrUnknown) {
  struct Case {
    const char* what;
    std::vector<Cond> all;
    std::vector<std::tuple<unsigned long, unsigned long, const char*>> any;   // type, field, "starts with" value
    const char* text;
    uint32_t options;
    bool known;
  };
  const Case cases[] = {
      {"the type index: every person", {}, {}, "", 0, true},
      {"a starts-with text the range proves", {{fLast, SEARCH_STARTS_WITH, "Sm"}}, {}, "", 0, true},
      {"an equal text is tested on each record", {{fLast, SEARCH_EQUAL, "smith"}}, {}, "", 0, false},
      {"a second condition", {{fLast, SEARCH_STARTS_WITH, "Sm"}, {fFirst, SEARCH_EQUAL, "John"}}, {}, "", 0, false},
      {"a condition no index leads with", {{fFirst, SEARCH_EQUAL, "John"}}, {}, "", 0, false},
      {"a free text", {}, {}, "Sm", 0, false},
      {"inactive records left out", {}, {}, "", SEARCH_SKIP_INACTIVE, false},
      {"empty one-of fields of two types", {}, {{person, fLast, ""}, {company, fName, ""}}, "", 0, true},
      {"a one-of value", {}, {{person, fLast, "Sm"}, {company, fName, ""}}, "", 0, false},
  };
  std::unique_ptr<KLVItem> navigating(dir->def(person)->getItem(newItem, nullptr, nullptr, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool merged = !c.any.empty();
    KLVItemSearch search(0, merged ? 0 : person, c.text, nullptr, 0);
    search.options = c.options;
    for (const Cond& k : c.all) search.addFieldMatch(person, k.field, k.cmd, k.value, 0);
    for (const auto& [type, field, value] : c.any) search.addOrFieldMatch(type, field, SEARCH_STARTS_WITH, value, 0);
    ASSERT_EQ(search.setBestIndex(nullptr), RC_OK);
    if (merged && c.known) {
      ASSERT_EQ(search.numMergedIndexes, 2);
    }
    const std::vector<unsigned long> all = walk(search, person);
    ASSERT_FALSE(all.empty());
    const long count = search.knownCount(navigating.get());
    EXPECT_EQ(count, c.known ? static_cast<long>(all.size()) : -1L);
    // In the middle of a walk: the walk goes on from where it stood.
    KLVItemDef* def = dir->def(person);
    KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0);
    std::vector<unsigned long> again;
    for (; rec; rec = def->getItem(nextItem, rec, &search, 1, 0)) {
      again.push_back(rec->recNum);
      if (again.size() == 3) {
        EXPECT_EQ(search.knownCount(navigating.get()), count);
      }
      if (again.size() > all.size()) break;
    }
    delete rec;
    EXPECT_EQ(again, all);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(SearchWalkTest, LookupsByFieldText) {
  // FindRecGivenFieldData: the first item in the chosen index's order.
  struct Case {
    int cmd;
    const char* text;
    const char* expected;   // null: none
  } finds[] = {
      {SEARCH_STARTS_WITH, "smi", "Smith Ann"},
      {SEARCH_GREATER, "X", "Young Ann"},
      {SEARCH_EQUAL, "Nobody", nullptr},
  };
  for (const Case& c : finds) {
    SCOPED_TRACE(c.text);
    KLVItem* found = FindRecGivenFieldData(person, fLast, c.text, c.cmd);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(names[found->recNum], c.expected);
    delete found;
  }

  const unsigned long before = dir->db->numRecs();
  EXPECT_EQ(LookupRecNumGivenFieldString("", company, fName, 1), 0u);
  EXPECT_EQ(LookupRecNumGivenFieldString("Nobody Ltd", company, fName, 0), 0u);
  EXPECT_EQ(dir->db->numRecs(), before);
  unsigned long acme = LookupRecNumGivenFieldString("acme", company, fName, 0);
  EXPECT_EQ(names[acme], "Acme");
  unsigned long made = LookupRecNumGivenFieldString("Nobody Ltd", company, fName, 1);
  EXPECT_EQ(made, before + 1);
  EXPECT_EQ(LookupRecNumGivenFieldString("Nobody Ltd", company, fName, 1), made);
  EXPECT_EQ(dir->db->numRecs(), before + 1);
  // The new record is in the name index too.
  KLVItem* again = FindRecGivenFieldData(company, fName, "nobody", SEARCH_STARTS_WITH);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->recNum, made);
  again->deleteAndSave();
  delete again;
}

// A quick list over the calendar's events keeps each event's index text; over
// any other type, the record's short data string.
TEST(QuickLists, EventsKeepTheirIndexText) {
  DataDir dir;
  KLVCalendarEvent::findRecType(1);
  const int D = FIELD_TYPE_DATE, T = FIELD_TYPE_TIME, I = FIELD_TYPE_INT, S = FIELD_TYPE_STRING;
  unsigned long events = DefineType(dir, "Event Details",
                                    {{D, "Date"}, {T, "Time"}, {I, "Person"}, {I, "Frequency"}, {D, "Starting"},
                                     {D, "Ending"}, {I, "Warning"}, {S, "Advance"}});
  unsigned long notes = DefineType(dir, "Note", {{S, "Title"}});
  for (auto [name, type] : {std::pair{"EVENTS", events}, std::pair{"NOTES", notes}}) {
    AIndexItem* index = MakeIndexRecord(dir, name, type, {1}, 1);
    EXPECT_EQ(index->openIndex(0, 1), RC_OK);
    delete index;
  }
  auto saveNew = [&](unsigned long type, int field, const char* text) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString value(text);
    rec->setField(field, value);
    EXPECT_EQ(rec->save(), RC_OK);
    return rec;
  };
  KLVItem* event = saveNew(events, EVENT_ADVANCE_WARNING_FIELD, "2 h");
  KLVItem* note = saveNew(notes, 1, "Call back");
  auto pad = [](unsigned long n) {
    std::string s = std::to_string(n);
    return s + std::string(10 - s.size(), ' ');
  };
  EXPECT_EQ(itemstest::ReadFile(dir.path + "/EVENTS.dbi"),
            "QuickList\n" + pad(event->recNum) + MakeEventIndexText(event).std() + "\n");
  EXPECT_EQ(itemstest::ReadFile(dir.path + "/NOTES.dbi"), "QuickList\n" + pad(note->recNum) + "Call back\n");
  delete event;
  delete note;
  KLVCalendarEvent::findRecType(1);
}

// Conditions on the links of records: they look into each record's link list,
// never at the fields of the record walked.
TEST(LinkConditions, SpeakOfLinksNotOfTheRecordsFields) {
  DataDir dir;
  unsigned long person = DefineType(dir, "Person", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Last"}});
  OpenIndex(dir, "BYLAST", person, {2});
  auto make = [&](const char* last) {
    KLVItem* rec = dir.def(person)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString value(last);
    rec->setField(2, value);
    EXPECT_EQ(rec->save(), RC_OK);
    return rec;
  };
  KLVItem* adams = make("Adams");
  KLVItem* ann = make("Smith");
  KLVItem* zed = make("Smith");
  ann->addLinkEntry(adams->recNum, "mentor");
  ASSERT_EQ(ann->save(), RC_OK);
  const unsigned long annNum = ann->recNum, zedNum = zed->recNum;
  for (KLVItem* rec : {adams, ann, zed}) delete rec;

  auto found = [&](KLVItemSearch& search) {
    std::set<unsigned long> out;
    KLVItemDef* def = dir.def(person);
    for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;
         rec = def->getItem(nextItem, rec, &search, 1, 0))
      out.insert(rec->recNum);
    return out;
  };
  // Of any type: a link type is no type to walk.
  KLVItemSearch anyType(0, 0, "", nullptr, 0);
  anyType.addFieldMatch(LINK_ITEM_TYPE, LINK_RELATIONSHIP_FIELD, SEARCH_EQUAL, "mentor", 0);
  anyType.setBestIndex(nullptr);
  EXPECT_EQ(anyType.recType, 0u);
  EXPECT_EQ(anyType.indexNum, 0);
  const std::set<unsigned long> linked = found(anyType);
  EXPECT_TRUE(linked.count(annNum)) << "the record that links";
  EXPECT_FALSE(linked.count(zedNum));

  // With the last name indexed: the link condition's field number is the last
  // name's too, and must not narrow the walk of that index.
  KLVItemSearch smiths(0, person, "", nullptr, 0);
  smiths.addFieldMatch(LINK_ITEM_TYPE, LINK_RELATIONSHIP_FIELD, SEARCH_EQUAL, "mentor", 0);
  smiths.addFieldMatch(person, 2, SEARCH_EQUAL, "Smith", 0);
  smiths.setBestIndex(nullptr);
  EXPECT_EQ(smiths.indexNum, 2);
  EXPECT_EQ(found(smiths), std::set<unsigned long>{annNum});
}

}  // namespace

// The tree places entries by the texts their keys begin with before it asks
// the key's compare: an index over a text and a number (of which only the
// text is such) and one over two texts keep their entries in key order, and
// a look-up by the text lands on the first of them.
TEST(IndexOrder, KeysThatBeginWithTexts) {
  ITesting::clearShownMessages();
  DataDir dir;
  enum : unsigned long { fText = 2, fOther = 3, fNumber = 4 };
  const unsigned long type = DefineType(dir, "Keyed",
                                        {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Text"},
                                         {FIELD_TYPE_STRING, "Other"}, {FIELD_TYPE_INT, "Number"}});
  OpenIndex(dir, "BYNUMBER", type, {int(fText), int(fNumber)});   // slot 2
  OpenIndex(dir, "BYTEXTS", type, {int(fText), int(fOther)});     // slot 3
  struct Row {
    const char* text;
    const char* other;
    long number;
  } rows[] = {
      // One text in any case, its numbers' bytes out of their numbers' order.
      {"Same", "b", 256}, {"SAME", "A", 97}, {"same", "c", 1}, {"Same", "", -1}, {"sAME", "a", 65536},
      {"Same", "B", -256}, {"same", "", 0},
      // Texts that share their first eight or sixteen bytes, or end within them.
      {"Richardson", "b", 3}, {"RICHARDSON", "A", 2}, {"richards", "c", 1}, {"Richardsonia", "", 4},
      {"abcdefghijklmnop", "q", 5}, {"ABCDEFGHIJKLMNOP", "", 6}, {"abcdefghijklmnoq", "a", 7},
      {"abcdefgh", "ijklmnop", 8}, {"ABCDEFGH", "IJKLMNOQ", 9}, {"ABCDEFG", "z", 10},
      {"Sm", "x", 11}, {"", "Empty", 12}, {"Caf\xc3\xa9", "a", 13}, {"Cafe", "b", 14},
  };
  auto upper = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
  };
  std::vector<std::pair<unsigned long, const Row*>> saved;
  for (const Row& row : rows) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString text(row.text), other(row.other);
    KLVInt number(row.number, 32, 1, 0);
    rec->setField(fText, text);
    rec->setField(fOther, other);
    rec->setField(fNumber, number);
    ASSERT_EQ(rec->save(), RC_OK);
    saved.push_back({rec->recNum, &row});
    delete rec;
  }
  // Each index's order: its fields, ASCII letters of either case alike, then
  // the record's place (its number here).
  auto ordered = [&](bool byNumber) {
    std::vector<std::pair<unsigned long, const Row*>> order = saved;
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      const std::string ta = upper(a.second->text), tb = upper(b.second->text);
      if (ta != tb) return ta < tb;
      if (byNumber) return a.second->number < b.second->number;
      return upper(a.second->other) < upper(b.second->other);
    });
    std::vector<unsigned long> numbers;
    for (const auto& entry : order) numbers.push_back(entry.first);
    return numbers;
  };
  for (int index : {2, 3}) {
    SCOPED_TRACE(index);
    KLVItemSearch search(index, type, "", nullptr, 0);
    std::vector<unsigned long> walked;
    for (KLVItem* rec = dir.def(type)->getItem(firstItem, nullptr, &search, 1, 0); rec;
         rec = dir.def(type)->getItem(nextItem, rec, &search, 1, 0))
      walked.push_back(rec->recNum);
    EXPECT_EQ(walked, ordered(index == 2));
  }
  // A look-up by the text walks BYNUMBER, the first index over it, and lands
  // on the text's first entry there, one with a number below zero too.
  const std::vector<unsigned long> byNumber = ordered(true);
  for (const char* text : {"richardson", "Richards", "richardsonIA", "abcdefghijklmnop", "ABCDEFGHIJKLMNOQ",
                           "abcdefgh", "abcdefg", "SM", "caf\xc3\xa9", "CAFE", "same"}) {
    SCOPED_TRACE(text);
    std::unique_ptr<KLVItem> found(FindRecGivenFieldData(type, fText, text, SEARCH_EQUAL));
    ASSERT_NE(found, nullptr);
    const unsigned long first = *std::find_if(byNumber.begin(), byNumber.end(), [&](unsigned long n) {
      const auto at = std::find_if(saved.begin(), saved.end(), [&](const auto& s) { return s.first == n; });
      return upper(at->second->text) == upper(text);
    });
    EXPECT_EQ(found->recNum, first);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// Look-ups through an index's upper blocks, which the thread keeps with the
// order words of their entries, before and after saves change those blocks.
TEST(IndexOrder, LookUpsAfterTheUpperBlocksChange) {
  ITesting::clearShownMessages();
  DataDir dir;
  const unsigned long type = DefineType(dir, "Named", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
  OpenIndex(dir, "BYNAME", type, {2});
  auto name = [](int i, const char* tail) {
    char text[32];
    std::snprintf(text, sizeof text, "Name%04d%s", i, tail);
    return std::string(text);
  };
  auto add = [&](const std::string& text) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString value(text.c_str());
    rec->setField(2, value);
    EXPECT_EQ(rec->save(), RC_OK);
    delete rec;
  };
  // Whether a look-up of each text finds a record that holds it.
  auto findsAll = [&](const std::vector<std::string>& texts) {
    int missed = 0;
    for (const std::string& text : texts) {
      std::unique_ptr<KLVItem> found(FindRecGivenFieldData(type, 2, text.c_str(), SEARCH_EQUAL));
      if (!found || found->getField(2, 0, 0).std() != text) ++missed;
    }
    return missed;
  };
  // Some blocks of leaves, under one upper block.
  std::vector<std::string> texts;
  for (int i = 0; i < 600; i += 2) texts.push_back(name(i, ""));
  for (const std::string& text : texts) add(text);
  EXPECT_EQ(findsAll(texts), 0);
  EXPECT_EQ(findsAll(texts), 0);
  // Texts between the others split the leaves: the upper block takes their
  // separators where the ones before stood.
  for (int i = 1; i < 600; i += 2) {
    texts.push_back(name(i, "x"));
    add(texts.back());
  }
  EXPECT_EQ(findsAll(texts), 0);
  // And a text before all of them, and after.
  for (const char* text : {"A", "Zz"}) {
    texts.push_back(text);
    add(text);
  }
  EXPECT_EQ(findsAll(texts), 0);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A look-up after one by the same field, once the field's type has changed:
// its condition compares the value as the field's new type does.
TEST(LookUps, AfterTheFieldsTypeChanged) {
  ITesting::clearShownMessages();
  DataDir dir;
  const unsigned long type = DefineType(dir, "Counted", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Code"}});
  auto add = [&](auto value) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    rec->setField(2, value);
    EXPECT_EQ(rec->save(), RC_OK);
    const unsigned long number = rec->recNum;
    delete rec;
    return number;
  };
  const unsigned long text = add(KLVString("42"));
  std::unique_ptr<KLVItem> found(FindRecGivenFieldData(type, 2, "42", SEARCH_EQUAL));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->recNum, text);
  ASSERT_EQ(found->deleteAndSave(), RC_OK);
  found.reset();

  auto* definition = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(type, nullptr, 0, 1));
  ASSERT_NE(definition, nullptr);
  static_cast<AFieldDefSubItem*>(definition->fieldDefs.item(2))->fieldType.value = FIELD_TYPE_INT;
  ASSERT_EQ(definition->save(), RC_OK);
  delete definition;
  ASSERT_EQ(KLVRecDef::getItemDef(type, 0)->fieldInfo[2].type, FIELD_TYPE_INT);

  const unsigned long number = add(KLVInt(42, 32, 1, 0));
  found.reset(FindRecGivenFieldData(type, 2, "42", SEARCH_EQUAL));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->recNum, number);
  found.reset();
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// Look-ups one after another by the same field and comparison, with values
// that do and do not give the walk its start and stop values, before and
// after an index is added: each finds what a search made anew finds.
TEST(LookUps, OneAfterAnotherAsAFreshSearchFinds) {
  ITesting::clearShownMessages();
  DataDir dir;
  const unsigned long type = DefineType(dir, "Named", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"},
                                                       {FIELD_TYPE_STRING, "Code"}});
  OpenIndex(dir, "BYNAME", type, {2});
  std::map<unsigned long, std::string> saved;
  for (const char* name : {"Smith", "Smithson", "Small", "", "Sm*th", "Adams", "smith"}) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString value(name), code("c");
    rec->setField(2, value);
    rec->setField(3, code);
    ASSERT_EQ(rec->save(), RC_OK);
    saved[rec->recNum] = name;
    delete rec;
  }
  auto fresh = [&](int cmd, const char* text, int empty) {
    KLVItemSearch search(0, type, "", nullptr, 0);
    search.addFieldMatch(type, 2, cmd, text, empty);
    search.setBestIndex(nullptr);
    std::unique_ptr<KLVItem> rec(dir.def(type)->getItem(firstItem, nullptr, &search, 0, 0));
    return rec ? rec->recNum : 0UL;
  };
  struct Case {
    int cmd;
    int empty;
    std::vector<const char*> texts;
  } cases[] = {
      {SEARCH_EQUAL, 0, {"Smith", "small", "", "Small", "Sm*", "Smithson", "Nobody", "", "smith"}},
      {SEARCH_EQUAL, 1, {"Smith", "", "Adams", "", "Small"}},
      {SEARCH_STARTS_WITH, 0, {"Smi", "Sm*", "S", "", "Smalls", "a", "sm?th"}},
      {SEARCH_GREATER, 0, {"Smith", "", "Smithson", "A"}},
  };
  for (bool added : {false, true}) {
    if (added) OpenIndex(dir, "BYCODE", type, {3});
    for (const Case& c : cases)
      for (const char* text : c.texts) {
        SCOPED_TRACE(std::string(text) + " by " + std::to_string(c.cmd) + (added ? ", index added" : ""));
        const unsigned long expected = fresh(c.cmd, text, c.empty);
        std::unique_ptr<KLVItem> found(FindRecGivenFieldData(type, 2, text, c.cmd, c.empty));
        EXPECT_EQ(found ? found->recNum : 0UL, expected) << (found ? saved[found->recNum] : "none");
      }
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A look-up in one data directory after one by the same field in another,
// whose index slots hold other indexes: it walks this one's.
TEST(LookUps, InAnotherDataDirectory) {
  ITesting::clearShownMessages();
  auto run = [](std::vector<int> indexed) {
    DataDir dir;
    const unsigned long type = DefineType(dir, "Named", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"},
                                                         {FIELD_TYPE_STRING, "Code"}});
    OpenIndex(dir, "FIRST", type, {indexed[0]});
    OpenIndex(dir, "SECOND", type, {indexed[1]});
    unsigned long wanted = 0;
    for (const char* name : {"Baker", "Smith", "Adams"}) {
      KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
      KLVString value(name), code(name[0] == 'S' ? "z" : "a");
      rec->setField(2, value);
      rec->setField(3, code);
      EXPECT_EQ(rec->save(), RC_OK);
      if (name[0] == 'S') wanted = rec->recNum;
      delete rec;
    }
    for (const char* text : {"Smith", "smith"}) {
      std::unique_ptr<KLVItem> found(FindRecGivenFieldData(type, 2, text, SEARCH_EQUAL));
      EXPECT_EQ(found ? found->recNum : 0UL, wanted) << text;
    }
  };
  run({2, 3});
  run({3, 2});
  run({3, 3});
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// An "equal to" look-up whose range the index's keys prove passes over a
// record whose key holds less than its field: bytes that are no whole
// characters cut a text short of the key's room.
TEST(LookUps, EqualToPassesOverAFieldItsKeyCutShort) {
  ITesting::clearShownMessages();
  DataDir dir;
  const unsigned long type = DefineType(dir, "Named", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
  OpenIndex(dir, "BYNAME", type, {2});
  auto add = [&](const std::string& name) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString value(name.c_str());
    rec->setField(2, value);
    EXPECT_EQ(rec->save(), RC_OK);
    const unsigned long number = rec->recNum;
    delete rec;
    return number;
  };
  // Its key keeps "Smith": the cut steps back over the bytes that would
  // continue a character.
  add("Smith\xC3" + std::string(20, '\x80'));
  add("Smith\xC3\xA9");
  const unsigned long smith = add("Smith");
  for (const char* text : {"smith", "Smith", "SMITH"}) {
    std::unique_ptr<KLVItem> found(FindRecGivenFieldData(type, 2, text, SEARCH_EQUAL));
    EXPECT_EQ(found ? found->recNum : 0UL, smith) << text;
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// The start key of a walk whose range is one text at the start of the
// index's first field, taken from that range, is the key its values pack to:
// texts short of the key's cut, at it, past it, and with characters across it.
TEST(LookUps, StartKeyOfAPrefixRangeIsThePackedKey) {
  ITesting::clearShownMessages();
  DataDir dir;
  const unsigned long type = DefineType(dir, "Ranked", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"},
                                                        {FIELD_TYPE_INT, "Rank"}});
  OpenIndex(dir, "BYNAME", type, {2, 3});
  const std::string q20(20, 'q'), q21(21, 'q'), q22(22, 'q'), eAcute = "\xC3\xA9";
  const std::string texts[] = {"a",          "Smith",      "sm",        q22,       q22 + "zz", q21 + eAcute,
                               q20 + eAcute, "x\xC3\x80\x80", "caf" + eAcute, q20 + "\xF0\x9F\x98\x80"};
  INDEX_TAG& tag = dir.db->indexTags[1];
  for (int cmd : {SEARCH_EQUAL, SEARCH_STARTS_WITH})
    for (const std::string& text : texts) {
      SCOPED_TRACE(text + " by " + std::to_string(cmd));
      KLVItemSearch search(0, type, "", nullptr, 0);
      search.addFieldMatch(type, 2, cmd, text.c_str(), 0);
      ASSERT_EQ(search.setBestIndex(nullptr), RC_OK);
      ASSERT_EQ(search.indexNum, 2);
      ASSERT_NE(search.prefixRange.fields, nullptr);
      INDEX_ENTRY_E fromRange{}, packed{};
      EXPECT_EQ(tag.keyFn(0, INDEXCMD_STARTKEY, dir.db, &tag, nullptr, &fromRange, nullptr, &search, 0), RC_OK);
      search.prefixRange.fields = nullptr;
      EXPECT_EQ(tag.keyFn(0, INDEXCMD_STARTKEY, dir.db, &tag, nullptr, &packed, nullptr, &search, 0), RC_OK);
      EXPECT_EQ(std::memcmp(fromRange.entryBytes, packed.entryBytes, ITEM_INDEX_ENTRY_LEN), 0);
    }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}
