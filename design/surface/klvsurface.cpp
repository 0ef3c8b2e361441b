/*
 * Turns mouse and keyboard events on the design surface into placing, selecting, dragging, nudging
 * and sizing of controls. Pointer positions are first mapped to design window coordinates; a press
 * then starts a drag or goes to a sizing handle, moves shift an outline, and the release applies
 * the result. An armed tool and a drag share the pointer position, the last outline position and
 * the four extents around the pointer, so each of them sets the extents anew when it starts.
 * Without a view, clicks, moves and keys are left unhandled. Static initialization hooks the
 * factory and the delete function into the design window's function pointers.
 */
#include "klvsurface.h"

#include "iexcept.h"
#include "imsgbox.h"
#include "ioutline.h"
#include "ipointer.h"
#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvhandlers.h"
#include "klvprog.h"
#include "klvtypes.h"
#include "viewitem.h"

namespace {
// Callers pass the type that effectiveControlType has resolved: a 23 whose definition says 16 does
// not match, while one without a definition stays 23 and does. For a match, handleClick works with
// the window that got the event instead of the one under the pointer.
bool isComboLike(int type) { return type == 7 || type == 14 || type == 15 || type == 19 || type == 22 || type == 23; }

// The virtual key that sizes the selection to its content.
constexpr IKeyboardEvent::VirtualKey sizeToContentKey = IKeyboardEvent::f9;
}  // namespace

ADesignSurfaceInput::ADesignSurfaceInput(ADesignBrowse* frame) : ADesignSurfaceHandler(frame) {}

ADesignSurfaceInput::~ADesignSurfaceInput() {
  // Capture is held by handle but released by window object, hence the lookup. It must not outlast
  // the handler that was following the mouse.
  if (IMouseCapture::holder()) IMouseCapture::release(IWindow::windowWithHandle(IMouseCapture::holder()));
}

IWindow* ADesignSurfaceInput::designWindow() const { return view ? view->designWindow() : nullptr; }

ADesignSelectionList* ADesignSurfaceInput::list() const { return view ? &view->selectionList : nullptr; }

// Mouse events arrive in the coordinates of whichever window they hit, a control or a handle as
// well as the view frame. Everything after this works in the one system of the design window.
IPoint ADesignSurfaceInput::designPoint(const IMouseEvent& event) const {
  return IWindow::mapPoint(event.mousePosition(), event.window(), designWindow());
}

// Sets the flag on the record in memory and saves nothing. A view without a record is passed over.
void ADesignSurfaceInput::markViewChanged() {
  if (auto* rec = view ? view->viewRecord() : nullptr) rec->ramFlags |= RECFLAG_CHANGED;
}

// Drops any armed tool, drag or resize in progress and takes the view from the frame again. The
// extents and lastToolId keep their values; armTool and beginControlDrag set the extents before
// they are next needed.
int ADesignSurfaceInput::reset() {
  toolArmed = 0;
  armedToolId = 0;
  handleRect = IRectangle(0, 0, 6, 6);
  draggedWindow = nullptr;
  outlineShown = 0;
  resizeOutlineDrawn = 0;
  lastResizePos = IPoint();
  pressedHandle = nullptr;
  pointerMoved = 0;
  resizingViewFrame = 0;
  controlsRect = IRectangle();
  trackingPS.reset();
  view = frame ? frame->designView() : nullptr;
  return 0;
}

int ADesignSurfaceInput::armTool(unsigned long toolId) {
  // lastToolId stays when placing the control clears armedToolId, so the tool used last can still
  // be told.
  armedToolId = lastToolId = static_cast<uint32_t>(toolId);
  // With the mouse captured, moves and the placing release reach the design window even when the
  // pointer is over a control.
  if (IWindow* w = designWindow()) IMouseCapture::capture(w);
  toolArmed = 1;
  setDefaultControlSize(toolId);
  return 0;
}

