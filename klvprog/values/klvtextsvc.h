// Text services: Soundex codes, a person's name and an address on one line, the
// code filter, wildcard matching, and small string operations chosen by an
// operation code.
// Texts are zero-terminated UTF-8; letters and case are ASCII. A null or empty
// name part, address part, city, state or zip counts as not given.
#pragma once
#include "klvdefs.h"
#include "klvstring.h"

// Operation codes.
enum : unsigned int {
  STRING_PAD_FRONT = 24,       // FormatString
  STRING_PAD_END = 25,         // FormatString
  STRING_EMPTY_OR_EQUAL = 26,  // EvaluateString
  STRING_IS_EMPTY = 27,        // EvaluateString
  STRING_KEEP_DIGITS = 39,     // FormatString
  STRING_EQUAL = 57,           // StringCompare
  STRING_STARTS_WITH = 58,     // StringCompare
  STRING_TRIM_END = 61,        // FormatString
  STRING_COPY = 66,            // StringControl
  STRING_COPY_UPPER = 73,      // StringControl, FormatString
  STRING_COMPARE = 74,         // StringControl
};
// Option bits.
enum : unsigned int {
  STRING_CASE_SENSITIVE = 0x01,  // compare and test with case
  STRING_NO_TERMINATOR = 0x04,   // copies write no zero byte
};
// Results beside those of klvdefs.h.
enum : int {
  STRING_SORTS_FIRST = -10001,
  STRING_SORTS_EQUAL = -10000,
  STRING_SORTS_AFTER = -10002,
  STRING_CHARS_DROPPED = -10003,
  RC_TEXT_NOT_EMPTY = 10010,
};

// Four characters and a zero byte into out: the first letter in upper case and up
// to three digits, blanks for positions not filled. 1 with a code; 0 and four
// blanks when the name has none.
int ConvertStringToSoundex(const char* name, char* out);

// Title, first, middle and last name joined by blanks, then ", " and the suffix;
// cut to maxLength (at most 255) characters. out holds maxLength + 1 bytes. 0.
int FormatName(unsigned int options, char* out, const char* unused, int maxLength, const char* title,
               const char* first, const char* middle, const char* last, const char* suffix);
// The first line of the address, ", " and the city line ("city, state"), a blank
// and the zip, while they fit maxLength (at most 255); else the city line. 0.
int FormatAddress(unsigned int options, char* out, const char* unused, int maxLength, const char* address,
                  const char* city, const char* state, const char* zip);
// 1 when the code passes the list of comma-separated prefixes ("!" before a
// prefix: the code must not begin with it), else 0. A null list passes.
int CodeCompare(unsigned int options, const char* list, const char* code);

// 66 copy, 73 upper-case copy (at most maxLength characters when it is not 0;
// 10012 for a null source or destination); 74 compare: a shorter text first,
// then by characters: -10001 source first, -10000 equal, -10002 source after.
int StringControl(unsigned int options, unsigned int operation, const char* source, char* destination,
                  unsigned int maxLength);
// 57 equal, 58 text begins with other: 1 true, 0 false (any other operation 0).
int StringCompare(unsigned int options, unsigned int operation, const char* text, const char* other);
// 24 and 25 pad source with copies of text to length characters in front or at
// the end; 39 keep digits and "." (-10003 when others were dropped); 61 remove
// from the end characters that occur in text; 73 upper case. With out null the
// source changes in place; else out receives the result (at most 256 bytes).
int FormatString(unsigned int options, unsigned int operation, const char* unused, char* source, char* out,
                 int length, const char* text);
// 26: 0 when text is empty or equals other without regard to case, else 10001;
// 27: 0 when text is empty, else 10010; any other operation 10007.
int EvaluateString(unsigned int options, unsigned int operation, const char* text, const char* other);

// Wildcard match: "*" any run, "?" one character, "\" takes the next character
// literally. With whole 0 the pattern need only match a beginning of the text.
int IsMatch(const char* pattern, const char* text, int whole, int caseSensitive);

// Whether the texts are equal, letters compared without case.
bool SameNoCase(const KLVString& a, const char* b);
