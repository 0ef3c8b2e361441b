/*
 * Expands a template with directives in braces into text, filling them from an argument list.
 * ExpandString copies plain characters and hands each directive to parseExpandDirective, which
 * fills an ExpandDirective and takes its argument; argumentText turns that into text, and
 * expandDirective pads, justifies, cuts and changes its case. One cursor runs through the
 * arguments for the whole template, so the order of the directives decides which argument each one
 * gets. The ExpandDirective is reused as well, which lets pad length and pad character carry over.
 */
#include "klvexpand.h"

#include <string>
#include "klvdate.h"
#include "klvformat.h"
#include "klvprog.h"

// A date travels as its day code, which an "AD" directive turns back into a KLVDate.
KLVExpandArg::KLVExpandArg(const KLVDate& date) : kind_(integer), integer_(date.code) {}

namespace {
constexpr unsigned long MSG_UNKNOWN_DIRECTIVE = 1113;
// Widths and pad lengths come from templates the user writes; one directive
// expands to at most this many characters of blanks or padding.
constexpr int MAX_FIELD = 255;

enum ArgType {
  ARG_NONE = 0, ARG_TEXT = 1, ARG_AMOUNT = 2, ARG_DATE = 3,
  ARG_INT8 = 4, ARG_INT16 = 5, ARG_INT32 = 6, ARG_UINT8 = 7, ARG_UINT16 = 8, ARG_UINT32 = 9,
  ARG_INT = 10, ARG_UINT = 11,
};
enum { CASE_AS_GIVEN = 0, CASE_UPPER = 1, CASE_LOWER = 2 };
enum { JUSTIFY_LEFT = 1, JUSTIFY_RIGHT = 2, JUSTIFY_CENTRE = 3 };
enum { PAD_NONE = 0, PAD_FRONT = 1, PAD_END = 2 };
enum { NUMBER_DIGITS = 0, NUMBER_WORDS = 1, NUMBER_WORDS_CURRENCY = 2, NUMBER_SEPARATORS = 16 };

struct ExpandDirective {
  int caseMode = CASE_AS_GIVEN;
  int justification = JUSTIFY_LEFT;
  int fieldWidth = 0;
  int maxLength = 0;
  int argType = ARG_NONE;
  int numberFormat = NUMBER_DIGITS;
  const KLVExpandArg* argument = nullptr;   // null: the list holds no argument for it
  // Kept from one directive to the next.
  int padLength = 0;
  int padKind = PAD_NONE;
  char padChar = ' ';

