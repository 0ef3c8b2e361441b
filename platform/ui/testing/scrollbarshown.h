// Test interface: the vertical scroll bar a window shows, as the user sees it,
// so that a test can press on its thumb and drag it.
#pragma once
#include "igeometry.h"

class IWindow;

namespace ITesting {
// The vertical scroll bar that a click on the window reaches (the one on top),
// in the window's lower-left coordinates: its groove (the track the thumb runs
// in), its thumb and its range.
struct ScrollBarShown {
  long minimum = 0, maximum = 0, value = 0, pageStep = 0;
  IRectangle groove, thumb;
};
// False when the window shows none.
bool verticalScrollBar(IWindow& window, ScrollBarShown& shown);
// Drags that bar's thumb as the user does, through the toolkit's input path:
// a press on it, moves along the groove to a share of the thumb's run (1: the
// groove's bottom end, 0: its top) and the release there. False when the
// window shows no bar.
bool dragVerticalThumb(IWindow& window, double share);
}  // namespace ITesting
