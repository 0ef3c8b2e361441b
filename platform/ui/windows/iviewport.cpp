#include "iviewport.h"

#include <QAbstractSlider>
#include <QScrollArea>
#include <QScrollBar>
#include "iprivate.h"

using namespace IPrivate;

namespace {
class ViewPortWidget : public QScrollArea {
public:
  explicit ViewPortWidget(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    watch(horizontalScrollBar(), false);
    watch(verticalScrollBar(), true);
  }
  // Like a plain client: the frame sizes the port, it asks for no size itself.
  QSize sizeHint() const override { return QSize(); }
  QSize minimumSizeHint() const override { return QSize(); }

private:
  // The action of the last scroll-bar step; the event goes out once the shown
  // part has moved, so a handler reads the new position.
  void watch(QScrollBar* bar, bool vertical) {
    ensureRecord(bar);
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, vertical](int action) {
      (vertical ? vAction : hAction) = action;
    });
    connect(bar, &QAbstractSlider::valueChanged, this, [this, bar, vertical](int value) {
      int& action = vertical ? vAction : hAction;
      IScrollEvent::Kind kind = IScrollEvent::scrollBoxTrack;
      bool ends = true;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: kind = vertical ? IScrollEvent::lineUp : IScrollEvent::lineLeft; break;
        case QAbstractSlider::SliderSingleStepAdd: kind = vertical ? IScrollEvent::lineDown : IScrollEvent::lineRight; break;
        case QAbstractSlider::SliderPageStepSub: kind = vertical ? IScrollEvent::pageUp : IScrollEvent::pageLeft; break;
        case QAbstractSlider::SliderPageStepAdd: kind = vertical ? IScrollEvent::pageDown : IScrollEvent::pageRight; break;
        default: ends = bar->isSliderDown() ? false : true; break;
      }
      action = QAbstractSlider::SliderNoAction;
      send(kind, bar, vertical, value);
      if (ends) send(kind == IScrollEvent::scrollBoxTrack ? IScrollEvent::scrollBoxPosition : IScrollEvent::scrollEnd,
                     bar, vertical, value);
    });
    connect(bar, &QAbstractSlider::sliderReleased, this,
            [this, bar, vertical] { send(IScrollEvent::scrollBoxPosition, bar, vertical, bar->value()); });
  }

  void send(IScrollEvent::Kind kind, QScrollBar* bar, bool vertical, int value) {
    WindowRecord* self = recordOf(this);
    WindowRecord* barRecord = recordOf(bar);
    if (!self) return;
    IScrollEvent event(self->object, kind, vertical, windowFor(bar), value);
    if (barRecord && !barRecord->handlers.empty() && dispatchToHandlers(barRecord->handle, event)) return;
    if (recordOf(self->handle)) dispatchToHandlers(self->handle, event);
  }

  int hAction = QAbstractSlider::SliderNoAction;
  int vAction = QAbstractSlider::SliderNoAction;
};

ViewPortWidget* portOf(const IWindow* w) { return dynamic_cast<ViewPortWidget*>(w->widget()); }
}  // namespace

bool IScrollHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != IScrollEvent::scrollEventId) return false;
  auto* e = dynamic_cast<IScrollEvent*>(&event);
  if (!e) return false;
  switch (e->kind()) {
    case IScrollEvent::lineUp: return lineUp(*e);
    case IScrollEvent::lineDown: return lineDown(*e);
    case IScrollEvent::lineLeft: return lineLeft(*e);
    case IScrollEvent::lineRight: return lineRight(*e);
    case IScrollEvent::pageUp: return pageUp(*e);
    case IScrollEvent::pageDown: return pageDown(*e);
    case IScrollEvent::pageLeft: return pageLeft(*e);
    case IScrollEvent::pageRight: return pageRight(*e);
    case IScrollEvent::scrollBoxTrack: return scrollBoxTrack(*e);
    case IScrollEvent::scrollBoxPosition: return scrollBoxPosition(*e);
    case IScrollEvent::scrollEnd: return scrollEnd(*e);
  }
  return false;
}