  void reset() {
    caseMode = CASE_AS_GIVEN;
    justification = JUSTIFY_LEFT;
    fieldWidth = 0;
    maxLength = 0;
    argType = ARG_NONE;
    numberFormat = NUMBER_DIGITS;
    argument = nullptr;
    // Padding must be asked for in each directive, but a P without a count reuses the last pad
    // length.
    padKind = PAD_NONE;
  }
};

// Hands out arguments in list order and stays at the end once the list is used up. It refers to
// the caller's list, which must outlive it.
struct ArgCursor {
  const KLVExpandArgs& args;
  size_t next = 0;
  const KLVExpandArg* take() { return next < args.size() ? &args[next++] : nullptr; }
  // A "*" width or pad length: an integer, 0 when the list holds none.
  int takeCount() {
    // An argument of another kind is still used up, although it counts as 0.
    const KLVExpandArg* a = take();
    if (!a || a->kind() != KLVExpandArg::integer) return 0;
    return static_cast<std::int32_t>(a->integerValue());
  }
};

// Cuts the upper end alone. A negative "*" width passes through, and the tests for > 0 in
// expandDirective then treat it as no width.
int clampField(long long n) { return n > MAX_FIELD ? MAX_FIELD : static_cast<int>(n); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The integer type whose word starts at p (the letter after "A"): INT8 ... UINT32,
// compared without regard to case, else the plain signed or unsigned integer of
// "AI" or "AU". p moves past what was read.
int integerType(const char*& p) {
  struct Word { const char* text; int type; };
  static const Word words[] = {
      {"INT8", ARG_INT8}, {"INT16", ARG_INT16}, {"INT32", ARG_INT32},
      {"UINT8", ARG_UINT8}, {"UINT16", ARG_UINT16}, {"UINT32", ARG_UINT32},
  };
  for (const Word& w : words) {
    if (IText::beginsNoCase(p, w.text)) {
      p += std::char_traits<char>::length(w.text);
      return w.type;
    }
  }
  return *p++ == 'I' ? ARG_INT : ARG_UINT;
}

// A count written as decimal digits or "*"; without either the value stays as it was.
void readCount(const char*& p, ArgCursor& args, int& value) {
  if (*p == '*') {
    ++p;
    value = clampField(args.takeCount());
  } else if (isDigit(*p)) {
    long long n = 0;
    while (isDigit(*p)) {
      // Digits stop adding up beyond the limit but are still consumed, so a very long number
      // cannot overflow and ends as 255.
      if (n <= MAX_FIELD) n = n * 10 + (*p - '0');
      ++p;
    }
    value = clampField(n);
  }
}

// Reads one directive from the "{" at p up to and including its "}" (or the end of
// the template) and takes its argument. An unknown code shows the message and stops
// at that character, which p is left on; the result is then 10006.
int parseExpandDirective(const char*& p, ArgCursor& args, ExpandDirective& d) {
  d.reset();
  ++p;   // the "{"
  int result = RC_OK;
  const char* bad = nullptr;
  while (*p) {
    if (isBlank(*p)) { ++p; continue; }
    if (*p == '}') { ++p; break; }
    switch (*p) {
      case 'A':
        switch (p[1]) {
          case 'S': d.argType = ARG_TEXT; p += 2; break;
          case 'M':
            d.argType = ARG_AMOUNT;
            // These defaults overwrite a W or J that came earlier: "{AM W20}" is 20 wide, "{W20
            // AM}" is 12.
            d.fieldWidth = 12;
            d.maxLength = 12;
            d.justification = JUSTIFY_RIGHT;
            p += 2;
            break;
          case 'D': d.argType = ARG_DATE; p += 2; break;
          case 'I':
          case 'U':
            ++p;
            d.argType = integerType(p);
            break;
          default: bad = p + 1; break;
        }
        break;
      case 'C':
        if (p[1] == 'U') d.caseMode = CASE_UPPER;
        else if (p[1] == 'L') d.caseMode = CASE_LOWER;
        else { bad = p + 1; break; }
        p += 2;
        break;
      case 'J':
        if (p[1] == 'L') d.justification = JUSTIFY_LEFT;
        else if (p[1] == 'R') d.justification = JUSTIFY_RIGHT;
        else if (p[1] == 'C') d.justification = JUSTIFY_CENTRE;
        else { bad = p + 1; break; }
        p += 2;
        break;
      case 'F':
        if (p[1] != 'M') { bad = p + 1; break; }
        // The longer code is tested first; otherwise the D of "FMWD" would be left over as an
        // unknown code.
        if (p[2] == 'W' && p[3] == 'D') { d.numberFormat = NUMBER_WORDS_CURRENCY; p += 4; }
        else if (p[2] == 'W') { d.numberFormat = NUMBER_WORDS; p += 3; }
        else if (p[2] == 'C') { d.numberFormat = NUMBER_SEPARATORS; p += 3; }
        else bad = p + 2;
        break;
      case 'W': {
        ++p;
        // The width is both the least and the greatest length. A bare W keeps the width set so far
        // and makes it the limit too.
        int width = d.fieldWidth;
        readCount(p, args, width);
        d.fieldWidth = width;
        d.maxLength = width;
        break;
      }
      case 'P':
        ++p;
        if (!*p) break;
        {
          // Any letter but E pads in front, and the character after it is taken as it stands, even
          // a blank or "}". "PF05" pads in front with "0" to 5 characters.
          int kind = *p == 'E' ? PAD_END : PAD_FRONT;
          ++p;
          if (!*p) break;   // no pad character: no padding
          d.padKind = kind;
          d.padChar = *p++;
          readCount(p, args, d.padLength);
        }
        break;
      default: bad = p; break;
    }
    if (bad) {
      // ExpandString goes on from here, so the rest of the directive appears as plain text: "{AS
      // X}" writes its argument and then "X}".
      p = bad;
      KLVMsg::userMsg(MSG_UNKNOWN_DIRECTIVE, KLVStyle::failure, nullptr);
      result = RC_NO_FIELD;
      break;
    }
  }
  // Taken after the whole directive is read, so "*" counts come first in the list: "{AI W*}" uses
  // the first argument as width and the second as value.
  if (d.argType != ARG_NONE) d.argument = args.take();
  return result;
}

// The argument as the text the directive writes before padding and justification.
std::string argumentText(const ExpandDirective& d) {
  const KLVExpandArg* a = d.argument;
  // A missing argument gives an empty text, but a field width still produces its blanks.
  if (!a) return std::string();
  char buffer[256] = {};
  switch (d.argType) {
    case ARG_TEXT:
      return a->kind() == KLVExpandArg::text ? a->textValue().std() : std::string();
    case ARG_AMOUNT: {
      // An amount directive accepts an integer as well, converted to double; a text argument
      // expands to nothing.
      if (a->kind() == KLVExpandArg::text) return std::string();
      double amount = a->kind() == KLVExpandArg::amount ? a->amountValue() : static_cast<double>(a->integerValue());
      unsigned int operation = FORMAT_TO_DIGITS;
      unsigned int options = 0;
      if (d.numberFormat == NUMBER_SEPARATORS) options = FORMAT_SEPARATORS;
      else if (d.numberFormat == NUMBER_WORDS) { operation = FORMAT_TO_WORDS; options = FORMAT_NO_CURRENCY; }
      else if (d.numberFormat == NUMBER_WORDS_CURRENCY) operation = FORMAT_TO_WORDS;
      FormatMoney(options, operation, nullptr, &amount, buffer, d.maxLength);
      return buffer;
    }
    case ARG_DATE: {
      if (a->kind() != KLVExpandArg::integer) return std::string();
      KLVDate date(static_cast<unsigned short>(a->integerValue() & 0xFFFF));
      return date.asString().std();
    }
    default:
      break;
  }
  if (a->kind() != KLVExpandArg::integer) return std::string();
  // Narrowed to the directive's width as a 32-bit argument slot would be.
  std::uint32_t slot = static_cast<std::uint32_t>(a->integerValue());
  std::int32_t value = 0;
  bool isUnsigned = false;
  // The value 200 becomes -56 as INT8 and stays 200 as UINT8; 300 becomes 44 in both.
  switch (d.argType) {
    case ARG_INT8: value = static_cast<std::int8_t>(slot & 0xFF); break;
    case ARG_INT16: value = static_cast<std::int16_t>(slot & 0xFFFF); break;
    case ARG_INT32: case ARG_INT: value = static_cast<std::int32_t>(slot); break;
    case ARG_UINT8: value = static_cast<std::int32_t>(slot & 0xFF); isUnsigned = true; break;
    case ARG_UINT16: value = static_cast<std::int32_t>(slot & 0xFFFF); isUnsigned = true; break;
    default: value = static_cast<std::int32_t>(slot); isUnsigned = true; break;
  }
  FormatInt32(isUnsigned ? static_cast<unsigned int>(FORMAT_UNSIGNED) : 0u, FORMAT_TO_DIGITS, nullptr, &value, buffer, 0);
  return buffer;
}

void expandDirective(std::string& out, const ExpandDirective& d) {
  std::string text = argumentText(d);
  const int length = static_cast<int>(text.size());

  // padLength is the total length to reach, not the number of pad characters, and padding needs a
  // field wider than the text. 42 with "{AI W8 PF05}" becomes 00042 and then gets three blanks
  // from the field width.
  if (d.padKind != PAD_NONE && d.fieldWidth > length && d.padLength > length) {
    std::string pad(static_cast<size_t>(d.padLength - length), d.padChar);
    text = d.padKind == PAD_FRONT ? pad + text : text + pad;
  }

  int lead = 0;
  if ((d.justification == JUSTIFY_RIGHT || d.justification == JUSTIFY_CENTRE) && d.fieldWidth > 0) {
    // In a field of 8, a centred text of 5 gets 3 / 2 = 1 blank in front and 2 behind. A text
    // longer than the field gives a negative lead, which becomes 0.
    lead = d.fieldWidth - static_cast<int>(text.size());
    if (d.justification == JUSTIFY_CENTRE) lead /= 2;
    if (lead < 0) lead = 0;
  }
  out.append(static_cast<size_t>(lead), ' ');

  size_t room = text.size();
  // The leading blanks count against maxLength; a maxLength of 0 means no cutting.
  if (d.maxLength > 0) room = d.maxLength > lead ? IText::cutLength(text, static_cast<size_t>(d.maxLength - lead)) : 0;
  for (size_t i = 0; i < room; ++i) {
    char c = text[i];
    // Letters outside a to z and A to Z keep their bytes, so no multi-byte character is broken.
    if (d.caseMode == CASE_UPPER && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (d.caseMode == CASE_LOWER && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
  }

  if ((d.justification == JUSTIFY_LEFT || d.justification == JUSTIFY_CENTRE) && d.fieldWidth > 0) {
    // Measured after cutting, so a shortened text is filled up to the field width again.
    int written = lead + static_cast<int>(room);
    if (written < d.fieldWidth) out.append(static_cast<size_t>(d.fieldWidth - written), ' ');
  }
}
}  // namespace

int ExpandString(unsigned int, unsigned int operation, KLVString& out, const char* templateText,
                 const KLVExpandArgs& args) {
  // Any other operation leaves out unchanged and still reports success.
  if (operation != EXPAND_STRING) return RC_OK;
  // Built separately and assigned at the end, so the template and arguments are fully read before
  // out changes.
  std::string result;
  ArgCursor cursor{args};
  ExpandDirective directive;
  const char* p = templateText ? templateText : "";
  while (*p) {
    if (*p == '^') {
      // "^^" gives one "^" and "^{" a literal "{"; before any other character "^" stands for
      // itself.
      if (p[1] == '^' || p[1] == '{') {
        result += p[1];
        p += 2;
      } else {
        result += *p++;
      }
    } else if (*p == '{' && p[1] == '^') {
      // A "{^" group is copied with its braces and takes no argument; without a closing brace it
      // runs to the end of the template.
      const char* close = p;
      while (*close && *close != '}') ++close;
      if (*close) ++close;
      result.append(p, close);
      p = close;
    } else if (*p == '{') {
      parseExpandDirective(p, cursor, directive);
      expandDirective(result, directive);
    } else {
      result += *p++;
    }
  }
  out = KLVString(std::move(result));
  return RC_OK;
}
