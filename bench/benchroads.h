// The figures of one bulk road (an import, a transfer) at 2,000 and 20,000
// records: seconds per 1,000, the cost of a record at 20,000 beside one at
// 2,000 (goal at most 1.25), and the flushes and writes per record at 2,000.
#pragma once
#include <chrono>
#include <ctime>
#include <functional>
#include "benchsyscalls.h"

struct Figure {
  double wall = 0, cpu = 0;
};

// The middle of three figures, wall and CPU time each on its own.
double Median(double a, double b, double c);
Figure MedianFigure(const Figure (&runs)[3]);

// Wall-clock and CPU seconds of one step: on a loaded machine the CPU time is
// the steadier figure.
struct Timer {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  void stop(double& wallSeconds, double& cpuSeconds) const {
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  }
};

// The timed steps of one run of a road, summed; their system calls counted
// when asked (none when strace cannot attach: the step then runs untraced).
class RoadRun {
public:
  explicit RoadRun(bool countCalls) : countCalls_(countCalls) {}
  void timed(const std::function<void()>& step);
  Figure time;
  SyscallCounts calls;

private:
  bool countCalls_;
};

// A road takes n records through, its input made outside the timed steps, and
// aborts unless all n arrived: no figure of a failed run.
using Road = std::function<void(int n, RoadRun& run)>;

// The road's rows under title; record names one record ("book"). goalAt20000,
// when given, is the time 20,000 records should stay below.
void PrintRoad(const char* title, const char* record, const Road& road, double goalAt20000 = 0);
