// Sizing handles around the selected control, the outlines that follow the
// pointer, resizing with a handle, and storing positions into the definitions.
#include <algorithm>
#include "icontrol.h"
#include "ioutline.h"
#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvsubitemlist.h"
#include "klvsurface.h"
#include "klvtypes.h"
#include "viewitem.h"

namespace {
// Keeps eight sizing handles around a selected control, draws the outline that follows the pointer
// and turns a drag of a handle into a new size. A press in trackSizingHandle records the start
// rectangle and captures the pointer, followResize redraws the outline for each move, and the
// release hands the last outline to applyResize, after which the view stores the position. The
// steps share pressedHandle, outlineCorners, resizeOutlineDrawn and trackingPS, so the outline
// must be erased before its corners change or its drawing space goes. Handles taken from a control
// wait in spareHandles_ for the next one. A rectangle of four zeros stands for no rectangle.
bool isEmptyRect(const IRectangle& r) { return r.left() == 0 && r.bottom() == 0 && r.right() == 0 && r.top() == 0; }
}  // namespace

bool ADesignSurfaceInput::isSizingHandle(const IWindow* window) const {
  return window && window->id() >= SIZING_HANDLE_FIRST_ID && window->id() <= SIZING_HANDLE_LAST_ID &&
         window->parent() == designWindow();
}

// ---- Handles ----

int ADesignSurfaceInput::createSizingHandles(ADesignSelectionEntry* entry) {
  // Overwrites the entry's eight slots without looking at them, so an entry that still has handles
  // must go through removeSizingHandles first, as selectControlWindows does. The handles get their
  // place around the control later, in placeSizingHandles.
  IWindow* parent = designWindow();
  if (!entry || !parent) return 0;
  for (unsigned long k = 0; k < ADesignSelectionEntry::handleCount; ++k) {
    IStaticText* h = nullptr;
    if (!spareHandles_.empty()) {
      h = spareHandles_.back();
      spareHandles_.pop_back();
      // A spare handle may have served another corner, and edgesOf picks the edges to move from
      // the id, so the id is set again.
      h->setId(SIZING_HANDLE_FIRST_ID + k);
      h->moveSizeTo(handleRect);
    } else {
      h = new IStaticText(SIZING_HANDLE_FIRST_ID + k, parent, parent, handleRect);
      h->setAutoDeleteObject(true);
      h->setForegroundColor(IColor(IColor::darkGray));
      h->setBackgroundColor(IColor(IColor::darkGray));
      h->setText(" ");
    }
    // Needed for reused handles too, because removeSizingHandles stopped their events.
    IMouseHandler::handleEventsFor(h);
    entry->handles[k] = ADesignHandleSlot{h->handle(), SIZING_HANDLE_FIRST_ID + k, 0, 0};
  }
  return 0;
}

int ADesignSurfaceInput::placeSizingHandles(IWindow* window) {
  // The handles belong to one entry but surround the whole control, since getControlRect unites
  // all its selected windows.
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  if (!e || !e->isSelected()) return 0;
  const IRectangle r = getControlRect(window);
  const long w = handleRect.width(), h = handleRect.height();
  // Coordinates grow upwards and the handles lie outside the rectangle. For left 100, bottom 50,
  // right 200, top 90 and handles of 6 by 6, midX is 100 + 50 - 3 = 147 and midY is 50 + 20 - 3 =
  // 67; the top left handle goes to (94, 90), the bottom right one to (200, 44).
  const long midX = r.left() + r.width() / 2 - w / 2;
  const long midY = r.bottom() + r.height() / 2 - h / 2;
  // The order is tied to the handle ids: k is the offset from SIZING_HANDLE_FIRST_ID, and edgesOf
  // expects top left first and bottom right last.
  const IPoint at[8] = {{r.left() - w, r.top()},    {midX, r.top()},         {r.right(), r.top()},
                        {r.left() - w, midY},       {r.right(), midY},       {r.left() - w, r.bottom() - h},
                        {midX, r.bottom() - h},     {r.right(), r.bottom() - h}};
  for (int k = 0; k < 8; ++k) {
    ADesignHandleSlot& slot = e->handles[k];
    slot.x = static_cast<int32_t>(at[k].x());
    slot.y = static_cast<int32_t>(at[k].y());
    if (IWindow* hw = IWindow::windowWithHandle(slot.handle)) {
      hw->moveTo(at[k]);
      // Above the controls they surround.
      hw->positionOnTop().show();
      hw->refresh();
    }
  }
  return 1;
}

