// The design surface's mouse and keyboard handling: placing a new control
// from the armed palette tool, selecting, dragging and nudging the selection,
// sizing a control or the view frame with its sizing handles, stepping the
// selection with Tab, opening settings by double click and asking the design
// window to delete the selection or size it to its content. Every position is
// in pixels of the design window (origin lower left).
#pragma once
#include <memory>
#include <vector>
#include "imouse.h"
#include "klvdesignsurface.h"
#include "klvselection.h"

class ADesignSelectionList;
class IOutlineSpace;
class IStaticText;

enum : unsigned long { SIZING_HANDLE_FIRST_ID = 17300, SIZING_HANDLE_LAST_ID = 17307 };

class ADesignSurfaceInput : public ADesignSurfaceHandler, public IMouseHandler, public IKeyboardHandler {
public:
  explicit ADesignSurfaceInput(ADesignBrowse* frame);
  ~ADesignSurfaceInput() override;

  // ---- What the design window asks of its surface ----
  int reset() override;
  int armTool(unsigned long toolId) override;
  int setDefaultControlSize(unsigned long toolId) override;
  void handleMouseFor(IWindow* window) override;
  void stopMouseFor(IWindow* window) override;
  void handleKeysFor(IWindow* window) override;
  void stopKeysFor(IWindow* window) override;
  int placeSizingHandles(ADesignSelectionEntry* entry) override;
  int hideSizingHandles(ADesignSelectionEntry* entry) override;
  int deselectAll(ADesignView* view) override;
  int selectControlWindows(ADesignView* view, IWindow* mainWindow) override;
  IRectangle getSelectionRect(ADesignView* view) override;
  IRectangle getControlsRect(ADesignView* view) override;
  int storeMovedControls(ADesignView* view) override;

  // ---- Mouse and keys ----
  IPoint clampNewControlPosition(IPoint p);
  int beginControlDrag(IWindow* pressed, const IPoint& p);
  int dragControls(IMouseClickEvent& event, IWindow* pressed, const IPoint& p);
  int moveSelectionTo(const IPoint& p);
  int nudgeSelection(long dx, long dy);
  int effectiveControlType(IWindow* window, int type);

  // ---- Sizing handles, rectangles, outlines, resizing ----
  int createSizingHandles(ADesignSelectionEntry* entry);
  int placeSizingHandles(IWindow* window);
  int placeAllSizingHandles();
  int hideAllSizingHandles();
  int hideSizingHandles(IWindow* window);
  int removeSizingHandles(IWindow* window);
  int handleSizingHandles();
  int releaseSizingHandles(IWindow* window);
  // B when A is empty (all four 0), A when B is; else the smallest rectangle holding both.
  static IRectangle UniteRectangles(const IRectangle& a, const IRectangle& b);
  IRectangle getControlRect(IWindow* window);
  IRectangle getSelectionRect();
  IRectangle getControlsRect();
  void setOutlineRect(const IRectangle& r);
  IRectangle getOutlineRect() const;
  void drawOutline();
  void beginOutlineDrawing();
  void releaseTrackingPS();
  void setNewControlOutline(const IPoint& p);
  int showNewControlOutline(const IPoint& p);
  int hideNewControlOutline(const IPoint& p);
  int trackSizingHandle(IMouseClickEvent& event, IWindow* handle, const IPoint& p);
  int resizeControlOutline(const IPoint& p);
  int resizeViewOutline(const IPoint& p);
  int followResize(const IPoint& p, const IRectangle& bound, bool viewFrame);
  int applyResize(IWindow* mainWindow, const IRectangle& r);
  int storeMovedControls();

  // ---- Selection ----
  int selectControlWindows(IWindow* window);
  int deselectControl(IWindow* window);
  int deselectAll();
  int selectOnlyControl(IWindow* window);
  int toggleControlSelection(IWindow* window);
  int selectNextControl();
  int selectPreviousControl();
  int deleteSelectedControls();
  int deleteSelectedControl(IWindow* window);

  // Whether the window is one of the sizing handles.
  bool isSizingHandle(const IWindow* window) const;

  ADesignView* view = nullptr;
  IRectangle controlsRect;
  int32_t resizingViewFrame = 0;
  IRectangle newControlRect;
  IRectangle handleRect;
  IPoint pointerPos;
  int32_t pointerMoved = 0;
  int32_t outlineShown = 0;
  long extentLeft = 0, extentBelow = 0, extentRight = 0, extentAbove = 0;
  IPoint lastOutlinePos;
  IPoint dragStartPos;
  IWindow* draggedWindow = nullptr;
  IRectangle resizeStartRect;
  IPoint resizeStartPos;
  IWindow* pressedHandle = nullptr;
  int32_t resizeOutlineDrawn = 0;
  IPoint lastResizePos;
  std::unique_ptr<IOutlineSpace> trackingPS;
  IPoint outlineCorners[4];

protected:
  bool mouseClicked(IMouseClickEvent& event) override;
  bool mouseMoved(IMouseEvent& event) override;
  bool mousePointerChange(IMousePointerEvent& event) override;
  bool virtualKeyPress(IKeyboardEvent& event) override;

private:
  bool handleClick(IMouseClickEvent& event);
  IPoint designPoint(const IMouseEvent& event) const;
  IWindow* designWindow() const;
  ADesignSelectionList* list() const;
  void markViewChanged();
  // The control type that geometry rules use for the main window of the entry of window.
  int geometryType(IWindow* window);
  // Hidden handle windows kept for the next selection.
  std::vector<IStaticText*> spareHandles_;
};

// The surface of a new design window.
ADesignSurfaceHandler* NewDesignSurfaceInput(ADesignBrowse* frame);
// Deletes the view's selected controls, marks the view changed and refreshes. 0.
int DeleteSelectedDesignControls(ADesignBrowse* browse, ADesignView* view);
