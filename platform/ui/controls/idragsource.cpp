/*
 * Turns a left press and move on an ordinary window into a Qt drag. setProvider attaches one
 * DragStarter to the window's widget, where it filters mouse events and holds the provider. Once
 * the pointer has moved far enough, dragData asks the provider for items and encodes them, and
 * execDrag decodes them again to ask for the operations and runs the drag.
 */
#include "idragsource.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include "iwindow.h"

namespace IDragPrivate {

void execDrag(QWidget* source, const std::string& data,
              const std::function<unsigned(const std::vector<IDMItem>&)>& operationsFor, const QPixmap& pixmap) {
  std::vector<IDMItem> items;
  // The result is not checked: data that does not decode gives an empty list, and operationsFor
  // then decides on that.
  IDragData::decode(data, items);
  const unsigned operations = operationsFor(items);
  Qt::DropActions allowed;
  if (operations & dmCopy) allowed |= Qt::CopyAction;
  if (operations & dmMove) allowed |= Qt::MoveAction;
  // Leaves before anything is allocated when neither copy nor move is allowed.
  if (!allowed) return;
  auto* mime = new QMimeData;
  mime->setData(IDragData::mimeType(), QByteArray::fromStdString(data));
  auto* drag = new QDrag(source);
  // The drag takes ownership of the mime data.
  drag->setMimeData(mime);
  if (!pixmap.isNull()) drag->setPixmap(pixmap);
  // Returns only when the drag is over. With both operations allowed, move is the default action.
  drag->exec(allowed, (operations & dmMove) ? Qt::MoveAction : Qt::CopyAction);
}

}  // namespace IDragPrivate

namespace {

// Watches the window's mouse for the start of a drag; a child of its widget.
class DragStarter : public QObject {
public:
  DragStarter(QWidget* widget, IWindow* window) : QObject(widget), window(window) {
    setObjectName(QStringLiteral("IDragSource"));
    widget->installEventFilter(this);
  }
  IWindow* window;
  IDMSourceProvider* provider = nullptr;

protected:
  // Presses and releases are only noted and still reach the widget; the one event swallowed is the
  // move that starts a drag.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
          pressed_ = true;
          from_ = e->position().toPoint();
        }
        break;
      }
      case QEvent::MouseButtonRelease:
        pressed_ = false;
        break;
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The button state is checked as well, in case the release never came to this widget.
        if (!pressed_ || !(e->buttons() & Qt::LeftButton)) break;
        // Horizontal and vertical distance are added: with a start distance of 10, moving 6 across
        // and 4 down is enough.
        if ((e->position().toPoint() - from_).manhattanLength() < QApplication::startDragDistance()) break;
        // Cleared before start(), because the drag runs its own event loop and can take the
        // release; a later move would otherwise start a second drag.
        pressed_ = false;
        start(static_cast<QWidget*>(watched));
        return true;
      }
      default:
        break;
    }
    return false;
  }

private:
  void start(QWidget* widget) {
    const std::string data = IDragSource::dragData(*window);
    if (data.empty() || !provider) return;
    IDMSourceProvider* p = provider;
    IDragPrivate::execDrag(
        widget, data, [p](const std::vector<IDMItem>& items) { return p->supportedOperations(items); }, QPixmap());
  }

  bool pressed_ = false;
  QPoint from_;
};

// Looks at direct children only, so the starter of a window nested inside this one is not picked
// up.
DragStarter* StarterOf(const IWindow& window) {
  QWidget* widget = window.widget();
  return widget ? widget->findChild<DragStarter*>(QStringLiteral("IDragSource"), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void IDragSource::setProvider(IWindow& window, IDMSourceProvider* provider) {
  DragStarter* starter = StarterOf(window);
  if (!starter) {
    // Taking back a provider that was never set creates nothing. An existing starter stays
    // installed with a null provider, and start() then does nothing.
    if (!provider || !window.widget()) return;
    starter = new DragStarter(window.widget(), &window);
  }
  starter->window = &window;
  starter->provider = provider;
}

IDMSourceProvider* IDragSource::provider(const IWindow& window) {
  DragStarter* starter = StarterOf(window);
  return starter ? starter->provider : nullptr;
}

std::string IDragSource::dragData(IWindow& window) {
  IDMSourceProvider* p = provider(window);
  if (!p) return {};
  std::vector<IDMItem> items = p->sourceItems(&window);
  // Encoded data holds at least the token and the count, so an empty string can stand for "no
  // drag" without confusion.
  return items.empty() ? std::string() : IDragData::encode(items);
}
