// The key routines of contact.db, code.db, action.db and link.db: entries built
// from the fixture against entries written by hand, the order of entries in the
// rebuilt index files, and the commands of each routine as a table.
#include "fwfixture.h"
#include "klvcontsearch.h"

using namespace FwFixture;

namespace {
// An entry written by hand: the slot offset, then the key bytes placed at their offsets.
struct Hand {
  unsigned int length;
  Bytes b;
  // The bytes start out as zeros, so whatever a test does not place must be zero in the routine's
  // entry too. The slot goes into the first four bytes.
  explicit Hand(unsigned int len, uint32_t slot) : length(len), b(len, 0) { put32(0, slot); }
  // Offsets here count from the start of the key, so 4 is added to step over the leading slot. The
  // text gets no terminator of its own; the zero fill supplies it.
  Hand& text(unsigned at, const std::string& s) {
    std::copy(s.begin(), s.end(), b.begin() + 4 + at);
    return *this;
  }
  Hand& byte(unsigned at, unsigned char v) {
    b[4 + at] = v;
    return *this;
  }
  // Low byte first: 700 is stored as 0xBC, then 0x02.
  Hand& u16(unsigned at, unsigned v) { return byte(at, v & 0xFF).byte(at + 1, v >> 8 & 0xFF); }
  // Unlike the other setters this takes an offset into the whole entry, slot included, and writes
  // the low byte first.
  Hand& put32(unsigned at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    return *this;
  }
  // The slot again, inside the key. In a 96-byte entry slot(88, s) fills bytes 92 to 95, the last
  // four.
  Hand& slot(unsigned at, uint32_t v) { return put32(4 + at, v); }
};

// Runs the key routines over the standard set, either directly for one contact through key() or by
// reading back the rebuilt index through order().
class KeysTest : public DataSetTest {
protected:
  void SetUp() override {
    DataSetTest::SetUp();
    writeStandardSet(dir.path());
    proto = std::make_unique<AIndividualContact>();
  }
  void TearDown() override {
    proto.reset();
    DataSetTest::TearDown();
  }
  // Key k of index i (0-based) of a contact, or the routine's result as text.
  Bytes key(unsigned long recNum, int i, int k = 1) {
    auto c = get<AContact>(*proto, recNum);
    INDEX_TAG& tag = AContact::table->indexTags[i];
    INDEX_ENTRY_E e;
    // The fill makes a byte the routine fails to write show up as 0xAA against the zeros of a Hand
    // entry.
    std::memset(&e, 0xAA, sizeof e);
    int rc = tag.keyFn(0, INDEXCMD_BUILDKEY, AContact::table, &tag, c.get(), &e, nullptr, nullptr, k);
    // A one-byte result can't be mistaken for an entry: 'N' means the contact has no key k, '?'
    // any other return code.
    if (rc != 0) return Bytes{static_cast<unsigned char>(rc == FW_NO_KEY ? 'N' : '?')};
    EXPECT_EQ(e.blockOffset, 0u);
    EXPECT_EQ(e.position, 0);
    return Bytes(e.entryBytes, e.entryBytes + tag.entryLen);
  }
  // Record numbers of the entries of index i in index order.
  std::vector<unsigned long> order(int i) {
    std::vector<unsigned long> out;
    // Contact slots are 10 bytes each after the first 4 bytes of the file, so slot 4 is record 1,
    // 14 is record 2 and 24 is record 3.
    for (const Bytes& e : entries(AContact::table, i)) out.push_back((IndexGet32(e.data()) - 4) / 10 + 1);
    return out;
  }
  std::unique_ptr<AIndividualContact> proto;
};
}  // namespace

