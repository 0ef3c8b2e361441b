// Fixes the value types' clock for the life of a test.
#pragma once
#include "klvclock.h"

class FixedClock {
public:
  FixedClock(int year, int month, int day, int hours = 10, int minutes = 0, int seconds = 0) {
    KLVClock::LocalTime t{year, month, day, hours, minutes, seconds};
    KLVClock::setFixed(&t);
  }
  ~FixedClock() { KLVClock::setFixed(nullptr); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};
