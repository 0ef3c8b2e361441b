/*
 * Checks how ExpandString fills a text template whose directives in braces take their values from
 * an argument list, in order. One table pairs templates and arguments with the expected text and
 * the number of messages that unknown codes must raise. A parameterized test runs each row through
 * the helper expand, clearing the recorded messages before the call and counting them after it.
 * Separate tests cover default date formats, another operation code and long text without a width.
 */
#include <gtest/gtest.h>

#include <string>
#include "klvdate.h"
#include "klvexpand.h"
#include "testing.h"

namespace {
struct ExpandCase {
  const char* templ;
  KLVExpandArgs args;
  std::string expected;
  int unknownCodes;   // how many times message 1113 is shown
};

// GoogleTest finds this function through the argument's namespace, so it must stay beside
// ExpandCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << '"' << c.templ << '"'; }

std::string blanks(size_t n) { return std::string(n, ' '); }

std::string expand(const char* templ, const KLVExpandArgs& args) {
  // Starting with other text exposes a call that returns 0 without writing, even where the
  // expected result is empty.
  KLVString out("untouched");
  EXPECT_EQ(ExpandString(0, EXPAND_STRING, out, templ, args), 0);
  return out.std();
}

class ExpandTable : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTable, ExpandsAsTheDirectivesSay) {
  const ExpandCase& c = GetParam();
  // Recorded messages outlive a row, so those of earlier rows must go before this one is counted.
  ITesting::clearShownMessages();
  EXPECT_EQ(expand(c.templ, c.args), c.expected) << "template " << c.templ;
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(static_cast<int>(shown.size()), c.unknownCodes) << "template " << c.templ;
  for (const auto& m : shown) {
    EXPECT_EQ(m.text, IString("The text template contains an unknown directive."));
    EXPECT_TRUE(IMessageBox::Style(m.style).has(IMessageBox::errorIcon));
  }
}

