/*
 * Collects drawn texts in one process-wide list under a mutex, with an atomic flag tested first so
 * that drawing takes no lock while recording is off.
 */
#include "ipagerecord.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex mutex;
std::vector<IPageRecorder::Entry> recorded;
std::atomic<bool> recording{false};
}  // namespace

void IPageRecorder::start() {
  std::lock_guard lock(mutex);
  recorded.clear();
  recording = true;
}

// The entries stay readable until the next start.
void IPageRecorder::stop() { recording = false; }

bool IPageRecorder::isRecording() { return recording; }

std::vector<IPageRecorder::Entry> IPageRecorder::entries() {
  std::lock_guard lock(mutex);
  return recorded;
}

void IPageRecorder::record(const Entry& entry) {
  if (!recording) return;
  std::lock_guard lock(mutex);
  recorded.push_back(entry);
}
