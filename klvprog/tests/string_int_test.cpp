#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "klvcmdline.h"
#include "klvtypes.h"
#include "types_reports.h"

namespace {
using Args = std::vector<std::pair<std::string, char>>;

// Every argument of the list with its terminator, until getArgument gives 0.
Args allArguments(const KLVString& list, const char* separators, char quote, const char** rest = nullptr) {
  Args out;
  const char* cursor = nullptr;
  KLVString arg;
  char terminator = '#';
  while (list.getArgument(cursor, arg, terminator, separators, quote) == 1) {
    out.emplace_back(arg.std(), terminator);
    if (out.size() > 20) break;   // a cursor that does not move
  }
  if (rest) *rest = cursor;
  return out;
}
}  // namespace

TEST(GetArgument, SplitsAsTheSteps) {
  struct Case { const char* list; const char* separators; char quote; Args want; };
  const Case cases[] = {
      {"\"a,b\",c", ",", '"', {{"a,b", ','}, {"c", '\0'}}},
      {"  x y", ",", '"', {{"x y", '\0'}}},                       // leading blanks go, inner stay
      {"a,b\r\n", ",\r\n", '"', {{"a", ','}, {"b", '\r'}}},         // CR LF is one separator
      {"a\r\nb", ",\r\n", '"', {{"a", '\r'}, {"b", '\0'}}},
      {"a\r\rb", ",\r\n", '"', {{"a", '\r'}, {"", '\r'}, {"b", '\0'}}},
      {"a\r\nb", ",\r", '"', {{"a", '\r'}, {"\nb", '\0'}}},         // without LF a CR stands alone
      {"a\rb", ",\n", '"', {{"a\rb", '\0'}}},
      {"\"a\"b,c", ",", '"', {{"ab", ','}, {"c", '\0'}}},           // quoted part and more
      {"\"abc", ",", '"', {{"abc", '\0'}}},                         // unclosed quote
      {"a,,b", ",", '"', {{"a", ','}, {"", ','}, {"b", '\0'}}},
      {"a,", ",", '"', {{"a", ','}}},
      {" a b", " ", '"', {{"", ' '}, {"a", ' '}, {"b", '\0'}}},     // a blank separator keeps blanks
      {"\"x\ty\"\tz", "\t", '"', {{"x\ty", '\t'}, {"z", '\0'}}},
      {"", ",", '"', {}},
      {"   ", ",", '"', {}},
  };
  for (const Case& c : cases) EXPECT_EQ(allArguments(c.list, c.separators, c.quote), c.want) << c.list;
}

TEST(GetArgument, UsedUpListLeavesTerminatorAndCursor) {
  KLVString list("a\r\n");
  const char* cursor = nullptr;
  KLVString arg;
  char terminator = 0;
  ASSERT_EQ(list.getArgument(cursor, arg, terminator, ",\r\n", '"'), 1);
  EXPECT_EQ(terminator, '\r');
  EXPECT_EQ(cursor, list.c_str() + 3);   // after the line feed
  terminator = 'T';
  arg = "stale";
  EXPECT_EQ(list.getArgument(cursor, arg, terminator, ",\r\n", '"'), 0);
  EXPECT_EQ(terminator, 'T');
  EXPECT_EQ(cursor, list.c_str() + 3);
  EXPECT_EQ(arg, "");
}

// A text set again and again (a record's field between reads and saves) is
// set in the room it has; every kind of text it can be set from gives the same.
TEST(KLVStringAssign, SetsInPlaceFromEveryKindOfText) {
  KLVString s("a text longer than the room a short string has in place");
  const char* room = s.c_str();
  s = "another text, shorter than that one";
  EXPECT_EQ(s.std(), "another text, shorter than that one");
  EXPECT_EQ(s.c_str(), room);
  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(s.std(), "");
  EXPECT_EQ(s.c_str(), room);
  s = "its own words";
  s = s.c_str() + 4;   // from its own characters
  EXPECT_EQ(s.std(), "own words");

  const std::string text = "from a standard string";
  const IString other("from another string object");
  const KLVString same("from one of its own kind");
  s = text;
  EXPECT_EQ(s.std(), text);
  s = std::string("moved in");
  EXPECT_EQ(s.std(), "moved in");
  s = std::string_view("a view of some text").substr(2, 4);
  EXPECT_EQ(s.std(), "view");
  s = other;
  EXPECT_EQ(s.std(), "from another string object");
  s = same;
  EXPECT_EQ(s.std(), "from one of its own kind");
}

