// Work run in a fresh process: this program started again with --fresh and
// the work's arguments, so that nothing of the caller's process (open files,
// kept pages and blocks, loaded definitions) helps it.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "benchchild.h"

// The answer of one fresh process: the time its work took (steady clock, the
// same in every process of the machine) or, when counted, its system calls and
// minor page faults per operation; its resident memory before the work and at
// its peak.
struct FreshAnswer {
  double start = 0, end = 0;
  std::string syscalls;
  ChildMemory memory;
};

// Fresh processes started together, one per argument list (after --fresh);
// their answers in order. A process that fails ends the benchmark.
std::vector<FreshAnswer> RunFresh(const std::vector<std::vector<std::string>>& each);
// Operations per second of processes run together: all their operations over
// the time from the first start to the last end.
double FreshRate(const std::vector<FreshAnswer>& answers, double operations);

// In the fresh process: work (operations of it) timed or, with count, under
// strace, its minor page faults beside; the answer is printed for RunFresh.
void AnswerFresh(bool count, double operations, const std::function<void()>& work);