// Widths count bytes, so W3 ends right after a two-byte letter in second place, and they stop at
// 255. An asterisk takes its number from the arguments, ahead of the value. M sets a width of 12
// itself, so W20 works after AM but not before it. INT8 and INT16 keep the low bits: 300 - 256 =
// 44 and 70000 - 65536 = 4464. An unknown letter ends the directive: {ASQ} writes x, then Q} as
// plain text. A missing argument, or one of another kind, writes nothing but the blanks of a given
// width.
INSTANTIATE_TEST_SUITE_P(
    Directives, ExpandTable,
    ::testing::Values(
        // Texts, widths, justification, case.
        ExpandCase{"{AS}", {"Smith"}, "Smith", 0},
        ExpandCase{"{ASW8JR}", {"Smith"}, "   Smith", 0},
        ExpandCase{"{ASW8JC}", {"Smith"}, " Smith  ", 0},
        ExpandCase{"{ASW8}", {"Smith"}, "Smith   ", 0},
        ExpandCase{"{ASW3}", {"Smith"}, "Smi", 0},
        ExpandCase{"{ASW4JR}", {"Monday"}, "Mond", 0},
        ExpandCase{"{ASCU}", {"Smith"}, "SMITH", 0},
        ExpandCase{"{ASCL}", {"SmItH"}, "smith", 0},
        ExpandCase{"{ASCU}", {"\xC3\xA9mile"}, "\xC3\xA9MILE", 0},
        ExpandCase{"{ASW3}", {"d\xC3\xA9" "f"}, "d\xC3\xA9", 0},
        ExpandCase{"Dear {AS}, {AS}.", {"Ann", "hello"}, "Dear Ann, hello.", 0},
        ExpandCase{"{AS \t W8\r\n JR}", {"Smith"}, "   Smith", 0},
        ExpandCase{"{ASW*JR}", {5, "ab"}, "   ab", 0},
        ExpandCase{"{ASW99999999999JR}", {"x"}, blanks(254) + "x", 0},
        // Padding.
        ExpandCase{"{AI W5 PB05}", {42}, "00042", 0},
        ExpandCase{"{ASW10PE.8}", {"abc"}, "abc.....  ", 0},
        ExpandCase{"{ASPB-8}", {"abc"}, "abc", 0},
        ExpandCase{"{ASW9PB-*}", {4, "abc"}, "-abc     ", 0},
        ExpandCase{"{ASW5PB-2}", {"abc"}, "abc  ", 0},
        ExpandCase{"{ASW5PE", {"abc"}, "abc  ", 0},
        ExpandCase{"{AIW9PB08}{AIW9PB0}", {42, 7}, "00000042 00000007 ", 0},
        // Amounts.
        ExpandCase{"{AM}", {1234.5}, blanks(5) + "1234.50", 0},
        ExpandCase{"{AMFMC W12}", {1234.5}, blanks(4) + "1,234.50", 0},
        ExpandCase{"{AMW20}", {1.5}, blanks(16) + "1.50", 0},
        ExpandCase{"{W20AM}", {1.5}, blanks(8) + "1.50", 0},
        ExpandCase{"{AM}", {1e12}, blanks(11) + "?", 0},
        ExpandCase{"{AMFMWD W60 JL}", {1234.56},
                   "ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 DOLLARS" + blanks(5), 0},
        ExpandCase{"{AMFMW W60 JL}", {1234.56}, "ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100" + blanks(13), 0},
        // Integers narrowed to their width.
        ExpandCase{"{AINT8}", {300}, "44", 0},
        ExpandCase{"{AUINT8}", {-1}, "255", 0},
        ExpandCase{"{AINT16}", {70000}, "4464", 0},
        ExpandCase{"{AUint16}", {-1}, "65535", 0},
        ExpandCase{"{AINT32}{AI}", {-5, -7}, "-5-7", 0},
        ExpandCase{"{AU}", {-1}, "4294967295", 0},
        ExpandCase{"{AUINT32}", {4294967295UL}, "4294967295", 0},
        // Dates: the empty date writes nothing, a code that is no date "?".
        ExpandCase{"[{AD}]", {1}, "[]", 0},
        ExpandCase{"[{AD}]", {5}, "[?]", 0},
        // Escapes and literal groups.
        ExpandCase{"Plain } text", {}, "Plain } text", 0},
        ExpandCase{"^^{AS}", {"Smith"}, "^Smith", 0},
        ExpandCase{"^{AS}", {"Smith"}, "{AS}", 0},
        ExpandCase{"a^b^", {}, "a^b^", 0},
        ExpandCase{"{^x}{AS}", {"y"}, "{^x}y", 0},
        ExpandCase{"{^open", {}, "{^open", 0},
        ExpandCase{"[{}]", {"unused"}, "[]", 0},
        ExpandCase{"[{W5}]", {}, "[     ]", 0},
        ExpandCase{"Total {AS", {"5"}, "Total 5", 0},
        // Unknown codes: the directive ends there and the rest is text.
        ExpandCase{"{AX}", {"unused"}, "X}", 1},
        ExpandCase{"{ASQ}", {"x"}, "xQ}", 1},
        ExpandCase{"{JZ}{AS}", {"y"}, "Z}y", 1},
        ExpandCase{"{AMFMX}", {1.0}, blanks(8) + "1.00X}", 1},
        ExpandCase{"{as}", {"x"}, "as}", 1},
        // A template may ask for more than it is given, or for another kind.
        ExpandCase{"{AS}|{AI}|{AMW5}|{AD}", {"x"}, "x||     |", 0},
        ExpandCase{"{AI}|{AS}|{AD}", {"text", 3, 2.5}, "||", 0},
        ExpandCase{"{ASW*}|", {"x"}, "|", 0}));

TEST(ExpandString, DateInDefaultFormats) {
  // The formats are put back by hand at the end, so checks in between must be of the EXPECT_ kind;
  // an ASSERT_ would return early and leave the changed formats to later tests.
  KLVDate::Formats format = KLVDate::defaultFormat();
  KLVDate::YearFormats year = KLVDate::defaultYearFormat();
  KLVDate::setDefaultFormat(KLVDate::monthDayYear);
  KLVDate::setDefaultYearFormat(KLVDate::fourDigits);
  KLVDate date(KLVDate::codeOf(5, 3, 1996));
  EXPECT_EQ(expand("Printed on {AD} ", {date}), "Printed on 03/05/1996 ");
  KLVDate::setDefaultFormat(format);
  KLVDate::setDefaultYearFormat(year);
}

TEST(ExpandString, OtherOperationLeavesOutputAlone) {
  KLVString out("kept");
  // An operation that does not expand still returns 0, so the caller cannot tell from the result
  // that out was not written.
  EXPECT_EQ(ExpandString(0, 40, out, "{AS}", {"x"}), 0);
  EXPECT_EQ(out, IString("kept"));
}

// The limit of 255 applies to a width given with W; without one the text passes through at its
// full length.
TEST(ExpandString, LongTextIsNotCut) {
  std::string note(1000, 'n');
  EXPECT_EQ(expand("{AS}", {note.c_str()}), note);
}
}  // namespace
