/*
 * Implements the text operations over one std::string, counting bytes. Searching and cutting
 * translate between the 1-based positions of the interface and the 0-based ones of std::string.
 * The editing methods change the object and return it, so calls can be chained, as strip() does.
 * The prefix and substring tests go through the case-insensitive comparison, so all three follow
 * the same folding.
 */
#include "istring.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}

IString::IString(int value) : str_(std::to_string(value)) {}
IString::IString(long value) : str_(std::to_string(value)) {}
IString::IString(unsigned long value) : str_(std::to_string(value)) {}
IString::IString(unsigned int value) : str_(std::to_string(value)) {}
IString::IString(double value) {
  char buf[64];
  // %g keeps six significant digits: 1234567 becomes 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", value);
  str_ = buf;
}

// In "hello world", "world" lies at offset 6 and is reported as 7, which leaves 0 free for not
// found. A start of 0 counts as 1, and a start past the end finds nothing.
size_t IString::indexOf(const IString& what, size_t startPos) const {
  if (startPos == 0) startPos = 1;
  if (startPos > str_.size()) return 0;
  size_t p = str_.find(what.str_, startPos - 1);
  return p == std::string::npos ? 0 : p + 1;
}

size_t IString::indexOf(char c, size_t startPos) const {
  if (startPos == 0) startPos = 1;
  if (startPos > str_.size()) return 0;
  size_t p = str_.find(c, startPos - 1);
  return p == std::string::npos ? 0 : p + 1;
}

size_t IString::lastIndexOf(char c) const {
  size_t p = str_.rfind(c);
  return p == std::string::npos ? 0 : p + 1;
}

IString IString::subString(size_t startPos) const {
  if (startPos == 0) startPos = 1;
  if (startPos > str_.size()) return IString();
  return IString(str_.substr(startPos - 1));
}

IString IString::subString(size_t startPos, size_t length) const {
  if (startPos == 0) startPos = 1;
  if (startPos > str_.size()) return IString();
  return IString(str_.substr(startPos - 1, length));
}

IString& IString::stripLeading() {
  size_t i = 0;
  while (i < str_.size() && isBlank(str_[i])) ++i;
  str_.erase(0, i);
  return *this;
}

IString& IString::stripTrailing() {
  size_t n = str_.size();
  while (n > 0 && isBlank(str_[n - 1])) --n;
  str_.resize(n);
  return *this;
}

IString& IString::strip() { return stripLeading().stripTrailing(); }

IString& IString::upperCase() {
  for (char& c : str_) c = IText::upper(c);
  return *this;
}

IString& IString::lowerCase() {
  for (char& c : str_) c = lower(c);
  return *this;
}

// Too long a text loses bytes on the left: "12345" at width 3 becomes "345", while leftJustify
// gives "123".
IString& IString::rightJustify(size_t width, char pad) {
  if (str_.size() < width) str_.insert(0, width - str_.size(), pad);
  else if (str_.size() > width) str_.erase(0, str_.size() - width);
  return *this;
}

IString& IString::leftJustify(size_t width, char pad) {
  if (str_.size() < width) str_.append(width - str_.size(), pad);
  else str_.resize(width);
  return *this;
}

bool IString::isDigits() const {
  if (str_.empty()) return false;
  for (char c : str_)
    if (c < '0' || c > '9') return false;
  return true;
}

// Parsing stops at the first character that does not fit: "12ab" gives 12. Values out of range
// come back as the limits of long.
long IString::asInt() const { return std::strtol(str_.c_str(), nullptr, 10); }
unsigned long IString::asUnsigned() const { return std::strtoul(str_.c_str(), nullptr, 10); }
double IString::asDouble() const { return std::strtod(str_.c_str(), nullptr); }

namespace IText {
int compareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Comparing as unsigned makes the bytes of non-ASCII characters sort after ASCII, whatever the
    // signedness of char.
    unsigned char x = static_cast<unsigned char>(upper(a[i]));
    unsigned char y = static_cast<unsigned char>(upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool beginsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool containsNoCase(std::string_view text, std::string_view part) {
  // Adding the sizes rather than subtracting them avoids wrap-around when part is longer than
  // text. With both empty the loop runs once and matches.
  for (size_t at = 0; at + part.size() <= text.size(); ++at)
    if (compareNoCase(text.substr(at, part.size()), part) == 0) return true;
  return false;
}
}
