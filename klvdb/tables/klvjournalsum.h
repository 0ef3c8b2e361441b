// The check sum of a journal block: 64-bit FNV-1a, byte by byte (the stored
// sums of every journal written so far depend on it).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint64_t kJournalSumStart = 0xCBF29CE484222325ULL;

namespace KLVJournalSumDetail {
constexpr uint64_t kPrime = 0x100000001B3ULL;

#if defined(__GNUC__) && defined(__x86_64__)
// A byte xored into the hash changes its low byte only: one instruction takes
// the byte from memory into it, two a byte with the multiplication (the
// compiler loads, widens and xors in three).
[[gnu::always_inline]] inline void Step(uint64_t& hash, const unsigned char* at) {
  asm("xorb %1, %b0" : "+r"(hash) : "m"(*at));
  hash *= kPrime;
}
#else
inline void Step(uint64_t& hash, const unsigned char* at) { hash = (hash ^ *at) * kPrime; }
#endif
}  // namespace KLVJournalSumDetail

// The sum of n bytes going on from hash (kJournalSumStart for the first).
// Thirty-two bytes a turn, then eight, then the last few by a jump into a row
// of steps: a block's sum costs the loop little more than its two instructions
// a byte, and a short part (a field of a block's head) no loop at all.
inline uint64_t KLVJournalSum(uint64_t hash, const unsigned char* p, size_t n) {
  using KLVJournalSumDetail::Step;
  const unsigned char* const end = p + n;
  for (; size_t(end - p) >= 32; p += 32) {
#pragma GCC unroll 32
    for (int k = 0; k < 32; ++k) Step(hash, p + k);
  }
  for (; size_t(end - p) >= 8; p += 8) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) Step(hash, p + k);
  }
  switch (end - p) {
    case 7: Step(hash, end - 7); [[fallthrough]];
    case 6: Step(hash, end - 6); [[fallthrough]];
    case 5: Step(hash, end - 5); [[fallthrough]];
    case 4: Step(hash, end - 4); [[fallthrough]];
    case 3: Step(hash, end - 3); [[fallthrough]];
    case 2: Step(hash, end - 2); [[fallthrough]];
    case 1: Step(hash, end - 1); [[fallthrough]];
    default: break;
  }
  return hash;
}
