// Free text and text conditions tested on the stored bytes before a record is
// decoded: the walk finds exactly the records, in the order, that the decoded
// test alone finds, and decodes fewer of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "counting_search.h"
#include "datadir_fixture.h"
#include "klvint.h"
#include "klvitemsearch.h"
#include "klvstoredtext.h"

namespace {

using itemstest::CountingSearch;
using itemstest::DataDir;
using itemstest::DecodedSearch;

TEST(StoredText, BytesContainNoCase) {
  struct Case {
    const char* bytes;
    size_t length;
    const char* text;
    bool expected;
  } cases[] = {
      {"Garden needle", 13, "NEEDLE", true},
      {"GARDEN NEEDLE", 13, "needle", true},
      {"NeEdLe", 6, "nEeDlE", true},
      {"needl", 5, "needle", false},            // shorter than the text
      {"nee\0dle", 7, "needle", false},         // a zero byte between
      {"x\0needle\0", 9, "needle", true},       // after a zero byte
      {"\xC3\x89t\xC3\xA9", 5, "\xC3\xA9t", false},   // only a to z ignore case: É is not é
      {"\xC3\xA9t\xC3\xA9", 5, "\xC3\xA9T", true},
      {"[needle]", 8, "{NEEDLE}", false},       // [ and { are no letters
      {"`home", 5, "@HOME", false},             // ` and @ differ as a and A do, but are no letters
      {"x@Home", 6, "@home", true},
      {"abc", 3, "", true},
      {"", 0, "a", false},
      {"aaab", 4, "aab", true},                 // a false start before the match
  };
  for (const Case& c : cases)
    EXPECT_EQ(BytesContainNoCase(reinterpret_cast<const unsigned char*>(c.bytes), c.length, c.text), c.expected)
        << c.text << " in " << std::string(c.bytes, c.length);
}

// The rule, byte by byte: each character of text equals the byte's upper case
// (a to z only).
bool ContainsByRule(const std::string& bytes, const std::string& text) {
  auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : int(c); };
  for (size_t at = 0; at + text.size() <= bytes.size(); ++at) {
    size_t i = 0;
    while (i < text.size() && upper(static_cast<unsigned char>(bytes[at + i])) == upper(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return true;
  }
  return text.empty();
}

// Long bytes are tested many starts at a time: a match or a near match at
// every place (the ends of a run of starts among them), bytes of every length
// around those runs, and characters that differ from a letter in bit 0x20 only.
TEST(StoredText, BytesContainNoCaseAtEveryPlace) {
  const std::vector<std::string> texts = {"a", "@", "Ab", "a@", "@a", "77@", "xYz", "needle", "@`[{", "\xC1\xE1" "a",
                                          "abcdefghijklmnopqrstuvwxyz0123456789"};
  const char filler[] = {'q', 'Q', '`', '@', '[', '{', '\0', '\xE1', '\xC1', '7'};
  long matches = 0, tried = 0;
  for (const std::string& text : texts) {
    for (size_t length = 0; length <= 80; ++length) {
      for (size_t place = 0; place + text.size() <= length; place += 3) {
        for (int variant = 0; variant < 4; ++variant) {
          std::string bytes;
          for (size_t k = 0; k < length; ++k) bytes.push_back(filler[(k * 7 + length + size_t(variant)) % sizeof filler]);
          std::string put = text;
          for (size_t k = 0; k < put.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(put[k]);
            const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
            if (variant & 1 && letter) put[k] = char(c ^ 0x20);   // the other case
            if (variant == 2 && k == put.size() / 2) put[k] = char(c ^ 0x20);   // a letter's other case, or no match
            if (variant == 3 && k + 1 == put.size()) put[k] = char(c + 1);       // a near match, last byte wrong
          }
          bytes.replace(place, put.size(), put);
          const bool expected = ContainsByRule(bytes, text);
          matches += expected;
          ++tried;
          ASSERT_EQ(BytesContainNoCase(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text), expected)
              << "text " << text << " length " << length << " at " << place << " variant " << variant;
        }
      }
    }
  }
  // Both answers were asked for, many times.
  EXPECT_GT(matches, tried / 4);
  EXPECT_LT(matches, tried);
}

enum : unsigned long { fTitle = 2, fBody = 3, fCount = 4 };

struct Note {
  const char* title;
  const char* body;
  int count;
  bool deleted;
};

// Notes (title, body, count) beside the records of the new data directory.
class StoredTextWalk : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir = new DataDir;
    note = itemstest::DefineType(*dir, "Note",
                                 {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Title"}, {FIELD_TYPE_STRING, "Body"},
                                  {FIELD_TYPE_INT, "Count"}});
    const Note notes[] = {
        {"Garden needle", "", 1, false},          // in the title
        {"River", "a NEEDLE here", 2, false},     // in the body, other case
        {"Stone", "nothing", 3, false},
        {"Meadow nee", "dle below", 4, false},    // split over two fields
        {"Counted", "", 0x4C444545, false},       // the bytes EEDL in the count only
        {"Gone needle", "gone", 5, true},         // deleted
        {"Winter", "N\xC3\xA9" "edle", 6, false},   // an accented letter inside
        {"\xC3\x86r\xC3\xB8 NeEdLe", "", 7, false},   // after UTF-8 text
        {"smith", "jones", 8, false},
        {"Smithson", "needle", 9, false},
        {"Lantern", "xsmith", 10, false},
    };
    for (const Note& n : notes) {
      KLVItem* rec = dir->def(note)->getItem(newItem, nullptr, nullptr, 0, 0);
      KLVString title(n.title), body(n.body);
      KLVInt count(n.count, 32, 1, 0);
      rec->setField(fTitle, title);
      rec->setField(fBody, body);
      rec->setField(fCount, count);
      ASSERT_EQ(rec->save(), RC_OK);
      if (n.deleted) {
        ASSERT_EQ(rec->deleteAndSave(), RC_OK);
      }
      delete rec;
    }
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  // The record numbers of a walk from first to next (or last to previous).
  static std::vector<unsigned long> walk(KLVItemSearch& search, unsigned long type, bool backwards = false) {
    std::vector<unsigned long> found;
    KLVItemDef* def = dir->def(type);
    for (KLVItem* rec = def->getItem(backwards ? lastItem : firstItem, nullptr, &search, 1, 0); rec;
         rec = def->getItem(backwards ? prevItem : nextItem, rec, &search, 1, 0))
      found.push_back(rec->recNum);
    return found;
  }
  static std::vector<std::string> titles(const std::vector<unsigned long>& recs) {
    std::vector<std::string> out;
    for (unsigned long n : recs) {
      KLVItem* rec = dir->def(note)->getItem(n, nullptr, 0, 0);
      out.push_back(rec ? rec->getField(fTitle, 0, 0).std() : "?");
      delete rec;
    }
    return out;
  }

  static inline DataDir* dir = nullptr;
  static inline unsigned long note = 0;
};

struct Cond {
  unsigned long recType;   // 0: any record; 1: the notes' type
  unsigned long field;
  int cmd;
  const char* value;
};

struct WalkCase {
  const char* what;
  bool ofType;             // the search has the notes' type (else every record)
  const char* text;        // the free text
  std::vector<Cond> all;
  std::vector<std::string> expected;   // titles in order (searches of the notes' type)
  bool fewerDecoded;       // the stored test spares decoding
};

TEST_F(StoredTextWalk, FindsWhatTheDecodedTestFinds) {
  const WalkCase cases[] = {
      {"free text in either field, any case", true, "needle", {},
       {"Garden needle", "River", "\xC3\x86r\xC3\xB8 NeEdLe", "Smithson"}, true},
      {"free text in upper case", true, "NEEDLE", {},
       {"Garden needle", "River", "\xC3\x86r\xC3\xB8 NeEdLe", "Smithson"}, true},
      {"bytes of a number field are no text", true, "eedl", {},
       {"Garden needle", "River", "\xC3\x86r\xC3\xB8 NeEdLe", "Smithson"}, true},
      {"accented letter compared as it is", true, "n\xC3\xA9" "e", {}, {"Winter"}, true},
      {"accented letter in another case", true, "N\xC3\x89" "E", {}, {}, true},
      {"nothing holds it", true, "zebra", {}, {}, true},
      {"starts with on the title", true, "", {{1, fTitle, SEARCH_STARTS_WITH, "SMITH"}}, {"smith", "Smithson"}, true},
      {"equal to on the title", true, "", {{1, fTitle, SEARCH_EQUAL, "smith"}}, {"smith"}, true},
      {"contains on the body", true, "", {{1, fBody, SEARCH_CONTAINS, "smith"}}, {"Lantern"}, true},
      {"free text and a condition", true, "needle", {{1, fTitle, SEARCH_STARTS_WITH, "smi"}}, {"Smithson"}, true},
      {"a text condition on any field", true, "", {{0, 0, SEARCH_EQUAL, "jones"}}, {"smith"}, true},
      {"a number condition is not tested on bytes", true, "", {{1, fCount, SEARCH_EQUAL, "3"}}, {"Stone"}, false},
      {"greater than is not tested on bytes", true, "", {{1, fTitle, SEARCH_GREATER, "S"}}, {"Stone", "Winter", "\xC3\x86r\xC3\xB8 NeEdLe", "smith", "Smithson"}, false},
      // Over every record: definition, view and other system records are decoded
      // (their classes read their own way), notes are tested on their bytes.
      {"every record, the type's name", false, "note", {}, {}, true},
      {"every record, free text", false, "needle", {}, {}, true},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned long type = c.ofType ? note : 0;
    CountingSearch fast(0, type, c.text, nullptr, 0);
    DecodedSearch decoded(0, type, c.text, nullptr, 0);
    for (KLVItemSearch* s : {static_cast<KLVItemSearch*>(&fast), static_cast<KLVItemSearch*>(&decoded)}) {
      for (const Cond& k : c.all)
        ASSERT_EQ(s->addFieldMatch(k.recType ? note : 0, k.field, k.cmd, k.value, 0), 0);
      s->setBestIndex(nullptr);
    }
    const unsigned long walked = c.ofType ? note : GENERAL_ITEM_TYPE;
    const std::vector<unsigned long> found = walk(fast, walked);
    EXPECT_EQ(found, walk(decoded, walked));
    if (c.ofType) {
      EXPECT_EQ(titles(found), c.expected);
    }
    else EXPECT_FALSE(found.empty());
    EXPECT_EQ(fast.reads, decoded.reads);
    if (c.fewerDecoded) {
      EXPECT_LT(fast.decoded, decoded.decoded);
    }
    else EXPECT_EQ(fast.decoded, decoded.decoded);
    // Backwards the same records, the other way round.
    std::vector<unsigned long> back = walk(fast, walked, true);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, found);
  }
}

// A search kept between walks follows a text changed in between.
TEST_F(StoredTextWalk, ChangedTextIsTestedAfresh) {
  CountingSearch search(0, note, "stone", nullptr, 0);
  search.setBestIndex(nullptr);
  EXPECT_EQ(titles(walk(search, note)), std::vector<std::string>{"Stone"});
  search.anyText = "LANTERN";
  EXPECT_EQ(titles(walk(search, note)), std::vector<std::string>{"Lantern"});
  search.anyText = "";
  EXPECT_EQ(walk(search, note).size(), 10u);
}

}  // namespace
