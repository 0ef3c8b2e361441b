#include "iapp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <mutex>
#include "iprivate.h"
#include "ithread.h"

namespace {
std::mutex nameMutex;
IString appName = "Quorvale";
QApplication* ownedApp = nullptr;
std::atomic<bool> quitRequested{false};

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

void IApplication::waitAndProcessMsgs(unsigned long maxMilliseconds) {
  if (!QApplication::instance() || !onMainThread()) return;
  QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, static_cast<int>(maxMilliseconds));
}

void IApplication::runOnMainThread(const std::function<void()>& fn) {
  if (onMainThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void IApplication::postToMainThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void IApplication::setName(const IString& name) {
  std::lock_guard<std::mutex> g(nameMutex);
  appName = name;
}

IString IApplication::name() {
  std::lock_guard<std::mutex> g(nameMutex);
  return appName;
}
