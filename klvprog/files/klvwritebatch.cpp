// Writes held back for one save, and writes made without a flush each.
#include "klvwritebatch.h"
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include "klvfile.h"

namespace {

thread_local KLVWriteBatch* capturingBatch = nullptr;
thread_local bool flushDeferred = false;
// The entries of the thread's last capturing batch, kept for the next one
// with the rooms of their bytes: a save takes no heap block for its list, nor
// for the copies of its writes (a body, a block of an index), which land in
// the entries of the last save's, as a rule the same writes in the same order.
// A list grown past a few dozen changes (a rebuild inside a save) is not kept;
// of the others the first few entries, their rooms up to a page.
thread_local std::vector<KLVWriteBatch::Change> spareChanges;
constexpr size_t kSpareMost = 64;
constexpr size_t kSpareBytesMost = 8;
constexpr size_t kSpareRoomMost = 4096;

}  // namespace

KLVWriteBatch::KLVWriteBatch() {
  if (KLVWriteBatch* outer = capturingBatch) {
    if (!outer->held_) return;
    // A save inside a held batch: its writes are kept there from now on, and
    // taken out again unless it keeps them.
    heldOuter_ = outer;
    markChanges_ = outer->count_;
    markUndo_ = outer->heldState_->undo.size();
    markFloor_ = outer->rewriteFloor_;
    outer->rewriteFloor_ = outer->count_;
    ++outer->nested_;
    return;
  }
  // A save's slot, body and a block of each index, as a rule.
  changes_.swap(spareChanges);
  if (changes_.capacity() < 8) changes_.reserve(8);
  capturingBatch = this;
  owner_ = true;
}

KLVWriteBatch::~KLVWriteBatch() {
  if (KLVWriteBatch* outer = heldOuter_) {
    if (!kept_) outer->rollBack(markChanges_, markUndo_);
    outer->rewriteFloor_ = markFloor_;
    if (--outer->nested_ == 0) outer->heldState_->undo.clear();
    return;
  }
  stop();
  closeWaitingFiles();
  if (!owner_ || changes_.capacity() > kSpareMost || changes_.capacity() <= spareChanges.capacity()) return;
  if (changes_.size() > kSpareBytesMost) changes_.erase(changes_.begin() + kSpareBytesMost, changes_.end());
  // A large room is not kept (the entries after this batch's were looked at
  // by the batch they served).
  for (size_t i = 0; i < std::min(count_, changes_.size()); ++i)
    if (changes_[i].bytes.capacity() > kSpareRoomMost) std::string().swap(changes_[i].bytes);
  count_ = 0;
  spareChanges.swap(changes_);
}

void KLVWriteBatch::closeLater(KLVFile* file) {
  if (std::find(waitingToClose_.begin(), waitingToClose_.end(), file) == waitingToClose_.end())
    waitingToClose_.push_back(file);
}

