// IFont: a font of the user interface by face name and point size, with the two
// metrics that coordinate scaling needs. Works without a window (offscreen too).
#pragma once
#include <memory>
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
  struct Data;
  std::unique_ptr<Data> d_;
};
