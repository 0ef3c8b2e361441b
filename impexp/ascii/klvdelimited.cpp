// Reading and writing the values of delimited text.
#include "klvdelimited.h"

namespace {
// A tab is not a blank here: it stays in a value unless it is one of the separators.
bool IsBlank(char c) { return c == ' '; }

// The first keep characters came from inside quotes, so blanks among them belong to the value and
// stay.
void StripTrailingBlanks(std::string& s, size_t keep) {
  while (s.size() > keep && IsBlank(s.back())) s.pop_back();
}
}  // namespace

bool ReadDelimitedValue(std::string_view text, size_t& pos, std::string& value, char& terminator,
                        std::string_view separators, char quote) {
  value.clear();
  terminator = 0;
  const bool blankSeparates = separators.find(' ') != std::string_view::npos;
  if (!blankSeparates)
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
  // A separator at the very end of the text opens no further value: "a," gives "a" and then false,
  // not a second, empty value.
  if (pos >= text.size()) return false;

  size_t quotedLength = 0;
  if (text[pos] == quote) {
    ++pos;
    while (pos < text.size()) {
      char c = text[pos++];
      if (c != quote) {
        value += c;
      } else if (pos < text.size() && text[pos] == quote) {
        value += quote;
        ++pos;
      } else {
        break;
      }
    }
    // Text after the closing quote is still appended, so a quoted ab followed by cd reads as abcd.
    // Only blanks beyond this length are stripped, which keeps a blank that stood before the
    // closing quote.
    quotedLength = value.size();
  }
  while (pos < text.size() && separators.find(text[pos]) == std::string_view::npos) value += text[pos++];
  StripTrailingBlanks(value, quotedLength);

  if (pos < text.size()) {
    terminator = text[pos++];
    if (terminator == '\r' && pos < text.size() && text[pos] == '\n' &&
        separators.find('\n') != std::string_view::npos)
      ++pos;
  }
  return true;
}

bool NextDelimitedLine(std::string_view text, size_t& pos, std::string& line, std::string_view separators,
                       char quote) {
  line.clear();
  // A text that ends in a line break gives no extra empty line after it.
  if (pos >= text.size()) return false;
  const bool blankSeparates = separators.find(' ') != std::string_view::npos;
  const size_t start = pos;
  // A quote opens a quoted part only at the start of a value; later in the value it is an ordinary
  // character. This must agree with ReadDelimitedValue, or lines would be cut in places where the
  // values are not.
  bool atValueStart = true;
  while (pos < text.size()) {
    char c = text[pos];
    if (atValueStart) {
      if (IsBlank(c) && !blankSeparates) {
        ++pos;
        continue;
      }
      atValueStart = false;
      if (c == quote) {
        // As the value reader: the quoted part ends at a quote not doubled.
        for (++pos; pos < text.size(); ++pos) {
          if (text[pos] != quote) continue;
          if (pos + 1 < text.size() && text[pos + 1] == quote) {
            ++pos;
            continue;
          }
          ++pos;
          break;
        }
        // The character after the closing quote goes through the tests below, so a line break
        // there ends the line.
        continue;
      }
    }
    if (c == '\r' || c == '\n') {
      line.assign(text.substr(start, pos - start));
      ++pos;
      if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
      return true;
    }
    if (separators.find(c) != std::string_view::npos) atValueStart = true;
    ++pos;
  }
  // The last line may lack a line end. A quoted part that is never closed also ends up here, with
  // the rest of the text in one line.
  line.assign(text.substr(start));
  return true;
}

void SkipByteOrderMark(std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

std::string QuoteDelimitedValue(const std::string& value, std::string_view delimiter, bool quoteAlways) {
  bool quote = quoteAlways || (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
  for (char c : value) {
    if (quote) break;
    quote = c == '"' || c == '\r' || c == '\n' || delimiter.find(c) != std::string_view::npos;
  }
  // An empty value is written as nothing unless quoteAlways is set. Otherwise a"b, for example,
  // comes out as "a""b".
  if (!quote) return value;
  std::string out = "\"";
  for (char c : value) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}
