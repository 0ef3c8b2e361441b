// The geometry of the design surface: the design window, the view frame that
// shows the view's extent with margins around it, how both follow the
// controls, and sizing controls to their content.
#include <algorithm>
#include "iviewport.h"
#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvprog.h"

namespace {
// An empty rectangle is not left out: one at the origin would stretch the result to (0, 0).
// Callers therefore test for empty first.
IRectangle Union(const IRectangle& a, const IRectangle& b) {
  return IRectangle(std::min(a.left(), b.left()), std::min(a.bottom(), b.bottom()), std::max(a.right(), b.right()),
                    std::max(a.top(), b.top()));
}

// The client area of the design browse window (the view port, scroll bars included).
ISize ClientSize(ADesignBrowse* b) {
  if (b && b->clientViewPort) return b->clientViewPort->size();
  return b ? b->size() : ISize();
}
}  // namespace

// The frame starts with no extent and gets its size in sizeDesignWindow. Both outcomes return 0,
// so success shows only in viewFrame.
int ADesignView::createViewFrame() {
  IWindow* w = designWindow();
  viewFrame = w ? new KLVGroupBoxControl(DESIGN_VIEW_FRAME_ID, w, w, IRectangle(), IGroupBox::defaultStyle()) : nullptr;
  if (!viewFrame) {
    pmassertFunction(__LINE__, "design", "groupBoxControl != NULL", nullptr, 0);
    return 0;
  }
  viewFrame->setText("");
  viewFrameRect = IRectangle();
  return 0;
}

// viewFrameRect is a copy of the frame window's place and goes stale when that window is moved. It
// is read again here, and the last copy stands when there is no frame.
IRectangle ADesignView::readViewFrameRect() {
  if (viewFrame) viewFrameRect = viewFrame->rect();
  return viewFrameRect;
}

int ADesignView::sizeDesignWindow() {
  ADesignBrowse* b = designBrowse();
  AItemViewItem* view = viewRecord();
  if (!b || !view || !viewFrame) return 0;
  const ISize k = ClientSize(b);
  const IRectangle s(k);
  const long w = view->width.value, h = view->height.value;
  const long marginsW = lowerLeftMargin.width() + upperRightMargin.width();
  const long marginsH = lowerLeftMargin.height() + upperRightMargin.height();
  IRectangle frame;
  // A view without a stored size gets a frame that fills the client area less the margins, but not
  // below 0.
  if (w == 0 || h == 0) {
    b->setDesignWindowRect(s.left(), s.bottom(), s.right(), s.top());
    const ISize d = designWindow()->size();
    frame = IRectangle(IPoint(), ISize(std::max(0L, d.width() - marginsW), std::max(0L, d.height() - marginsH)));
  } else {
    const IRectangle a(IPoint(), ISize(k.width() - marginsW, k.height() - marginsH));
    frame = IRectangle(0, 0, w, h);
    // If view and margins fit, the design window is just the client area. Otherwise each direction
    // is sized by itself: with a 600 x 400 client and margins of 40 in all each way, an 800 x 300
    // view gives 840 x 400.
    if (a.contains(frame)) b->setDesignWindowRect(s.left(), s.bottom(), s.right(), s.top());
    else
      b->setDesignWindowRect(0, 0, std::max(k.width(), marginsW + w), std::max(k.height(), marginsH + h));
  }
  viewFrame->moveSizeTo(frame);
  viewFrameRect = frame;
  return 0;
}

// The place for the frame's top left corner. The frame hangs from the top margin, so this moves
// whenever the design window's height changes.
IPoint ADesignView::getViewFrameAnchor() {
  const long top = designWindow() ? designWindow()->size().height() : 0;
  return IPoint(lowerLeftMargin.width(), top - upperRightMargin.height());
}

// In a 400 high window with a top margin of 10 the anchor is at 390, and a frame 300 high has its
// lower edge at 90.
IPoint ADesignView::getViewFrameOrigin() {
  readViewFrameRect();
  return IPoint(lowerLeftMargin.width(), getViewFrameAnchor().y() - viewFrameRect.height());
}

IPoint ADesignView::getViewFrameOffset() { return getViewFrameOrigin() - readViewFrameRect().bottomLeft(); }

// Fits the design window to the frame, then shifts everything on it so that the frame sits at its
// margins again. The resulting frame size becomes the view's stored extent, and the controls' new
// places are stored last.
int ADesignView::layoutDesignWindow() {
  ADesignBrowse* b = designBrowse();
  IWindow* design = designWindow();
  AItemViewItem* view = viewRecord();
  if (!b || !design || !view) return 1;
  // As large as the client at least, so that the view port never shows it in
  // its lower left corner under an empty band.
  const ISize k = ClientSize(b);
  const long width = std::max(k.width(), lowerLeftMargin.width() + viewFrameRect.width() + upperRightMargin.width());
  const long height =
      std::max(k.height(), lowerLeftMargin.height() + viewFrameRect.height() + upperRightMargin.height());
  b->disableUpdate();
  b->setDesignWindowRect(0, 0, width, height);
  // The offset has to be taken after the resize, since the anchor depends on the new height.
  const IPoint offset = getViewFrameOffset();
  moveSurfaceWindows(offset.x(), offset.y());
  readViewFrameRect();
  b->enableUpdate();
  view->width.value = static_cast<int32_t>(viewFrameRect.width());
  view->height.value = static_cast<int32_t>(viewFrameRect.height());
  if (b->surfaceHandler) b->surfaceHandler->storeMovedControls(this);
  return 1;
}

