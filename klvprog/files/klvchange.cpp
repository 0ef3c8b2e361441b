// The change counters' side file: 8-byte little-endian slots.
#include "klvchange.h"
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include "klvfile.h"
#include "klvfileint.h"
#include "klvmapguard.h"

namespace {

// A value no user has written before: a random base of this process and a
// sequence number of its own, spread over all 64 bits (an odd factor keeps the
// products apart), never 0. A process made by fork takes a base of its own:
// else it would write the values its parent and its siblings write. The base
// is drawn at the first value made (0 until then): a process that only reads
// never asks for one.
std::atomic<std::uint64_t> base{0};
std::atomic<std::uint64_t> sequence{0};
// The forks this process's memory has been through: a chain of own runs made
// before a fork tells nothing of the runs after it (KLVChangeCounter::see).
std::atomic<std::uint64_t> forks{0};

std::uint64_t randomBase() {
  std::uint64_t v = 0;
  if (::getrandom(&v, sizeof v, 0) != ssize_t(sizeof v))
    v = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (std::uint64_t(::getpid()) << 40);
  return v | 1;
}

void inChild() {
  base = 0;
  sequence = 0;
  forks.fetch_add(1, std::memory_order_relaxed);
}

// Once, before the first value is made or the first counter opened.
void watchForks() {
  static const bool started = [] {
    ::pthread_atfork(nullptr, nullptr, inChild);
    return true;
  }();
  (void)started;
}

std::uint64_t processBase() {
  std::uint64_t b = base.load(std::memory_order_relaxed);
  if (b != 0) return b;
  const std::uint64_t drawn = randomBase();
  // Threads making their first values at once keep the one drawn first.
  return base.compare_exchange_strong(b, drawn, std::memory_order_relaxed) ? drawn : b;
}

std::uint64_t freshValue() {
  watchForks();
  const std::uint64_t b = processBase();
  for (;;) {
    std::uint64_t v = b ^ (sequence.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9E3779B97F4A7C15ULL;
    if (v != 0) return v;
  }
}

}  // namespace

namespace {

constexpr size_t kMapBytes = KLVChangeCounter::kMappedSlots * 8;

// Whether a mapping of the process was cut, this one's flag decides (the
// user told once when it is); out of line, as it is almost never asked.
[[gnu::noinline]] bool liveAfterACut(const std::uint64_t* map, const std::string& path) {
  if (!KLVMappingCut(KLVMappingCutFlag(map))) return true;
  KLVMappingCutTold(map, path);
  return false;
}

// Whether the slots are mapped and the file was not cut short under the
// mapping by another program; once it was, they are read and written in the
// file (the mapped-only uses fail) and the user is told once. Inline: every
// read of a slot asks twice, and a walk reads slots for each record.
inline bool live(const std::uint64_t* map, const std::string& path) {
  return map && (!KLVAnyMappingCut() || liveAfterACut(map, path));
}

// The slots in memory, shared with every process that maps the file; null when
// the file lies on a network file system, is too short and may not be grown,
// or cannot be mapped. The slots are stored little-endian, as in the file.
std::uint64_t* mapSlots(int fd, bool writable) {
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  if (IsOnNetworkFileSystem(fd)) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0) return nullptr;
  // Grown, never cut: a user growing it at the same time grows it alike.
  if (st.st_size < off_t(kMapBytes) && (!writable || ::ftruncate(fd, off_t(kMapBytes)) != 0)) return nullptr;
  return static_cast<std::uint64_t*>(KLVMapGuarded(fd, kMapBytes, writable ? PROT_READ | PROT_WRITE : PROT_READ));
}

}  // namespace

KLVChangeCounter::~KLVChangeCounter() { close(); }

