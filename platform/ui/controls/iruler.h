// IRuler: a measuring scale drawn by the layer, in the manner of a slider's
// tick scale: a number of ticks a fixed number of pixels apart, each with its
// own length and text, laid along a shaft whose position can be set so that
// the ticks line up with what the ruler measures. A horizontal ruler draws
// its first scale along its bottom edge, a vertical ruler its second along its
// right edge; there is no arm (its size is empty).
#pragma once
#include <vector>
#include "icontrol.h"

class IRuler : public IControl {
public:
  static constexpr Style horizontal{0x0000};
  static constexpr Style vertical{0x0001};
  static Style defaultStyle() { return visible | horizontal; }
  enum Scale { scale1 = 1, scale2 = 2 };

  IRuler(unsigned long id, IWindow* parent, IWindow* owner, unsigned long ticks = 10, unsigned long spacing = 0,
         const IRectangle& rect = IRectangle(), const Style& style = defaultStyle());

  bool isVertical() const;
  // The scale the ruler draws (scale1 horizontal, scale2 vertical).
  Scale drawnScale() const { return isVertical() ? scale2 : scale1; }

  IRuler& setTicks(Scale scale, unsigned long count, unsigned long spacing);
  unsigned long tickCount(Scale scale) const;
  unsigned long tickSpacing(Scale scale) const;
  // Text and length (pixels) of one tick of the drawn scale; out of range: ignored, empty or 0.
  IRuler& setTickText(unsigned long tick, const IString& text);
  IString tickText(unsigned long tick) const;
  IRuler& setTickLength(unsigned long tick, unsigned long length);
  unsigned long tickLength(unsigned long tick) const;
  // Where tick n of the drawn scale lies, in the ruler's coordinates.
  IPoint tickPosition(unsigned long tick) const;

  IRuler& moveShaftTo(const IPoint& position);
  IPoint shaftPosition() const;
  ISize shaftSize() const;
  ISize armSize() const;

  struct Tick {
    unsigned long length = 0;
    IString text;
  };

private:
  struct ScaleData {
    unsigned long count = 0;
    unsigned long spacing = 0;
    std::vector<Tick> ticks;
  };
  ScaleData& drawn() { return isVertical() ? scales_[1] : scales_[0]; }
  const ScaleData& drawn() const { return isVertical() ? scales_[1] : scales_[0]; }
  ScaleData scales_[2];
  IPoint shaft_;
};
