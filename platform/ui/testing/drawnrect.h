// Test interface: where a window's drawing lands in its parent, found from the
// pixels rather than from the rectangle the window was given.
#pragma once
#include "igeometry.h"

class IWindow;

namespace ITesting {
// The smallest rectangle of the parent (its lower-left coordinates) holding
// every pixel that the window changes: the parent drawn with the window and
// without it. Empty when the window draws nothing, or has no parent.
IRectangle drawnRect(IWindow& window);
}  // namespace ITesting
