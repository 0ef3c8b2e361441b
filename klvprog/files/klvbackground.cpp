// The library's worker thread.
#include "klvbackground.h"

#include <chrono>
#include <thread>
#include "iapp.h"
#include "ithread.h"
#include "klvfile.h"

namespace {
// Gives back the lock-file user slot of the thread it lives on when it goes,
// however the body left. A slot the body gave back itself is not given back
// again: its thread number is 0 by then.
struct LockFileSlotHolder {
  LockFileSlotHolder() = default;
  LockFileSlotHolder(const LockFileSlotHolder&) = delete;
  LockFileSlotHolder& operator=(const LockFileSlotHolder&) = delete;
  ~LockFileSlotHolder() { KLVFile::releaseSharedLockFileThreadNumber(); }
};
}  // namespace

KLVBackgroundThread::KLVBackgroundThread() = default;

KLVBackgroundThread::~KLVBackgroundThread() {
  waitFor(1);
  // A body that ended may still be on its way out of the thread; one that
  // runs on is asked to stop. While the program quits it may still wait for
  // the main thread (a message box): the main thread keeps its messages going
  // until the body ends, and only then joins.
  stopRequested = 1;
  if (!thread_) return;
  if (IThread::isMainThread())
    while (running && isStarted()) IApplication::waitAndProcessMsgs(50);
  thread_->join();
}

void KLVBackgroundThread::start(std::function<void()> body) {
  waitFor(0);
  if (thread_) thread_->join();
  stopRequested = 0;
  // Running from here on, so that a waiter right after the start waits for the
  // body even before the body has marked itself running.
  running = 1;
  thread_ = std::make_unique<IThread>([this, body = std::move(body)] {
    auto ended = [this] {
      running = 0;
      // Wake a waiter that sleeps in the main thread's message loop.
      IApplication::postToMainThread([] {});
    };
    try {
      LockFileSlotHolder slot;
      body();
    } catch (...) {
      // Caught only so that the slot goes back and waiters are let go before
      // the escaping exception ends the program, as it would have.
      ended();
      throw;
    }
    ended();
  });
}

bool KLVBackgroundThread::isStarted() const { return thread_ && thread_->isRunning(); }

KLVBackgroundThread& KLVBackgroundThread::waitFor(int stop) {
  if (!thread_) return *this;
  if (stop) stopRequested = 1;
  bool onMain = IThread::isMainThread();
  while (isStarted() && running && !IApplication::isQuitRequested()) {
    if (onMain) IApplication::waitAndProcessMsgs(50);
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A body that has ended is on its way out of its thread: let it go. One
  // still running (the wait ended because the program quits) keeps its stop
  // request, or it would never end and its join would hang.
  if (!running) {
    thread_->join();
    stopRequested = 0;
  }
  return *this;
}

void initLockThreadVariables(KLVBackgroundThread* thread) {
  if (thread) thread->running = 1;
  IThread::setVariable("ThreadNumber", "0");
  IThread::setVariable("SharedLockList", "");
  KLVFile::clearThreadFileLockList();
}
