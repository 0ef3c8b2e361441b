// The reads a file's kept pages hold alone (a record loaded at random): a
// write of the same process that meets one puts its bytes there, one beside
// it leaves it as it was, and a failed write that meets it gives it up; how
// far reads in order read ahead.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "klvfilecache.h"

namespace {

constexpr unsigned long kAt = 10000, kSize = 100;

struct WriteCase {
  const char* what;
  unsigned long position, length;
};

// The kept read as the pages give it back; empty when they do not.
std::string keptBytes(KLVFilePages& pages) {
  std::string out(kSize, '\0');
  return pages.find(kAt, kSize, out.data(), true) ? out : std::string();
}

// What pages of a file open for one user (no change counter) give back of
// kSize bytes of 'r' read alone at kAt, after a write of c's bytes of 'w' that
// succeeded (ok) or failed.
std::string afterWrite(const WriteCase& c, bool ok) {
  KLVFilePages pages(nullptr, 0, true);
  const std::string read(kSize, 'r');
  pages.keepRead(kAt, reinterpret_cast<const unsigned char*>(read.data()), kSize, pages.stampBeforeRead());
  EXPECT_EQ(keptBytes(pages), read);
  const std::string written(c.length, 'w');
  EXPECT_TRUE(pages.beforeWrite());
  pages.afterWrite(c.position, c.length, written.data(), ok);
  return keptBytes(pages);
}

const WriteCase kWrites[] = {
    {"ends where the read starts", kAt - 50, 50},
    {"starts where the read ends", kAt + kSize, 30},
    {"far before", 100, 200},
    {"far after", kAt + 5000, 10},
    {"over the read's start", kAt - 10, 30},
    {"within", kAt + 40, 20},
    {"over the read's end", kAt + kSize - 10, 40},
    {"the read's first byte", kAt, 1},
    {"the read's last byte", kAt + kSize - 1, 1},
    {"the read exactly", kAt, kSize},
    {"round the whole read", kAt - 500, 1000},
};

TEST(KeptReads, AWriteThatMeetsAReadKeptAlonePutsItsBytesThere) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.what);
    std::string expected(kSize, 'r');
    for (unsigned long i = 0; i < kSize; ++i)
      if (kAt + i >= c.position && kAt + i < c.position + c.length) expected[i] = 'w';
    EXPECT_EQ(afterWrite(c, true), expected);
  }
}

TEST(KeptReads, AFailedWriteThatMeetsAReadKeptAloneGivesItUp) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.what);
    const bool meets = c.position < kAt + kSize && c.position + c.length > kAt;
    EXPECT_EQ(afterWrite(c, false), meets ? std::string() : std::string(kSize, 'r'));
  }
}

// A page is given up when the read kept alone in it gives way to kReadsKept
// reads at random after it; its next read then fetches and keeps the pages
// whole. Pages of a file read for the first time are none of them given up.
TEST(KeptReads, APageGivenUpIsFetchedWholeAtItsNextRead) {
  KLVFilePages pages(nullptr, 0, true);
  const std::string bytes(kSize, 'r');
  // Whether a read of kSize bytes in the page stays whole; one fetched alone is kept alone.
  auto read = [&](unsigned long page) {
    unsigned long start = 0, length = 0;
    bool alone = false;
    std::uint64_t stamp = 0;
    const unsigned long at = page * KLVFilePages::kPageSize + 100;
    const bool stays = pages.readRange(at, kSize, start, length, alone, stamp);
    if (alone) pages.keepRead(at, reinterpret_cast<const unsigned char*>(bytes.data()), kSize, stamp);
    return stays;
  };
  // Every second page, so that no read follows the one before in the file's order.
  for (unsigned long i = 0; i < KLVFilePages::kReadsKept; ++i) EXPECT_FALSE(read(10 + 2 * i)) << "page " << 10 + 2 * i;
  EXPECT_FALSE(read(100)) << "the read after them: the one in page 10 gives way";
  EXPECT_TRUE(read(10)) << "given up";
}

// A reader going through the file in order reads ahead a few pages first and
// twice as many at each read in order after, up to kReadAhead: a list that
// stops after its first rows fetches and keeps little. A read elsewhere in
// between leaves the reads in order where they were.
TEST(KeptReads, ReadsInOrderReadAheadMoreAndMore) {
  KLVFilePages pages(nullptr, 0, true);
  constexpr unsigned long kPage = KLVFilePages::kPageSize;
  // The pages a read of one page at page fetches.
  auto fetched = [&](unsigned long page) {
    unsigned long start = 0, length = 0;
    bool alone = false;
    std::uint64_t stamp = 0;
    pages.readRange(page * kPage, kPage, start, length, alone, stamp);
    EXPECT_EQ(start, page * kPage);
    return length / kPage;
  };
  struct Read {
    const char* what;
    unsigned long page, pages;
  };
  const unsigned long first = KLVFilePages::kFirstReadAhead, most = KLVFilePages::kReadAhead;
  const Read reads[] = {
      {"the first read: its page", 10, 1},
      {"the next page: the first read ahead", 11, first},
      {"in order again: twice as many", 11 + first, 2 * first},
      {"elsewhere: its page", 500, 1},
      {"in order after it: four times as many", 501, 4 * first},
      {"in order: as many as ever", 501 + 4 * first, most},
      {"in order again: no more", 501 + 4 * first + most, most},
  };
  static_assert(8 * KLVFilePages::kFirstReadAhead == KLVFilePages::kReadAhead);
  for (const Read& r : reads) EXPECT_EQ(fetched(r.page), r.pages) << r.what;
}

}  // namespace