// Moves what the selection list holds. Handles are placed again only for entries that stand for a
// control's main window, not for its headings or buttons.
int ADesignView::moveSurfaceWindows(long dx, long dy) {
  ADesignBrowse* b = designBrowse();
  for (const auto& e : selectionList) {
    if (!e->window) continue;
    e->window->moveTo(e->window->position() + IPoint(dx, dy));
    if (e->window == e->mainWindow && b && b->surfaceHandler) b->surfaceHandler->placeSizingHandles(e.get());
  }
  return 0;
}

// Shifts the stored positions only and moves no window. The qualified call runs the base class
// save and passes by any override.
int ADesignView::offsetControlDefs(long dx, long dy) {
  if (dx == 0 && dy == 0) return 0;
  for (int i = 1; i <= numControlDefs(); ++i) {
    AControlDefSubItem* def = controlDef(i);
    if (!def) continue;
    def->xPos.value = static_cast<int32_t>(def->xPos.value + dx);
    def->yPos.value = static_cast<int32_t>(def->yPos.value + dy);
    def->KLVSubRec::save();
  }
  return 0;
}

// Widens the frame until it holds all controls, and lays the surface out again if that changed it.
int ADesignView::refreshSelectionFrame() {
  ADesignBrowse* b = designBrowse();
  AItemViewItem* view = viewRecord();
  if (!b || !view || !viewFrame) return 0;
  const IRectangle r = b->surfaceHandler ? b->surfaceHandler->getControlsRect(this) : IRectangle();
  // The old copy must be kept before the next line reads the frame again, because the comparison
  // below needs both.
  const IRectangle o = viewFrameRect;
  readViewFrameRect();
  b->updateRulers();
  if (r.isEmpty()) {
    layoutDesignWindow();
    view->ramFlags |= RECFLAG_CHANGED;
    b->updateRulers();
    return 0;
  }
  viewFrame->moveSizeTo(Union(viewFrameRect, r));
  readViewFrameRect();
  const IRectangle f = viewFrameRect;
  // A new layout is needed if the right edge went further out, the bottom went lower, or the top
  // or left changed at all. With the right edge going from 340 to 380 for a control, the layout
  // runs and the view is marked as changed.
  if (f.right() <= o.right() && f.top() == o.top() && f.left() == o.left() && f.bottom() >= o.bottom()) return 0;
  layoutDesignWindow();
  view->ramFlags |= RECFLAG_CHANGED;
  b->updateRulers();
  return 0;
}

IRectangle ADesignView::getControlsBoundingRect() {
  if (numControlDefs() == 0) return IRectangle();
  IRectangle result;
  // Keeps the empty start value out of the union, which would otherwise reach down to the origin.
  bool any = false;
  for (int i = 1; i <= numControls(); ++i) {
    KLVControlInfo* d = descriptor(i);
    if (!d || !d->control) continue;
    IWindow* main = d->control->controlWindow();
    if (!main) {
      if (!any) return IRectangle();
      continue;
    }
    result = any ? Union(result, main->rect()) : main->rect();
    any = true;
  }
  if (!any) return IRectangle();
  // The controls' places are relative to the design window, so its position is added to give them
  // in its parent. With the window at y -200, a control at 250 ends up at 50.
  const IPoint at = designWindow() ? designWindow()->position() : IPoint();
  return IRectangle(result.left() + at.x(), result.bottom() + at.y(), result.right() + at.x(), result.top() + at.y());
}

// Gives the part of the design window that is in view. If the window fits the client, that is the
// whole client area; otherwise the view port is asked. When it reports nothing, a client-sized
// piece at the top right is taken: 1000 x 700 with a 600 x 400 client starts at (400, 300).
IRectangle ADesignView::getDesignAreaRect() {
  ADesignBrowse* b = designBrowse();
  IWindow* design = designWindow();
  if (!b || !design) return IRectangle();
  const ISize k = ClientSize(b);
  const ISize d = design->size();
  const IRectangle p = b->clientViewPort ? b->clientViewPort->viewWindowDrawRectangle() : IRectangle();
  if (IRectangle(k).contains(IRectangle(d))) return IRectangle(k);
  if (p.isEmpty()) return IRectangle(IPoint(d.width() - k.width(), d.height() - k.height()), k);
  return p;
}

// Sizes only selected controls of the types listed, and changes their windows without writing to
// the control records.
int ADesignView::sizeSelectedToContent() {
  ADesignBrowse* b = designBrowse();
  for (int i = 1; i <= numControls(); ++i) {
    AControlDefSubItem* def = controlDef(i);
    IWindow* main = mainWindowOf(i);
    if (!def || !main) continue;
    const int type = def->controlType.value;
    if (type != CONTROL_TYPE_TEXT && type != CONTROL_TYPE_CHECKBOX && type != CONTROL_TYPE_RADIOBUTTON &&
        type != CONTROL_TYPE_RADIOBUTTONGROUP && type != CONTROL_TYPE_PUSHBUTTON && type != CONTROL_TYPE_SEARCH_CHECKBOX)
      continue;
    ADesignSelectionEntry* entry = findSelectionEntry(main);
    if (!entry || !entry->isSelected()) continue;
    ISize size = main->minimumSize();
    // The extra width is scaled like the display: 10 for a push button, 17 for the other types,
    // and none for plain text.
    if (type == CONTROL_TYPE_PUSHBUTTON) size.setWidth(size.width() + static_cast<long>(KLVSystemInfo::scaleValue(10, 1, 0)));
    else if (type != CONTROL_TYPE_TEXT) size.setWidth(size.width() + static_cast<long>(KLVSystemInfo::scaleValue(17, 1, 0)));
    // The handles are taken away before the resize and placed again after it, because their places
    // follow the window's edges.
    if (b && b->surfaceHandler) b->surfaceHandler->hideSizingHandles(entry);
    main->sizeTo(size);
    if (b && b->surfaceHandler) b->surfaceHandler->placeSizingHandles(entry);
  }
  return 0;
}
