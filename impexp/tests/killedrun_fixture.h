// A worker of this test program started in a process of its own, to be killed
// with SIGKILL in the middle of a bulk job: the test started again with only
// the named disabled test, its settings in the environment.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace impexptest {

inline std::string EnvOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The worker test (its full name) with settings added to the environment; 0
// when it cannot be started.
inline pid_t StartWorker(const std::string& test, const std::vector<std::pair<std::string, std::string>>& settings) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 0;
  self[len] = 0;
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.push_back(*e);
  for (const auto& [name, value] : settings) envs.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test;
  std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {self, filter.data(), also.data(), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done();
}

// The worker ended with SIGKILL, as it would be killed at any moment.
inline void KillWorker(pid_t pid) {
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

inline uintmax_t SizeOf(const std::string& name) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(name, ec);
  return ec ? 0 : size;
}

}  // namespace impexptest
