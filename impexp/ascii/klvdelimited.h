// Values of delimited text: reading one value of a line, finding where a line
// ends (a quoted value may hold line breaks), and writing a value so that it
// reads back unchanged.
#pragma once
#include <string>
#include <string_view>
#include "klvrexxglobals.h"

// Reads the next value of text from pos: blanks before it are skipped (unless a
// blank separates); a value opening with quote runs to the closing quote, two
// quotes standing for one, separators and line breaks included; the characters
// up to the next separator follow. Blanks around the value are dropped, those
// inside its quotes kept. The separator found goes to terminator (0 at the end;
// CR LF counts as one when LF separates) and pos moves past it. false when the
// text is used up.
KLVX_SHARED bool ReadDelimitedValue(std::string_view text, size_t& pos, std::string& value, char& terminator,
                                    std::string_view separators, char quote);

// The first line of text from pos (without its line end), pos moved past the
// line end; line breaks inside quoted values stay in the line. false at the end.
bool NextDelimitedLine(std::string_view text, size_t& pos, std::string& line, std::string_view separators,
                       char quote);

// Drops the UTF-8 byte order mark that spreadsheets write at the start of a
// text: it belongs to no value.
void SkipByteOrderMark(std::string& text);

// The value as written between delimiters: in double quotes, inner quotes
// doubled, when quoteAlways is set or when it could not be read back otherwise
// (it holds a delimiter character, a quote or a line break, or begins or ends
// with a blank).
KLVX_SHARED std::string QuoteDelimitedValue(const std::string& value, std::string_view delimiter, bool quoteAlways);
