// IString: the class library's text type. Text is held as UTF-8 bytes; lengths
// and positions count bytes. Case folding touches ASCII letters only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class IString {
public:
  IString() = default;
  IString(const char* text) : str_(text ? text : "") {}
  IString(const char* text, size_t length) : str_(text ? std::string(text, length) : std::string()) {}
  IString(const std::string& text) : str_(text) {}
  IString(std::string&& text) : str_(std::move(text)) {}
  IString(std::string_view text) : str_(text) {}
  explicit IString(int value);
  explicit IString(long value);
  explicit IString(unsigned long value);
  explicit IString(unsigned int value);
  explicit IString(double value);
  explicit IString(char c) : str_(1, c) {}

  size_t length() const { return str_.size(); }
  size_t size() const { return str_.size(); }
  bool isEmpty() const { return str_.empty(); }
  const char* c_str() const { return str_.c_str(); }
  operator const char*() const { return str_.c_str(); }
  const std::string& std() const { return str_; }
  std::string& std() { return str_; }

  // 1-based positions as the class library counts them; 0 means "not found".
  size_t indexOf(const IString& what, size_t startPos = 1) const;
  size_t indexOf(char c, size_t startPos = 1) const;
  size_t lastIndexOf(char c) const;
  IString subString(size_t startPos) const;
  IString subString(size_t startPos, size_t length) const;

  IString& strip();          // leading and trailing blanks (and tabs, CR, LF)
  IString& stripLeading();
  IString& stripTrailing();
  IString& upperCase();      // ASCII letters only
  IString& lowerCase();
  IString& rightJustify(size_t width, char pad = ' ');
  IString& leftJustify(size_t width, char pad = ' ');

  static IString stripped(const IString& s) { IString c(s); return c.strip(); }
  static IString upperCase(const IString& s) { IString c(s); return c.upperCase(); }
  static IString lowerCase(const IString& s) { IString c(s); return c.lowerCase(); }

  bool isDigits() const;
  long asInt() const;            // leading decimal digits with optional sign; 0 otherwise
  unsigned long asUnsigned() const;
  double asDouble() const;

  IString& operator+=(const IString& other) { str_ += other.str_; return *this; }
  IString& operator+=(const char* other) { str_ += (other ? other : ""); return *this; }
  IString& operator+=(char c) { str_ += c; return *this; }
  friend IString operator+(const IString& a, const IString& b) { return IString(a.str_ + b.str_); }
  friend IString operator+(const IString& a, const char* b) { return IString(a.str_ + (b ? b : "")); }
  friend IString operator+(const char* a, const IString& b) { return IString(std::string(a ? a : "") + b.str_); }
  friend bool operator==(const IString& a, const IString& b) { return a.str_ == b.str_; }
  friend bool operator==(const IString& a, const char* b) { return a.str_ == (b ? b : ""); }
  friend auto operator<=>(const IString& a, const IString& b) { return a.str_ <=> b.str_; }
  char& operator[](size_t i) { return str_[i]; }
  char operator[](size_t i) const { return str_[i]; }

protected:
  std::string str_;
};

// Byte-length helpers that never split a UTF-8 character.
namespace IText {
// The largest length <= maxBytes at which text can be cut without splitting a
// character (inline: index key tests cut a text for every entry they pass).
inline size_t cutLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t n = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the character at n.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}
// An ASCII letter in upper case; every other byte as it is.
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
// ASCII-only case-insensitive comparison: <0, 0, >0.
int compareNoCase(std::string_view a, std::string_view b);
// Whether text begins with prefix under compareNoCase's rules (bytes, ASCII
// letters folded); an empty prefix begins every text.
bool beginsNoCase(std::string_view text, std::string_view prefix);
// Whether part occurs somewhere in text under the same rules; an empty part
// occurs in every text, an empty one too.
bool containsNoCase(std::string_view text, std::string_view part);
}
