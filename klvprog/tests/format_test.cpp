// Integers and amounts as digits and words, and rounding to cents.
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include "klvformat.h"
#include "klvprog.h"

namespace {
// Runs FormatInt32 on one value and returns the text it wrote. The buffer starts as "untouched",
// so a call that writes nothing can be told from one that writes an empty string. The return code
// must be 0 for every use here, even for an operation that does nothing.
std::string intText(unsigned int options, unsigned int operation, int32_t value, const char* format = nullptr) {
  char text[256] = "untouched";
  EXPECT_EQ(FormatInt32(options, operation, format, &value, text, 0), 0);
  return text;
}

struct MoneyResult {
  int rc;
  std::string text;
};

// One row of a FormatMoney table. A refused amount has rc 10009, with the text "?" for digits and
// an empty text for words.
struct MoneyCase {
  unsigned int options;
  double amount;
  int maxLength;
  int rc;
  const char* text;
};

// Formats one amount and returns both results. FormatMoney takes the amount by address because
// reading digits stores through it, so the copy in kept proves that formatting leaves it alone.
// For the same reason this helper suits only the operations that write text.
MoneyResult money(unsigned int options, unsigned int operation, double amount, int maxLength,
                  const char* format = nullptr) {
  char text[256] = "untouched";
  double kept = amount;
  int rc = FormatMoney(options, operation, format, &amount, text, maxLength);
  EXPECT_EQ(amount, kept) << "the amount must not change";
  return {rc, text};
}

// Runs a whole table through one operation without a format string. N is deduced from the array,
// so rows can be added freely. Rows have no name, so a failure prints the amount and the maximum
// length instead.
template <size_t N>
void expectMoney(unsigned int operation, const MoneyCase (&cases)[N]) {
  for (const MoneyCase& c : cases) {
    MoneyResult r = money(c.options, operation, c.amount, c.maxLength);
    EXPECT_EQ(r.rc, c.rc) << c.amount << " max " << c.maxLength;
    EXPECT_EQ(r.text, c.text) << c.amount << " max " << c.maxLength;
  }
}
}  // namespace

// The thousands part is spelled as a number of its own and followed by "thousand", with no word
// for a million: 2500000 is 2500 thousands, hence "two thousand five hundred" and then "thousand".
// INT32_MIN is listed because its magnitude, 2147483648, does not fit an int32_t and cannot be had
// by plain negation.
TEST(FormatInt32, SpellsNumbersInLowerCaseWords) {
  const struct {
    int32_t value;
    const char* words;
  } cases[] = {
      {0, "zero"},
      {7, "seven"},
      {19, "nineteen"},
      {20, "twenty"},
      {40, "forty"},
      {99, "ninety nine"},
      {100, "one hundred"},
      {115, "one hundred fifteen"},
      {1000, "one thousand"},
      {1001, "one thousand one"},
      {21000, "twenty one thousand"},
      {100020, "one hundred thousand twenty"},
      {1000000, "one thousand thousand"},
      {2500000, "two thousand five hundred thousand"},
      {-3, "negative three"},
      {INT32_MAX, "two thousand one hundred forty seven thousand four hundred eighty three thousand six hundred "
                  "forty seven"},
      {INT32_MIN, "negative two thousand one hundred forty seven thousand four hundred eighty three thousand six "
                  "hundred forty eight"},
  };
  for (auto c : cases) EXPECT_EQ(intText(0, FORMAT_TO_WORDS, c.value), c.words) << c.value;
}

TEST(FormatInt32, WordsOptionsAndFormat) {
  // With FORMAT_INNER zero gives no words at all, where the plain call gives "zero".
  EXPECT_EQ(intText(FORMAT_INNER, FORMAT_TO_WORDS, 0), "");
  EXPECT_EQ(intText(FORMAT_UNSIGNED, FORMAT_TO_WORDS, -1),
            "four thousand two hundred ninety four thousand nine hundred sixty seven thousand two hundred ninety five");
  EXPECT_EQ(intText(0, FORMAT_TO_WORDS, 12, "(%s)"), "(twelve)");
}

TEST(FormatInt32, DigitsSignedAndUnsigned) {
  EXPECT_EQ(intText(0, FORMAT_TO_DIGITS, -1), "-1");
  EXPECT_EQ(intText(FORMAT_UNSIGNED, FORMAT_TO_DIGITS, -1), "4294967295");
  EXPECT_EQ(intText(0, FORMAT_TO_DIGITS, INT32_MIN), "-2147483648");
  // The format sees the value as a long, so its conversion needs the l: "%5ld|" pads 42 to five
  // columns.
  EXPECT_EQ(intText(0, FORMAT_TO_DIGITS, 42, "%5ld|"), "   42|");
  // Other operations leave the text alone.
  EXPECT_EQ(intText(0, 7, 42), "untouched");
}

