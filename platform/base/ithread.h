// IThread: the current thread's identity and its variables by name. Each thread
// keeps its own set (the lock layer keeps its per-thread lock state here).
#pragma once
#include <functional>
#include <memory>
#include "istring.h"

class IThread {
public:
  // A small number unique to each thread of the process, 1 for the first one asked.
  static unsigned long currentId();
  static bool isMainThread();       // the thread that first initialised the layer
  static void markMainThread();     // called once by the application object

  // Named text variables of the calling thread.
  static IString variable(const IString& key);
  static void setVariable(const IString& key, const IString& value);

  // Functions run when the calling thread ends (in reverse order of registration).
  static void atThreadExit(std::function<void()> fn);

  // Start a thread running fn; the returned object joins it when asked or on destruction.
  explicit IThread(std::function<void()> fn);
  IThread(const IThread&) = delete;
  IThread& operator=(const IThread&) = delete;
  ~IThread();
  void join();
  bool isRunning() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
