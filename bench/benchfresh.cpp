// Fresh processes of the benchmark: this program started again, each
// answering on the last line of its standard output.
#include "benchfresh.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include "benchsyscalls.h"

extern char** environ;

namespace {

constexpr char kAnswer[] = "fresh-answer ";

// This program's file, named as itself (a tool that runs it, valgrind say,
// names it so too).
std::string Self() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : "/proc/self/exe";
}

// Minor page faults of this process so far: pages first touched (code, data,
// heap, mapped files), the kernel's work that instruction counts leave out.
long MinorFaults() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_minflt;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Processes started together begin their work together: each one, once started
// up, says so on the ready pipe and waits until the gate pipe closes, which the
// caller does when all have said so. Else the time from the first start to the
// last end holds how far apart the program's start-ups ended (tens of
// milliseconds that vary from run to run), not how the work of several users
// runs at once. The two descriptors reach the processes in this variable.
constexpr char kGateVariable[] = "KLVBENCH_FRESH_GATE";

void WriteAll(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t put = write(fd, bytes, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) std::abort();
    bytes += put;
    n -= size_t(put);
  }
}

// In the fresh process: waits at the gate when one was given.
void PassGate() {
  const char* gate = std::getenv(kGateVariable);
  int ready = -1, open = -1;
  if (!gate || std::sscanf(gate, "%d,%d", &ready, &open) != 2) return;
  unsetenv(kGateVariable);   // once: the work may start processes of its own
  WriteAll(ready, "r", 1);
  close(ready);
  char c;
  ssize_t got;
  do got = read(open, &c, 1);
  while (got < 0 && errno == EINTR);
  close(open);
}

}  // namespace

std::vector<FreshAnswer> RunFresh(const std::vector<std::vector<std::string>>& each) {
  struct Child {
    pid_t pid = 0;
    int out = -1;
  };
  std::vector<Child> kids;
  // The ends the processes use stay open in them; the caller's ends are closed
  // in them, so that the gate closes when the caller closes its end.
  int ready[2], gate[2];
  if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(gate, O_CLOEXEC) != 0) std::abort();
  if (fcntl(ready[1], F_SETFD, 0) != 0 || fcntl(gate[0], F_SETFD, 0) != 0) std::abort();
  const std::string gateValue = std::to_string(ready[1]) + "," + std::to_string(gate[0]);
  if (setenv(kGateVariable, gateValue.c_str(), 1) != 0) std::abort();
  for (const auto& args : each) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> all = {"klvbench", "--fresh"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child kid;
    static const std::string self = Self();
    if (posix_spawn(&kid.pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    kid.out = pipeFds[0];
    kids.push_back(kid);
  }
  unsetenv(kGateVariable);
  close(ready[1]);
  close(gate[0]);
  // Every process started up (or gone: its answer tells), then all go at once.
  for (size_t n = 0; n < kids.size();) {
    char c;
    const ssize_t got = read(ready[0], &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    ++n;
  }
  close(ready[0]);
  close(gate[1]);
  std::vector<FreshAnswer> answers;
  for (Child& kid : kids) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(kid.out, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    close(kid.out);
    int status = 0;
    if (waitpid(kid.pid, &status, 0) != kid.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "klvbench: a fresh process failed\n%s", text.c_str());
      std::abort();
    }
    const size_t at = text.rfind(kAnswer);
    if (at == std::string::npos) std::abort();
    std::istringstream line(text.substr(at + sizeof kAnswer - 1));
    FreshAnswer answer;
    std::string kind;
    ChildMemory& m = answer.memory;
    line >> kind >> m.baseKb >> m.peakKb >> m.privateBaseKb >> m.privateEndKb >> m.mappedBaseKb >> m.mappedEndKb >>
        m.privatePeakBeyondKb;
    if (kind == "time") line >> answer.start >> answer.end;
    else std::getline(line >> std::ws, answer.syscalls);
    answers.push_back(answer);
  }
  return answers;
}

double FreshRate(const std::vector<FreshAnswer>& answers, double operations) {
  double start = answers.front().start, end = answers.front().end;
  for (const FreshAnswer& a : answers) start = std::min(start, a.start), end = std::max(end, a.end);
  return operations / (end - start);
}

void AnswerFresh(bool count, double operations, const std::function<void()>& work) {
  // The sampler first: its thread starts (made, its stack touched) while this
  // one waits at the gate and reads its memory, not on the work's processor
  // while the work is timed.
  PrivatePeak privatePeak;
  PassGate();
  ResetPeakResidentKb();   // the start-up's own peak is no part of the work's
  const long baseKb = ResidentKb();
  long privateBase = 0, privateEnd = 0, mappedBase = 0, mappedEnd = 0;
  PrivateAndMappedKb(privateBase, mappedBase);
  // Base and peak resident memory, private and mapped at the start and the
  // end, then the sampled peak of private memory beyond the start.
  auto memory = [&] {
    const long privatePeakKb = privatePeak.stopBeyondKb();
    PrivateAndMappedKb(privateEnd, mappedEnd);
    return std::to_string(baseKb) + " " + std::to_string(PeakResidentKb()) + " " + std::to_string(privateBase) + " " +
           std::to_string(privateEnd) + " " + std::to_string(mappedBase) + " " + std::to_string(mappedEnd) + " " +
           std::to_string(privatePeakKb);
  };
  if (count) {
    long faulted = 0;
    SyscallCounts calls = CountSyscalls([&] {
      const long faults = MinorFaults();
      work();
      faulted = MinorFaults() - faults;
    });
    // The two looks at the faults are no calls of the work.
    if (auto looks = calls.find("getrusage"); looks != calls.end() && looks->second >= 2) {
      calls[""] -= 2;
      if ((looks->second -= 2) == 0) calls.erase(looks);
    }
    const std::string per = SyscallsPer(calls, operations);
    std::printf("%scount %s %s, %.2f minor faults\n", kAnswer, memory().c_str(), per.c_str(),
                double(faulted) / operations);
  } else {
    const long faults = MinorFaults();
    const double start = Now();
    work();
    const double end = Now();
    const long faulted = MinorFaults() - faults;
    std::printf("%stime %s %.9f %.9f %.2f\n", kAnswer, memory().c_str(), start, end, double(faulted) / operations);
  }
  std::fflush(stdout);
}
