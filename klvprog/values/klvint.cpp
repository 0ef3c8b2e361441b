#include "klvint.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "klvformat.h"
#include "klvnumtext.h"
#include "klvprog.h"

const KLVString& KLVInt::asString() {
  if (value == textValue) return text;
  textValue = value;
  char digits[256];
  int32_t v = value;
  FormatInt32(isSigned == 1 ? 0 : FORMAT_UNSIGNED, FORMAT_TO_DIGITS, nullptr, &v, digits, 0);
  text = digits;
  return text;
}

int KLVInt::setFromString(const char* given) {
  text = "0";
  textValue = 0;
  value = 0;
  if (!given) return 0;
  std::string plain = KLVNumText::withoutCommas(given);

  // Read as a 32-bit runtime reads: out-of-range numbers stop at the limit.
  const char* start = plain.c_str();
  char* end = nullptr;
  errno = 0;
  int32_t number;
  if (isSigned == 1) {
    long long v = std::strtoll(start, &end, 10);
    if (end == start) return 0;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    number = static_cast<int32_t>(v);
  } else {
    unsigned long long v = std::strtoull(start, &end, 10);
    if (end == start) return 0;
    const char* sign = start;
    while (*sign == ' ' || (*sign >= '\t' && *sign <= '\r')) ++sign;
    // A negative text wraps around as in a 32-bit reader; too large stops at the limit.
    unsigned long long magnitude = *sign == '-' ? 0ULL - v : v;
    if (errno == ERANGE || magnitude > UINT32_MAX) v = UINT32_MAX;
    number = static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  value = number;
  if (value == 0) return 1;
  text = given;
  textValue = value;
  return 1;
}
