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

  // SIGTERM, SIGINT and SIGHUP (a log-out, a shut-down, kill) end the program as
  // its user would: from then on endSignalled() is true on every thread (work
  // under way ends at its next step), the modal runs that wait for the user
  // are left as the user would leave them (innermost first: a box answered No,
  // Cancel or Ignore, a dialog sent its Esc), and end runs on the main thread
  // once the message loop runs at its outermost level.
  // The handler only notes the signal (iendsignals.cpp). A null end puts the
  // signals' earlier handling back, once the loop is over.
  static void endOnSignals(std::function<void()> end);
  static bool endSignalled();
  // Called inside the signal's handler, on whichever thread it lands, after
  // the signal is noted: for work that polls nothing of ours (an interpreter
  // running a loop of its own), which it may only wake by async-signal-safe
  // means (pthread_kill). Null: none.
  static void setEndSignalNotice(void (*told)());
  // The handlers of those signals put back as endOnSignals set them (after a
  // library that sets its own); false when it was not called.
  static bool restoreEndSignals();

  static void setName(const IString& name);   // the application name in titles
  static IString name();
};
