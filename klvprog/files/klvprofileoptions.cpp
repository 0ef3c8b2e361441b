/*
 * Carries a window's background color from saveWindowColor to setWindowColor, storing black in
 * place of the dialog background, which is then looked up anew when set.
 */
#include "iframe.h"
#include "iguicolor.h"
#include "profile.h"

namespace {
const IColor noColor(0, 0, 0);
}

KLVProfileOptions::~KLVProfileOptions() = default;

int KLVProfileOptions::isWindowColorSet(IFrameWindow* window) {
  IColor current = window->backgroundColor();
  // Black doubles as the mark for no choice, so a window painted black counts as unset and is
  // saved as such.
  if (current == noColor) return 0;
  return current == IGUIColor(IGUIColor::dialogBgnd) ? 0 : 1;
}

int KLVProfileOptions::saveWindowColor(IFrameWindow* window) {
  windowColor = isWindowColorSet(window) ? window->backgroundColor() : noColor;
  return 0;
}

int KLVProfileOptions::setWindowColor(IFrameWindow* window) {
  window->setBackgroundColor(windowColor == noColor ? IColor(IGUIColor(IGUIColor::dialogBgnd)) : windowColor);
  return 0;
}
