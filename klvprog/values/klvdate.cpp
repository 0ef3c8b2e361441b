/*
 * Converts dates between 16-bit day codes, their parts, display text and typed text, and does
 * calendar arithmetic on them. Display splits a code into day, month and year and formats those;
 * parsing finds the parts in free text, widens a short year, checks the ranges and builds the code
 * last. Day arithmetic goes through a continuous Julian day number, because the codes have gaps
 * after short months, while month arithmetic works on the parts. The two default formats are
 * static state shared by all dates.
 */
#include "klvdate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include "klvclock.h"
#include "klvdatetext.h"
#include "klvdefs.h"

namespace {
const char* const shortMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const fullMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

bool inRange(int year) { return year >= KLVDate::firstYear && year <= KLVDate::lastYear; }

// A year written with two digits: 0 to 9 are 2000 to 2009, 10 to 99 are 1910 to 1999.
int widenedYear(int year) {
  if (year >= 0 && year <= 9) return year + 2000;
  if (year >= 10 && year <= 99) return year + 1900;
  return year;
}

// Counts the year from March, so that the leap day comes last: a is 1 for January and February,
// and m runs from 0 for March to 11 for February. (153 * m + 2) / 5 is the number of days before
// month m: 0, 31, 61, 92 and so on.
long julianDay(int day, int month, int year) {
  long a = (14 - month) / 12;
  long y = year + 4800L - a;
  long m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The inverse of julianDay: b counts centuries, d the years within one and m the months from
// March. m / 10 is 1 for January and February, which moves them into the next calendar year.
void fromJulianDay(long j, int& day, int& month, int& year) {
  long a = j + 32044;
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long d = (4 * c + 3) / 1461;
  long e = c - 1461 * d / 4;
  long m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

long julianOf(unsigned short code) {
  int d, m, y;
  KLVDate::partsOf(code, d, m, y);
  return julianDay(d, m, y);
}

// Letter of a relative date to its period type, 0 for none.
int periodOfLetter(char c) {
  switch (c) {
    case 'D': case 'd': return 2;
    case 'W': case 'w': return 3;
    case 'B': case 'b': return 4;
    case 'S': case 's': return 5;
    case 'M': case 'm': return 6;
    case 'Q': case 'q': return 7;
    case 'Y': case 'y': return 9;
    default: return 0;
  }
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

namespace KLVDateText {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

long readDigits(const char*& p) {
  long n = 0;
  for (; isDigit(*p); ++p)
    if (n < 100000000L) n = n * 10 + (*p - '0');   // far beyond any date part, no overflow
  return n;
}

bool nextNumber(const char*& p, long& number) {
  while (*p && !isDigit(*p)) ++p;
  if (!*p) return false;
  number = readDigits(p);
  return true;
}

// out needs room for maxChars + 1 bytes because of the closing zero.
void copyOut(char* out, const std::string& text, size_t maxChars) {
  size_t n = text.size() < maxChars ? text.size() : maxChars;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace KLVDateText

// 5 March 1996 gives 10 + 96 * 372 + 2 * 31 + 4 = 35788. partsOf reverses it: 35778 / 372 is 96
// with 66 left, and 66 is 2 * 31 + 4, so month 3 and day 5.
unsigned short KLVDate::codeOf(int day, int month, int year) {
  return static_cast<unsigned short>(10 + (year - 1900) * 372 + (month - 1) * 31 + (day - 1));
}

void KLVDate::partsOf(unsigned short code, int& day, int& month, int& year) {
  int c = code < firstCode ? 0 : code - firstCode;
  year = 1900 + c / 372;
  month = 1 + (c % 372) / 31;
  day = 1 + (c % 372) % 31;
}

// A month outside 1 to 12 has 0 days, so no day passes a check against it. 1900 is no leap year,
// 2000 is one.
int KLVDate::daysInMonth(int month, int year) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return lengths[month - 1];
}

KLVDate::Formats KLVDate::defaultFormat_ = KLVDate::dayMonYear;
KLVDate::YearFormats KLVDate::defaultYearFormat_ = KLVDate::twoDigitsInCentury;

// The empty text with textCode emptyCode is a valid cache entry for the empty date; another code
// misses it, and asString then makes the text.
KLVDate::KLVDate(unsigned short c)
    : code(c), textFormat(defaultFormat_), textYearFormat(defaultYearFormat_), textCode(emptyCode) {}

KLVDate::KLVDate(const char* t)
    : code(emptyCode), textFormat(defaultFormat_), textYearFormat(defaultYearFormat_), textCode(emptyCode) {
  if (t && *t) setDateFromString(t, defaultFormat_, defaultYearFormat_);
}

namespace {
// The text of a date; false for an unknown format.
bool dateText(std::string& out, int day, int month, int year, KLVDate::Formats f, KLVDate::YearFormats yf) {
  char buf[64];
  const char* monthName = month >= 1 && month <= 12 ? fullMonths[month - 1] : "";
  // This format shows the year as given; the others below widen a two-digit year first.
  if (f == KLVDate::dayMonthNameYear) {
    std::snprintf(buf, sizeof buf, "%d %s %d", day, monthName, year);
    out = buf;
    return true;
  }
  year = widenedYear(year);
  int shown = year;
  if (yf == KLVDate::twoDigits || (yf == KLVDate::twoDigitsInCentury && year >= 1910 && year <= 2009))
    shown = year % 100;
  // The shortened year chooses the pattern: 1996 in twoDigitsInCentury becomes 96 with two digits,
  // while 1905 stays at four.
  bool two = shown < 100;
  switch (f) {
    case KLVDate::dayMonYear:
      std::snprintf(buf, sizeof buf, two ? "%02d-%s-%02d" : "%02d-%s-%04d", day,
                    month >= 1 && month <= 12 ? shortMonths[month - 1] : "", shown);
      break;
    case KLVDate::monthDayYear:
      std::snprintf(buf, sizeof buf, two ? "%02d/%02d/%02d" : "%02d/%02d/%04d", month, day, shown);
      break;
    case KLVDate::dayMonthYear:
      std::snprintf(buf, sizeof buf, two ? "%02d/%02d/%02d" : "%02d/%02d/%04d", day, month, shown);
      break;
    case KLVDate::yearMonthDay:
      std::snprintf(buf, sizeof buf, two ? "%02d-%02d-%02d" : "%04d-%02d-%02d", shown, month, day);
      break;
    default:
      return false;
  }
  out = buf;
  return true;
}

// The text shown for a code: empty for the empty date, "?" for other codes below 10.
std::string codeText(unsigned short code, KLVDate::Formats f, KLVDate::YearFormats yf) {
  if (code == KLVDate::emptyCode) return std::string();
  if (code < KLVDate::firstCode) return "?";
  int d, m, y;
  KLVDate::partsOf(code, d, m, y);
  std::string out;
  dateText(out, d, m, y, f, yf);
  return out;
}
}  // namespace

int KLVDate::formatDayMonthYear(char* out, int day, int month, int year, Formats f, YearFormats yf) {
  std::string text;
  if (out && dateText(text, day, month, year, f, yf)) KLVDateText::copyOut(out, text, 17);
  return 0;
}

// The cached text holds for one code and one pair of formats. code is public and can change
// without notice, so it is compared with textCode on each call. The reference returned is to the
// member text, which a later call may rewrite.
const KLVString& KLVDate::asString(Formats f, YearFormats yf) {
  if (code == textCode && f == textFormat && yf == textYearFormat) return text;
  textFormat = f;
  textYearFormat = yf;
  textCode = code;
  text = codeText(code, f, yf);
  return text;
}

int KLVDate::setDateFromString(const char* given, Formats f, YearFormats) {
  using namespace KLVDateText;
  if (!given || !*given) {
    code = emptyCode;
    return 1;
  }
  // Set before parsing, so that each failing return below leaves the code for unreadable text.
  code = badCode;
  KLVDate today(emptyCode);
  today.initToSystemDate();
  int todayDay, todayMonth, todayYear;
  partsOf(today.code, todayDay, todayMonth, todayYear);

  const char* p = given;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') {
    bool forward = *p == '+';
    while (*p && !isDigit(*p)) ++p;
    if (!*p) return 0;
    long n = readDigits(p);
    // The unit letter must follow the digits directly: "+2w" is two weeks from today, while "+2 w"
    // and "+2" are unreadable.
    int period = periodOfLetter(*p);
    if (!period) return 0;
    *this = today;
    addPeriod(period, static_cast<int>(forward ? n : -n));
    return 1;
  }

  int month = 0;
  bool hasLetters = false;
  // Tries the three characters starting at each letter until one matches a short month name, so "5
  // March 1996" finds MAR and the rest of the word does not matter.
  for (const char* s = given; *s; ++s) {
    if (!isLetter(*s)) continue;
    hasLetters = true;
    for (int m = 0; m < 12 && s[1] && s[2]; ++m)
      if (IText::compareNoCase(std::string_view(s, 3), shortMonths[m]) == 0) {
        month = m + 1;
        break;
      }
    if (month) break;
  }
  // Letters that name no month make the text unreadable, even when its numbers alone would form a
  // date.
  if (hasLetters && !month) return 0;

  p = given;
  long first = 0, second = 0, third = 0;
  // Whatever stands between the numbers is skipped, so 5/3/96 and 5.3.96 read alike. After a month
  // name at most two numbers are read, day and year.
  if (!nextNumber(p, first)) return 0;
  int count = 1;
  if (nextNumber(p, second)) {
    ++count;
    if (!month && nextNumber(p, third)) ++count;
  }

  long day, year;
  if (month) {
    day = first;
    year = count >= 2 ? second : todayYear;
  } else if (count >= 2) {
    if (f == yearMonthDay && count == 3) {
      year = first;
      month = static_cast<int>(second);
      day = third;
    } else if (f == yearMonthDay) {
      month = static_cast<int>(first);
      day = second;
      year = todayYear;
    } else {
      // With dayMonthYear, 5/3 is 5 March; with every other format, dayMonYear included, it is 3
      // May. A missing year is the current one.
      if (f == dayMonthYear) {
        day = first;
        month = static_cast<int>(second);
      } else {
        month = static_cast<int>(first);
        day = second;
      }
      year = count == 3 ? third : todayYear;
    }
  } else {
    // A single number is a day of the current month.
    day = first;
    month = todayMonth;
    year = todayYear;
  }

  // Widening comes before the range check: 96 becomes 1996 and passes, 150 stays 150 and is
  // refused. codeOf checks nothing itself, so all parts must be valid by then.
  year = widenedYear(static_cast<int>(year));
  if (!inRange(static_cast<int>(year)) || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(month, static_cast<int>(year)))
    return 0;
  code = codeOf(static_cast<int>(day), month, static_cast<int>(year));
  return 1;
}

// An unreadable text stays in t as typed, though code becomes 0. A null t counts as empty: the
// result is 1 and nothing is written.
int KLVDate::validateAndFormatDateString(char* t) {
  if (!setDateFromString(t, defaultFormat_, defaultYearFormat_)) return 0;
  if (t) KLVDateText::copyOut(t, codeText(code, defaultFormat_, defaultYearFormat_), 17);
  return 1;
}

int KLVDate::initToSystemDate() {
  KLVClock::LocalTime now = KLVClock::now();
  if (!inRange(now.year)) return RC_DATE_RANGE;
  code = codeOf(now.day, now.month, now.year);
  return 0;
}

// Adding to the code itself would be wrong: 28 February and 1 March 1995 are one day apart, but
// their codes differ by 4.
int KLVDate::addDays(int days) {
  int d, m, y;
  fromJulianDay(julianOf(code) + days, d, m, y);
  if (inRange(y)) code = codeOf(d, m, y);
  return 0;
}

namespace {
// Moves a date by whole months, keeping the day but cutting it to the new
// month's length; outside the range of years nothing changes.
void addMonths(unsigned short& code, int months) {
  int d, m, y;
  KLVDate::partsOf(code, d, m, y);
  // Division truncates toward zero, so both parts carry the sign of months and m ends between -10
  // and 23, where one correction is enough. March 1996 minus 14 months gives year 1995 and month
  // 1. 31 January 1996 plus one month is cut to 29 February.
  y += months / 12;
  m += months % 12;
  if (m > 12) {
    m -= 12;
    ++y;
  } else if (m < 1) {
    m += 12;
    --y;
  }
  if (!inRange(y)) return;
  int length = KLVDate::daysInMonth(m, y);
  code = KLVDate::codeOf(d < length ? d : length, m, y);
}

// Half months step between the 1st and the 15th of each month.
void addHalfMonths(unsigned short& code, int n) {
  int d, m, y;
  KLVDate::partsOf(code, d, m, y);
  // An odd count takes one step to a boundary, then n / 2 whole months. From 20 March, one step
  // sets 1 March and raises n to 3, so one month is added: 1 April. An even count keeps the day:
  // two steps from 20 March give 20 April.
  if (n >= 0) {
    if (n % 2) {
      if (d < 15) {
        code = KLVDate::codeOf(15, m, y);
      } else {
        code = KLVDate::codeOf(1, m, y);
        n += 2;
      }
    }
    if (n > 1) addMonths(code, n / 2);
    return;
  }
  // Backwards, mirrored: one step goes back to the previous boundary.
  int back = -n;
  // One step back from 20 March is 15 March, and from 10 March it is 1 March. From 1 March it sets
  // 15 March and raises back to 3, so one month is taken off: 15 February.
  if (back % 2) {
    if (d > 15) {
      code = KLVDate::codeOf(15, m, y);
    } else if (d > 1) {
      code = KLVDate::codeOf(1, m, y);
    } else {
      code = KLVDate::codeOf(15, m, y);
      back += 2;
    }
  }
  if (back > 1) addMonths(code, -(back / 2));
}
}  // namespace

// Type 1 ignores count, and an unknown type leaves the date as it is; the result is 0 in either
// case.
int KLVDate::addPeriod(int periodType, int count) {
  switch (periodType) {
    case 1: code = emptyCode; break;
    case 2: addDays(count); break;
    case 3: addDays(7 * count); break;
    case 4: addDays(14 * count); break;
    case 5: addHalfMonths(code, count); break;
    case 6: addMonths(code, count); break;
    case 7: addMonths(code, 3 * count); break;
    case 8: addMonths(code, 6 * count); break;
    case 9: addMonths(code, 12 * count); break;
    default: break;
  }
  return 0;
}

int KLVDate::dayOfWeek() {
  long r = julianOf(code) % 7;   // 0 Monday
  // Monday 0 becomes 2, Saturday 5 becomes 7 and Sunday 6 becomes 1.
  return r == 6 ? 1 : static_cast<int>(r + 2);
}

int KLVDate::daysBetweenDates(KLVDate& from, KLVDate& to) {
  return static_cast<int>(julianOf(to.code) - julianOf(from.code));
}

int KLVDate::monthsBetweenDates(KLVDate& a, KLVDate& b) {
  bool aEarlier = a.code < b.code;
  const KLVDate& later = aEarlier ? b : a;
  const KLVDate& earlier = aEarlier ? a : b;
  int ld, lm, ly, ed, em, ey;
  partsOf(later.code, ld, lm, ly);
  partsOf(earlier.code, ed, em, ey);
  // k is zero or negative here, earlier minus later. A begun month counts in full: 15 January to
  // 20 March 1996 gives -2, then -3, returned as 3. When the earlier date is the last day of its
  // month, the extra month is taken back: 29 February to 31 March 1996 is 1.
  int k = (ey * 12 + em) - (ly * 12 + lm);
  if (ld > ed) {
    --k;
    if (ed == daysInMonth(em, ey)) ++k;
  }
  return aEarlier ? -k : k;
}

int KLVDate::monthsInPeriod(KLVDate& from, KLVDate& to) {
  int fd, fm, fy, td, tm, ty;
  partsOf(from.code, fd, fm, fy);
  partsOf(to.code, td, tm, ty);
  // The days play no part: 31 January to 1 February is 2. A reversed period from March to January
  // of one year gives -1.
  return (ty * 12 + tm) - (fy * 12 + fm) + 1;
}
