// What the system calls of an operation cost by themselves on this machine: each
// kind timed in a loop of its own on a scratch file, then summed over the
// calls strace counted for the operation. Beside an operation's whole time it
// bounds the ratio any code of ours could reach while it makes those calls.
#pragma once
#include <string>
#include <vector>
#include "benchsyscalls.h"
#include "benchtable.h"

struct CallCosts {
  double fcntl = 0;       // an open file description's lock set or cleared (us)
  double pwrite = 0;      // a write of a few hundred bytes
  double pread = 0;       // a read of a few bytes
  double fdatasync = 0;   // a flush with nothing left to write
  double other = 0;       // any other call: a call that does nothing
};

// Loops on a scratch file in dir (its medium decides the writes' and the flush's cost).
CallCosts MeasureCallCosts(const std::string& dir);
// The time per operation that the counted calls take at those costs (us); 0 without counts.
double CallsMicroseconds(const SyscallCounts& counts, double operations, const CallCosts& costs);
// "fcntl 1.35, pwrite 1.20, pread 0.95, fdatasync 0.55, any other 0.50 us"
std::string DescribeCosts(const CallCosts& costs);

// A row of the table of rates (per second) and its calls' time per operation, each side (us).
struct CallFloorRow {
  std::string op;
  double oursCalls = 0, theirsCalls = 0;
};
// The time inside each row's calls per operation as CallClock timed it in the
// rows' runs (us, each run's, by row and size): the rows add to it.
BenchTable& CallsInPlace();
// For each row at every size it ran: each side's whole operation, its calls
// alone and the rest (its own code, and what the loops of one call do not
// show), and the ratio ours could reach with no code of its own at all; then
// each side's calls as timed in place, and the ratio ours' leave.
void PrintCallFloors(const std::vector<CallFloorRow>& rows, const BenchTable& rates, const CallCosts& costs,
                     int countedAt);
