// The blocks of one open file kept in memory, and the check against the file's
// change counter that keeps them right while other users write the file.
#include "klvfilecache.h"
#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <sys/mman.h>
#include "klvchange.h"
#include "klvfile.h"
#include "klvmapguard.h"

void KLVFileMapping::unmap() {
  if (bytes) KLVUnmapGuarded(bytes, length);
  bytes = nullptr;
}

namespace {
std::atomic<bool> noMaps{false};
// The lines of a few hundred bytes in a mapping asked for ahead of their copy,
// so that the look-ups in the tables of what is kept run while they come:
// a record or block read at random is seldom in the cache. A prefetch never
// faults, also where nothing is mapped.
void AskForLines(const unsigned char* at, unsigned long size) {
  constexpr unsigned long kLine = 64, kMostLines = 8;
  const unsigned long lines = std::min((size + kLine - 1) / kLine + 1, kMostLines);
  for (unsigned long i = 0; i < lines; ++i) __builtin_prefetch(at + i * kLine);
}
// Every place a block of an index can have (its offsets are 32-bit), and room
// for the last one: only the pages of blocks kept are ever touched.
constexpr size_t kBlockMapLength = (size_t(1) << 32) + (size_t(1) << 20);
}  // namespace

KLVFileBlocks::~KLVFileBlocks() {
  for (const auto& m : maps_) m->unmap();
}

void KLVFileBlocks::mapFile(int handle) {
  std::lock_guard<std::mutex> g(mutex);
  if (map_ || noMaps.load(std::memory_order_relaxed)) return;
  // Mapped at the first use of a kept block's bytes: a process that never
  // looks at a block again (an edit that leaves its keys alone, a fresh list
  // whose walk goes on in the thread's own copies) neither maps nor unmaps it,
  // nor asks where the file lies.
  mapHandle_ = handle;
  localAsked_ = false;
}

void KLVFileBlocks::mapLocked() {
  map_ = nullptr;
  mapCut_ = nullptr;
  std::erase_if(maps_, [](const std::shared_ptr<KLVFileMapping>& m) { return m.use_count() == 1; });
  if (mapHandle_ < 0) return;
  // Every user of a local file sees the same pages of it; one on a network
  // file system keeps copies.
  if (!localAsked_) {
    localAsked_ = true;
    if (IsOnNetworkFileSystem(mapHandle_)) {
      mapHandle_ = -1;
      return;
    }
  }
  void* p = KLVMapGuarded(mapHandle_, kBlockMapLength, PROT_READ);
  if (!p) {
    mapHandle_ = -1;
    return;
  }
  maps_.push_back(std::make_shared<KLVFileMapping>(static_cast<unsigned char*>(p), kBlockMapLength));
  map_ = static_cast<unsigned char*>(p);
  mapCut_ = KLVMappingCutFlag(p);
}

bool KLVFileBlocks::mappingCutLocked() {
  if (!KLVMappingCut(mapCut_)) return false;
  clearBlocksLocked();
  size = -1;
  map_ = nullptr;
  mapCut_ = nullptr;
  mapHandle_ = -1;
  changed();
  return true;
}

std::shared_ptr<unsigned char[]> KLVFileBlocks::bytesFor(unsigned long position, unsigned long size,
                                                         const void* bytes) {
  // The bytes just read or written are the file's there: the mapping shows them.
  if (map_ && position + size <= kBlockMapLength && !KLVMappingCut(mapCut_))
    return std::shared_ptr<unsigned char[]>(maps_.back(), map_ + position);
  // Before the file is mapped: its place in the mapping to come (bytesOfLocked).
  if (!map_ && mapHandle_ >= 0 && position + size <= kBlockMapLength) return nullptr;
  auto fresh = std::make_shared_for_overwrite<unsigned char[]>(size);
  std::memcpy(fresh.get(), bytes, size);
  return fresh;
}

KLVPositionMap<KLVFileBlocks::Block>::iterator KLVFileBlocks::eraseLocked(KLVPositionMap<Block>::iterator it) {
  if (it->second.size == maxBlock) {
    const unsigned long at = it->first / maxBlock;
    if (at < places_.size() && places_[at] == it->first % maxBlock + 1) places_[at] = 0;
  }
  return blocks.erase(it);
}

void KLVFileBlocks::clearBlocksLocked() {
  blocks.clear();
  places_.clear();
}

void KLVFileBlocks::notePlaceLocked(unsigned long position, const Block& block) {
  if (block.size != maxBlock || maxBlock >= (1UL << 31)) return;
  const unsigned long at = position / maxBlock;
  const bool place = map_ && block.bytes.get() == map_ + position;
  if (at >= places_.size()) {
    if (!place || (places_.empty() && blocks.size() < kBlocksBeforePlaces)) return;
    places_.resize(at + 1 + at / 4, 0);
  }
  places_[at] = place ? std::uint32_t(position % maxBlock + 1) : 0;
}

const unsigned char* KLVFileBlocks::placeLocked(unsigned long position, unsigned long size) const {
  if (size != maxBlock || !map_) return nullptr;
  const unsigned long at = position / maxBlock;
  return at < places_.size() && places_[at] == position % maxBlock + 1 ? map_ + position : nullptr;
}