bool KLVChangeCounter::open(const std::string& path, bool writable) {
  close();
  watchForks();
  path_ = path;
  const std::string native = KLVFileInternal::nativePath(path.c_str());
  int fd = ::open(native.c_str(), (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
  if (fd < 0 && writable) {
    writable = false;
    fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return false;
  if (fd == 0) {   // keep descriptor 0 free, as the file layer does
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (moved < 0) return false;
    fd = moved;
  }
  fd_ = fd;
  writable_ = writable;
  map_ = mapSlots(fd, writable_);
  // What is seen from now on may seed the first chain of this open.
  const std::uint64_t turn = takeTurn();
  breakChain(true);
  giveTurn(turn);
  return true;
}

void KLVChangeCounter::close() {
  const std::uint64_t turn = takeTurn();
  breakChain(false);
  giveTurn(turn);
  KLVUnmapGuarded(map_, kMapBytes);
  map_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = false;
}

namespace {

// read's whole road: the mapped slot while the mapping is live, else the file.
[[gnu::noinline]] bool readWhole(int fd, std::uint64_t* map, const std::string& path, unsigned int slot,
                                 std::uint64_t& value) {
  value = 0;
  if (fd < 0) return false;
  if (live(map, path) && slot < KLVChangeCounter::kMappedSlots) {
    value = std::atomic_ref<std::uint64_t>(map[slot]).load(std::memory_order_acquire);
    if (live(map, path)) return true;
  }
  unsigned char raw[8] = {};
  ssize_t n;
  do n = ::pread(fd, raw, sizeof raw, off_t(slot) * 8);
  while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  // A slot beyond the end was never raised: it reads as 0, as a new file does.
  for (int i = 7; i >= 0; --i) value = value << 8 | raw[i];
  return true;
}

}  // namespace

// The common road without a call: mapped slots, no mapping of the process
// cut before or during the load (a walk reads slots for each record).
bool KLVChangeCounter::read(unsigned int slot, std::uint64_t& value) {
  if (map_ && slot < kMappedSlots && !KLVAnyMappingCut()) {
    value = std::atomic_ref<std::uint64_t>(map_[slot]).load(std::memory_order_acquire);
    if (!KLVAnyMappingCut()) return true;
  }
  return readWhole(fd_, map_, path_, slot, value);
}

std::uint64_t KLVChangeCounter::raise(unsigned int slot) {
  if (fd_ < 0 || !writable_) return 0;
  const std::uint64_t value = freshValue();
  if (live(map_, path_) && slot < kMappedSlots) {
    std::atomic_ref<std::uint64_t>(map_[slot]).store(value, std::memory_order_seq_cst);
    if (live(map_, path_)) return value;
  }
  unsigned char raw[8];
  for (int i = 0; i < 8; ++i) raw[i] = static_cast<unsigned char>(value >> (8 * i));
  ssize_t n;
  do n = ::pwrite(fd_, raw, sizeof raw, off_t(slot) * 8);
  while (n < 0 && errno == EINTR);
  return n == ssize_t(sizeof raw) ? value : 0;
}

std::uint64_t KLVChangeCounter::replace(unsigned int slot, std::uint64_t expected) {
  if (!live(map_, path_) || !writable_ || slot >= kMappedSlots) return 0;
  const std::uint64_t value = freshValue();
  return std::atomic_ref<std::uint64_t>(map_[slot]).compare_exchange_strong(expected, value, std::memory_order_seq_cst)
             ? value
             : 0;
}

std::uint64_t KLVChangeCounter::beginWrites(unsigned int begun, unsigned int writers, bool alone) {
  if (!live(map_, path_) || !writable_ || begun >= kMappedSlots || writers >= kMappedSlots) return 0;
  std::atomic_ref<std::uint64_t> count(map_[writers]);
  // Counted before begun changes: whoever sees the new value sees the count.
  if (alone) count.store(1, std::memory_order_seq_cst);
  else count.fetch_add(1, std::memory_order_seq_cst);
  const std::uint64_t value = freshValue();
  {
    // The value replaced comes with the store: nobody wrote between the two.
    const std::uint64_t turn = takeTurn();
    const std::uint64_t replaced =
        std::atomic_ref<std::uint64_t>(map_[begun]).exchange(value, std::memory_order_seq_cst);
    const std::uint64_t nowForks = forks.load(std::memory_order_relaxed);
    if (!alone) {
      breakChain(false);
    } else if (own_.end != 0 && own_.slot == begun && own_.forks == nowForks && replaced == own_.end) {
      own_.end = value;
    } else {
      const bool seeded = own_.seeds && own_.forks == nowForks;
      ++own_.chain;
      own_.slot = begun;
      own_.start = replaced;
      own_.end = value;
      own_.forks = nowForks;
      own_.seeded = seeded;
      own_.seeds = true;
    }
    giveTurn(turn);
  }
  // The writes that follow must not be seen before the value.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return value;
}

void KLVChangeCounter::breakChain(bool seeds) {
  ++own_.chain;
  own_.start = own_.end = 0;
  own_.forks = forks.load(std::memory_order_relaxed);
  own_.seeded = false;
  own_.seeds = seeds;
}

void KLVChangeCounter::othersWritten() {
  const std::uint64_t turn = takeTurn();
  // Seen from now on, the slot's value holds what this run writes.
  breakChain(true);
  giveTurn(turn);
}

std::uint64_t KLVChangeCounter::takeTurn() {
  std::uint64_t turn = chainTurn_.load(std::memory_order_relaxed);
  while ((turn & 1) || !chainTurn_.compare_exchange_weak(turn, turn + 1, std::memory_order_acquire,
                                                          std::memory_order_relaxed)) {
    ::sched_yield();
    turn = chainTurn_.load(std::memory_order_relaxed);
  }
  // The writer's stores come after the odd turn, for every reader that sees one of them.
  std::atomic_thread_fence(std::memory_order_release);
  return turn + 1;
}

void KLVChangeCounter::giveTurn(std::uint64_t turn) {
  shown_.slot.store(own_.slot, std::memory_order_relaxed);
  shown_.chain.store(own_.chain, std::memory_order_relaxed);
  shown_.start.store(own_.start, std::memory_order_relaxed);
  shown_.end.store(own_.end, std::memory_order_relaxed);
  shown_.forks.store(own_.forks, std::memory_order_relaxed);
  shown_.seeded.store(own_.seeded, std::memory_order_relaxed);
  chainTurn_.store(turn + 1, std::memory_order_release);
}

void KLVChangeCounter::readShown(unsigned int begun, std::uint64_t& value, OwnRuns& own) const {
  for (;;) {
    const std::uint64_t turn = chainTurn_.load(std::memory_order_acquire);
    if (turn & 1) {
      ::sched_yield();
      continue;
    }
    value = std::atomic_ref<std::uint64_t>(map_[begun]).load(std::memory_order_acquire);
    own.slot = shown_.slot.load(std::memory_order_relaxed);
    own.chain = shown_.chain.load(std::memory_order_relaxed);
    own.start = shown_.start.load(std::memory_order_relaxed);
    own.end = shown_.end.load(std::memory_order_relaxed);
    own.forks = shown_.forks.load(std::memory_order_relaxed);
    own.seeded = shown_.seeded.load(std::memory_order_relaxed);
    // The loads before the turn is looked at again: the same turn, no change between.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (chainTurn_.load(std::memory_order_relaxed) == turn) return;
  }
}

bool KLVChangeCounter::see(unsigned int begun, Seen& seen) const {
  seen = {};
  if (!live(map_, path_) || begun >= kMappedSlots) return false;
  OwnRuns own;
  readShown(begun, seen.value, own);
  seen.chain = own.chain;
  seen.forks = forks.load(std::memory_order_relaxed);
  seen.chainEnd = own.slot == begun && own.forks == seen.forks ? own.end : 0;
  return live(map_, path_);
}

bool KLVChangeCounter::ownRunsSince(unsigned int begun, const Seen& seen) const {
  if (!live(map_, path_) || begun >= kMappedSlots) return false;
  std::uint64_t now = 0;
  OwnRuns runs;
  readShown(begun, now, runs);
  if (seen.forks != forks.load(std::memory_order_relaxed)) return false;
  bool own = false;
  if (now == seen.value) {
    // No run began since; nor did one of this process write others' changes.
    own = seen.chain == runs.chain;
  } else if (runs.end != 0 && runs.slot == begun && runs.forks == seen.forks && now == runs.end) {
    // Seen at the chain's end, or just before the chain's first run replaced it.
    own = (seen.chain == runs.chain && seen.chainEnd == seen.value) ||
          (seen.chain + 1 == runs.chain && runs.seeded && seen.value == runs.start && seen.value != 0);
  }
  return own && live(map_, path_);
}

namespace {

// With no run counted, ended takes the value begun holds. A run counted after
// begun was read puts a new value into begun, so the slots stay apart until it
// ends; one counted before keeps the count above 0.
void settle(std::uint64_t* map, unsigned int begun, unsigned int ended, unsigned int writers) {
  const std::uint64_t value = std::atomic_ref<std::uint64_t>(map[begun]).load(std::memory_order_seq_cst);
  if (std::atomic_ref<std::uint64_t>(map[writers]).load(std::memory_order_seq_cst) != 0) return;
  std::atomic_ref<std::uint64_t>(map[ended]).store(value, std::memory_order_seq_cst);
}

}  // namespace

void KLVChangeCounter::endWrites(unsigned int begun, unsigned int ended, unsigned int writers, std::uint64_t value) {
  if (!live(map_, path_) || !writable_ || begun >= kMappedSlots || ended >= kMappedSlots || writers >= kMappedSlots || value == 0)
    return;
  // After the writes: a reader that sees the slots together sees them done.
  std::atomic_ref<std::uint64_t>(map_[writers]).fetch_sub(1, std::memory_order_seq_cst);
  settle(map_, begun, ended, writers);
}

void KLVChangeCounter::writersGone(unsigned int begun, unsigned int ended, unsigned int writers, std::uint64_t n) {
  if (!live(map_, path_) || !writable_ || begun >= kMappedSlots || ended >= kMappedSlots || writers >= kMappedSlots || n == 0)
    return;
  std::atomic_ref<std::uint64_t> count(map_[writers]);
  std::uint64_t now = count.load(std::memory_order_seq_cst);
  while (now != 0 && !count.compare_exchange_weak(now, now - std::min(now, n), std::memory_order_seq_cst)) {
  }
  settle(map_, begun, ended, writers);
}

bool KLVChangeCounter::quiet(unsigned int begun, unsigned int ended, std::uint64_t& value) const {
  value = 0;
  if (!live(map_, path_) || begun >= kMappedSlots || ended >= kMappedSlots) return false;
  value = std::atomic_ref<std::uint64_t>(map_[begun]).load(std::memory_order_acquire);
  return std::atomic_ref<std::uint64_t>(map_[ended]).load(std::memory_order_acquire) == value;
}

bool KLVChangeCounter::quietSince(unsigned int begun, std::uint64_t value) const {
  if (!live(map_, path_) || begun >= kMappedSlots) return false;
  // The reads before must be done before the slot is looked at again.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return std::atomic_ref<std::uint64_t>(map_[begun]).load(std::memory_order_acquire) == value;
}

bool KLVChangeCounter::add(unsigned int slot, std::int64_t delta, std::uint64_t* after) {
  if (!live(map_, path_) || !writable_ || slot >= kMappedSlots) return false;
  const std::uint64_t before = std::atomic_ref<std::uint64_t>(map_[slot]).fetch_add(std::uint64_t(delta));
  if (after) *after = before + std::uint64_t(delta);
  return true;
}

bool KLVChangeCounter::store(unsigned int slot, std::uint64_t value) {
  if (!live(map_, path_) || !writable_ || slot >= kMappedSlots) return false;
  std::atomic_ref<std::uint64_t>(map_[slot]).store(value);
  return true;
}
