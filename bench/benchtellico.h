// KDE's Tellico, a collection manager apart from this project, as the peer of
// the books import: it loads the same books from its own XML file, asked
// through its D-Bus interface. It runs on a display and a session bus of its
// own, with a home of its own so that no user's settings are read or changed;
// every process it needs is started and stopped here by its process id.
#pragma once
#include <string>
#include <sys/types.h>
#include "benchroads.h"

// What the peer lacks ("tellico not installed"), empty when it can run.
std::string TellicoMissing();

class TellicoPeer {
public:
  // A private folder, display and session bus; throws std::runtime_error
  // when one cannot be started.
  TellicoPeer();
  ~TellicoPeer();
  TellicoPeer(const TellicoPeer&) = delete;
  TellicoPeer& operator=(const TellicoPeer&) = delete;

  // The folder the peer's files may go to.
  const std::string& folder() const { return folder_; }

  // A fresh Tellico replaces its empty collection by the file's: the time of
  // the D-Bus call to its return, less that of an empty call, and Tellico's
  // CPU time for it. Throws std::runtime_error unless Tellico then holds the
  // n books of MakeBenchBook.
  Figure load(const std::string& file, int n);

private:
  void shutDown();

  std::string folder_, display_, bus_;
  pid_t xvfb_ = -1, bus_pid_ = -1;
  int display_fd_ = -1;
};
