// Integers and amounts as digits and as English words (for cheques), and amounts
// rounded to whole cents.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "klvformat.h"
#include "klvprog.h"

namespace {
// Every caller provides at least this much text buffer.
constexpr size_t textBufferSize = 256;

// Amount limits of the two forms.
constexpr double maxDigitsAmount = 999999999.0;
constexpr double maxWordsAmount = 999999.0;
constexpr double minWordsAmount = -99999.0;

const char* const units[] = {"zero",    "one",     "two",       "three",    "four",
                             "five",    "six",     "seven",     "eight",    "nine",
                             "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const tens[] = {"", "ten", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Lower-case words for n. There is no word above thousand: a million is "one
// thousand thousand". An inner part that is zero spells as nothing.
std::string spell(int64_t n, bool inner) {
  if (n < 0) return "negative " + spell(-n, inner);
  std::string words;
  int64_t rest;
  if (n >= 1000) {
    words = spell(n / 1000, true) + " thousand";
    rest = n % 1000;
  } else if (n >= 100) {
    words = spell(n / 100, true) + " hundred";
    rest = n % 100;
  } else if (n >= 20) {
    words = tens[n / 10];
    rest = n % 10;
  } else {
    return inner && n == 0 ? std::string() : std::string(units[n]);
  }
  std::string tail = spell(rest, true);
  if (!tail.empty()) words += " " + tail;
  return words;
}

void printText(char* text, const char* format, const char* value) {
  std::snprintf(text, textBufferSize, format ? format : "%s", value);
}

// Reads an integer the way a 32-bit "%ld" or "%lu" conversion does: leading blanks,
// an optional sign, digits; out-of-range values stop at the end of the range.
// False when the text holds no number.
bool readInt32(const char* text, bool isUnsigned, int32_t* value) {
  const char* s = text;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  errno = 0;
  unsigned long long magnitude = std::strtoull(s, nullptr, 10);
  bool overflow = errno == ERANGE;
  if (isUnsigned) {
    uint32_t u = overflow || magnitude > UINT32_MAX ? UINT32_MAX
                 : negative                         ? static_cast<uint32_t>(0u - magnitude)
                                                    : static_cast<uint32_t>(magnitude);
    *value = static_cast<int32_t>(u);
  } else {
    unsigned long long limit = negative ? 2147483648ull : 2147483647ull;
    if (overflow || magnitude > limit) magnitude = limit;
    *value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  }
  return true;
}

// A tiny negative amount (or negative zero) prints as 0.00, never as -0.00.
std::string printAmount(double amount) {
  if (amount > -0.005 && amount <= 0) amount = 0.0;
  char printed[64];
  std::snprintf(printed, sizeof printed, "%.2f", amount);
  return printed;
}

// A comma before every group of three digits of the whole part.
std::string withSeparators(const std::string& printed) {
  size_t start = printed[0] == '-' ? 1 : 0;
  size_t point = printed.find('.');
  if (point == std::string::npos) point = printed.size();
  std::string out = printed.substr(0, start);
  for (size_t i = start; i < point; ++i) {
    if (i > start && (point - i) % 3 == 0) out += ',';
    out += printed[i];
  }
  return out + printed.substr(point);
}

int moneyToDigits(unsigned int options, const char* format, double amount, char* text, int maxLength) {
  if (amount < -maxDigitsAmount || amount > maxDigitsAmount) {
    printText(text, format, "?");
    return RC_AMOUNT_RANGE;
  }
  std::string printed = printAmount(amount);
  long long n = static_cast<long long>(printed.size());
  if (!(options & FORMAT_SEPARATORS)) {
    if (maxLength != 0 && n > maxLength) {
      std::strcpy(text, "?");
      return RC_AMOUNT_RANGE;
    }
    printText(text, format, printed.c_str());
    return RC_OK;
  }
  if (maxLength != 0 && n + (n - 3) / 3 > maxLength) {
    if (n > maxLength) {
      std::strcpy(text, "?");
      return RC_AMOUNT_RANGE;
    }
    printText(text, format, printed.c_str());
    return RC_OK;
  }
  std::snprintf(text, textBufferSize, "%s", withSeparators(printed).c_str());
  return RC_OK;
}

int moneyToWords(unsigned int options, const char* format, double amount, char* text, int maxLength) {
  text[0] = '\0';
  if (amount < minWordsAmount || amount > maxWordsAmount) return RC_AMOUNT_RANGE;
  std::string printed = printAmount(amount);
  size_t point = printed.find('.');
  if (point == std::string::npos || printed.size() - point - 1 != 2) return RC_BAD_CENTS;
  std::string cents = printed.substr(point + 1);
  // The whole part comes from the printed amount, so that the words and the cents
  // agree when the cents round up into the next unit (0.999 is one and 00/100).
  int64_t whole = std::strtoll(printed.c_str(), nullptr, 10);
  std::string words = spell(whole, false);
  long long room = maxLength;
  auto fits = [&](size_t extra) { return static_cast<long long>(words.size() + extra) <= room; };
  if (fits(11))
    words += " and " + cents + "/100";
  else if (fits(9))
    words += " & " + cents + "/100";
  else
    words += " & ." + cents;
  if (!(options & FORMAT_NO_CURRENCY) && fits(8)) words += " dollars";
  IString upper(words);
  upper.upperCase();
  printText(text, format, upper.c_str());
  return RC_OK;
}

// The amount in cents, split into a whole number and a fraction of the same sign.
double centsOf(double amount, double* fraction) {
  double whole;
  *fraction = std::modf(amount * 100.0, &whole);
  return whole;
}

double roundedCents(double amount, double threshold) {
  double fraction;
  double whole = centsOf(amount, &fraction);
  if (amount * 100.0 < 0) {
    if (fraction <= -threshold) whole -= 1;
  } else if (fraction >= threshold) {
    whole += 1;
  }
  return whole;
}
}

int FormatInt32(unsigned int options, unsigned int operation, const char* format, int32_t* value, char* text,
                int /*maxLength*/) {
  bool isUnsigned = options & FORMAT_UNSIGNED;
  switch (operation) {
    case FORMAT_TO_DIGITS:
      if (isUnsigned)
        std::snprintf(text, textBufferSize, format ? format : "%lu",
                      static_cast<unsigned long>(static_cast<uint32_t>(*value)));
      else
        std::snprintf(text, textBufferSize, format ? format : "%ld", static_cast<long>(*value));
      break;
    case FORMAT_FROM_DIGITS:
      *value = 0;
      readInt32(text, isUnsigned, value);
      break;
    case FORMAT_TO_WORDS: {
      int64_t n = isUnsigned ? static_cast<int64_t>(static_cast<uint32_t>(*value)) : static_cast<int64_t>(*value);
      printText(text, format, spell(n, options & FORMAT_INNER).c_str());
      break;
    }
    default:
      break;
  }
  return RC_OK;
}

int FormatInt16(unsigned int options, unsigned int operation, const char* format, int16_t* value, char* text,
                int maxLength) {
  int32_t wide = *value;
  int result = FormatInt32(options, operation, format, &wide, text, maxLength);
  *value = static_cast<int16_t>(wide);
  return result;
}

int FormatInt8(unsigned int options, unsigned int operation, const char* format, int8_t* value, char* text,
               int maxLength) {
  int32_t wide = *value;
  int result = FormatInt32(options, operation, format, &wide, text, maxLength);
  *value = static_cast<int8_t>(wide);
  return result;
}

int FormatMoney(unsigned int options, unsigned int operation, const char* format, double* amount, char* text,
                int maxLength) {
  switch (operation) {
    case FORMAT_TO_DIGITS:
      return moneyToDigits(options, format, *amount, text, maxLength);
    case FORMAT_FROM_DIGITS: {
      *amount = 0.0;
      char* end = nullptr;
      double read = std::strtod(text, &end);
      if (end != text) *amount = read;
      return RC_OK;
    }
    case FORMAT_TO_WORDS:
      return moneyToWords(options, format, *amount, text, maxLength);
    default:
      return RC_OK;
  }
}

double TruncateMoney(double amount) {
  double fraction;
  return centsOf(amount, &fraction) / 100.0;
}

double RoundMoney(double amount) { return roundedCents(amount, 0.5) / 100.0; }

double RoundMoney5Down(double amount) { return roundedCents(amount, 0.6) / 100.0; }

int CompareMoney(double a, double b) { return roundedCents(a, 0.5) == roundedCents(b, 0.5) ? 1 : 0; }
