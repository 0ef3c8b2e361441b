// Going through the calendar's events, from the quick list or from the records,
// and the day, reminder and link lists made from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "calendar.h"
#include "calendar_fixture.h"
#include "klveventlist.h"
#include "testing.h"

namespace {

using itemstest::At;
using itemstest::CalendarData;
using itemstest::Day;
using itemstest::EventFields;
using itemstest::SetClock;

// Joins each row's record number and text into one string, so a failed comparison prints both.
std::vector<std::string> Rows(const KLVEventGroup& group) {
  std::vector<std::string> rows;
  for (const KLVEventRow& row : group.rows) rows.push_back(std::to_string(row.recNum) + " " + row.text.std());
  return rows;
}
// Expected rows take their dates from KLVDate itself, so the tests do not depend on how a date is
// written.
std::string DateText(unsigned short code) { return KLVDate(code).asString().std(); }

// Runs the calendar functions on a store of events, first without and then with the quick list, a
// text file holding one line per event. The lists built from either source have to agree.
class EventList : public ::testing::Test {
protected:
  void SetUp() override {
    // A second argument of 1 stores the date, while 0 only reads it, as the reminder test does.
    // The stored date outlives a fixture, so it is emptied both before and after a test; otherwise
    // a reminder list built in one test would change what is due in the next.
    GetOrSetDateRemindersLastShown(KLVDate(KLVDate::emptyCode), 1);
    ITesting::clearShownMessages();
  }
  void TearDown() override { GetOrSetDateRemindersLastShown(KLVDate(KLVDate::emptyCode), 1); }
  EventFields on(unsigned short date, int person = 0) {
    EventFields s;
    s.date = date;
    s.person = person;
    return s;
  }
  // The test framework makes a new fixture object for each test, so no events carry over from one
  // to another.
  CalendarData cal;
};

TEST_F(EventList, QuickListAndRecordsGiveTheSameEvents) {
  EventFields weekly = on(Day(4, 3, 2024), 7);
  weekly.frequency = FREQUENCY_WEEKLY;
  weekly.start = Day(4, 3, 2024);
  weekly.end = Day(30, 6, 2024);
  weekly.warning = 4;
  // The spaces are deliberate: the text comes back as 1H30, which is checked below.
  weekly.advance = "1 H 30";
  weekly.time = At(9, 15);
  cal.saveEvent(weekly);
  cal.saveEvent(on(Day(5, 3, 2024)), false);
  cal.saveEvent(on(Day(6, 3, 2024), 8));
  // Taken before the quick list exists, this is the result that the list has to reproduce.
  std::vector<std::string> fromRecords = CalendarData::enumerate();
  ASSERT_EQ(fromRecords.size(), 3u);
  // 09:15 is 555 minutes, and time codes count from 10 at midnight, which gives 565. Then come
  // person 7 and 3 for weekly.
  EXPECT_NE(fromRecords[0].find(" 565 7 3 "), std::string::npos) << fromRecords[0];   // its times and frequency
  EXPECT_EQ(fromRecords[0].substr(fromRecords[0].size() - 5), " 1H30");

  cal.addEventQuickList();
  // Whole vectors are compared, so the order of the events must agree as well as their fields.
  EXPECT_EQ(CalendarData::enumerate(), fromRecords);
  // Later saves reach the list too.
  cal.saveEvent(on(Day(7, 3, 2024)));
  // Three events from before the list was added and one saved after it.
  EXPECT_EQ(CalendarData::enumerate().size(), 4u);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(EventList, QuickListLinesAsTheyStand) {
  AIndexKeyBuilder* list = cal.addEventQuickList();
  ASSERT_NE(list, nullptr);
  // Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
  // the text is written out before the next read; binary mode keeps the line feeds as given.
  auto write = [&](const std::string& text) {
    std::ofstream(std::filesystem::path(cal.dir.path) / list->fileName, std::ios::binary | std::ios::trunc) << text;
  };
  // The lines name two stored events (a line naming no event is damage).
  const unsigned long one = cal.saveEvent(on(Day(9, 9, 2024))), two = cal.saveEvent(on(Day(9, 9, 2024)));
  // Pads the record number to ten columns, the width the substr(10) below cuts off. The number may
  // have at most ten digits, as 10 minus a larger size would wrap around.
  auto number = [](unsigned long n) {
    std::string text = std::to_string(n);
    return text + std::string(10 - text.size(), ' ');
  };
  // After the padded number come the linked record's number, the date, the time and the person,
  // here 7; the line ends with the advance warning 2D.
  const std::string first = number(one) + std::to_string(cal.actionRecNum) + " " + std::to_string(Day(1, 3, 2024)) +
                            " 1 7 2 1 1 9 2D";
  // Here the link word is 0 and the time is 550, which is 09:00 with midnight at 10. The space at
  // the end matters: it closes the last number and leaves the advance warning empty.
  const std::string second = number(two) + "0 " + std::to_string(Day(2, 3, 2024)) + " 550 0 1 1 1 1 ";
  struct Case {
    const char* what;
    std::string text;
    std::vector<unsigned long> numbers;
  } cases[] = {
      // Lines that cannot be the events' lines: the list is rebuilt from them.
      {"header only", "QuickList\n", {one, two}},
      {"empty", "", {one, two}},
      {"an empty line in it", "QuickList\n" + first + "\n\n" + second + "\n", {one, two}},
      {"last line without a line feed", "QuickList\n" + first + "\n" + second, {one, two}},
  };
  for (const Case& c : cases) {
    write(c.text);
    std::vector<unsigned long> numbers;
    // The loop deletes nothing, since each record is handed back to the next call. A walk that
    // stops early has to delete its last record, as the end of this test does.
    for (KLVItem* rec = GetEventDetailsItem(firstItem, nullptr); rec; rec = GetEventDetailsItem(nextItem, rec))
      numbers.push_back(rec->recNum);
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }

  // Every field and the link come back from a line; word 1 of 0 means no link.
  write("QuickList\n" + first + "\n" + second + "\n");
  KLVItem* rec = GetEventDetailsItem(firstItem, nullptr);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->linkList.numItems, 1);
  // Making the text again from the record must give the line without its ten-column number, so no
  // word was lost or moved in reading.
  EXPECT_EQ(MakeEventIndexText(rec).std(), first.substr(10));
  EXPECT_EQ(static_cast<KLVDate*>(rec->fieldData(EVENT_DATE_FIELD))->code, Day(1, 3, 2024));
  EXPECT_EQ(static_cast<KLVInt*>(rec->fieldData(EVENT_PERSON_FIELD))->value, 7);
  EXPECT_EQ(static_cast<KLVString*>(rec->fieldData(EVENT_ADVANCE_WARNING_FIELD))->std(), "2D");
  rec = GetEventDetailsItem(nextItem, rec);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->linkList.numItems, 0);
  EXPECT_EQ(static_cast<KLVTime*>(rec->fieldData(EVENT_TIME_FIELD))->code, 550);
  EXPECT_EQ(static_cast<KLVString*>(rec->fieldData(EVENT_ADVANCE_WARNING_FIELD))->std(), "");
  EXPECT_EQ(GetEventDetailsItem(nextItem, rec), nullptr);

