// The time the calling thread spends inside its file calls (locks, reads,
// writes, flushes) while a CallClock lives, timed where they run. A call costs
// more inside an operation than in a loop of its own: the operation's code
// leaves the kernel's data cold, and a write or read at random in a large file
// finds its page anew. Beside the loops' figures it shows what the calls take
// of the operation itself.
#pragma once
#include <chrono>

class CallClock {
public:
  CallClock();
  ~CallClock();
  CallClock(const CallClock&) = delete;
  CallClock& operator=(const CallClock&) = delete;
  // The time inside the calls since the clock was made.
  double seconds() const;

private:
  unsigned long long from_, startTicks_;
  std::chrono::steady_clock::time_point start_;
};
