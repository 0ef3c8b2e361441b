/*
 * Builds tool bars out of three layers: a row that the frame holds as an extension, one or more
 * bars side by side in it, and the windows on each bar. The list of entries in Impl decides what a
 * bar shows; put() and remove() change that list, and rebuild() then lays the bar out anew from
 * it. The bar that made a row takes it from the frame when destroyed, while a grouped bar joins
 * the row of the one before.
 */
#include "itoolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include "iexcept.h"
#include "iprivate.h"
#include "iresid.h"

using namespace IPrivate;

namespace {
// The row that holds a group of tool bars side by side.
class ToolBarRow : public QWidget {
public:
  explicit ToolBarRow(QWidget* parent) : QWidget(parent) {
    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch stays last and takes up the spare width, which keeps the bars together at the
    // start of the row.
    row->addStretch(1);
    // A narrow frame cuts its tool bars off rather than growing for them.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  QHBoxLayout* row;
};

constexpr int kMargin = 2;

class ToolBarWidget : public QWidget {
public:
  explicit ToolBarWidget(QWidget* parent) : QWidget(parent) {
    layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(2);
  }
  QHBoxLayout* layout;
};

IBitmapHandle faceOf(const IResourceId& id) {
  try {
    return IBitmapHandle::fromResource(id);
  } catch (const IException&) {
    return IBitmapHandle();   // a button without its picture still works
  }
}
}  // namespace

// The list may hold entries whose widget is gone: the QPointer turns null then, and rebuild()
// skips them. A separator is made when first needed and afterwards shown or hidden.
struct IToolBar::Impl {
  struct Entry {
    QPointer<QWidget> widget;
    bool groupStart = false;
    QFrame* separator = nullptr;
  };
  ToolBarWidget* bar = nullptr;
  QPointer<ToolBarRow> row;
  bool ownsRow = false;
  std::vector<Entry> entries;

