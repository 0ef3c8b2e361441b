// The check sum of a journal block: 64-bit FNV-1a, byte by byte (the stored
// sums of every journal written so far depend on it).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint64_t kJournalSumStart = 0xCBF29CE484222325ULL;

// The sum of n bytes going on from hash (kJournalSumStart for the first).
inline uint64_t KLVJournalSum(uint64_t hash, const unsigned char* p, size_t n) {
  constexpr uint64_t prime = 0x100000001B3ULL;
  size_t i = 0;
#if defined(__GNUC__) && defined(__x86_64__)
  // A byte xored into the hash changes its low byte only: one instruction takes
  // the byte from memory into it, two a byte with the multiplication (the
  // compiler loads, widens and xors in three). Eight a turn for the loop's steps.
  for (; i + 8 <= n; i += 8) {
    const unsigned char* at = p + i;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      asm("xorb %1, %b0" : "+r"(hash) : "m"(at[k]));
      hash *= prime;
    }
  }
#endif
  for (; i < n; ++i) hash = (hash ^ p[i]) * prime;
  return hash;
}
