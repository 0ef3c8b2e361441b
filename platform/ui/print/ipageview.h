// IPageView: a scrolling view of one recorded page of a screen preview
// surface. The page (a white sheet inside the view) has a base size at zoom 1,
// where the page fits its width; at another zoom the sheet and its drawing are
// that many times larger, and the view scrolls over it.
#pragma once
#include "iwindow.h"

class IPageSurface;

class IPageView : public IWindow {
public:
  IPageView(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle());

  // The surface whose pages are shown (not owned; null shows a blank sheet).
  IPageView& setSurface(const IPageSurface* surface);
  const IPageSurface* surface() const { return surface_; }
  // Page n, from 1.
  IPageView& setPage(int page);
  int page() const { return page_; }
  // The sheet's size at zoom 1, and the zoom.
  IPageView& setBasePageSize(const ISize& size);
  ISize basePageSize() const { return base_; }
  IPageView& setZoom(double zoom);
  double zoom() const { return zoom_; }
  // The sheet as now shown, in pixels.
  ISize pageSize() const;
  // Sizing the view sizes its sheet at zoom 1 (the view itself fills its place).
  IWindow& sizeTo(const ISize& size) override;

  // Pixels per 0.1 mm of the page as now drawn (0 without a surface).
  double pageScale() const;

private:
  void layoutSheet();
  void toTop();
  const IPageSurface* surface_ = nullptr;
  int page_ = 1;
  double zoom_ = 1.0;
  ISize base_;
  QWidget* sheet_ = nullptr;
  friend class IPageSheet;
};
