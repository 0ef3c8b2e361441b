/*
 * Turns typed text into a double, and a double back into text with decimals or a fraction, then
 * separators and padding. setFromString and asKLVString share the cached text with its value and
 * format; asKLVString rebuilds it when either differs.
 */
#include "klvnumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "klvnumtext.h"

namespace {
template <typename... Args>
std::string printed(const char* format, Args... args) {
  // The first call only measures; the second writes, its terminator landing on the string's own.
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(n > 0 ? n : 0, '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

// Up to four decimals without trailing zeros: 2.5, 3, 1.2346.
std::string plainText(double value) {
  std::string out = printed("%.4f", value);
  // Zeros go first and the point stops them: 10.0000 becomes "10." and then "10", not "1".
  KLVNumText::trimTrailing(out, "0");
  KLVNumText::trimTrailing(out, ".");
  return out;
}

// The value as a whole number and a fraction of sixteenths at most, or the plain
// text. A negative value carries its sign on both parts: -1 -1/2.
std::string fractionText(double value) {
  double whole;
  double rest = std::modf(value, &whole);
  // Scaling by 16 is exact for a double, so only true sixteenths pass. 2.75 leaves 12, which fails
  // as halves (12/8 = 1.5) and gives 3 as quarters, hence 2 3/4; 0.3 leaves 4.8 and falls back to
  // decimals.
  double sixteenths = rest * 16;
  if (rest == 0 || sixteenths != std::floor(sixteenths)) return plainText(value);
  for (int d : {2, 4, 8}) {
    double numerator = sixteenths / (16 / d);
    if (numerator != std::floor(numerator)) continue;
    if (whole == 0) return printed("%.0f/%d", numerator, d);
    return printed("%.0f %.0f/%d", whole, numerator, d);
  }
  return printed("%.0f %.0f/16", whole, sixteenths);
}
}  // namespace

KLVNumber::KLVNumber(const char* t) : useFractions(1), value(0.0), text("0"), textFormat(plain), textValue(0.0) {
  setFromString(t);
}

int KLVNumber::setFromString(const char* given) {
  // Reset first, so that each early return of 0 leaves value 0 with a matching text.
  text = "0";
  textFormat = plain;
  textValue = 0.0;
  value = 0.0;
  if (!given) return 0;
  std::string plainCopy = KLVNumText::withoutCommas(given);
  const char* start = plainCopy.c_str();

  // As a scan of "%lf %lf/%lf": whole part, numerator, "/", denominator.
  char* afterWhole = nullptr;
  double whole = std::strtod(start, &afterWhole);
  if (afterWhole == start) return 0;
  double result = whole;
  char* afterNumerator = nullptr;
  double numerator = std::strtod(afterWhole, &afterNumerator);
  if (afterNumerator != afterWhole) {
    // A second number counts only as a numerator: "2 3" is refused, while "2 3/4" gives 2 + 0.75.
    // The parts are added with their own signs, so "-1 -1/2" reads as -1.5.
    if (*afterNumerator != '/') return 0;
    char* afterDenominator = nullptr;
    double denominator = std::strtod(afterNumerator + 1, &afterDenominator);
    if (afterDenominator == afterNumerator + 1 || denominator == 0) return 0;
    result = whole + numerator / denominator;
  } else if (*afterWhole == '/') {
    // One number directly followed by "/" and a second: 1/2.
    char* afterDenominator = nullptr;
    double denominator = std::strtod(afterWhole + 1, &afterDenominator);
    if (afterDenominator != afterWhole + 1) {
      if (denominator == 0) return 0;
      result = whole / denominator;
    }
  }
  value = result;
  if (value == 0.0) return 1;
  text = given;
  textValue = value;
  return 1;
}

KLVString KLVNumber::asKLVString(stringFormats format, int noFractions) {
  int f = format;
  // Formats with a fraction twin are mapped before the cache is compared: 0 to 7, 1 to 8, 3..6 to
  // 9..12. Format 2 and codes above 6 pass as given.
  if (useFractions && !noFractions && f <= 6 && f != decimal) f = f == 0 ? 7 : f == 1 ? 8 : f + 6;
  if (value == textValue && f == textFormat) return text;
  textValue = value;
  textFormat = static_cast<stringFormats>(f);

  std::string shown = f >= fraction && f <= fractionThousandsColumn14 ? fractionText(value) : plainText(value);
  // Separators go in before the padding, so that the commas count toward the column width.
  if (f == thousands || f == thousandsColumn10 || f == thousandsColumn14 || f == fractionThousands ||
      f == fractionThousandsColumn10 || f == fractionThousandsColumn14)
    shown = KLVNumText::withThousands(shown);
  switch (f) {
    case column9: case fractionColumn9: shown = KLVNumText::rightAligned(shown, 9); break;
    case column12: case fractionColumn12: shown = KLVNumText::rightAligned(shown, 12); break;
    case thousandsColumn10: case fractionThousandsColumn10: shown = KLVNumText::rightAligned(shown, 10); break;
    case thousandsColumn14: case fractionThousandsColumn14: shown = KLVNumText::rightAligned(shown, 14); break;
    default: break;
  }
  text = shown;
  return text;
}
