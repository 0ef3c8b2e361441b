// Recurrence of an event and the warning period of its reminder.
#include "klvrecurrence.h"

#include <cctype>
#include <climits>
#include <mutex>
#include "calendar.h"
#include "item.h"
#include "klvcalfields.h"
#include "klvtime.h"

namespace {

// Codes grow with the date, and the unset codes 0 and 1 sort before every set one.
bool isBefore(const KLVDate& a, const KLVDate& b) { return a.code < b.code; }

// An item with at least one live link: only those schedule something.
bool hasLink(KLVRec* event) {
  auto* item = dynamic_cast<KLVItem*>(event);
  if (!item) return false;
  for (int pos = 1; pos <= item->linkList.numItems; ++pos) {
    KLVRec* link = item->linkList.item(pos);
    if (link && !(link->flags & RECFLAG_DELETED)) return true;
  }
  return false;
}

bool yearInRange(int year) { return year >= KLVDate::firstYear && year <= KLVDate::lastYear; }

int dayOf(const KLVDate& date) {
  int d, m, y;
  KLVDate::partsOf(date.code, d, m, y);
  return d;
}

// Undoes the offset in the time code: 580 gives 570, which is 09:30. Callers test IsSetCode first,
// as the empty code 1 would give -9.
int minutesOfDay(const KLVTime& time) { return static_cast<int>(time.code) - 10; }

// What the warning period of the next occurrence decided.
struct WarningPeriod {
  KLVDate occurrence{KLVDate::emptyCode};
  KLVDate start{KLVDate::emptyCode};   // R: the first day of the warning
  bool hasFrom = false;                // X was set by the time test
  int fromMinutes = 0;                 // X as minutes since midnight
};

// The rules common to the active and the due reminder; false outside the period.
bool inWarningPeriod(KLVRec* event, KLVDate& date, const KLVTime& time, WarningPeriod& period) {
  if (!hasLink(event)) return false;
  GetNextOccurrence(event, period.occurrence, date);
  // An occurrence before the date turns up when a non-recurring event is past, since
  // GetNextOccurrence returns its date regardless.
  if (!IsSetCode(period.occurrence.code) || isBefore(period.occurrence, date)) return false;
  if (CalendarInt(event, EVENT_WARNING_FREQUENCY_FIELD) == WARNING_NEVER) return false;
  int minutes = 0, days = 0, months = 0;
  ParseAdvanceWarning(event, minutes, days, months);
  // Days are taken off first, then months. For an occurrence on 20 May and a warning of 1 month 3
  // days, the start goes to 17 May and then to 17 April.
  period.start = period.occurrence;
  period.start.addDays(-days);
  StepDateByMonths(period.start, -months);
  if (isBefore(date, period.start)) return false;
  if (!IsSetCode(time.code)) return true;
  KLVTime eventTime = CalendarTime(event, EVENT_TIME_FIELD);
  // The time counts when the warning names minutes, or names nothing at all; then only the event's
  // own minute passes. For an event at 14:00 with "90 minutes", from is 750 and end 840, so 12:30
  // to 14:00 passes on each day of the period. A warning of days or months alone leaves the whole
  // day open.
  if (IsSetCode(eventTime.code) && (minutes != 0 || (days == 0 && months == 0))) {
    int end = minutesOfDay(eventTime);
    int from = end - minutes;
    // A warning reaching back before midnight lets no time pass.
    if (from < 0) return false;
    period.hasFrom = true;
    period.fromMinutes = from;
    int now = minutesOfDay(time);
    if (now < from || now > end) return false;
  }
  return true;
}

std::mutex lastShownGuard;

// Totals are cut here so that no typed number overflows the date arithmetic.
constexpr long long kTotalLimit = 10000000;

}  // namespace

void StepDateByMonths(KLVDate& date, int months) { date.addPeriod(6, months); }

