// Work run in a forked child of the benchmark, so that each side's memory is
// its own: the child's peak resident memory comes back beside its figures.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// Resident memory of a child (kB): at the start of its work (what the fork or
// the program's start-up brought, the same for both sides) and at its peak.
struct ChildMemory {
  long baseKb = 0, peakKb = 0;
  // Resident at the start of the work and at its end, apart: private anonymous
  // memory (heap, copies) and pages of mapped files (which the system shares
  // with every process mapping them, and may drop and read again).
  long privateBaseKb = 0, privateEndKb = 0, mappedBaseKb = 0, mappedEndKb = 0;
  // The most private memory held beyond the start at any time of the work,
  // sampled (a copy freed before the end counts too).
  long privatePeakBeyondKb = 0;
  long beyondKb() const { return peakKb - baseKb; }
  long privateBeyondKb() const { return privateEndKb - privateBaseKb; }
  long mappedBeyondKb() const { return mappedEndKb - mappedBaseKb; }
};

// This process's resident memory now and at its peak (kB). The peak is the
// process's own since its program started: a spawned child's ru_maxrss also
// holds what its parent had resident when it was spawned.
long ResidentKb();
long PeakResidentKb();
// Sets the peak to what is resident now.
void ResetPeakResidentKb();
// This process's resident private anonymous memory and resident pages of
// mapped files now (kB; /proc/self/smaps_rollup).
void PrivateAndMappedKb(long& privateKb, long& mappedKb);

// Samples this process's resident private memory while it lives (every 20 ms
// and at its end) and tells the most it held beyond the first sample.
class PrivatePeak {
public:
  PrivatePeak();
  ~PrivatePeak();
  long stopBeyondKb();
  struct State;

private:
  State* state_;
};

// Keeps the sampler still while it lives, so that no call of its own is
// counted with the work's (a tracer attached to the process sees every thread).
class PrivatePeakPause {
public:
  PrivatePeakPause();
  ~PrivatePeakPause();

private:
  PrivatePeak::State* paused_;
};

// Runs work in a forked child; the size bytes at figures, as the child left
// them, come back into figures. A child that fails ends the benchmark.
ChildMemory RunInChild(void* figures, size_t size, const std::function<void()>& work);

template <class Figures>
ChildMemory InChild(Figures& figures, const std::function<void(Figures&)>& work) {
  static_assert(std::is_trivially_copyable_v<Figures>, "the figures cross a pipe as bytes");
  return RunInChild(&figures, sizeof figures, [&] { work(figures); });
}

// The peak memory of each side's process, per group of rows and run, printed
// after the table.
class BenchMemory {
public:
  void add(const std::string& what, int size, const ChildMemory& ours, const ChildMemory& theirs);
  void print() const;

private:
  struct Entry {
    std::string what;
    int size;
    ChildMemory ours, theirs;
  };
  std::vector<Entry> entries_;
};
