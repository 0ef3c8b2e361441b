// KLVBackgroundThread: the library's worker thread. Its body tests stopRequested
// at suitable points and ends when it is set; a waiter keeps its own thread's
// messages flowing while it waits.
#pragma once
#include <atomic>
#include <functional>
#include <memory>

class IThread;

class KLVBackgroundThread {
public:
  KLVBackgroundThread();
  // Asks a running body to stop and waits for it (dispatching messages).
  virtual ~KLVBackgroundThread();
  KLVBackgroundThread(const KLVBackgroundThread&) = delete;
  KLVBackgroundThread& operator=(const KLVBackgroundThread&) = delete;

  // Waits for an earlier run, then runs body on a new thread. When the body
  // ends, whichever way, the thread gives back its lock-file user slot before
  // it counts as ended.
  void start(std::function<void()> body);
  // When started: with stop non-zero asks the body to stop; then dispatches the
  // calling thread's messages until the body has ended (or the program quits);
  // then clears the stop request.
  KLVBackgroundThread& waitFor(int stop);
  bool isStarted() const;   // started and its body has not ended

  std::atomic<int> running{0};
  std::atomic<int> stopRequested{0};

private:
  std::unique_ptr<IThread> thread_;
};

// First call of a thread body: marks the thread running and gives it fresh lock
// state (no lock-file slot yet, no shared or file locks).
void initLockThreadVariables(KLVBackgroundThread* thread);