int ADesignSurfaceInput::placeSizingHandles(ADesignSelectionEntry* entry) {
  return entry ? placeSizingHandles(entry->window) : 0;
}

int ADesignSurfaceInput::placeAllSizingHandles() {
  ADesignSelectionList* l = list();
  if (!l || l->isEmpty()) return 0;
  IWindow* previous = nullptr;
  for (int i = 1; i <= l->numItems(); ++i) {
    IWindow* main = l->item(i)->mainWindow;
    // Neighbouring entries of one control share a main window, so the control is placed once, with
    // the handles of its main window's entry.
    if (i == 1 || main != previous) placeSizingHandles(main);
    previous = main;
  }
  return 1;
}

namespace {
void showSlots(ADesignSelectionEntry* e, bool on) {
  for (auto& slot : e->handles)
    if (IWindow* hw = IWindow::windowWithHandle(slot.handle)) hw->show(on);
}
}  // namespace

int ADesignSurfaceInput::hideAllSizingHandles() {
  ADesignSelectionList* l = list();
  if (!l || l->isEmpty()) return 0;
  for (const auto& e : *l)
    if (e->isSelected()) showSlots(e.get(), false);
  return 1;
}

int ADesignSurfaceInput::hideSizingHandles(IWindow* window) {
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  if (!e || !e->isSelected()) return 0;
  // The windows of a control each have handles of their own, so those of its other entries are
  // hidden as well.
  for (const auto& other : *list())
    if (other->mainWindow == e->mainWindow) showSlots(other.get(), false);
  return 1;
}

int ADesignSurfaceInput::hideSizingHandles(ADesignSelectionEntry* entry) {
  return entry ? hideSizingHandles(entry->window) : 0;
}

int ADesignSurfaceInput::removeSizingHandles(IWindow* window) {
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  if (!e || !e->isSelected()) return 0;
  for (auto& slot : e->handles) {
    if (auto* hw = dynamic_cast<IStaticText*>(IWindow::windowWithHandle(slot.handle))) {
      // The window is kept for reuse instead of being destroyed. Its events stop first, so that a
      // spare handle cannot start a resize.
      IMouseHandler::stopHandlingEventsFor(hw);
      hw->hide();
      spareHandles_.push_back(hw);
    }
    // Clearing the slot is what makes the entry count as not selected.
    slot.handle = 0;
  }
  return 0;
}

int ADesignSurfaceInput::handleSizingHandles() {
  // Undoes releaseSizingHandles for all entries; toggleControlSelection calls it when one control
  // is left selected.
  if (!list()) return 0;
  for (const auto& e : *list())
    for (auto& slot : e->handles)
      if (IWindow* hw = IWindow::windowWithHandle(slot.handle)) IMouseHandler::handleEventsFor(hw);
  return 0;
}

int ADesignSurfaceInput::releaseSizingHandles(IWindow* window) {
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  if (!e) return 0;
  for (auto& slot : e->handles)
    if (IWindow* hw = IWindow::windowWithHandle(slot.handle)) IMouseHandler::stopHandlingEventsFor(hw);
  return 0;
}

// ---- Rectangles ----

IRectangle ADesignSurfaceInput::UniteRectangles(const IRectangle& a, const IRectangle& b) {
  // Returning the other rectangle lets callers start a union from a default one. Without this,
  // uniting nothing with (100, 50, 200, 90) would stretch the result to the origin, (0, 0, 200,
  // 90).
  if (isEmptyRect(a)) return b;
  if (isEmptyRect(b)) return a;
  return IRectangle(std::min(a.left(), b.left()), std::min(a.bottom(), b.bottom()), std::max(a.right(), b.right()),
                    std::max(a.top(), b.top()));
}

IRectangle ADesignSurfaceInput::getControlRect(IWindow* window) {
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  IRectangle r;
  if (!e) return r;
  // Takes any window of the control. Windows without handles do not count, so a control that is
  // not selected gives the empty rectangle; measure before deselecting.
  for (const auto& other : *list())
    if (other->mainWindow == e->mainWindow && other->isSelected() && other->window)
      r = UniteRectangles(r, other->window->rect());
  return r;
}

