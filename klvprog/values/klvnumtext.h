// Text helpers shared by the integer, money and number values (not a public header).
#pragma once
#include <string>

namespace KLVNumText {
// The text without its commas (thousands separators).
std::string withoutCommas(const char* text);
// Commas before every group of three digits of the integer part, which runs up
// to the first '.', blank or the end and counts a leading '-'.
std::string withThousands(const std::string& text);
// Padded on the left with blanks to width; a longer text is kept whole.
std::string rightAligned(const std::string& text, size_t width);
// Characters removed from the end while each occurs in chars.
void trimTrailing(std::string& text, const char* chars);
}  // namespace KLVNumText