// Reading skips leading blanks, takes a sign and stops at the first character that is no digit;
// without digits the value is 0, and the return code is still 0. Numbers out of range stop at the
// nearest limit. Unsigned results are stored in the same 32 bits, so 4294967295 reads back as -1.
TEST(FormatInt32, ReadsDigitsBack) {
  const struct {
    unsigned int options;
    const char* text;
    int32_t value;
  } cases[] = {
      {0, "123", 123},
      {0, "  -45abc", -45},
      {0, "+7", 7},
      {0, "", 0},
      {0, "abc", 0},
      {0, "-", 0},
      {0, "99999999999", INT32_MAX},
      {0, "-99999999999", INT32_MIN},
      {FORMAT_UNSIGNED, "4294967295", -1},
      {FORMAT_UNSIGNED, "-1", -1},
      {FORMAT_UNSIGNED, "99999999999", -1},
      {FORMAT_UNSIGNED, "3000000000", static_cast<int32_t>(3000000000u)},
  };
  for (auto c : cases) {
    char text[256];
    std::snprintf(text, sizeof text, "%s", c.text);
    // 555 is no row's expected value, so a call that stores nothing fails.
    int32_t value = 555;
    EXPECT_EQ(FormatInt32(c.options, FORMAT_FROM_DIGITS, nullptr, &value, text, 0), 0);
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// The narrow forms go through 32 bits. An int8_t of -1 is widened with its sign and then shown
// unsigned, giving 4294967295 and not 255. On the way back only the low bits are kept: 300 becomes
// 300 - 256 = 44, and 70000 becomes 70000 - 65536 = 4464.
TEST(FormatInt32, NarrowFormsWidenSignedAndStoreBackCut) {
  char text[256];
  int8_t small = -1;
  FormatInt8(FORMAT_UNSIGNED, FORMAT_TO_DIGITS, nullptr, &small, text, 0);
  EXPECT_STREQ(text, "4294967295");
  std::snprintf(text, sizeof text, "300");
  FormatInt8(0, FORMAT_FROM_DIGITS, nullptr, &small, text, 0);
  EXPECT_EQ(small, static_cast<int8_t>(300));
  int16_t mid = -1234;
  FormatInt16(0, FORMAT_TO_WORDS, nullptr, &mid, text, 0);
  EXPECT_STREQ(text, "negative one thousand two hundred thirty four");
  std::snprintf(text, sizeof text, "70000");
  FormatInt16(0, FORMAT_FROM_DIGITS, nullptr, &mid, text, 0);
  EXPECT_EQ(mid, static_cast<int16_t>(70000));
}

// A maximum length of 0 sets no limit here. The last three rows follow one amount: "1,234,567.00"
// has 12 characters and fits 12, at 11 the plain form with 10 is used, and at 9 neither fits. An
// amount that rounds to zero cents loses its minus sign.
TEST(FormatMoney, Digits) {
  const MoneyCase cases[] = {
      {0, 1234567.891, 0, 0, "1234567.89"},
      {FORMAT_SEPARATORS, 1234567.891, 0, 0, "1,234,567.89"},
      {FORMAT_SEPARATORS, -1234567.891, 0, 0, "-1,234,567.89"},
      {FORMAT_SEPARATORS, -123456.0, 0, 0, "-123,456.00"},
      {FORMAT_SEPARATORS, 999.5, 0, 0, "999.50"},
      {FORMAT_SEPARATORS, 1000.0, 0, 0, "1,000.00"},
      {0, -0.004, 0, 0, "0.00"},
      {0, -0.0, 0, 0, "0.00"},
      {0, 0.005, 0, 0, "0.01"},
      {0, 999999999.0, 0, 0, "999999999.00"},
      {0, 1000000000.0, 0, 10009, "?"},
      {0, -1000000000.0, 0, 10009, "?"},
      {0, 12.5, 4, 10009, "?"},
      {0, 12.5, 5, 0, "12.50"},
      // Separators that do not fit fall back to the plain amount, then to "?".
      {FORMAT_SEPARATORS, 1234567.0, 12, 0, "1,234,567.00"},
      {FORMAT_SEPARATORS, 1234567.0, 11, 0, "1234567.00"},
      {FORMAT_SEPARATORS, 1234567.0, 9, 10009, "?"},
  };
  expectMoney(FORMAT_TO_DIGITS, cases);
}

TEST(FormatMoney, DigitsThroughTheFormat) {
  EXPECT_EQ(money(0, FORMAT_TO_DIGITS, 3.0, 0, "$%s").text, "$3.00");
  // The "?" of a refused amount goes through the format as well.
  EXPECT_EQ(money(0, FORMAT_TO_DIGITS, 2e9, 0, "$%s").text, "$?");
  // The separated text is written as it is.
  EXPECT_EQ(money(FORMAT_SEPARATORS, FORMAT_TO_DIGITS, 1000.0, 0, "$%s").text, "1,000.00");
  EXPECT_EQ(money(0, 9, 3.0, 0).text, "untouched");
}

TEST(FormatMoney, ReadsAmountsBack) {
  const struct {
    const char* text;
    double amount;
  } cases[] = {{"12.34", 12.34}, {" -0.5", -0.5}, {"7", 7.0}, {"", 0.0}, {"abc", 0.0}, {"1e3", 1000.0}};
  for (auto c : cases) {
    char text[256];
    std::snprintf(text, sizeof text, "%s", c.text);
    // 99.0 is no row's result, so text without a number must really store 0.0.
    double amount = 99.0;
    EXPECT_EQ(FormatMoney(0, FORMAT_FROM_DIGITS, nullptr, &amount, text, 0), 0);
    EXPECT_DOUBLE_EQ(amount, c.amount) << '"' << c.text << '"';
  }
}

// The room left after the words picks the ending. "TWENTY ONE" takes 10 characters and " AND
// 00/100 DOLLARS" 19, so 29 is the least maximum for the full form; " AND 00/100" needs 11, which
// 21 just allows. The shortest ending is used even when it does not fit: at 12 the result has 16
// characters and rc 0. A minus sign lowers the limit, from 999999 to 99999.
TEST(FormatMoney, Words) {
  const MoneyCase cases[] = {
      {0, 1234.56, 80, 0, "ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 DOLLARS"},
      {0, -12.5, 80, 0, "NEGATIVE TWELVE AND 50/100 DOLLARS"},
      {0, 0.5, 80, 0, "ZERO AND 50/100 DOLLARS"},
      {0, -0.004, 80, 0, "ZERO AND 00/100 DOLLARS"},
      {FORMAT_NO_CURRENCY, 5.0, 80, 0, "FIVE AND 00/100"},
      {0, 1000000.0, 80, 10009, ""},
      {0, 999999.0, 80, 0,
       "NINE HUNDRED NINETY NINE THOUSAND NINE HUNDRED NINETY NINE AND 00/100 DOLLARS"},
      {0, -100000.0, 80, 10009, ""},
      {0, -99999.0, 80, 0, "NEGATIVE NINETY NINE THOUSAND NINE HUNDRED NINETY NINE AND 00/100 DOLLARS"},
      // "twenty one" is 10 characters: the shorter forms by the room left.
      {0, 21.0, 21, 0, "TWENTY ONE AND 00/100"},
      {0, 21.0, 20, 0, "TWENTY ONE & 00/100"},
      {0, 21.0, 12, 0, "TWENTY ONE & .00"},
      {0, 21.0, 29, 0, "TWENTY ONE AND 00/100 DOLLARS"},
      {0, 21.0, 28, 0, "TWENTY ONE AND 00/100"},
      {0, 21.0, 0, 0, "TWENTY ONE & .00"},
      // Cents that round up carry into the whole part that is spelled.
      {0, 0.999, 80, 0, "ONE AND 00/100 DOLLARS"},
  };
  expectMoney(FORMAT_TO_WORDS, cases);
  EXPECT_EQ(money(0, FORMAT_TO_WORDS, 2.0, 80, "**%s**").text, "**TWO AND 00/100 DOLLARS**");
}

// RoundMoney moves a half cent away from zero, RoundMoney5Down towards zero, and TruncateMoney
// drops what is beyond the cents. 0.125 has an exact binary form, so it is a true half.
TEST(MoneyRounding, ToWholeCents) {
  const struct {
    double (*fn)(double);
    const char* name;
    double amount;
    double expected;
  } cases[] = {
      {RoundMoney, "RoundMoney", 0.125, 0.13},
      {RoundMoney, "RoundMoney", -0.125, -0.13},
      {RoundMoney, "RoundMoney", 0.124, 0.12},
      {RoundMoney, "RoundMoney", -0.124, -0.12},
      {RoundMoney5Down, "RoundMoney5Down", 0.125, 0.12},
      {RoundMoney5Down, "RoundMoney5Down", -0.125, -0.12},
      {RoundMoney5Down, "RoundMoney5Down", 0.127, 0.13},
      {RoundMoney5Down, "RoundMoney5Down", -0.127, -0.13},
      {RoundMoney5Down, "RoundMoney5Down", 0.126, 0.12},  // 12.5999... cents
      {TruncateMoney, "TruncateMoney", -1.999, -1.99},
      {TruncateMoney, "TruncateMoney", 1.999, 1.99},
  };
  for (auto c : cases) EXPECT_DOUBLE_EQ(c.fn(c.amount), c.expected) << c.name << "(" << c.amount << ")";
}

// The result is 1 for equal and 0 for different, not an ordering. Both sides are rounded first:
// 1.004 becomes 1.00 and matches 1.0, 1.006 becomes 1.01 and does not. The half cent goes up, as
// in RoundMoney.
TEST(MoneyRounding, CompareMoneyCountsWholeCents) {
  EXPECT_EQ(CompareMoney(1.004, 1.0), 1);
  EXPECT_EQ(CompareMoney(1.006, 1.0), 0);
  EXPECT_EQ(CompareMoney(-0.004, 0.0), 1);
  EXPECT_EQ(CompareMoney(0.125, 0.13), 1);
  EXPECT_EQ(CompareMoney(0.125, 0.12), 0);
}
