// Writes held back for one save, and writes made without a flush each.
#include "klvwritebatch.h"
#include <algorithm>
#include <cstring>
#include "klvfile.h"

namespace {

thread_local KLVWriteBatch* capturingBatch = nullptr;
thread_local bool flushDeferred = false;
// The room of the thread's last capturing batch's list, kept for the next
// one: a save takes no heap block for it. A list grown past a few dozen
// changes (a rebuild inside a save) is not kept.
thread_local std::vector<KLVWriteBatch::Change> spareChanges;
constexpr size_t kSpareMost = 64;

}  // namespace

KLVWriteBatch::KLVWriteBatch() {
  if (capturingBatch) return;
  // A save's slot, body and a block of each index, as a rule.
  changes_.swap(spareChanges);
  if (changes_.capacity() < 8) changes_.reserve(8);
  capturingBatch = this;
  owner_ = true;
}

KLVWriteBatch::~KLVWriteBatch() {
  stop();
  closeWaitingFiles();
  if (!owner_ || changes_.capacity() > kSpareMost || changes_.capacity() <= spareChanges.capacity()) return;
  changes_.clear();
  spareChanges.swap(changes_);
}

void KLVWriteBatch::closeLater(KLVFile* file) {
  if (std::find(waitingToClose_.begin(), waitingToClose_.end(), file) == waitingToClose_.end())
    waitingToClose_.push_back(file);
}

void KLVWriteBatch::closeWaitingFiles() {
  std::vector<KLVFile*> files;
  files.swap(waitingToClose_);
  Pause direct;
  for (KLVFile* file : files) file->close();
}

void KLVWriteBatch::stop() {
  if (owner_ && !stopped_ && capturingBatch == this) capturingBatch = nullptr;
  stopped_ = true;
}

KLVWriteBatch* KLVWriteBatch::capturing() { return capturingBatch; }

int KLVWriteBatch::apply(size_t i) {
  const Change& change = changes_.at(i);
  if (change.resize) return change.file->setFileSize(change.offset);
  return change.file->writeBlock(change.offset, change.bytes.size(), change.bytes.data());
}

bool KLVWriteBatch::touches(const KLVFile* file) const {
  return std::any_of(changes_.begin(), changes_.end(), [file](const Change& c) { return c.file == file; });
}

void KLVWriteBatch::addWrite(KLVFile* file, unsigned long offset, const void* bytes, unsigned long size) {
  changes_.push_back({file, false, offset, std::string(static_cast<const char*>(bytes), size)});
}

void KLVWriteBatch::addResize(KLVFile* file, unsigned long size) { changes_.push_back({file, true, size, {}}); }

unsigned long KLVWriteBatch::sizeOf(const KLVFile* file, unsigned long onDisk) const {
  unsigned long size = onDisk;
  for (const Change& c : changes_) {
    if (c.file != file) continue;
    size = c.resize ? c.offset : std::max(size, c.offset + static_cast<unsigned long>(c.bytes.size()));
  }
  return size;
}

void KLVWriteBatch::overlay(const KLVFile* file, unsigned long position, unsigned long size,
                            unsigned char* buffer) const {
  const unsigned long end = position + size;
  for (const Change& c : changes_) {
    if (c.file != file) continue;
    if (c.resize) {
      // Bytes cut off read as zeros until a later write gives them back.
      if (c.offset < end) {
        unsigned long from = std::max(c.offset, position);
        std::memset(buffer + (from - position), 0, end - from);
      }
      continue;
    }
    const unsigned long cEnd = c.offset + c.bytes.size();
    const unsigned long from = std::max(c.offset, position), to = std::min(cEnd, end);
    if (from < to) std::memcpy(buffer + (from - position), c.bytes.data() + (from - c.offset), to - from);
  }
}

KLVWriteBatch::Pause::Pause() : paused_(capturingBatch) { capturingBatch = nullptr; }

KLVWriteBatch::Pause::~Pause() { capturingBatch = paused_; }

KLVDeferredFlush::KLVDeferredFlush() : outer_(!flushDeferred) { flushDeferred = true; }

KLVDeferredFlush::~KLVDeferredFlush() {
  if (outer_) flushDeferred = false;
}

bool KLVDeferredFlush::active() { return flushDeferred; }
