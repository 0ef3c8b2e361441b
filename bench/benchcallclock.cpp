// The benchmark's own file calls, each passing the call on to the C library's,
// so that a clock running on the calling thread can add the call's time. They
// stand for the C library's in this program alone: the engine's libraries and
// SQLite's call them through their dynamic links.
#include "benchcallclock.h"
#include <dlfcn.h>
#include <sys/types.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif
#include <cstdarg>
#include <cstdlib>

namespace {

// Processor ticks: cheaper to read than the clock (a call of a few hundred
// nanoseconds would pay for two readings of it), turned into time by the
// ticks and the time that pass over the clock's life.
thread_local bool tRunning = false;
thread_local unsigned long long tTicks = 0;

unsigned long long Ticks() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

template <class F>
F Real(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) std::abort();
  return reinterpret_cast<F>(f);
}

template <class F, class... Args>
auto Timed(F real, Args... args) {
  if (!tRunning) return real(args...);
  const unsigned long long t0 = Ticks();
  auto result = real(args...);
  tTicks += Ticks() - t0;
  return result;
}

using FcntlCall = int (*)(int, int, ...);
using ReadCall = ssize_t (*)(int, void*, size_t, off_t);
using WriteCall = ssize_t (*)(int, const void*, size_t, off_t);
using SyncCall = int (*)(int);

// The third argument taken as the C library takes it: an int or a pointer alike.
int TimedFcntl(FcntlCall real, int fd, int cmd, va_list ap) {
  void* arg = va_arg(ap, void*);
  return Timed(real, fd, cmd, arg);
}

}  // namespace

extern "C" {

int fcntl(int fd, int cmd, ...) {
  static const FcntlCall real = Real<FcntlCall>("fcntl");
  va_list ap;
  va_start(ap, cmd);
  const int result = TimedFcntl(real, fd, cmd, ap);
  va_end(ap);
  return result;
}

int fcntl64(int fd, int cmd, ...) {
  static const FcntlCall real = Real<FcntlCall>("fcntl64");
  va_list ap;
  va_start(ap, cmd);
  const int result = TimedFcntl(real, fd, cmd, ap);
  va_end(ap);
  return result;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static const ReadCall real = Real<ReadCall>("pread");
  return Timed(real, fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  static const ReadCall real = Real<ReadCall>("pread64");
  return Timed(real, fd, buffer, size, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  static const WriteCall real = Real<WriteCall>("pwrite");
  return Timed(real, fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
  static const WriteCall real = Real<WriteCall>("pwrite64");
  return Timed(real, fd, buffer, size, offset);
}

int fdatasync(int fd) {
  static const SyncCall real = Real<SyncCall>("fdatasync");
  return Timed(real, fd);
}

int fsync(int fd) {
  static const SyncCall real = Real<SyncCall>("fsync");
  return Timed(real, fd);
}

}  // extern "C"

CallClock::CallClock() : from_(tTicks), startTicks_(Ticks()), start_(std::chrono::steady_clock::now()) {
  tRunning = true;
}

CallClock::~CallClock() { tRunning = false; }

double CallClock::seconds() const {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const unsigned long long ticks = Ticks() - startTicks_;
  return ticks ? double(tTicks - from_) * elapsed / double(ticks) : 0;
}