// The extents are the distances from the pointer to the edges of the new control. With half 40,
// below 10 and above 15 the control is 80 by 25 and the pointer sits on its vertical center line,
// 10 pixels above its bottom.
int ADesignSurfaceInput::setDefaultControlSize(unsigned long toolId) {
  const ADesignToolExtents e = FindToolExtents(toolId);
  extentLeft = extentRight = e.half;
  extentBelow = e.below;
  extentAbove = e.above;
  defaultControlSize = ISize(2 * e.half, e.below + e.above);
  return 1;
}

void ADesignSurfaceInput::handleMouseFor(IWindow* window) { IMouseHandler::handleEventsFor(window); }
void ADesignSurfaceInput::stopMouseFor(IWindow* window) { IMouseHandler::stopHandlingEventsFor(window); }
void ADesignSurfaceInput::handleKeysFor(IWindow* window) { IKeyboardHandler::handleEventsFor(window); }
void ADesignSurfaceInput::stopKeysFor(IWindow* window) { IKeyboardHandler::stopHandlingEventsFor(window); }

// For type 23 the type that counts is the number kept as text in the definition's
// additionalString2. Text that does not start with a number gives 0.
int ADesignSurfaceInput::effectiveControlType(IWindow* window, int type) {
  if (type != 23 || !view) return type;
  AControlDefSubItem* def = view->controlDef(static_cast<int>(view->findControlIndexForWindow(window)));
  return def ? std::atoi(def->additionalString2.c_str()) : type;
}

int ADesignSurfaceInput::geometryType(IWindow* window) {
  if (!view || !window) return 0;
  ADesignSelectionEntry* e = view->findSelectionEntry(window);
  // A control can consist of several windows, so the type is asked of the main window of its
  // entry. A window outside the selection list stands for itself.
  IWindow* main = e ? e->mainWindow : window;
  KLVInt type(0, 32, 1, 0);
  view->getControlTypeForWindow(main, type);
  return effectiveControlType(main, type.value);
}

// ---- Placing ----

IPoint ADesignSurfaceInput::clampNewControlPosition(IPoint p) {
  const IRectangle b = view ? view->getDesignAreaRect() : IRectangle();
  auto inside = [&](long x, long y) { return b.left() <= x && x < b.right() && b.bottom() <= y && y < b.top(); };
  const IPoint original = p;
  long x = p.x(), y = p.y();
  if (!inside(original.x() - extentLeft, original.y() - extentBelow)) {
    if (original.x() - extentLeft <= b.left()) x = b.left() + extentLeft;
    if (original.y() - extentBelow < b.bottom()) y = b.bottom() + extentBelow;
  }
  if (!inside(original.x() + extentRight, original.y() + extentAbove)) {
    if (original.x() + extentRight >= b.right()) x = b.right() - extentRight;
    if (original.y() + extentAbove > b.top()) y = b.top() - extentAbove;
  }
  return IPoint(x, y);
}

bool ADesignSurfaceInput::mouseMoved(IMouseEvent& event) {
  if (!view) return false;
  const IPoint p = designPoint(event);
  // A pressed sizing handle comes before tool and drag, because a resize has its own outline.
  if (pressedHandle) {
    if (resizingViewFrame) resizeViewOutline(p);
    else resizeControlOutline(p);
    return false;
  }
  if (!toolArmed && !draggedWindow) return false;
  pointerPos = toolArmed ? clampNewControlPosition(p) : p;
  pointerMoved = p == lastOutlinePos ? 0 : 1;
  // The old outline is taken away at the position where it was drawn, so lastOutlinePos may change
  // only after this call.
  if (outlineShown) hideNewControlOutline(lastOutlinePos);
  showNewControlOutline(pointerPos);
  lastOutlinePos = pointerPos;
  // The status shows both corners relative to the lower left of the view frame, while pointerPos
  // is in design window pixels.
  const IPoint origin = view->viewFrameRect.bottomLeft();
  frame->showPositionStatus(IPoint(pointerPos.x() - extentLeft - origin.x(), pointerPos.y() - extentBelow - origin.y()),
                            IPoint(pointerPos.x() + extentRight - origin.x(), pointerPos.y() + extentAbove - origin.y()));
  return false;
}