bool KLVFileBlocks::placeMadeLocked(KLVPositionMap<Block>::iterator it) {
  if (it->second.bytes) return true;
  if (!map_) mapLocked();
  if (map_ && !KLVMappingCut(mapCut_)) {
    it->second.bytes = std::shared_ptr<unsigned char[]>(maps_.back(), map_ + it->first);
    notePlaceLocked(it->first, it->second);
    return true;
  }
  // No mapping after all: the block is read from the file again.
  eraseLocked(it);
  changed();
  return false;
}

const unsigned char* KLVFileBlocks::bytesLocked(unsigned long position, unsigned long size) {
  if (const unsigned char* place = placeLocked(position, size)) return place;
  auto it = blocks.find(position);
  if (it == blocks.end() || it->second.size != size || !placeMadeLocked(it)) return nullptr;
  return it->second.bytes.get();
}

KLVFileBlocks::Image KLVFileBlocks::imageLocked(unsigned long position, unsigned long size) {
  if (const unsigned char* place = placeLocked(position, size)) return Image(maps_.back(), place);
  auto it = blocks.find(position);
  if (it == blocks.end() || it->second.size != size || !placeMadeLocked(it)) return nullptr;
  return Image(it->second.bytes);
}

bool KLVFileBlocks::find(unsigned long position, unsigned long size, void* buffer) {
  std::lock_guard<std::mutex> g(mutex);
  const unsigned char* kept = bytesLocked(position, size);
  if (!kept) return false;
  std::memcpy(buffer, kept, size);
  return !mappingCutLocked();
}

namespace {
std::atomic<std::uint64_t> lastVersion{0};
}

