#include "iviewport.h"

#include <QAbstractSlider>
#include <QChildEvent>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include "iprivate.h"

using namespace IPrivate;

namespace {
class ViewPortWidget : public QScrollArea {
public:
  explicit ViewPortWidget(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    watch(horizontalScrollBar(), false);
    watch(verticalScrollBar(), true);
  }
  // Like a plain client: the frame sizes the port, it asks for no size itself.
  QSize sizeHint() const override { return QSize(); }
  QSize minimumSizeHint() const override { return QSize(); }

  void show(QWidget* scrolled) {
    setWidget(scrolled);
    scrolled->installEventFilter(this);
    for (QObject* o : scrolled->children())
      if (o->isWidgetType()) o->installEventFilter(this);
    fit();
  }
  void ask(const QSize& size) {
    asked = size;
    fit();
  }
  // The windows the former growing window took room for go back to the sizes
  // the program gave them, the others to their places, before the new one grows.
  void grow(QWidget* w) {
    if (w != growing) resizeChain(chainOf(growing), QSize(0, 0));
    growing = w;
    fit();
  }
  // The scrolled window's height its children's coordinates start from.
  int naturalHeight() const { return widget() ? originHeight(widget()) : 0; }

  QSize asked{0, 0};   // the size the program asked the scrolled window to have
  QPointer<QWidget> growing;

protected:
  // Handlers hear the new size once the port has laid out its scroll bars and
  // fitted the scrolled window to it: what they read of it is the new state.
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    fit();
    WindowRecord* r = recordOf(this);
    if (!r || r->handlers.empty() || r->destroying) return;
    const QSize o = e->oldSize().isValid() ? e->oldSize() : QSize(0, 0);
    IResizeEvent event(r->object, ISize(o.width(), o.height()), ISize(e->size().width(), e->size().height()));
    dispatchToHandlers(r->handle, event);
  }
  // The scrolled window's children come, go, move and change size: it is
  // made to hold them again once the change is done.
  bool eventFilter(QObject* o, QEvent* e) override {
    QWidget* scrolled = widget();
    if (scrolled && (o == scrolled || o->parent() == scrolled)) {
      switch (e->type()) {
        case QEvent::ChildAdded:
          if (o == scrolled) {
            QObject* child = static_cast<QChildEvent*>(e)->child();
            if (child->isWidgetType()) child->installEventFilter(this);
          }
          refit();
          break;
        case QEvent::ChildRemoved:
        case QEvent::Show:
        case QEvent::Hide:
          refit();
          break;
        case QEvent::Move:
        case QEvent::Resize:
          if (o != scrolled) refit();
          break;
        default:
          break;
      }
    }
    return QScrollArea::eventFilter(o, e);
  }

private:
  void refit() {
    if (refitPosted) return;
    refitPosted = true;
    QTimer::singleShot(0, this, [this] {
      refitPosted = false;
      fit();
    });
  }
  void fit();
  std::vector<QWidget*> chainOf(QWidget* leaf) const;
  void resizeChain(const std::vector<QWidget*>& chain, const QSize& extra);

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
  bool refitPosted = false;
  bool fitting = false;
};

// The natural size of a window: the size the program gave it, where it is
// anchored at the top, else its size.
QSize naturalSize(const QWidget* w) {
  const WindowRecord* r = recordOf(w);
  return r && r->anchoredTop && r->natural.isValid() ? r->natural : w->size();
}

// Windows placed by the layer apart from their parent's layout.
bool placedFreely(const QWidget* parent, const QWidget* c) {
  if (c->isWindow() || c->isHidden()) return false;
  if (parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(c)) >= 0) return false;
  const WindowRecord* r = recordOf(c);
  return !(r && r->frameManaged);
}