// The move pointer appears only once the mouse has moved, so a plain click on a control does not
// flash it. Over a handle the id picks the direction: opposite corners share a diagonal, 17303 and
// 17304 size sideways, and the remaining ids size up and down.
bool ADesignSurfaceInput::mousePointerChange(IMousePointerEvent& event) {
  if ((draggedWindow || toolArmed) && pointerMoved) {
    event.setMousePointer(IPointer::move);
    return true;
  }
  if (!draggedWindow && !toolArmed) IPointer::setFor(frame, IPointer::arrow);
  IWindow* w = event.window();
  if (!isSizingHandle(w) || !IMouseHandler::isHandling(w)) return false;
  switch (w->id()) {
    case 17300:
    case 17307: event.setMousePointer(IPointer::sizeNWSE); break;
    case 17302:
    case 17305: event.setMousePointer(IPointer::sizeNESW); break;
    case 17303:
    case 17304: event.setMousePointer(IPointer::sizeWE); break;
    default: event.setMousePointer(IPointer::sizeNS); break;
  }
  return true;
}

// An exception is stopped here and told to the user, so a failing command does not leave the event
// handler. The click then counts as handled.
bool ADesignSurfaceInput::mouseClicked(IMouseClickEvent& event) {
  try {
    return handleClick(event);
  } catch (const IException&) {
    KLVMsg::userMsg(IString("A program exception occurred.  The command will be ignored."),
                    IMessageBox::okButton | IMessageBox::informationIcon, nullptr);
    return true;
  }
}

bool ADesignSurfaceInput::handleClick(IMouseClickEvent& event) {
  if (!view) return false;
  const IPoint p = designPoint(event);
  const auto action = event.mouseAction();
  if (toolArmed) {
    // The press is swallowed so that the control is made by the action that follows it.
    if (action == IMouseClickEvent::down) return true;
    // Tool and capture are given up before the command is sent, so whatever the command opens or
    // clicks finds the surface in its normal state.
    if (IWindow* w = designWindow()) IMouseCapture::release(w);
    toolArmed = 0;
    armedToolId = 0;
    if (outlineShown) hideNewControlOutline(lastOutlinePos);
    // The control goes where the button came up.
    pointerPos = clampNewControlPosition(p);
    newControlRect = IRectangle(pointerPos.x() - extentLeft, pointerPos.y() - extentBelow, pointerPos.x() + extentRight,
                                pointerPos.y() + extentAbove);
    // The frame must hold the rectangle before the command goes out, since the command itself
    // carries no position.
    frame->newControlRect = newControlRect;
    frame->sendEvent(IEvent::command, IEventData(DESIGN_CMD_CREATE_CONTROL));
    return true;
  }

  IWindow* w = event.window();
  IWindow* u = IWindow::windowWithHandle(event.windowUnderPointer());
  const IPoint inFrame = IWindow::mapPoint(event.desktopPosition(), nullptr, frame);
  const bool onFrame = inFrame.x() >= 0 && inFrame.y() >= 0 && inFrame.x() < frame->size().width() &&
                       inFrame.y() < frame->size().height();
  // Clicks off the frame are ignored unless the mouse is captured; a drag let go outside the frame
  // must still be able to end.
  if (!onFrame && !IMouseCapture::holder()) return false;

  int type = geometryType(view->findSelectionEntry(w) ? w : u ? u : w);
  const bool comboLike = isComboLike(type);
  const bool button1 = event.mouseButton() == IMouseClickEvent::button1;

  if (action == IMouseClickEvent::doubleClick && button1) {
    IWindow* target = u ? view->findControlWindow(u, p) : w;
    if (comboLike) target = w;
    if (target)
      frame->sendEvent(KLVCustomMsgHandler::customMessage, IEventData(DESIGN_MSG_OPEN_SETTINGS),
                       IEventData(target->handle()));
    return true;
  }

  IWindow* t = view->findControlWindow(w, p);
  if (!t) {
    t = u ? view->findControlWindow(u, p) : w;
    if (comboLike) t = w;
  }
  IWindow* viewFrame = view->viewFrame;
  const bool handle = isSizingHandle(w);
  const bool background = w == viewFrame || (!handle && !t);

  // Deselecting waits for the full click rather than the press, and Ctrl keeps the selection as it
  // is.
  if (action == IMouseClickEvent::click && button1 && !event.isCtrlKeyDown() && background) {
    if (!view->isWindowSelected(*list(), t)) {
      deselectAll();
      frame->updateSelectionStatus();
    }
    return true;
  }
  if (handle) {
    controlsRect = view->getControlsBoundingRect();
    if (ADesignSelectionEntry* sole = view->getSoleSelectedEntry(*list()))
      resizingViewFrame = (controlsRect != IRectangle() && sole->window == viewFrame) ? 1 : 0;
    trackSizingHandle(event, w, p);
    return true;
  }
  if (!t) return false;
  if (action == IMouseClickEvent::down && button1) {
    if (event.isCtrlKeyDown()) {
      toggleControlSelection(t);
      frame->updateSelectionStatus();
    } else if (!draggedWindow) {
      selectOnlyControl(t);
      frame->updateSelectionStatus();
    }
  }
  if (comboLike) selectOnlyControl(t);
  // Runs after the selection has been updated, so a control that Ctrl has just taken out of it
  // does not start a drag. The view frame can be selected but not dragged.
  if (!view->isSelectionEmpty(1) && view->isWindowSelected(*list(), t) && t != viewFrame) dragControls(event, t, p);
  return true;
}

