// Searches: codes and action types by name prefix, the code combo box, and the
// contact search's index walks and record filter as a table of cases.
#include "fwfixture.h"
#include "klvcontsearch.h"

using namespace FwFixture;

namespace {
// Puts the standard set of files into the test's directory. The name searches and the combo box
// use it as it stands, while ContactSearchTest adds contacts of its own.
class SearchTest : public DataSetTest {
protected:
  void SetUp() override {
    DataSetTest::SetUp();
    writeStandardSet(dir.path());
  }
};

// A set of its own for the contact search:
//  1 Jo Smith of Smithson Ltd (code 1; a done call, an open meeting; phone,
//    Springfield address), 2 the business Smithson Ltd (code 3), 3 John Smyth
//    (a code beyond code.db), 4 Joan Smith (an open visit, an open meeting),
//  5 Ann Brown, inactive, id X9.
class ContactSearchTest : public SearchTest {
protected:
  void SetUp() override {
    SearchTest::SetUp();
    Individual jo{"C1", "", "Jo", "", "Smith", "", "", {}, "Smithson Ltd", "", "", ""};
    jo.a.codes = {{1, ""}};
    // The first value marks an action as done, the second is its type. Jo's call is done, so her
    // open action is number 2, which the expected pairs below rely on.
    jo.a.actions = {{1, 1, 1, kDay1, 1, "ann", "", ""}, {0, 3, 1, kDay2, 1, "ann", "", ""}};
    jo.a.phones = {{1, "555-0100", ""}};
    jo.a.addresses = {{2, 1, "12 Main St", "Springfield", "IL", "62701", ""}};
    Business smithson{"B2", "Smithson Ltd", "", {}};
    smithson.a.codes = {{3, ""}};
    Individual smyth{"C3", "", "John", "", "Smyth", "", "", {}, "", "", "", ""};
    // No such record exists in code.db, so a search by code name has to pass over this contact
    // without an error.
    smyth.a.codes = {{60000, ""}};
    Individual joan{"C4", "", "Joan", "", "Smith", "", "", {}, "", "", "", ""};
    joan.a.actions = {{0, 5, 1, kDay1, 1, "bob", "", ""}, {0, 3, 1, kDay3, 1, "ann", "", ""}};
    Individual brown{"X9", "", "Ann", "", "Brown", "", "", {}, "", "", "", ""};
    // Record numbers follow the order of this list from 1 on, and they are what the tests expect
    // as results.
    writeContacts(dir.path(), {{0, 1, body(jo)}, {0, 2, body(smithson)}, {0, 1, body(smyth)}, {0, 1, body(joan)},
                               {RECFLAG_INACTIVE, 1, body(brown)}});
    // Made after the files are written and dropped before the base is torn down; found() reads its
    // records through it.
    proto = std::make_unique<AIndividualContact>();
  }
  void TearDown() override {
    proto.reset();
    SearchTest::TearDown();
  }
  // The contacts a search walks, each with its matched action.
  std::vector<std::pair<unsigned long, uint32_t>> found(AContactSearch& search) {
    std::vector<std::pair<unsigned long, uint32_t>> out;
    KLVRec* r = proto->newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_PASSED, &search, 0);
    // The limit of 100 turns a walk that does not end into a failed comparison instead of a
    // hanging test.
    while (r && out.size() < 100) {
      out.push_back({r->recNum, static_cast<AContact*>(r)->matchedAction});
      // The next record is fetched before r is deleted, because r tells the walk where it stands.
      KLVRec* next = proto->newRec(DBCMD_NEXT, 0, r, DBFLAG_KEEP_PASSED, &search, 0);
      delete r;
      r = next;
    }
    // Frees the record still held when the limit ended the loop; after a full walk r is null and
    // this does nothing.
    delete r;
    return out;
  }
  std::unique_ptr<AIndividualContact> proto;
};
}  // namespace