// What a caller without the lock reads (unlockedVersion) is published like a
// sequence lock: a new version before and after it changes, so that a reader
// that finds one version on both sides of its reads read one state.
void KLVFileBlocks::changed() {
  version.store(lastVersion.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  unlockedUse_.store(!sharedFile || (checked && !raised && counter), std::memory_order_relaxed);
  unlockedSeen_.store(seen, std::memory_order_relaxed);
  version.store(lastVersion.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool KLVFileBlocks::usableUnlockedLocked() {
  if (!sharedFile) return true;
  std::uint64_t value = 0;
  return checked && !raised && counter && counter->read(slot, value) && value == seen;
}

// Without the mutex: a walk asks once a row. The counter is read after the
// state: its values never come back, so one that still equals the value seen
// then held it all along, and the version stood for blocks that were right.
std::uint64_t KLVFileBlocks::unlockedVersion() {
  const std::uint64_t before = version.load(std::memory_order_acquire);
  const bool usable = unlockedUse_.load(std::memory_order_relaxed);
  const std::uint64_t seenThen = unlockedSeen_.load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (!usable || version.load(std::memory_order_relaxed) != before) return 0;
  if (!sharedFile) return before;
  std::uint64_t value = 0;
  return counter->read(slot, value) && value == seenThen ? before : 0;
}

bool KLVFileBlocks::findUnlocked(unsigned long position, unsigned long size, void* buffer) {
  std::lock_guard<std::mutex> g(mutex);
  if (!usableUnlockedLocked()) return false;
  const unsigned char* kept = bytesLocked(position, size);
  if (!kept) return false;
  std::memcpy(buffer, kept, size);
  if (mappingCutLocked()) return false;
  // A place in the mapping: the copy's loads before the counter's, which a
  // writer raises before its first byte.
  std::atomic_thread_fence(std::memory_order_acquire);
  return !map_ || usableUnlockedLocked();
}

// An index block is searched by halving from its head: its first line and its
// middle one; its links lie in its last line (on the next page, as blocks lie
// after the file's header).
void KLVFileBlocks::askForBlockLocked(unsigned long position, unsigned long size) const {
  if (!map_ || position + size > kBlockMapLength) return;
  __builtin_prefetch(map_ + position);
  __builtin_prefetch(map_ + position + size / 2);
  __builtin_prefetch(map_ + position + size - 1);
}

KLVFileBlocks::Image KLVFileBlocks::image(unsigned long position, unsigned long size) {
  std::lock_guard<std::mutex> g(mutex);
  askForBlockLocked(position, size);
  if (mappingCutLocked()) return nullptr;
  return imageLocked(position, size);
}

KLVFileBlocks::Image KLVFileBlocks::imageUnlocked(unsigned long position, unsigned long size) {
  std::lock_guard<std::mutex> g(mutex);
  askForBlockLocked(position, size);
  if (mappingCutLocked() || !usableUnlockedLocked()) return nullptr;
  return imageLocked(position, size);
}

std::uint64_t KLVFileBlocks::keep(unsigned long position, unsigned long size, const void* bytes) {
  if (size == 0 || size > maxBlock) return 0;
  std::lock_guard<std::mutex> g(mutex);
  // A block written again where it is kept (an index block after an update)
  // takes new bytes in its place: kept blocks never overlap, so no other one
  // covers it, and a reader of a copy's old bytes (image) goes on reading those.
  if (auto it = blocks.find(position); it != blocks.end() && it->second.size == size) {
    it->second.bytes = bytesFor(position, size, bytes);
    notePlaceLocked(position, it->second);
    changed();
    return version.load(std::memory_order_relaxed);
  }
  forgetLocked(position, size);
  if (blocks.size() >= kMaxBlocks) {
    // Full: the block after this one in the file goes, which is as good as any.
    auto victim = blocks.upper_bound(position);
    eraseLocked(victim == blocks.end() ? blocks.begin() : victim);
  }
  const auto kept = blocks.emplace(position, Block{size, bytesFor(position, size, bytes)}).first;
  notePlaceLocked(position, kept->second);
  changed();
  return version.load(std::memory_order_relaxed);
}

// Kept blocks are at most maxBlock long: only those starting less than that
// before the range can reach into it.
void KLVFileBlocks::forgetLocked(unsigned long position, unsigned long size) {
  auto it = blocks.lower_bound(position >= maxBlock ? position - maxBlock + 1 : 0);
  while (it != blocks.end() && it->first < position + size) {
    if (it->first + it->second.size > position) it = eraseLocked(it);
    else ++it;
  }
}

void KLVFileBlocks::forget(unsigned long position, unsigned long size) {
  std::lock_guard<std::mutex> g(mutex);
  forgetLocked(position, size);
  changed();
}

void KLVFileBlocks::cut(unsigned long end) {
  std::lock_guard<std::mutex> g(mutex);
  for (auto it = blocks.lower_bound(end >= maxBlock ? end - maxBlock + 1 : 0); it != blocks.end();) {
    if (it->first + it->second.size > end) it = eraseLocked(it);
    else ++it;
  }
  // A touch of the pages cut off (a reader still holding a block there) would
  // put zeros in their place for good, which the file's growing again would
  // not mend: the blocks kept from now on lie in a mapping made anew.
  if (map_ && (size < 0 || (long long)end < size)) {
    clearBlocksLocked();
    mapLocked();
  }
  changed();
}

void KLVFileBlocks::clear() {
  std::lock_guard<std::mutex> g(mutex);
  clearBlocksLocked();
  size = -1;
  changed();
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
  const bool wasRaised = raised;
  raised = false;
  if (!sharedFile) return;
  std::uint64_t value = 0;
  if (!counter || !counter->read(slot, value)) {
    // Nothing can be trusted until a counter can be read again.
    clearBlocksLocked();
    size = -1;
    checked = false;
    changed();
    return;
  }
  if (!checked || value != seen) {
    clearBlocksLocked();
    size = -1;
    seen = value;
    checked = true;
    changed();
  } else if (wasRaised) {
    changed();   // callers without the lock may use the blocks again
  }
}

bool KLVFileBlocks::raiseBeforeWrite(bool held) {
  std::lock_guard<std::mutex> g(mutex);
  if (!sharedFile || (held && raised)) return true;
  const std::uint64_t value = counter ? counter->raise(slot) : 0;
  if (value == 0) {
    clearBlocksLocked();
    size = -1;
    checked = false;
    changed();
    return false;
  }
  // The writer's own blocks stay right: its writes pass through them.
  seen = value;
  raised = held;
  changed();
  return true;
}

namespace {
std::atomic<bool> noBlocks{false};
}

bool KLVFileBlocks::disabled() { return noBlocks.load(std::memory_order_relaxed); }

void KLVFileTesting::keepNoBlocks(bool off) { noBlocks = off; }

namespace {
std::atomic<bool> noPages{false};
}

void KLVFileTesting::keepNoPages(bool off) { noPages = off; }

void KLVFileTesting::mapNoFiles(bool off) { noMaps = off; }

namespace {
std::atomic<bool> aloneAtOnce{false};
}

void KLVFileTesting::mapAloneReadsAtOnce(bool at) { aloneAtOnce = at; }

bool KLVFileTesting::keepsNoPages() { return noPages.load(std::memory_order_relaxed); }

// ---- pages of record and body files ----------------------------------------

namespace {
// Room for a whole page, also where fewer bytes are kept (the end of the file),
// so that an append grows the page in place. Not zeroed: only the bytes kept
// are ever read.
std::unique_ptr<unsigned char[]> NewPageBytes() {
  return std::unique_ptr<unsigned char[]>(new unsigned char[KLVFilePages::kPageSize]);
}
}  // namespace

KLVFilePages::~KLVFilePages() {
  // A window lent of them and kept past the close is not read again: its
  // table's files are not the ones it was lent of.
  for (const auto& m : maps_) m->unmap();
}

void KLVFilePages::dropUnheldMaps() {
  std::erase_if(maps_, [this](const std::shared_ptr<Mapping>& m) { return m->bytes != map_ && m.use_count() == 1; });
}

void KLVFilePages::mapFile(int handle) {
  std::lock_guard<std::mutex> g(mutex);
  if (map_ || !keeping || noMaps.load(std::memory_order_relaxed)) return;
  mapHandle_ = handle;
}

bool KLVFilePages::mappedLocked(unsigned long end) {
  if ((!map_ || end > mapLength_) && mapHandle_ >= 0 && size >= kMapFrom) mapLocked(std::max(end, (unsigned long)size));
  return map_ && end <= mapLength_;
}

void KLVFilePages::mapLocked(unsigned long end) {
  // A quarter more than asked for, in whole megabytes: a file that grows is
  // mapped again seldom. Past the file's end nothing is touched (it would raise
  // SIGBUS): the bytes read lie within the size kept.
  constexpr unsigned long kStep = 1UL << 20;
  const unsigned long length = (end + end / 4 + kStep - 1) / kStep * kStep;
  // Writable once this process writes the file (store), where its handle
  // writes: a process that only reads the file maps it for reading.
  void* p = writable_ ? KLVMapGuarded(mapHandle_, length, PROT_READ | PROT_WRITE) : nullptr;
  writableMap_ = static_cast<unsigned char*>(p);
  if (!p) p = KLVMapGuarded(mapHandle_, length, PROT_READ);
  if (!p) {
    mapHandle_ = -1;
    return;
  }
  map_ = static_cast<const unsigned char*>(p);
  // A new mapping: none of its pages is mapped into the process yet.
  touched_.clear();
  dropUnheldMaps();
  maps_.push_back(std::make_shared<Mapping>(static_cast<unsigned char*>(p), length));
  mapLength_ = length;
  mapCut_ = KLVMappingCutFlag(p);
}

const unsigned char* KLVFilePages::pageBytesLocked(unsigned long start, const Page& page) const {
  if (page.bytes) return page.bytes.get();
  return writing ? nullptr : map_ + start;
}

bool KLVFilePages::mappedCopyRightLocked() {
  // The copy's loads before the counter's: a writer puts its new value in
  // before its first byte.
  std::atomic_thread_fence(std::memory_order_acquire);
  std::uint64_t value = 0;
  const bool cut = KLVMappingCut(mapCut_);
  if (!cut && (!counter || (counter->read(slot, value) && value == seen))) return true;
  clearLocked();
  known = false;
  if (cut) {
    // Its cut pages read as zeros from now on: it serves no more reads, nor
    // does another mapping of the file.
    map_ = nullptr;
    writableMap_ = nullptr;
    dropUnheldMaps();
    mapLength_ = 0;
    mapCut_ = nullptr;
    mapHandle_ = -1;
  }
  return false;
}

void KLVFilePages::changedOwn() {
  ownVersion_.store(lastVersion.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

void KLVFilePages::clearLocked() {
  pages.clear();
  for (KeptRead& r : reads) r.size = 0;
  std::memset(readsInBucket, 0, sizeof readsInBucket);
  size = -1;
}

bool KLVFilePages::currentLocked() {
  if (!counter) return true;
  std::uint64_t value = 0;
  if (!counter->isMapped() || !counter->read(slot, value)) {
    clearLocked();
    known = false;
    return false;
  }
  if (!known || value != seen) {
    clearLocked();
    seen = value;
    known = true;
  }
  return true;
}

bool KLVFilePages::lend(unsigned long position, unsigned long size, KLVFilePlaces& places) {
  std::lock_guard<std::mutex> g(mutex);
  // A mapping met cut serves no more reads (the next copy out of it drops it).
  if (!keeping || writing || size == 0 || !currentLocked() || this->size < 0 ||
      !(map_ || mappedLocked(position + size)) || KLVMappingCut(mapCut_))
    return false;
  const unsigned long end = std::min((unsigned long)this->size, mapLength_);
  if (position >= end || size > end - position) return false;
  places.base_ = map_;
  places.to_ = end;
  places.hold_ = maps_.back();
  places.counter_ = counter;
  places.slot_ = slot;
  places.seen_ = seen;
  places.cut_ = mapCut_;
  places.own_ = &ownVersion_;
  places.ownSeen_ = ownVersion_.load(std::memory_order_acquire);
  return true;
}

bool KLVFilePlaces::right() const {
  // The reader's loads before the values': a writer changes them before its first byte.
  std::atomic_thread_fence(std::memory_order_acquire);
  if (KLVMappingCut(cut_) || !own_ || own_->load(std::memory_order_acquire) != ownSeen_) return false;
  std::uint64_t value = 0;
  return !counter_ || (counter_->read(slot_, value) && value == seen_);
}

bool KLVFilePages::find(unsigned long position, unsigned long size, void* buffer, bool mappedToo) {
  std::lock_guard<std::mutex> g(mutex);
  // Where the mapping holds them, the bytes come while the pages are looked for
  // (or while a read alone is made ready, when none is kept).
  if (map_ && keeping && position < mapLength_) AskForLines(map_ + position, std::min(size, mapLength_ - position));
  if (!keeping || !currentLocked() || size == 0) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  const unsigned long end = position + size;
  bool mapped = false;
  for (unsigned long at = position; at < end;) {
    const unsigned long start = at - at % kPageSize;
    auto it = pages.find(start);
    if (it == pages.end()) return findRead(position, size, out);
    const unsigned long have = start + it->second.size;
    if (have <= at) return findRead(position, size, out);
    const unsigned char* bytes = mappedToo || it->second.bytes ? pageBytesLocked(start, it->second) : nullptr;
    if (!bytes) return false;
    mapped = mapped || !it->second.bytes;
    const unsigned long upTo = std::min(end, have);
    std::memcpy(out + (at - position), bytes + (at - start), upTo - at);
    if (!it->second.bytes && !touchedLocked(at, upTo - at)) touchLocked(at, upTo - at, true);
    // The end of the file as it was read.
    if (upTo < end && it->second.size < kPageSize) return findRead(position, size, out);
    at = upTo;
  }
  return !mapped || mappedCopyRightLocked();
}

bool KLVFilePages::findRead(unsigned long position, unsigned long size, unsigned char* out) const {
  // Within r: from its start on (else the difference wraps round), no further than its end.
  for (const KeptRead& r : reads)
    if (r.size >= size && position - r.position <= r.size - size) {
      std::memcpy(out, r.bytes.get() + (position - r.position), size);
      return true;
    }
  return false;
}

// Whether a read kept alone lies in the pages from start to end.
bool KLVFilePages::readOfLate(unsigned long start, unsigned long end) const {
  for (const KeptRead& r : reads)
    if (r.size && r.position < end && r.position + r.size > start) return true;
  return false;
}

std::uint64_t KLVFilePages::stampBeforeRead() {
  std::lock_guard<std::mutex> g(mutex);
  return currentLocked() ? seen : 0;
}

bool KLVFilePages::readRange(unsigned long position, unsigned long size, unsigned long& start,
                             unsigned long& length, bool& alone, std::uint64_t& stamp) {
  std::lock_guard<std::mutex> g(mutex);
  stamp = currentLocked() ? seen : 0;
  start = position - position % kPageSize;
  unsigned long end = position + size;
  end = end % kPageSize ? end - end % kPageSize + kPageSize : end;
  const bool inOrder = start == nextInOrder;
  if (inOrder) {
    end = std::max(end, start + readAhead * kPageSize);
    readAhead = std::min(2 * readAhead, kReadAhead);
  }
  nextInOrder = end;
  length = end - start;
  // Reads of more than a few pages, and pages beyond 16 TB (never a record
  // file's), stay as they did.
  bool stays = inOrder || length > kOnTrial / 2 * kPageSize || end / kPageSize >= kNoPage;
  // The first page holds the file's header, which every open reads, and the
  // first records: it is fetched whole.
  alone = !stays && size <= kMostAlone && start != 0;
  for (unsigned long at = start; !stays && at < end; at += kPageSize) {
    const auto number = std::uint32_t(at / kPageSize);
    stays = givenUp(number);
    alone = alone && !stays && !pages.count(at);
  }
  alone = alone && !readOfLate(start, end);
  // Reads kept alone give way to the reads at random after them, whichever way those are kept.
  if (!stays && !alone) dropOldestRead();
  return stays;
}

KLVFilePages::KeptRead& KLVFilePages::dropOldestRead() {
  KeptRead& r = reads[readsNext];
  readsNext = (readsNext + 1) % kReadsKept;
  for (unsigned long at = r.position - r.position % kPageSize; r.size && at < r.position + r.size; at += kPageSize)
    giveUp(std::uint32_t(at / kPageSize));
  forgetRead(r);
  return r;
}

void KLVFilePages::countRead(const KeptRead& r, int delta) {
  if (!r.size) return;
  const unsigned long last = (r.position + r.size - 1) / kPageSize;
  for (unsigned long page = r.position / kPageSize; page <= last; ++page)
    readsInBucket[page % kReadBuckets] = static_cast<std::uint16_t>(readsInBucket[page % kReadBuckets] + delta);
}

// Whether a write (an empty one counts its place) may meet a read kept alone.
bool KLVFilePages::mayMeetRead(unsigned long position, unsigned long length) const {
  const unsigned long first = position / kPageSize, last = (position + (length ? length - 1 : 0)) / kPageSize;
  if (last - first >= kReadBuckets) return true;
  for (unsigned long page = first; page <= last; ++page)
    if (readsInBucket[page % kReadBuckets]) return true;
  return false;
}

// Without room for the list (memory ran out) a page given up is not told from
// the others: its next read is kept on trial again.
void KLVFilePages::giveUp(std::uint32_t number) {
  if (!givenUp_) {
    givenUp_.reset(new (std::nothrow) std::uint32_t[kGivenUp]);
    if (!givenUp_) return;
    std::fill(givenUp_.get(), givenUp_.get() + kGivenUp, kNoPage);
  }
  givenUp_[number % kGivenUp] = number;
}

// The room of the oldest page on trial when all places are taken (null when
// none is free), the page given up; the place is the next one's.
std::unique_ptr<unsigned char[]> KLVFilePages::trialRoomLocked(unsigned long place) {
  std::unique_ptr<unsigned char[]> room;
  const unsigned long oldest = std::exchange(onTrial[trialNext], place);
  trialNext = (trialNext + 1) % kOnTrial;
  if (oldest == kNoPlace || oldest == place) return room;
  auto it = pages.find(oldest);
  if (it == pages.end() || !it->second.onTrial) return room;
  room = std::move(it->second.bytes);
  pages.erase(it);
  giveUp(std::uint32_t(oldest / kPageSize));
  return room;
}

namespace {
// Whether bytes read under stamp may be kept (the mutex held): not with a write
// of this process under way, or a change since the read began, as what was
// read may be older than the file.
bool MayKeep(const KLVFilePages& p, std::uint64_t stamp) {
  return p.keeping && !p.writing && !(p.counter && (!p.known || stamp != p.seen));
}

// A page given up when all places are taken, for a new one at place.
void MakeRoom(KLVPositionMap<KLVFilePages::Page>& pages, unsigned long place) {
  if (pages.size() < KLVFilePages::kMaxPages) return;
  auto victim = pages.upper_bound(place);
  pages.erase(victim == pages.end() ? pages.begin() : victim);
}
}  // namespace

bool KLVFilePages::readMapped(unsigned long start, unsigned long length, unsigned long position,
                              unsigned long size, unsigned char* out, std::uint64_t stamp, bool trial) {
  std::lock_guard<std::mutex> g(mutex);
  if (size == 0 || !MayKeep(*this, stamp)) return false;
  // Only up to the file's end as kept, which the bytes asked for lie within.
  if (this->size < 0 || (long long)(position + size) > this->size || !mappedLocked(start + length)) return false;
  std::memcpy(out, map_ + position, size);
  touchLocked(position, size, true);
  if (!mappedCopyRightLocked()) return false;
  const unsigned long end = std::min(start + length, (unsigned long)this->size);
  for (unsigned long at = start; at < end; at += kPageSize) {
    const unsigned long n = std::min(kPageSize, end - at);
    auto kept = pages.find(at);
    if (kept != pages.end()) {
      kept->second.size = n;
      kept->second.bytes.reset();
      kept->second.onTrial = kept->second.onTrial && trial;
      continue;
    }
    MakeRoom(pages, at);
    pages.emplace(at, Page{n, nullptr, trial});
  }
  return true;
}

bool KLVFilePages::readMappedAlone(unsigned long position, unsigned long size, unsigned char* out,
                                   std::uint64_t stamp) {
  std::lock_guard<std::mutex> g(mutex);
  if (size == 0 || !MayKeep(*this, stamp)) return false;
  const bool atOnce = aloneAtOnce.load(std::memory_order_relaxed);
  // Pages this process touched in the mapping cost no fault: their copy costs
  // less than the call from the first read on.
  const bool inMap = map_ && position + size <= mapLength_;
  if (aloneReads_ < kAloneFromFile && !atOnce && !(inMap && touchedLocked(position, size))) {
    ++aloneReads_;
    if (mappableLocked(position, size)) aloneFromMapLocked(position, size);
    return false;
  }
  if (this->size < 0 || (long long)(position + size) > this->size || !mappedLocked(position + size)) return false;
  if (!atOnce && !aloneFromMapLocked(position, size)) return false;
  std::memcpy(out, map_ + position, size);
  touchLocked(position, size, true);
  return mappedCopyRightLocked();
}

bool KLVFilePages::readByCall(unsigned long start, unsigned long length, unsigned long position,
                              unsigned long size) {
  if (start == 0 || length > kPagesByCall * kPageSize || size > kMostAlone) return false;
  std::lock_guard<std::mutex> g(mutex);
  if (aloneAtOnce.load(std::memory_order_relaxed) || !mappableLocked(position, size)) return false;
  for (unsigned long at = start; at < start + length; at += kPageSize)
    if (pages.count(at)) return false;
  return !aloneFromMapLocked(position, size);
}

bool KLVFilePages::aloneFromMapLocked(unsigned long position, unsigned long size) {
  if (touchedLocked(position, size)) return true;
  constexpr unsigned long kStretch = kAroundPages * kPageSize;
  const unsigned long stretch = position / kStretch;
  if (calledIn_.size() <= stretch)
    calledIn_.resize(std::max(mapLength_, (unsigned long)std::max(this->size, 0LL)) / kStretch + 1);
  if (calledBeforeLocked(position) || calledIn_[stretch] + 1u >= kCallsBeforeTouch) return true;
  ++calledIn_[stretch];
  return false;
}

bool KLVFilePages::mappableLocked(unsigned long position, unsigned long size) const {
  if (map_ && position + size <= mapLength_) return true;
  return mapHandle_ >= 0 && this->size >= kMapFrom && (long long)(position + size) <= this->size;
}

bool KLVFilePages::calledBeforeLocked(unsigned long position) {
  if (!calledAt_) {
    if (++callsBeforeTable_ < kCallsBeforeTable) return false;
    calledAt_.reset(new (std::nothrow) unsigned long[kCalledReads]);
    if (!calledAt_) return false;
    std::fill(calledAt_.get(), calledAt_.get() + kCalledReads, kNoPlace);
  }
  unsigned long& at = calledAt_[size_t((std::uint64_t(position) * 0x9E3779B97F4A7C15ULL) >> 52) % kCalledReads];
  return std::exchange(at, position) == position;
}

// Pages lie within map_ (so within mapLength_) wherever these are asked.
bool KLVFilePages::touchedLocked(unsigned long position, unsigned long size) const {
  const unsigned long last = (position + std::max(size, 1UL) - 1) / kPageSize;
  for (unsigned long page = position / kPageSize; page <= last; ++page)
    if (page / 64 >= touched_.size() || !(touched_[page / 64] >> (page % 64) & 1)) return false;
  return true;
}

void KLVFilePages::touchLocked(unsigned long position, unsigned long size, bool around) {
  if (!map_ || size == 0) return;
  if (touched_.empty()) touched_.assign(mapLength_ / kPageSize / 64 + 1, 0);
  auto mark = [&](unsigned long from, unsigned long to) {   // pages [from, to)
    to = std::min(to, mapLength_ / kPageSize);
    for (unsigned long page = from; page < to; ++page) touched_[page / 64] |= std::uint64_t(1) << (page % 64);
  };
  const unsigned long first = position / kPageSize, last = (position + size - 1) / kPageSize;
  if (!around) return mark(first, last + 1);
  // The system maps the stretch of the address space around the page touched,
  // of pages the file holds.
  const unsigned long held = this->size < 0 ? 0 : ((unsigned long)this->size + kPageSize - 1) / kPageSize;
  const unsigned long base = reinterpret_cast<std::uintptr_t>(map_) / kPageSize;
  for (unsigned long page : {first, last}) {
    const unsigned long from = (base + page) / kAroundPages * kAroundPages;   // base + page - 15 at the least
    mark(from < base ? 0 : from - base, std::min(held, from + kAroundPages - base));
  }
}

void KLVFilePages::keepRead(unsigned long position, const unsigned char* bytes, unsigned long length,
                            std::uint64_t stamp) {
  std::lock_guard<std::mutex> g(mutex);
  if (!MayKeep(*this, stamp) || length == 0 || length > kMostAlone) return;
  KeptRead& r = dropOldestRead();
  if (r.room < length) {
    // Room for a few more bytes than most records, so that it seldom grows.
    const unsigned long room = std::max(length, 512UL);
    r.bytes.reset(new (std::nothrow) unsigned char[room]);
    r.room = r.bytes ? room : 0;
    if (!r.bytes) return;
  }
  std::memcpy(r.bytes.get(), bytes, length);
  r.position = position;
  r.size = length;
  countRead(r, 1);
  readsFrom = std::min(readsFrom, position);
  readsTo = std::max(readsTo, position + length);
}

void KLVFilePages::keep(unsigned long start, const unsigned char* bytes, unsigned long length, std::uint64_t stamp) {
  std::lock_guard<std::mutex> g(mutex);
  if (!MayKeep(*this, stamp)) return;
  for (unsigned long at = 0; at < length; at += kPageSize) {
    const unsigned long n = std::min(kPageSize, length - at);
    if (!pages.count(start + at)) MakeRoom(pages, start + at);
    Page page{n, NewPageBytes()};
    std::memcpy(page.bytes.get(), bytes + at, n);
    pages[start + at] = std::move(page);
  }
}

unsigned long KLVFilePages::copyKeptRun(unsigned long start, unsigned long limit, std::uint64_t stamp,
                                        unsigned long from, unsigned long to, unsigned char* out) {
  std::lock_guard<std::mutex> g(mutex);
  if (!keeping || !currentLocked() || (counter && stamp != seen)) return 0;
  unsigned long at = start;
  bool mapped = false;
  for (; at < limit; at += kPageSize) {
    auto it = pages.find(at);
    if (it == pages.end() || it->second.size != kPageSize) break;
    const unsigned char* bytes = pageBytesLocked(at, it->second);
    if (!bytes) break;
    mapped = mapped || !it->second.bytes;
    const unsigned long lo = std::max(at, from), hi = std::min(at + kPageSize, to);
    if (lo < hi) std::memcpy(out + (lo - from), bytes + (lo - at), hi - lo);
  }
  return !mapped || mappedCopyRightLocked() ? at - start : 0;
}

bool KLVFilePages::takeRooms(unsigned long start, unsigned long count, bool trial, Room* rooms) {
  std::lock_guard<std::mutex> g(mutex);
  for (unsigned long i = 0; i < count; ++i) {
    if (trial) rooms[i] = trialRoomLocked(start + i * kPageSize);
    if (!rooms[i]) rooms[i].reset(new (std::nothrow) unsigned char[kPageSize]);
    if (!rooms[i]) return false;
  }
  return true;
}

void KLVFilePages::keepRooms(unsigned long start, Room* rooms, unsigned long length, std::uint64_t stamp,
                             bool trial) {
  std::lock_guard<std::mutex> g(mutex);
  if (!MayKeep(*this, stamp)) return;
  for (unsigned long at = 0, i = 0; at < length; at += kPageSize, ++i) {
    const unsigned long n = std::min(kPageSize, length - at);
    auto kept = pages.find(start + at);
    if (kept != pages.end()) {
      // Read again where it is kept (a read reaching past it): the new room.
      kept->second.size = n;
      kept->second.bytes.swap(rooms[i]);
      kept->second.onTrial = kept->second.onTrial && trial;
      continue;
    }
    MakeRoom(pages, start + at);
    pages.emplace(start + at, Page{n, std::move(rooms[i]), trial});
  }
}

long long KLVFilePages::knownSize() {
  std::lock_guard<std::mutex> g(mutex);
  return currentLocked() ? size : -1;
}

void KLVFilePages::keepSize(long long value, std::uint64_t stamp) {
  std::lock_guard<std::mutex> g(mutex);
  if (keeping && !writing && (!counter || (known && stamp == seen))) size = value;
}

bool KLVFilePages::beforeWrite() {
  std::lock_guard<std::mutex> g(mutex);
  return beforeWriteLocked();
}

KLVFilePages::WriteStart KLVFilePages::beginWrite(unsigned long position, unsigned long length, const void* bytes,
                                                  bool mayStore) {
  std::lock_guard<std::mutex> g(mutex);
  if (!beforeWriteLocked()) return WriteStart::refused;
  if (!mayStore || !storeLocked(position, length, bytes)) return WriteStart::begun;
  afterWriteLocked(position, length, bytes, true);
  return WriteStart::stored;
}

bool KLVFilePages::beforeWriteLocked() {
  ++writing;
  ownVersion_.store(0, std::memory_order_release);
  if (!counter) return true;
  // The pages stay only when they were right up to this write: the value seen
  // is still in the slot and is replaced by this one in the same step (which
  // finds out what a read of the slot first would).
  std::uint64_t value = known && counter->isMapped() ? counter->replace(slot, seen) : 0;
  if (value == 0) {
    clearLocked();
    value = counter->raise(slot);
  }
  if (value == 0) {
    if (--writing == 0) changedOwn();
    known = false;
    return false;
  }
  seen = raisedAt = value;
  known = true;
  return true;
}

bool KLVFilePages::store(unsigned long position, unsigned long length, const void* bytes) {
  std::lock_guard<std::mutex> g(mutex);
  return storeLocked(position, length, bytes);
}

bool KLVFilePages::storeLocked(unsigned long position, unsigned long length, const void* bytes) {
  // The size as kept is the file's while this write runs: beforeWrite found the
  // pages right, and every writer holds the locks that keep this one out.
  if (!map_ || writing == 0 || size < 0 || KLVMappingCut(mapCut_)) return false;
  const unsigned long end = std::min((unsigned long)size, mapLength_);
  if (length > end || position > end - length) return false;
  // A page not mapped into the process yet costs a fault, more than the write call.
  if (!touchedLocked(position, length)) return false;
  bool remapped = false;
  if (!writableMap_) {
    // The first write: mapped anew, writable (once: a handle that only reads
    // cannot be), at the same places of the file.
    if (writable_ || mapHandle_ < 0) return false;
    writable_ = true;
    // The mapping itself made writable where the handle writes: the pages the
    // reads mapped into the process stay, where a new mapping would drop them
    // (an unmapping of every one) and fault each in again.
    if (::mprotect(const_cast<unsigned char*>(map_), mapLength_, PROT_READ | PROT_WRITE) == 0)
      writableMap_ = const_cast<unsigned char*>(map_);
    else {
      mapLocked(mapLength_);
      remapped = true;
    }
    if (!writableMap_) return false;
  }
  std::memcpy(writableMap_ + position, bytes, length);
  // Its pages were touched already, unless the mapping is new.
  if (remapped) touchLocked(position, length, false);
  return !KLVMappingCut(mapCut_);
}

void KLVFilePages::afterChangeLocked() {
  if (writing > 0) --writing;
  if (writing == 0) changedOwn();
  if (!counter) return;
  // Readers that read while the write was under way took the first value: the
  // second one tells them. When another user raised the slot meanwhile, this
  // user's pages may hold what that user changed.
  std::uint64_t value = counter->isMapped() && known ? counter->replace(slot, raisedAt) : 0;
  if (value == 0) {
    clearLocked();
    value = counter->raise(slot);
    known = false;
  } else {
    seen = value;
  }
  raisedAt = 0;
}

void KLVFilePages::afterWrite(unsigned long position, unsigned long length, const void* bytes, bool ok) {
  std::lock_guard<std::mutex> g(mutex);
  afterWriteLocked(position, length, bytes, ok);
}

void KLVFilePages::afterWriteLocked(unsigned long position, unsigned long length, const void* bytes, bool ok) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  const unsigned long end = position + length;
  for (unsigned long start = position - position % kPageSize; start < end; start += kPageSize) {
    const unsigned long from = std::max(position, start), to = std::min(end, start + kPageSize);
    auto it = pages.find(start);
    if (it == pages.end()) continue;
    Page& page = it->second;
    // Patched where the page holds the bytes before the write, and grown by what
    // the write adds after its last byte (an append at the end of the file, so
    // that the next save finds the end kept); else forgotten.
    if (ok && from <= start + page.size && (page.bytes || start + kPageSize <= mapLength_)) {
      // A page in the mapping holds what was written already.
      if (page.bytes) std::memcpy(page.bytes.get() + (from - start), in + (from - position), to - from);
      page.size = std::max(page.size, to - start);
    } else {
      pages.erase(it);
    }
  }
  // A write beside every read kept alone (a body appended, a slot of a file
  // nobody read at random) is seen to need nothing of them in two compares;
  // one that touches an end of the range or lies empty within it is looked at.
  if (position < readsTo && readsFrom <= end && mayMeetRead(position, length))
    afterWriteOfReads(position, length, in, ok);
  if (!ok) size = -1;
  else if (size >= 0 && (long long)end > size) size = (long long)end;
  afterChangeLocked();
}

// The reads kept alone take the bytes a write put among theirs; a failed write
// leaves them unknown there. A read meets the write when either starts within
// the other (each difference wraps round when it starts before); an empty
// entry that does takes nothing.
void KLVFilePages::afterWriteOfReads(unsigned long position, unsigned long length, const unsigned char* in, bool ok) {
  const unsigned long end = position + length;
  // The reads met found first in a row without a loop's steps (a save's write
  // of a slot meets one read of the sixteen, if any), then taken one by one.
  static_assert(kReadsKept <= 32);
  std::uint32_t met = 0;
#pragma GCC unroll 16
  for (size_t i = 0; i < kReadsKept; ++i)
    if (reads[i].position - position < length || position - reads[i].position < reads[i].size)
      met |= std::uint32_t(1) << i;
  for (; met; met &= met - 1) {
    KeptRead& r = reads[__builtin_ctz(met)];
    if (!r.size) continue;
    if (!ok) {
      forgetRead(r);
      continue;
    }
    const unsigned long from = std::max(position, r.position), to = std::min(end, r.position + r.size);
    std::memcpy(r.bytes.get() + (from - r.position), in + (from - position), to - from);
  }
}

void KLVFilePages::afterResize(unsigned long end, bool ok) {
  std::lock_guard<std::mutex> g(mutex);
  for (auto it = pages.lower_bound(end - end % kPageSize); it != pages.end();) {
    if (it->first + it->second.size > end) it = pages.erase(it);
    else ++it;
  }
  for (KeptRead& r : reads)
    if (r.size && r.position + r.size > end) forgetRead(r);
  size = ok ? (long long)end : -1;
  afterChangeLocked();
}
