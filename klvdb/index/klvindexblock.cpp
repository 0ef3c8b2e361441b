// Block manager of the index files: reading, writing, allocating and freeing
// 4096-byte blocks. It takes no locks; its callers hold the index file's lock.
#include "index.h"
#include "klvdefs.h"

int IndexReadHeader(INDEX_TAG* tag, INDEX_HEADER& header) {
  unsigned char raw[INDEX_HEADER_SIZE];
  if (tag->file.readBlock(0, INDEX_HEADER_SIZE, raw) != RC_OK) return RC_READ_FAILED;
  return IndexParseHeader(raw, header);
}

int IndexParseHeader(const unsigned char* raw, INDEX_HEADER& header) {
  header.version = IndexGet32(raw);
  header.root = IndexGet32(raw + 4);
  header.firstLeaf = IndexGet32(raw + 8);
  header.freeHead = IndexGet32(raw + 12);
  // Bytes that no index file holds there (another file's, or zeros) are damage,
  // not an empty index.
  auto place = [](uint32_t offset) { return offset == 0 || IndexIsBlockOffset(offset); };
  if (header.version != 1 || !place(header.root) || !place(header.firstLeaf) || !place(header.freeHead))
    return RC_READ_FAILED;
  return RC_OK;
}

int IndexWriteHeader(INDEX_TAG* tag, const INDEX_HEADER& header) {
  unsigned char raw[INDEX_HEADER_SIZE];
  IndexPut32(raw, header.version);
  IndexPut32(raw + 4, header.root);
  IndexPut32(raw + 8, header.firstLeaf);
  IndexPut32(raw + 12, header.freeHead);
  if (tag->file.writeBlock(0, INDEX_HEADER_SIZE, raw) != RC_OK) return RC_WRITE_FAILED;
  return RC_OK;
}

namespace {

int readBlock(INDEX_TAG* tag, INDEX_BLOCK_E* block, uint32_t offset) {
  if (!IndexIsBlockOffset(offset)) return RC_READ_FAILED;
  if (tag->file.readBlock(offset, INDEX_BLOCK_SIZE, block->data) != RC_OK) return RC_READ_FAILED;
  block->offset = offset;
  block->data[0] &= ~BLOCK_DIRTY;
  if (block->isFree()) {
    block->prevLeaf = block->nextLeaf = 0;
    return RC_OK;
  }
  if (!IndexBlockHeadFits(block->data, tag->entryLen)) return RC_READ_FAILED;
  if (block->isLeaf()) {
    block->prevLeaf = IndexGet32(block->data + INDEX_PREV_LINK);
    block->nextLeaf = IndexGet32(block->data + INDEX_NEXT_LINK);
  } else {
    block->prevLeaf = block->nextLeaf = 0;
  }
  return RC_OK;
}

int writeBlock(INDEX_TAG* tag, INDEX_BLOCK_E* block) {
  if (!(block->data[0] & BLOCK_DIRTY)) return RC_OK;
  if (block->isLeaf()) {
    IndexPut32(block->data + INDEX_PREV_LINK, block->prevLeaf);
    IndexPut32(block->data + INDEX_NEXT_LINK, block->nextLeaf);
  }
  block->data[0] &= ~BLOCK_DIRTY;
  if (tag->file.writeBlock(block->offset, INDEX_BLOCK_SIZE, block->data) != RC_OK)
    return RC_WRITE_FAILED;
  return RC_OK;
}

int allocateBlock(INDEX_TAG* tag, INDEX_BLOCK_E* block, bool interior) {
  INDEX_HEADER header;
  if (IndexReadHeader(tag, header) != RC_OK) return RC_READ_FAILED;
  bool reused = false;
  if (header.freeHead != 0) {
    // Only a block marked free may be taken: a free list that runs into a block
    // in use (a damaged file, or a cycle through a block already handed out)
    // must not give that block away twice.
    if (readBlock(tag, block, header.freeHead) != RC_OK || !block->isFree()) return RC_READ_FAILED;
    header.freeHead = block->link();
    if (IndexWriteHeader(tag, header) != RC_OK) return RC_WRITE_FAILED;
    reused = true;
  } else {
    // A new block's bytes are not otherwise given; keep the file deterministic.
    std::memset(block->data, 0, INDEX_BLOCK_SIZE);
  }
  block->data[0] = (interior ? BLOCK_INTERIOR : 0) | BLOCK_DIRTY;
  block->setCount(0);
  block->setLink(0);
  block->prevLeaf = block->nextLeaf = 0;
  if (!reused) {
    // A new block takes the next block place after the last whole block: the
    // partial block a failed write may have left at the end is nobody's and is
    // written over, and every later block keeps its place on the block grid.
    unsigned long end = 0;
    {
      IResourceLock guard(tag->file.positionLock);
      if (tag->file.setFilePos(KLVFILE_END, &end) != RC_OK) return RC_READ_FAILED;
    }
    if (end < INDEX_HEADER_SIZE) return RC_READ_FAILED;
    const unsigned long at = INDEX_HEADER_SIZE + (end - INDEX_HEADER_SIZE) / INDEX_BLOCK_SIZE * INDEX_BLOCK_SIZE;
    if (at > 0xFFFFFFFFUL - INDEX_BLOCK_SIZE) return RC_WRITE_FAILED;
    block->data[0] &= ~BLOCK_DIRTY;
    if (tag->file.writeBlock(at, INDEX_BLOCK_SIZE, block->data) != RC_OK) return RC_WRITE_FAILED;
    block->offset = uint32_t(at);
  }
  return RC_OK;
}

int freeBlock(INDEX_TAG* tag, INDEX_BLOCK_E* block) {
  INDEX_HEADER header;
  if (IndexReadHeader(tag, header) != RC_OK) return RC_READ_FAILED;
  block->data[0] = (block->data[0] & ~BLOCK_DIRTY) | BLOCK_FREE;
  block->setLink(header.freeHead);
  if (tag->file.writeBlock(block->offset, INDEX_BLOCK_SIZE, block->data) != RC_OK)
    return RC_WRITE_FAILED;
  header.freeHead = block->offset;
  if (IndexWriteHeader(tag, header) != RC_OK) return RC_WRITE_FAILED;
  return RC_OK;
}

}  // namespace

int IndexBlockControl(unsigned int, int command, INDEX_TAG* tag, INDEX_BLOCK_E* block,
                      uint32_t offset) {
  switch (command) {
    case BLOCKCMD_READ: return readBlock(tag, block, offset);
    case BLOCKCMD_WRITE: return writeBlock(tag, block);
    case BLOCKCMD_NEWINTERIOR: return allocateBlock(tag, block, true);
    case BLOCKCMD_NEWLEAF: return allocateBlock(tag, block, false);
    case BLOCKCMD_FREE: return freeBlock(tag, block);
    default: return RC_OK;
  }
}
