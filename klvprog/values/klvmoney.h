// KLVMoney: the value of a MONEY field: an amount with two decimals and the
// display text last made (or typed, kept until the amount changes).
#pragma once
#include "klvstring.h"

class KLVMoney {
public:
  enum moneyStringFormats : unsigned char {
    moneyPlain = 0,               // 1234.50
    moneyThousands = 1,           // 1,234.50
    moneyPlainToo = 2,            // as 0
    moneyColumn9 = 3,             // right-aligned in 9 characters
    moneyColumn12 = 4,            // right-aligned in 12
    moneyThousandsColumn10 = 5,   // separators, right-aligned in 10
    moneyThousandsColumn14 = 6,   // separators, right-aligned in 14
  };

  double amount;
  KLVString text;
  moneyStringFormats textFormat;
  double textValue;

  KLVMoney(double amount) : amount(amount), text("0.00"), textFormat(moneyPlain), textValue(0.0) {}
  // Reads the amount (commas as thousands separators allowed; no number: 0.00).
  KLVMoney(const char* text);
  KLVMoney(const KLVMoney&) = default;
  KLVMoney& operator=(const KLVMoney&) = default;

  // Amounts beyond +-999,999,999 show as "?".
  KLVString asKLVString(moneyStringFormats format);
};
