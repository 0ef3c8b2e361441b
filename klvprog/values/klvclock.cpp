#include "klvclock.h"

#include <ctime>
#include <mutex>

namespace {
std::mutex clockMutex;
bool isFixed = false;
KLVClock::LocalTime fixedTime{};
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
  std::lock_guard<std::mutex> lock(clockMutex);
  isFixed = fixed != nullptr;
  if (fixed) fixedTime = *fixed;
}
