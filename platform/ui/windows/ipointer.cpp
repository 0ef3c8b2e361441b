#include "ipointer.h"

#include <QApplication>
#include <QCursor>
#include <QThread>
#include <QWidget>
#include <atomic>
#include "iapp.h"
#include "iwindow.h"

namespace {
// Set on the main thread; read from any (a thread may look while the main
// thread is busy under the wait pointer).
std::atomic<unsigned long> shown{IPointer::arrow};

Qt::CursorShape shapeOf(unsigned long p) {
  switch (p) {
    case IPointer::wait: return Qt::WaitCursor;
    case IPointer::text: return Qt::IBeamCursor;
    case IPointer::move: return Qt::SizeAllCursor;
    case IPointer::sizeNWSE: return Qt::SizeFDiagCursor;
    case IPointer::sizeNESW: return Qt::SizeBDiagCursor;
    case IPointer::sizeWE: return Qt::SizeHorCursor;
    case IPointer::sizeNS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
  }
}
}

unsigned long IPointer::current() { return shown.load(); }

void IPointer::set(unsigned long p) {
  // Only the main thread's own wait syncs the display at once: sync runs the
  // message loop, which must not happen while another thread is blocked in
  // this call (what that loop starts could wait on that thread in turn).
  QCoreApplication* app = QCoreApplication::instance();
  const bool fromMain = app && QThread::currentThread() == app->thread();
  IApplication::runOnMainThread([p, fromMain] {
    if (!QApplication::instance()) return;
    if (p == arrow || p > sizeNS) {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
      shown = arrow;
      return;
    }
    Qt::CursorShape shape = shapeOf(p);
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(QCursor(shape));
    else QApplication::setOverrideCursor(QCursor(shape));
    shown = p;
    // The wait pointer comes before work that keeps the main thread busy: the
    // display gets it now, not when the message loop next runs.
    if (p == wait && fromMain) QGuiApplication::sync();
  });
}

void IPointer::setFor(IWindow* window, unsigned long p) {
  QWidget* w = window ? window->widget() : nullptr;
  if (!w) return;
  if (p == arrow || p > sizeNS) w->unsetCursor();
  else w->setCursor(QCursor(shapeOf(p)));
}

unsigned long IPointer::shownFor(const IWindow* window) {
  QWidget* w = window ? window->widget() : nullptr;
  if (!w || !w->testAttribute(Qt::WA_SetCursor)) return arrow;
  for (unsigned long p = wait; p <= sizeNS; ++p)
    if (shapeOf(p) == w->cursor().shape()) return p;
  return arrow;
}
