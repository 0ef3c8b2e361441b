// Graphic contexts: a presentation space drawing into a picture in pels, with the
// lower-left origin of the whole layer, a current drawing position, logical fonts
// by local id and a character box for outline fonts. Each context has a handle
// by which the font and text functions of the window system name it.
#pragma once
#include <memory>
#include "igeometry.h"
#include "istring.h"

// Attributes of a logical font, as the font functions of the window system take them.
struct IFontAttributes {
  enum : unsigned short {
    italic = 0x0001, underscore = 0x0002, outlineSel = 0x0008, strikeout = 0x0010, bold = 0x0020
  };
  enum : unsigned short { fontUseOutline = 0x0004, fontUseTransformable = 0x0008 };
  unsigned short selectionFlags = 0;
  long match = 0;           // the font's match number, 0 for none
  IString faceName;         // empty: the system chooses
  unsigned short codePage = 0;
  long height = 0, width = 0;
  unsigned short fontUse = 0;
};

class IGraphicContext {
public:
  // A context on a white picture of that size, at the given font resolutions in pels
  // per inch (0: the display's).
  explicit IGraphicContext(const ISize& size, long xResolution = 0, long yResolution = 0);
  virtual ~IGraphicContext();
  IGraphicContext(const IGraphicContext&) = delete;
  IGraphicContext& operator=(const IGraphicContext&) = delete;

  unsigned long handle() const;
  // The context of a handle, or null when no context has it.
  static IGraphicContext* fromHandle(unsigned long handle);

  ISize size() const;
  // The device's font resolutions in pels per inch.
  void fontResolution(long& x, long& y) const;

  IPoint currentDrawingPosition() const;
  IGraphicContext& setCurrentDrawingPosition(const IPoint& point);
  // Draws the text with its baseline starting at the current position, which then
  // moves to the end of the text.
  IGraphicContext& drawString(const IString& text);
  // The box of the first count bytes of the text (never a split character) in the
  // current font, relative to the current position: top left, bottom left, top right,
  // bottom right and the point where the next text would start.
  void queryTextBox(const char* text, unsigned long count, IPoint box[5]) const;

  // Logical fonts. The result of creating one: 0 refused (local id outside 1 to 254 or
  // already taken), 1 the default font stands in, 2 the face was matched.
  long createLogicalFont(long localId, const IFontAttributes& attributes);
  bool deleteLogicalFont(long localId);
  // Makes a logical font (0: the default font) the one text is drawn in.
  bool setCharSet(long localId);
  long charSet() const;
  // The character box of outline fonts, in 16.16 fixed-point page units.
  bool setCharBox(long width, long height);
  void charBox(long& width, long& height) const;
  // Points from device to page coordinates; page units are pels here.
  bool convertDeviceToPage(IPoint* points, long count) const;
  // The family and pixel size text is drawn in now.
  IString fontFamily() const;
  long fontPixelHeight() const;

  // The picture drawn so far: a pel as 0xRRGGBB (lower-left origin), and the whole as a PNG file.
  unsigned long pixel(long x, long y) const;
  bool writePng(const IString& path) const;

  // The last failure of a context call on this thread (0 none), as the window system
  // reports its error codes.
  static unsigned long lastError();

  struct Data;

private:
  std::unique_ptr<Data> d_;
};
