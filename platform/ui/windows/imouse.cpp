/*
 * Turns Qt mouse events into the layer's own and offers them to handlers ahead of the widget. The
 * target is the window holding the capture, else the nearest one up the parent chain that has a
 * mouse handler. A press is remembered between calls so that its release can also be reported as a
 * click. Handlers may destroy the target, so its handle is looked up again after a dispatch before
 * the window is used further. The capture functions at the end set the handle that the dispatch
 * reads.
 */
#include "imouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <algorithm>
#include "ipointer.h"
#include "iprivate.h"
#include "iwindow.h"

using namespace IPrivate;

namespace {
// A handle rather than a pointer, so that a window destroyed while it holds the capture is noticed
// by its missing record.
unsigned long captureHandle = 0;   // main thread only

// The press that a release may complete into a click.
struct Press {
  unsigned long target = 0;
  QPoint global;
  Qt::MouseButton button = Qt::NoButton;
  // Set for the second press of a double click, whose release then gives an up event but no
  // further click.
  bool doubleClick = false;
};
Press lastPress;

bool hasMouseHandler(const WindowRecord* r) {
  return std::any_of(r->handlers.begin(), r->handlers.end(),
                     [](IHandler* h) { return dynamic_cast<IMouseHandler*>(h) != nullptr; });
}

// The nearest window of the layer at or above w, within its top-level window.
WindowRecord* nearestWindow(QWidget* w, bool withMouseHandler) {
  // A window being destroyed is passed over and the walk goes on with its parent. The top-level
  // window is itself tested before the walk ends.
  for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    WindowRecord* r = recordOf(w);
    if (r && !r->destroying && (!withMouseHandler || hasMouseHandler(r))) return r;
  }
  return nullptr;
}

unsigned long modifiersOf(const QMouseEvent* e) {
  unsigned long m = 0;
  if (e->modifiers() & Qt::ShiftModifier) m |= IMouseEvent::shiftFlag;
  if (e->modifiers() & Qt::ControlModifier) m |= IMouseEvent::ctrlFlag;
  if (e->modifiers() & Qt::AltModifier) m |= IMouseEvent::altFlag;
  return m;
}

IMouseClickEvent::MouseButton buttonOf(Qt::MouseButton b) {
  // Whatever is neither right nor middle counts as button1, side buttons included.
  return b == Qt::RightButton ? IMouseClickEvent::button2
         : b == Qt::MiddleButton ? IMouseClickEvent::button3
                                 : IMouseClickEvent::button1;
}

void trackAll(QWidget* w) {
  // Without tracking, Qt reports moves only while a button is held. This reaches the children that
  // exist at the time of the call.
  w->setMouseTracking(true);
  for (QWidget* c : w->findChildren<QWidget*>()) c->setMouseTracking(true);
}

// The window under the pointer: the receiver itself when the point lies on it
// (it is the widget the window system found there), else the look-up.
WindowRecord* windowUnder(QWidget* receiver, const QPoint& global) {
  QWidget* w = nullptr;
  if (receiver->rect().contains(receiver->mapFromGlobal(global))) {
    w = receiver;
    while (QWidget* c = w->childAt(w->mapFromGlobal(global))) w = c;
  } else {
    // While a button is held Qt keeps sending moves to the pressed widget, so the point may lie
    // outside the receiver and over another window.
    w = QApplication::widgetAt(global);
  }
  return w ? nearestWindow(w, false) : nullptr;
}
}  // namespace

