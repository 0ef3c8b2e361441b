// The vertical scroll bar of a container: where the user lets its thumb go,
// and, for a container whose objects are a run of a longer list, a bar of the
// whole list laid over the view's own. The view's own bar goes on following
// the objects held; the whole list's bar shows that run's place in the list,
// scrolls the view while the rows asked for are held, and asks for the rows
// that are not.
#include <QAbstractItemView>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "icontainer.h"

struct IContainer::WholeList {
  explicit WholeList(IContainer* c) : c(c) {}

  IContainer* c;
  QPointer<QObject> hooks;        // context of the connections; goes with the container
  QPointer<QScrollBar> bar;       // the whole list's, over the view's own
  unsigned long count = 0, firstAt = 0;
  bool on = false;
  bool ownHooked = false;
  QAbstractItemView::ScrollMode savedMode = QAbstractItemView::ScrollPerItem;
  Qt::ScrollBarPolicy savedPolicy = Qt::ScrollBarAsNeeded;

  QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(c->widget()); }
  QScrollBar* own() const { return view() ? view()->verticalScrollBar() : nullptr; }
  QObject* context() {
    if (!hooks) hooks = new QObject(view());
    return hooks;
  }

  // The whole list's bar where the view's own bar is, shown while it is on.
  void place() {
    QScrollBar* o = own();
    if (!bar || !o) return;
    bar->setGeometry(o->geometry());
    bar->setVisible(on && o->isVisible());
    if (on) bar->raise();
  }

  // The whole list's bar from the view's: the run's first row plus the view's
  // top row, over a range of the whole count (rows, as the view scrolls by
  // rows while the bar is on).
  void sync() {
    QScrollBar* o = own();
    if (!on || !bar || !o) return;
    const long page = std::max(1, o->pageStep());
    const long max = static_cast<long>(count) > page ? static_cast<long>(count) - page : 0;
    const QSignalBlocker quiet(bar.data());
    bar->setRange(0, static_cast<int>(max));
    bar->setPageStep(static_cast<int>(page));
    bar->setSingleStep(1);
    if (!bar->isSliderDown())
      bar->setValue(static_cast<int>(std::clamp(static_cast<long>(firstAt) + o->value(), 0L, max)));
  }

  // The user moved the whole list's bar to target (the row wanted at the top);
  // letGo: the move is over (a thumb let go, an arrow, a page).
  void moveTo(long target, bool letGo) {
    QScrollBar* o = own();
    if (!bar || !o) return;
    const long max = bar->maximum();
    target = std::clamp(target, 0L, max);
    const long first = static_cast<long>(firstAt), held = static_cast<long>(c->objectCount());
    const bool runEndsList = first + held >= static_cast<long>(count);
    // The very ends ask for the first or last rows, in one move (the load
    // shows them; nothing near an end is told before).
    if (letGo && (target >= max ? !runEndsList : target == 0 && first > 0)) {
      c->reportDelta(target == 0 ? atTop : atBottom);
      sync();
      return;
    }
    const long local = target - first;
    if (local >= 0 && (local <= o->maximum() || runEndsList)) {
      o->setValue(static_cast<int>(std::min<long>(local, o->maximum())));
      if (letGo) {
        c->checkDelta();
        sync();
      }
      return;
    }
    if (!letGo) return;
    if (c->positionReached) {
      KeepObjects keep(*c);
      auto callback = c->positionReached;
      callback(static_cast<unsigned long>(target));
    }
    sync();
  }

  // The view's own thumb let go: at its very bottom or top that end is told.
  void ownLetGo() {
    QScrollBar* o = own();
    if (!o || !c->delta_) return;
    if (o->maximum() > 0 && o->value() >= o->maximum()) c->reportDelta(atBottom);
    else if (o->maximum() > 0 && o->value() <= o->minimum()) c->reportDelta(atTop);
    else c->checkDelta();
  }

  void hookOwn() {
    QScrollBar* o = own();
    if (ownHooked || !o) return;
    ownHooked = true;
    QObject::connect(o, &QScrollBar::sliderReleased, context(), [this] { ownLetGo(); });
    QObject::connect(o, &QScrollBar::valueChanged, context(), [this] { sync(); });
    QObject::connect(o, &QScrollBar::rangeChanged, context(), [this] { sync(); });
  }

  // Follows the view's own bar wherever the view lays it out.
  class Follower : public QObject {
  public:
    Follower(WholeList* w, QObject* parent) : QObject(parent), w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override {
      switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
          w_->place();
          break;
        default:
          break;
      }
      return false;
    }

  private:
    WholeList* w_;
  };

  void makeBar() {
    QScrollBar* o = own();
    if (bar || !o) return;
    hookOwn();
    bar = new QScrollBar(Qt::Vertical, o->parentWidget());
    // A move of the held thumb goes on until it is let go; a wheel's move,
    // an arrow's or a page's is over at once.
    QObject::connect(bar, &QScrollBar::actionTriggered, context(), [this](int action) {
      moveTo(bar->sliderPosition(), action != QAbstractSlider::SliderMove || !bar->isSliderDown());
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, context(), [this] { moveTo(bar->value(), true); });
    o->installEventFilter(new Follower(this, bar));
  }
};

void IContainer::setQueryDelta(unsigned long rows) {
  delta_ = rows;
  if (!rows) return;
  if (!whole_) whole_ = new WholeList(this);
  whole_->hookOwn();
}

bool IContainer::thumbHeld() const {
  if (!whole_) return false;
  QScrollBar* own = whole_->own();
  return (own && own->isSliderDown()) || (whole_->bar && whole_->bar->isSliderDown());
}

void IContainer::setWholeList(unsigned long count, unsigned long firstAt) {
  if (!whole_) whole_ = new WholeList(this);
  WholeList& w = *whole_;
  QAbstractItemView* view = w.view();
  if (!view) return;
  w.count = count;
  w.firstAt = firstAt;
  const bool on = count > objectCount();
  if (on != w.on) {
    if (on) {
      w.savedMode = view->verticalScrollMode();
      w.savedPolicy = view->verticalScrollBarPolicy();
      view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
      view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
      view->setVerticalScrollMode(w.savedMode);
      view->setVerticalScrollBarPolicy(w.savedPolicy);
    }
    w.on = on;
  }
  if (on) w.makeBar();
  w.place();
  w.sync();
}

unsigned long IContainer::wholeListCount() const { return whole_ && whole_->on ? whole_->count : 0; }

unsigned long IContainer::wholeListFirst() const { return whole_ && whole_->on ? whole_->firstAt : 0; }

void IContainer::scrollToPosition(unsigned long position) {
  QScrollBar* own = static_cast<QAbstractItemView*>(widget())->verticalScrollBar();
  const unsigned long first = wholeListFirst();
  if (!own || position < first) return;
  own->setValue(static_cast<int>(std::min<unsigned long>(position - first, static_cast<unsigned long>(own->maximum()))));
  if (whole_) whole_->sync();
}

void IContainer::dropWholeList() {
  if (!whole_) return;
  delete whole_->bar.data();
  delete whole_->hooks.data();
  delete whole_;
  whole_ = nullptr;
}
