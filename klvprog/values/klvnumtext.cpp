/*
 * Edits the text of numbers byte by byte and keeps no state. Results come back as new strings,
 * except in trimTrailing, which shortens its argument in place.
 */
#include "klvnumtext.h"

#include <cstring>

namespace KLVNumText {

std::string withoutCommas(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p)
    if (*p != ',') out += *p;
  return out;
}

std::string withThousands(const std::string& text) {
  size_t intLength = text.find_first_of(". ");
  if (intLength == std::string::npos) intLength = text.size();
  std::string out;
  size_t p = 0;
  if (intLength > 0) out += text[p++];
  // The sign counts in intLength, so the first digit is copied along with it: "-123" would
  // otherwise become "-,123", while "-1234.5" becomes "-1,234.5".
  if (intLength > 1 && text[0] == '-') out += text[p++];
  for (; p < intLength; ++p) {
    if ((intLength - p) % 3 == 0) out += ',';
    out += text[p];
  }
  out.append(text, intLength, std::string::npos);
  return out;
}

std::string rightAligned(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

void trimTrailing(std::string& text, const char* chars) {
  size_t n = text.size();
  while (n > 0 && chars && *chars && std::strchr(chars, text[n - 1])) --n;
  text.resize(n);
}

}  // namespace KLVNumText
