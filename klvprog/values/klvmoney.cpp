/*
 * Holds an amount together with one cached display text. The constructor parses typed text and
 * keeps it under the plain format; asKLVString formats again once the amount or the requested
 * format differs from the cached pair.
 */
#include "klvmoney.h"

#include <cstdlib>
#include <string>
#include "klvformat.h"
#include "klvnumtext.h"
#include "klvprog.h"

KLVMoney::KLVMoney(const char* given) : amount(0.0), text("0.00"), textFormat(moneyPlain), textValue(0.0) {
  if (!given) return;
  std::string plain = KLVNumText::withoutCommas(given);
  amount = std::strtod(plain.c_str(), nullptr);
  // Zero or unreadable input keeps "0.00", which agrees with the cached zero.
  if (amount != 0.0) {
    text = given;
    textValue = amount;
  }
}

KLVString KLVMoney::asKLVString(moneyStringFormats f) {
  if (amount == textValue && f == textFormat) return text;
  textValue = amount;
  textFormat = f;
  bool separators = f == moneyThousands || f == moneyThousandsColumn10 || f == moneyThousandsColumn14;
  char printed[256];
  double value = amount;
  // Length 0 means no limit, so "?" comes only from the range check; it is returned unpadded even
  // for a column format.
  if (FormatMoney(separators ? static_cast<unsigned int>(FORMAT_SEPARATORS) : 0u, FORMAT_TO_DIGITS, nullptr, &value, printed, 0) != 0) {
    text = "?";
    return text;
  }
  size_t width = 0;
  switch (f) {
    case moneyColumn9: width = 9; break;
    case moneyColumn12: width = 12; break;
    case moneyThousandsColumn10: width = 10; break;
    case moneyThousandsColumn14: width = 14; break;
    default: break;
  }
  text = KLVNumText::rightAligned(printed, width);
  return text;
}