TEST_F(SearchTest, NameSearchesWalkThePrefixCaseFolded) {
  ACode codes;
  AAction actions;
  // The expected numbers are in name order. A trailing blank counts, so "CLIENT " drops code 1,
  // and the star is an ordinary character: as a wildcard "c*" would bring codes 1 and 2 as well.
  // Empty text walks all the names.
  struct Case { KLVRec* through; const char* text; std::vector<unsigned long> expected; } cases[] = {
      {&codes, "cli", {1, 2}}, {&codes, "CLIENT ", {2}}, {&codes, "c*", {6}}, {&codes, "", {6, 1, 2, 5, 3}},
      {&actions, "cal", {1, 2}}, {&actions, "m", {3}}, {&actions, "z", {}}};
  for (const Case& c : cases) {
    std::unique_ptr<AFwNameSearch> search;
    // The address of the prototype decides which kind of search is built, since both are held as
    // KLVRec.
    if (c.through == &codes) search = std::make_unique<ACodeSearch>(1, c.text);
    else search = std::make_unique<AActionSearch>(1, c.text);
    EXPECT_EQ(walk(*c.through, search.get()), c.expected) << c.text;
    // A prefix gives the walk a key to stop at; without text it runs to the end of the index.
    EXPECT_EQ(search->hasStopKey(), c.text[0] != 0);
  }
}

TEST_F(SearchTest, ACodeNameLongerThanItsKeyRoomIsCutAndStaysIndexed) {
  // Replaces the standard code.db, so the index holds these two names and nothing else.
  writeFixed(dir.file("code.db"), 103, {named(0, std::string(40, 'k'), ""), named(0, "kz", "")});
  ACode codes;
  auto e = entries(ACode::table, 0);
  ASSERT_EQ(e.size(), 2u);
  // The text begins 4 bytes into the entry and has 32 bytes of room: 31 of the 40 characters and a
  // closing zero at offset 35.
  EXPECT_EQ(FwKeyText(e[0].data() + 4, 32), std::string(31, 'k'));
  EXPECT_EQ(e[0][4 + 31], 0);
  ACodeSearch search(1, "kkk");
  // The cut key still starts with kkk, so record 1 is found, and kz ends the walk.
  EXPECT_EQ(walk(codes, &search), (std::vector<unsigned long>{1}));
}

TEST_F(SearchTest, TheCodeComboBoxListsNamesWithTheirNumbers) {
  IFrameWindow frame(IResourceId(100), nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(300, 200)),
                     IFrameWindow::defaultStyle(), "Codes");
  KLVComboBox box(1, &frame, &frame, IRectangle(IPoint(10, 10), ISize(200, 100)), IComboBox::defaultStyle(), 0, 0, 0, 0,
                  0, 0);
  auto listed = [&box] {
    std::vector<std::pair<std::string, unsigned long>> out;
    // The handle of an entry is its code's record number, which lets the check below look for
    // Dormant as number 5.
    for (unsigned long i = 0; i < box.count(); ++i) out.push_back({box.itemText(i).std(), box.itemHandle(i)});
    return out;
  };
  ASSERT_EQ(FillCodeComboBox(0, &box), 0);
  auto all = listed();
  EXPECT_EQ(all.size(), 5u) << "the deleted code is not listed";
  EXPECT_NE(std::find(all.begin(), all.end(), std::pair<std::string, unsigned long>{"Dormant", 5}), all.end());
  // 0x8000 leaves out Dormant. The box is filled a second time and holds 4 entries, not 9, so
  // filling starts from an empty list.
  ASSERT_EQ(FillCodeComboBox(0x8000, &box), 0);
  auto active = listed();
  EXPECT_EQ(active.size(), 4u);
  EXPECT_EQ(std::find(active.begin(), active.end(), std::pair<std::string, unsigned long>{"Dormant", 5}), active.end());
  EXPECT_TRUE(std::is_sorted(active.begin(), active.end(), [](auto& a, auto& b) {
    return FwCompareText(a.first.c_str(), b.first.c_str()) < 0;
  }));
}

