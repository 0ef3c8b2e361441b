// The month calendar: its grid, the day texts, moving the current date with
// keys, buttons and the mouse, and a picture of a month with events.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "calendar_fixture.h"
#include "idll.h"
#include "klvcalwindow.h"
#include "testing.h"
#include "picturepath.h"

namespace {

using itemstest::At;
using itemstest::CalendarData;
using itemstest::Day;
using itemstest::EventFields;
using itemstest::SetClock;

std::string PicturePath(const char* name) {
  return TestPicturePath(name);
}

class CalendarWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownMessages();
    EventFields weekly;   // every Monday from 4 March
    weekly.date = Day(4, 3, 2024);
    weekly.frequency = FREQUENCY_WEEKLY;
    weekly.start = Day(4, 3, 2024);
    weekly.time = At(9, 0);
    cal.saveEvent(weekly);
    EventFields busy;
    busy.date = Day(14, 3, 2024);
    for (int i = 0; i < 3; ++i) cal.saveEvent(busy);
    cal.saveEvent(busy, false);   // without a link: not shown
    cal.addEventQuickList();
    window = new KLVCalendarWindow(nullptr);
  }
  void TearDown() override {
    delete window;
    ITesting::setMessageResponder(ITesting::answerDefault);
  }
  unsigned short current() const { return window->currentDate.code; }
  void key(IKeyboardEvent::VirtualKey k) {
    ITesting::pressKey(*window->canvas, k);
    ITesting::processEventsFor(5);
  }
  // The middle of a cell, found through the frame the window draws around a day.
  IPoint middleOf(int day) {
    IRectangle r = window->dayRect(day);
    return IPoint((r.minX() + r.maxX()) / 2, (r.minY() + r.maxY()) / 2);
  }

  SetClock clock{2024, 3, 10, 12, 0};
  CalendarData cal;
  KLVCalendarWindow* window = nullptr;
};

TEST_F(CalendarWindow, MonthWithEvents) {
  EXPECT_EQ(current(), Day(10, 3, 2024));
  EXPECT_EQ(window->title().std(), "Show Calendar - March 2024");
  for (int d : {4, 11, 18, 25}) EXPECT_EQ(window->dayText[d].std(), "Call") << d;
  EXPECT_EQ(window->dayText[14].std(), "Call\nCall\nCall");
  EXPECT_EQ(window->dayText[5].std(), "");
  EXPECT_EQ(window->dayText[3].std(), "");
  // March 2024 starts on a Friday and needs all six week rows.
  for (unsigned long r = 4; r <= 9; ++r) EXPECT_GT(window->canvas->rowHeight(r), 0u) << r;
  // Every day's frame lies in the cell the mouse finds that day in.
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(window->dateAtPoint(middleOf(d)).code, Day(d, 3, 2024)) << d;
  EXPECT_TRUE(ITesting::writePicture(*window, PicturePath("calendar-march.png")));
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(CalendarWindow, RowsFollowTheMonth) {
  window->currentDate = KLVDate(Day(1, 2, 1998));   // a Sunday, 28 days
  window->showMonth(2, 1998, 1);
  for (unsigned long r = 4; r <= 7; ++r) EXPECT_GT(window->canvas->rowHeight(r), 0u) << r;
  EXPECT_EQ(window->canvas->rowHeight(8), 0u);
  EXPECT_EQ(window->canvas->rowHeight(9), 0u);
  EXPECT_EQ(window->title().std(), "Show Calendar - February 1998");
}

TEST_F(CalendarWindow, KeysAndButtons) {
  key(IKeyboardEvent::down);
  EXPECT_EQ(current(), Day(17, 3, 2024));
  key(IKeyboardEvent::up);
  key(IKeyboardEvent::left);
  EXPECT_EQ(current(), Day(9, 3, 2024));
  // Tab goes on to the month buttons and leaves the day; back in the grid
  // Right moves it again.
  key(IKeyboardEvent::tab);
  EXPECT_EQ(current(), Day(9, 3, 2024));
  EXPECT_TRUE(window->buttonBar->previous->hasFocus());
  window->canvas->setFocus();
  key(IKeyboardEvent::right);
  key(IKeyboardEvent::right);
  EXPECT_EQ(current(), Day(11, 3, 2024));

  window->selectDate(KLVDate(Day(25, 1, 2024)));
  key(IKeyboardEvent::down);
  EXPECT_EQ(current(), Day(1, 2, 2024));
  EXPECT_EQ(window->title().std(), "Show Calendar - February 2024");
  window->selectDate(KLVDate(Day(31, 12, 2024)));
  key(IKeyboardEvent::right);
  EXPECT_EQ(current(), Day(1, 1, 2025));
  EXPECT_EQ(window->title().std(), "Show Calendar - January 2025");

  window->selectDate(KLVDate(Day(31, 1, 2024)));
  ITesting::sendCommand(*window, CALENDAR_NEXT_MONTH);
  EXPECT_EQ(current(), Day(29, 2, 2024));
  window->selectDate(KLVDate(Day(31, 3, 2023)));
  ITesting::sendCommand(*window, CALENDAR_PREVIOUS_MONTH);
  EXPECT_EQ(current(), Day(28, 2, 2023));
  window->selectDate(KLVDate(Day(15, 12, 2075)));
  ITesting::sendCommand(*window, CALENDAR_NEXT_MONTH);
  EXPECT_EQ(current(), Day(15, 12, 2075));

  // Enter opens the day through the posted message; the month is read again.
  int dayWindows = 0;
  ITesting::setModalHook([&](IFrameWindow& day) {
    ++dayWindows;
    day.dismiss(2);
  });
  window->selectDate(KLVDate(Day(14, 3, 2024)));
  key(IKeyboardEvent::enter);
  ITesting::setModalHook(nullptr);
  EXPECT_EQ(dayWindows, 1);
  EXPECT_EQ(window->dayText[14].std(), "Call\nCall\nCall");

  ITesting::sendCommand(*window, 2);   // Quit
  ITesting::processEventsFor(5);
  EXPECT_FALSE(window->isValid());
}

TEST_F(CalendarWindow, MousePicksDays) {
  ITesting::click(*window->canvas, middleOf(20));
  EXPECT_EQ(current(), Day(20, 3, 2024));
  // The blank cell in the first column of the first week lies in February.
  const long top = static_cast<long>(window->canvas->size().height()) -
                   static_cast<long>(window->canvas->rowHeight(1) + window->canvas->rowHeight(2) +
                                     window->canvas->rowHeight(3));
  IPoint blank(5, top - 5);
  EXPECT_EQ(window->dateAtPoint(blank).code, Day(25, 2, 2024));
  ITesting::click(*window->canvas, blank);
  EXPECT_EQ(current(), Day(25, 2, 2024));
  EXPECT_EQ(window->title().std(), "Show Calendar - February 2024");
  // Below the last week: the current date stays.
  EXPECT_EQ(window->dateAtPoint(IPoint(5, 0)).code, Day(25, 2, 2024));
}

}  // namespace
