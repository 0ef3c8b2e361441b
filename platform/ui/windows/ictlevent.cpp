/*
 * Watches the Qt widget behind a control and reports focus changes, edits, activations and
 * selection changes as IControlEvent objects to the handlers attached to that control. The first
 * handler attached through handleEventsFor puts a notifier on the widget; from then on Qt's
 * signals and focus events lead to send, which dispatches by the handle in the window's record.
 * Each handler class picks out the event numbers it knows and passes them to its virtual methods,
 * whose defaults answer false and so let the event go on.
 */
#include "ictlevent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include "iprivate.h"

using namespace IPrivate;

namespace {
// One per control widget: turns Qt's focus events and signals into control
// events for the handlers of the control.
class ControlNotifier : public QObject {
public:
  // The widget is also the QObject parent, so the notifier is destroyed with it and needs no other
  // owner. handleEventsFor finds it again by the object name.
  explicit ControlNotifier(QWidget* w) : QObject(w), widget(w) {
    setObjectName("klvControlNotifier");
    w->installEventFilter(this);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Qt emits textEdited for the user's typing but not for setText, which textChanged would
      // report too.
      connect(e, &QLineEdit::textEdited, this, [this] { send(IControlEvent::edited); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      connect(c, &QComboBox::activated, this, [this] { send(IControlEvent::entered); });
      // Qt emits this for changes made by the program as well, unlike the clicked signal of the
      // check box below.
      connect(c, &QComboBox::currentIndexChanged, this, [this] { send(IControlEvent::selectionChanged); });
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
      connect(l, &QListWidget::itemActivated, this, [this] { send(IControlEvent::entered); });
      connect(l, &QListWidget::currentRowChanged, this, [this] { send(IControlEvent::selectionChanged); });
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      // A click of the user (or IButton::click), never a change by the program.
      connect(b, &QAbstractButton::clicked, this, [this] { send(IControlEvent::selectionChanged); });
    }
  }

  void send(unsigned long id) {
    WindowRecord* r = recordOf(widget);
    // A window that is being destroyed gets no more control events, and without handlers the
    // wrapper is not even looked up.
    if (!r || r->destroying || r->handlers.empty()) return;
    IWindow* w = windowFor(widget);
    IControlEvent e(w, id, w);
    dispatchToHandlers(r->handle, e);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget) return false;
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      if (openRowOnEnter(list, event)) return true;
    }
    if (event->type() == QEvent::FocusIn) {
      send(IControlEvent::focusIn);
    } else if (event->type() == QEvent::FocusOut) {
      // A pop-up menu of the control itself is no change of focus.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) send(IControlEvent::focusOut);
    }
    return false;
  }

private:
  QWidget* widget;
};

}  // namespace

namespace IPrivate {
// Qt's view reports the row and then passes the key on to its window.
bool openRowOnEnter(QAbstractItemView* view, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  // Qt sets the keypad modifier on the keypad's Enter, so it is masked out; with Shift, Ctrl or
  // Alt held the key is left to the view.
  if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || (k->modifiers() & ~Qt::KeypadModifier)) return false;
  const QModelIndex at = view->currentIndex();
  if (!at.isValid() || !view->hasFocus()) return false;   // not while an editor of a row has it
  emit view->activated(at);
  return true;
}
}  // namespace IPrivate

IHandler& IControlEventHandler::handleEventsFor(IWindow* window) {
  QWidget* w = window ? window->widget() : nullptr;
  // Only direct children count: a control nested in this one may have a notifier of its own.
  if (w && !w->findChild<ControlNotifier*>("klvControlNotifier", Qt::FindDirectChildrenOnly)) new ControlNotifier(w);
  return IHandler::handleEventsFor(window);
}

bool IFocusHandler::dispatchHandlerEvent(IEvent& event) {
  auto* ce = dynamic_cast<IControlEvent*>(&event);
  if (!ce) return false;
  if (event.eventId() == IControlEvent::focusIn) return gotFocus(*ce);
  if (event.eventId() == IControlEvent::focusOut) return lostFocus(*ce);
  return false;
}

bool IFocusHandler::gotFocus(IControlEvent&) { return false; }
bool IFocusHandler::lostFocus(IControlEvent&) { return false; }

bool IEditHandler::dispatchHandlerEvent(IEvent& event) {
  auto* ce = dynamic_cast<IControlEvent*>(&event);
  return ce && event.eventId() == IControlEvent::edited && edit(*ce);
}

bool IEditHandler::edit(IControlEvent&) { return false; }

bool ISelectHandler::dispatchHandlerEvent(IEvent& event) {
  auto* ce = dynamic_cast<IControlEvent*>(&event);
  if (!ce) return false;
  if (event.eventId() == IControlEvent::entered) return enter(*ce);
  if (event.eventId() == IControlEvent::selectionChanged) return selected(*ce);
  return false;
}

bool ISelectHandler::enter(IControlEvent&) { return false; }
bool ISelectHandler::selected(IControlEvent&) { return false; }
