// The blocks of one open file kept in memory, and the check against the file's
// change counter that keeps them right while other users write the file.
#include "klvfilecache.h"
#include <atomic>
#include <cstring>
#include "klvchange.h"

bool KLVFileBlocks::find(unsigned long position, unsigned long size, void* buffer) {
  std::lock_guard<std::mutex> g(mutex);
  auto it = blocks.find(position);
  if (it == blocks.end() || it->second.size != size) return false;
  std::memcpy(buffer, it->second.bytes.get(), size);
  return true;
}

void KLVFileBlocks::keep(unsigned long position, unsigned long size, const void* bytes) {
  if (size == 0 || size > maxBlock) return;
  std::lock_guard<std::mutex> g(mutex);
  forgetLocked(position, size);
  if (blocks.size() >= kMaxBlocks) {
    // Full: the block after this one in the file goes, which is as good as any.
    auto victim = blocks.upper_bound(position);
    blocks.erase(victim == blocks.end() ? blocks.begin() : victim);
  }
  Block block{size, std::make_unique<unsigned char[]>(size)};
  std::memcpy(block.bytes.get(), bytes, size);
  blocks.emplace(position, std::move(block));
}

// Kept blocks are at most maxBlock long: only those starting less than that
// before the range can reach into it.
void KLVFileBlocks::forgetLocked(unsigned long position, unsigned long size) {
  auto it = blocks.lower_bound(position >= maxBlock ? position - maxBlock + 1 : 0);
  while (it != blocks.end() && it->first < position + size) {
    if (it->first + it->second.size > position) it = blocks.erase(it);
    else ++it;
  }
}

void KLVFileBlocks::forget(unsigned long position, unsigned long size) {
  std::lock_guard<std::mutex> g(mutex);
  forgetLocked(position, size);
}

void KLVFileBlocks::cut(unsigned long end) {
  std::lock_guard<std::mutex> g(mutex);
  for (auto it = blocks.lower_bound(end >= maxBlock ? end - maxBlock + 1 : 0); it != blocks.end();) {
    if (it->first + it->second.size > end) it = blocks.erase(it);
    else ++it;
  }
}

void KLVFileBlocks::clear() {
  std::lock_guard<std::mutex> g(mutex);
  blocks.clear();
  size = -1;
}

long long KLVFileBlocks::knownSize() {
  std::lock_guard<std::mutex> g(mutex);
  return size;
}

void KLVFileBlocks::setSize(long long value) {
  std::lock_guard<std::mutex> g(mutex);
  size = value;
}

void KLVFileBlocks::grow(unsigned long end) {
  std::lock_guard<std::mutex> g(mutex);
  if (size >= 0 && (long long)end > size) size = (long long)end;
}

void KLVFileBlocks::check() {
  std::lock_guard<std::mutex> g(mutex);
  raised = false;
  if (!sharedFile) return;
  std::uint64_t value = 0;
  if (!counter || !counter->read(slot, value)) {
    // Nothing can be trusted until a counter can be read again.
    blocks.clear();
    size = -1;
    checked = false;
    return;
  }
  if (!checked || value != seen) {
    blocks.clear();
    size = -1;
    seen = value;
    checked = true;
  }
}

bool KLVFileBlocks::raiseBeforeWrite(bool held) {
  std::lock_guard<std::mutex> g(mutex);
  if (!sharedFile || (held && raised)) return true;
  const std::uint64_t value = counter ? counter->raise(slot) : 0;
  if (value == 0) {
    blocks.clear();
    size = -1;
    checked = false;
    return false;
  }
  // The writer's own blocks stay right: its writes pass through them.
  seen = value;
  raised = held;
  return true;
}

namespace {
std::atomic<bool> noBlocks{false};
}

bool KLVFileBlocks::disabled() { return noBlocks.load(std::memory_order_relaxed); }

void KLVFileTesting::keepNoBlocks(bool off) { noBlocks = off; }
