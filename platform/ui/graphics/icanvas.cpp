/*
 * Creates the plain canvas and the set canvas as Qt widgets and keeps the set canvas's children in
 * one row. Both constructors attach their widget first and then call makeCanvas(), which may move
 * the window through self. adoptChild() is where a child enters a row; under any other kind of
 * parent it does nothing. Changes to the row, its margins or its spacing are passed on through
 * extensionChanged().
 */
#include "icanvas.h"

#include <QHBoxLayout>
#include <QWidget>
#include "iprivate.h"

using namespace IPrivate;

namespace {
class SetCanvasWidget : public QWidget {
public:
  explicit SetCanvasWidget(QWidget* parent) : QWidget(parent) {
    row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // This stretch stays the last item and takes up spare width, which keeps the children together
    // at the left.
    row->addStretch(1);
  }
  QHBoxLayout* row;
};

void makeCanvas(IWindow& self, QWidget* w, unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                const IWindowStyle& style) {
  WindowRecord* r = ensureRecord(w);
  r->id = id;
  r->ownerHandle = owner && owner->widget() ? owner->handle() : 0;
  if (!rect.isEmpty()) self.moveSizeTo(rect);
  adoptChild(parent ? parent->widget() : nullptr, w);
  w->setVisible(style.has(IWindow::visible));
}
}  // namespace

namespace IPrivate {
void adoptChild(QWidget* parent, QWidget* child) {
  auto* set = dynamic_cast<SetCanvasWidget*>(parent);
  // A widget already in the row is not inserted again, so adopting a child twice keeps its place.
  if (set && child && set->row->indexOf(child) < 0) {
    child->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Inserts before the closing stretch: with two children the count is 3, so the new one gets
    // index 2.
    set->row->insertWidget(set->row->count() - 1, child);
  }
  if (set) extensionChanged(set);
}
}  // namespace IPrivate

ICanvas::ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* w = new QWidget(containerOf(parent));
  setWidget(w, true);
  recordOf(w)->keepsBottomDistance = true;
  makeCanvas(*this, w, id, parent, owner, rect, style);
}

ISetCanvas::ISetCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* w = new SetCanvasWidget(containerOf(parent));
  setWidget(w, true);
  makeCanvas(*this, w, id, parent, owner, rect, style);
}

ISetCanvas& ISetCanvas::setMargin(const ISize& m) {
  if (auto* s = dynamic_cast<SetCanvasWidget*>(widget())) {
    s->row->setContentsMargins(m.width(), m.height(), m.width(), m.height());
    extensionChanged(s);
  }
  return *this;
}

// Left and top are enough, since setMargin() gives opposite sides the same value.
ISize ISetCanvas::margin() const {
  auto* s = dynamic_cast<SetCanvasWidget*>(widget());
  if (!s) return ISize();
  QMargins m = s->row->contentsMargins();
  return ISize(m.left(), m.top());
}

ISetCanvas& ISetCanvas::setPad(const ISize& p) {
  if (auto* s = dynamic_cast<SetCanvasWidget*>(widget())) {
    // One row has gaps in one direction only, so the height is not used: after setPad(ISize(6,
    // 2)), pad() returns 6 by 6.
    s->row->setSpacing(p.width());
    extensionChanged(s);
  }
  return *this;
}

ISize ISetCanvas::pad() const {
  auto* s = dynamic_cast<SetCanvasWidget*>(widget());
  return s ? ISize(s->row->spacing(), s->row->spacing()) : ISize();
}