bool IScrollHandler::lineUp(IScrollEvent&) { return false; }
bool IScrollHandler::lineDown(IScrollEvent&) { return false; }
bool IScrollHandler::lineLeft(IScrollEvent&) { return false; }
bool IScrollHandler::lineRight(IScrollEvent&) { return false; }
bool IScrollHandler::pageUp(IScrollEvent&) { return false; }
bool IScrollHandler::pageDown(IScrollEvent&) { return false; }
bool IScrollHandler::pageLeft(IScrollEvent&) { return false; }
bool IScrollHandler::pageRight(IScrollEvent&) { return false; }
bool IScrollHandler::scrollBoxTrack(IScrollEvent&) { return false; }
bool IScrollHandler::scrollBoxPosition(IScrollEvent&) { return false; }
bool IScrollHandler::scrollEnd(IScrollEvent&) { return false; }

IViewPort::IViewPort(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* w = new ViewPortWidget(containerOf(parent));
  setWidget(w, true);
  WindowRecord* r = recordOf(w);
  r->id = id;
  r->keepsBottomDistance = false;
  r->ownerHandle = owner && owner->widget() ? owner->handle() : 0;
  if (!rect.isEmpty()) moveSizeTo(rect);
  w->setVisible(style.has(visible));
}

IViewPort& IViewPort::setViewWindow(IWindow* window) {
  if (ViewPortWidget* p = portOf(this); p && window && window->widget()) {
    p->setWidget(window->widget());
    window->widget()->show();
  }
  return *this;
}

IWindow* IViewPort::viewWindow() const {
  ViewPortWidget* p = portOf(this);
  return p && p->widget() ? windowFor(p->widget()) : nullptr;
}

IViewPort& IViewPort::setViewWindowSize(const ISize& s) {
  if (ViewPortWidget* p = portOf(this); p && p->widget()) {
    p->widget()->setMinimumSize(static_cast<int>(std::max(0L, s.width())), static_cast<int>(std::max(0L, s.height())));
    p->widget()->adjustSize();
    // The port's new scroll ranges are there at once, not after the next layout.
    p->setWidgetResizable(true);
  }
  return *this;
}

ISize IViewPort::viewWindowSize() const {
  ViewPortWidget* p = portOf(this);
  if (!p || !p->widget()) return ISize();
  return ISize(p->widget()->width(), p->widget()->height());
}

IRectangle IViewPort::viewWindowDrawRectangle() const {
  ViewPortWidget* p = portOf(this);
  if (!p || !p->widget()) return IRectangle();
  const int vw = p->viewport()->width(), vh = p->viewport()->height();
  const int x = p->horizontalScrollBar()->value();
  const int fromTop = p->verticalScrollBar()->value();
  const int y = p->widget()->height() - fromTop - vh;
  return IRectangle(IPoint(x, y), ISize(vw, vh));
}

IViewPort& IViewPort::scrollViewHorizontallyTo(long x) {
  if (ViewPortWidget* p = portOf(this)) p->horizontalScrollBar()->setValue(static_cast<int>(x));
  return *this;
}

IViewPort& IViewPort::scrollViewVerticallyTo(long fromTop) {
  if (ViewPortWidget* p = portOf(this)) p->verticalScrollBar()->setValue(static_cast<int>(fromTop));
  return *this;
}

IWindow* IViewPort::horizontalScrollBar() const {
  ViewPortWidget* p = portOf(this);
  return p ? windowFor(p->horizontalScrollBar()) : nullptr;
}

IWindow* IViewPort::verticalScrollBar() const {
  ViewPortWidget* p = portOf(this);
  return p ? windowFor(p->verticalScrollBar()) : nullptr;
}

long IViewPort::horizontalScrollBarHeight() const {
  ViewPortWidget* p = portOf(this);
  return p && p->horizontalScrollBar()->isVisible() ? p->horizontalScrollBar()->height() : 0;
}
