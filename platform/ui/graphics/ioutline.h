// Tracking outlines: dotted pale grey rectangles drawn over a window and all
// its children while the pointer places, drags or sizes something. Drawing
// is an exclusive or: the same rectangle drawn a second time is taken away,
// so showing, moving (draw the old one, then the new one) and hiding all go
// through drawRectangle.
#pragma once
#include <vector>
#include "igeometry.h"

class IWindow;

class IOutlineSpace {
public:
  // The outline layer of the window (made on first use).
  explicit IOutlineSpace(IWindow* window);
  ~IOutlineSpace();
  IOutlineSpace(const IOutlineSpace&) = delete;
  IOutlineSpace& operator=(const IOutlineSpace&) = delete;

  // The rectangle in the window's lower-left coordinates, corners as given.
  IOutlineSpace& drawRectangle(const IRectangle& rect);

  // The outlines now shown over the window, in the order they were drawn.
  static std::vector<IRectangle> shownOn(const IWindow* window);

private:
  unsigned long handle_;
};
