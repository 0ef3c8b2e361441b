// The block manager of the index files.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "indextest.h"

using namespace IndexTest;

namespace {

// Builds the 16 bytes in front of the first block: four 32-bit words, with the root at byte 4, the
// first leaf at 8 and the head of the free list at 12. Blocks of 4096 bytes follow, so valid block
// offsets are 16, 4112, 8208 and so on.
std::vector<unsigned char> header(uint32_t root, uint32_t first, uint32_t free) {
  std::vector<unsigned char> h(16);
  IndexPut32(h.data(), 1);
  IndexPut32(h.data() + 4, root);
  IndexPut32(h.data() + 8, first);
  IndexPut32(h.data() + 12, free);
  return h;
}

}  // namespace

TEST(IndexBlocks, CapacityByEntryLength) {
  struct Case { unsigned int len, leaf, interior; };
  // Length 8 tells the two kinds apart. 511 entries take 4088 bytes; with a leaf's 8 bytes of
  // links that fills all 4096 and leaves no room for the flags and count in front, so a leaf stops
  // at 510.
  for (Case c : {Case{12, 340, 340}, Case{13, 314, 314}, Case{39, 104, 104}, Case{260, 15, 15}, Case{8, 510, 511}}) {
    EXPECT_EQ(IndexLeafCapacity(c.len), c.leaf) << c.len;
    EXPECT_EQ(IndexInteriorCapacity(c.len), c.interior) << c.len;
  }
}

// Freed blocks form a chain through their last four bytes, with its head in the file header.
// Taking a block pops the head, so the block freed last is used first, and the file grows only
// when the chain is empty.
TEST(IndexBlocks, NewBlocksAreAppendedAndFreedBlocksComeBackLastFirst) {
  ScratchDir dir;
  Index ix(dir, 39);
  ix.create();
  EXPECT_EQ(ix.bytes(), header(0, 0, 0));

  auto a = std::make_unique<INDEX_BLOCK_E>(), b = std::make_unique<INDEX_BLOCK_E>();
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_NEWLEAF, &ix.tag, a.get(), 0), RC_OK);
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_NEWINTERIOR, &ix.tag, b.get(), 0), RC_OK);
  EXPECT_EQ(a->offset, 16u);
  EXPECT_EQ(b->offset, 16u + 4096);
  auto file = ix.bytes();
  ASSERT_EQ(file.size(), 16u + 2 * 4096);
  EXPECT_EQ(file[16], 0);                 // leaf, not dirty on disk
  EXPECT_EQ(file[16 + 4096], BLOCK_INTERIOR);

  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_FREE, &ix.tag, a.get(), 0), RC_OK);
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_FREE, &ix.tag, b.get(), 0), RC_OK);
  file = ix.bytes();
  // Root and first leaf stay 0 throughout: the block commands change only the free list word of
  // the header.
  EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + 16), header(0, 0, 16 + 4096));
  EXPECT_EQ(file[16], BLOCK_FREE);
  // Freeing keeps the interior bit, so taking this block as a leaf has to reset its type, which is
  // checked on c below.
  EXPECT_EQ(file[16 + 4096], BLOCK_FREE | BLOCK_INTERIOR);
  EXPECT_EQ(IndexGet32(file.data() + 16 + 4096 + 4092), 16u);   // next free
  // Zero ends the chain; it cannot be a block's offset because the header lies there.
  EXPECT_EQ(IndexGet32(file.data() + 16 + 4092), 0u);

  auto c = std::make_unique<INDEX_BLOCK_E>(), d = std::make_unique<INDEX_BLOCK_E>();
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_NEWLEAF, &ix.tag, c.get(), 0), RC_OK);
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_NEWLEAF, &ix.tag, d.get(), 0), RC_OK);
  EXPECT_EQ(c->offset, 16u + 4096);
  EXPECT_EQ(d->offset, 16u);
  EXPECT_TRUE(c->isLeaf());
  EXPECT_EQ(c->count(), 0u);
  EXPECT_EQ(c->flags() & BLOCK_DIRTY, BLOCK_DIRTY);   // a reused block still has to be written
  EXPECT_EQ(ix.bytes().size(), 16u + 2 * 4096);       // nothing appended
  EXPECT_EQ(IndexGet32(ix.bytes().data() + 12), 0u);
}

TEST(IndexBlocks, WriteOnlyWhenDirtyAndLeafLinksTravelWithTheBlock) {
  ScratchDir dir;
  Index ix(dir, 12);
  ix.create();
  auto a = std::make_unique<INDEX_BLOCK_E>();
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_NEWLEAF, &ix.tag, a.get(), 0), RC_OK);
  // Changing the count or the links does not mark the block dirty; whoever changes a block must
  // call setDirty() before the write.
  a->setCount(1);
  a->prevLeaf = 0x1111;
  a->nextLeaf = 0x2222;
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_WRITE, &ix.tag, a.get(), 0), RC_OK);
  EXPECT_EQ(ix.bytes()[17], 0);   // not dirty: nothing written

  a->setDirty();
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_WRITE, &ix.tag, a.get(), 0), RC_OK);
  // The flag is cleared in memory as well as left out of the file, so a second write would do
  // nothing until the next change.
  EXPECT_EQ(a->flags() & BLOCK_DIRTY, 0);
  auto file = ix.bytes();
  EXPECT_EQ(file[16], 0);
  EXPECT_EQ(file[17], 1);
  EXPECT_EQ(IndexGet32(file.data() + 16 + 4088), 0x1111u);
  EXPECT_EQ(IndexGet32(file.data() + 16 + 4092), 0x2222u);

  // A separate block is read into, so the links can only have come from the file.
  auto r = std::make_unique<INDEX_BLOCK_E>();
  ASSERT_EQ(IndexBlockControl(0, BLOCKCMD_READ, &ix.tag, r.get(), 16), RC_OK);
  EXPECT_EQ(r->offset, 16u);
  EXPECT_EQ(r->prevLeaf, 0x1111u);
  EXPECT_EQ(r->nextLeaf, 0x2222u);
}

