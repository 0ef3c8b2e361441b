// IApplication: the process's window-system application and its main thread.
// Windows live on the main thread; other threads reach it by posting or by a
// blocking call, which the main thread runs while it dispatches messages.
#pragma once
#include <functional>
#include "istring.h"

class IApplication {
public:
  // Creates the window-system application on the calling thread, which becomes
  // the main thread. Safe to call more than once.
  static void initialize(int& argc, char** argv);
  static bool isInitialized();

  static void run();          // the message loop, until quit()
  static void quit();
  // True once quit() was called and until run() starts again: loops that wait
  // while dispatching stop then.
  static bool isQuitRequested();
  static void processMsgs();  // dispatch what is pending (main thread only)
  // Dispatch what is pending but the user's input, which waits (main thread
  // only): a window shown while a long job runs on this thread draws, and
  // nothing the user does reaches the windows the job works behind.
  static void processMsgsButInput();
  // Dispatch, waiting up to maxMilliseconds for something to arrive (main thread).
  static void waitAndProcessMsgs(unsigned long maxMilliseconds);

  // Run fn on the main thread and wait for it. On the main thread (or without an
  // application) fn runs at once. The caller must hold no lock the main thread needs.
  static void runOnMainThread(const std::function<void()>& fn);
  // Queue fn for the main thread and return at once.
  static void postToMainThread(std::function<void()> fn);

  static void setName(const IString& name);   // the application name in titles
  static IString name();
};
