// The blocks a local file keeps lie in a mapping of it: they hold what the
// file holds, with no copy of the process's own; a file cut short by another
// program ends nothing and is read again from the file; one this process cut
// short and grew again keeps its new bytes.
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "file_fixtures.h"
#include "klvfilecache.h"
#include "testing.h"

using filetest::writeBytes;
using F = KLVFile;

namespace {

class MappedBlocksTest : public filetest::ProgramDir {
protected:
  void SetUp() override {
    ProgramDir::SetUp();
    start(0);
  }
  // A file of blocks of 'a', 'b', ... kept by f as a file of one user.
  void openWithBlocks(F& f, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += block(char('a' + i));
    writeBytes(path("m.dbi"), bytes);
    f.keepBlocks(nullptr, 0, kBlock);
    ASSERT_EQ(f.open("m.dbi", F::openReadWrite), RC_OK);
  }
  std::string readAt(F& f, unsigned long at, int expected = RC_OK) {
    std::string got(kBlock, '\0');
    EXPECT_EQ(f.readBlock(at, kBlock, got.data()), expected);
    return got;
  }
  // Bytes written past the file object, through a descriptor of its own.
  void writeThrough(unsigned long at, const std::string& bytes) {
    const int fd = ::open(path("m.dbi").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()));
    ::close(fd);
  }
  static std::string block(char c) { return std::string(kBlock, c); }
  static constexpr unsigned long kBlock = 4096;
};

}  // namespace

TEST_F(MappedBlocksTest, AKeptBlockIsTheFilesOwnPlace) {
  F f;
  openWithBlocks(f, 2);
  EXPECT_EQ(readAt(f, kBlock), block('b'));
  const auto image = f.keptBlock(kBlock, kBlock);
  ASSERT_TRUE(image);
  // Bytes written past the file object show in the block kept: it is no copy.
  writeThrough(kBlock + 100, "zz");
  EXPECT_EQ(image[100], 'z');
  EXPECT_EQ(image[99], 'b');
  f.close();
}

TEST_F(MappedBlocksTest, AFileCutShortByAnotherProgramIsReadFromTheFileAgain) {
  F f;
  openWithBlocks(f, 3);
  EXPECT_EQ(readAt(f, 0), block('a'));
  EXPECT_EQ(readAt(f, 2 * kBlock), block('c'));
  ASSERT_TRUE(f.keptBlock(2 * kBlock, kBlock));
  ASSERT_EQ(::truncate(path("m.dbi").c_str(), off_t(2 * kBlock)), 0);
  // The kept block's place lies past the end now: the read fails (the file
  // holds no such block) and hands out no zeros as its bytes.
  readAt(f, 2 * kBlock, RC_READ_FAILED);
  EXPECT_FALSE(f.keptBlock(2 * kBlock, kBlock));
  EXPECT_EQ(readAt(f, 0), block('a'));
  EXPECT_EQ(readAt(f, kBlock), block('b'));
  f.close();
}

TEST_F(MappedBlocksTest, AFileCutShortAndGrownAgainHoldsItsNewBlocks) {
  F f;
  openWithBlocks(f, 3);
  EXPECT_EQ(readAt(f, 2 * kBlock), block('c'));
  const auto held = f.keptBlock(2 * kBlock, kBlock);
  ASSERT_TRUE(held);
  ASSERT_EQ(f.setFileSize(2 * kBlock), RC_OK);
  // A reader that still held the block cut off reads what the mapping gives
  // there now, and that ends nothing.
  const volatile unsigned char touched = held[0];
  (void)touched;
  const std::string fresh = block('n');
  ASSERT_EQ(f.writeBlock(2 * kBlock, kBlock, fresh.data()), RC_OK);
  EXPECT_EQ(readAt(f, 2 * kBlock), fresh);
  const auto kept = f.keptBlock(2 * kBlock, kBlock);
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.get()), kBlock), fresh);
  // Still kept in a mapping, not given up as one cut by another program.
  writeThrough(2 * kBlock + 5, "y");
  EXPECT_EQ(kept[5], 'y');
  EXPECT_EQ(readAt(f, kBlock), block('b'));
  f.close();
}

// A write that overlaps kept blocks without being one of them (a few bytes
// within one, a block astride two) leaves those no longer kept: a look-up
// takes them from the file again, with its checks, not from their old places;
// so too once enough blocks are kept for their table of places.
TEST_F(MappedBlocksTest, AWriteAcrossKeptBlocksLeavesThemNoLongerKept) {
  struct Case {
    const char* what;
    unsigned long at, size;
    std::vector<unsigned long> gone, kept;   // whole blocks by position
  };
  const Case cases[] = {
      {"a few bytes within a block", kBlock + 100, 2, {kBlock}, {0, 2 * kBlock}},
      {"a block astride two", kBlock / 2, kBlock, {0, kBlock}, {kBlock / 2, 2 * kBlock}},
  };
  for (const bool many : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (many ? ", many blocks kept" : ""));
    F f;
    const int others = many ? int(KLVFileBlocks::kBlocksBeforePlaces) : 0;
    openWithBlocks(f, 3 + others);
    for (int i = 0; i < others; ++i) readAt(f, (3 + i) * kBlock);
    for (unsigned long at : {0UL, kBlock, 2 * kBlock}) {
      readAt(f, at);
      ASSERT_TRUE(f.keptBlock(at, kBlock));
    }
    const std::string bytes(c.size, 'w');
    ASSERT_EQ(f.writeBlock(c.at, c.size, bytes.data()), RC_OK);
    for (unsigned long at : c.gone) EXPECT_FALSE(f.keptBlock(at, kBlock)) << at;
    for (unsigned long at : c.kept) EXPECT_TRUE(f.keptBlock(at, kBlock)) << at;
    // Read again, the block holds the bytes written and is kept once more.
    const std::string again = readAt(f, c.gone.front());
    const unsigned long from = c.at > c.gone.front() ? c.at - c.gone.front() : 0;
    EXPECT_EQ(again[from], 'w');
    EXPECT_TRUE(f.keptBlock(c.gone.front(), kBlock));
    f.dropKeptBlocks();
    EXPECT_FALSE(f.keptBlock(2 * kBlock, kBlock));
    f.close();
  }
}