  // A short or broken line reads its missing words as 0.
  write("QuickList\n" + number(one) + "x 5\n" + second + "\n");
  rec = GetEventDetailsItem(firstItem, nullptr);
  ASSERT_NE(rec, nullptr);
  // The word x reads as 0 for the link, 5 is the date, the six missing numbers are 0 and the
  // advance warning is empty.
  EXPECT_EQ(MakeEventIndexText(rec).std(), "0 5 0 0 0 0 0 0 ");
  delete rec;
}

// Events for person 0 belong to everybody: they are listed for person 7 and person 8 alike, while
// an event of person 8 is left out for 7.
TEST_F(EventList, DayListGroupsAndPerson) {
  const unsigned short day = Day(12, 3, 2024);
  unsigned long none = cal.saveEvent(on(day, 0));
  unsigned long mine = cal.saveEvent(on(day, 7));
  cal.saveEvent(on(day, 8));
  // Occurs on the day and warns on it as well: only an event.
  EventFields both = on(day, 0);
  both.frequency = FREQUENCY_DAILY;
  both.warning = WARNING_EVERY_DAY;
  both.advance = "3D";
  unsigned long daily = cal.saveEvent(both);
  // Warns on the day, occurs two days later (a weekly event shown at its occurrence).
  EventFields soon = on(Day(7, 3, 2024), 0);
  // Weekly from 7 March, so the next occurrence after 12 March is the 14th. A warning of 2 days
  // begins on the 12th, which puts the event among that day's reminders.
  soon.frequency = FREQUENCY_WEEKLY;
  soon.start = Day(7, 3, 2024);
  soon.warning = WARNING_EVERY_DAY;
  soon.advance = "2D";
  unsigned long weekly = cal.saveEvent(soon);
  cal.saveEvent(on(day, 0), false);   // without a link: never listed

  // The first pass reads the records. The second adds the quick list, which then stays, so false
  // has to come first.
  for (bool quick : {false, true}) {
    if (quick) cal.addEventQuickList();
    KLVDate date(day);
    KLVEventGroups groups;
    EXPECT_EQ(LoadDailyEventList(date, 7, groups), 0);
    EXPECT_EQ(groups[0].heading.std(), "Events");
    EXPECT_EQ(groups[1].heading.std(), "Reminders");
    const std::string D = DateText(day);
    const std::string single = ", Recurs 1, Remind 1";
    EXPECT_EQ(Rows(groups[0]), (std::vector<std::string>{std::to_string(none) + " " + D + single,
                                                        std::to_string(mine) + " 7 " + D + single,
                                                        std::to_string(daily) + " " + D + ", Recurs 2, Remind 9"}))
        << quick;
    // The row shows 14 March, the occurrence being warned of, and not the stored date of 7 March.
    EXPECT_EQ(Rows(groups[1]),
              (std::vector<std::string>{std::to_string(weekly) + " " + DateText(Day(14, 3, 2024)) + ", Recurs 3, Remind 9"}))
        << quick;
    LoadDailyEventList(date, 0, groups);
    // Person 0 asks for everyone: the three rows from before and the event of person 8. The same
    // groups object is used again, and a count of 4 shows that the earlier rows were replaced.
    EXPECT_EQ(groups[0].rows.size(), 4u) << quick;

    // The same day as one list of links on this record: the events first, then the reminders.
    KLVItem* holder = cal.event(on(day), false);
    EXPECT_EQ(LoadDailyEventListAsLinks(holder, date, 8), 0);
    std::vector<unsigned long> linked;
    for (int i = 1; i <= holder->linkList.numItems; ++i)
      linked.push_back(static_cast<unsigned long>(static_cast<KLVInt*>(holder->linkList.item(i)->fieldData(LINK_RECNUM_FIELD))->value));
    // The event of person 8 was saved right after mine, and its number is taken to be the next
    // one. Another save between the two would break this expectation.
    EXPECT_EQ(linked, (std::vector<unsigned long>{none, mine + 1, daily, weekly})) << quick;
  }
}

