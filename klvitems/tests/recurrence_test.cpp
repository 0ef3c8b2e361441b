// When events occur and remind: recurrence at month ends and leap days, the
// Advance Warning texts, the warning period and the due reminder.
#include <gtest/gtest.h>

#include <string>
#include "calendar.h"
#include "calendar_fixture.h"

namespace {

using itemstest::At;
using itemstest::CalendarData;
using itemstest::Day;
using itemstest::EventFields;

// An empty date: as an input it means that the event has no such date, as a result that there is
// no occurrence.
constexpr unsigned short kNone = KLVDate::emptyCode;
// An empty time: for an event it means no time of day, for a question that only the day counts.
constexpr unsigned short kNoTime = KLVTime::emptyCode;

// Results are compared as texts, so a failing row shows readable dates in place of codes.
std::string Text(unsigned short code) { return code == kNone ? "(none)" : KLVDate(code).asString().std(); }

class Recurrence : public ::testing::Test {
protected:
  // The last shown date lives outside the fixture and decides whether a reminder counts as a first
  // showing that day. The 1 empties it whatever date is passed, before and after each test, so the
  // order of the tests does not matter.
  void SetUp() override { GetOrSetDateRemindersLastShown(KLVDate(kNone), 1); }
  void TearDown() override { GetOrSetDateRemindersLastShown(KLVDate(kNone), 1); }
  CalendarData cal;
};

TEST_F(Recurrence, NextOccurrence) {
  // Short names keep the rows readable. FREQUENCY_NEVER is a rule of its own, a single event that
  // yields its date even when asked later; the rows with 0 and 6 have no valid rule and yield no
  // occurrence.
  const int N = FREQUENCY_NEVER, D = FREQUENCY_DAILY, W = FREQUENCY_WEEKLY, M = FREQUENCY_MONTHLY,
            Y = FREQUENCY_YEARLY;
  // Each row asks for the first occurrence on or after the asked day. Short months clip the day
  // without losing it: from 29 February 2024 the yearly event falls on 28 February 2025 but on 29
  // February again in 2028. Without a start, a repeating event also runs backwards from its date:
  // weekly from Thursday 14 March, asked on 5 March, gives Thursday 7 March. An occurrence past
  // the ending date gives none, except that the event's own date still counts on that day.
  struct Case {
    const char* what;
    int frequency;
    unsigned short date, start, end, asked, expected;
  } cases[] = {
      {"single, asked later", N, Day(10, 3, 2024), kNone, kNone, Day(20, 3, 2024), Day(10, 3, 2024)},
      {"single, asked earlier", N, Day(10, 3, 2024), kNone, kNone, Day(1, 1, 2024), Day(10, 3, 2024)},
      {"weekly, mid-week", W, Day(4, 3, 2024), Day(4, 3, 2024), kNone, Day(6, 3, 2024), Day(11, 3, 2024)},
      {"weekly, on the day", W, Day(4, 3, 2024), Day(4, 3, 2024), kNone, Day(11, 3, 2024), Day(11, 3, 2024)},
      {"weekly, before the start", W, Day(4, 3, 2024), Day(4, 3, 2024), kNone, Day(1, 3, 2024), Day(4, 3, 2024)},
      {"weekly without a start, before the date", W, Day(14, 3, 2024), kNone, kNone, Day(5, 3, 2024), Day(7, 3, 2024)},
      {"monthly on the 31st in April", M, Day(31, 1, 2024), Day(31, 1, 2024), kNone, Day(5, 4, 2024), Day(30, 4, 2024)},
      {"monthly on the 31st, leap February", M, Day(31, 1, 2024), Day(31, 1, 2024), kNone, Day(1, 2, 2024), Day(29, 2, 2024)},
      {"monthly on the 31st, plain February", M, Day(31, 1, 2023), Day(31, 1, 2023), kNone, Day(1, 2, 2023), Day(28, 2, 2023)},
      {"monthly across the year", M, Day(15, 1, 2024), Day(15, 1, 2024), kNone, Day(20, 12, 2024), Day(15, 1, 2025)},
      {"monthly past 2075 keeps the date", M, Day(15, 1, 2075), Day(15, 1, 2075), kNone, Day(20, 12, 2075), Day(15, 1, 2075)},
      {"yearly from 29 February", Y, Day(29, 2, 2024), Day(29, 2, 2024), kNone, Day(1, 3, 2024), Day(28, 2, 2025)},
      {"yearly from 29 February, leap year", Y, Day(29, 2, 2024), Day(29, 2, 2024), kNone, Day(1, 3, 2027), Day(29, 2, 2028)},
      {"yearly, later that year", Y, Day(5, 7, 2020), Day(5, 7, 2020), kNone, Day(1, 2, 2024), Day(5, 7, 2024)},
      {"daily without a start before its date", D, Day(10, 3, 2024), kNone, kNone, Day(1, 3, 2024), Day(1, 3, 2024)},
      {"daily after its ending date", D, Day(10, 3, 2024), Day(10, 3, 2024), Day(20, 3, 2024), Day(21, 3, 2024), kNone},
      {"its own date after the ending date", D, Day(25, 3, 2024), Day(1, 3, 2024), Day(20, 3, 2024), Day(25, 3, 2024), Day(25, 3, 2024)},
      {"weekly, next one past the ending date", W, Day(4, 3, 2024), Day(4, 3, 2024), Day(8, 3, 2024), Day(6, 3, 2024), kNone},
      {"monthly, next one past the ending date", M, Day(31, 1, 2024), Day(31, 1, 2024), Day(15, 4, 2024), Day(5, 4, 2024), kNone},
      {"yearly, next one past the ending date", Y, Day(1, 6, 2024), Day(1, 6, 2024), Day(31, 12, 2024), Day(2, 6, 2024), kNone},
      {"no rule", 0, Day(10, 3, 2024), kNone, kNone, Day(11, 3, 2024), kNone},
      {"unknown rule", 6, Day(10, 3, 2024), kNone, kNone, Day(11, 3, 2024), kNone},
      {"no date and no start", D, kNone, kNone, kNone, Day(11, 3, 2024), kNone},
  };
  for (const Case& c : cases) {
    EventFields s;
    s.frequency = c.frequency;
    s.date = c.date;
    s.start = c.start;
    s.end = c.end;
    KLVItem* event = cal.event(s);
    KLVDate asked(c.asked), next(0);
    // The return value is 0 in rows without an occurrence too; only the date written to next tells
    // them apart.
    EXPECT_EQ(GetNextOccurrence(event, next, asked), 0);
    EXPECT_EQ(Text(next.code), Text(c.expected)) << c.what;
    // Ties the two functions together: an event is current exactly when its next occurrence is the
    // asked day itself. The 0 asks without storing the occurrence in the event.
    EXPECT_EQ(KLVCalendarEvent(event).isCurrentEvent(asked, 0), c.expected == c.asked ? 1 : 0) << c.what;
  }
}

TEST_F(Recurrence, AdvanceWarningTotals) {
  // Weeks are added to the days and years to the months, so "1W2D" is 7 + 2 = 9 days and "1y 3mo"
  // is 12 + 3 = 15 months. Hours go into the minutes: "2H 30" is 120 + 30 = 150. A lone "m" means
  // minutes and "mo" months, in either case of letters. A minus sign is ignored, an unknown unit
  // counts as minutes, and a huge number stops at 10000000.
  struct Case {
    const char* text;
    int minutes, days, months;
  } cases[] = {
      {"2H 30", 150, 0, 0}, {"1W2D", 0, 9, 0}, {"1y 3mo", 0, 0, 15}, {"", 0, 0, 0},     {"2 h", 120, 0, 0},
      {"2H", 120, 0, 0},    {"15", 15, 0, 0},  {"3 mo", 0, 0, 3},    {"3 m", 3, 0, 0},  {"3 MO", 0, 0, 3},
      {"-5d", 0, 5, 0},     {"1x 2d", 1, 2, 0}, {"abc", 0, 0, 0},    {"99999999999999999999 d", 0, 10000000, 0},
  };
  for (const Case& c : cases) {
    EventFields s;
    s.advance = c.text;
    KLVItem* event = cal.event(s);
    // Starting at -1 shows that the totals are written even when they are 0, as for an empty text.
    int minutes = -1, days = -1, months = -1;
    EXPECT_EQ(ParseAdvanceWarning(event, minutes, days, months), 0);
    EXPECT_EQ(minutes, c.minutes) << c.text;
    EXPECT_EQ(days, c.days) << c.text;
    EXPECT_EQ(months, c.months) << c.text;
  }
}

TEST_F(Recurrence, WarningPeriod) {
  // A warning in days covers whole days whatever the event's time: "2D" before 10 March is active
  // from 8 to 10 March, at 23:00 as well. A warning in minutes has both ends included: "30" before
  // 9:00 is active at 8:30 and at 9:00, but not at 8:29 or 9:01. Stepping a month back clips the
  // day, so "1MO" before 31 March starts on 29 February 2024 or 28 February 2023.
  struct Case {
    const char* what;
    unsigned short date, time;   // of the event
    const char* advance;
    unsigned short asked, now;
    int active;
  } cases[] = {
      {"2D: before", Day(10, 3, 2024), At(9, 0), "2D", Day(7, 3, 2024), kNoTime, 0},
      {"2D: first day", Day(10, 3, 2024), At(9, 0), "2D", Day(8, 3, 2024), kNoTime, 1},
      {"2D: the day itself", Day(10, 3, 2024), At(9, 0), "2D", Day(10, 3, 2024), kNoTime, 1},
      {"2D: after", Day(10, 3, 2024), At(9, 0), "2D", Day(11, 3, 2024), kNoTime, 0},
      {"2D: any time, days only", Day(10, 3, 2024), At(9, 0), "2D", Day(9, 3, 2024), At(23, 0), 1},
      {"30: from", Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(8, 30), 1},
      {"30: to", Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(9, 0), 1},
      {"30: a minute late", Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(9, 1), 0},
      {"30: a minute early", Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(8, 29), 0},
      {"30: the day before", Day(10, 3, 2024), At(9, 0), "30", Day(9, 3, 2024), kNoTime, 0},
      {"30 before midnight", Day(10, 3, 2024), At(0, 10), "30", Day(10, 3, 2024), At(0, 5), 0},
      {"30 before midnight, no time", Day(10, 3, 2024), At(0, 10), "30", Day(10, 3, 2024), kNoTime, 1},
      {"no warning: the day only", Day(10, 3, 2024), kNoTime, "", Day(10, 3, 2024), At(12, 0), 1},
      {"1MO from 31 March, leap year", Day(31, 3, 2024), kNoTime, "1MO", Day(29, 2, 2024), kNoTime, 1},
      {"1MO from 31 March, leap year, a day early", Day(31, 3, 2024), kNoTime, "1MO", Day(28, 2, 2024), kNoTime, 0},
      {"1MO from 31 March", Day(31, 3, 2023), kNoTime, "1MO", Day(28, 2, 2023), kNoTime, 1},
      {"1MO from 31 March, a day early", Day(31, 3, 2023), kNoTime, "1MO", Day(27, 2, 2023), kNoTime, 0},
  };
  for (const Case& c : cases) {
    EventFields s;
    s.date = c.date;
    s.time = c.time;
    s.advance = c.advance;
    // The code must be one that reminds, since WARNING_NEVER would make the period inactive in
    // each row.
    s.warning = WARNING_EVERY_DAY;
    KLVItem* event = cal.event(s);
    KLVDate asked(c.asked);
    EXPECT_EQ(KLVCalendarEvent(event).isActiveReminder(asked, KLVTime(c.now), 0), c.active) << c.what;
  }
}

TEST_F(Recurrence, NothingWithoutALinkOrWithWarningNever) {
  EventFields s;
  s.date = Day(10, 3, 2024);
  s.advance = "2D";
  s.warning = WARNING_EVERY_DAY;
  // The day asked is the event's own date and lies within its warning, so the missing link alone
  // accounts for the three zeros.
  KLVItem* unlinked = cal.event(s, false);
  KLVDate day(Day(10, 3, 2024));
  KLVCalendarEvent e(unlinked);
  EXPECT_EQ(e.isCurrentEvent(day, 0), 0);
  EXPECT_EQ(e.isActiveReminder(day, KLVTime(kNoTime), 0), 0);
  EXPECT_EQ(e.isCurrentReminder(day, KLVTime(kNoTime), 0), 0);

  // The occurrence itself stays current with this code; only the warning period and the due
  // reminder are switched off.
  s.warning = WARNING_NEVER;
  KLVCalendarEvent never(cal.event(s));
  EXPECT_EQ(never.isCurrentEvent(day, 0), 1);
  EXPECT_EQ(never.isActiveReminder(day, KLVTime(kNoTime), 0), 0);
  EXPECT_EQ(never.isCurrentReminder(day, KLVTime(kNoTime), 0), 0);

  // Codes outside the table remind never but still mark the warning period.
  for (int code : {0, 14}) {
    s.warning = code;
    KLVCalendarEvent odd(cal.event(s));
    EXPECT_EQ(odd.isActiveReminder(day, KLVTime(kNoTime), 0), 1) << code;
    EXPECT_EQ(odd.isCurrentReminder(day, KLVTime(kNoTime), 0), 0) << code;
  }
}

TEST_F(Recurrence, NoReminderForAnOccurrenceAfterTheEndingDate) {
  // Weekly from Monday 4 March, ending Friday 8 March: the next Monday never comes.
  EventFields s;
  s.date = Day(4, 3, 2024);
  s.frequency = FREQUENCY_WEEKLY;
  s.start = Day(4, 3, 2024);
  s.end = Day(8, 3, 2024);
  // Five days before Monday 11 March is Wednesday 6 March, the day asked below. The warning would
  // be active then, so only the ending date can hold it back.
  s.advance = "5D";
  s.warning = WARNING_EVERY_DAY;
  KLVCalendarEvent event(cal.event(s));
  KLVDate wednesday(Day(6, 3, 2024));
  EXPECT_EQ(event.isCurrentEvent(wednesday, 0), 0);
  EXPECT_EQ(event.isActiveReminder(wednesday, KLVTime(kNoTime), 0), 0);
  EXPECT_EQ(event.isCurrentReminder(wednesday, KLVTime(kNoTime), 0), 0);
  // Its one occurrence before the end still reminds.
  KLVDate before(Day(1, 3, 2024));
  // Asked on 1 March, the next occurrence is 4 March, within the ending date, and its warning
  // began on 28 February. No list was shown yet that day, so the daily reminder is due.
  EXPECT_EQ(event.isCurrentReminder(before, KLVTime(kNoTime), 0), 1);
}

// Being within the warning period is not enough here: the interval must fall due as well.
// Intervals of days or longer count from the start of the warning: two weeks before 15 March is 1
// March, so a weekly reminder is due on 8 March and a two-weekly one is not. Monthly steps clip as
// well: from 31 March the next is 30 April. For intervals of minutes, the first showing of a day
// is due even between marks, as at 8:50.
TEST_F(Recurrence, DueReminders) {
  struct Case {
    const char* what;
    int warning;
    unsigned short date, time;   // of the event
    const char* advance;
    unsigned short asked, now;
    // True when the reminders were already shown on the asked day, which takes away the first
    // showing; then a daily reminder is no longer due and one in minutes waits for its mark.
    bool listBuiltToday;
    int due;
  } cases[] = {
      {"15 minutes: at a mark", 4, Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(8, 45), true, 1},
      {"15 minutes: at the event", 4, Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(9, 0), true, 1},
      {"15 minutes: between marks", 4, Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(8, 50), true, 0},
      {"15 minutes: first showing", 4, Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(8, 50), false, 1},
      {"5 minutes from midnight, days warning", 3, Day(10, 3, 2024), At(9, 0), "1D", Day(9, 3, 2024), At(13, 5), true, 1},
      {"5 minutes from midnight, off the mark", 3, Day(10, 3, 2024), At(9, 0), "1D", Day(9, 3, 2024), At(13, 7), true, 0},
      {"6 hours", 8, Day(10, 3, 2024), At(18, 0), "12H", Day(10, 3, 2024), At(12, 0), true, 1},
      {"once: first day", 2, Day(10, 3, 2024), kNoTime, "2D", Day(8, 3, 2024), kNoTime, false, 1},
      {"once: second day", 2, Day(10, 3, 2024), kNoTime, "2D", Day(9, 3, 2024), kNoTime, false, 0},
      {"once: at the warning's start", 2, Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(8, 30), true, 1},
      {"once: later that day", 2, Day(10, 3, 2024), At(9, 0), "30", Day(10, 3, 2024), At(8, 31), true, 0},
      {"every day: first showing", 9, Day(10, 3, 2024), kNoTime, "3D", Day(8, 3, 2024), At(10, 0), false, 1},
      {"every day: shown today", 9, Day(10, 3, 2024), kNoTime, "3D", Day(8, 3, 2024), At(10, 0), true, 0},
      {"every week: a week in", 10, Day(15, 3, 2024), kNoTime, "2W", Day(8, 3, 2024), kNoTime, false, 1},
      {"every week: a day later", 10, Day(15, 3, 2024), kNoTime, "2W", Day(9, 3, 2024), kNoTime, false, 0},
      {"every 2 weeks: a week in", 11, Day(15, 3, 2024), kNoTime, "2W", Day(8, 3, 2024), kNoTime, false, 0},
      {"every 2 weeks: at the start", 11, Day(15, 3, 2024), kNoTime, "2W", Day(1, 3, 2024), kNoTime, false, 1},
      {"every month: last of a short month", 12, Day(31, 5, 2024), kNoTime, "2MO", Day(30, 4, 2024), kNoTime, false, 1},
      {"every month: the day before", 12, Day(31, 5, 2024), kNoTime, "2MO", Day(29, 4, 2024), kNoTime, false, 0},
      {"every month: the start", 12, Day(31, 5, 2024), kNoTime, "2MO", Day(31, 3, 2024), kNoTime, false, 1},
      {"every 6 months: six in", 13, Day(15, 6, 2025), kNoTime, "1Y", Day(15, 12, 2024), kNoTime, false, 1},
      {"every 6 months: three in", 13, Day(15, 6, 2025), kNoTime, "1Y", Day(15, 9, 2024), kNoTime, false, 0},
  };
  for (const Case& c : cases) {
    EventFields s;
    s.date = c.date;
    s.time = c.time;
    s.advance = c.advance;
    s.warning = c.warning;
    KLVItem* rec = cal.event(s);
    KLVDate asked(c.asked);
    // Emptied for each row, since the date stored by the row before would otherwise decide whether
    // this one is a first showing. It has to come before the line that stores the asked day.
    GetOrSetDateRemindersLastShown(KLVDate(kNone), 1);
    if (c.listBuiltToday) GetOrSetDateRemindersLastShown(asked, 0);
    EXPECT_EQ(KLVCalendarEvent(rec).isCurrentReminder(asked, KLVTime(c.now), 0), c.due) << c.what;
  }
}

// With 1 as the last argument, a call that answers yes also writes the occurrence it found into
// the event's date field. The steps build on each other, each starting from the date that the one
// before left.
TEST_F(Recurrence, StoreWritesTheOccurrence) {
  EventFields s;
  s.date = Day(4, 3, 2024);
  s.frequency = FREQUENCY_WEEKLY;
  s.start = Day(4, 3, 2024);
  s.advance = "2D";
  s.warning = WARNING_EVERY_DAY;
  KLVItem* rec = cal.event(s);
  KLVCalendarEvent event(rec);
  // Reads the record's own field, so it shows what was written and not a value computed by the
  // event.
  auto dateField = [rec] { return static_cast<KLVDate*>(rec->fieldData(EVENT_DATE_FIELD))->code; };
  KLVDate monday(Day(11, 3, 2024)), saturday(Day(9, 3, 2024));
  // Saturday is no occurrence, so the answer is 0 and the date stays at 4 March despite the
  // request to store.
  EXPECT_EQ(event.isCurrentEvent(saturday, 1), 0);
  EXPECT_EQ(dateField(), Day(4, 3, 2024));
  // The next occurrence is 11 March and its two days of warning start on this Saturday, so the
  // reminder is active and the date moves on.
  EXPECT_EQ(event.isActiveReminder(saturday, KLVTime(kNoTime), 1), 1);
  EXPECT_EQ(dateField(), Day(11, 3, 2024));
  EXPECT_EQ(event.isCurrentEvent(monday, 1), 1);
  EXPECT_EQ(dateField(), Day(11, 3, 2024));
  KLVDate nextSaturday(Day(16, 3, 2024));
  // Two days before 18 March. The reminder is due as a first showing, because no last shown date
  // was stored in this test.
  EXPECT_EQ(event.isCurrentReminder(nextSaturday, KLVTime(kNoTime), 1), 1);
  EXPECT_EQ(dateField(), Day(18, 3, 2024));
}

// The order of the calls matters. An empty date with 0 only reads, a real date with 0 is stored
// and returned, and 1 empties the store, so 5 February is not kept.
TEST_F(Recurrence, RemindersLastShown) {
  EXPECT_EQ(GetOrSetDateRemindersLastShown(KLVDate(kNone), 0).code, kNone);
  EXPECT_EQ(GetOrSetDateRemindersLastShown(KLVDate(Day(1, 2, 2024)), 0).code, Day(1, 2, 2024));
  EXPECT_EQ(GetOrSetDateRemindersLastShown(KLVDate(kNone), 0).code, Day(1, 2, 2024));
  EXPECT_EQ(GetOrSetDateRemindersLastShown(KLVDate(Day(5, 2, 2024)), 1).code, kNone);
}

// A day the target month lacks becomes its last day: 31 January 2024 plus one month is 29
// February. A step that would leave the years 1900 to 2075 does nothing, so 15 December 2075 plus
// one month stays as it is.
TEST(CalendarMonthStep, KeepsTheDayWhereTheMonthAllows) {
  struct Case {
    unsigned short from;
    int months;
    unsigned short to;
  } cases[] = {
      {Day(31, 1, 2024), 1, Day(29, 2, 2024)}, {Day(31, 3, 2023), -1, Day(28, 2, 2023)},
      {Day(15, 12, 2024), 1, Day(15, 1, 2025)}, {Day(15, 1, 2024), -1, Day(15, 12, 2023)},
      {Day(15, 12, 2075), 1, Day(15, 12, 2075)}, {Day(15, 1, 1900), -1, Day(15, 1, 1900)},
  };
  for (const Case& c : cases) {
    KLVDate date(c.from);
    StepDateByMonths(date, c.months);
    EXPECT_EQ(Text(date.code), Text(c.to)) << Text(c.from) << " " << c.months;
  }
}

}  // namespace
