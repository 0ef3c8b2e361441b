#include "iapp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include "iprivate.h"
#include "ithread.h"

namespace {
std::mutex nameMutex;
IString appName = "Quorvale";
QApplication* ownedApp = nullptr;
std::atomic<bool> quitRequested{false};

// Work handed to the main thread goes through a queue under a mutex of our
// own: Qt's queue only wakes the main thread, which then takes the oldest
// entry, so that what a poster made is read there only after that hand-over
// (and a race detector sees it; Qt locks its queue where one cannot look).
std::mutex postedMutex;
std::deque<std::function<void()>> posted;

void runOldestPosted() {
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> g(postedMutex);
    if (posted.empty()) return;
    fn = std::move(posted.front());
    posted.pop_front();
  }
  fn();
}

void queuePosted(QCoreApplication* app, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> g(postedMutex);
    posted.push_back(std::move(fn));
  }
  QMetaObject::invokeMethod(app, [] { runOldestPosted(); }, Qt::QueuedConnection);
}

bool onMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// Input to a window that a modal run blocks goes nowhere. Key presses meet the
// accelerator tables before the window with the focus, mouse events the mouse
// handlers before the widget under the pointer.
class Application : public QApplication {
public:
  Application(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* e) override {
    if (IPrivate::inputBlocked(receiver, e)) return true;
    if (e->type() == QEvent::KeyPress && IPrivate::preprocessKey(receiver, static_cast<QKeyEvent*>(e))) return true;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        if (IPrivate::preprocessMouse(receiver, e)) return true;
        break;
      default:
        break;
    }
    return QApplication::notify(receiver, e);
  }
};
}  // namespace

void IApplication::initialize(int& argc, char** argv) {
  if (!QApplication::instance()) {
    ownedApp = new Application(argc, argv);
    // The program decides when it ends, not the last window that closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(IPrivate::programFont());
    IPrivate::useProgramStyle();
  }
  IThread::markMainThread();
}

bool IApplication::isInitialized() { return QApplication::instance() != nullptr; }

void IApplication::run() {
  quitRequested = false;
  if (QApplication::instance()) QApplication::exec();
}

void IApplication::quit() {
  quitRequested = true;
  // exit, not quit: quit first asks every top-level window to close, and a
  // frame leaves that to its handlers, so any frame still open would veto it.
  if (QApplication::instance()) QApplication::exit(0);
}

bool IApplication::isQuitRequested() { return quitRequested; }

void IApplication::processMsgs() {
  if (QApplication::instance() && onMainThread()) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void IApplication::processMsgsButInput() {
  if (QApplication::instance() && onMainThread()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void IApplication::waitAndProcessMsgs(unsigned long maxMilliseconds) {
  if (!QApplication::instance() || !onMainThread()) return;
  QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, static_cast<int>(maxMilliseconds));
}

void IApplication::runOnMainThread(const std::function<void()>& fn) {
  if (onMainThread()) {
    fn();
    return;
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::exception_ptr failure;
  queuePosted(QCoreApplication::instance(), [&] {
    try {
      fn();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> g(m);
    done = true;
    cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

void IApplication::postToMainThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  queuePosted(app, std::move(fn));
}

void IApplication::setName(const IString& name) {
  std::lock_guard<std::mutex> g(nameMutex);
  appName = name;
}

IString IApplication::name() {
  std::lock_guard<std::mutex> g(nameMutex);
  return appName;
}