// The return value is 0 in all cases; an empty result tells that there is no occurrence. For a
// recurring event the result is searched from the date onwards.
int GetNextOccurrence(KLVRec* event, KLVDate& result, KLVDate& date) {
  KLVDate eventDate = CalendarDate(event, EVENT_DATE_FIELD);
  KLVDate start = CalendarDate(event, EVENT_STARTING_DATE_FIELD);
  KLVDate end = CalendarDate(event, EVENT_ENDING_DATE_FIELD);
  int frequency = CalendarInt(event, EVENT_FREQUENCY_FIELD);
  result = KLVDate(KLVDate::emptyCode);
  // Here the event's date is returned without a look at Starting or Ending Date.
  if (eventDate.code == date.code || frequency == FREQUENCY_NEVER) {
    result = eventDate;
    return 0;
  }
  const bool hasEnd = IsSetCode(end.code);
  // Every occurrence of a recurring event lies on or before its Ending Date.
  auto give = [&](const KLVDate& occurrence) {
    if (!(hasEnd && isBefore(end, occurrence))) result = occurrence;
    return 0;
  };
  // While the date has not passed the Starting Date, that date itself is the next occurrence.
  if (IsSetCode(start.code) && !isBefore(start, date)) return give(start);
  if (hasEnd && isBefore(end, date)) return 0;
  // Without a Starting Date the event's own date becomes the anchor that fixes the weekday, the
  // day of the month and the yearly month.
  if (!IsSetCode(start.code)) {
    if (!IsSetCode(eventDate.code)) return 0;
    start = eventDate;
  }
  int d, m, y;
  KLVDate::partsOf(date.code, d, m, y);
  switch (frequency) {
    case FREQUENCY_DAILY:
      return give(date);
    case FREQUENCY_WEEKLY: {
      KLVDate next = date;
      int apart = KLVDate::daysBetweenDates(start, date);
      // Days to the next date a whole number of weeks from the start. With apart 10 it is 7 - 3 =
      // 4, landing on day 14; with apart 14 the outer % 7 turns 7 into 0, so the date itself
      // counts.
      int r = apart < 0 ? (-apart) % 7 : (7 - apart % 7) % 7;
      next.addDays(r);
      return give(next);
    }
    case FREQUENCY_MONTHLY: {
      int d0 = dayOf(start);
      // Past the start's day the next month is meant, and December rolls over: day 5 asked on 20
      // December gives 5 January. A day the month lacks is cut to its last, so day 31 asked on 15
      // April gives 30 April.
      if (d > d0 && ++m > 12) {
        m = 1;
        ++y;
      }
      if (!yearInRange(y)) return give(eventDate);
      int length = KLVDate::daysInMonth(m, y);
      return give(KLVDate(KLVDate::codeOf(d0 < length ? d0 : length, m, y)));
    }
    case FREQUENCY_YEARLY: {
      int d0, m0, y0;
      KLVDate::partsOf(start.code, d0, m0, y0);
      // A start on 29 February asked on 10 March 2025 moves to 2026 and is cut to 28 February.
      if (m > m0 || (m == m0 && d > d0)) ++y;
      if (!yearInRange(y)) return give(eventDate);
      int length = KLVDate::daysInMonth(m0, y);
      return give(KLVDate(KLVDate::codeOf(d0 < length ? d0 : length, m0, y)));
    }
    default:
      return 0;
  }
}

// Adds up every number in the text by the unit after it; other characters are passed over. "1 week
// 2 hrs 30" gives 7 days and 120 + 30 = 150 minutes, as a number without a known unit counts as
// minutes.
int ParseAdvanceWarning(KLVRec* event, int& minutes, int& days, int& months) {
  const std::string text = CalendarText(event, EVENT_ADVANCE_WARNING_FIELD).std();
  long long totals[3] = {0, 0, 0};   // minutes, days, months
  auto add = [&totals](int which, long long amount) {
    totals[which] += amount;
    if (totals[which] > kTotalLimit) totals[which] = kTotalLimit;
  };
  size_t i = 0;
  while (i < text.size()) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    long long n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      n = n * 10 + (text[i] - '0');
      // Cutting after each digit keeps n * 10 within range however many digits are typed.
      if (n > kTotalLimit) n = kTotalLimit;
      ++i;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    char unit = i < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))) : 0;
    char second = i + 1 < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1]))) : 0;
    switch (unit) {
      case 'H': add(0, n * 60); ++i; break;
      case 'D': add(1, n); ++i; break;
      case 'W': add(1, n * 7); ++i; break;
      case 'Y': add(2, n * 12); ++i; break;
      case 'M':
        // Two letters are needed to tell months from minutes: "3 mo" is months, "3 min" or "3 m"
        // is minutes.
        if (second == 'O') {
          add(2, n);
          i += 2;
        } else {
          add(0, n);
          ++i;
        }
        break;
      // The position stays put, because the character may begin the next number: in "5 10 days"
      // the 1 is seen here while 5 is added as minutes.
      default: add(0, n); break;
    }
  }
  minutes = static_cast<int>(totals[0]);
  days = static_cast<int>(totals[1]);
  months = static_cast<int>(totals[2]);
  return 0;
}

