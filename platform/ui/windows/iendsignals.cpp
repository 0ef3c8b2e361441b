// The signals that end the program: noted by the handler (a flag and a byte
// into a pipe, both safe in a handler), read by the main thread's loop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <iterator>
#include "iapp.h"
#include "ievent.h"
#include "iprivate.h"

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int pipeEnds[2] = {-1, -1};
bool installed = false;
std::function<void()>* endAction = nullptr;

std::atomic<void (*)()> notice{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);

void NoteEndSignal(int) {
  const int saved = errno;
  signalled.store(true);
  const char byte = 1;
  if (pipeEnds[1] >= 0) (void)!::write(pipeEnds[1], &byte, 1);
  if (void (*told)() = notice.load()) told();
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

// The innermost modal run that waits for its user is left as the user would
// leave it: a box answered, a dialog of the toolkit rejected, a window of ours
// sent the Quit of its Esc (once: what it asks then is answered in turn).
void EndInnermostModal() {
  static unsigned long quitSent = 0;
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    if (QAbstractButton* button = box->button(IPrivate::leavingButton(box->standardButtons()))) button->click();
    else box->reject();
    return;
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
    return;
  }
  const unsigned long run = IPrivate::innermostModalRun();
  if (!run) quitSent = 0;
  if (run && run != quitSent) {
    quitSent = run;
    IPrivate::postCommand(run, 2, ICommandEvent::escapeKeySource);
  }
}

// At the outermost level of the loop only: a window's modal run or a wait that
// dispatches would otherwise find its windows gone when it returns. Until
// then the modal runs are ended, innermost first.
void EndWhenOutermost() {
  if (QThread::currentThread()->loopLevel() > 1) {
    EndInnermostModal();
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

void IApplication::setEndSignalNotice(void (*told)()) { notice.store(told); }

bool IApplication::restoreEndSignals() { return installed && InstallHandlers(); }
