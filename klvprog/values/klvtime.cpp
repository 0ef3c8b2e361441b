/*
 * Turns times into 16-bit minute codes and back into display text. Parsed text and the system
 * clock are both reduced to a code whose hours run from 0 to 23, so midnight has a single code
 * whichever way it was written. Formatting reverses this and spells hour 0 as 24 or as 12 AM. The
 * object keeps its last text along with the code and format it was made for, so callers may change
 * the code directly.
 */
#include "klvtime.h"

#include <cstdio>
#include <string>
#include "klvclock.h"
#include "klvdatetext.h"

namespace {
std::string timeText(int h, int m, KLVTime::Formats f) {
  char buf[64];
  if (f != KLVTime::twelveHour) {
    std::snprintf(buf, sizeof buf, "%02d:%02d", h == 0 ? 24 : h, m);
  } else if (h == 24) {
    std::snprintf(buf, sizeof buf, "12:%02d AM", m);
  } else if (h >= 13 && h <= 23) {
    std::snprintf(buf, sizeof buf, "%02d:%02d PM", h - 12, m);
  } else if (h == 12) {
    std::snprintf(buf, sizeof buf, "12:%02d PM", m);
  } else {
    std::snprintf(buf, sizeof buf, "%02d:%02d AM", h == 0 ? 12 : h, m);
  }
  return buf;
}

std::string codeText(unsigned short code, KLVTime::Formats f) {
  if (code == KLVTime::emptyCode) return std::string();
  if (code < KLVTime::firstCode) return "?";
  int h = (code - 10) / 60;
  int m = (code - 10) % 60;
  return timeText(h == 0 ? 24 : h, m, f);
}
}  // namespace

KLVTime::Formats KLVTime::defaultFormat_ = KLVTime::twelveHour;

KLVTime::KLVTime(unsigned short c) : code(c), textFormat(defaultFormat_), textCode(emptyCode) {}

KLVTime::KLVTime(const char* t) : code(emptyCode), textFormat(defaultFormat_), textCode(emptyCode) {
  if (t && *t) setTimeFromString(t);
}

int KLVTime::formatHoursAndMinutes(char* out, int hours, int minutes, Formats f) {
  if (out) KLVDateText::copyOut(out, timeText(hours, minutes, f), 8);
  return 0;
}

const KLVString& KLVTime::asString(Formats f) {
  // A new object pairs an empty text with emptyCode, so the empty time is answered here without
  // formatting.
  if (code == textCode && f == textFormat) return text;
  textFormat = f;
  textCode = code;
  text = codeText(code, f);
  return text;
}

int KLVTime::setTimeFromString(const char* given) {
  using namespace KLVDateText;
  if (!given || !*given) {
    code = emptyCode;
    return 1;
  }
  // Set before parsing, so that each failing return below leaves the bad code and not the previous
  // time.
  code = badCode;
  const char* p = given;
  long h = 0, m = 0;
  if (!nextNumber(p, h)) return 0;
  if (!nextNumber(p, m)) m = 0;

  bool am = false, pm = false;
  for (const char* s = given; *s && !am && !pm; ++s) {
    if (*s == 'A' || *s == 'a') am = true;
    if (*s == 'P' || *s == 'p') pm = true;
  }
  if (h < 1 || h > 24 || m < 0 || m > 59 || ((am || pm) && h > 12)) return 0;
  if (h == 24) h = 0;
  if (am && h == 12) h = 0;
  if (pm && h < 12) h += 12;
  // For "9:05 PM" h is 21 by now, giving 10 + 1260 + 5 = 1275; codeText gets 21 and 5 back from
  // 1265.
  code = static_cast<unsigned short>(10 + h * 60 + m);
  return 1;
}

int KLVTime::validateAndFormatTimeString(char* t) {
  if (!setTimeFromString(t)) return 0;
  // Text that fails to parse is left as the user typed it, since the return above comes first.
  if (t) KLVDateText::copyOut(t, codeText(code, defaultFormat_), 8);
  return 1;
}

int KLVTime::initToSystemTime() {
  KLVClock::LocalTime now = KLVClock::now();
  long seconds = now.seconds + 60L * (now.minutes + 60L * now.hours);
  seconds %= 86400;
  if (seconds < 0) seconds += 86400;
  code = static_cast<unsigned short>(10 + (seconds / 3600) * 60 + (seconds % 3600) / 60);
  return 0;
}
