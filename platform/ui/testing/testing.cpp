// The test interface's window half (message boxes are answered in imsgbox.cpp).
#include "testing.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMimeData>
#include "icontainer.h"
#include "idragdrop.h"
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include "iapp.h"
#include "iframe.h"
#include "iprivate.h"
#include "iwindow.h"

// Qt's own entry for key input from the window system (QTest's as well).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);
// And for mouse input.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {
// Guards the four objects below. Hooks are handed out under it but not run under it, so a hook may
// call back into this interface without deadlock.
std::mutex modalMutex;
ITesting::ModalHook modalHook;
// One-shot hooks: each serves one modal and is gone, and while there are some they go before
// modalHook.
std::deque<ITesting::ModalHook> modalQueue;
std::vector<ITesting::ShownModal> modals;
// Holds frames between modalStarted and modalEnded. An index is kept, not a pointer, because
// push_back may move the elements of modals.
std::map<unsigned long, size_t> openModal;   // frame handle -> index in modals

// A top-level window passes the key to its focus widget; a child window gets it itself, even when
// the focus is elsewhere.
QWidget* keyTarget(IWindow& w) {
  QWidget* widget = w.widget();
  if (!widget) return nullptr;
  QWidget* f = widget->isWindow() ? widget->focusWidget() : nullptr;
  return f ? f : widget;
}

// To the window's focus window, or (without one) to the focus window of the
// active window, where the window system sends the keyboard.
Qt::KeyboardModifiers qtModifiers(unsigned long modifiers) {
  Qt::KeyboardModifiers m;
  if (modifiers & IKeyboardEvent::shiftFlag) m |= Qt::ShiftModifier;
  if (modifiers & IKeyboardEvent::ctrlFlag) m |= Qt::ControlModifier;
  if (modifiers & IKeyboardEvent::altFlag) m |= Qt::AltModifier;
  return m;
}

// Sends straight to the widget, past the window system's input road that typeOn takes. With a null
// window the receiver is the application's focus widget, else the active window; with neither,
// nothing is sent.
void sendKey(IWindow* w, int qtKey, const QString& text, unsigned long modifiers) {
  auto where = [w] {
    if (w) return keyTarget(*w);
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  };
  QWidget* target = where();
  if (!target) return;
  const Qt::KeyboardModifiers m = qtModifiers(modifiers);
  // As a key press arrives from the window system: the focus window may claim
  // the key before shortcuts are looked at, then it gets the press.
  QKeyEvent override(QEvent::ShortcutOverride, qtKey, m, text);
  // Key events start out accepted, so it is ignored first to let an accept by the target mean a
  // claim. The press below follows either way.
  override.ignore();
  QApplication::sendEvent(target, &override);
  QKeyEvent press(QEvent::KeyPress, qtKey, m, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, m, text);
  // The press may have moved the focus, so the target is looked up again: after a Tab the release
  // goes to the newly focused widget.
  if (QWidget* t2 = where()) QApplication::sendEvent(t2, &release);
}
}  // namespace

namespace IPrivate {
// Records the frame as shown and picks its hook: the front of the queue, else the standing one,
// which may be empty. The caller gets the hook after the lock is released.
std::function<void(IFrameWindow&)> modalStarted(IFrameWindow* frame) {
  ITesting::ModalHook hook;
  {
    std::lock_guard<std::mutex> g(modalMutex);
    ITesting::ShownModal m;
    m.id = frame->id();
    m.title = frame->title();
    // The size before push_back is the index the new entry gets: with two modals recorded, 2.
    openModal[frame->handle()] = modals.size();
    modals.push_back(m);
    if (!modalQueue.empty()) {
      hook = std::move(modalQueue.front());
      modalQueue.pop_front();
    } else {
      hook = modalHook;
    }
  }
  return hook;
}

// A handle with no open entry is ignored. That happens when clearShownModals ran while the modal
// was open; its result is then dropped.
void modalEnded(IFrameWindow* frame, unsigned long result) {
  std::lock_guard<std::mutex> g(modalMutex);
  auto it = openModal.find(frame->handle());
  if (it == openModal.end()) return;
  modals[it->second].result = result;
  modals[it->second].ended = true;
  // The record stays in modals for shownModals; with the mapping gone, a second end of the same
  // frame changes nothing.
  openModal.erase(it);
}
}  // namespace IPrivate