TEST_F(ContactSearchTest, WalksAndFiltersAsTheCriteriaSay) {
  using Found = std::vector<std::pair<unsigned long, uint32_t>>;
  struct Case {
    const char* what;
    std::function<std::unique_ptr<AContactSearch>()> make;
    Found expected;
  };
  // The selector picks what the text is compared with; the cases use 1 for the id, 2 for the name
  // and 3 for the code name.
  auto quick = [](const char* text, int selector, int single) {
    // Captures by value, because the returned function runs after the helper's parameters are
    // gone.
    return [=] { return std::make_unique<AContactSearch>(text, selector, single); };
  };
  // Starts from a search without text over the given index and lets the case set just the fields
  // it is about.
  auto criteria = [](int index, std::function<void(AContactSearch&)> set) {
    return [=] {
      auto s = std::make_unique<AContactSearch>(index, "", "", "");
      set(*s);
      return s;
    };
  };
  // Goes through the constructor for actions. A date of 0 leaves that end open, as an empty type
  // or user does for its field.
  auto actions = [](const char* type, const char* user, int open, unsigned from, unsigned to) {
    return [=] { return std::make_unique<AContactSearch>(type, user, open, KLVDate(static_cast<unsigned short>(from)), KLVDate(static_cast<unsigned short>(to))); };
  };
  // Each pair is a contact and its matched action, 0 when the search does not look at actions. In
  // the case without single listing Jo comes twice, the second time for Smithson Ltd. Smith and
  // Smyth share the Soundex code S530. Open actions come by type: both meetings, type 3, before
  // Joan's visit, type 5, so she is listed twice.
  Case cases[] = {
      {"single listing: Jo Smith once, through its L entry", quick("Smith", 2, 1), {{1, 0}, {4, 0}, {2, 0}}},
      {"without it: once per Match entry", criteria(6, [](AContactSearch& s) { s.nameText = "Smith"; }),
       {{1, 0}, {4, 0}, {2, 0}, {1, 0}}},
      {"the Name index holds key names only", quick("smith", 2, 0), {{1, 0}, {4, 0}, {2, 0}}},
      {"Soundex of Smith finds Smyth too", quick("?Smith", 2, 0), {{1, 0}, {3, 0}, {4, 0}}},
      {"id", quick("X", 1, 0), {{5, 0}}},
      {"inactive skipped", criteria(1, [](AContactSearch& s) { s.idText = "X"; s.options = SEARCH_SKIP_INACTIVE; }), {}},
      {"code name cli: codes 1 and 2; a code beyond code.db is no member", quick("cli", 3, 0), {{1, 0}}},
      {"kind 2", criteria(0, [](AContactSearch& s) { s.kind = 2; }), {{2, 0}}},
      {"kind 3 is any kind", criteria(0, [](AContactSearch& s) { s.kind = 3; }),
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {"phone", criteria(0, [](AContactSearch& s) { s.phoneText = "555-01"; }), {{1, 0}}},
      {"city and state", criteria(0, [](AContactSearch& s) { s.cityText = "spring*"; s.stateText = "IL"; }), {{1, 0}}},
      {"no address, no match", criteria(0, [](AContactSearch& s) { s.zipText = "9"; }), {}},
      {"open actions of every type, each entry's own action", actions("", "", 1, 0, 0), {{1, 2}, {4, 2}, {4, 1}}},
      {"meetings from a date: the date bounds the end type", actions("Meet", "", 0, kDay3, 0), {{4, 2}}},
      {"by user", actions("", "bob", 0, 0, 0), {{4, 1}}},
      {"a type text that names no type", actions("zz", "", 0, 0, 0), {}},
  };
  for (const Case& c : cases) {
    auto search = c.make();
    EXPECT_EQ(found(*search), c.expected) << c.what;
  }
  // The code beyond code.db was passed over without a message.
  EXPECT_TRUE(messages().empty());
}

TEST_F(ContactSearchTest, OverRecordOrderTheFilterTakesTheFirstPassingAction) {
  // Index 0 walks the contacts by record number, so each comes at most once. Jo's first action is
  // done, hence 2; Joan's first is open, hence 1, and her second is not reported.
  AContactSearch s(0, "", "", "");
  s.openActions = 1;
  EXPECT_EQ(found(s), (std::vector<std::pair<unsigned long, uint32_t>>{{1, 2}, {4, 1}}));
  AContactSearch range("", "", 0, KLVDate(static_cast<unsigned short>(kDay2)), KLVDate(static_cast<unsigned short>(kDay2)));
  // Without a type text the range runs over the types from 1 to 5.
  EXPECT_EQ(range.actionFrom, 1);
  EXPECT_EQ(range.actionTo, 5);
  EXPECT_EQ(range.hasStopKey(), 1);
  AContactSearch none("zz", "", 0, KLVDate(0), KLVDate(0));
  // A range whose start lies above its end holds no type, so nothing can match it.
  EXPECT_EQ(none.actionFrom, 65535);
  EXPECT_EQ(none.actionTo, 0);
  EXPECT_EQ(none.hasStopKey(), 0);
}
