// Internals of file access: the blocks and the size of one open file kept in
// memory (KLVFile::keepBlocks), and whether they still belong to the file.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <map>

class KLVChangeCounter;

struct KLVFileBlocks {
  // The most blocks kept per file (8 MB of index blocks), so that a file of
  // any size costs a bounded amount of memory; past it one block gives way.
  static constexpr size_t kMaxBlocks = 2048;

  KLVFileBlocks(KLVChangeCounter* counter, unsigned int slot, unsigned long maxBlock, bool sharedFile)
      : counter(counter), slot(slot), maxBlock(maxBlock), sharedFile(sharedFile) {}

  // A copy of the kept block at position of exactly size bytes into buffer.
  bool find(unsigned long position, unsigned long size, void* buffer);
  // Keeps size bytes read or written at position (only blocks up to maxBlock).
  void keep(unsigned long position, unsigned long size, const void* bytes);
  // Forgets the kept blocks that overlap the range.
  void forget(unsigned long position, unsigned long size);
  // Forgets the kept blocks that reach beyond size.
  void cut(unsigned long size);
  void clear();
  // The file's size as kept (-1 unknown); a write that ends beyond it grows it.
  long long knownSize();
  void setSize(long long value);
  void grow(unsigned long end);

  // After the calling thread took a whole-file lock that keeps the writers out:
  // what is kept stays only when the counter holds the value last seen.
  void check();
  // Before a write: a new value in the counter, once per lock the writer holds
  // (held: it holds a whole-file lock). false when no value could be written,
  // so that the write must not be done: other users would go on trusting what
  // they keep of the file.
  bool raiseBeforeWrite(bool held);
  // Whether the kept blocks belong to the file for a caller with its whole-file
  // lock (shared files) or any caller (files open for one user).
  bool trusted() const { return !sharedFile || checked; }
  // Whether the benchmark turned keeping blocks off.
  static bool disabled();

  std::mutex mutex;
  KLVChangeCounter* counter;
  unsigned int slot;
  unsigned long maxBlock;
  bool sharedFile;
  bool checked = false;        // the counter read as seen since the last check
  bool raised = false;         // a value was raised under the lock now held
  std::uint64_t seen = 0;
  long long size = -1;         // the file's size; -1 unknown
  struct Block {
    unsigned long size;
    std::unique_ptr<unsigned char[]> bytes;
  };
  std::map<unsigned long, Block> blocks;   // by position

private:
  void forgetLocked(unsigned long position, unsigned long size);
};

// For the benchmark: with off set, no file keeps blocks from its next open on
// (the figures before and after the kept blocks, from one build).
namespace KLVFileTesting {
void keepNoBlocks(bool off);
}