TEST_F(KeysTest, ContactEntriesEqualTheEntriesWrittenByHand) {
  const uint32_t s1 = contactSlot(1), s2 = contactSlot(2);
  EXPECT_EQ(key(1, 0), Hand(20, s1).text(0, "C001").slot(12, s1).b);
  EXPECT_EQ(key(1, 1), Hand(96, s1).text(0, "Smith").text(81, "Jo").slot(88, s1).b);
  EXPECT_EQ(key(2, 1), Hand(96, s2).text(0, "Acme Tools").slot(88, s2).b);
  // The two bytes of the code come first, so the names sit 2 further on than in index 1: the first
  // name at 83 instead of 81.
  EXPECT_EQ(key(1, 2, 2), Hand(96, s1).u16(0, 3).text(2, "Smith").text(83, "Jo").slot(88, s1).b);
  // Contact 1 has two codes, hence no third key. In the same way its three actions leave key 4 of
  // index 3 empty.
  EXPECT_EQ(key(1, 2, 3), Bytes{'N'});
  EXPECT_EQ(key(1, 3, 2), Hand(16, s1).u16(0, 3).u16(2, kDay2).u16(4, 700).u16(6, 2).slot(8, s1).b);
  EXPECT_EQ(key(1, 3, 4), Bytes{'N'});
  EXPECT_EQ(key(1, 4), Hand(16, s1).text(0, "S53 ").slot(8, s1).b);
  EXPECT_EQ(key(7, 4), Hand(16, contactSlot(7)).text(0, "    ").slot(8, contactSlot(7)).b);
  // Match: "L" for an individual's own name, "b" for its business, "B" for a business.
  EXPECT_EQ(key(1, 5, 1), Hand(96, s1).text(0, "Smith").text(81, "Jo").byte(86, 'L').slot(88, s1).b);
  EXPECT_EQ(key(1, 5, 2), Hand(96, s1).text(0, "Acme Tools").byte(86, 'b').slot(88, s1).b);
  EXPECT_EQ(key(1, 5, 3), Bytes{'N'});
  EXPECT_EQ(key(2, 5, 1), Hand(96, s2).text(0, "Acme Tools").byte(86, 'B').slot(88, s2).b);
  EXPECT_EQ(key(2, 5, 2), Bytes{'N'});
  EXPECT_EQ(key(3, 5, 2), Bytes{'N'}) << "no business name, no second key";
}

TEST_F(KeysTest, OverLongTextsAreCutInTheKeyAndStayIndexed) {
  const uint32_t s6 = contactSlot(6);
  EXPECT_EQ(key(6, 0), Hand(20, s6).text(0, "ID-01234567").slot(12, s6).b) << "11 characters and the zero byte";
  // The last name takes bytes 0 to 79 and byte 80 stays zero, which is why the first name starts
  // at 81.
  EXPECT_EQ(key(6, 1), Hand(96, s6).text(0, std::string(80, 'L')).text(81, "Maxi").slot(88, s6).b);
  // Indexes 2 and 3 are left out because contact 6 has no entry in them, as the orders in the next
  // test show.
  for (int i : {0, 1, 4, 5}) {
    auto o = order(i);
    EXPECT_NE(std::find(o.begin(), o.end(), 6u), o.end()) << "index " << i;
  }
}

TEST_F(KeysTest, RebuiltIndexesHoldEveryKeyInTheirOrder) {
  // Deleted record 4 aside, every contact once; equal names by first-name
  // prefix (Jo before Joan).
  EXPECT_EQ(order(0), (std::vector<unsigned long>{2, 1, 3, 7, 8, 6, 5}));
  EXPECT_EQ(order(1), (std::vector<unsigned long>{7, 2, 6, 5, 1, 8, 3}));
  // A contact appears once for each code it has, so contact 1 is listed twice with contact 2
  // between.
  EXPECT_EQ(order(2), (std::vector<unsigned long>{1, 2, 1}));
  EXPECT_EQ(order(3), (std::vector<unsigned long>{1, 3, 1, 1}));
  EXPECT_EQ(order(4).front(), 7u) << "four blanks sort first";
  // Contact 1 appears under its business name and again under its own name, which makes eight
  // entries for seven contacts.
  EXPECT_EQ(order(5), (std::vector<unsigned long>{7, 2, 1, 6, 5, 1, 8, 3}));
  // The 4 steps over the slot to the mark at key offset 86. Both entries hold "Acme Tools", and
  // contact 1 has the lower slot yet comes second, so the mark is compared before the slot: 'B' is
  // 66, 'b' is 98.
  EXPECT_EQ(entries(AContact::table, 5)[1][4 + 86], 'B');
  EXPECT_EQ(entries(AContact::table, 5)[2][4 + 86], 'b');
}

