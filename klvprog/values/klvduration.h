// KLVDuration: the value of a DURATION field: a number of minutes, shown as
// hours and minutes ("1:30"), packed as 4 bytes.
#pragma once
#include <cstdint>
#include "klvpack.h"
#include "klvstring.h"

class KLVTime;

class KLVDuration : public KLVPackObject {
public:
  enum Formats : unsigned char { hoursMinutes = 0 };   // the only format

  int32_t minutes;
  KLVString text;
  Formats textFormat;
  int32_t textValue;

  KLVDuration(long minutes);
  KLVDuration(KLVString& text, Formats format);

  // "h:mm", ":mm" or plain minutes; minutes above 59 are taken as they are
  // (1:75 is 135). A text without digits is 0. A minus before the hours makes
  // the whole duration negative ("-1:30" is -90).
  static long getValueFromString(KLVString text, Formats format);
  // Hours, ":" and two-digit minutes; a negative duration gets one leading minus.
  static int makeFormattedString(KLVString& out, int minutes, Formats format);
  // Reads the text and writes it back in the default format. Always 1.
  static int validateAndFormatString(KLVString& text);
  static Formats defaultFormat() { return defaultFormat_; }
  static void setDefaultFormat(Formats format) { defaultFormat_ = format; }

  // The minutes from start to end (negative when end is earlier): 0, or 10006
  // and 0 minutes when either holds no time.
  int setFromStartTimeAndEndTime(KLVTime start, KLVTime end);

  int pack(KLVPackBuffer& buffer, int option) override;
  int unpack(KLVPackBuffer& buffer, int option) override;
  int setToDefault() override;

private:
  static Formats defaultFormat_;   // one for every library: defined in klvduration.cpp
};
