// Graphics services of the core library: the installed outline and bitmap fonts,
// logical fonts by face name and size, outline fonts scaled to a size in points,
// the 16.16 fixed-point form, icons and bitmaps loaded from the icon folder, and a
// graphic context that measures and draws text.
#pragma once
#include <cstddef>
#include <cstdint>
#include "ibitmap.h"
#include "igraphic.h"
#include "klvstring.h"

// Integer part in the high 16 bits, the fraction in 1/65536 in the low 16 bits.
using FIXED = int32_t;

struct POINTL {
  int32_t x = 0;
  int32_t y = 0;
};

constexpr size_t KLV_FACE_NAME_SIZE = 32;   // zero-terminated face names

// The count, followed by that many face names of KLV_FACE_NAME_SIZE bytes.
struct KLVOutlineFontList {
  uint32_t count;
  const char* faceName(uint32_t i) const {
    return reinterpret_cast<const char*>(this) + sizeof(uint32_t) + i * KLV_FACE_NAME_SIZE;
  }
};

struct KLVBitmapFontSize {
  uint32_t pointSize;   // the nominal size in tenths of a point, divided by 10
  uint32_t match;       // the platform's identifier of this exact font
};

struct KLVBitmapFontEntry {
  char faceName[KLV_FACE_NAME_SIZE];
  uint32_t sizeCount;
  KLVBitmapFontSize* sizes;
};

// The count, followed by one entry per face name.
struct KLVBitmapFontList {
  uint32_t count;
  static constexpr size_t entriesOffset =
      (sizeof(uint32_t) + alignof(KLVBitmapFontEntry) - 1) / alignof(KLVBitmapFontEntry) * alignof(KLVBitmapFontEntry);
  const KLVBitmapFontEntry& entry(uint32_t i) const {
    return reinterpret_cast<const KLVBitmapFontEntry*>(reinterpret_cast<const char*>(this) + entriesOffset)[i];
  }
};

// The lists are kept by the library and rebuilt when the installed fonts change;
// callers only read them. Null when there are no public fonts or memory runs out.
const KLVOutlineFontList* GetAllOutlineFonts(unsigned long presentationSpace);
const KLVBitmapFontList* GetAllBitmapFonts(unsigned long presentationSpace);

// Logical fonts under a local id: 1 the default font stands in, 2 matched. A font
// the platform refuses ends the process after a message.
long CreateOutlineFont(unsigned long presentationSpace, long localId, const char* faceName, short selectionFlags,
                       short codePage);
long CreateBitmapFont(unsigned long presentationSpace, long localId, const char* faceName, int pointSize,
                      short selectionFlags, short codePage);
// The character box of outline fonts for height and width (0: as height) in tenths of a point.
int ScaleOutlineFont(unsigned long presentationSpace, int height, int width);

// Values between -32768 and 32767.
FIXED FLOAT2FIX(float value);

// A name without a backslash (or slash) is looked for in "ICONS.OS2\" below the current
// directory; the letters' case does not matter. A missing file is reported and gives an
// invalid handle. The background colour (0xRRGGBB) fills the transparent parts of a
// bitmap; 0 leaves them transparent.
IBitmapHandle LoadIconFile(const KLVString fileName);
IBitmapHandle LoadBitmapFile(const KLVString fileName, long backgroundColor);

class KLVGraphicContext : public IGraphicContext {
public:
  // Font resolutions in pels per inch; 0 the display's.
  explicit KLVGraphicContext(const ISize& size, long xResolution = 0, long yResolution = 0)
      : IGraphicContext(size, xResolution, yResolution) {}

  // Width and height of the first count bytes (0: all) in the context's font.
  ISize getTextSize(const char* text, unsigned long count = 0) const;
  // At the current drawing position; the second form first cuts or pads the text
  // with blanks to exactly width characters.
  KLVGraphicContext& drawText(IString text);
  KLVGraphicContext& drawText(const char* text, const unsigned int width);
  KLVGraphicContext& setPos(POINTL& point);
};
