// KLVBitArray: a fixed-size set of flags numbered from 0, four to a 32-bit word
// (flag n is bit n mod 4 of word n / 4; the other bits stay 0).
#pragma once
#include <cstdint>
#include "klvprog.h"

class KLVBitArray {
public:
  uint32_t* words;
  int32_t numItems;
  int32_t numWords;

  // All flags take initialValue (0 clear, anything else set).
  KLVBitArray(int count, int initialValue);
  ~KLVBitArray() { delete[] words; }
  KLVBitArray(const KLVBitArray&) = delete;
  KLVBitArray& operator=(const KLVBitArray&) = delete;

  // A flag number outside 0 to numItems - 1 is reported and nothing is changed.
  void setFlag(int ItemNum, int value = 1) {
    if (!checkItem(ItemNum)) return;
    uint32_t bit = 1u << (ItemNum % 4);
    if (value)
      words[ItemNum / 4] |= bit;
    else
      words[ItemNum / 4] &= ~bit;
  }
  int testFlag(int ItemNum) const {
    if (!checkItem(ItemNum)) return 0;
    return (words[ItemNum / 4] >> (ItemNum % 4)) & 1u;
  }

private:
  bool checkItem(int ItemNum) const {
    if ((ItemNum >= 0) && (ItemNum < numItems)) return true;
    pmassertFunction(__LINE__, "klvtypes", "(ItemNum >= 0) && (ItemNum < numItems)", nullptr, 1);
    return false;
  }
};
