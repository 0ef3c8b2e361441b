// Fresh processes of the benchmark: this program started again, each
// answering on the last line of its standard output.
#include "benchfresh.h"
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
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

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

std::vector<FreshAnswer> RunFresh(const std::vector<std::vector<std::string>>& each) {
  struct Child {
    pid_t pid = 0;
    int out = -1;
  };
  std::vector<Child> kids;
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
    line >> kind;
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
  if (count) {
    const std::string per = SyscallsPer(CountSyscalls(work), operations);
    std::printf("%scount %s\n", kAnswer, per.c_str());
  } else {
    const double start = Now();
    work();
    const double end = Now();
    std::printf("%stime %.9f %.9f\n", kAnswer, start, end);
  }
  std::fflush(stdout);
}
