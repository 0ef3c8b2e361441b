// Byte-range locks of KLVFile: lockBlock, the platform locks behind it and the
// calling thread's list of whole-file locks.
//
// Every thread counts as a user of its own. Open-file-description locks belong to
// the descriptor they are taken through, so each thread locks through a descriptor
// of its own on each file: its locks then conflict with every other thread's and
// process's. Within one thread locks never conflict with each other and are
// counted: each lock needs its own unlock, as the lock protocol expects (a record
// used twice keeps its lock until both uses end).
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include "ithread.h"
#include "klvfile.h"
#include "klvfilecache.h"
#include "klvfileint.h"
#include "klvprog.h"

namespace {

struct HeldLock {
  std::uint64_t start;
  std::uint64_t length;
  KLVFile::lockModes mode;
};

struct ThreadLocks {
  int fd = -1;
  // The descriptor only reads (the file is opened for reading, or may not be
  // written): its exclusive locks are read locks, which keep every writer out
  // just as well, and the file is never opened for writing by a user who only
  // reads it (the shipped pictures, a copy on a medium of another owner).
  bool readsOnly = false;
  // The count of forks when the descriptor was opened (descriptorForks).
  unsigned long forksAtOpen = 0;
  std::vector<HeldLock> held;
};

short exclusiveType(const ThreadLocks& t) { return t.readsOnly ? short(F_RDLCK) : short(F_WRLCK); }

std::atomic<unsigned long> attemptWaitMs{5000};
std::atomic<unsigned long> slotTryWaitMs{1000};

// Set while the calling thread may only try its locks, without waiting (the lock
// order forbids the wait).
thread_local bool onlyTry = false;

struct OnlyTry {
  explicit OnlyTry(bool set) : before(onlyTry) { onlyTry = set; }
  ~OnlyTry() { onlyTry = before; }
  bool before;
};

// Live file objects, so that a thread that ends can give up its descriptors. Never
// destroyed: threads may end during the process's exit.
std::mutex& registryMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<KLVFile*>& registry() {
  static auto* s = new std::set<KLVFile*>;
  return *s;
}

void dropThreadEverywhere(unsigned long threadId);

void watchThreadExit() {
  thread_local bool watched = false;
  if (watched) return;
  watched = true;
  unsigned long id = IThread::currentId();
  IThread::atThreadExit([id] { dropThreadEverywhere(id); });
}

// The platform lock calls of the calling thread, for the tests that pin how
// many a road makes.
thread_local unsigned long lockCallsSoFar = 0;

// A call interrupted by a signal, made again until it is not (out of line:
// rare, and the call at once needs nothing kept for it).
[[gnu::noinline]] bool setLockAgain(int fd, struct flock* fl) {
  int rc;
  do ++lockCallsSoFar, rc = ::fcntl(fd, F_OFD_SETLK, fl);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// In line: every lock request of the thread's own makes it, most of them only once.
// Each field set in turn: clearing the record first may take a string
// instruction, dearer than the request's other work together.
[[gnu::always_inline]] inline bool setLock(int fd, short type, std::uint64_t start, std::uint64_t length) {
  struct flock fl;
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(start);
  fl.l_len = off_t(length);
  fl.l_pid = 0;   // an open file description's lock names no process
  if (fl.l_start < 0 || fl.l_len <= 0) {
    errno = EINVAL;
    return false;
  }
  ++lockCallsSoFar;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  return errno == EINTR && setLockAgain(fd, &fl);
}

// Raised in the parent and in the child at every fork: a descriptor opened
// before it is one open file description of both processes, whose locks
// through it are one owner's.
std::atomic<unsigned long> descriptorForks{0};
void countDescriptorFork() { descriptorForks.fetch_add(1, std::memory_order_relaxed); }

// Lets go of the range, the last lock the thread holds of the file. Where the
// descriptor is the thread's alone (no fork shares it with another process)
// nothing else is held through it: the whole file is let go in the same call,
// which leaves every user the same locks, and the platform then sets no room
// aside for a lock cut in two, as it does for an unlock of part of the file.
// A range the platform cannot address is refused as its own unlock is.
[[gnu::always_inline]] inline bool unlockLast(const ThreadLocks& t, std::uint64_t start, std::uint64_t length) {
  constexpr std::uint64_t kLast = std::uint64_t(std::numeric_limits<off_t>::max());
  if (t.forksAtOpen != descriptorForks.load(std::memory_order_relaxed) || start > kLast || length == 0 ||
      length - 1 > kLast - start)
    return setLock(t.fd, F_UNLCK, start, length);
  struct flock fl;
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;   // to the end of the file, however far it grows
  fl.l_pid = 0;
  ++lockCallsSoFar;
  if (::fcntl(t.fd, F_OFD_SETLK, &fl) == 0) return true;
  return errno == EINTR && setLockAgain(t.fd, &fl);
}

// The signal that ends a lock wait at its deadline. Its handler does nothing:
// the signal only makes the waiting call return.
void endOfWait(int) {}
int waitSignal() {
  static const int sig = [] {
    int s = SIGRTMIN + 6;
    struct sigaction sa{};
    sa.sa_handler = endOfWait;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no restart: the wait must return
    ::sigaction(s, &sa, nullptr);
    return s;
  }();
  return sig;
}

thread_local unsigned long waitsSoFar = 0;

// The end of a lock request's wait, set by its first refusal: a request
// granted at once neither reads the clock nor works out how long it may wait
// (tries as setFileLocks takes them; mayWait false: only tried).
class Deadline {
public:
  Deadline(int tries, bool mayWait) : tries_(tries), mayWait_(mayWait) {}
  std::chrono::steady_clock::time_point at() {
    if (!set_) {
      at_ = std::chrono::steady_clock::now() + wait();
      set_ = true;
    }
    return at_;
  }
  bool mayWait() { return wait().count() > 0; }

private:
  std::chrono::milliseconds wait() {
    if (waitMs_ < 0) {
      const unsigned long attempts = tries_ > 1 ? static_cast<unsigned long>(tries_) : 1;
      waitMs_ = !mayWait_ ? 0 : (long long)(attempts * (tries_ == 1 ? slotTryWaitMs.load() : attemptWaitMs.load()));
    }
    return std::chrono::milliseconds(waitMs_);
  }
  int tries_;
  bool mayWait_;
  long long waitMs_ = -1;
  std::chrono::steady_clock::time_point at_{};
  bool set_ = false;
};

// The calling thread's timer that ends its lock waits, made at its first wait
// and kept: a wait only arms and stops it. A child made by fork has no timers
// of its parent, so each fork makes the thread's timer anew.
std::atomic<unsigned long> forks{0};
void countFork() { forks.fetch_add(1, std::memory_order_relaxed); }

class WaitTimer {
public:
  ~WaitTimer() {
    if (made_ && fork_ == forks.load(std::memory_order_relaxed)) ::timer_delete(timer_);
  }
  // Armed to fire first after left, then every 2 ms until stopped; false when
  // the thread has no timer.
  bool arm(std::chrono::nanoseconds left) {
    if (!ready()) return false;
    const auto ns = left.count();
    struct itimerspec when{};
    when.it_value.tv_sec = time_t(ns / 1000000000);
    when.it_value.tv_nsec = long(ns % 1000000000);
    when.it_interval.tv_nsec = 2000000;
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    return ::timer_settime(timer_, 0, &when, nullptr) == 0;
  }
  void stop() {
    const struct itimerspec never{};
    ::timer_settime(timer_, 0, &never, nullptr);
  }

private:
  bool ready() {
    const unsigned long now = forks.load(std::memory_order_relaxed);
    if (made_ && fork_ == now) return true;
    static const bool watched = ::pthread_atfork(nullptr, nullptr, countFork) == 0;
    (void)watched;
    struct sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = waitSignal();
    ev._sigev_un._tid = ::gettid();
    made_ = ::timer_create(CLOCK_MONOTONIC, &ev, &timer_) == 0;
    fork_ = now;
    return made_;
  }
  timer_t timer_{};
  bool made_ = false;
  unsigned long fork_ = 0;
};

// Waits in the kernel until the range is free (so the lock is granted the moment
// its holder lets go) or the deadline passes. The thread's timer interrupts the
// wait; it repeats until it is stopped, so a signal that arrives just before the
// wait begins cannot leave the thread blocked.
bool waitForLock(int fd, short type, std::uint64_t start, std::uint64_t length,
                 std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  auto left = deadline - steady_clock::now();
  if (left <= steady_clock::duration::zero()) return false;
  thread_local WaitTimer timer;
  const int sig = waitSignal();
  sigset_t wake, before;
  sigemptyset(&wake);
  sigaddset(&wake, sig);
  // Unblocked for the wait; blocked again after it only where it was before.
  ::pthread_sigmask(SIG_UNBLOCK, &wake, &before);
  const bool blocked = sigismember(&before, sig) == 1;
  if (!timer.arm(duration_cast<nanoseconds>(left))) {
    if (blocked) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return false;
  }

  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(start);
  fl.l_len = off_t(length);
  bool granted = false;
  for (;;) {
    ++lockCallsSoFar;
    if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
      granted = true;
      break;
    }
    if (errno != EINTR || steady_clock::now() >= deadline) break;
  }
  timer.stop();
  if (blocked) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return granted;
}

// How long a refused request keeps trying before it sleeps in the kernel. A
// save holds its table's locks for some tens of microseconds; a sleeping
// waiter runs again only when the system wakes it after the holder let go,
// which on a busy machine takes longer than the hold itself, and every save of
// two users at work would pay it. Each try first yields the processor, so that
// a holder waiting for one runs before it.
constexpr std::chrono::microseconds kTriesBeforeSleep{50};

// The rest of a request refused at first, out of line: most are granted at once.
[[gnu::noinline]] bool waitAfterRefusal(int fd, short type, std::uint64_t start, std::uint64_t length,
                                        Deadline& deadline) {
  if (errno != EAGAIN && errno != EACCES) return false;
  if (!deadline.mayWait()) return false;
  // Refused at first: the request waited, however soon it is granted (a reader
  // of a record reads it again when its lock waited, klvnav.cpp).
  ++waitsSoFar;
  const auto end = deadline.at();
  const auto triesEnd = std::min(end, std::chrono::steady_clock::now() + kTriesBeforeSleep);
  do {
    ::sched_yield();
    if (setLock(fd, type, start, length)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
  } while (std::chrono::steady_clock::now() < triesEnd);
  return waitForLock(fd, type, start, length, end);
}

// Takes the range at once, or waits for it until the deadline while another
// descriptor holds a conflicting lock.
[[gnu::always_inline]] inline bool setLockWaiting(int fd, short type, std::uint64_t start, std::uint64_t length, Deadline& deadline) {
  return setLock(fd, type, start, length) || waitAfterRefusal(fd, type, start, length, deadline);
}

// Sets the descriptor's locks on [start, end) to what the held locks ask for:
// exclusive where any exclusive lock covers a byte, shared where only shared ones
// do, none elsewhere. Used when locks are given up, so it never has to wait.
bool applyHeld(const ThreadLocks& t, std::uint64_t start, std::uint64_t end) {
  const int fd = t.fd;
  const std::vector<HeldLock>& held = t.held;
  std::vector<std::uint64_t> cuts{start, end};
  for (const HeldLock& h : held) {
    std::uint64_t hs = h.start, he = h.start + h.length;
    if (hs > start && hs < end) cuts.push_back(hs);
    if (he > start && he < end) cuts.push_back(he);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  bool ok = true;
  size_t i = 0;
  while (i + 1 < cuts.size()) {
    auto typeAt = [&](std::uint64_t pos) {
      short type = F_UNLCK;
      for (const HeldLock& h : held) {
        if (pos < h.start || pos >= h.start + h.length) continue;
        if (h.mode == KLVFile::exclusiveLock) return exclusiveType(t);
        type = F_RDLCK;
      }
      return type;
    };
    short type = typeAt(cuts[i]);
    size_t j = i + 1;
    while (j + 1 < cuts.size() && typeAt(cuts[j]) == type) ++j;
    if (!setLock(fd, type, cuts[i], cuts[j] - cuts[i])) ok = false;
    i = j;
  }
  return ok;
}

// Searched from the lock taken last: a save gives its locks back in the
// reverse order of their taking. Entries of one range and mode stand for each
// other, so which of them is found changes nothing.
HeldLock* findHeld(ThreadLocks& t, std::uint64_t start, std::uint64_t length, int preferMode) {
  HeldLock* any = nullptr;
  for (size_t i = t.held.size(); i-- > 0;) {
    HeldLock& h = t.held[i];
    if (h.start != start || h.length != length) continue;
    if (h.mode == preferMode) return &h;
    if (!any) any = &h;
  }
  return any;
}

// A lock the thread now holds. Growing the list is rare: out of line, it does
// not make every request save the registers that growing needs.
[[gnu::noinline]] void HoldGrowing(std::vector<HeldLock>& held, const HeldLock& h) { held.push_back(h); }
inline void Hold(std::vector<HeldLock>& held, const HeldLock& h) {
  if (held.size() == held.capacity()) return HoldGrowing(held, h);
  held.push_back(h);
}

// Shared over the parts the thread does not hold exclusively.
[[gnu::noinline]] bool acquireShared(ThreadLocks& t, std::uint64_t start, std::uint64_t length, Deadline& deadline) {
  const std::uint64_t end = start + length;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> own;
  for (const HeldLock& h : t.held)
    if (h.mode == KLVFile::exclusiveLock && h.start < end && h.start + h.length > start)
      own.emplace_back(std::max(h.start, start), std::min(h.start + h.length, end));
  std::sort(own.begin(), own.end());
  std::uint64_t pos = start;
  auto gap = [&](std::uint64_t to) {
    if (to <= pos) return true;
    return setLockWaiting(t.fd, F_RDLCK, pos, to - pos, deadline);
  };
  bool ok = true;
  for (auto& r : own) {
    if (!(ok = gap(r.first))) break;
    pos = std::max(pos, r.second);
  }
  if (ok) ok = gap(end);
  if (!ok) {
    applyHeld(t, start, end);   // give back what this request took
    return false;
  }
  Hold(t.held, {start, length, KLVFile::sharedLock});
  return true;
}

inline bool acquire(ThreadLocks& t, std::uint64_t start, std::uint64_t length, KLVFile::lockModes mode,
                    Deadline& deadline) {
  if (mode != KLVFile::exclusiveLock) return acquireShared(t, start, length, deadline);
  // One call: the platform grants the whole range or changes nothing.
  if (!setLockWaiting(t.fd, exclusiveType(t), start, length, deadline)) return false;
  Hold(t.held, {start, length, mode});
  return true;
}

// Unlocks of ranges the thread does not hold release nothing; the platform call
// is made all the same and only its failure counts as a refusal.
[[gnu::noinline]] bool releaseListed(ThreadLocks& t, std::uint64_t start, std::uint64_t length,
                                     KLVFile::lockModes mode) {
  // Mostly the lock taken last, or the only one.
  if (HeldLock* h = findHeld(t, start, length, mode)) {
    if (h == &t.held.back()) t.held.pop_back();
    else t.held.erase(t.held.begin() + (h - t.held.data()));
  }
  // Nothing else held over the range, as after most saves: it is simply let go.
  if (t.held.empty()) return unlockLast(t, start, length);
  const std::uint64_t end = start + length;
  const bool alone = std::none_of(t.held.begin(), t.held.end(),
                                  [&](const HeldLock& h) { return h.start < end && h.start + h.length > start; });
  if (alone) return setLock(t.fd, F_UNLCK, start, length);
  return applyHeld(t, start, end);
}

[[gnu::noinline]] bool changeListed(ThreadLocks& t, std::uint64_t start, std::uint64_t length,
                                    KLVFile::lockModes mode, Deadline& deadline) {
  int other = mode == KLVFile::exclusiveLock ? KLVFile::sharedLock : KLVFile::exclusiveLock;
  HeldLock* h = findHeld(t, start, length, other);
  if (!h) return acquire(t, start, length, mode, deadline);   // nothing to change: take it
  if (h->mode == mode) return true;
  if (mode == KLVFile::exclusiveLock) {
    // The platform changes a lock in one step: on a refusal the shared lock stays.
    if (!setLockWaiting(t.fd, exclusiveType(t), start, length, deadline)) return false;
    h->mode = mode;
    return true;
  }
  h->mode = mode;
  // Nothing else held over the range, as after most saves: shared in one call.
  const std::uint64_t end = start + length;
  const bool alone = std::none_of(t.held.begin(), t.held.end(), [&](const HeldLock& other) {
    return &other != h && other.start < end && other.start + other.length > start;
  });
  if (alone) return setLock(t.fd, F_RDLCK, start, length);
  return applyHeld(t, start, end);
}

// A save's and a use's requests: the range is the only lock the thread holds
// of the file (its slot), and nothing else needs sorting out. In line; the
// rest as above.
[[gnu::always_inline]] inline bool release(ThreadLocks& t, std::uint64_t start, std::uint64_t length,
                                           KLVFile::lockModes mode) {
  if (t.held.size() == 1 && t.held.front().start == start && t.held.front().length == length) {
    t.held.pop_back();
    return unlockLast(t, start, length);
  }
  return releaseListed(t, start, length, mode);
}

[[gnu::always_inline]] inline bool change(ThreadLocks& t, std::uint64_t start, std::uint64_t length,
                                          KLVFile::lockModes mode, Deadline& deadline) {
  if (t.held.size() == 1 && t.held.front().start == start && t.held.front().length == length) {
    HeldLock& h = t.held.front();
    if (h.mode == mode) return true;
    if (mode == KLVFile::exclusiveLock) {
      // The platform changes a lock in one step: on a refusal the shared lock stays.
      if (!setLockWaiting(t.fd, exclusiveType(t), start, length, deadline)) return false;
      h.mode = mode;
      return true;
    }
    h.mode = mode;
    return setLock(t.fd, F_RDLCK, start, length);
  }
  return changeListed(t, start, length, mode, deadline);
}

}  // namespace

struct KLVFileLocks {
  std::mutex mutex;
  std::unordered_map<unsigned long, ThreadLocks> threads;
  // Names this object among all there ever were, and counts the times entries
  // were dropped: a thread's remembered entry holds while both are as it saw them.
  const std::uint64_t serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
  std::atomic<std::uint64_t> drops{0};
  static std::atomic<std::uint64_t> nextSerial;
};
std::atomic<std::uint64_t> KLVFileLocks::nextSerial{1};

namespace {

// The calling thread's entries of the files it locked, so that a save's locks
// and unlocks find theirs without the file's mutex: each in the place its
// file's serial gives, looked at alone (a table's files, opened one after the
// other, have places of their own). An entry is dropped only by closeAll,
// which counts it; entries are node-stable, and touched only by their own
// thread.
struct RecentEntry {
  const KLVFileLocks* locks = nullptr;
  std::uint64_t serial = 0;
  std::uint64_t drops = 0;
  ThreadLocks* entry = nullptr;
};
constexpr size_t kRecentEntries = 32;
thread_local RecentEntry recentEntries[kRecentEntries];

[[gnu::always_inline]] inline ThreadLocks* RecentEntryOf(const KLVFileLocks* locks) {
  const std::uint64_t serial = locks->serial;
  const RecentEntry& r = recentEntries[serial % kRecentEntries];
  if (r.locks == locks && r.serial == serial && r.drops == locks->drops.load(std::memory_order_acquire))
    return r.entry;
  return nullptr;
}

void RememberEntry(const KLVFileLocks* locks, std::uint64_t drops, ThreadLocks* entry) {
  recentEntries[locks->serial % kRecentEntries] = {locks, locks->serial, drops, entry};
}

void closeAll(KLVFileLocks* locks, unsigned long onlyThread, bool all) {
  std::lock_guard<std::mutex> g(locks->mutex);
  locks->drops.fetch_add(1, std::memory_order_acq_rel);
  for (auto it = locks->threads.begin(); it != locks->threads.end();) {
    if (all || it->first == onlyThread) {
      if (it->second.fd >= 0) ::close(it->second.fd);
      it = locks->threads.erase(it);
    } else {
      ++it;
    }
  }
}

void dropThreadEverywhere(unsigned long threadId) {
  std::lock_guard<std::mutex> g(registryMutex());
  for (KLVFile* f : registry()) closeAll(KLVFileAccess::locksOf(f), threadId, false);
}

}  // namespace

// The lock descriptors come with the first open: a table makes an object for
// each of its index slots, and most of them are never opened.
KLVFile::KLVFile() = default;

KLVFile::~KLVFile() {
  KLVFileAccess::forgetFile(this);
  delete blocks_;
}

KLVFileLocks* KLVFileAccess::locksOf(KLVFile* file) { return file->locks_; }

void KLVFileAccess::prepareLocks(KLVFile* file) {
  if (file->locks_) return;
  file->locks_ = new KLVFileLocks;
  std::lock_guard<std::mutex> g(registryMutex());
  registry().insert(file);
}

void KLVFileAccess::forgetFile(KLVFile* file) {
  KLVLockOrderState::forget(file);
  if (!file->locks_) return;   // never opened: nothing registered, no locks
  {
    std::lock_guard<std::mutex> g(registryMutex());
    registry().erase(file);
  }
  // Nobody can unlock through this object any more; its locks go with it.
  closeAll(file->locks_, 0, true);
  delete file->locks_;
  file->locks_ = nullptr;
}

void KLVFileAccess::dropAllLocks(KLVFile* file) {
  if (file->locks_) closeAll(file->locks_, 0, true);
}

namespace {

// The calling thread's descriptor of the file, made on its first lock of it
// (out of line, as it is made once); null when none can be opened.
[[gnu::noinline]] ThreadLocks* MakeThreadLocks(KLVFile* file) {
  KLVFileLocks* locks = KLVFileAccess::locksOf(file);
  watchThreadExit();
  static const bool forksWatched = ::pthread_atfork(nullptr, countDescriptorFork, countDescriptorFork) == 0;
  std::lock_guard<std::mutex> g(locks->mutex);
  ThreadLocks& mine = locks->threads[IThread::currentId()];
  if (mine.fd < 0) {
    // Without the fork count every unlock names its own range.
    mine.forksAtOpen = descriptorForks.load(std::memory_order_relaxed) + (forksWatched ? 0 : 1);
    const bool writes =
        file->openMode != KLVFile::openRead && file->openMode != KLVFile::openSharedRead && !file->isReadOnly();
    if (writes) mine.fd = KLVFileAccess::openAgain(file, O_RDWR);
    mine.readsOnly = mine.fd < 0;
    if (mine.readsOnly) mine.fd = KLVFileAccess::openAgain(file, O_RDONLY);
  }
  if (mine.fd < 0) return nullptr;
  // Entries are node-stable and touched only by their own thread.
  RememberEntry(locks, locks->drops.load(std::memory_order_relaxed), &mine);
  return &mine;
}

inline ThreadLocks* ThreadLocksOf(KLVFile* file) {
  ThreadLocks* t = RecentEntryOf(KLVFileAccess::locksOf(file));
  return t ? t : MakeThreadLocks(file);
}

// setFileLocks of an open file, with whether the request may wait (false:
// only tried) given by the caller, not by the thread's flag.
[[gnu::always_inline]] inline int OpenFileLocks(KLVFile* file, unsigned long offset, unsigned long length,
                                                KLVFile::lockModes mode, KLVFile::lockBlockCommands command, int tries,
                                                bool mayWait) {
  if (length == 0) return RC_OK;   // an empty range locks nothing
  bool ok = false;
  if (ThreadLocks* t = ThreadLocksOf(file)) {
    Deadline deadline(tries, mayWait);
    switch (command) {
      case KLVFile::lockCommand: ok = acquire(*t, offset, length, mode, deadline); break;
      case KLVFile::unlockCommand: ok = release(*t, offset, length, mode); break;
      case KLVFile::changeCommand: ok = change(*t, offset, length, mode, deadline); break;
    }
  }
  if (ok) return RC_OK;
  if (command == KLVFile::unlockCommand) KLVFileInternal::unlockRefused();
  return RC_LOCK_REFUSED;
}

// The same for a file that may be closed.
[[gnu::always_inline]] inline int FileLocks(KLVFile* file, unsigned long offset, unsigned long length,
                                            KLVFile::lockModes mode, KLVFile::lockBlockCommands command, int tries,
                                            bool mayWait) {
  if (file->isOpen) return OpenFileLocks(file, offset, length, mode, command, tries, mayWait);
  // Closing dropped every lock of the file: an unlock has nothing left to release.
  if (length == 0 || command == KLVFile::unlockCommand) return RC_OK;
  return RC_LOCK_REFUSED;
}

}  // namespace

int KLVFileAccess::setFileLocks(KLVFile* file, unsigned long offset, unsigned long length, KLVFile::lockModes mode,
                                KLVFile::lockBlockCommands command, int tries) {
  return FileLocks(file, offset, length, mode, command, tries, !onlyTry);
}

int KLVFileAccess::tryFileLocks(KLVFile* file, unsigned long offset, unsigned long length, KLVFile::lockModes mode) {
  OnlyTry quick(true);
  return setFileLocks(file, offset, length, mode, KLVFile::lockCommand, 0);
}

void KLVFileInternal::unlockRefused() {
  KLVMsg::userMsg("Unable to unlock a file block. The program will abort.",
                  KLVPrompt::okButton | KLVPrompt::errorIcon | KLVPrompt::moveable, nullptr);
  // The lock state can no longer be trusted: the program's layer ends it.
  KLVPrompt::endProgram(1);
}

namespace {
// What a whole-file lock, unlock or change granted changes in the thread's
// lists (KLVFileAccess::updateFileLockList, KLVLockOrderState::noteWholeFile),
// in line where lockBlock grants one: a save takes and lets go several.
// listed: whether the handle is listed already (HandleListed), when add.
[[gnu::always_inline]] inline void NoteHandle(const KLVFile* file, bool add, bool listed);
[[gnu::always_inline]] inline void NoteOrdered(const KLVFile* file, int command);
}  // namespace

namespace {
[[gnu::always_inline]] inline bool HandleListed(const KLVFile* file);
}  // namespace

// What the quick road of lockBlock leaves: a request at the file's end, one
// through the lock file, one that the lock order makes only try first, and a
// refusal (first) the user is asked about. Out of line, so that the requests
// granted at once do not set up what these need.
int KLVFileAccess::lockBlockAsking(KLVFile* file, unsigned long offset, unsigned long length, KLVFile::lockModes mode,
                                   unsigned long* actualOffset, KLVFile::lockBlockCommands command, int ask,
                                   unsigned long requested, int first) {
  using F = KLVFile;
  auto resolveEnd = [&] {
    IResourceLock guard(file->positionLock);
    // The size kept under the file's change counter where it is known.
    long long end = file->isOpen ? file->sizeOnDisk() : -1;
    offset = end < 0 ? 0 : static_cast<unsigned long>(end);
    if (actualOffset) *actualOffset = offset;
  };
  if (requested == KLVFILE_END) {
    resolveEnd();
    if (!file->isOpen || !(file->openMode >= F::openSharedRead && file->openMode <= F::openSharedCreate))
      return RC_OK;
  }
  const bool platformOnly = !KLVFileInternal::useLockFile();
  auto platform = [&](F::lockBlockCommands cmd) {
    return !platformOnly ? lockBlockWithLockFile(file, offset, length, mode, cmd, requested)
                         : setFileLocks(file, offset, length, mode, cmd, 0);
  };
  // The lock order: a thread that holds a lock at or after this one's place
  // first only tries; refused, it gives up what it may give up, and waits only
  // when nothing at or after this place is left.
  auto carryOut = [&](F::lockBlockCommands cmd) {
    if (cmd == F::unlockCommand || file->lockOrder == KLVLockOrder::none || !KLVLockOrderState::holdsAtOrAfter(file))
      return platform(cmd);
    int rc;
    {
      OnlyTry quick(true);
      rc = platform(cmd);
    }
    if (rc != RC_LOCK_REFUSED) return rc;
    KLVLockOrderState::yieldAtOrAfter(file);
    return KLVLockOrderState::holdsAtOrAfter(file) ? rc : platform(cmd);
  };
  // Files outside the order wait as ever, also inside a request that may only try.
  OnlyTry plain(file->lockOrder == KLVLockOrder::none ? false : onlyTry);

  for (;;) {
    int rc = first >= 0 ? std::exchange(first, -1) : carryOut(command);
    if (rc == RC_OK && requested == KLVFILE_END && command == F::lockCommand) {
      // Another user appended while this lock waited: the range is no longer the
      // end, and writing there would overwrite that user's block. Lock the new end.
      unsigned long lockedAt = offset;
      resolveEnd();
      if (offset != lockedAt) {
        std::swap(offset, lockedAt);
        carryOut(F::unlockCommand);
        offset = lockedAt;
        continue;
      }
    }
    if (rc == RC_LOCK_REFUSED && ask) {
      int answer = KLVMsg::userMsg("Unable to load record.  Another process has it in use.",
                                   KLVPrompt::abortRetryIgnoreButton | KLVPrompt::noIcon | KLVPrompt::moveable,
                                   nullptr);
      if (answer == KLVPrompt::retry) {
        if (requested == KLVFILE_END) resolveEnd();
        continue;
      }
      if (answer == KLVPrompt::abort) {
        KLVPrompt::endProgram(1);
        return rc;
      }
    }
    return rc > 0 ? rc : RC_OK;
  }
}

// lockBlock's road, in line where it is taken: lockBlock's own, and the
// requests of several whole files at once, which ask once for all of them
// whether the lock file is used (lockFile).
[[gnu::always_inline]] inline int KLVFileAccess::lockBlockOf(KLVFile* self, unsigned long offset,
                                                             unsigned long length, KLVFile::lockModes mode,
                                                             unsigned long* actualOffset,
                                                             KLVFile::lockBlockCommands command, int ask,
                                                             bool lockFile) {
  using F = KLVFile;
  KLVFileInternal::takeThreadStep();
  // At the file's end: resolved there (no whole-file lock is one).
  if (offset == KLVFILE_END)
    return KLVFileAccess::lockBlockAsking(self, offset, length, mode, actualOffset, command, ask, offset, -1);
  if (actualOffset) *actualOffset = offset;
  if (!self->isOpen || !(self->openMode >= F::openSharedRead && self->openMode <= F::openSharedCreate)) return RC_OK;

  const unsigned long requested = offset;
  const bool whole = requested == KLVFILE_ALL;
  // Whether the thread held the whole file before this request: asked once,
  // for the check of the kept blocks and for the list of the thread's handles.
  bool listed = false;
  if (whole) {
    offset = 0;
    length = 1;
    if (actualOffset) *actualOffset = 0;
    if (command != F::unlockCommand) listed = HandleListed(self);
  }
  // A thread that takes the whole file afresh reads its users' change counter:
  // blocks kept of the file are used under this lock only when nobody changed it.
  const bool checkKept = whole && self->blocks_ && command != F::unlockCommand && !listed;

  // Most requests (a save's and a use's) are on the platform's locks, by a
  // thread that holds nothing at or after the file's place in the order: one
  // request, made at once. Only a refusal the user is asked about goes on, with
  // that request's answer.
  int rc = -1;
  if (!lockFile && (command == F::unlockCommand || self->lockOrder == KLVLockOrder::none ||
                    !KLVLockOrderState::holdsAtOrAfter(self))) {
    // Files outside the order wait as ever, also inside a request that may only try.
    const bool mayWait = self->lockOrder == KLVLockOrder::none || !onlyTry;
    // The whole file's lock byte given as such, so that its checks fold away.
    rc = whole ? OpenFileLocks(self, 0, 1, mode, command, 0, mayWait)
               : OpenFileLocks(self, offset, length, mode, command, 0, mayWait);
    if (rc != RC_OK && !ask) return rc;
  }
  if (rc != RC_OK) {
    rc = KLVFileAccess::lockBlockAsking(self, offset, length, mode, actualOffset, command, ask, requested, rc);
    if (rc != RC_OK) return rc;
  }
  if (whole) {
    NoteHandle(self, command != F::unlockCommand, listed);
    if (self->lockOrder != KLVLockOrder::none) NoteOrdered(self, command);
  }
  // The check finds nothing to do while the blocks are checked, no write of
  // this process raised the counter under a lock since, and the counter holds
  // the value they were checked under: what unlockedVersion tells in a few
  // loads, without the blocks' mutex. Nobody can change the counter now, as
  // this thread's lock keeps every writer out.
  if (checkKept && self->blocks_->unlockedVersion() == 0) self->blocks_->check();
  return RC_OK;
}

int KLVFile::lockBlock(unsigned long offset, unsigned long length, lockModes mode, unsigned long* actualOffset,
                       lockBlockCommands command, int ask) {
  return KLVFileAccess::lockBlockOf(this, offset, length, mode, actualOffset, command, ask,
                                    KLVFileInternal::useLockFile());
}

int KLVFile::lockBlockForUse(unsigned long offset, unsigned long length, bool& shared) {
  shared = false;
  const bool lockFile = KLVFileInternal::useLockFile();
  const int rc = KLVFileAccess::lockBlockOf(this, offset, length, exclusiveLock, nullptr, lockCommand, 0, lockFile);
  if (rc != RC_OK) return rc;
  // The change on the quick road of lockBlock, with the thread's entry and the
  // lock just taken: the last one it holds of the file.
  if (!lockFile && offset < KLVFILE_ALL && length > 0 && isOpen && openMode >= openSharedRead &&
      openMode <= openSharedCreate) {
    KLVFileInternal::takeThreadStep();
    int first = -1;
    if (isOpen && (lockOrder == KLVLockOrder::none || !KLVLockOrderState::holdsAtOrAfter(this))) {
      ThreadLocks* t = RecentEntryOf(locks_);
      if (t && !t->held.empty() && t->held.back().start == offset && t->held.back().length == length &&
          t->held.back().mode == exclusiveLock) {
        Deadline deadline(0, true);
        if (change(*t, offset, length, sharedLock, deadline)) {
          shared = true;
          return RC_OK;
        }
        first = RC_LOCK_REFUSED;   // asked about, as lockBlock asks
      }
    }
    shared = KLVFileAccess::lockBlockAsking(this, offset, length, sharedLock, nullptr, changeCommand, 1, offset,
                                            first) == RC_OK;
    return RC_OK;
  }
  shared = KLVFileAccess::lockBlockOf(this, offset, length, sharedLock, nullptr, changeCommand, 1, lockFile) == RC_OK;
  return RC_OK;
}

int KLVFile::lockWholeFiles(KLVFile* const* files, unsigned int count, lockModes mode, int ask) {
  const bool lockFile = KLVFileInternal::useLockFile();
  for (unsigned int i = 0; i < count; ++i) {
    if (KLVFileAccess::lockBlockOf(files[i], KLVFILE_ALL, 0, mode, nullptr, lockCommand, ask, lockFile) == RC_OK)
      continue;
    while (i-- > 0) KLVFileAccess::lockBlockOf(files[i], KLVFILE_ALL, 0, mode, nullptr, unlockCommand, 1, lockFile);
    return RC_LOCK_REFUSED;
  }
  return RC_OK;
}

void KLVFile::unlockWholeFiles(KLVFile* const* files, unsigned int count, lockModes mode) {
  const bool lockFile = KLVFileInternal::useLockFile();
  for (unsigned int i = count; i-- > 0;)
    KLVFileAccess::lockBlockOf(files[i], KLVFILE_ALL, 0, mode, nullptr, unlockCommand, 1, lockFile);
}

// ---- the lock order -------------------------------------------------------

namespace {
// The calling thread's whole-file locks on ordered files (one entry a lock: they
// are counted), and the locks it may give up for a moment. The order is kept in
// the entry: a file is never looked at through it.
struct OrderedHold {
  const KLVFile* file;
  int order;
};
struct Yieldable {
  KLVYieldingLock* lock;
  const KLVFile* file;
  int order;
};
struct OrderState {
  std::vector<OrderedHold> held;
  std::vector<Yieldable> yields;
};
// Reached through a plain pointer, as the thread's lists below: every lock
// request asks, and the guard of the construction would be asked each time.
thread_local OrderState* orderStateNow = nullptr;
[[gnu::noinline]] OrderState& makeOrderState() {
  thread_local OrderState s;
  orderStateNow = &s;
  return s;
}
OrderState& orderState() {
  OrderState* s = orderStateNow;
  return s ? *s : makeOrderState();
}
}  // namespace

bool KLVLockOrderState::holdsAtOrAfter(const KLVFile* file) {
  for (const OrderedHold& h : orderState().held)
    if (h.file != file && h.order >= file->lockOrder) return true;
  return false;
}

void KLVLockOrderState::yieldAtOrAfter(const KLVFile* file) {
  std::vector<Yieldable> now = orderState().yields;
  for (const Yieldable& y : now)
    if (y.file != file && y.order >= file->lockOrder) y.lock->giveUp();
}

namespace {
inline void NoteOrdered(const KLVFile* file, int command) {
  std::vector<OrderedHold>& held = orderState().held;
  auto mine = [&](const OrderedHold& h) { return h.file == file; };
  if (command == KLVFile::unlockCommand) {
    // Mostly the one taken last: a save lets go in the reverse order.
    auto it = std::find_if(held.rbegin(), held.rend(), mine);
    if (it != held.rend()) held.erase(std::next(it).base());
  } else if (command == KLVFile::lockCommand || std::none_of(held.begin(), held.end(), mine)) {
    held.push_back({file, file->lockOrder});
  }
}
}  // namespace

void KLVLockOrderState::noteWholeFile(const KLVFile* file, int command) { NoteOrdered(file, command); }

void KLVLockOrderState::forget(const KLVFile* file) {
  std::vector<OrderedHold>& held = orderState().held;
  held.erase(std::remove_if(held.begin(), held.end(), [&](const OrderedHold& h) { return h.file == file; }),
             held.end());
}

void KLVYieldingLock::heldOn(const KLVFile* file) {
  if (registered_) notHeld();
  orderState().yields.push_back({this, file, file->lockOrder});
  registered_ = true;
}

void KLVYieldingLock::notHeld() {
  if (!registered_) return;
  std::vector<Yieldable>& yields = orderState().yields;
  yields.erase(std::remove_if(yields.begin(), yields.end(), [&](const Yieldable& y) { return y.lock == this; }),
               yields.end());
  registered_ = false;
}

// ---- the calling thread's whole-file locks --------------------------------

namespace {
// The handles of the shared files the calling thread holds a whole-file lock on,
// and the files whose reads (and writes, where told) it has covered with a lock
// that keeps every writer out, one entry a cover. Asked on every transfer, so
// kept as plain lists, not as text.
struct Cover {
  const KLVFile* file;
  bool writesToo;
  bool operator==(const Cover&) const = default;
};
struct ThreadHolds {
  std::vector<int> handles;
  std::vector<Cover> covers;
  std::vector<const KLVFile*> unlocked;
};
// Reached through a plain pointer: the thread's first use makes the lists out of
// line, so that the guard of their construction and its call do not make every
// use save registers.
thread_local ThreadHolds* threadHolds = nullptr;
[[gnu::noinline]] ThreadHolds& makeHolds() {
  thread_local ThreadHolds h;
  threadHolds = &h;
  return h;
}
ThreadHolds& holds() {
  ThreadHolds* h = threadHolds;
  return h ? *h : makeHolds();
}

// The lists hold a few entries at most: a plain loop asks less than std::find's
// unrolled one, whose set-up alone costs more than the look.
template <class T>
bool Listed(const std::vector<T>& list, T x) {
  for (T y : list)
    if (y == x) return true;
  return false;
}

// Growing is rare: out of line, it does not make every push save the registers
// that growing needs.
template <class T>
[[gnu::noinline]] void ListGrowing(std::vector<T>& list, T x) {
  list.push_back(x);
}
template <class T>
[[gnu::always_inline]] inline void List(std::vector<T>& list, T x) {
  if (list.size() == list.capacity()) return ListGrowing(list, x);
  list.push_back(x);
}

// Covers end in the order they began, so the last one of the file is mostly the
// list's last entry.
template <class T>
[[gnu::noinline]] void UnlistInside(std::vector<T>& list, T x) {
  auto it = std::find(list.rbegin(), list.rend(), x);
  if (it != list.rend()) list.erase(std::next(it).base());
}
template <class T>
inline void Unlist(std::vector<T>& list, T x) {
  if (!list.empty() && list.back() == x) return list.pop_back();
  UnlistInside(list, x);
}

bool ReadsCovered(const std::vector<Cover>& covers, const KLVFile* file) {
  for (const Cover& c : covers)
    if (c.file == file) return true;
  return false;
}
}  // namespace

int KLVFileAccess::isInFileLockList(KLVFile* file) { return Listed(holds().handles, file->handle) ? 1 : 0; }

int KLVFileAccess::lockedOrUnlocked(const KLVFile* file) {
  const ThreadHolds& h = holds();
  return (Listed(h.handles, file->handle) ? kInLockList : 0) | (Listed(h.unlocked, file) ? kReadsUnlocked : 0);
}

int KLVFileAccess::readsCovered(KLVFile* file) {
  const ThreadHolds& h = holds();
  return ReadsCovered(h.covers, file) || Listed(h.handles, file->handle);
}

unsigned long KLVFile::threadLockWaits() { return waitsSoFar; }

int KLVFileAccess::readsUnlocked(const KLVFile* file) { return Listed(holds().unlocked, file); }

KLVFileUnlockedReads::KLVFileUnlockedReads(KLVFile* file) : file_(file) {
  if (file_) List<const KLVFile*>(holds().unlocked, file_);
}

KLVFileUnlockedReads::~KLVFileUnlockedReads() {
  if (file_) Unlist<const KLVFile*>(holds().unlocked, file_);
}

int KLVFile::holdsWholeFileLock() { return KLVFileAccess::isInFileLockList(this); }

// A handle is listed once. The whole-file locks of a save are let go in the
// reverse order of their taking, so the one let go is mostly the last listed.
namespace {
inline bool HandleListed(const KLVFile* file) { return Listed(holds().handles, file->handle); }

inline void NoteHandle(const KLVFile* file, bool add, bool listed) {
  std::vector<int>& list = holds().handles;
  const int handle = file->handle;
  if (add) {
    if (!listed) List(list, handle);
  } else if (!list.empty() && list.back() == handle) {
    list.pop_back();
  } else if (auto it = std::find(list.begin(), list.end(), handle); it != list.end()) {
    list.erase(it);
  }
}
}  // namespace

void KLVFileAccess::updateFileLockList(KLVFile* file, int add) { NoteHandle(file, add != 0, add && HandleListed(file)); }

void KLVFile::clearThreadFileLockList() { holds().handles.clear(); }

int KLVFileAccess::writesCovered(KLVFile* file) { return Listed(holds().covers, Cover{file, true}); }

int KLVFileAccess::writesNeedNoRangeLock(KLVFile* file) {
  const ThreadHolds& h = holds();
  return Listed(h.handles, file->handle) || Listed(h.covers, Cover{file, true});
}

KLVFileReadCover::KLVFileReadCover(KLVFile* file, bool writesToo) : file_(file), writesToo_(writesToo) {
  if (!file_) return;
  ThreadHolds& h = holds();
  List(h.covers, Cover{file_, writesToo_});
}

KLVFileReadCover::~KLVFileReadCover() {
  if (!file_) return;
  ThreadHolds& h = holds();
  Unlist(h.covers, Cover{file_, writesToo_});
}

thread_local void (*KLVFileInternal::threadStep)() = nullptr;

void KLVFileSteps::setThreadStep(void (*step)()) { KLVFileInternal::threadStep = step; }

unsigned long KLVFileTesting::threadLockCalls() { return lockCallsSoFar; }

void KLVFileTesting::setLockWaits(unsigned long attemptMs, unsigned long slotTryMs) {
  attemptWaitMs = attemptMs ? attemptMs : 5000;
  slotTryWaitMs = slotTryMs ? slotTryMs : 1000;
}