namespace ITesting {
void setModalHook(ModalHook hook) {
  std::lock_guard<std::mutex> g(modalMutex);
  modalHook = std::move(hook);
}

// Replaces whatever is left of an earlier queue rather than adding to it.
void queueModalActions(std::vector<ModalHook> actions) {
  std::lock_guard<std::mutex> g(modalMutex);
  modalQueue.assign(actions.begin(), actions.end());
}

// Returns a copy: a modal that ends later does not change the list a test already holds.
std::vector<ShownModal> shownModals() {
  std::lock_guard<std::mutex> g(modalMutex);
  return modals;
}

void clearShownModals() {
  std::lock_guard<std::mutex> g(modalMutex);
  modals.clear();
  // Must go together with modals, or modalEnded would index into the emptied list. The standing
  // hook is kept.
  openModal.clear();
  modalQueue.clear();
}

bool sendCommand(IWindow& window, unsigned long command) {
  return IPrivate::sendCommand(window.handle(), IEvent::command, command, ICommandEvent::pushButtonSource);
}

// QWidget::close sends a close event, so the frame may still refuse to close.
void chooseSystemClose(IFrameWindow& frame) {
  if (frame.widget()) frame.widget()->close();
}

namespace {
// A press and a release through the window system's input road of the
// top-level window of the window (or the active one): shortcuts first, then
// the focus widget of that window.
void typeOn(IWindow* window, int qtKey, const QString& text, unsigned long modifiers) {
  QWidget* top = window && window->widget() ? window->widget()->window() : QApplication::activeWindow();
  // With no active window, the window that holds the focus widget serves instead.
  if (!top && QApplication::focusWidget()) top = QApplication::focusWidget()->window();
  // A top-level widget has no window handle until its native window is created; until then the key
  // is dropped.
  QWindow* handle = top ? top->windowHandle() : nullptr;
  if (!handle) return;
  const Qt::KeyboardModifiers m = qtModifiers(modifiers);
  // The window only selects the top-level: the key goes to whatever has the focus there, even if
  // that is another child. The last two arguments mean no auto-repeat and one key.
  qt_handleKeyEvent(handle, QEvent::KeyPress, qtKey, m, text, false, 1);
  qt_handleKeyEvent(handle, QEvent::KeyRelease, qtKey, m, text, false, 1);
}

// Leaves q and text as they are for a key it does not know, so callers start q at 0 and send
// nothing if it is still 0.
void virtualKey(IKeyboardEvent::VirtualKey key, unsigned long& modifiers, int& q, QString& text) {
  using K = IKeyboardEvent;
  switch (key) {
    case K::tab: q = Qt::Key_Tab; text = "\t"; break;
    // Qt reports Shift+Tab as a key of its own with Shift still set, which is why modifiers is
    // passed by reference.
    case K::backTab: q = Qt::Key_Backtab; modifiers |= K::shiftFlag; break;
    case K::newLine: q = Qt::Key_Return; text = "\r"; break;
    case K::enter: q = Qt::Key_Enter; text = "\r"; break;
    case K::esc: q = Qt::Key_Escape; break;
    case K::space: q = Qt::Key_Space; text = " "; break;
    case K::backSpace: q = Qt::Key_Backspace; break;
    case K::pageUp: q = Qt::Key_PageUp; break;
    case K::pageDown: q = Qt::Key_PageDown; break;
    case K::end: q = Qt::Key_End; break;
    case K::home: q = Qt::Key_Home; break;
    case K::left: q = Qt::Key_Left; break;
    case K::up: q = Qt::Key_Up; break;
    case K::right: q = Qt::Key_Right; break;
    case K::down: q = Qt::Key_Down; break;
    case K::insert: q = Qt::Key_Insert; break;
    case K::deleteKey: q = Qt::Key_Delete; break;
    default:
      // Relies on both enumerations numbering the function keys in a row: f3 is f1 + 2 and gives
      // Qt::Key_F3.
      if (key >= K::f1 && key <= K::f12) q = Qt::Key_F1 + (key - K::f1);
  }
}

void pressVirtualKey(IWindow* window, IKeyboardEvent::VirtualKey key, unsigned long modifiers) {
  int q = 0;
  QString text;
  virtualKey(key, modifiers, q, text);
  if (q) sendKey(window, q, text, modifiers);
}
}  // namespace

// Same key mapping as pressKey, but sent by typeOn, so shortcuts get their turn before the focus
// widget.
void typeKey(IWindow* window, IKeyboardEvent::VirtualKey key, unsigned long modifiers) {
  int q = 0;
  QString text;
  virtualKey(key, modifiers, q, text);
  if (q) typeOn(window, q, text, modifiers);
}

void pressMenuKey(IWindow* window) {
  QWidget* top = window && window->widget() ? window->widget()->window() : QApplication::activeWindow();
  // A top-level widget remembers its focus widget while inactive, so the window need not be
  // active.
  QWidget* focus = top ? top->focusWidget() : QApplication::focusWidget();
  if (!focus) return;
  // The window system turns the key into a context-menu request of the focus
  // widget, at its cursor (the current row of a list).
  const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  // The Keyboard reason lets a handler tell this from a right click; the global position is where
  // a menu would pop up.
  QContextMenuEvent e(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
  QApplication::sendEvent(focus, &e);
}

void typeCharacter(IWindow* window, char c, unsigned long modifiers) {
  int q = c;
  // Qt has one key code per letter: 'c' and 'C' both give Key_C, and the case shows in the text
  // and in Shift.
  if (c >= 'a' && c <= 'z') q = Qt::Key_A + (c - 'a');
  else if (c >= 'A' && c <= 'Z') q = Qt::Key_A + (c - 'A');
  if (c >= 'A' && c <= 'Z') modifiers |= IKeyboardEvent::shiftFlag;
  // As a keyboard gives it: the character itself with Alt, a control code with Ctrl.
  QString text = QString(QChar(c));
  // Ctrl+C gives 'c' - 'a' + 1 = 3, in either case; a digit with Ctrl keeps its own character. The
  // cast is needed because isalpha is undefined for negative values.
  if ((modifiers & IKeyboardEvent::ctrlFlag) && std::isalpha(static_cast<unsigned char>(c)))
    text = QString(QChar(std::tolower(static_cast<unsigned char>(c)) - 'a' + 1));
  typeOn(window, q, text, modifiers);
}

void pressKey(IWindow& window, IKeyboardEvent::VirtualKey key, unsigned long modifiers) {
  pressVirtualKey(&window, key, modifiers);
}

void pressKeyWhereFocused(IKeyboardEvent::VirtualKey key, unsigned long modifiers) {
  pressVirtualKey(nullptr, key, modifiers);
}

void pressCharacter(IWindow& window, char c, unsigned long modifiers) {
  int q = c;
  if (c >= 'a' && c <= 'z') q = Qt::Key_A + (c - 'a');
  else if (c >= 'A' && c <= 'Z') q = Qt::Key_A + (c - 'A');
  // Differs from typeCharacter: with Alt the text is empty, and with Ctrl it is empty unless the
  // character is a letter, which the next two lines turn into its control code ('Z' gives 26).
  QString text = (modifiers & (IKeyboardEvent::ctrlFlag | IKeyboardEvent::altFlag)) ? QString() : QString(QChar(c));
  if ((modifiers & IKeyboardEvent::ctrlFlag) && c >= 'a' && c <= 'z') text = QString(QChar(c - 'a' + 1));
  if ((modifiers & IKeyboardEvent::ctrlFlag) && c >= 'A' && c <= 'Z') text = QString(QChar(c - 'A' + 1));
  if (c >= 'A' && c <= 'Z') modifiers |= IKeyboardEvent::shiftFlag;
  sendKey(&window, q, text, modifiers);
}

// Sends to the window's own widget without looking for a child under the point, as mouse() does. A
// double click is the double-click event and a release, with no first click before it.
void click(IWindow& window, const IPoint& point, bool doubleClick) {
  QWidget* w = window.widget();
  if (!w) return;
  // Points count from the bottom, Qt's rows from the top: in a window 100 high, y 30 becomes 70.
  QPointF local(static_cast<double>(point.x()), static_cast<double>(w->height() - point.y()));
  QMouseEvent press(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, local, w->mapToGlobal(local),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

void mouse(IWindow& window, MouseStep step, const IPoint& point, int button, unsigned long modifiers) {
  QWidget* w = window.widget();
  if (!w) return;
  QPoint local(static_cast<int>(point.x()), static_cast<int>(w->height() - point.y()));
  // Goes down to the innermost child under the point. This is done afresh for each step, so during
  // a drag the moves go to whatever lies under the point then, not necessarily to the widget
  // pressed.
  QWidget* receiver = w;
  while (QWidget* c = receiver->childAt(receiver->mapFrom(w, local))) receiver = c;
  const QPointF at(receiver->mapFrom(w, local));
  const QPointF global(w->mapToGlobal(local));
  // Button 2 is the right one and 3 the middle one; other numbers count as the left.
  const Qt::MouseButton b = button == 2 ? Qt::RightButton : button == 3 ? Qt::MiddleButton : Qt::LeftButton;
  Qt::KeyboardModifiers m;
  if (modifiers & IMouseEvent::shiftFlag) m |= Qt::ShiftModifier;
  if (modifiers & IMouseEvent::ctrlFlag) m |= Qt::ControlModifier;
  if (modifiers & IMouseEvent::altFlag) m |= Qt::AltModifier;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton which = Qt::NoButton;
  // A move between a press and its release carries the button held, as the
  // window system's moves do (a drag).
  static Qt::MouseButtons pressed = Qt::NoButton;
  // The buttons down after the event, as Qt defines them: a press includes its own button, a
  // release leaves it out. The record is shared by all windows, so a press without its release
  // turns later moves into drags.
  Qt::MouseButtons held = Qt::NoButton;
  switch (step) {
    case MouseStep::press: type = QEvent::MouseButtonPress; which = b; held = pressed |= b; break;
    case MouseStep::doubleClick: type = QEvent::MouseButtonDblClick; which = b; held = pressed |= b; break;
    case MouseStep::release: type = QEvent::MouseButtonRelease; which = b; held = pressed &= ~b; break;
    case MouseStep::move: held = pressed; break;
  }
  QMouseEvent e(type, at, at, global, which, held, m);
  QApplication::sendEvent(receiver, &e);
}

void mouseClick(IWindow& window, const IPoint& point, int button, unsigned long modifiers) {
  mouse(window, MouseStep::press, point, button, modifiers);
  mouse(window, MouseStep::release, point, button, modifiers);
}

// Hands the event to the native window, so Qt itself finds the receiving widget, unlike mouse(),
// which picks it here.
void deliverMouse(IWindow& window, MouseStep step, const IPoint& point, int button, unsigned long modifiers) {
  QWidget* w = window.widget();
  QWidget* top = w ? w->window() : nullptr;
  QWindow* handle = top ? top->windowHandle() : nullptr;
  if (!handle) return;
  // The native window wants coordinates of the top-level, so the flipped point is mapped up from
  // the window.
  const QPoint local = w->mapTo(top, QPoint(static_cast<int>(point.x()), static_cast<int>(w->height() - point.y())));
  const Qt::MouseButton b = button == 2 ? Qt::RightButton : button == 3 ? Qt::MiddleButton : Qt::LeftButton;
  Qt::KeyboardModifiers m;
  if (modifiers & IMouseEvent::shiftFlag) m |= Qt::ShiftModifier;
  if (modifiers & IMouseEvent::ctrlFlag) m |= Qt::ControlModifier;
  if (modifiers & IMouseEvent::altFlag) m |= Qt::AltModifier;
  // Steps far apart in time, but for the second press of a double click.
  static int timestamp = 0;
  timestamp += step == MouseStep::doubleClick ? 1 : 10000;
  // Separate from the record in mouse(): a drag has to use one of the two functions from press to
  // release.
  static Qt::MouseButtons held;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton which = Qt::NoButton;
  switch (step) {
    // A double click also goes in as a plain press; Qt decides from the timing whether it is one.
    case MouseStep::press: case MouseStep::doubleClick: type = QEvent::MouseButtonPress; which = b; held |= b; break;
    case MouseStep::release: type = QEvent::MouseButtonRelease; which = b; held &= ~b; break;
    case MouseStep::move: break;
  }
  qt_handleMouseEvent(handle, QPointF(local), QPointF(top->mapToGlobal(local)), held, which, type, m, timestamp);
}

void resizeAsUser(IFrameWindow& frame, const ISize& size) {
  QWidget* w = frame.widget();
  QWindow* handle = w ? w->windowHandle() : nullptr;
  if (!handle) return;
  // Resizes the native window rather than the widget, so the new size reaches the frame from
  // below, as when the user drags its border.
  handle->resize(static_cast<int>(size.width()), static_cast<int>(size.height()));
  QApplication::processEvents();
  // Lays the children out now, so that a test can read their new rectangles at once.
  if (QLayout* l = w->layout()) l->activate();
}

void setFontDialogResponder(FontDialogResponder responder) { IPrivate::fontDialogResponder = std::move(responder); }

void setFileDialogResponder(FileDialogResponder responder) { IPrivate::fileDialogResponder = std::move(responder); }

// Only the event is sent, to the window's middle; the real pointer does not move.
void hover(IWindow& window) {
  QWidget* w = window.widget();
  if (!w) return;
  QPointF local(w->width() / 2.0, w->height() / 2.0);
  QEnterEvent e(local, w->mapTo(w->window(), local), w->mapToGlobal(local));
  QApplication::sendEvent(w, &e);
}

void leave(IWindow& window) {
  QWidget* w = window.widget();
  if (!w) return;
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

namespace {
// Also what was deferred at this loop level: a test body runs outside any loop.
void dispatchOnce(unsigned long maxMs) {
  IApplication::waitAndProcessMsgs(maxMs);
  // The null receiver takes in all objects of this thread.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}

// Dispatches at least once, even for 0 ms.
void processEventsFor(unsigned long ms) {
  QElapsedTimer t;
  t.start();
  do {
    unsigned long spent = static_cast<unsigned long>(t.elapsed());
    // The values are unsigned: with ms 50 and spent 60 a plain subtraction would wrap to a huge
    // wait.
    dispatchOnce(ms > spent ? ms - spent : 0);
  } while (static_cast<unsigned long>(t.elapsed()) < ms);
}

// Looks at the condition before any dispatch, so one that already holds returns without processing
// events.
bool waitUntil(const std::function<bool()>& cond, unsigned long timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    // One last look, since the condition may have come true just as the time ran out.
    if (static_cast<unsigned long>(t.elapsed()) >= timeoutMs) return cond();
    // Short slices, so that the condition is looked at again about every 10 ms; a slow handler can
    // still overrun the timeout.
    dispatchOnce(10);
  }
  return true;
}

bool writePicture(IWindow& window, const IString& path) {
  QWidget* w = window.widget();
  if (!w) return false;
  // Pending resizes and layout are settled before the grab, or the picture could show the old
  // arrangement.
  QApplication::processEvents();
  if (QLayout* l = w->layout()) l->activate();
  QPixmap p = w->grab();
  // The format is PNG whatever the extension of the path; false also when the file cannot be
  // written.
  return !p.isNull() && p.save(QString::fromUtf8(path.c_str()), "PNG");
}
// Composes the picture without opening the menu: the frame and the menu are grabbed apart, then
// the menu is painted below its entry in the bar.
bool writeMenuPicture(IWindow& frame, unsigned long submenuId, const IString& path) {
  QWidget* w = frame.widget();
  QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
  if (!bar) return false;
  QApplication::processEvents();
  if (QLayout* l = w->layout()) l->activate();
  for (QAction* a : bar->actions()) {
    QMenu* menu = a->menu();
    // The entry's data holds the submenu id; an entry without data reads as 0.
    if (!menu || a->data().toULongLong() != submenuId) continue;
    // A menu that was never shown has neither its style nor its size yet, so both are settled
    // before the grab.
    menu->ensurePolished();
    menu->adjustSize();
    QPixmap framePicture = w->grab();
    QPixmap menuPicture = menu->grab();
    QPoint at = bar->mapTo(w, bar->actionGeometry(a).bottomLeft());
    // Grows where the menu sticks out: a frame 400 wide with a menu 120 wide at x 350 gives 470.
    // The white fill covers what neither picture reaches.
    QPixmap out(std::max(framePicture.width(), at.x() + menuPicture.width()),
                std::max(framePicture.height(), at.y() + menuPicture.height()));
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawPixmap(0, 0, framePicture);
    painter.drawPixmap(at, menuPicture);
    // Ends the painting before the pixmap is saved.
    painter.end();
    return out.save(QString::fromUtf8(path.c_str()), "PNG");
  }
  return false;
}
bool dropOn(IContainer& target, const std::string& data, const IPoint& at, unsigned operation) {
  auto* list = qobject_cast<QAbstractItemView*>(target.widget());
  if (!list) return false;
  // An item view takes its drops on the viewport, so the point is measured there too, from the
  // bottom: y 50 in a viewport 200 high is row 150.
  QWidget* port = list->viewport();
  QPoint p(static_cast<int>(at.x()), port->height() - static_cast<int>(at.y()));
  // The events only point to the data, so it has to outlive both; sendEvent returns after
  // delivery, which makes a local enough.
  QMimeData mime;
  mime.setData(IDragData::mimeType(), QByteArray::fromStdString(data));
  Qt::DropAction action = operation == dmMove ? Qt::MoveAction : Qt::CopyAction;
  // Ctrl goes with a copy, as when the user holds it while dragging; any operation other than
  // dmMove counts as a copy.
  Qt::KeyboardModifiers keys = operation == dmMove ? Qt::NoModifier : Qt::ControlModifier;
  QDragEnterEvent enter(p, action, &mime, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(port, &enter);
  // A target that refuses the enter gets no drop, as in a real drag.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(p), action, &mime, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(port, &drop);
  return drop.isAccepted();
}

}  // namespace ITesting
