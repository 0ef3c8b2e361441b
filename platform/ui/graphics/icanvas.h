// Canvases: windows that hold other windows. A canvas keeps its children where
// they are put (lower-left coordinates, distance to the bottom edge kept when
// it grows); a set canvas places them side by side in one row, in the order
// they were made, each at its own minimum size.
#pragma once
#include "iwindow.h"

class ICanvas : public IWindow {
public:
  static Style defaultStyle() { return visible | clipChildren; }
  ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
          const Style& style = defaultStyle());
protected:
  ICanvas() = default;
};

class ISetCanvas : public ICanvas {
public:
  ISetCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
             const Style& style = defaultStyle());
  // Space around the row and between its windows.
  ISetCanvas& setMargin(const ISize& margin);
  ISize margin() const;
  ISetCanvas& setPad(const ISize& pad);
  ISize pad() const;
};
