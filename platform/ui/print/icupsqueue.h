// What the CUPS scheduler says of a queue that the window system's printer
// does not: whether it takes jobs, whether it is stopped, whether it prints
// copies, and how the last job sent on this thread fared.
#pragma once
#include "istring.h"

namespace ICupsQueue {
struct State {
  bool known = false;       // the scheduler knows the queue
  bool accepting = true;    // takes new jobs
  bool stopped = false;     // holds its jobs until it is started again
  bool copies = false;      // prints several copies of a job
};
State state(const IString& queue);
// Whether the scheduler that CUPS is set to ask takes a connection.
bool schedulerAnswers();
// The scheduler's words when the last job sent on this thread was refused; empty when it was taken.
IString lastJobError();
}  // namespace ICupsQueue