// ---- Dragging and nudging ----

int ADesignSurfaceInput::beginControlDrag(IWindow* pressed, const IPoint& p) {
  ADesignSelectionList* l = list();
  if (!l || l->numItems() <= 1 || !view->findSelectionEntry(pressed)) return 0;
  const IRectangle s = getSelectionRect();
  extentLeft = p.x() - s.left();
  extentBelow = p.y() - s.bottom();
  extentRight = s.right() - p.x();
  extentAbove = s.top() - p.y();
  lastOutlinePos = p;
  pointerPos = p;
  pointerMoved = 0;
  return 1;
}

int ADesignSurfaceInput::dragControls(IMouseClickEvent& event, IWindow* pressed, const IPoint& p) {
  if (event.mouseButton() != IMouseClickEvent::button1) return 1;
  if (event.mouseAction() == IMouseClickEvent::down) {
    if (draggedWindow) return 1;
    ADesignSelectionEntry* e = view->findSelectionEntry(pressed);
    if (!e || !beginControlDrag(pressed, p)) return 1;
    draggedWindow = e->mainWindow;
    dragStartPos = p;
    IMouseCapture::capture(draggedWindow);
    return 1;
  }
  if (event.mouseAction() != IMouseClickEvent::up) return 1;
  if (outlineShown) hideNewControlOutline(lastOutlinePos);
  const bool moved = !(pointerPos == dragStartPos);
  if (moved) hideAllSizingHandles();
  if (draggedWindow) {
    // Uses the position of the last outline, so the controls land where the user saw it. With
    // extents 20 and 10 and the outline last at (150, 65), the lower left corner becomes (130,
    // 55).
    const IPoint lowerLeft(lastOutlinePos.x() - extentLeft, lastOutlinePos.y() - extentBelow);
    IMouseCapture::release(draggedWindow);
    draggedWindow = nullptr;
    pointerMoved = 0;
    moveSelectionTo(lowerLeft);
    view->refreshSelectionFrame();
    storeMovedControls();
    if (moved) markViewChanged();
  }
  return 1;
}

int ADesignSurfaceInput::moveSelectionTo(const IPoint& p) {
  if (!list() || list()->isEmpty()) return 0;
  const IRectangle s = getSelectionRect();
  return nudgeSelection(p.x() - s.left(), p.y() - s.bottom());
}

