// strace -c attached to this process around a piece of work; its summary read back.
#include "benchsyscalls.h"
#include "benchchild.h"
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Linux shows the tracer's process id after "TracerPid:", 0 when there is none; the offset 10 is
// that label's length, and atol skips the tab.
bool Traced() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atol(line.c_str() + 10) != 0;
  return false;
}

// The summary table: "% time seconds usecs/call calls [errors] syscall".
SyscallCounts ParseSummary(const std::string& path) {
  SyscallCounts out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Drops the heading and the dashed rules, whose first word is not a number, and lines too
    // short to hold a count.
    if (w.size() < 5 || w[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    // The name is taken from the end because the errors column is often blank, which shifts it
    // from sixth word to fifth; calls stay fourth.
    const std::string name = w.back() == "total" ? "" : w.back();
    out[name] += std::atol(w[3].c_str());
  }
  return out;
}

}  // namespace

SyscallCounts CountSyscalls(const std::function<void()>& work) {
  const PrivatePeakPause still;
  char path[] = "/tmp/klvbench-strace-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  const std::string self = std::to_string(getpid());
  std::vector<std::string> args = {"strace", "-c", "-f", "-q", "-o", path, "-p", self};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t tracer = 0;
  SyscallCounts counts;
  if (posix_spawnp(&tracer, "strace", nullptr, nullptr, argv.data(), environ) == 0) {
    // A successful spawn does not mean strace has attached yet, and work begun too early would go
    // uncounted.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Traced() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (Traced()) {
      // The last look at the status file and the signal to strace are counted
      // too: a handful of calls, nothing beside thousands of operations.
      work();
      // On SIGINT strace detaches and writes its summary; waiting for its exit makes the file
      // complete before it is read.
      kill(tracer, SIGINT);
      int status = 0;
      waitpid(tracer, &status, 0);
      counts = ParseSummary(path);
    } else {
      // Here work was never called and the result stays empty, so the caller has to run it.
      kill(tracer, SIGKILL);
      waitpid(tracer, nullptr, 0);
    }
  }
  unlink(path);
  return counts;
}

std::string SyscallsPer(const SyscallCounts& counts, double operations) {
  auto total = counts.find("");
  if (total == counts.end() || operations <= 0) return "-";
  std::vector<std::pair<long, std::string>> byCount;
  for (const auto& [name, n] : counts)
    if (!name.empty()) byCount.emplace_back(n, name);
  // Sorting through reverse iterators puts the largest counts first.
  std::sort(byCount.rbegin(), byCount.rend());
  char text[256];
  std::snprintf(text, sizeof text, "%.2f", total->second / operations);
  std::string out = text;
  std::string parts;
  for (size_t i = 0; i < byCount.size() && i < 3; ++i) {
    std::snprintf(text, sizeof text, "%s%.2f %s", parts.empty() ? "" : ", ", byCount[i].first / operations,
                  byCount[i].second.c_str());
    parts += text;
  }
  return parts.empty() ? out : out + " (" + parts + ")";
}
