// IFont: a font of the user interface by face name and point size, with the two
// metrics that coordinate scaling needs. Works without a window (offscreen too).
// IFontDatabase: the public fonts of the system as the font functions list them.
#pragma once
#include <memory>
#include <vector>
#include "istring.h"

class IFont {
public:
  // The platform's default user-interface font.
  IFont();
  IFont(const char* faceName, unsigned long pointSize);
  ~IFont();
  IFont(const IFont&) = delete;
  IFont& operator=(const IFont&) = delete;

  IString name() const;
  unsigned long pointSize() const;
  // Average character width and the height of the character box, in pixels.
  double avgCharWidth() const;
  double maxCharHeight() const;

private:
  friend class IWindow;   // IWindow::setFont
  struct Data;
  std::unique_ptr<Data> d_;
};

// One public font: an outline font per face, a bitmap font per face and size.
struct IFontInfo {
  IString faceName;             // the family, followed by its style unless that is the regular one
  IString family, style;        // as installed
  bool outline = false;
  long nominalPointSize = 0;    // tenths of a point; 0 for outline fonts
  long xDeviceResolution = 0;   // pels per inch a bitmap font is made for (the display's)
  long yDeviceResolution = 0;
  long match = 0;               // identifies this exact font while the set is unchanged; 1-based
};

namespace IFontDatabase {
// All public fonts, families in alphabetical order, each family's styles in the system's order.
std::vector<IFontInfo> publicFonts();
// A number that changes whenever the set of public fonts has changed since the
// previous call; each caller keeps the number its own view was built from.
unsigned long generation();
// The display's font resolutions in pels per inch (96 without a screen).
void displayResolution(long& x, long& y);
// How a face name of the system is drawn: an installed face by its name, else one of
// the system's own faces ("Helv", "Tms Rmn", "Times New Roman", "Courier", ...) mapped to
// the installed family that is metric-compatible with it. False when neither: the
// default family stands in. style is "", "Bold", "Italic" or "Bold Italic".
bool resolveFace(const IString& faceName, IString& family, IString& style);
}  // namespace IFontDatabase
