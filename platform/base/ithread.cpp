/*
 * Gives a thread its state on first use, through a thread_local object holding its id, variables
 * and exit functions. Ids follow the order of first use, not of creation. IThread wraps a
 * std::thread and joins it on destruction.
 */
#include "ithread.h"

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {
std::atomic<unsigned long> nextId{1};
std::atomic<unsigned long> mainId{0};

struct ThreadState {
  unsigned long id = nextId++;
  std::map<std::string, std::string> vars;
  std::vector<std::function<void()>> exitFns;
  ~ThreadState() {
    for (auto it = exitFns.rbegin(); it != exitFns.rend(); ++it) (*it)();
  }
};

ThreadState& state() {
  thread_local ThreadState s;
  return s;
}
}

unsigned long IThread::currentId() { return state().id; }

void IThread::markMainThread() {
  unsigned long expected = 0;
  // Only a swap from 0 succeeds, so the first caller stays the main thread; ids start at 1, which
  // leaves 0 for unset.
  mainId.compare_exchange_strong(expected, currentId());
}

bool IThread::isMainThread() {
  unsigned long m = mainId.load();
  return m != 0 && m == currentId();
}

IString IThread::variable(const IString& key) {
  auto& vars = state().vars;
  auto it = vars.find(key.std());
  return it == vars.end() ? IString() : IString(it->second);
}

void IThread::setVariable(const IString& key, const IString& value) { state().vars[key.std()] = value.std(); }

void IThread::atThreadExit(std::function<void()> fn) { state().exitFns.push_back(std::move(fn)); }

struct IThread::Impl {
  std::thread thread;
  std::atomic<bool> running{true};
};

IThread::IThread(std::function<void()> fn) : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  // The lambda holds the heap address of Impl, which outlives the thread because the destructor
  // joins first. Exit functions run after this lambda returns, so isRunning() can be false while
  // they are still at work.
  impl->thread = std::thread([impl, fn = std::move(fn)] {
    fn();
    impl->running = false;
  });
}

IThread::~IThread() { join(); }

void IThread::join() {
  if (impl_->thread.joinable()) impl_->thread.join();
}

bool IThread::isRunning() const { return impl_->running; }
