// IColor: a red, green and blue colour, one byte each. Colours compare by
// their RGB value (red * 65536 + green * 256 + blue).
#pragma once

// Holds a colour as three bytes and converts it to and from one packed number. The predefined
// names pass through a single switch into the same three bytes, so a named colour equals one built
// from the same mixes. The constructor from Color is implicit, so a name can stand where an IColor
// is expected.
class IColor {
public:
  enum Color { white, black, blue, red, pink, green, cyan, yellow,
               darkGray, darkBlue, darkRed, darkPink, darkGreen, darkCyan, brown, paleGray };

  constexpr IColor(unsigned char red, unsigned char green, unsigned char blue) : r_(red), g_(green), b_(blue) {}
  constexpr IColor(Color c) : IColor(fromPredefined(c)) {}
  static constexpr IColor fromRGB(unsigned long rgb) {
    // Bits above the low 24 are dropped: 0x1CC8040 gives 0xCC, 0x80 and 0x40.
    return IColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }

  constexpr unsigned char redMix() const { return r_; }
  constexpr unsigned char greenMix() const { return g_; }
  constexpr unsigned char blueMix() const { return b_; }
  // For darkGray this is 128 * 65536 + 128 * 256 + 128 = 8421504.
  constexpr unsigned long asRGBLong() const { return (unsigned long)r_ << 16 | (unsigned long)g_ << 8 | b_; }
  friend constexpr bool operator==(IColor a, IColor b) { return a.asRGBLong() == b.asRGBLong(); }

private:
  static constexpr IColor fromPredefined(Color c) {
    switch (c) {
      case white: return IColor(255, 255, 255);
      case black: return IColor(0, 0, 0);
      case blue: return IColor(0, 0, 255);
      case red: return IColor(255, 0, 0);
      case pink: return IColor(255, 0, 255);
      case green: return IColor(0, 255, 0);
      case cyan: return IColor(0, 255, 255);
      case yellow: return IColor(255, 255, 0);
      case darkGray: return IColor(128, 128, 128);
      case darkBlue: return IColor(0, 0, 128);
      case darkRed: return IColor(128, 0, 0);
      case darkPink: return IColor(128, 0, 128);
      case darkGreen: return IColor(0, 128, 0);
      case darkCyan: return IColor(0, 128, 128);
      case brown: return IColor(128, 128, 0);
      case paleGray: return IColor(204, 204, 204);
    }
    // Reached only by a value that is none of the enumerators; it becomes black.
    return IColor(0, 0, 0);
  }
  unsigned char r_, g_, b_;
};
