/*
 * Serves the local time from the system clock or from a fixed value, and lets threads sleep until
 * a timeout, a wake condition or a move of the fixed clock. clockMutex guards the fixed time and
 * its flag, sleepMutex belongs to the condition variable. A sleeper takes clockMutex while it
 * holds sleepMutex, so setFixed releases clockMutex before it wakes anyone; nesting them the other
 * way round could deadlock.
 */
#include "klvclock.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace {
std::mutex clockMutex;
bool isFixed = false;
KLVClock::LocalTime fixedTime{};

std::mutex sleepMutex;
std::condition_variable sleepers;
// Through the sleepers' mutex, so that a sleeper tests its condition either
// before the change or after this notification.
void wakeAll() {
  { std::lock_guard<std::mutex> lock(sleepMutex); }
  sleepers.notify_all();
}

bool sameTime(const KLVClock::LocalTime& a, const KLVClock::LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hours == b.hours &&
         a.minutes == b.minutes && a.seconds == b.seconds;
}
}  // namespace

KLVClock::LocalTime KLVClock::now() {
  {
    std::lock_guard<std::mutex> lock(clockMutex);
    if (isFixed) return fixedTime;
  }
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec};
}

void KLVClock::setFixed(const LocalTime* fixed) {
  {
    std::lock_guard<std::mutex> lock(clockMutex);
    isFixed = fixed != nullptr;
    if (fixed) fixedTime = *fixed;
  }
  if (fixed) wakeAll();
}

void KLVClock::sleep(unsigned long milliseconds, const LocalTime& since, const std::function<bool()>& wake) {
  auto clockMoved = [&since] {
    std::lock_guard<std::mutex> lock(clockMutex);
    return isFixed && !sameTime(fixedTime, since);
  };
  std::unique_lock<std::mutex> lock(sleepMutex);
  // The condition is tested before the first wait, so a fixed clock that already differs from
  // since ends the sleep at once.
  sleepers.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return clockMoved() || wake(); });
}

void KLVClock::wakeSleepers() { wakeAll(); }
