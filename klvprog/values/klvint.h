// KLVInt: the value of an integer field: a 32-bit value with its stored width,
// signedness, default and the display text last made or typed.
#pragma once
#include <cstdint>
#include "klvstring.h"

class KLVInt {
public:
  int32_t isSigned;       // 1 signed; any other value unsigned
  int32_t numBits;        // stored width: 8, 16 or 32
  int32_t value;          // not cut to numBits in memory; the stored form is
  KLVString text;         // display text of textValue
  int32_t textValue;
  int32_t defaultValue;   // given when a stored record ends before the field

  KLVInt(long value, int numBits, int isSigned, long defaultValue)
      : isSigned(isSigned), numBits(numBits), value(static_cast<int32_t>(value)), text("0"),
        textValue(0), defaultValue(static_cast<int32_t>(defaultValue)) {}
  KLVInt(const KLVInt&) = default;
  KLVInt& operator=(const KLVInt&) = default;

  // The display text; formatted again only when the value has changed.
  const KLVString& asString();
  // Reads a number (commas as thousands separators allowed). 1 when the text
  // held a number, 0 otherwise (value 0). A non-zero value keeps the text as typed.
  int setFromString(const char* text);
};
