/*
 * Reads durations from text into minutes, writes minutes as text, and computes a duration from two
 * times. Reading splits the text at the first colon and limits the total to 32 bits; writing works
 * on the magnitude and puts the sign in front. validateAndFormatString chains the two, so a text
 * without digits comes back as "0:00".
 */
#include "klvduration.h"

#include <cstdlib>
#include <string>
#include "klvprog.h"
#include "klvtime.h"

namespace {
bool knownFormat(KLVDuration::Formats format) {
  if (format == KLVDuration::hoursMinutes) return true;
  pmassertFunction(__LINE__, "KLVTYPES", "FALSE", nullptr, 1);
  return false;
}

// A decimal integer from the start of the text (blanks and a sign allowed).
long long leadingNumber(const char* text) {
  // The limit also keeps h * 60 plus the minutes in getValueFromString well inside 64 bits.
  long long n = std::strtoll(text, nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return n;
}
}  // namespace

KLVDuration::Formats KLVDuration::defaultFormat_ = KLVDuration::hoursMinutes;

KLVDuration::KLVDuration(long m)
    : minutes(static_cast<int32_t>(m)), text("0:00"), textFormat(defaultFormat_), textValue(0) {}

KLVDuration::KLVDuration(KLVString& t, Formats format)
    : minutes(static_cast<int32_t>(getValueFromString(t, format))), textFormat(defaultFormat_), textValue(0) {}

long KLVDuration::getValueFromString(KLVString t, Formats format) {
  if (!knownFormat(format)) return 0;
  const std::string& s = t.std();
  size_t colon = s.find(':');
  // Without a colon the whole text is minutes; with nothing before it, as in ":30", the hours are
  // 0.
  std::string hours = colon == std::string::npos || colon == 0 ? "0" : s.substr(0, colon);
  std::string mins = colon == std::string::npos ? s : s.substr(colon + 1);
  long long h = leadingNumber(hours.c_str());
  long long m = leadingNumber(mins.c_str());
  // "-1:30" is minus one and a half hours, as the display writes it.
  size_t first = hours.find_first_not_of(" \t\n\v\f\r");
  // The sign is read from the text because "-0" parses to plain 0: "-0:30" must still give -30.
  bool negative = first != std::string::npos && hours[first] == '-';
  long long total = h * 60 + (negative ? -m : m);
  if (total > INT32_MAX) total = INT32_MAX;
  if (total < INT32_MIN) total = INT32_MIN;
  return static_cast<long>(total);
}

int KLVDuration::makeFormattedString(KLVString& out, int m, Formats format) {
  if (!knownFormat(format)) return 0;
  // Widened before negating, since the smallest 32-bit value has no positive 32-bit counterpart.
  long long magnitude = m < 0 ? -static_cast<long long>(m) : m;
  std::string text = m < 0 ? "-" : "";
  text += std::to_string(magnitude / 60) + ":";
  long long rest = magnitude % 60;
  if (rest < 10) text += '0';
  text += std::to_string(rest);
  out = text;
  return 0;
}

int KLVDuration::validateAndFormatString(KLVString& t) {
  long m = getValueFromString(t, defaultFormat_);
  makeFormattedString(t, static_cast<int>(m), defaultFormat_);
  return 1;
}

int KLVDuration::setFromStartTimeAndEndTime(KLVTime start, KLVTime end) {
  // A code below firstCode is no time, so a difference would mean nothing.
  if (start.code < KLVTime::firstCode || end.code < KLVTime::firstCode) {
    minutes = 0;
    return RC_NO_FIELD;
  }
  minutes = static_cast<int32_t>(end.code) - static_cast<int32_t>(start.code);
  return 0;
}

int KLVDuration::pack(KLVPackBuffer& buffer, int) { return buffer.packLong(minutes); }

int KLVDuration::unpack(KLVPackBuffer& buffer, int) { return buffer.unpackLong(minutes); }

int KLVDuration::setToDefault() {
  minutes = 0;
  return 0;
}
