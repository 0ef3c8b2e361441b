// KLVTime: the value of a TIME field: a 16-bit minute code 10 + hours * 60 +
// minutes with the display text last made. Code 1 is the empty time, code 0 text
// that could not be read; codes below 10 carry no time.
#pragma once
#include "klvstring.h"

class KLVTime {
public:
  enum Formats : unsigned char {
    twelveHour = 0,        // 09:05 PM, midnight 12:00 AM
    twentyFourHour = 1,    // 21:05, midnight 24:00 (any value other than 0)
  };
  enum : unsigned short { emptyCode = 1, badCode = 0, firstCode = 10 };

  unsigned short code;
  KLVString text;
  Formats textFormat;
  unsigned short textCode;

  KLVTime(unsigned short code);
  // Lets a literal code such as 0 choose the code and not the text.
  KLVTime(int code) : KLVTime(static_cast<unsigned short>(code)) {}
  // Parsed with setTimeFromString; an empty text is the empty time.
  KLVTime(const char* text);
  KLVTime(const KLVTime&) = default;
  KLVTime& operator=(const KLVTime&) = default;

  const KLVString& asString(Formats format);
  const KLVString& asString() { return asString(defaultFormat()); }

  static Formats defaultFormat() { return defaultFormat_; }
  static void setDefaultFormat(Formats format) { defaultFormat_ = format; }

  // Writes the time into out, which holds at least 9 bytes; hour 0 is written
  // as 24 (or 12 AM). Result 0.
  static int formatHoursAndMinutes(char* out, int hours, int minutes, Formats format);

  // 1 when the text was a time (or empty), 0 otherwise (code 0). Hours 1 to 24,
  // AM or PM marked by the first A or P anywhere in the text.
  int setTimeFromString(const char* text);
  // Parses and, when it was a time, writes it back in the default format
  // (text holds at least 9 bytes).
  int validateAndFormatTimeString(char* text);
  // The local time in whole minutes (seconds dropped). Result 0.
  int initToSystemTime();

private:
  static Formats defaultFormat_;   // one for every library: defined in klvtime.cpp
};