IRectangle ADesignSurfaceInput::getSelectionRect() {
  IRectangle r;
  if (!list()) return r;
  for (const auto& e : *list())
    if (e->isSelected() && e->window) r = UniteRectangles(r, e->window->rect());
  return r;
}

IRectangle ADesignSurfaceInput::getControlsRect() {
  IRectangle r;
  ADesignSelectionList* l = list();
  if (!l) return r;
  // Starts at 2 because the first entry is the view frame, which would otherwise enclose the
  // result.
  for (int i = 2; i <= l->numItems(); ++i)
    if (IWindow* w = l->item(i)->window) r = UniteRectangles(r, w->rect());
  return r;
}

IRectangle ADesignSurfaceInput::getSelectionRect(ADesignView* v) {
  // The given view stays the current one after the call; null keeps the view already set.
  if (v) view = v;
  return getSelectionRect();
}

IRectangle ADesignSurfaceInput::getControlsRect(ADesignView* v) {
  if (v) view = v;
  return getControlsRect();
}

// ---- Outlines ----

void ADesignSurfaceInput::setOutlineRect(const IRectangle& r) {
  // Corners run from bottom left clockwise to bottom right. getOutlineRect rebuilds the rectangle
  // from corners 0 and 2, so these two must stay opposite each other.
  outlineCorners[0] = IPoint(r.left(), r.bottom());
  outlineCorners[1] = IPoint(r.left(), r.top());
  outlineCorners[2] = IPoint(r.right(), r.top());
  outlineCorners[3] = IPoint(r.right(), r.bottom());
}

IRectangle ADesignSurfaceInput::getOutlineRect() const { return IRectangle(outlineCorners[0], outlineCorners[2]); }

void ADesignSurfaceInput::drawOutline() {
  // Draws nothing without a drawing space. Callers draw the same rectangle a second time to take
  // it away.
  if (trackingPS) trackingPS->drawRectangle(getOutlineRect());
}

void ADesignSurfaceInput::beginOutlineDrawing() {
  // An existing space is kept, so one space serves the whole drag until releaseTrackingPS.
  if (!trackingPS) trackingPS = std::make_unique<IOutlineSpace>(designWindow());
}

void ADesignSurfaceInput::releaseTrackingPS() { trackingPS.reset(); }

void ADesignSurfaceInput::setNewControlOutline(const IPoint& p) {
  // The extents are distances from the pointer to each side. With 10 left, 30 right, 5 below and
  // 15 above, a pointer at (100, 100) gives left 90, bottom 95, right 130 and top 115.
  outlineCorners[0] = IPoint(p.x() - extentLeft, p.y() - extentBelow);
  outlineCorners[1] = IPoint(p.x() - extentLeft, p.y() + extentAbove);
  outlineCorners[2] = IPoint(p.x() + extentRight, p.y() + extentAbove);
  outlineCorners[3] = IPoint(p.x() + extentRight, p.y() - extentBelow);
  drawOutline();
}

int ADesignSurfaceInput::showNewControlOutline(const IPoint& p) {
  beginOutlineDrawing();
  setNewControlOutline(p);
  outlineShown = 1;
  releaseTrackingPS();
  return 1;
}

int ADesignSurfaceInput::hideNewControlOutline(const IPoint& p) {
  beginOutlineDrawing();
  // Erases by drawing again, so p must be the point last given to showNewControlOutline; another
  // point would leave the old outline and add a second.
  setNewControlOutline(p);
  outlineShown = 0;
  releaseTrackingPS();
  return 1;
}

// ---- Resizing ----

