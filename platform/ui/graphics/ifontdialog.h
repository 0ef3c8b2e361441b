// The standard font dialog of the system, modal, owned by a window.
#pragma once
#include "istring.h"

class IWindow;

namespace IFontDialog {
// Shows the dialog preset with the face and point size (an empty face: the
// default font). OK: true, with the chosen face and size in the arguments;
// Cancel: false, the arguments unchanged.
bool choose(IWindow* owner, IString& faceName, unsigned long& pointSize);
}  // namespace IFontDialog
