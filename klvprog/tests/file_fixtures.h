// Helpers of the file and lock tests: a scratch directory made current, a worker
// thread that keeps its locks between requests, a second process, and a look at
// the platform's locks from outside.
#pragma once
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include "iapp.h"
#include "klvfile.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvprogram.h"
#include "testing.h"

namespace filetest {

class TestProgram : public KLVProgram {
public:
  int showProductInfo(int) override { return 0; }
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Whether some other descriptor holds a lock on the range that a lock of probeType
// would conflict with (F_WRLCK: any lock; F_RDLCK: an exclusive one).
inline bool lockedByOthers(const std::string& path, off_t start, off_t length, short probeType = F_WRLCK) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct flock fl{};
  fl.l_type = probeType;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
  ::close(fd);
  return rc == 0 && fl.l_type != F_UNLCK;
}

// A scratch directory, current while the object lives; lock waits shortened.
class ScratchDir : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/klvfile-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    KLVFileTesting::setLockWaits(150, 30);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    KLVFileTesting::setLockWaits(0, 0);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  std::filesystem::path old_;
};

// Waits for a worker's answer while serving messages, so that a message box the
// worker asks for (shown through the main thread) cannot hang the test.
inline int waitFor(std::future<int> result) {
  while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) IApplication::processMsgs();
  return result.get();
}

// A scratch directory with a program object of its own, with or without the lock file.
class ProgramDir : public ScratchDir {
protected:
  void start(int useLockFile) {
    previous_ = KLVGetProgram();
    KLVProgInit(&program_, 0);
    program_.setUseLockFile(useLockFile);
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    KLVProgInit(previous_, 0);
    ScratchDir::TearDown();
  }
  TestProgram program_;
  KLVProgram* previous_ = nullptr;
};

// Lock requests without the user's question.
inline int lock(KLVFile& f, unsigned long offset, unsigned long length, KLVFile::lockModes mode) {
  return f.lockBlock(offset, length, mode, nullptr, KLVFile::lockCommand, 0);
}
inline int unlock(KLVFile& f, unsigned long offset, unsigned long length, KLVFile::lockModes mode) {
  return f.lockBlock(offset, length, mode, nullptr, KLVFile::unlockCommand, 0);
}
inline int change(KLVFile& f, unsigned long offset, unsigned long length, KLVFile::lockModes mode) {
  return f.lockBlock(offset, length, mode, nullptr, KLVFile::changeCommand, 0);
}

// A thread of its own (a user of its own for locks) that runs one request at a time.
class Worker {
public:
  Worker() : thread_([this] { loop(); }) {}
  ~Worker() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  int run(std::function<int()> fn) { return waitFor(start(std::move(fn))); }
  std::future<int> start(std::function<int()> fn) {
    auto task = std::make_shared<std::packaged_task<int()>>(std::move(fn));
    auto result = task->get_future();
    {
      std::lock_guard<std::mutex> g(m_);
      queue_.push_back([task] { (*task)(); });
    }
    cv_.notify_all();
    return result;
  }

private:
  void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

// A second process made by fork that answers requests over pipes: each request is
// one byte naming a step of the child's script, each answer one int.
class ChildProcess {
public:
  using Script = std::function<int(char step)>;
  explicit ChildProcess(Script script) {
    int toChild[2], toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild[1]);
      ::close(toParent[0]);
      char step;
      while (::read(toChild[0], &step, 1) == 1) {
        int answer = script(step);
        if (::write(toParent[1], &answer, sizeof answer) != sizeof answer) break;
      }
      ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    out_ = toChild[1];
    in_ = toParent[0];
  }
  ~ChildProcess() {
    ::close(out_);
    ::close(in_);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  int ask(char step) {
    int answer = -1;
    if (::write(out_, &step, 1) != 1 || ::read(in_, &answer, sizeof answer) != sizeof answer) return -1;
    return answer;
  }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
};

}  // namespace filetest
