// KLVString: the text type of every interface of the system.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include "istring.h"

class KLVString : public IString {
public:
  KLVString() = default;
  KLVString(const char* text) : IString(text) {}
  KLVString(const char* text, size_t length) : IString(text, length) {}
  KLVString(const IString& other) : IString(other) {}
  KLVString(const std::string& text) : IString(text) {}
  KLVString(std::string_view text) : IString(text) {}
  KLVString(const KLVString&) = default;
  KLVString(KLVString&&) noexcept = default;
  KLVString& operator=(const KLVString&) = default;
  KLVString& operator=(KLVString&&) noexcept = default;
  KLVString& operator=(const IString& other) {
    IString::operator=(other);
    return *this;
  }
  KLVString& operator=(const std::string& text) {
    std() = text;
    return *this;
  }
  KLVString& operator=(std::string&& text) noexcept {
    std() = std::move(text);
    return *this;
  }
  KLVString& operator=(std::string_view text) {
    std().assign(text);
    return *this;
  }
  // Set in the room the text already has: a field given a new value again and
  // again keeps its buffer.
  // Out of line: inlined at a literal, the library's assign draws a false
  // warning of overlapping copies from the compiler.
  KLVString& operator=(const char* text);

  // Takes the next argument of the list held in this string. cursor starts as
  // null (the start of the text) and is moved past each argument; the separator
  // that ended it (or the zero byte) goes to terminator. A quoted part may hold
  // separators, and two quotes in it read as one; blanks before an argument are skipped unless a blank separates.
  // A carriage return and line feed count as one separator when the separators
  // hold a line feed. Result 1 when an argument was taken, 0 when the list is used up.
  int getArgument(const char*& cursor, KLVString& argument, char& terminator,
                  const char* separators, char quote) const;
};
