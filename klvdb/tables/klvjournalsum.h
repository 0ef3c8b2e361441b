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
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[0]));
    hash *= prime;
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[1]));
    hash *= prime;
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[2]));
    hash *= prime;
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[3]));
    hash *= prime;
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[4]));
    hash *= prime;
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[5]));
    hash *= prime;
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[6]));
    hash *= prime;
    asm("xorb %1, %b0" : "+r"(hash) : "m"(at[7]));
    hash *= prime;
  }
#endif
  for (; i < n; ++i) hash = (hash ^ p[i]) * prime;
  return hash;
}