TEST_F(KeysTest, CompareTakesTextsCaseFoldedThenSlots) {
  INDEX_TAG& name = AContact::table->indexTags[1];
  auto entry = [](const Hand& h) {
    INDEX_ENTRY_E e{};
    std::copy(h.b.begin(), h.b.end(), e.entryBytes);
    return e;
  };
  // With flags 0 equal texts are decided by the slot, so 24 comes after 14; with flags 1 the slot
  // is ignored and the two are equal. The last two cases would turn round without folding: '_' is
  // 95, between 'A' at 65 and 'a' at 97, and 'Z' at 90 is below 'a'.
  struct Case {
    Hand a, b;
    int flags, expected;
  } cases[] = {
      {Hand(96, 4).text(0, "smith").text(81, "Joan").slot(88, 4), Hand(96, 14).text(0, "SMITH").text(81, "John").slot(88, 14), 0, FW_FIRST_BEFORE},
      {Hand(96, 24).text(0, "Smith").text(81, "John").slot(88, 24), Hand(96, 14).text(0, "Smith").text(81, "John").slot(88, 14), 0, FW_FIRST_AFTER},
      {Hand(96, 24).text(0, "Smith").text(81, "John").slot(88, 24), Hand(96, 14).text(0, "Smith").text(81, "John").slot(88, 14), 1, FW_EQUAL},
      {Hand(96, 4).text(0, "Smith_"), Hand(96, 4).text(0, "SmithA"), 0, FW_FIRST_BEFORE},   // letters fold down
      {Hand(96, 4).text(0, "Zeta"), Hand(96, 4).text(0, "alpha"), 0, FW_FIRST_AFTER},
  };
  for (const Case& c : cases) {
    INDEX_ENTRY_E a = entry(c.a), b = entry(c.b);
    EXPECT_EQ(name.keyFn(c.flags, INDEXCMD_COMPARE, AContact::table, &name, nullptr, &a, &b, nullptr, 0), c.expected)
        << &c - cases;
  }
  INDEX_ENTRY_E a{};
  // A command number the routine does not know must come back as an error, not as a comparison
  // result.
  EXPECT_EQ(name.keyFn(0, 310, AContact::table, &name, nullptr, &a, &a, nullptr, 0), RC_UNKNOWN_COMMAND);
}

