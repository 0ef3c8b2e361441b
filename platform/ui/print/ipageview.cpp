/*
 * Shows one page of a preview surface on a white sheet inside a Qt scroll area. The setters keep
 * the surface, page, base size and zoom, then resize or repaint the sheet, and its paint event
 * asks the surface to draw the page at pageScale().
 */
#include "ipageview.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include "icontrol.h"
#include "iprinter.h"
#include "iprivate.h"

using namespace IPrivate;

class IPageSheet : public QWidget {
public:
  explicit IPageSheet(IPageView* view) : view(view) {}
  // The sheet paints from its view's state and keeps none of its own.
  IPageView* view;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (view->surface_) view->surface_->drawPage(view->page_, p, view->pageScale());
  }
};

IPageView::IPageView(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect) {
  auto* area = new QScrollArea(containerOf(parent));
  area->setBackgroundRole(QPalette::Dark);
  area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  sheet_ = new IPageSheet(this);
  area->setWidget(sheet_);
  area->setWidgetResizable(false);
  setWidget(area, true);
  WindowRecord* r = recordOf(area);
  // The scroll area places its own parts.
  r->keepsBottomDistance = false;
  r->id = id;
  r->ownerHandle = owner && owner->widget() ? owner->handle() : 0;
  if (!rect.isEmpty()) moveSizeTo(rect);
  adoptChild(parent ? parent->widget() : nullptr, area);
  area->setVisible(true);
}

void IPageView::toTop() {
  auto* area = static_cast<QScrollArea*>(widget());
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);
}

// A base of 600 x 776 at zoom 1.5 gives a sheet of 900 x 1164 pixels. A new size also scrolls back
// to the top left.
void IPageView::layoutSheet() {
  sheet_->resize(static_cast<int>(base_.width() * zoom_), static_cast<int>(base_.height() * zoom_));
  toTop();
  sheet_->update();
}

IPageView& IPageView::setSurface(const IPageSurface* surface) {
  surface_ = surface;
  sheet_->update();
  return *this;
}

IPageView& IPageView::setPage(int page) {
  // Another page is shown from its top.
  if (page != page_) toTop();
  page_ = page;
  sheet_->update();
  return *this;
}

IPageView& IPageView::setBasePageSize(const ISize& size) {
  base_ = size;
  layoutSheet();
  return *this;
}

IPageView& IPageView::setZoom(double zoom) {
  // A zoom of zero or less would leave no sheet, so it counts as 1.
  zoom_ = zoom > 0 ? zoom : 1.0;
  layoutSheet();
  return *this;
}

ISize IPageView::pageSize() const { return ISize(sheet_->width(), sheet_->height()); }

IWindow& IPageView::sizeTo(const ISize& size) {
  setBasePageSize(size);
  return *this;
}

double IPageView::pageScale() const {
  if (!surface_ || surface_->pageWidth() <= 0) return 0;
  // Only the width sets the scale: base width 600, zoom 1.5 and a page 2159 wide give 900 / 2159,
  // about 0.417 pixels per 0.1 mm.
  return zoom_ * static_cast<double>(base_.width()) / static_cast<double>(surface_->pageWidth());
}
