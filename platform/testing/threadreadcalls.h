// The read calls the calling thread has made so far, as the system counts them
// (the one call of each look counted before its own), -1 when they cannot be
// read: what a test of reads out of memory or a mapping expects to stay put.
#pragma once
#include <cstdio>

inline long ThreadReadCalls() {
  std::FILE* io = std::fopen("/proc/thread-self/io", "r");
  if (!io) return -1;
  long calls = -1;
  char line[128];
  while (std::fgets(line, sizeof line, io))
    if (std::sscanf(line, "syscr: %ld", &calls) == 1) break;
  std::fclose(io);
  return calls;
}
