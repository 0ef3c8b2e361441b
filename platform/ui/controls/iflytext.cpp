/*
 * Shows a label with a help string under the window the pointer is on. Impl installs itself as a
 * Qt event filter on each handled window and its direct children. Entering a child stores it in
 * pending and starts a single-shot timer, whose timeout calls showFor to load the string by the
 * child's record id. Leaving or pressing a child clears pending, and leaving the handled window
 * hides the label at once. All handled windows share the one label, timer and pending window.
 */
#include "iflytext.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include "ireslib.h"
#include "iprivate.h"

using namespace IPrivate;

IFlyText::IFlyText(unsigned long id, IWindow* owner) {
  auto* l = new QLabel(containerOf(owner));
  // Without this a label does not paint its background, and the window below would show through
  // the text.
  l->setAutoFillBackground(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 225));
  pal.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(pal);
  l->setFrameStyle(QFrame::Box | QFrame::Plain);
  l->setMargin(2);
  l->hide();
  setWidget(l, true);
  WindowRecord* r = recordOf(l);
  r->id = id;
  r->frameManaged = true;   // placed by the handler, not by its parent
}

struct IFlyOverHelpHandler::Impl : public QObject {
  // The widgets are not owned here. These pointers turn null when a widget is deleted, hence the
  // checks before each use.
  QPointer<QWidget> fly;
  unsigned long initialDelay, delay;
  const IResourceLibrary* library = nullptr;
  QTimer timer;
  QPointer<QWidget> pending;   // the window whose text comes next
  std::vector<QPointer<QWidget>> watched;

  Impl(QWidget* f, unsigned long i, unsigned long d) : fly(f), initialDelay(i), delay(d) {
    // Starting it again restarts the wait, so passing quickly over several windows shows only the
    // last one's text.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { showFor(pending); });
  }

  // Only direct children are covered, not their own children; those added later are picked up in
  // eventFilter.
  void watch(QWidget* parent) {
    for (QObject* o : parent->children())
      if (QWidget* c = qobject_cast<QWidget*>(o)) c->installEventFilter(this);
    parent->installEventFilter(this);
    watched.push_back(parent);
  }
  void unwatch(QWidget* parent) {
    if (!parent) return;
    for (QObject* o : parent->children()) o->removeEventFilter(this);
    parent->removeEventFilter(this);
  }

  void showFor(QWidget* w) {
    auto* label = qobject_cast<QLabel*>(fly.data());
    if (!label || !w) return;
    WindowRecord* r = recordOf(w);
    const IResourceLibrary& lib = library ? *library : IResourceLibrary::user();
    // A window without a record counts as having no text, and an empty text hides whatever is
    // showing.
    IString text = r ? lib.loadString(r->id) : IString();
    if (text.isEmpty()) {
      label->hide();
      return;
    }
    label->setText(QString::fromUtf8(text.c_str()));
    label->adjustSize();
    // Just below the window, inside the fly text's parent.
    QWidget* p = label->parentWidget();
    // With a parent, the point is in top-level window coordinates: for a child 30 by 24 it is (15,
    // 26) inside that child. Without one it is a screen position at the child's lower left.
    QPoint at = p ? w->mapTo(p->window(), QPoint(w->width() / 2, w->height() + 2)) : w->mapToGlobal(QPoint(0, w->height()));
    // move() expects the parent's coordinates, so the point is converted when the parent is not
    // the top-level window itself.
    if (p && p != p->window()) at = p->mapFrom(p->window(), at);
    // Keeps the label within the parent's width: parent 200, label 80 and x 150 give 120. A label
    // wider than the parent starts at 0.
    if (p) at.setX(std::max(0, std::min(at.x(), p->width() - label->width())));
    label->move(at);
    label->raise();
    label->show();
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    QWidget* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    bool isParent = std::find(watched.begin(), watched.end(), w) != watched.end();
    // Handled before the child cases, so entering the handled window itself starts no text.
    if (isParent) {
      if (e->type() == QEvent::ChildAdded) {
        if (QWidget* c = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) c->installEventFilter(this);
      } else if (e->type() == QEvent::Leave) {
        timer.stop();
        pending = nullptr;
        if (fly) fly->hide();
      }
      return false;
    }
    if (e->type() == QEvent::Enter) {
      pending = w;
      // A visible label means the user is already reading help, so the shorter delay applies: 150
      // instead of 700 ms with the default times.
      timer.start(static_cast<int>(fly && fly->isVisible() ? delay : initialDelay));
    } else if (e->type() == QEvent::Leave || e->type() == QEvent::MouseButtonPress) {
      // Another window may already be pending, and leaving this one must not cancel it.
      if (pending == w) pending = nullptr;
      if (fly && fly->isVisible()) {
        // Moving to the next window keeps the text until its own shows.
        timer.stop();
        // Hides only if no other window has become pending by then. Passing this as context
        // cancels the call if the handler is destroyed first.
        QTimer::singleShot(static_cast<int>(delay), this, [this] {
          if (!pending && fly) fly->hide();
        });
      } else {
        timer.stop();
      }
    }
    return false;
  }
};

IFlyOverHelpHandler::IFlyOverHelpHandler(IFlyText* flyText, unsigned long initialDelay, unsigned long delay)
    : d_(std::make_unique<Impl>(flyText ? flyText->widget() : nullptr, initialDelay, delay)) {}

// Qt drops the event filters of a deleted filter object by itself; the watched
// windows may be half destroyed by now, so they are left alone.
IFlyOverHelpHandler::~IFlyOverHelpHandler() = default;

IFlyOverHelpHandler& IFlyOverHelpHandler::setInitialDelayTime(unsigned long ms) {
  d_->initialDelay = ms;
  return *this;
}
IFlyOverHelpHandler& IFlyOverHelpHandler::setDelayTime(unsigned long ms) {
  d_->delay = ms;
  return *this;
}
unsigned long IFlyOverHelpHandler::initialDelayTime() const { return d_->initialDelay; }
unsigned long IFlyOverHelpHandler::delayTime() const { return d_->delay; }

IFlyOverHelpHandler& IFlyOverHelpHandler::setResourceLibrary(const IResourceLibrary* library) {
  d_->library = library;
  return *this;
}

IHandler& IFlyOverHelpHandler::handleEventsFor(IWindow* window) {
  IHandler::handleEventsFor(window);
  // A window without a widget is still passed to the base class, but there is nothing to filter.
  if (window && window->widget()) d_->watch(window->widget());
  return *this;
}

// Filters come off and the window leaves the list before the base class lets go of it. The timer
// is shared, so a text waiting for another handled window is dropped too.
IHandler& IFlyOverHelpHandler::stopHandlingEventsFor(IWindow* window) {
  if (window && window->widget()) {
    d_->unwatch(window->widget());
    auto& ws = d_->watched;
    ws.erase(std::remove(ws.begin(), ws.end(), window->widget()), ws.end());
  }
  d_->timer.stop();
  return IHandler::stopHandlingEventsFor(window);
}

// The work is done in the Qt event filter, so toolkit events pass on untaken.
bool IFlyOverHelpHandler::dispatchHandlerEvent(IEvent&) { return false; }
