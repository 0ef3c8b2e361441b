// The signals that end the program: noted by the handler (a flag and a byte
// into a pipe, both safe in a handler), read by the main thread's loop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <iterator>
#include "iapp.h"

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int pipeEnds[2] = {-1, -1};
bool installed = false;
std::function<void()>* endAction = nullptr;

void NoteEndSignal(int) {
  const int saved = errno;
  signalled.store(true);
  const char byte = 1;
  if (pipeEnds[1] >= 0) (void)!::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

struct sigaction before[std::size(kEndSignals)]{};

bool InstallHandlers() {
  struct sigaction sa {};
  sa.sa_handler = NoteEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  bool ok = true;
  for (int s : kEndSignals) ok = ::sigaction(s, &sa, nullptr) == 0 && ok;
  return ok;
}

// At the outermost level of the loop only: a window's modal run or a wait that
// dispatches would otherwise find its windows gone when it returns.
void EndWhenOutermost() {
  if (QThread::currentThread()->loopLevel() > 1) {
    QTimer::singleShot(50, QCoreApplication::instance(), EndWhenOutermost);
    return;
  }
  if (endAction && *endAction) (*endAction)();
}

}  // namespace

void IApplication::endOnSignals(std::function<void()> end) {
  if (!endAction) endAction = new std::function<void()>;
  *endAction = std::move(end);
  signalled.store(false);
  if (!*endAction) {
    // The loop is over: the signals end the process as they did before.
    if (installed)
      for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &before[i], nullptr);
    installed = false;
    return;
  }
  if (installed) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  static QSocketNotifier* notifier = nullptr;
  if (!notifier) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
      char bytes[16];
      while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
      }
      EndWhenOutermost();
    });
  }
  for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], nullptr, &before[i]);
  installed = InstallHandlers();
}

bool IApplication::endSignalled() { return signalled.load(); }

bool IApplication::restoreEndSignals() { return installed && InstallHandlers(); }
