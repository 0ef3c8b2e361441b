/*
 * Checks how KLVDate packs a calendar day into an unsigned short, and how it prints, parses and
 * calculates with that code. Code 1 stands for no date and code 0 for text that could not be read;
 * real days run from 10 to 65481. Tables of cases are run by a loop that builds a new KLVDate for
 * each row, so rows cannot affect each other. Tests that depend on today put a FixedClock in scope
 * first, and DefaultFormats holds changed program-wide formats until its scope ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include "fixed_clock.h"
#include "klvtypes.h"

namespace {
unsigned short code(int d, int m, int y) { return KLVDate::codeOf(d, m, y); }

std::array<int, 3> parts(unsigned short c) {
  std::array<int, 3> dmy{};
  KLVDate::partsOf(c, dmy[0], dmy[1], dmy[2]);
  return dmy;
}

std::string shown(unsigned short c, KLVDate::Formats f, KLVDate::YearFormats yf) {
  KLVDate d(c);
  return d.asString(f, yf).std();
}

// Restores the program-wide formats a test changes.
class DefaultFormats {
public:
  // The initializer list reads the current formats before the body replaces them; the other way
  // round, the new values would be saved and nothing restored.
  DefaultFormats(KLVDate::Formats f, KLVDate::YearFormats yf)
      : f_(KLVDate::defaultFormat()), yf_(KLVDate::defaultYearFormat()) {
    KLVDate::setDefaultFormat(f);
    KLVDate::setDefaultYearFormat(yf);
  }
  // Runs however the scope is left, also after an ASSERT_ that returns early, so later tests in
  // the process see the old formats.
  ~DefaultFormats() {
    KLVDate::setDefaultFormat(f_);
    KLVDate::setDefaultYearFormat(yf_);
  }
private:
  KLVDate::Formats f_;
  KLVDate::YearFormats yf_;
};
}  // namespace

// A code is (y - 1900) * 372 + (m - 1) * 31 + d + 9, where 372 = 12 * 31. For 1 March 1996 that is
// 35712 + 62 + 1 + 9 = 35784. Short months leave gaps, so codes sort like dates but cannot be
// subtracted to count days.
TEST(DateCodes, EveryMonthTakes31Codes) {
  EXPECT_EQ(code(1, 1, 1900), 10);
  // 2075 is the last year that fits whole: another 372 codes after 65481 would pass 65535.
  EXPECT_EQ(code(31, 12, 2075), 65481);
  EXPECT_EQ(code(28, 2, 1996), 35780);
  EXPECT_EQ(code(29, 2, 1996), 35781);
  EXPECT_EQ(code(1, 3, 1996), 35784);
  EXPECT_EQ(parts(35784), (std::array<int, 3>{1, 3, 1996}));
  EXPECT_EQ(parts(65481), (std::array<int, 3>{31, 12, 2075}));
  EXPECT_EQ(parts(35782), (std::array<int, 3>{30, 2, 1996}));   // never produced, still decodes
  EXPECT_EQ(parts(1), (std::array<int, 3>{1, 1, 1900}));        // no date: 1 January 1900
}

// twoDigitsInCentury shortens 1910 and 2009 but writes 1909 and 2015 in full. The parser uses the
// same window, reading 10 as 1910 and 05 as 2005, so short text leads back to the same year. The
// form with the full month name prints four digits whatever the year format.
TEST(DateText, FormatsAndYearFormats) {
  using D = KLVDate;
  struct Case { unsigned short code; D::Formats f; D::YearFormats yf; const char* text; };
  const Case cases[] = {
      {code(5, 3, 1996), D::dayMonYear, D::twoDigitsInCentury, "05-MAR-96"},
      {code(5, 3, 2015), D::dayMonYear, D::twoDigitsInCentury, "05-MAR-2015"},
      {code(5, 3, 2015), D::dayMonYear, D::twoDigits, "05-MAR-15"},
      {code(5, 3, 1996), D::dayMonYear, D::fourDigits, "05-MAR-1996"},
      {code(1, 1, 1909), D::dayMonYear, D::twoDigitsInCentury, "01-JAN-1909"},
      {code(31, 12, 1910), D::dayMonYear, D::twoDigitsInCentury, "31-DEC-10"},
      {code(9, 9, 2009), D::monthDayYear, D::twoDigitsInCentury, "09/09/09"},
      {code(5, 3, 1996), D::monthDayYear, D::fourDigits, "03/05/1996"},
      {code(5, 3, 1996), D::dayMonthYear, D::twoDigits, "05/03/96"},
      {code(5, 3, 2005), D::dayMonthYear, D::twoDigits, "05/03/05"},
      {code(5, 3, 1996), D::dayMonthNameYear, D::twoDigits, "5 March 1996"},
      {code(30, 9, 2075), D::dayMonthNameYear, D::twoDigitsInCentury, "30 September 2075"},
      {code(5, 3, 1996), D::yearMonthDay, D::fourDigits, "1996-03-05"},
      {code(5, 3, 1996), D::yearMonthDay, D::twoDigitsInCentury, "96-03-05"},
      {code(5, 3, 2075), D::yearMonthDay, D::twoDigitsInCentury, "2075-03-05"},
      {code(5, 3, 1996), static_cast<D::Formats>(3), static_cast<D::YearFormats>(7), "5 March 1996"},
      {code(5, 3, 1996), D::monthDayYear, static_cast<D::YearFormats>(7), "03/05/1996"},
      {1, D::dayMonYear, D::twoDigitsInCentury, ""},
      {0, D::dayMonYear, D::twoDigitsInCentury, "?"},
      {5, D::yearMonthDay, D::fourDigits, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.code, c.f, c.yf), c.text) << c.code << " " << int(c.f);
}

TEST(DateText, FormatDayMonthYearWidensTwoDigitYears) {
  char out[18] = "unchanged";
  KLVDate::formatDayMonthYear(out, 7, 4, 5, KLVDate::dayMonYear, KLVDate::fourDigits);
  EXPECT_STREQ(out, "07-APR-2005");
  KLVDate::formatDayMonthYear(out, 7, 4, 45, KLVDate::dayMonYear, KLVDate::fourDigits);
  EXPECT_STREQ(out, "07-APR-1945");
  KLVDate::formatDayMonthYear(out, 7, 4, 45, KLVDate::dayMonthNameYear, KLVDate::fourDigits);
  EXPECT_STREQ(out, "7 April 45");   // the full-name form writes the year as given
  // The expected text is what the call before left in out, so these two calls must keep their
  // order.
  KLVDate::formatDayMonthYear(out, 7, 4, 1996, static_cast<KLVDate::Formats>(9), KLVDate::fourDigits);
  EXPECT_STREQ(out, "7 April 45");   // an unknown format writes nothing
}

TEST(DateText, CachedTextFollowsCodeAndFormats) {
  KLVDate d(code(5, 3, 1996));
  EXPECT_EQ(d.asString(KLVDate::dayMonYear, KLVDate::twoDigitsInCentury), "05-MAR-96");
  // The field is written directly, with no method call, so asString itself has to notice that its
  // cached text belongs to another code.
  d.code = code(6, 3, 1996);
  EXPECT_EQ(d.asString(KLVDate::dayMonYear, KLVDate::twoDigitsInCentury), "06-MAR-96");
  EXPECT_EQ(d.asString(KLVDate::dayMonYear, KLVDate::fourDigits), "06-MAR-1996");
  EXPECT_EQ(d.asString(KLVDate::yearMonthDay, KLVDate::fourDigits), "1996-03-06");
  // A new date with code 1 shows the empty text without formatting anything.
  KLVDate empty(1);
  EXPECT_EQ(empty.asString(), "");
}

// Parts missing from the text come from the clock: 07 is 7 June 1997. Numbers follow the order of
// the format, so 3/15/96 fails under dayMonthYear with 15 as the month, while a month name settles
// the month by itself. The finished date must exist: 29/2/00 is accepted for 2000, but 29/2/1900
// is refused.
TEST(DateParse, AbsoluteDates) {
  FixedClock clock(1997, 6, 20);
  using D = KLVDate;
  struct Case { const char* text; D::Formats f; int result; unsigned short code; };
  const Case cases[] = {
      {"3/15/96", D::monthDayYear, 1, code(15, 3, 1996)},
      {"3/15/96", D::dayMonthYear, 0, 0},
      {"15 mar", D::dayMonYear, 1, code(15, 3, 1997)},
      {"Mon 5 Jan 1998", D::monthDayYear, 1, code(5, 1, 1998)},
      {"5-DECEMBER-2075", D::dayMonYear, 1, code(5, 12, 2075)},
      {"31/2/96", D::dayMonthYear, 0, 0},
      {"29/2/00", D::dayMonthYear, 1, code(29, 2, 2000)},
      {"29/2/1900", D::dayMonthYear, 0, 0},
      {"29/2/1996", D::dayMonthYear, 1, code(29, 2, 1996)},
      {"29/2/1997", D::dayMonthYear, 0, 0},
      {"07", D::monthDayYear, 1, code(7, 6, 1997)},
      {"31", D::monthDayYear, 0, 0},                    // June has 30 days
      {"5/5/05", D::monthDayYear, 1, code(5, 5, 2005)},
      {"5/5/10", D::monthDayYear, 1, code(5, 5, 1910)},
      {"5/5/1850", D::monthDayYear, 0, 0},
      {"1/1/2076", D::monthDayYear, 0, 0},
      {"12/31/2075", D::monthDayYear, 1, code(31, 12, 2075)},
      {"96-3-15", D::yearMonthDay, 1, code(15, 3, 1996)},
      {"3-15", D::yearMonthDay, 1, code(15, 3, 1997)},
      {"3-15", D::monthDayYear, 1, code(15, 3, 1997)},
      {"  4.7.1999", D::dayMonthYear, 1, code(4, 7, 1999)},
      {"13/1/99", D::monthDayYear, 0, 0},
      {"0/1/99", D::monthDayYear, 0, 0},
      {"hello", D::monthDayYear, 0, 0},                 // letters without a month name
      {"x 5/5/96", D::monthDayYear, 0, 0},
      {"///", D::monthDayYear, 0, 0},
      {"99999999999999/1/1", D::monthDayYear, 0, 0},
      {"", D::monthDayYear, 1, 1},
  };
  for (const Case& c : cases) {
    // Start from a real date to show that it is overwritten: failed text leaves code 0, while
    // empty text counts as success and leaves 1.
    KLVDate d(code(1, 1, 1950));
    EXPECT_EQ(d.setDateFromString(c.text, c.f, D::twoDigitsInCentury), c.result) << c.text;
    EXPECT_EQ(d.code, c.code) << c.text;
  }
  KLVDate null(code(1, 1, 1950));
  EXPECT_EQ(null.setDateFromString(nullptr, D::dayMonYear, D::twoDigits), 1);
  EXPECT_EQ(null.code, 1);
}

// A sign, a count and a unit letter step from today, here 31 March 1996. Steps into a shorter
// month stop at its last day, so -1m gives 29 February. The letter b counts two weeks, so +1b
// equals +2W, and +1s goes to the next 1st or 15th, here 1 April.
TEST(DateParse, RelativeToToday) {
  FixedClock clock(1996, 3, 31);
  struct Case { const char* text; int result; unsigned short code; };
  const Case cases[] = {
      {"+3d", 1, code(3, 4, 1996)},
      {"  -1m", 1, code(29, 2, 1996)},
      {"+2W", 1, code(14, 4, 1996)},
      {"+1b", 1, code(14, 4, 1996)},
      {"-1y", 1, code(31, 3, 1995)},
      {"+1q", 1, code(30, 6, 1996)},
      {"+1s", 1, code(1, 4, 1996)},
      {"+0d", 1, code(31, 3, 1996)},
      {"+2x", 0, 0},
      {"+d", 0, 0},
      {"+", 0, 0},
      {"+3 d", 0, 0},
  };
  for (const Case& c : cases) {
    KLVDate d(code(1, 1, 1950));
    EXPECT_EQ(d.setDateFromString(c.text, KLVDate::dayMonYear, KLVDate::twoDigits), c.result) << c.text;
    EXPECT_EQ(d.code, c.code) << c.text;
  }
}

TEST(DateParse, ConstructorAndValidateUseTheDefaults) {
  FixedClock clock(1997, 6, 20);
  // The calls below pass no format, so these defaults decide that 3/4/96 means 3 April and is
  // printed with a four-digit year.
  DefaultFormats defaults(KLVDate::dayMonthYear, KLVDate::fourDigits);
  EXPECT_EQ(KLVDate("3/4/96").code, code(3, 4, 1996));
  EXPECT_EQ(KLVDate("").code, 1);
  EXPECT_EQ(KLVDate("nonsense").code, 0);
  EXPECT_EQ(KLVDate(code(3, 4, 1996)).asString(), "03/04/1996");

  // The text is rewritten in place and grows from 6 to 10 characters, so the buffer needs room for
  // the result, not just for the input.
  char text[18] = "3/4/96";
  EXPECT_EQ(KLVDate(1).validateAndFormatDateString(text), 1);
  EXPECT_STREQ(text, "03/04/1996");
  char bad[18] = "31/4/96";
  EXPECT_EQ(KLVDate(1).validateAndFormatDateString(bad), 0);
  EXPECT_STREQ(bad, "31/4/96");
  char blank[18] = "";
  EXPECT_EQ(KLVDate(1).validateAndFormatDateString(blank), 1);
  EXPECT_STREQ(blank, "");
}

TEST(DateClock, TodayAndTheRangeOfYears) {
  {
    FixedClock clock(2004, 2, 29);
    KLVDate d(1);
    EXPECT_EQ(d.initToSystemDate(), 0);
    EXPECT_EQ(d.code, code(29, 2, 2004));
  }
  // The years just outside the range. This error keeps the old date, whereas failed parsing sets
  // the code to 0.
  for (int year : {1899, 2076}) {
    FixedClock clock(year, 1, 1);
    KLVDate d(code(5, 5, 1995));
    EXPECT_EQ(d.initToSystemDate(), RC_DATE_RANGE);
    EXPECT_EQ(d.code, code(5, 5, 1995));
  }
}

// Types 2, 3 and 4 step by 1, 7 and 14 days; 6, 7, 8 and 9 by 1, 3, 6 and 12 months, cut to the
// last day of a shorter month. Type 1 clears the date to code 1. Type 5 moves by half months: a
// pair of counts is a whole month that keeps the day, and an odd one goes on to the next 1st or
// 15th. From 10 May, a count of 3 reaches 10 June and then 15 June.
TEST(DateArithmetic, AddPeriod) {
  struct Case { unsigned short from; int type; int count; unsigned short to; };
  const Case cases[] = {
      {code(31, 1, 1997), 6, 1, code(28, 2, 1997)},
      {code(31, 1, 1996), 6, 1, code(29, 2, 1996)},
      {code(29, 2, 1996), 9, 1, code(28, 2, 1997)},
      {code(29, 2, 1996), 9, 4, code(29, 2, 2000)},
      {code(15, 12, 2075), 6, 1, code(15, 12, 2075)},   // past 2075: unchanged
      {code(15, 1, 1900), 6, -1, code(15, 1, 1900)},
      {code(31, 3, 1996), 6, -1, code(29, 2, 1996)},
      {code(15, 1, 1996), 6, -13, code(15, 12, 1994)},
      {code(15, 11, 1996), 6, 2, code(15, 1, 1997)},
      {code(31, 5, 1996), 7, 1, code(31, 8, 1996)},
      {code(31, 5, 1996), 7, -1, code(29, 2, 1996)},
      {code(31, 8, 1996), 8, 1, code(28, 2, 1997)},
      {code(10, 5, 1996), 5, 1, code(15, 5, 1996)},
      {code(10, 5, 1996), 5, 3, code(15, 6, 1996)},
      {code(20, 5, 1996), 5, 1, code(1, 6, 1996)},
      {code(15, 5, 1996), 5, 1, code(1, 6, 1996)},
      {code(20, 5, 1996), 5, 2, code(20, 6, 1996)},
      {code(20, 5, 1996), 5, 0, code(20, 5, 1996)},
      {code(20, 5, 1996), 5, -1, code(15, 5, 1996)},     // backwards to the previous boundary
      {code(10, 5, 1996), 5, -1, code(1, 5, 1996)},
      {code(1, 5, 1996), 5, -1, code(15, 4, 1996)},
      {code(20, 5, 1996), 5, -2, code(20, 4, 1996)},
      {code(20, 5, 1996), 5, -3, code(15, 4, 1996)},
      {code(28, 2, 1996), 2, 2, code(1, 3, 1996)},
      {code(1, 1, 1900), 2, -1, code(1, 1, 1900)},
      {code(25, 12, 2075), 3, 1, code(25, 12, 2075)},
      {code(1, 3, 1996), 3, -1, code(23, 2, 1996)},
      {code(1, 3, 1996), 4, 2, code(29, 3, 1996)},
      {code(1, 3, 1996), 1, 5, 1},
      {code(1, 3, 1996), 0, 5, code(1, 3, 1996)},
      {code(1, 3, 1996), 10, 5, code(1, 3, 1996)},
      {1, 2, 1, code(2, 1, 1900)},                        // no date counts as 1 January 1900
      {0, 2, -1, 0},
  };
  for (const Case& c : cases) {
    KLVDate d(c.from);
    // The result is 0 even where the step would leave 1900 to 2075 and the date stays unchanged,
    // so only the code shows whether it moved.
    EXPECT_EQ(d.addPeriod(c.type, c.count), 0);
    EXPECT_EQ(d.code, c.to) << c.from << " type " << c.type << " count " << c.count;
  }
}

// Weekdays run from Sunday as 1 to Saturday as 7. Codes 1 and 0 are taken as 1 January 1900, a
// Monday.
TEST(DateArithmetic, DaysAndWeekdays) {
  struct Case { unsigned short date; int weekday; };
  const Case cases[] = {
      {code(1, 1, 1900), 2}, {1, 2}, {0, 2}, {code(7, 1, 1900), 1},
      {code(29, 2, 1996), 5}, {code(1, 1, 2000), 7}, {code(31, 12, 2075), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(KLVDate(c.date).dayOfWeek(), c.weekday) << c.date;

  KLVDate a(code(28, 2, 1996)), b(code(1, 3, 1996)), c(code(1, 3, 1997));
  // Real days, counting 29 February 1996; subtracting the codes would give 35784 - 35780 = 4.
  EXPECT_EQ(KLVDate::daysBetweenDates(a, b), 2);
  EXPECT_EQ(KLVDate::daysBetweenDates(b, a), -2);
  EXPECT_EQ(KLVDate::daysBetweenDates(b, c), 365);
  KLVDate first(code(1, 1, 1900)), last(code(31, 12, 2075));
  // 176 years * 365 days + 43 leap days (1900 has none) - 1 = 64282.
  EXPECT_EQ(KLVDate::daysBetweenDates(first, last), 64282);
}

// A month that has begun counts in full: 10 January to 15 March gives 3, to 10 March only 2.
// Swapped dates give the negative count. Last day to last day is a whole month, so 28 February to
// 31 March is 1 and not 2.
TEST(DateArithmetic, MonthsBetweenAndInPeriod) {
  struct Case { unsigned short a; unsigned short b; int months; };
  const Case cases[] = {
      {code(10, 1, 1997), code(15, 3, 1997), 3},
      {code(10, 1, 1997), code(10, 3, 1997), 2},
      {code(15, 3, 1997), code(10, 1, 1997), -3},
      {code(28, 2, 1997), code(31, 3, 1997), 1},
      {code(10, 3, 1997), code(10, 3, 1997), 0},
      {code(20, 1, 1997), code(10, 3, 1997), 2},
      {code(15, 12, 1996), code(15, 1, 1997), 1},
  };
  for (const Case& c : cases) {
    KLVDate a(c.a), b(c.b);
    EXPECT_EQ(KLVDate::monthsBetweenDates(a, b), c.months) << c.a << " " << c.b;
  }
  KLVDate from(code(31, 1, 1997)), to(code(1, 2, 1997)), next(code(1, 2, 1998));
  // This counts the calendar months touched, both ends included, so two neighbouring days in
  // different months give 2 and a single day gives 1.
  EXPECT_EQ(from.monthsInPeriod(from, to), 2);
  EXPECT_EQ(from.monthsInPeriod(from, from), 1);
  EXPECT_EQ(from.monthsInPeriod(from, next), 14);
}
