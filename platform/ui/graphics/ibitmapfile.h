// Pictures read from files: the window system's own bitmap formats (bitmaps "BM",
// bitmap arrays "BA" choosing the member that suits the display, colour icons "CI"
// combined from their masks) and every image format the toolkit reads (PNG, SVG, ...).
#pragma once
#include <cstddef>
#include "ibitmap.h"
#include "istring.h"

namespace IBitmapFile {
// The display the array member is chosen for: colour depth in bits per pel and
// resolution in pels per metre.
struct Display {
  long depth = 24;
  long xPelsPerMeter = 3780, yPelsPerMeter = 3780;
};
Display screen();

// The offset of the bitmap file header to use: a bitmap array's chosen member's,
// 0 for a file of another type; -1 when the array is malformed.
long chooseHeader(const unsigned char* data, size_t size, const Display& display);

enum class Result { loaded, unreadable, malformed };
// Decodes a picture held in memory. background is the colour (0xRRGGBB) that
// transparent parts of icons and images show; 0 keeps them transparent, so the
// window behind shows through.
Result decode(const unsigned char* data, size_t size, long background, const Display& display,
              IBitmapHandle& bitmap);
}  // namespace IBitmapFile
