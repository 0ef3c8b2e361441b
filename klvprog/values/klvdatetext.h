// Reading and writing helpers of the date and time texts (not a public header).
#pragma once
#include <string>

namespace KLVDateText {
bool isDigit(char c);
// The decimal number at p (p moves past its digits); huge numbers stay huge
// without overflowing.
long readDigits(const char*& p);
// Skips non-digits and reads the number there; false when no digit is left.
bool nextNumber(const char*& p, long& number);
// Copies at most maxChars characters and a zero byte into a caller's buffer.
void copyOut(char* out, const std::string& text, size_t maxChars);
}  // namespace KLVDateText
