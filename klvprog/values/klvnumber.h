// KLVNumber: the value of a NUMBER field: a double shown, where it can be, as a
// whole number with a fraction in halves to sixteenths (2 3/4), with the display
// text last made (or typed, kept until the value changes).
#pragma once
#include "klvstring.h"

class KLVNumber {
public:
  enum stringFormats : unsigned char {
    plain = 0,                     // up to four decimals, trailing zeros dropped
    thousands = 1,                 // with thousands separators
    decimal = 2,                   // never with fractions
    column9 = 3,                   // right-aligned in 9 characters
    column12 = 4,                  // right-aligned in 12
    thousandsColumn10 = 5,         // separators, right-aligned in 10
    thousandsColumn14 = 6,         // separators, right-aligned in 14
    fraction = 7,                  // 7 to 12: formats 0, 1, 3 to 6 with fractions
    fractionThousands = 8,
    fractionColumn9 = 9,
    fractionColumn12 = 10,
    fractionThousandsColumn10 = 11,
    fractionThousandsColumn14 = 12,
  };

  int32_t useFractions;   // not 0: formats 0, 1, 3 to 6 show fractions
  double value;
  KLVString text;
  stringFormats textFormat;
  double textValue;

  KLVNumber(double value) : useFractions(1), value(value), text("0"), textFormat(plain), textValue(0.0) {}
  KLVNumber(const char* text);
  KLVNumber(const KLVNumber&) = default;
  KLVNumber& operator=(const KLVNumber&) = default;

  // Reads "2.5", "2 3/4", "1/2" (commas allowed). 1 when read, 0 otherwise (value 0).
  int setFromString(const char* text);
  // noFractions not 0 keeps the format as given.
  KLVString asKLVString(stringFormats format, int noFractions);
};
