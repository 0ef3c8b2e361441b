// The rows of the name tables that the choice lists read as well: each number
// with its script identifier and the text users choose it by.
#pragma once
#include <span>

struct KLVNamedNumber {
  unsigned long number;
  const char* symbol;
  const char* text;   // null: not offered for choosing
};

// Function ids 1 to 83; text: the entry of the function list (data-string
// functions are listed by their own table).
std::span<const KLVNamedNumber> FunctionIdNames();
// Special field ids 1 and 100 to 132.
std::span<const KLVNamedNumber> SpecialFieldIdNames();
// Special control ids 1 to 56.
std::span<const KLVNamedNumber> SpecialControlIdNames();

// The row of number n, or null.
const KLVNamedNumber* FindNamedNumber(std::span<const KLVNamedNumber> table, unsigned long n);
