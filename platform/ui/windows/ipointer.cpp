#include "ipointer.h"

#include <QApplication>
#include <QCursor>
#include "iapp.h"

namespace {
unsigned long shown = IPointer::arrow;   // main thread only
}

unsigned long IPointer::current() {
  unsigned long p = arrow;
  IApplication::runOnMainThread([&p] { p = shown; });
  return p;
}

void IPointer::set(unsigned long p) {
  IApplication::runOnMainThread([p] {
    if (!QApplication::instance()) return;
    if (p == arrow || p > move) {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
      shown = arrow;
      return;
    }
    Qt::CursorShape shape = p == wait ? Qt::WaitCursor : p == text ? Qt::IBeamCursor : Qt::SizeAllCursor;
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(QCursor(shape));
    else QApplication::setOverrideCursor(QCursor(shape));
    shown = p;
  });
}
