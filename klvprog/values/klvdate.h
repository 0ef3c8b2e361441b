// KLVDate: the value of a DATE field: a 16-bit day code with the display text
// last made. code = 10 + (year - 1900) * 372 + (month - 1) * 31 + (day - 1) for the
// years 1900 to 2075: every month takes 31 codes, so codes compare as dates.
// Code 1 is the empty date, code 0 text that could not be read; no code below 10
// carries a date (calculations take those as 1 January 1900).
#pragma once
#include "klvstring.h"

class KLVDate {
public:
  enum Formats : unsigned char {
    dayMonYear = 0,        // 05-MAR-96
    monthDayYear = 1,      // 03/05/96
    dayMonthYear = 2,      // 05/03/96
    dayMonthNameYear = 3,  // 5 March 1996
    yearMonthDay = 4,      // 96-03-05
  };
  enum YearFormats : unsigned char {
    twoDigitsInCentury = 0,  // two digits for 1910 to 2009, four otherwise
    twoDigits = 1,
    fourDigits = 2,          // and any other value
  };
  enum : unsigned short { emptyCode = 1, badCode = 0, firstCode = 10, lastCode = 65481 };
  static constexpr int firstYear = 1900;
  static constexpr int lastYear = 2075;

  unsigned short code;
  KLVString text;
  Formats textFormat;
  YearFormats textYearFormat;
  unsigned short textCode;

  KLVDate(unsigned short code);
  // Lets a literal code such as 0 choose the code and not the text.
  KLVDate(int code) : KLVDate(static_cast<unsigned short>(code)) {}
  // Parsed in the default formats; an empty text is the empty date, an
  // unreadable one code 0.
  KLVDate(const char* text);
  KLVDate(const KLVDate&) = default;
  KLVDate& operator=(const KLVDate&) = default;

  const KLVString& asString(Formats format, YearFormats yearFormat);
  const KLVString& asString() { return asString(defaultFormat(), defaultYearFormat()); }

  static Formats defaultFormat() { return defaultFormat_; }
  static void setDefaultFormat(Formats format) { defaultFormat_ = format; }
  static YearFormats defaultYearFormat() { return defaultYearFormat_; }
  static void setDefaultYearFormat(YearFormats format) { defaultYearFormat_ = format; }

  // Writes the date into out, which holds at least 18 bytes (the text is never
  // longer than 17 characters). An unknown format writes nothing. Result 0.
  static int formatDayMonthYear(char* out, int day, int month, int year, Formats format,
                                YearFormats yearFormat);

  // 1 when the text was a date (or empty), 0 otherwise (code 0). A text that
  // starts with + or - counts from today: +2w, -1m (units D W B S M Q Y).
  int setDateFromString(const char* text, Formats format, YearFormats yearFormat);
  // Parses in the default formats and, when it was a date, writes it back in them
  // (text holds at least 18 bytes).
  int validateAndFormatDateString(char* text);

  // Today from the local clock: 0, or 11007 with the code unchanged when the
  // year lies outside 1900 to 2075.
  int initToSystemDate();

  // Calendar arithmetic; a result outside 1900 to 2075 leaves the date unchanged.
  int addDays(int days);
  // Period types: 1 clear, 2 days, 3 weeks, 4 two weeks, 5 half months,
  // 6 months, 7 quarters, 8 half years, 9 years.
  int addPeriod(int periodType, int count);
  int dayOfWeek();   // 1 Sunday ... 7 Saturday

  static int daysBetweenDates(KLVDate& from, KLVDate& to);
  // Calendar months from a to b, positive when b is later.
  static int monthsBetweenDates(KLVDate& a, KLVDate& b);
  // The calendar months that the period touches, counting both ends.
  int monthsInPeriod(KLVDate& from, KLVDate& to);

  // Code of a day, month and year (not checked), and the parts of a code
  // (codes below 10 give 1 January 1900).
  static unsigned short codeOf(int day, int month, int year);
  static void partsOf(unsigned short code, int& day, int& month, int& year);
  static int daysInMonth(int month, int year);

private:
  // The program-wide formats: defined once in this library, so that every
  // library (a plug-in too) reads and sets the same ones.
  static Formats defaultFormat_;
  static YearFormats defaultYearFormat_;
};