void KLVWriteBatch::closeWaitingFiles() {
  if (waitingToClose_.empty()) return;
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

KLVWriteBatch* KLVWriteBatch::forWrite(const KLVFile* file) {
  KLVWriteBatch* batch = capturingBatch;
  if (!batch || batch->takesWrites()) return batch;
  // The held changes first, so that this write lands after them.
  if (batch->touches(file) && batch->heldState_->makeChanges) batch->heldState_->makeChanges();
  return nullptr;
}

void KLVWriteBatch::hold(std::function<void()> makeChanges) {
  if (!heldState_) heldState_ = std::make_unique<HeldState>();
  held_ = true;
  heldState_->makeChanges = std::move(makeChanges);
  heldState_->files.clear();
  for (size_t i = 0; i < count_; ++i) index(i);
}

void KLVWriteBatch::index(size_t change) {
  const Change& c = changes_[change];
  FileChanges& fc = heldState_->files[c.file];
  fc.at.push_back(change);
  if (!c.resize) fc.lastWrite[c.offset] = change;
}

// Whether a write of size bytes at offset may replace the bytes of an earlier
// change in place (found in change): that one wrote the same range, and no
// later change of the file overlaps it or sets its size.
bool KLVWriteBatch::rewrites(const FileChanges& fc, unsigned long offset, unsigned long size, size_t& change) const {
  auto found = fc.lastWrite.find(offset);
  if (found == fc.lastWrite.end()) return false;
  const Change& earlier = changes_[found->second];
  if (earlier.resize || earlier.bytes.size() != size) return false;
  for (auto it = fc.at.rbegin(); it != fc.at.rend() && *it != found->second; ++it) {
    const Change& c = changes_[*it];
    if (c.resize || (c.offset < offset + size && offset < c.offset + c.bytes.size())) return false;
  }
  change = found->second;
  return true;
}

void KLVWriteBatch::rollBack(size_t changes, size_t undo) {
  std::vector<Undo>& undone = heldState_->undo;
  while (undone.size() > undo) {
    changes_[undone.back().change].bytes.swap(undone.back().bytes);
    undone.pop_back();
  }
  count_ = std::min(changes, count_);
  heldState_->files.clear();
  for (size_t i = 0; i < count_; ++i) index(i);
}

template <class F>
void KLVWriteBatch::eachOf(const KLVFile* file, F&& f) const {
  if (!held_) {
    for (const Change& c : changes())
      if (c.file == file) f(c);
    return;
  }
  auto found = heldState_->files.find(file);
  if (found == heldState_->files.end()) return;
  for (size_t i : found->second.at) f(changes_[i]);
}

int KLVWriteBatch::apply(size_t i) {
  if (i >= count_) throw std::out_of_range("KLVWriteBatch::apply");
  const Change& change = changes_[i];
  if (change.resize) return change.file->setFileSize(change.offset);
  // With no batch capturing, writeBlock would go to the file's road: taken at once.
  if (capturingBatch) return change.file->writeBlock(change.offset, change.bytes.size(), change.bytes.data());
  return change.file->writeToFile(change.offset, change.bytes.size(), change.bytes.data(), nullptr,
                                  KLVFile::noWriteOptions);
}

bool KLVWriteBatch::touches(const KLVFile* file) const {
  if (held_) return heldState_->files.count(file) != 0;
  const std::span<const Change> all = changes();
  return std::any_of(all.begin(), all.end(), [file](const Change& c) { return c.file == file; });
}

void KLVWriteBatch::addWrite(KLVFile* file, unsigned long offset, const void* bytes, unsigned long size) {
  if (held_) {
    // A block written again (an index's, save after save) is kept once.
    FileChanges& fc = heldState_->files[file];
    size_t at = 0;
    if (rewrites(fc, offset, size, at)) {
      Change& c = changes_[at];
      if (at < rewriteFloor_) heldState_->undo.push_back({at, c.bytes});
      c.bytes.assign(static_cast<const char*>(bytes), size);
      return;
    }
    // Bytes right after the file's last change (the next slot or body
    // appended) lengthen it: one write of them all.
    if (!fc.at.empty()) {
      Change& last = changes_[fc.at.back()];
      if (!last.resize && last.offset + last.bytes.size() == offset && size > 0) {
        if (fc.at.back() < rewriteFloor_) heldState_->undo.push_back({fc.at.back(), last.bytes});
        last.bytes.append(static_cast<const char*>(bytes), size);
        return;
      }
    }
  }
  if (count_ == changes_.size()) {
    // No spare entry: the bytes are copied before the list may move.
    changes_.push_back({file, false, offset, std::string(static_cast<const char*>(bytes), size)});
    ++count_;
  } else {
    Change& c = changes_[count_++];
    c.file = file;
    c.resize = false;
    c.offset = offset;
    c.bytes.assign(static_cast<const char*>(bytes), size);
  }
  if (held_) index(count_ - 1);
}

void KLVWriteBatch::addResize(KLVFile* file, unsigned long size) {
  if (count_ == changes_.size()) changes_.emplace_back();
  Change& c = changes_[count_++];
  c.file = file;
  c.resize = true;
  c.offset = size;
  c.bytes.clear();
  if (held_) index(count_ - 1);
}

unsigned long KLVWriteBatch::sizeOf(const KLVFile* file, unsigned long onDisk) const {
  unsigned long size = onDisk;
  eachOf(file, [&size](const Change& c) {
    size = c.resize ? c.offset : std::max(size, c.offset + static_cast<unsigned long>(c.bytes.size()));
  });
  return size;
}

void KLVWriteBatch::overlay(const KLVFile* file, unsigned long position, unsigned long size,
                            unsigned char* buffer) const {
  const unsigned long end = position + size;
  eachOf(file, [&](const Change& c) {
    if (c.resize) {
      // Bytes cut off read as zeros until a later write gives them back.
      if (c.offset < end) {
        unsigned long from = std::max(c.offset, position);
        std::memset(buffer + (from - position), 0, end - from);
      }
      return;
    }
    const unsigned long cEnd = c.offset + c.bytes.size();
    const unsigned long from = std::max(c.offset, position), to = std::min(cEnd, end);
    if (from < to) std::memcpy(buffer + (from - position), c.bytes.data() + (from - c.offset), to - from);
  });
}

KLVWriteBatch::Pause::Pause() : paused_(capturingBatch) { capturingBatch = nullptr; }

KLVWriteBatch::Pause::~Pause() { capturingBatch = paused_; }

KLVDeferredFlush::KLVDeferredFlush() : outer_(!flushDeferred) { flushDeferred = true; }

KLVDeferredFlush::~KLVDeferredFlush() {
  if (outer_) flushDeferred = false;
}

bool KLVDeferredFlush::active() { return flushDeferred; }
