/*
 * Wraps the one Qt application object: starting it, running and pumping its event loop, and
 * handing work to its thread. While no application object exists, a function handed over runs at
 * once in the caller's thread. The program's name is kept under a mutex and can be set from
 * another thread.
 */
#include "iapp.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <mutex>
#include "ithread.h"

namespace {
std::mutex nameMutex;
IString appName = "Quorvale";
QApplication* ownedApp = nullptr;

bool onMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}
}

// QApplication keeps the reference to argc, so the caller's variable must live as long as the
// application.
void IApplication::initialize(int& argc, char** argv) {
  if (!QApplication::instance()) ownedApp = new QApplication(argc, argv);
  IThread::markMainThread();
}

bool IApplication::isInitialized() { return QApplication::instance() != nullptr; }

void IApplication::run() {
  if (QApplication::instance()) QApplication::exec();
}

void IApplication::quit() {
  if (QApplication::instance()) QApplication::quit();
}

void IApplication::processMsgs() {
  if (QApplication::instance() && onMainThread()) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void IApplication::runOnMainThread(const std::function<void()>& fn) {
  if (onMainThread()) {
    fn();
    return;
  }
  // The call blocks until fn has run, which is why capturing it by reference holds.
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