TEST(KLVIntText, SetFromStringCases) {
  struct Case { int isSigned; const char* text; int result; int32_t value; const char* shown; };
  const Case cases[] = {
      {1, "-1,234", 1, -1234, "-1,234"},         // kept exactly as typed
      {1, "abc", 0, 0, "0"},
      {1, "", 0, 0, "0"},
      {1, "0", 1, 0, "0"},
      {1, "-0,0", 1, 0, "0"},
      {1, " 42 apples", 1, 42, " 42 apples"},
      {1, "3000000000", 1, INT32_MAX, "3000000000"},  // a 32-bit reader stops at the limit
      {0, "4,294,967,295", 1, -1, "4,294,967,295"},
      {0, "-5", 1, static_cast<int32_t>(4294967291u), "-5"},
      {0, "99999999999", 1, -1, "99999999999"},
  };
  for (const Case& c : cases) {
    KLVInt v(77, 32, c.isSigned, 0);
    EXPECT_EQ(v.setFromString(c.text), c.result) << c.text;
    EXPECT_EQ(v.value, c.value) << c.text;
    EXPECT_EQ(v.asString(), c.shown) << c.text;
  }
}

TEST(KLVIntText, DisplayTextFollowsTheValue) {
  KLVInt v(0, 32, 1, 0);
  ASSERT_EQ(v.setFromString("-1,234"), 1);
  EXPECT_EQ(v.asString(), "-1,234");
  v.value = -5;
  EXPECT_EQ(v.asString(), "-5");

  KLVInt u(-1, 32, 0, 0);
  EXPECT_EQ(u.asString(), "4294967295");
  KLVInt s(-1, 16, 1, 9);
  EXPECT_EQ(s.asString(), "-1");
  KLVInt copy(s);
  EXPECT_EQ(copy.text, "-1");
  EXPECT_EQ(copy.numBits, 16);
  EXPECT_EQ(copy.defaultValue, 9);

  // A new object shows "0" for value 0 without formatting.
  KLVInt zero(0, 8, 1, 0);
  EXPECT_EQ(zero.asString(), "0");
}

TEST(KLVIntText, CommasInLongTextsAreAllRemoved) {
  // Longer than any fixed working buffer: the number is still read whole.
  std::string text(300, ' ');
  text += "1,000";
  KLVInt v(0, 32, 1, 0);
  EXPECT_EQ(v.setFromString(text.c_str()), 1);
  EXPECT_EQ(v.value, 1000);
}

class BitArrayTest : public ::testing::Test {
protected:
  void SetUp() override { TypesReports::clear(); }
};

TEST_F(BitArrayTest, FourFlagsToAWord) {
  KLVBitArray bits(10, 0);
  EXPECT_EQ(bits.numWords, 3);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(bits.testFlag(n), 0);
  bits.setFlag(9);
  EXPECT_EQ(bits.words[2], 2u);
  EXPECT_EQ(bits.words[0] | bits.words[1], 0u);
  EXPECT_EQ(bits.testFlag(9), 1);
  EXPECT_EQ(bits.testFlag(8), 0);
  bits.setFlag(9, 0);
  EXPECT_EQ(bits.words[2], 0u);

  KLVBitArray set(10, 1);
  EXPECT_EQ(set.words[0], 0xFu);
  EXPECT_EQ(set.words[1], 0xFu);
  EXPECT_EQ(set.words[2], 0x3u);
  EXPECT_TRUE(TypesReports::texts().empty());
}

TEST_F(BitArrayTest, FlagOutsideTheArrayIsReported) {
  KLVBitArray bits(10, 0);
  for (int n : {-1, 10}) {
    TypesReports::clear();
    bits.setFlag(n);
    EXPECT_TRUE(TypesReports::oneReport("(ItemNum >= 0) && (ItemNum < numItems)", "klvtypes")) << n;
    TypesReports::clear();
    EXPECT_EQ(bits.testFlag(n), 0);
    EXPECT_EQ(TypesReports::texts().size(), 1u);
  }
  EXPECT_EQ(bits.words[0] | bits.words[1] | bits.words[2], 0u);
}
