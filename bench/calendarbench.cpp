// The calendar over n events: one enumeration from the quick list and from the
// records, the reminder check, the day texts of a month and the month window
// up to its first paint.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include "calendar_fixture.h"
#include "klvcalwindow.h"
#include "klveventlist.h"
#include "testing.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

long CountEvents() {
  long n = 0;
  for (KLVItem* rec = GetEventDetailsItem(firstItem, nullptr); rec; rec = GetEventDetailsItem(nextItem, rec)) ++n;
  return n;
}

}  // namespace

void RunCalendarBench(int n) {
  using itemstest::Day;
  itemstest::SetClock clock(2024, 3, 10, 12, 0);
  itemstest::CalendarData cal;
  // Single events all over 2024, every 50th one weekly and every 100th with a reminder.
  for (int i = 0; i < n; ++i) {
    itemstest::EventFields s;
    s.date = Day(1 + i % 28, 1 + (i / 28) % 12, 2024);
    if (i % 50 == 0) {
      s.frequency = FREQUENCY_WEEKLY;
      s.start = s.date;
    }
    if (i % 100 == 0) {
      s.warning = 9;
      s.advance = "1W";
    }
    cal.saveEvent(s);
  }

  auto t0 = Clock::now();
  const long fromRecords = CountEvents();
  const double recordsMs = Ms(t0);
  cal.addEventQuickList();
  t0 = Clock::now();
  const long fromList = CountEvents();
  const double listMs = Ms(t0);
  GetOrSetDateRemindersLastShown(KLVDate(Day(10, 3, 2024)), 0);   // nothing due: the check walks them all
  t0 = Clock::now();
  const int due = IsAnyReminderCurrent();
  const double checkMs = Ms(t0);

  KLVCalendarWindow window(nullptr);   // opens on March 2024, its day texts loaded
  t0 = Clock::now();
  window.loadDayTexts(0);
  const double monthMs = Ms(t0);
  long lines = 0;
  for (int d = 1; d <= 31; ++d)
    if (!window.dayText[d].isEmpty()) lines += 1 + static_cast<long>(std::count(window.dayText[d].std().begin(), window.dayText[d].std().end(), '\n'));
  t0 = Clock::now();
  KLVCalendarWindow* second = new KLVCalendarWindow(nullptr);
  std::filesystem::path picture = std::filesystem::temp_directory_path() / "klvbench-calendar.png";
  ITesting::writePicture(*second, picture.string().c_str());
  const double paintMs = Ms(t0);
  delete second;
  std::filesystem::remove(picture);

  std::printf("%d calendar events (1 in 50 weekly)\n", n);
  std::printf("  %-46s %9.1f ms  %7ld events\n", "enumeration from the records", recordsMs, fromRecords);
  std::printf("  %-46s %9.1f ms  %7ld events (%.1f x faster)\n", "enumeration from the quick list", listMs, fromList,
              recordsMs / listMs);
  std::printf("  %-46s %9.1f ms  (due: %d)\n", "reminder check, nothing due", checkMs, due);
  std::printf("  %-46s %9.1f ms  %7ld lines\n", "day texts of a month (March 2024)", monthMs, lines);
  std::printf("  %-46s %9.1f ms  (%.2f x the day texts)\n", "calendar window up to its first paint", paintMs,
              paintMs / monthMs);
}