TEST_F(KeysTest, RangesOfTheCodeAndActionIndexes) {
  INDEX_TAG& code = AContact::table->indexTags[2];
  INDEX_TAG& action = AContact::table->indexTags[3];
  AContactSearch s(3, "", "", "");
  auto run = [&](INDEX_TAG& tag, int command, const Hand& h) {
    INDEX_ENTRY_E e{};
    std::copy(h.b.begin(), h.b.end(), e.entryBytes);
    return tag.keyFn(0, command, AContact::table, &tag, nullptr, &e, nullptr, &s, 0);
  };
  // Code range 5 to 0: starts at 5 and never ends early.
  s.codeFrom = 5;
  s.codeTo = 0;
  INDEX_ENTRY_E start{};
  ASSERT_EQ(code.keyFn(0, INDEXCMD_STARTKEY, AContact::table, &code, nullptr, &start, nullptr, &s, 0), 0);
  EXPECT_EQ(FwGet16(start.entryBytes + 4), 5u);
  // Slot 0 lies below every real slot, which start at 4, so the start key sorts ahead of the first
  // entry with code 5.
  EXPECT_EQ(IndexGet32(start.entryBytes), 0u);
  EXPECT_EQ(run(code, INDEXCMD_INRANGE, Hand(96, 4).u16(0, 4)), FW_FIRST_BEFORE);
  EXPECT_EQ(run(code, INDEXCMD_INRANGE, Hand(96, 4).u16(0, 60000)), 0);
  EXPECT_EQ(run(code, INDEXCMD_STOPKEY, Hand(96, 4).u16(0, 60000)), 0);
  // Without a lower code there is no place to start from, and the routine reports that instead of
  // building a key.
  s.codeFrom = 0;
  EXPECT_EQ(code.keyFn(0, INDEXCMD_STARTKEY, AContact::table, &code, nullptr, &start, nullptr, &s, 0), RC_NO_START_KEY);
  // Action types 3 to 5 with dates: the dates bound only the end types.
  s.actionFrom = 3;
  s.actionTo = 5;
  s.fromDate.code = kDay2;
  s.toDate.code = kDay2;
  // Type 3 is held only to the from date and type 5 only to the to date, so type 3 on kDay3 and
  // type 5 on kDay1 are both in range. An entry ahead of the range is out of range but does not
  // stop the walk: type 3 on kDay1 gives FW_FIRST_BEFORE for INRANGE and 0 for STOPKEY.
  struct Case { unsigned type, date; int command, expected; } cases[] = {
      {2, kDay2, INDEXCMD_INRANGE, FW_FIRST_BEFORE}, {3, kDay1, INDEXCMD_INRANGE, FW_FIRST_BEFORE},
      {3, kDay3, INDEXCMD_INRANGE, 0},               {4, kDay1, INDEXCMD_INRANGE, 0},
      {4, kDay3, INDEXCMD_INRANGE, 0},               {5, kDay1, INDEXCMD_INRANGE, 0},
      {5, kDay3, INDEXCMD_INRANGE, FW_FIRST_AFTER},  {6, kDay1, INDEXCMD_INRANGE, FW_FIRST_AFTER},
      {3, kDay1, INDEXCMD_STOPKEY, 0},               {5, kDay3, INDEXCMD_STOPKEY, FW_FIRST_AFTER},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(action, c.command, Hand(16, 4).u16(0, c.type).u16(2, c.date)), c.expected) << &c - cases;
  ASSERT_EQ(action.keyFn(0, INDEXCMD_STARTKEY, AContact::table, &action, nullptr, &start, nullptr, &s, 0), 0);
  // The entry still holds the code start key built above, so this also shows that the routine
  // overwrites all 16 bytes.
  EXPECT_EQ(Bytes(start.entryBytes, start.entryBytes + 16), Hand(16, 0).u16(0, 3).u16(2, kDay2).u16(4, 1).b);
}

TEST_F(KeysTest, ALinkHasAnEntryUnderEachContact) {
  ALink link;
  auto l = entries(ALink::table, 0);
  // Link records are 116 bytes each after the first 4 bytes, which puts link 4 at 352.
  auto slot = [](unsigned long n) { return static_cast<uint32_t>(4 + (n - 1) * 116); };
  std::vector<Bytes> expected = {
      Hand(12, slot(4)).put32(4, static_cast<uint32_t>(-1)).slot(4, slot(4)).b,
  };
  // Under 1: links 1 and 2; under 2: link 4; under 3: 1 and 2; under 5: link 3,
  // whose two keys are one entry (the index keeps no duplicates); -1 sorts last.
  std::vector<std::pair<uint32_t, unsigned long>> got;
  // The contact number follows the slot in the entry. It is read unsigned, so -1 becomes
  // 0xFFFFFFFF.
  for (const Bytes& e : l) got.push_back({IndexGet32(e.data() + 4), (IndexGet32(e.data()) - 4) / 116 + 1});
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, unsigned long>>{
                     {1, 1}, {1, 2}, {2, 4}, {3, 1}, {3, 2}, {5, 3}, {0xFFFFFFFFu, 4}}));
  EXPECT_EQ(l.back(), expected[0]);
  // Contact 0 sets no limit and walks the whole index, so a link between two different contacts
  // turns up twice. Contact 7 has no links and gives an empty walk.
  struct Case { long contact; std::vector<unsigned long> links; } cases[] = {
      {1, {1, 2}}, {3, {1, 2}}, {5, {3}}, {-1, {4}}, {7, {}}, {0, {1, 2, 4, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    ALinkSearch search(1, c.contact);
    EXPECT_EQ(walk(link, &search), c.links) << c.contact;
  }
}