TEST_F(EventList, ReminderListAndTheReminderDue) {
  // The clock is fixed because what is due depends on both the date and the minute.
  SetClock clock(2024, 3, 10, 8, 50);
  EventFields quarter = on(Day(10, 3, 2024));
  quarter.time = At(9, 0);
  quarter.warning = 4;   // every 15 minutes
  // Thirty minutes before 09:00 is 08:30, so 08:50 lies within the warning period.
  quarter.advance = "30";
  unsigned long due = cal.saveEvent(quarter);
  EventFields daily = on(Day(12, 3, 2024));
  daily.warning = WARNING_EVERY_DAY;
  // Three days before 12 March is the 9th, so the 10th and the 11th both lie within the period.
  daily.advance = "3D";
  unsigned long everyDay = cal.saveEvent(daily);
  cal.addEventQuickList();

  // Before the list is built today everything in its period is due.
  EXPECT_EQ(IsAnyReminderCurrent(), 1);
  KLVDate today(Day(10, 3, 2024));
  KLVEventGroups groups;
  EXPECT_EQ(LoadReminderList(today, groups), 0);
  EXPECT_EQ(groups[0].heading.std(), "Current Reminders");
  EXPECT_EQ(groups[1].heading.std(), "Other Active Reminders");
  ASSERT_EQ(groups[0].rows.size(), 2u);
  EXPECT_EQ(groups[0].rows[0].recNum, due);
  EXPECT_EQ(groups[0].rows[1].recNum, everyDay);
  EXPECT_TRUE(groups[1].rows.empty());
  // Passing 0 reads the stored date without changing it, so the empty date given here is not
  // stored.
  EXPECT_EQ(GetOrSetDateRemindersLastShown(KLVDate(KLVDate::emptyCode), 0).code, today.code);

  // Built: 08:50 is off the 15-minute marks and the daily one has been shown.
  EXPECT_EQ(IsAnyReminderCurrent(), 0);
  // A second build on the same day at 08:50 moves both reminders to the other group: still active,
  // but no longer due.
  LoadReminderList(today, groups);
  EXPECT_TRUE(groups[0].rows.empty());
  EXPECT_EQ(groups[1].rows.size(), 2u);
  clock.set(2024, 3, 10, 8, 45);
  // 08:45 is a quarter-hour mark within the period from 08:30 to 09:00, so the first reminder is
  // due again although the list was built today.
  EXPECT_EQ(IsAnyReminderCurrent(), 1);
  // A check asks at the time its checker read, whatever the clock says by then.
  const KLVClock::LocalTime readAt{2024, 3, 10, 8, 50, 59};
  EXPECT_EQ(IsAnyReminderCurrent(readAt), 0);
  clock.set(2024, 3, 11, 8, 50);   // a new day shows the daily one again
  EXPECT_EQ(IsAnyReminderCurrent(), 1);
  // The clock is now at 11 March, but the time passed in is still 08:50 on the 10th, the day the
  // list was built, so nothing is due.
  EXPECT_EQ(IsAnyReminderCurrent(readAt), 0);
}

// Commands 1601 and 1602 go a day forward and back, 1605 and 1606 a month. A month step that lands
// past the end of a month takes its last day: 31 January 2024 gives 29 February. An unknown
// command leaves the date alone, and so does a step forward from 31 December 2075.
TEST(CalendarDateStep, DayViewCommands) {
  struct Case {
    unsigned short from;
    unsigned int command;
    unsigned short to;
  } cases[] = {
      {Day(31, 1, 2024), 1605, Day(29, 2, 2024)}, {Day(31, 3, 2023), 1606, Day(28, 2, 2023)},
      {Day(31, 12, 2024), 1601, Day(1, 1, 2025)}, {Day(1, 3, 2024), 1602, Day(29, 2, 2024)},
      {Day(5, 5, 2024), 0, Day(5, 5, 2024)},      {Day(31, 12, 2075), 1601, Day(31, 12, 2075)},
  };
  for (const Case& c : cases) {
    KLVDate date(c.from);
    // The result is 0 even where the date stays as it was, so it does not tell whether a step was
    // made.
    EXPECT_EQ(StepCalendarDate(date, c.command), 0);
    EXPECT_EQ(date.code, c.to) << c.command;
  }
}

}  // namespace