// The scrolled window takes the size that holds its children from its origin
// (at least the size asked for), and the port's room beyond it: that room goes
// to the scrolled window and, when one is set, to the growing window and the
// windows between them, whose other children keep their place from the top
// left (those beyond the grown window's far edges keep their distance to
// them). Where the port has less room the growing window gives up what its
// minimum size and the other children let it, then the port scrolls.
void ViewPortWidget::fit() {
  QWidget* scrolled = widget();
  if (!scrolled || fitting) return;
  fitting = true;
  const std::vector<QWidget*> chain = chainOf(growing);
  for (QWidget* w : chain) anchorAtTop(w);
  anchorAtTop(scrolled);
  WindowRecord* sr = recordOf(scrolled);

  const int was = naturalHeight();
  QSize natural = asked.expandedTo(QSize(0, 0));
  for (QObject* o : scrolled->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || !placedFreely(scrolled, c)) continue;
    const QSize s = naturalSize(c);
    natural = natural.expandedTo(QSize(c->x() + s.width(), was - c->y()));
  }
  // Positions below are from the top of the natural size the children have now.
  const int shift = natural.height() - was;
  auto topOf = [&](const QWidget* c) { return c->y() + (c->parentWidget() == scrolled ? shift : 0); };
  QSize give(0, 0);
  if (!chain.empty()) {
    QWidget* leaf = chain.back();
    const QSize n = naturalSize(leaf);
    give = n - leaf->minimumSizeHint().expandedTo(QSize(0, 0)).boundedTo(n);
    for (QWidget* path = leaf; path != scrolled; path = path->parentWidget()) {
      QWidget* m = path->parentWidget();
      const QSize room = m == scrolled ? natural : naturalSize(m);
      const QSize pathSize = naturalSize(path);
      for (QObject* o : m->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c == path || !placedFreely(m, c)) continue;
        const QSize cs = naturalSize(c);
        if (c->x() < path->x() + pathSize.width())
          give.setWidth(std::min(give.width(), room.width() - (c->x() + cs.width())));
        if (topOf(c) < topOf(path) + pathSize.height())
          give.setHeight(std::min(give.height(), room.height() - (topOf(c) + cs.height())));
      }
    }
    give = give.expandedTo(QSize(0, 0));
  }
  // The room of the port, less the scroll bars the least size needs.
  const QSize least = natural - give;
  const QSize most = maximumViewportSize();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int bar = std::max(extent, verticalScrollBar()->sizeHint().width());
  const int barHeight = std::max(extent, horizontalScrollBar()->sizeHint().height());
  bool across = least.width() > most.width(), down = least.height() > most.height();
  if (across && !down) down = least.height() > most.height() - barHeight;
  if (down && !across) across = least.width() > most.width() - bar;
  const QSize room(most.width() - (down ? bar : 0), most.height() - (across ? barHeight : 0));
  const QSize extra(std::max(-give.width(), room.width() - natural.width()),
                    std::max(-give.height(), room.height() - natural.height()));

  // A change of the natural height moves the children with the bottom edge.
  sr->natural = natural;
  scrolled->resize(natural + (chain.empty() ? extra.expandedTo(QSize(0, 0)) : extra));
  syncChildren(sr);
  resizeChain(chain, extra);
  fitting = false;
}

// From the scrolled window's child down to the leaf; empty where the leaf is
// not inside the scrolled window.
std::vector<QWidget*> ViewPortWidget::chainOf(QWidget* leaf) const {
  QWidget* scrolled = widget();
  std::vector<QWidget*> chain;
  if (!scrolled) return chain;
  for (QWidget* w = leaf; w && w != scrolled && !w->isWindow(); w = w->parentWidget()) {
    chain.insert(chain.begin(), w);
    if (w->parentWidget() == scrolled) break;
  }
  if (!chain.empty() && chain.front()->parentWidget() != scrolled) chain.clear();
  return chain;
}

// Each window of the chain takes its natural size and the extra room; the
// windows beside it beyond its right or bottom edge keep their distance to it.
void ViewPortWidget::resizeChain(const std::vector<QWidget*>& chain, const QSize& extra) {
  for (QWidget* w : chain) {
    const QSize before = w->size(), after = (naturalSize(w) + extra).expandedTo(QSize(0, 0));
    const int dx = after.width() - before.width(), dy = after.height() - before.height();
    if (dx == 0 && dy == 0) continue;
    QWidget* parent = w->parentWidget();
    for (QObject* o : parent->children()) {
      auto* c = qobject_cast<QWidget*>(o);
      if (!c || c == w || !placedFreely(parent, c)) continue;
      const int right = c->x() >= w->x() + before.width() ? dx : 0;
      const int below = c->y() >= w->y() + before.height() ? dy : 0;
      if (right || below) c->move(c->x() + right, c->y() + below);
    }
    w->resize(after);
  }
}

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
  r->resizeAfterLayout = true;
  r->ownerHandle = owner && owner->widget() ? owner->handle() : 0;
  if (!rect.isEmpty()) moveSizeTo(rect);
  w->setVisible(style.has(visible));
}

IViewPort& IViewPort::setViewWindow(IWindow* window) {
  if (ViewPortWidget* p = portOf(this); p && window && window->widget()) {
    p->show(window->widget());
    window->widget()->show();
  }
  return *this;
}

IWindow* IViewPort::viewWindow() const {
  ViewPortWidget* p = portOf(this);
  return p && p->widget() ? windowFor(p->widget()) : nullptr;
}

IViewPort& IViewPort::setViewWindowSize(const ISize& s) {
  if (ViewPortWidget* p = portOf(this))
    p->ask(QSize(static_cast<int>(std::max(0L, s.width())), static_cast<int>(std::max(0L, s.height()))));
  return *this;
}

IViewPort& IViewPort::setGrowingWindow(IWindow* window) {
  if (ViewPortWidget* p = portOf(this)) p->grow(window ? window->widget() : nullptr);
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
