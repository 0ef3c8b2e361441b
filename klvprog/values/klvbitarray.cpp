/*
 * Allocates zeroed words for the flags, at least one, and sets every flag on request.
 */
#include "klvbitarray.h"

KLVBitArray::KLVBitArray(int count, int initialValue)
    : words(nullptr), numItems(count > 0 ? count : 0), numWords((numItems + 3) / 4) {
  words = new uint32_t[numWords > 0 ? numWords : 1]();
  if (initialValue)
    for (int n = 0; n < numItems; ++n) words[n / 4] |= 1u << (n % 4);
}
