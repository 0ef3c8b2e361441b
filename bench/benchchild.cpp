// Children of the benchmark forked for one side's work, and their memory.
#include "benchchild.h"
#include <sys/wait.h>
#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// The second figure of statm is the resident size in pages; with pages of 4096 bytes each counts
// as 4 kB. The result is 0 when the file can't be read.
long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

namespace {

// One figure of /proc/self/status (kB), its line read with format.
long StatusKb(const char* format) {
  // The format holds the line's label, so sscanf returns 1 only on the line that starts with it;
  // kb stays 0 when no line does.
  long kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, format, &kb) == 1) break;
    std::fclose(f);
  }
  return kb;
}

long AnonymousKb() { return StatusKb("RssAnon: %ld kB"); }

}  // namespace

long PeakResidentKb() { return StatusKb("VmHWM: %ld kB"); }

void ResetPeakResidentKb() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);   // the peak set to what is resident now
    std::fclose(f);
  }
}

void PrivateAndMappedKb(long& privateKb, long& mappedKb) {
  long rss = 0, anonymous = 0;
  if (FILE* f = std::fopen("/proc/self/smaps_rollup", "r")) {
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "Rss: %ld kB", &kb) == 1) rss = kb;
      else if (std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) anonymous = kb;
    }
    std::fclose(f);
  }
  privateKb = anonymous;
  // Whatever is resident and not anonymous counts as mapped; both results are 0 when the file
  // can't be opened.
  mappedKb = rss - anonymous;
}

// Shared by the sampling thread and its owner. The mutex guards stopping; mostKb is written by the
// thread while it runs and touched by the owner only after the join, so it needs no lock there.
struct PrivatePeak::State {
  long baseKb = AnonymousKb(), mostKb = baseKb;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false, stopped = false;
  std::thread sampler;

  // Called only when no sampler runs: assigning to a std::thread that is still joinable ends the
  // program.
  void start() {
    stopping = false;
    sampler = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex);
      // wait_for gives false when 20 ms pass without a stop, which takes a sample, and true as
      // soon as stopping is set, which ends the thread without waiting out the interval.
      while (!wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping; }))
        mostKb = std::max(mostKb, AnonymousKb());
    });
  }
  void pause() {
    // A sampler already joined makes this a no-op, so the destructor may call stopBeyondKb again
    // after an explicit stop.
    if (!sampler.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_one();
    sampler.join();
    // One more sample after the join catches memory gained since the last tick, or in work shorter
    // than 20 ms.
    mostKb = std::max(mostKb, AnonymousKb());
  }
};

namespace {

// The sampler of this process, if one runs (one at a time: a side's child).
PrivatePeak::State* running = nullptr;

}  // namespace

PrivatePeak::PrivatePeak() : state_(new State) {
  running = state_;
  state_->start();
}

long PrivatePeak::stopBeyondKb() {
  state_->pause();
  // Tells a PrivatePeakPause that is still alive not to start the sampler again. It reads this
  // from the state, so the PrivatePeak must outlive the pause.
  state_->stopped = true;
  if (running == state_) running = nullptr;
  return state_->mostKb - state_->baseKb;
}

PrivatePeak::~PrivatePeak() {
  stopBeyondKb();
  delete state_;
}

PrivatePeakPause::PrivatePeakPause() : paused_(running) {
  if (paused_) paused_->pause();
}

PrivatePeakPause::~PrivatePeakPause() {
  if (paused_ && !paused_->stopped) paused_->start();
}

// The child sends the figures' bytes, then seven longs of memory, through one pipe. The caller
// changes figures only after the exit status and the exact length have been checked.
ChildMemory RunInChild(void* figures, size_t size, const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  std::fflush(nullptr);   // else the child's exit writes the caller's buffered output again
  const pid_t kid = fork();
  if (kid < 0) std::abort();
  if (kid == 0) {
    close(fds[0]);
    // The caller's freed heap, still resident, would hide what the work
    // allocates; and the peak starts from what the child holds now.
    malloc_trim(0);
    ResetPeakResidentKb();
    const long baseKb = ResidentKb();
    // In the order of ChildMemory's fields: base, peak, private at start and end, mapped at start
    // and end, sampled private peak. The return at the end relies on it.
    long memory[7] = {baseKb, 0, 0, 0, 0, 0, 0};
    PrivateAndMappedKb(memory[2], memory[4]);
    PrivatePeak privatePeak;
    work();
    memory[6] = privatePeak.stopBeyondKb();
    memory[1] = PeakResidentKb();
    PrivateAndMappedKb(memory[3], memory[5]);
    std::fflush(nullptr);
    const char* bytes = static_cast<const char*>(figures);
    for (size_t left = size; left > 0;) {
      const ssize_t put = write(fds[1], bytes, left);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) _exit(3);
      bytes += put;
      left -= size_t(put);
    }
    if (write(fds[1], memory, sizeof memory) != ssize_t(sizeof memory)) _exit(3);
    // _exit skips the exit handlers and static destructors copied from the caller, and the
    // flushing of stdio too, hence the fflush after the work.
    _exit(0);
  }
  // With the caller's own write end open, the read below would never see the end of the pipe.
  close(fds[1]);
  std::vector<char> got;
  char buffer[4096];
  // Read to the end before waitpid: a child with more bytes than the pipe holds blocks until they
  // are taken, and waiting for it first would hang both.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(kid, &status, 0) != kid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      got.size() != size + 7 * sizeof(long)) {
    std::fprintf(stderr, "klvbench: a side's child process failed (%s %d)\n",
                 WIFSIGNALED(status) ? "signal" : "exit status", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    std::abort();
  }
  std::copy(got.begin(), got.begin() + ptrdiff_t(size), static_cast<char*>(figures));
  long memory[7] = {};
  std::copy(got.begin() + ptrdiff_t(size), got.end(), reinterpret_cast<char*>(memory));
  return {memory[0], memory[1], memory[2], memory[3], memory[4], memory[5], memory[6]};
}

void BenchMemory::add(const std::string& what, int size, const ChildMemory& ours, const ChildMemory& theirs) {
  entries_.push_back({what, size, ours, theirs});
}

void BenchMemory::print() const {
  if (entries_.empty()) return;
  std::printf("\nmemory of a side's process beyond what it held at its start (kB): the peak resident, the peak of private "
              "(anonymous) memory sampled every 20 ms, and at the end of the work private apart from mapped file pages\n"
              "%-50s %7s %10s %10s %10s %10s %10s %10s %10s %10s\n",
              "rows (run)", "size", "ours peak", "priv. peak", "private", "mapped", "SQL peak", "priv. peak", "private",
              "mapped");
  for (size_t k = 0; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    int run = 1;
    // Numbers repeated runs by counting earlier entries with the same rows and size: the third
    // such entry prints as (3).
    for (size_t j = 0; j < k; ++j) run += entries_[j].what == e.what && entries_[j].size == e.size;
    std::printf("%-50s %7d %10ld %10ld %10ld %10ld %10ld %10ld %10ld %10ld\n",
                (e.what + " (" + std::to_string(run) + ")").c_str(), e.size, e.ours.beyondKb(), e.ours.privatePeakBeyondKb,
                e.ours.privateBeyondKb(), e.ours.mappedBeyondKb(), e.theirs.beyondKb(), e.theirs.privatePeakBeyondKb,
                e.theirs.privateBeyondKb(), e.theirs.mappedBeyondKb());
  }
}
