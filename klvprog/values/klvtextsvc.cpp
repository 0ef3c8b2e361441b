/*
 * Builds, compares and tests short texts for callers that pass plain character pointers and
 * operation codes. The name and address lines are put together in a std::string and leave through
 * writeCut, which applies the length limit. The comparisons share equalText and beginsWith, where
 * the option bit decides about case. No state is kept between calls. The meaning of a result
 * depends on the function: StringCompare answers 1 for true, while EvaluateString answers 0 when
 * its condition holds.
 */
#include "klvtextsvc.h"

#include <cstring>
#include <string>
#include <string_view>
#include "istring.h"
#include "klvnumtext.h"

namespace {
bool given(const char* text) { return text && *text; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string_view view(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// The lines built here are at most 255 characters, and maxLength cuts them further.
constexpr int maxLine = 255;

// Needs room for the limit plus the zero byte in out. A negative maxLength counts as 0 and gives
// an empty text; a null out is ignored.
void writeCut(char* out, const std::string& text, int maxLength) {
  if (!out) return;
  size_t limit = maxLength < 0 ? 0 : static_cast<size_t>(maxLength < maxLine ? maxLength : maxLine);
  size_t n = IText::cutLength(text, limit);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

bool equalText(std::string_view a, std::string_view b, unsigned int options) {
  if (options & STRING_CASE_SENSITIVE) return a == b;
  return a.size() == b.size() && IText::compareNoCase(a, b) == 0;
}

bool beginsWith(std::string_view text, std::string_view prefix, unsigned int options) {
  return options & STRING_CASE_SENSITIVE ? text.starts_with(prefix) : IText::beginsNoCase(text, prefix);
}
}  // namespace

int ConvertStringToSoundex(const char* name, char* out) {
  // The digit of each letter A to Z; letters with 0 never appear in a code.
  static const char digits[] = "01230120022455012623010202";
  // The blanks go in first and the code is copied only at the very end, so each return of 0 leaves
  // four blanks, not half a code.
  std::memcpy(out, "    ", 5);
  if (!name || !isLetter(upper(name[0]))) return 0;
  char code[5] = "    ";
  code[0] = upper(name[0]);
  int n = 1;
  char previous = 0;
  const char* p = name + 1;
  for (; n < 4 && (isLetter(*p) || *p == ' '); ++p) {
    if (*p == ' ') continue;
    char d = digits[upper(*p) - 'A'];
    // Letters with digit 0 do not reset previous, so equal digits merge across them: "Banana"
    // gives "B5" and two blanks, "Robert" gives "R163". The digit of the first letter itself is
    // not compared.
    if (d != '0' && d != previous) {
      code[n++] = d;
      previous = d;
    }
  }
  if (*p != '\0' && !isLetter(*p)) return 0;
  std::memcpy(out, code, 5);
  return 1;
}

int FormatName(unsigned int, char* out, const char*, int maxLength, const char* title, const char* first,
               const char* middle, const char* last, const char* suffix) {
  std::string name;
  // Parts not given are skipped together with their blank: title "Dr", last name "Lee" and suffix
  // "Jr" give "Dr Lee, Jr".
  for (const char* part : {title, first, middle, last}) {
    if (!given(part)) continue;
    if (!name.empty()) name += ' ';
    name += part;
  }
  if (given(suffix)) {
    name += ", ";
    name += suffix;
  }
  writeCut(out, name, maxLength);
  return 0;
}

int FormatAddress(unsigned int, char* out, const char*, int maxLength, const char* address, const char* city,
                  const char* state, const char* zip) {
  // Without a line break find_first_of returns npos, and substr then takes the whole address.
  std::string firstLine(view(address).substr(0, view(address).find_first_of("\r\n")));
  std::string cityLine = given(city) ? city : "";
  if (given(state)) cityLine += std::string(", ") + state;
  long limit = maxLength < maxLine ? maxLength : maxLine;

  // The 2 is for the ", " between the parts. With limit 20, "12 Main St" (10) and "Troy, NY" (8)
  // just fit; the zip "12180" would need 6 more and is left out whole, not cut.
  if (!firstLine.empty() && static_cast<long>(firstLine.size() + cityLine.size() + 2) <= limit) {
    std::string line = firstLine;
    if (!cityLine.empty()) line += ", " + cityLine;
    if (given(zip) && static_cast<long>(line.size() + std::strlen(zip) + 1) <= limit) line += std::string(" ") + zip;
    writeCut(out, line, maxLength);
  } else {
    writeCut(out, cityLine, maxLength);
  }
  return 0;
}

int CodeCompare(unsigned int, const char* list, const char* code) {
  if (!list) return 1;
  std::string_view codeText = view(code);
  const char* p = list;
  while (true) {
    while (*p == ',' || *p == ' ') ++p;
    // Reaching the end means that no prefix refused the code, so an empty list passes like a null
    // one.
    if (!*p) return 1;
    const char* end = std::strchr(p, ',');
    if (!end) end = p + std::strlen(p);
    std::string_view token(p, end - p);
    // The first entry that does not pass decides: with "!AB,!C" the code "AB3" is refused at once,
    // while "D1" passes both. The token holds at least one character here, since commas, blanks
    // and the end were handled above, so token[0] exists.
    bool passes = token[0] == '!' ? !IText::beginsNoCase(codeText, token.substr(1)) : IText::beginsNoCase(codeText, token);
    if (!passes) return 0;
    p = end;
  }
}

int StringControl(unsigned int options, unsigned int operation, const char* source, char* destination,
                  unsigned int maxLength) {
  switch (operation) {
    case STRING_COPY:
    case STRING_COPY_UPPER: {
      // Every caller passes a destination; without one there is nowhere to copy to.
      if (!source || !destination) return RC_FAILED;
      std::string_view text(source);
      // A maxLength of 0 means no limit, so destination must then have room for the whole source,
      // and for the zero byte unless the option leaves it out.
      size_t n = maxLength ? IText::cutLength(text, maxLength) : text.size();
      for (size_t i = 0; i < n; ++i) destination[i] = operation == STRING_COPY_UPPER ? upper(text[i]) : text[i];
      if (!(options & STRING_NO_TERMINATOR)) destination[n] = '\0';
      return 0;
    }
    case STRING_COMPARE: {
      // Here destination is the second text and is only read. A null on either side compares as an
      // empty text.
      std::string_view a = view(source), b = view(destination);
      int order;
      // Length decides before the characters do, so "Zed" sorts before "Adam"; this is not
      // alphabetical order.
      if (a.size() != b.size())
        order = a.size() < b.size() ? -1 : 1;
      else if (options & STRING_CASE_SENSITIVE)
        order = a.compare(b);
      else
        order = IText::compareNoCase(a, b);
      if (order < 0) return STRING_SORTS_FIRST;
      return order == 0 ? STRING_SORTS_EQUAL : STRING_SORTS_AFTER;
    }
    default:
      return RC_FAILED;
  }
}

int StringCompare(unsigned int options, unsigned int operation, const char* text, const char* other) {
  switch (operation) {
    case STRING_EQUAL: return equalText(view(text), view(other), options) ? 1 : 0;
    case STRING_STARTS_WITH: return beginsWith(view(text), view(other), options) ? 1 : 0;
    default: return 0;
  }
}

int FormatString(unsigned int, unsigned int operation, const char*, char* source, char* out, int length,
                 const char* text) {
  if (!source) return 0;
  std::string result(source);
  int rc = 0;
  switch (operation) {
    case STRING_PAD_FRONT:
    case STRING_PAD_END: {
      if (length > maxLine) length = maxLine;
      long missing = static_cast<long>(length) - static_cast<long>(result.size());
      std::string_view pad = view(text);
      if (missing > 0 && !pad.empty()) {
        std::string fill;
        while (fill.size() + pad.size() <= static_cast<size_t>(missing)) fill += pad;
        // Whole copies of the pad come first, then a cut one for the rest: "42" padded in front to
        // 7 with "ab" lacks 5 characters and becomes "ababa42".
        fill += pad.substr(0, IText::cutLength(pad, missing - fill.size()));
        result = operation == STRING_PAD_FRONT ? fill + result : result + fill;
      }
      break;
    }
    case STRING_KEEP_DIGITS: {
      std::string kept;
      // A minus sign is dropped as well: "-1,234.50" becomes "1234.50" and the result code tells
      // that characters were lost.
      for (char c : result)
        if ((c >= '0' && c <= '9') || c == '.') kept += c;
      if (kept.size() != result.size()) rc = STRING_CHARS_DROPPED;
      result = kept;
      break;
    }
    case STRING_TRIM_END:
      KLVNumText::trimTrailing(result, text);
      break;
    case STRING_COPY_UPPER:
      for (char& c : result) c = upper(c);
      break;
    default:
      // Leaves before the copy below, so an unknown operation does not write to out.
      return 0;
  }
  // The work was done on a copy, so writing back over source is possible. When padding in place,
  // source needs room for the padded text and its zero byte.
  char* target = out ? out : source;
  std::memcpy(target, result.c_str(), result.size() + 1);
  return rc;
}

int EvaluateString(unsigned int, unsigned int operation, const char* text, const char* other) {
  switch (operation) {
    case STRING_EMPTY_OR_EQUAL:
      return !given(text) || equalText(view(text), view(other), 0) ? 0 : RC_NO_MATCH;
    case STRING_IS_EMPTY:
      return !given(text) ? 0 : RC_TEXT_NOT_EMPTY;
    default:
      return RC_UNKNOWN_COMMAND;
  }
}

namespace {
// Walks pattern and text together and calls itself only after a "*", to try the rest of the
// pattern at later positions of the text.
int match(const char* p, const char* t, int whole, int caseSensitive) {
  for (;;) {
    if (*p == 0) return !whole || *t == 0 ? 1 : 0;
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == 0) return 1;
      // Tries the shortest run first and goes on after a failure: for "a*c" on "abcc" with whole
      // set, the first "c" leaves text over, and the second one matches.
      for (; *t; ++t)
        if (match(p, t, whole, caseSensitive)) return 1;
      return 0;
    }
    if (*p == '?') {
      if (*t == 0) return 0;
    } else {
      if (*p == '\\') {
        // The escaped character goes straight to the comparison below, so "\*" matches only a real
        // asterisk.
        ++p;
        if (*p == 0) return !whole || *t == 0 ? 1 : 0;   // a trailing backslash ends the pattern
      }
      if (*t == 0) return 0;
      char a = *p, b = *t;
      if (!caseSensitive) {
        a = upper(a);
        b = upper(b);
      }
      if (a != b) return 0;
    }
    ++p;
    ++t;
  }
}
}  // namespace

int IsMatch(const char* pattern, const char* text, int whole, int caseSensitive) {
  // A null counts as an empty text. An empty pattern matches any text when whole is 0, otherwise
  // only an empty one.
  return match(pattern ? pattern : "", text ? text : "", whole, caseSensitive);
}

bool SameNoCase(const KLVString& a, const char* b) { return IText::compareNoCase(a.std(), b) == 0; }
