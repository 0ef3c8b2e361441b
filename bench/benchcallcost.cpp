// Each kind of call timed alone: the median of several rounds, so that one
// pause of a shared machine moves the figure little.
#include "benchcallcost.h"
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Each round gives the mean of 20000 calls, so that the two clock readings weigh next to nothing
// in it. The figure includes the step through std::function, the same for each kind of call.
double MedianMicroseconds(const std::function<void()>& call) {
  constexpr int kRounds = 5, kCalls = 20000;
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) call();
    rounds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kCalls);
  }
  return Median(rounds);
}

}  // namespace

// When the scratch file can't be made, the costs come back as zeros; once it is there, a failing
// call ends the program instead of giving a false figure.
CallCosts MeasureCallCosts(const std::string& dir) {
  CallCosts costs;
  std::string path = dir + "/klvbench-calls-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return costs;
  char bytes[4096] = {};
  // The file gets its 4096 bytes first, so the reads at 0 find their 16 bytes and the writes at
  // 512 to 811 stay inside it: what is timed is overwriting, not growth.
  if (pwrite(fd, bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) std::abort();
  // Setting and clearing take turns, so the lock's figure is the mean of the two. A round has an
  // even number of calls and so starts and ends unlocked.
  bool locked = false;
  costs.fcntl = MedianMicroseconds([&] {
    // Zeroed whole, since Linux refuses a lock of an open file description whose l_pid is not 0.
    struct flock lock = {};
    lock.l_type = locked ? F_UNLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 100;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) std::abort();
    locked = !locked;
  });
  costs.pwrite = MedianMicroseconds([&] {
    if (pwrite(fd, bytes, 300, 512) != 300) std::abort();
  });
  costs.pread = MedianMicroseconds([&] {
    if (pread(fd, bytes, 16, 0) != 16) std::abort();
  });
  // After the first, a flush finds nothing to write: on a disk this is the
  // least a flush costs, on tmpfs what each costs.
  costs.fdatasync = MedianMicroseconds([&] {
    if (fdatasync(fd) != 0) std::abort();
  });
  costs.other = MedianMicroseconds([] { (void)getppid(); });
  close(fd);
  unlink(path.c_str());
  return costs;
}

double CallsMicroseconds(const SyscallCounts& counts, double operations, const CallCosts& costs) {
  if (counts.empty() || operations <= 0) return 0;
  double total = 0;
  for (const auto& [name, n] : counts) {
    // The entry without a name is no call of its own: AnswerFresh lowers it together with a named
    // one, as a total. Added here, it would count calls twice. Example: 4 fcntl at 1.5 us and 2
    // pread64 at 1 us over 2 operations give (6 + 2) / 2 = 4 us.
    if (name.empty()) continue;
    const double each = name == "fcntl"       ? costs.fcntl
                        : name == "pwrite64"  ? costs.pwrite
                        : name == "pread64"   ? costs.pread
                        : name == "fdatasync" ? costs.fdatasync
                                              : costs.other;
    total += double(n) * each;
  }
  return total / operations;
}

std::string DescribeCosts(const CallCosts& costs) {
  char text[160];
  std::snprintf(text, sizeof text, "fcntl %.2f, pwrite %.2f, pread %.2f, fdatasync %.2f, any other %.2f us", costs.fcntl,
                costs.pwrite, costs.pread, costs.fdatasync, costs.other);
  return text;
}

BenchTable& CallsInPlace() {
  static BenchTable table;
  return table;
}

void PrintCallFloors(const std::vector<CallFloorRow>& rows, const BenchTable& rates, const CallCosts& costs,
                     int countedAt) {
  std::printf("\nthe system calls' own time per operation (the calls counted at %d records, each at its cost here: "
              "%s; in place: each side's calls as timed inside the row's runs)\n%-46s %7s %21s %21s %9s %23s\n"
              "%-46s %7s %21s %21s %9s %23s\n",
              countedAt, DescribeCosts(costs).c_str(), "operation", "size", "ours (us)", "SQLite (us)", "most",
              "in place (us)  most", "", "", "whole  calls   rest", "whole  calls   rest", "ratio", "ours  SQLite  ratio");
  for (const CallFloorRow& row : rows) {
    if (row.oursCalls <= 0) continue;
    const std::vector<BenchTable::Medians> timed = CallsInPlace().mediansOf(row.op);
    for (const BenchTable::Medians& m : rates.mediansOf(row.op)) {
      if (m.ours <= 0 || m.theirs <= 0) continue;
      // Rates become times: 50000 operations a second are 20 us each. The checks above keep zero
      // out of both divisions.
      const double ours = 1e6 / m.ours, theirs = 1e6 / m.theirs;
      std::printf("%-46s %7d %6.1f %6.1f %6.1f  %6.1f %6.1f %6.1f %9.2f", row.op.c_str(), m.size, ours, row.oursCalls,
                  ours - row.oursCalls, theirs, row.theirsCalls, theirs - row.theirsCalls, theirs / row.oursCalls);
      // These medians are already microseconds, not rates, so they are printed as they are. A size
      // with no timing in place ends its line before these columns.
      const auto at = std::find_if(timed.begin(), timed.end(), [&](const BenchTable::Medians& t) { return t.size == m.size; });
      if (at != timed.end() && at->ours > 0)
        std::printf(" %8.1f %7.1f %6.2f", at->ours, at->theirs, theirs / at->ours);
      std::printf("\n");
    }
  }
}