int ADesignSurfaceInput::trackSizingHandle(IMouseClickEvent& event, IWindow* handle, const IPoint& p) {
  if (event.mouseButton() != IMouseClickEvent::button1) return 0;
  if (event.mouseAction() == IMouseClickEvent::down) {
    // A resize starts only with a single control selected; otherwise no handle is pressed and the
    // later release is ignored.
    ADesignSelectionEntry* sole = view->getSoleSelectedEntry(*list());
    if (!sole) return 0;
    pressedHandle = handle;
    IMouseCapture::capture(handle);
    resizeStartRect = getControlRect(sole->window);
    resizeStartPos = lastResizePos = p;
    beginOutlineDrawing();
    // Sets the corners without drawing, so that a release without any movement reads back the
    // start rectangle.
    setOutlineRect(resizeStartRect);
    return 0;
  }
  if (event.mouseAction() != IMouseClickEvent::up || !pressedHandle) return 0;
  ADesignSelectionEntry* sole = view->getSoleSelectedEntry(*list());
  // Capture, outline and drawing space are given up before the check of sole, so they do not
  // linger when the selection has changed during the drag.
  IMouseCapture::release(pressedHandle);
  pressedHandle = nullptr;
  const IRectangle r = getOutlineRect();
  // Erases the last outline while trackingPS still exists. The flag is 0 if the pointer never
  // moved, and drawing then would leave an outline behind.
  if (resizeOutlineDrawn) drawOutline();
  resizeOutlineDrawn = 0;
  releaseTrackingPS();
  if (!sole) return 0;
  IWindow* main = sole->mainWindow;
  // Measured while the control still has its handles, for the comparison after the resize.
  const IRectangle before = getControlRect(main);
  hideAllSizingHandles();
  applyResize(main, r);
  placeAllSizingHandles();
  view->refreshSelectionFrame();
  view->moveControlWindow(main);
  // Measured again rather than compared with the outline, so a plain click on a handle does not
  // mark the view as changed.
  if (!(getControlRect(main) == before)) markViewChanged();
  return 0;
}

namespace {
// Which edges of the outline the pressed handle moves.
struct Edges {
  bool top, bottom, left, right;
};
// Follows the placing order in placeSizingHandles, from 17300 at the top left; the bottom right
// handle falls to the default. Change both together.
Edges edgesOf(unsigned long id) {
  switch (id) {
    case 17300: return {true, false, true, false};
    case 17301: return {true, false, false, false};
    case 17302: return {true, false, false, true};
    case 17303: return {false, false, true, false};
    case 17304: return {false, false, false, true};
    case 17305: return {false, true, true, false};
    case 17306: return {false, true, false, false};
    default: return {false, true, false, true};
  }
}
}  // namespace

namespace {
// The outline for pointer p: each following edge takes its candidate when it
// stays on its side of the limit, else keeps where it is.
IRectangle followPointer(const IRectangle& now, const IRectangle& start, const IPoint& startPos, const IPoint& p,
                         Edges e, const IRectangle& limit, bool limitIsInside) {
  long left = now.left(), bottom = now.bottom(), right = now.right(), top = now.top();
  // Each candidate is the start edge plus the pointer's travel since the press, so the edge does
  // not jump to the pointer. With a start top of 90, a press at y 93 and the pointer at 103, t is
  // 100.
  const long t = p.y() + start.top() - startPos.y(), b = p.y() + start.bottom() - startPos.y();
  const long l = p.x() + start.left() - startPos.x(), r = p.x() + start.right() - startPos.x();
  if (limitIsInside) {
    // The outline must stay outside the limit, and a refused edge keeps its last place instead of
    // snapping to the limit. With a limit right of 180, a candidate of 181 is taken and 180 is
    // not.
    if (e.top && t > limit.top()) top = t;
    if (e.bottom && b < limit.bottom()) bottom = b;
    if (e.left && l < limit.left()) left = l;
    if (e.right && r > limit.right()) right = r;
  } else {
    // Here each edge is held by the opposite edge of the start rectangle, so the outline cannot
    // turn inside out or shrink to nothing.
    if (e.top && t > start.bottom()) top = t;
    if (e.bottom && b < start.top()) bottom = b;
    if (e.left && l < start.right()) left = l;
    if (e.right && r > start.left()) right = r;
  }
  return IRectangle(left, bottom, right, top);
}
}  // namespace

int ADesignSurfaceInput::resizeControlOutline(const IPoint& p) { return followResize(p, resizeStartRect, false); }

// The view frame may shrink only as far as controlsRect, so that it keeps enclosing that area.
int ADesignSurfaceInput::resizeViewOutline(const IPoint& p) { return followResize(p, controlsRect, true); }

// Moves the outline after the pointer within the bound, with the status line
// giving its corners from the view frame's origin.
int ADesignSurfaceInput::followResize(const IPoint& p, const IRectangle& bound, bool viewFrame) {
  if (!pressedHandle || IMouseCapture::holder() != pressedHandle->handle()) return 1;
  const Edges e = edgesOf(pressedHandle->id());
  // Must come before setOutlineRect, because drawOutline reads the corners that are about to
  // change.
  if (resizeOutlineDrawn) drawOutline();
  setOutlineRect(followPointer(getOutlineRect(), resizeStartRect, resizeStartPos, p, e, bound, viewFrame));
  drawOutline();
  resizeOutlineDrawn = 1;
  lastResizePos = p;
  const IRectangle o = getOutlineRect();
  // With the view frame's origin at (20, 30), an outline corner at (120, 80) is shown as (100,
  // 50).
  const IPoint origin = view->viewFrameRect.bottomLeft();
  frame->showPositionStatus(IPoint(o.left() - origin.x(), o.bottom() - origin.y()),
                            IPoint(o.right() - origin.x(), o.top() - origin.y()));
  return 1;
}

