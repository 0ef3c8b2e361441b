// One road run at 2,000 and 20,000 records, then again at 2,000 under strace.
#include "benchroads.h"
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

// The larger of a and b caps c, and the smaller of them is the floor: for 3, 1, 2 the cap gives
// min(3, 2) = 2, the floor is 1, and the result is 2.
double Median(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

Figure MedianFigure(const Figure (&runs)[3]) {
  return {Median(runs[0].wall, runs[1].wall, runs[2].wall), Median(runs[0].cpu, runs[1].cpu, runs[2].cpu)};
}

void RoadRun::timed(const std::function<void()>& step) {
  // Set inside the work itself, because CountSyscalls returns without calling it when strace does
  // not attach; the step then runs below, so it runs exactly once either way.
  bool ran = false;
  auto run = [&] {
    Figure f;
    Timer t;
    step();
    t.stop(f.wall, f.cpu);
    time.wall += f.wall;
    time.cpu += f.cpu;
    ran = true;
  };
  if (countCalls_)
    for (const auto& [name, n] : CountSyscalls(run)) calls[name] += n;
  if (!ran) run();
}

namespace {

// A name missing from the summary counts as 0, since strace lists just the calls that were made.
long Calls(const SyscallCounts& counts, std::initializer_list<const char*> names) {
  long n = 0;
  for (const char* name : names)
    if (auto at = counts.find(name); at != counts.end()) n += at->second;
  return n;
}

Figure RunAt(const Road& road, int n, SyscallCounts* calls) {
  RoadRun run(calls != nullptr);
  road(n, run);
  if (calls) *calls = run.calls;
  return run.time;
}

}  // namespace

void PrintRoad(const char* title, const char* record, const Road& road, double goalAt20000) {
  const Figure small = RunAt(road, 2000, nullptr), large = RunAt(road, 20000, nullptr);
  // Calls are counted in a run of their own, as tracing slows each system call and would spoil the
  // times taken above.
  SyscallCounts calls;
  RunAt(road, 2000, &calls);
  // Seconds per thousand records: 0.50 s at 2000 gives 0.25 and 6.00 s at 20000 gives 0.30, so the
  // ratio printed below is 1.20.
  const double perSmall = small.wall / 2.0, perLarge = large.wall / 20.0;
  const std::string records = std::string(record) + "s";
  std::printf("%-28s wall s    cpu s   s per 1,000 %s\n", title, records.c_str());
  std::printf("  2000 %-15s %8.2f %8.2f   %.3f\n", records.c_str(), small.wall, small.cpu, perSmall);
  std::printf("  20000 %-14s %8.2f %8.2f   %.3f", records.c_str(), large.wall, large.cpu, perLarge);
  if (goalAt20000 > 0)
    std::printf("   20000/%g s %.2f wall, %.2f cpu (goal below 1.00)", goalAt20000, large.wall / goalAt20000,
                large.cpu / goalAt20000);
  std::printf("\n  a %s at 20000 / at 2000     %.2f wall, %.2f cpu (goal at most 1.25)\n", record, perLarge / perSmall,
              (large.cpu / 20.0) / (small.cpu / 2.0));
  if (calls.empty()) {
    std::printf("  system calls: strace could not attach\n");
    return;
  }
  std::printf("  system calls per %s (2000): %s; flushes %.2f, writes %.2f\n", record,
              SyscallsPer(calls, 2000).c_str(), Calls(calls, {"fsync", "fdatasync", "msync", "sync_file_range"}) / 2000.0,
              Calls(calls, {"write", "pwrite64", "writev", "pwritev", "pwritev2"}) / 2000.0);
}
