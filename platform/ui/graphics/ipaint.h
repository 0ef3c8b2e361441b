// IPaintContext: drawing on a window while it paints itself, in the layer's
// coordinates (pixels from the window's lower left corner, y upward).
#pragma once
#include <memory>
#include "icolor.h"
#include "igeometry.h"
#include "istring.h"

class IPaintContext {
public:
  struct Data;
  explicit IPaintContext(Data* data);
  ~IPaintContext();
  IPaintContext(const IPaintContext&) = delete;
  IPaintContext& operator=(const IPaintContext&) = delete;

  ISize size() const;   // of the window being painted
  IPaintContext& fillRectangle(const IRectangle& rect, const IColor& color);
  // The closed outline of the rectangle, one pixel wide, just inside it.
  IPaintContext& drawBox(const IRectangle& rect, const IColor& color);
  // Text with its baseline starting at the point.
  IPaintContext& drawText(const IPoint& baseline, const IString& text, const IColor& color);
  // The box a text takes in the current font, and the distance below its baseline.
  ISize textExtent(const IString& text) const;
  long descender() const;
  // Text from now on in that face and size (an empty face: the window's font).
  IPaintContext& setFont(const IString& faceName, unsigned long pointSize);
  // Only what lies inside the rectangle is drawn; an empty rectangle clips nothing.
  IPaintContext& setClipRectangle(const IRectangle& rect);

private:
  Data* d_;
};
