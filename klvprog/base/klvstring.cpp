/*
 * Assigns C strings, null counting as empty, and splits a list into arguments through a cursor
 * that points into the string's own buffer, so the string must stay unchanged between calls.
 */
#include "klvstring.h"

#include <cstring>

namespace {
bool isSeparator(const char* separators, char c) {
  // strchr also finds the terminating zero, which would otherwise pass for a separator.
  return c != '\0' && separators && std::strchr(separators, c) != nullptr;
}
}  // namespace

KLVString& KLVString::operator=(const char* text) {
  std().assign(text ? text : "");
  return *this;
}

int KLVString::getArgument(const char*& cursor, KLVString& argument, char& terminator,
                           const char* separators, char quote) const {
  if (!cursor) cursor = c_str();
  argument = KLVString();
  if (!isSeparator(separators, ' '))
    while (*cursor == ' ') ++cursor;
  if (*cursor == '\0') return 0;

  std::string& out = argument.std();
  if (quote != '\0' && *cursor == quote) {
    ++cursor;
    // Two quotes inside the quoted part stand for one, as a writer doubles them.
    while (*cursor != '\0') {
      // A lone quote closes the part: "a""b" yields a"b.
      if (*cursor == quote && cursor[1] != quote) break;
      if (*cursor == quote) ++cursor;
      out += *cursor++;
    }
    if (*cursor == quote) ++cursor;
  }
  while (*cursor != '\0' && !isSeparator(separators, *cursor)) out += *cursor++;

  terminator = *cursor;
  if (*cursor == '\r' && isSeparator(separators, '\n') && cursor[1] == '\n') ++cursor;
  // The cursor stays on the zero byte, so the next call returns 0.
  if (*cursor != '\0') ++cursor;
  return 1;
}
