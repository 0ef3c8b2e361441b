// What the design window and its view ask of the design surface's mouse and
// keyboard handling: the armed palette tool, the default extents of a new
// control, attaching to windows, and the sizing handles of the selection.
// The built-in behaviour keeps the tool and marks selections without handle
// windows; the full surface handler replaces it through NewDesignSurfaceFPtr.
#pragma once
#include <cstdint>
#include "igeometry.h"

class IWindow;
class ADesignBrowse;
class ADesignView;
struct ADesignSelectionEntry;

class ADesignSurfaceHandler {
public:
  explicit ADesignSurfaceHandler(ADesignBrowse* frame) : frame(frame) {}
  virtual ~ADesignSurfaceHandler() = default;
  ADesignSurfaceHandler(const ADesignSurfaceHandler&) = delete;
  ADesignSurfaceHandler& operator=(const ADesignSurfaceHandler&) = delete;

  // No tool armed, nothing tracked. 0.
  virtual int reset();
  // A palette click: the tool is armed until the next click on the surface,
  // which outlines its control. 0.
  virtual int armTool(unsigned long toolId);
  // The extents of the outline a click of that tool starts. 0.
  virtual int setDefaultControlSize(unsigned long toolId);

  // The mouse part and the keyboard part start or stop handling a window.
  virtual void handleMouseFor(IWindow* window);
  virtual void stopMouseFor(IWindow* window);
  virtual void handleKeysFor(IWindow* window);
  virtual void stopKeysFor(IWindow* window);

  // Sizing handles. The built-in forms mark the entry's first slot.
  virtual int placeSizingHandles(ADesignSelectionEntry* entry);
  virtual int hideSizingHandles(ADesignSelectionEntry* entry);
  virtual int deselectAll(ADesignView* view);
  // Selects every entry of the control whose main window that is. 0.
  virtual int selectControlWindows(ADesignView* view, IWindow* mainWindow);
  // The bounding rectangle of the selected windows (design-window pixels).
  virtual IRectangle getSelectionRect(ADesignView* view);
  // The bounding rectangle of the windows of every entry but the first.
  virtual IRectangle getControlsRect(ADesignView* view);
  // Every control's window rectangle into its definition. 0.
  virtual int storeMovedControls(ADesignView* view);

  ADesignBrowse* frame;
  int32_t toolArmed = 0;
  uint32_t armedToolId = 0;
  uint32_t lastToolId = 0;
  ISize defaultControlSize;
};

// Makes the surface handler of a new design window; null: the built-in one.
extern ADesignSurfaceHandler* (*NewDesignSurfaceFPtr)(ADesignBrowse* frame);