namespace IPrivate {

// Mouse events before the widget that Qt gives them to.
bool preprocessMouse(QObject* receiver, QEvent* event) {
  QWidget* w = qobject_cast<QWidget*>(receiver);
  if (!w) return false;
  WindowRecord* target = captureHandle ? recordOf(captureHandle) : nullptr;
  // A capture whose window is gone is dropped, and the event then takes the ordinary way through
  // the parent chain.
  if (captureHandle && !target) captureHandle = 0;
  if (!target) target = nearestWindow(w, true);
  if (!target) return false;
  // The cast is unchecked, so callers must pass nothing but QMouseEvent objects for widgets.
  auto* me = static_cast<QMouseEvent*>(event);
  const unsigned long th = target->handle;
  QWidget* tw = target->widget;
  const QPoint global = me->globalPosition().toPoint();
  const QPoint local = tw->mapFromGlobal(global);
  // Flips Qt's downward y: in a window 100 high, local y = 30 becomes 70.
  const IPoint pos(local.x(), tw->height() - local.y());
  const IPoint desktop(global.x(), screenRect().height() - global.y());
  WindowRecord* under = windowUnder(w, global);
  const unsigned long underHandle = under ? under->handle : 0;
  const unsigned long mods = modifiersOf(me);
  IWindow* obj = windowFor(tw);

  if (event->type() == QEvent::MouseMove) {
    IMouseEvent move(obj, IMouseEvent::mouseMove, pos, desktop, underHandle, mods);
    if (dispatchToHandlers(th, move)) return true;
    // The handler destroyed the window; true keeps the event from going on to it.
    if (!recordOf(th)) return true;
    IMousePointerEvent pe(obj, IMouseEvent::pointerChange, pos, desktop, underHandle, mods);
    if (dispatchToHandlers(th, pe) && recordOf(th)) IPointer::setFor(obj, pe.mousePointer());
    // Choosing a pointer does not use up the move, so the widget still gets it.
    return false;
  }

  const auto button = buttonOf(me->button());
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    const bool dbl = event->type() == QEvent::MouseButtonDblClick;
    // Stored before the dispatch, so a press that a handler takes can still become a click.
    lastPress = Press{th, global, me->button(), dbl};
    IMouseClickEvent ce(obj, button, dbl ? IMouseClickEvent::doubleClick : IMouseClickEvent::down, pos, desktop,
                        underHandle, mods);
    return dispatchToHandlers(th, ce);
  }
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const Press p = lastPress;
  // Cleared before any handler runs, so one press gives at most one click, even if a handler runs
  // an event loop of its own.
  lastPress = Press{};
  IMouseClickEvent up(obj, button, IMouseClickEvent::up, pos, desktop, underHandle, mods);
  bool handled = dispatchToHandlers(th, up);
  if (!recordOf(th)) return true;
  // Distance is the sum of both offsets: from (100,100) to (103,104) is 7, still a click when the
  // drag distance is 10.
  const bool still = (global - p.global).manhattanLength() < QApplication::startDragDistance();
  if (p.target == th && p.button == me->button() && !p.doubleClick && still) {
    IMouseClickEvent click(obj, button, IMouseClickEvent::click, pos, desktop, underHandle, mods);
    // The click is sent even when the up event was taken; dispatching first in the expression
    // keeps || from skipping it.
    handled = dispatchToHandlers(th, click) || handled;
    if (!recordOf(th)) return true;
  }
  return handled;
}

}  // namespace IPrivate

// Goes by way of Qt's global coordinates, with null on either side meaning the desktop. From a
// window 200 high, y = 50 is first turned into Qt's 150 and then mapped.
IPoint IWindow::mapPoint(const IPoint& point, const IWindow* from, const IWindow* to) {
  const int screenHeight = screenRect().height();
  QPoint global(static_cast<int>(point.x()), static_cast<int>(screenHeight - point.y()));
  if (QWidget* f = from ? from->widget() : nullptr)
    global = f->mapToGlobal(QPoint(static_cast<int>(point.x()), static_cast<int>(f->height() - point.y())));
  if (QWidget* t = to ? to->widget() : nullptr) {
    const QPoint local = t->mapFromGlobal(global);
    return IPoint(local.x(), t->height() - local.y());
  }
  return IPoint(global.x(), screenHeight - global.y());
}

IMouseHandler& IMouseHandler::handleEventsFor(IWindow* window) {
  IHandler::handleEventsFor(window);
  if (window && window->widget()) trackAll(window->widget());
  return *this;
}

bool IMouseHandler::dispatchHandlerEvent(IEvent& event) {
  switch (event.eventId()) {
    case IMouseEvent::buttonEvent:
      // An event with this id but another class is left untaken.
      if (auto* e = dynamic_cast<IMouseClickEvent*>(&event)) return mouseClicked(*e);
      return false;
    case IMouseEvent::mouseMove:
      if (auto* e = dynamic_cast<IMouseEvent*>(&event)) return mouseMoved(*e);
      return false;
    case IMouseEvent::pointerChange:
      if (auto* e = dynamic_cast<IMousePointerEvent*>(&event)) return mousePointerChange(*e);
      return false;
    default:
      return false;
  }
}

// The defaults take nothing, so a subclass overrides just the kinds it wants and the rest go on.
bool IMouseHandler::mouseClicked(IMouseClickEvent&) { return false; }
bool IMouseHandler::mouseMoved(IMouseEvent&) { return false; }
bool IMouseHandler::mousePointerChange(IMousePointerEvent&) { return false; }

namespace IMouseCapture {

void capture(IWindow* window) {
  if (!window || !window->widget()) return;
  // The previous holder is released first, so that its system grab ends as well.
  if (captureHandle && captureHandle != window->handle()) release(IWindow::windowWithHandle(captureHandle));
  captureHandle = window->handle();
  QWidget* w = window->widget();
  w->setMouseTracking(true);
  // The window system's own grab, where it has one, sends real events there too.
  if (w->isVisible() && QGuiApplication::platformName() != "offscreen") w->grabMouse();
}

void release(IWindow* window) {
  if (!window || window->handle() != captureHandle) return;
  captureHandle = 0;
  // capture() makes no grab for a hidden window or on the offscreen platform, so the grabber is
  // compared first.
  if (QWidget* w = window->widget()) if (QWidget::mouseGrabber() == w) w->releaseMouse();
}

unsigned long holder() {
  if (captureHandle && !recordOf(captureHandle)) captureHandle = 0;
  return captureHandle;
}

}  // namespace IMouseCapture
