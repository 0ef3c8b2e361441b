// The reminder thread: started once, posting 5106 to the main window whenever
// the settable clock makes a reminder due, stopped and joined on request.
#include <gtest/gtest.h>

#include <atomic>
#include "calendar_fixture.h"
#include "iframe.h"
#include "ihandler.h"
#include "klvprogram.h"
#include "klvreminder.h"
#include "testing.h"

namespace {

using itemstest::At;
using itemstest::CalendarData;
using itemstest::Day;
using itemstest::EventFields;
using itemstest::SetClock;

class CountCommands : public ICommandHandler {
public:
  std::atomic<int> due{0}, alarms{0};
protected:
  int command(ICommandEvent& event) override {
    if (event.commandId() == REMINDER_DUE_COMMAND) ++due;
    if (event.commandId() == REMINDER_ALARM_COMMAND) ++alarms;
    return 1;
  }
};

class Reminding : public ::testing::Test {
protected:
  void SetUp() override {
    GetOrSetDateRemindersLastShown(KLVDate(KLVDate::emptyCode), 1);
    ShowReminders(0, 0, 1);
    counter.handleEventsFor(&frame);
    cal.dir.program.setMainWindow(&frame);
    EventFields s;   // at 09:00 on 10 March, reminding every 15 minutes from 08:30
    s.date = Day(10, 3, 2024);
    s.time = At(9, 0);
    s.warning = 4;
    s.advance = "30";
    cal.saveEvent(s);
    cal.addEventQuickList();
  }
  void TearDown() override {
    KLVReminderThread::stopRemindingAndWait();
    cal.dir.program.setMainWindow(nullptr);
    counter.stopHandlingEventsFor(&frame);
    GetOrSetDateRemindersLastShown(KLVDate(KLVDate::emptyCode), 1);
  }
  bool dueCountReaches(int n) {
    return ITesting::waitUntil([&] { return counter.due >= n; }, 20000);
  }

  CalendarData cal;
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(0, 0, 200, 100)};
  CountCommands counter;
};

TEST_F(Reminding, ThreadPostsWhenTheClockMakesAReminderDue) {
  SetClock clock(2024, 3, 10, 8, 0);   // before the warning period
  GetOrSetDateRemindersLastShown(KLVDate(Day(10, 3, 2024)), 0);   // the list was built today
  EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 0);
  EXPECT_EQ(KLVReminderThread::startReminding(1, 0), 1);
  EXPECT_EQ(KLVReminderThread::startReminding(1, 0), 1);   // still the one thread
  EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 1);

  clock.set(2024, 3, 10, 8, 45);   // a 15-minute mark
  ASSERT_TRUE(dueCountReaches(1));
  clock.set(2024, 3, 10, 8, 50);   // between marks: nothing due
  clock.set(2024, 3, 10, 9, 0);    // the next mark
  ASSERT_TRUE(dueCountReaches(2));
  ITesting::processEventsFor(20);
  EXPECT_EQ(counter.due, 2);   // one thread, one post per due check

  // Stopped and joined at once, not at the end of its minute's sleep.
  EXPECT_EQ(KLVReminderThread::stopRemindingAndWait(), 1);
  EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 0);
  clock.set(2024, 3, 10, 9, 0);
  ITesting::processEventsFor(20);
  EXPECT_EQ(counter.due, 2);
  EXPECT_EQ(KLVReminderThread::stopRemindingAndWait(), 0);

  // Off and on again: a new thread checks at once.
  EXPECT_EQ(KLVReminderThread::startReminding(1, 0), 1);
  EXPECT_EQ(KLVReminderThread::startReminding(0, 0), 0);
  EXPECT_EQ(KLVReminderThread::startReminding(1, 0), 1);
  ASSERT_TRUE(dueCountReaches(3));
}

TEST_F(Reminding, ShowRemindersChecksFirstWhenAsked) {
  SetClock clock(2024, 3, 10, 8, 0);
  int windows = 0;
  ITesting::setModalHook([&](IFrameWindow& shown) {
    ++windows;
    shown.dismiss(2);
  });
  EXPECT_EQ(ShowReminders(1, 0, 0), 0);   // nothing due: nothing happens
  EXPECT_EQ(counter.alarms, 0);
  EXPECT_EQ(ShowReminders(0, 0, 0), 0);   // always shown
  EXPECT_EQ(counter.alarms, 1);
  clock.set(2024, 3, 10, 8, 40);
  EXPECT_EQ(ShowReminders(1, 0, 0), 0);
  EXPECT_EQ(counter.alarms, 2);
  EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 0);
  EXPECT_EQ(ShowReminders(0, 1, 0), 0);   // start only switches reminding on
  EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 1);
  EXPECT_EQ(counter.alarms, 2);
  ITesting::setModalHook(nullptr);
  EXPECT_EQ(windows, 2);   // the reminder window opened each time it sounded
}

}  // namespace