int ADesignSurfaceInput::applyResize(IWindow* main, const IRectangle& r) {
  if (!main) return 0;
  const int type = main == view->viewFrame ? 0 : geometryType(main);
  // r covers the whole control, with heading and button; each case below takes their share off,
  // and the main window gets the rest.
  IRectangle target = r;
  // Index 0 means the window has no control, as for the view frame; d and def then stay null and
  // no heading is made.
  const int index = static_cast<int>(view->findControlIndexForWindow(main));
  KLVControlInfo* d = index ? view->descriptor(index) : nullptr;
  AControlDefSubItem* def = index ? view->controlDef(index) : nullptr;
  bool headingAgain = false;
  switch (type) {
    case 3:
    case 17:
    case 21:
      // The heading stands to the left, so only the left edge moves in. With r.left 100, a heading
      // 60 wide and a gap that scales to 3, the main window starts at 163.
      if (IWindow* heading = view->findPartnerWindow(main))
        target = IRectangle(r.left() + heading->size().width() + static_cast<long>(KLVSystemInfo::scaleValue(3, 1, 0)),
                            r.bottom(), r.right(), r.top());
      break;
    case 5:
    case 13:
      if (IWindow* button = view->getControlPartWindow(main, ADesignPart::pushButton)) {
        // The button sits above the main window, flush right. For r from (0, 0) to (200, 100) and
        // a button of 40 by 20, the main window ends at 80 and the button goes to (160, 80).
        target = IRectangle(r.left(), r.bottom(), r.right(), r.top() - button->size().height());
        button->moveTo(IPoint(target.right() - button->size().width(), target.top()));
        button->refresh();
      }
      headingAgain = true;
      break;
    case 6:
      if (IWindow* heading = view->getControlPartWindow(main, ADesignPart::heading))
        target = IRectangle(r.left(), r.bottom(), r.right(), r.top() - heading->size().height());
      headingAgain = true;
      break;
    case 14:
    case 15: {
      // For type 14 the button is a part of the control, for type 15 a partner window; the layout
      // is the same.
      IWindow* button = type == 14 ? view->getControlPartWindow(main, ADesignPart::pushButton)
                                   : view->findPartnerWindow(main);
      if (button) {
        target = IRectangle(r.left(), r.bottom(), r.right(), r.top() - button->size().height());
        button->moveTo(IPoint(target.right() - button->size().width(), target.top()));
        button->refresh();
      }
      break;
    }
    default:
      break;
  }
  main->moveSizeTo(target);
  main->refresh();
  if (headingAgain && d && def) {
    // The heading is made anew: the control's entries name the new window
    // before the handles are placed again.
    for (const auto& e : *list())
      if (e->mainWindow == main) removeSizingHandles(e->window);
    if (auto* mle = dynamic_cast<KLVCustomMLE*>(d->control)) mle->setHeading(def->defaultValue);
    else if (auto* sub = dynamic_cast<KLVSubItemList*>(d->control)) sub->setHeading(def->defaultValue);
    // Leaving and joining the selection list again rebuilds the control's entries with its present
    // windows. The new entries have no handles until selectControlWindows makes them, and the
    // caller then places them.
    view->removeControlFromSelection(view->selectionList, main);
    view->addControlToSelection(view->selectionList, main);
    selectControlWindows(main);
  }
  return 0;
}

int ADesignSurfaceInput::storeMovedControls() {
  ADesignSelectionList* l = list();
  if (!l || l->numItems() < 2) return 0;
  // Skips the view frame. A control with several entries is stored once for each, always by its
  // main window.
  for (int i = 2; i <= l->numItems(); ++i)
    if (IWindow* main = l->item(i)->mainWindow) view->moveControlWindow(main);
  return 1;
}

int ADesignSurfaceInput::storeMovedControls(ADesignView* v) {
  if (v) view = v;
  return storeMovedControls();
}
