// The journal's check sum: every stored block and counter mark was written with
// 64-bit FNV-1a taken a byte at a time, so any faster form must give exactly
// those values, for every length, alignment and starting hash.
#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>
#include "klvjournalsum.h"

namespace {

uint64_t ByteAtATime(uint64_t hash, const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001B3ULL;
  return hash;
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(JournalSum, PublishedValuesOfFnv1a) {
  const struct {
    std::string_view text;
    uint64_t sum;
  } cases[] = {{"", 0xCBF29CE484222325ULL}, {"a", 0xAF63DC4C8601EC8CULL}, {"foobar", 0x85944171F73967E8ULL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(KLVJournalSum(kJournalSumStart, Bytes(c.text), c.text.size()), c.sum);
  }
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(KLVJournalSum(kJournalSumStart, all, sizeof all), 0x4242DC5249C33625ULL);
}

// Lengths around every multiple of the word, at every alignment, from several
// starting hashes (a block's sum goes on over three parts), over bytes with
// zeros, high bits and runs.
TEST(JournalSum, SameAsByteAtATimeForEveryLengthAndAlignment) {
  std::mt19937 rng(7);
  std::vector<unsigned char> bytes(600);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 97 < 10 ? 0 : i % 89 < 10 ? 0xFF : uint8_t(rng());
  const uint64_t starts[] = {kJournalSumStart, 0, ~0ULL, 0x00000000000000FFULL, 0x123456789ABCDEF0ULL};
  for (uint64_t start : starts)
    for (size_t from = 0; from < 16; ++from)
      for (size_t n = 0; from + n <= 140; ++n) {
        const uint64_t want = ByteAtATime(start, bytes.data() + from, n);
        ASSERT_EQ(KLVJournalSum(start, bytes.data() + from, n), want)
            << "start " << start << " from " << from << " length " << n;
      }
  for (size_t n : {200UL, 333UL, 512UL, 600UL})
    EXPECT_EQ(KLVJournalSum(kJournalSumStart, bytes.data(), n), ByteAtATime(kJournalSumStart, bytes.data(), n));
}

// Taken in parts it is the sum of the whole, as a block's head and changes are.
TEST(JournalSum, PartsGoOnAsTheWhole) {
  std::vector<unsigned char> bytes(77);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  const uint64_t whole = KLVJournalSum(kJournalSumStart, bytes.data(), bytes.size());
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    const uint64_t first = KLVJournalSum(kJournalSumStart, bytes.data(), cut);
    EXPECT_EQ(KLVJournalSum(first, bytes.data() + cut, bytes.size() - cut), whole) << "cut " << cut;
  }
}

}  // namespace
