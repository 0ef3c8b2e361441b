// Integers and amounts of money as text, and money rounding.
#pragma once
#include <cstdint>

// Integers and amounts of money as text: digits, digits read back, and words.
// Plain constants rather than enumerators, so that callers may mix them with
// numbers in a conditional expression.
constexpr unsigned int FORMAT_TO_DIGITS = 4;      // value to text
constexpr unsigned int FORMAT_FROM_DIGITS = 5;    // text to value
constexpr unsigned int FORMAT_TO_WORDS = 23;      // value to English words
constexpr unsigned int FORMAT_UNSIGNED = 0x02;    // integers: the value is unsigned
constexpr unsigned int FORMAT_INNER = 0x08;       // integers: an inner part of a spelling (zero spells as nothing)
constexpr unsigned int FORMAT_NO_CURRENCY = 0x04; // money words: leave out the currency word
constexpr unsigned int FORMAT_SEPARATORS = 0x10;  // money digits: thousands separators
// The text buffer is the output of operations 4 and 23 and the input of operation 5;
// the caller provides at least 256 bytes. A null format takes the default.
int FormatInt32(unsigned int options, unsigned int operation, const char* format, int32_t* value, char* text,
                int maxLength);
int FormatInt16(unsigned int options, unsigned int operation, const char* format, int16_t* value, char* text,
                int maxLength);
int FormatInt8(unsigned int options, unsigned int operation, const char* format, int8_t* value, char* text,
               int maxLength);
// 0; 10009 when the amount is outside the range of the requested form; 10008 when
// its cents cannot be read as two digits.
int FormatMoney(unsigned int options, unsigned int operation, const char* format, double* amount, char* text,
                int maxLength);
double TruncateMoney(double amount);     // to whole cents toward zero
double RoundMoney(double amount);        // to whole cents, halves away from zero
double RoundMoney5Down(double amount);   // to whole cents, halves toward zero
int CompareMoney(double a, double b);    // 1 when both round to the same cents