  // Deletes only the layout items; the widgets stay children of the bar and are laid out again.
  // The bar is sized before the row, whose size depends on it, and extensionChanged comes last.
  void rebuild() {
    while (QLayoutItem* it = bar->layout->takeAt(0)) delete it;
    for (Entry& e : entries) {
      if (!e.widget) continue;
      // The first window shown gets no separator even if it starts a group. With A, B and C, where
      // A and C start groups, a line stands only before C; once A and B are removed, that line is
      // hidden.
      if (e.groupStart && bar->layout->count() > 0) {
        if (!e.separator) {
          e.separator = new QFrame(bar);
          e.separator->setFrameShape(QFrame::VLine);
          e.separator->setFrameShadow(QFrame::Sunken);
        }
        bar->layout->addWidget(e.separator);
        e.separator->show();
      } else if (e.separator) {
        e.separator->hide();
      }
      bar->layout->addWidget(e.widget);
      e.widget->show();
    }
    bar->adjustSize();
    if (row) {
      row->adjustSize();
      extensionChanged(row);
    }
  }
};

IToolBar::IToolBar(unsigned long id, IFrameWindow* frame, Location where, const Style& style) : d_(new Impl) {
  auto* row = new ToolBarRow(frame ? frame->widget() : nullptr);
  d_->row = row;
  d_->ownsRow = true;
  d_->bar = new ToolBarWidget(row);
  row->row->insertWidget(0, d_->bar);
  setWidget(d_->bar, true);
  WindowRecord* r = ensureRecord(d_->bar);
  r->id = id;
  r->ownerHandle = frame ? frame->handle() : 0;
  r->keepsBottomDistance = false;
  if (frame)
    frame->addExtension(windowFor(row), where == aboveClient ? IFrameWindow::aboveClient : IFrameWindow::belowClient,
                        IFrameWindow::thinLine);
  d_->bar->setVisible(style.has(visible));
}

IToolBar::IToolBar(unsigned long id, IToolBar* previous, bool grouped, const Style& style) : d_(new Impl) {
  QWidget* frameWidget = previous && previous->d_->row ? previous->d_->row->parentWidget() : nullptr;
  ToolBarRow* row = nullptr;
  if (grouped && previous && previous->d_->row) {
    row = previous->d_->row;
  } else {
    row = new ToolBarRow(frameWidget);
    d_->ownsRow = true;
  }
  d_->row = row;
  d_->bar = new ToolBarWidget(row);
  // Goes in before the stretch: a row with one bar and the stretch has a count of 2, so the new
  // bar gets place 1.
  row->row->insertWidget(row->row->count() - 1, d_->bar);
  setWidget(d_->bar, true);
  WindowRecord* r = ensureRecord(d_->bar);
  r->id = id;
  r->ownerHandle = previous ? previous->owner() ? previous->owner()->handle() : 0 : 0;
  r->keepsBottomDistance = false;
  if (d_->ownsRow) {
    if (IFrameWindow* frame = frameOf(frameWidget))
      frame->addExtension(windowFor(row), IFrameWindow::aboveClient, IFrameWindow::thinLine);
  }
  d_->bar->setVisible(style.has(visible));
  extensionChanged(row);
}

IToolBar::~IToolBar() {
  // Copied before d_ is deleted, as both values are needed after it. The QPointer is null if the
  // row was destroyed earlier.
  QPointer<ToolBarRow> row = d_->row;
  bool ownsRow = d_->ownsRow;
  delete d_;
  d_ = nullptr;
  // The bar's widget goes with the object (IWindow); an emptied row of our own goes too.
  if (ownsRow && row) {
    if (IFrameWindow* frame = frameOf(row->parentWidget())) frame->removeExtension(windowFor(row));
    // The bar's widget is still in the row until the base class destructor has run, so the row
    // must not be deleted at once.
    row->deleteLater();
  }
}

void IToolBar::put(IWindow* window, bool first, bool group) {
  if (!window || !window->widget() || !d_) return;
  // Removing first makes a second put move the window instead of listing it twice, and lets its
  // group flag change.
  remove(window);
  QWidget* w = window->widget();
  if (w->parentWidget() != d_->bar) w->setParent(d_->bar);
  w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  Impl::Entry e;
  e.widget = w;
  e.groupStart = group;
  if (first) d_->entries.insert(d_->entries.begin(), e);
  else d_->entries.push_back(e);
  d_->rebuild();
}

IToolBar& IToolBar::addAsFirst(IWindow* window, bool group) {
  put(window, true, group);
  return *this;
}

IToolBar& IToolBar::addAsLast(IWindow* window, bool group) {
  put(window, false, group);
  return *this;
}

bool IToolBar::remove(IWindow* window) {
  if (!window || !d_) return false;
  for (auto it = d_->entries.begin(); it != d_->entries.end(); ++it) {
    if (it->widget != window->widget()) continue;
    // Entry does not delete its separator, so this has to happen before the erase. The window
    // itself is only hidden and remains a child of the bar.
    delete it->separator;
    if (it->widget) it->widget->hide();
    d_->entries.erase(it);
    d_->rebuild();
    return true;
  }
  return false;
}

bool IToolBar::contains(const IWindow* window) const {
  if (!window || !d_) return false;
  for (const Impl::Entry& e : d_->entries)
    if (e.widget && e.widget == window->widget()) return true;
  return false;
}

// Gives the flag passed to put(), even where no separator is drawn because the window comes first.
bool IToolBar::startsGroup(const IWindow* window) const {
  if (!window || !d_) return false;
  for (const Impl::Entry& e : d_->entries)
    if (e.widget && e.widget == window->widget()) return e.groupStart;
  return false;
}

std::vector<IWindow*> IToolBar::windows() const {
  std::vector<IWindow*> result;
  if (!d_) return result;
  for (const Impl::Entry& e : d_->entries)
    if (e.widget) result.push_back(windowFor(e.widget));
  return result;
}

long IToolBar::standardHeight() { return kMargin; }

// The window id doubles as the resource id of the picture.
IToolBarButton::IToolBarButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                               const Style& style)
    : IGraphicPushButton(id, parent, owner, faceOf(IResourceId(id)), rect, style) {
  if (widget()) {
    widget()->setFocusPolicy(Qt::NoFocus);
    // Not on its bar until it is put there.
    widget()->hide();
  }
}

IToolBarButton::IToolBarButton(unsigned long id, IWindow* parent, IWindow* owner, const IResourceLibrary& library,
                               const IRectangle& rect, const Style& style)
    : IGraphicPushButton(id, parent, owner, faceOf(IResourceId(id, library)), rect, style) {
  if (widget()) {
    widget()->setFocusPolicy(Qt::NoFocus);
    // rebuild() shows the button once put() has listed it.
    widget()->hide();
  }
}