// A nonzero reset clears the kept date, an empty date only reads it, and another date replaces it.
// The lock covers both the change and the copy returned.
KLVDate GetOrSetDateRemindersLastShown(KLVDate date, int reset) {
  static KLVDate lastShown(KLVDate::emptyCode);
  std::lock_guard<std::mutex> lock(lastShownGuard);
  if (reset) lastShown = KLVDate(KLVDate::emptyCode);
  else if (date.code != KLVDate::emptyCode) lastShown = KLVDate(date.code);
  return KLVDate(lastShown.code);
}

int KLVCalendarEvent::isCurrentEvent(KLVDate& date, int store) {
  if (!hasLink(event)) return 0;
  KLVDate next(KLVDate::emptyCode);
  GetNextOccurrence(event, next, date);
  if (!IsSetCode(next.code) || next.code != date.code) return 0;
  if (store) SetCalendarDate(event, EVENT_DATE_FIELD, date.code);
  return 1;
}

int KLVCalendarEvent::isActiveReminder(KLVDate& date, const KLVTime& time, int store) {
  WarningPeriod period;
  if (!inWarningPeriod(event, date, time, period)) return 0;
  if (store) SetCalendarDate(event, EVENT_DATE_FIELD, period.occurrence.code);
  return 1;
}

int KLVCalendarEvent::isCurrentReminder(KLVDate& date, const KLVTime& time, int store) {
  WarningPeriod period;
  if (!inWarningPeriod(event, date, time, period)) return 0;
  const bool timeSet = IsSetCode(time.code);
  // The empty code only reads the kept date. Until the reminder list has been shown for this date,
  // nearly all frequencies below count as due at once.
  const bool firstShowing = !timeSet || date.code != GetOrSetDateRemindersLastShown(KLVDate::emptyCode, 0).code;
  // Counted from the start of the time window, or from midnight without one. With a window from
  // 12:30 and code 4, reminders fall due at 12:30, 12:45 and 13:00; a minute nobody asks about is
  // not made up for.
  const int elapsed = timeSet ? minutesOfDay(time) - (period.hasFrom ? period.fromMinutes : 0) : 0;
  auto sameDayOfMonth = [&] {
    int d = dayOf(date), r = dayOf(period.start);
    int dd, m, y;
    KLVDate::partsOf(date.code, dd, m, y);
    // A start day the month lacks falls on its last day: for a start on the 31st, 30 April counts.
    return d == r || (d == KLVDate::daysInMonth(m, y) && d < r);
  };
  bool due = false;
  switch (CalendarInt(event, EVENT_WARNING_FREQUENCY_FIELD)) {
    case WARNING_ONCE:
      due = date.code == period.start.code &&
            (firstShowing || !timeSet || (period.hasFrom && minutesOfDay(time) == period.fromMinutes));
      break;
    case 3: due = firstShowing || elapsed % 5 == 0; break;
    case 4: due = firstShowing || elapsed % 15 == 0; break;
    case 5: due = firstShowing || elapsed % 30 == 0; break;
    case 6: due = firstShowing || elapsed % 60 == 0; break;
    case 7: due = firstShowing || elapsed % 120 == 0; break;
    case 8: due = firstShowing || elapsed % 360 == 0; break;
    case WARNING_EVERY_DAY: due = firstShowing; break;
    // The date is not before the start here, so the days are counted forward: due on the start day
    // and each seventh day after it.
    case WARNING_EVERY_WEEK: due = firstShowing && KLVDate::daysBetweenDates(period.start, date) % 7 == 0; break;
    case WARNING_EVERY_2_WEEKS: due = firstShowing && KLVDate::daysBetweenDates(period.start, date) % 14 == 0; break;
    case WARNING_EVERY_MONTH: due = firstShowing && sameDayOfMonth(); break;
    case WARNING_EVERY_6_MONTHS: {
      int rd, rm, ry, dd, dm, dy;
      KLVDate::partsOf(period.start.code, rd, rm, ry);
      KLVDate::partsOf(date.code, dd, dm, dy);
      // Years and months become one running month count. From October 2024 (24298) to April 2025
      // (24304) is 6, so the reminder is due.
      due = firstShowing && sameDayOfMonth() && ((dy * 12 + dm) - (ry * 12 + rm)) % 6 == 0;
      break;
    }
    // An unknown code is never due, yet isActiveReminder can still accept the event, since only
    // code 1 is turned away there.
    default: break;
  }
  if (due && store) SetCalendarDate(event, EVENT_DATE_FIELD, period.occurrence.code);
  return due ? 1 : 0;
}
