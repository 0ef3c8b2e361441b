// KLVClock: the one place where the value types read the local date and time,
// so that "today" can be fixed (tests set it; nothing else in the program does).
#pragma once
#include <functional>

struct KLVClock {
  struct LocalTime {
    int year;      // for example 1996
    int month;     // 1 to 12
    int day;       // 1 to 31
    int hours;     // 0 to 23
    int minutes;   // 0 to 59
    int seconds;   // 0 to 59
  };
  // The local time of the system clock, or the fixed time while one is set.
  static LocalTime now();
  // Fixes the clock at the given time; null returns to the system clock.
  static void setFixed(const LocalTime* fixed);

  // Sleeps for that many milliseconds of real time, ending early when wake()
  // is true (tested at the start and whenever wakeSleepers is called; whoever
  // makes it true calls wakeSleepers afterwards) or when the clock is fixed at
  // another time than since: for a sleeper, moving the fixed clock is time
  // gone by.
  static void sleep(unsigned long milliseconds, const LocalTime& since, const std::function<bool()>& wake);
  static void wakeSleepers();
};
