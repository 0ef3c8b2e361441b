// Guarded mappings: the SIGBUS handler that puts a page of zeros in place of a
// page cut from under a mapping.
#include "klvmapguard.h"
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <atomic>
#include <cstdint>
#include "klvprog.h"

namespace {

struct Guarded {
  std::atomic<std::uintptr_t> start{0};   // 0: a free entry
  std::atomic<std::size_t> length{0};
  std::atomic<bool> cut{false};
  std::atomic<bool> told{false};
};
constexpr std::size_t kGuarded = 512;
Guarded guarded[kGuarded];
std::uintptr_t pageSize = 4096;
struct sigaction previous {};

void onBus(int sig, siginfo_t* info, void* context) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guarded& g : guarded) {
    const std::uintptr_t start = g.start.load(std::memory_order_acquire);
    if (start <= 1 || at < start || at - start >= g.length.load(std::memory_order_relaxed)) continue;
    void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED)
      break;
    g.cut.store(true, std::memory_order_release);
    KLVMapGuardState::anyCut.store(true, std::memory_order_release);
    return;
  }
  // Not a guarded mapping's: as before the guard.
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) return previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    return previous.sa_handler(sig);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Once per process, as a static's first use: unlike std::call_once, which wakes
// waiters through the kernel every time, it makes no call when nobody waits.
void installOnce() {
  static const bool installed = [] {
    pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    struct sigaction sa {};
    sa.sa_sigaction = onBus;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    ::sigaction(SIGBUS, &sa, &previous);
    return true;
  }();
  (void)installed;
}

Guarded* entryOf(const void* map) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(map);
  if (start == 0) return nullptr;
  for (Guarded& g : guarded)
    if (g.start.load(std::memory_order_acquire) == start) return &g;
  return nullptr;
}

}  // namespace

void* KLVMapGuarded(int fd, size_t length, int prot) {
  installOnce();
  void* p = ::mmap(nullptr, length, prot, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  for (Guarded& g : guarded) {
    // Taken first (1 stands for an entry being filled in), then filled in.
    std::uintptr_t none = 0;
    if (!g.start.compare_exchange_strong(none, 1, std::memory_order_acq_rel)) continue;
    g.length.store(length, std::memory_order_relaxed);
    g.cut.store(false, std::memory_order_relaxed);
    g.told.store(false, std::memory_order_relaxed);
    g.start.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
    return p;
  }
  // Every entry taken: no mapping rather than an unguarded one.
  ::munmap(p, length);
  return nullptr;
}

void KLVUnmapGuarded(void* map, size_t length) {
  if (!map) return;
  if (Guarded* g = entryOf(map)) g->start.store(0, std::memory_order_release);
  // Marked as read at random first: the unmapping then leaves the system's
  // aging of the file's cache alone, which would otherwise take each page the
  // process touched as used again, one by one, and move the pages first used
  // (a file written of late, by this process or another) among the cache's
  // lists; that costs a close more than the mapping of the pages did. (A
  // mapping of one page is not worth the call.)
  if (length > pageSize) ::madvise(map, length, MADV_RANDOM);
  ::munmap(map, length);
}

std::atomic<bool> KLVMapGuardState::anyCut{false};

const std::atomic<bool>* KLVMappingCutFlag(const void* map) {
  Guarded* g = entryOf(map);
  return g ? &g->cut : nullptr;
}

void KLVMappingCutTold(const void* map, const std::string& fileName) {
  Guarded* g = entryOf(map);
  if (!g || g->told.exchange(true)) return;
  KLVMsg::userMsg(KLVString("The file '") + fileName.c_str() +
                      "' was cut short by another program while it was in use.  It is read and written without "
                      "its mapping from now on.",
                  KLVStyle::failure, nullptr);
}