// Moves the selected windows by an offset; a positive dy goes up, as the origin is at the lower
// left. Entry 1 of the list is passed over. The result 1 means that the list was walked, not that
// a window moved, which is why callers test the selection before marking the view changed.
int ADesignSurfaceInput::nudgeSelection(long dx, long dy) {
  ADesignSelectionList* l = list();
  if (!l || l->numItems() <= 1) return 0;
  for (int i = 2; i <= l->numItems(); ++i) {
    ADesignSelectionEntry* e = l->item(i);
    if (!e->isSelected() || !e->window) continue;
    const IRectangle r = e->window->rect();
    // Sized one pixel taller first, so that the window repaints where it lands.
    e->window->moveSizeTo(IRectangle(r.left() + dx, r.bottom() + dy, r.right() + dx, r.top() + dy + 1));
    e->window->moveSizeTo(IRectangle(r.left() + dx, r.bottom() + dy, r.right() + dx, r.top() + dy));
  }
  // Handles are placed in a second pass, once every selected window has reached its final
  // position.
  for (int i = 2; i <= l->numItems(); ++i) {
    ADesignSelectionEntry* e = l->item(i);
    if (e->isSelected() && e->window) placeSizingHandles(e->window);
  }
  return 1;
}

// ---- Keys ----

bool ADesignSurfaceInput::virtualKeyPress(IKeyboardEvent& event) {
  if (!view) return false;
  const auto key = event.virtualKey();
  // Going backwards can arrive as its own key or as Tab with Shift, so both are tested before
  // plain Tab.
  if (key == IKeyboardEvent::backTab || (key == IKeyboardEvent::tab && event.isShiftDown())) {
    selectPreviousControl();
    return true;
  }
  if (key == IKeyboardEvent::tab) {
    selectNextControl();
    return true;
  }
  if (key == IKeyboardEvent::deleteKey) {
    frame->sendEvent(KLVCustomMsgHandler::customMessage, IEventData(DESIGN_MSG_DELETE_SELECTED), IEventData(0));
    return true;
  }
  if (key == sizeToContentKey) {
    frame->sendEvent(KLVCustomMsgHandler::customMessage, IEventData(DESIGN_MSG_SIZE_TO_CONTENT), IEventData(0));
    if (!view->isSelectionEmpty(1)) markViewChanged();
    return true;
  }
  // Enter is consumed without any effect, so it does not travel on to other handlers.
  if (key == IKeyboardEvent::enter || key == IKeyboardEvent::newLine) return true;
  // With nothing selected the arrow keys are not consumed and stay available to others.
  if (getSelectionRect() == IRectangle()) return false;
  long dx = 0, dy = 0;
  switch (key) {
    case IKeyboardEvent::left: dx = -1; break;
    case IKeyboardEvent::right: dx = 1; break;
    case IKeyboardEvent::up: dy = 1; break;
    case IKeyboardEvent::down: dy = -1; break;
    default: return false;
  }
  if (nudgeSelection(dx, dy) && !view->isSelectionEmpty(1)) markViewChanged();
  storeMovedControls();
  frame->updateSelectionStatus();
  return true;
}

// ---- What the design window installs ----

ADesignSurfaceHandler* NewDesignSurfaceInput(ADesignBrowse* frame) { return new ADesignSurfaceInput(frame); }

// Points the surface at the given view before deleting, as the deletion works on the surface's own
// view. Handles, frame and status are refreshed only if something was deleted. The result is 0 in
// either case and tells the caller nothing.
int DeleteSelectedDesignControls(ADesignBrowse* browse, ADesignView* view) {
  auto* surface = dynamic_cast<ADesignSurfaceInput*>(browse ? browse->surfaceHandler : nullptr);
  if (!surface || !view) return 0;
  surface->view = view;
  if (surface->deleteSelectedControls()) {
    surface->placeAllSizingHandles();
    view->refreshSelectionFrame();
    if (auto* rec = view->viewRecord()) rec->ramFlags |= RECFLAG_CHANGED;
    browse->updateSelectionStatus();
  }
  return 0;
}

namespace {
// The constant exists only so that its initializer runs and fills the two function pointers.
const bool installed = [] {
  NewDesignSurfaceFPtr = NewDesignSurfaceInput;
  ADesignBrowse::DeleteSelectedFPtr = DeleteSelectedDesignControls;
  return true;
}();
}  // namespace
