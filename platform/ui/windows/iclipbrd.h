// The clipboard of the window system, as plain text. Callable from any thread
// (the work is done on the main thread).
#pragma once
#include "istring.h"

class IClipboard {
public:
  static void setText(const IString& text);   // empties the clipboard first
  static IString text();
  static bool hasText();
  static void empty();
};