TEST(IndexBlocks, ReadRefusesWhatNoValidFileHolds) {
  ScratchDir dir;
  Index ix(dir, 39);
  auto file = header(16, 16, 0);
  std::vector<unsigned char> leaf(4096, 0);
  leaf[1] = 105;   // one above a leaf's capacity
  file.insert(file.end(), leaf.begin(), leaf.end());
  std::vector<unsigned char> interior(4096, 0);
  interior[0] = BLOCK_INTERIOR;
  interior[1] = 104;   // full, valid
  file.insert(file.end(), interior.begin(), interior.end());
  std::vector<unsigned char> freed(4096, 0xEE);
  freed[0] = BLOCK_FREE;   // a free block's count is stale and not looked at
  file.insert(file.end(), freed.begin(), freed.end());
  writeAll(ix.path, file);
  ASSERT_EQ(ix.open(KLVFile::openRead), RC_OK);

  struct Case { uint32_t offset; int rc; };
  // 17 is not on a block boundary, 0 is the header, and 16 + 3 * 4096 is exactly the end of the
  // file. 0xFFFFF010 is on a boundary, but adding 4096 in 32 bits wraps round to 16, so a check of
  // the block's end done that way would let it pass.
  for (Case c : {Case{16, RC_READ_FAILED}, Case{17, RC_READ_FAILED}, Case{0, RC_READ_FAILED},
                 Case{16 + 4096, RC_OK}, Case{16 + 2 * 4096, RC_OK}, Case{16 + 3 * 4096, RC_READ_FAILED},
                 Case{0xFFFFF010u, RC_READ_FAILED}}) {
    auto b = std::make_unique<INDEX_BLOCK_E>();
    EXPECT_EQ(IndexBlockControl(0, BLOCKCMD_READ, &ix.tag, b.get(), c.offset), c.rc) << c.offset;
  }
}

TEST(IndexBlocks, FreeListHeadOnABlockInUseIsNotHandedOut) {
  ScratchDir dir;
  Index ix(dir, 39);
  auto file = header(16, 16, 16);   // the free list names the root leaf
  std::vector<unsigned char> leaf(4096, 0);
  leaf[1] = 1;
  file.insert(file.end(), leaf.begin(), leaf.end());
  writeAll(ix.path, file);
  ASSERT_EQ(ix.open(), RC_OK);
  auto b = std::make_unique<INDEX_BLOCK_E>();
  // The head must carry BLOCK_FREE before it is reused; otherwise the new leaf would overwrite the
  // root and its entry. The refusal leaves the file as it was.
  EXPECT_EQ(IndexBlockControl(0, BLOCKCMD_NEWLEAF, &ix.tag, b.get(), 0), RC_READ_FAILED);
  EXPECT_EQ(ix.bytes(), file);
}

TEST(IndexBlocks, WriteFailuresAreReported) {
  ScratchDir dir;
  Index ix(dir, 39);
  ix.create();
  ix.tag.file.close();
  // The free list is empty after create(), so both requests below must append, which a file opened
  // for reading refuses.
  ASSERT_EQ(ix.open(KLVFile::openRead), RC_OK);
  auto b = std::make_unique<INDEX_BLOCK_E>();
  EXPECT_EQ(IndexBlockControl(0, BLOCKCMD_NEWLEAF, &ix.tag, b.get(), 0), RC_WRITE_FAILED);
  EXPECT_EQ(IndexBlockControl(0, BLOCKCMD_NEWINTERIOR, &ix.tag, b.get(), 0), RC_WRITE_FAILED);
}

// A walk's step copies and compares entries in overlapping halves or words:
// for every length, and a difference at each byte (first, middle, last), the
// same answers as the byte-exact copy and compare, and nothing written past
// the entry.
TEST(IndexBlocks, StepCopiesAndComparesAsTheByteByByteOnesDo) {
  unsigned char from[80], general[80], step[80];
  // 37 is odd, so all 80 values differ and a byte copied from the wrong place shows up.
  for (unsigned int i = 0; i < sizeof from; ++i) from[i] = static_cast<unsigned char>(i * 37 + 11);
  for (unsigned int len = 1; len <= 72; ++len) {
    SCOPED_TRACE(len);
    std::memset(general, 0xEE, sizeof general);
    std::memset(step, 0xEE, sizeof step);
    IndexCopyBytes(general, from, len);
    IndexCopyStepBytes(step, from, len);
    // All 80 bytes are compared, not just len: a copy of 5 bytes done as one 8-byte word would
    // change bytes 5 to 7, which must still be 0xEE.
    EXPECT_EQ(std::memcmp(general, step, sizeof step), 0);
    EXPECT_TRUE(IndexSameStepBytes(step, from, len));
    for (unsigned int at = 0; at < len; ++at) {
      step[at] ^= 0x40;
      EXPECT_EQ(IndexSameStepBytes(step, from, len), IndexSameBytes(step, from, len)) << "differing at " << at;
      // The line above would also pass if both compares missed the difference, so the answer
      // itself is checked too.
      EXPECT_FALSE(IndexSameStepBytes(step, from, len)) << "differing at " << at;
      step[at] ^= 0x40;
    }
    // At the longest length, 72, this is still inside the 80 bytes. It needs no undoing, since the
    // next round refills the buffer.
    step[len] ^= 0x40;   // past the entry: not looked at
    EXPECT_TRUE(IndexSameStepBytes(step, from, len));
  }
}
