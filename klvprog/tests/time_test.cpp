/*
 * Checks how KLVTime turns text into a time code and back, in both display formats. A code is 10
 * plus the minutes since midnight; 0 stands for an unreadable time and shows "?", 1 for an empty
 * one and shows nothing. The tests read text, format hours and minutes directly, then cover the
 * constructors, validation in place and the system clock.
 */
#include <gtest/gtest.h>

#include <string>
#include "fixed_clock.h"
#include "klvtypes.h"

namespace {
// For example 9:05 gives 10 + 540 + 5 = 555, and 23:59 gives 1449, the highest code.
unsigned short at(int h, int m) { return static_cast<unsigned short>(10 + h * 60 + m); }
}  // namespace

// Midnight is entered as 12 AM or 24:00; a plain hour 0 is refused, and 24-hour text shows it as
// 24. An hour above 12 cannot be combined with PM.
TEST(TimeParse, TwelveAndTwentyFourHourTexts) {
  struct Case { const char* text; int result; unsigned short code; const char* twelve; const char* twentyFour; };
  const Case cases[] = {
      {"9:05", 1, at(9, 5), "09:05 AM", "09:05"},
      {"9:05 pm", 1, at(21, 5), "09:05 PM", "21:05"},
      {"12:00 PM", 1, at(12, 0), "12:00 PM", "12:00"},
      {"12:30 AM", 1, at(0, 30), "12:30 AM", "24:30"},
      {"24:00", 1, at(0, 0), "12:00 AM", "24:00"},
      {"9", 1, at(9, 0), "09:00 AM", "09:00"},
      {"1p", 1, at(13, 0), "01:00 PM", "13:00"},
      {"23.59", 1, at(23, 59), "11:59 PM", "23:59"},
      {"at 7:15", 1, at(7, 15), "07:15 AM", "07:15"},   // the a of "at" marks AM
      {"0:30", 0, 0, "?", "?"},
      {"13:00 PM", 0, 0, "?", "?"},
      {"9:75", 0, 0, "?", "?"},
      {"25:00", 0, 0, "?", "?"},
      {"noon", 0, 0, "?", "?"},
      {"", 1, 1, "", ""},
  };
  for (const Case& c : cases) {
    // Starts from a valid time, so a refused text must be seen to replace the code with 0 and an
    // empty one with 1.
    KLVTime t(at(1, 1));
    EXPECT_EQ(t.setTimeFromString(c.text), c.result) << c.text;
    EXPECT_EQ(t.code, c.code) << c.text;
    EXPECT_EQ(t.asString(KLVTime::twelveHour), c.twelve) << c.text;
    EXPECT_EQ(t.asString(KLVTime::twentyFourHour), c.twentyFour) << c.text;
  }
}

TEST(TimeText, FormatHoursAndMinutes) {
  struct Case { int h; int m; KLVTime::Formats f; const char* text; };
  // Hours 0 and 24 both mean midnight, and an unknown format falls back to 24-hour text.
  const Case cases[] = {
      {24, 5, KLVTime::twelveHour, "12:05 AM"}, {0, 5, KLVTime::twelveHour, "12:05 AM"},
      {13, 30, KLVTime::twelveHour, "01:30 PM"}, {12, 0, KLVTime::twelveHour, "12:00 PM"},
      {11, 59, KLVTime::twelveHour, "11:59 AM"}, {0, 59, KLVTime::twentyFourHour, "24:59"},
      {7, 3, static_cast<KLVTime::Formats>(5), "07:03"},
  };
  for (const Case& c : cases) {
    // Eight characters such as "12:05 AM" and the terminator.
    char out[9];
    EXPECT_EQ(KLVTime::formatHoursAndMinutes(out, c.h, c.m, c.f), 0);
    EXPECT_STREQ(out, c.text) << c.h << ":" << c.m;
  }
}

TEST(TimeText, ConstructorsValidateAndClock) {
  // The default format is shared by all KLVTime objects, so it is put back below for the tests
  // that follow.
  KLVTime::Formats saved = KLVTime::defaultFormat();
  KLVTime::setDefaultFormat(KLVTime::twentyFourHour);
  EXPECT_EQ(KLVTime("9:05 pm").code, at(21, 5));
  EXPECT_EQ(KLVTime("").code, 1);
  EXPECT_EQ(KLVTime("x").code, 0);
  EXPECT_EQ(KLVTime(at(21, 5)).asString(), "21:05");
  EXPECT_EQ(KLVTime(5).asString(), "?");
  char text[9] = "9:5p";
  EXPECT_EQ(KLVTime(1).validateAndFormatTimeString(text), 1);
  EXPECT_STREQ(text, "21:05");
  // A refused text must be left exactly as typed, whereas an accepted one is rewritten in place.
  char bad[9] = "0:30";
  EXPECT_EQ(KLVTime(1).validateAndFormatTimeString(bad), 0);
  EXPECT_STREQ(bad, "0:30");
  KLVTime::setDefaultFormat(saved);

  FixedClock clock(1996, 3, 5, 23, 59, 59);
  KLVTime now(1);
  EXPECT_EQ(now.initToSystemTime(), 0);
  EXPECT_EQ(now.code, at(23, 59));   // seconds are dropped, not rounded
}
