// The tick grid of the rulers: ticks of half an inch or of five millimetres,
// every second one numbered, shifted so that tick 0 stands on the view
// frame's edge.
#include <cmath>
#include "iruler.h"
#include "iviewport.h"
#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvprog.h"
#include "klvunits.h"

// Works out how many ruler ticks fit the screen and how far apart they stand, then places and
// numbers them on both rulers. The setup methods fill screenSize, the units per pixel, the tick
// counts and the tick spacing, so they have to run before a ruler is updated. An update moves the
// ruler's shaft by the part of the design offset that is smaller than one tick, and the labelling
// accounts for the whole ticks through a TickRange.
int ADesignView::setupTickGrid(int mode) {
  long height = 0, width = 0;
  KLVWindow::getScreenSize(height, width);
  return setupTickGridForScreen(mode, ISize(width, height));
}

int ADesignView::setupTickGridForScreen(int mode, const ISize& screen) {
  screenSize = screen;
  const long marginW = static_cast<long>(KLVSystemInfo::scaleValue(30, 1, 0));
  const long marginH = static_cast<long>(KLVSystemInfo::scaleValue(30, 0, 0));
  lowerLeftMargin = ISize(marginW, marginH);
  upperRightMargin = ISize(marginW, marginH);
  if (mode == DESIGN_UNITS_LOMETRIC) {
    // The conversion returns whole units, so 1000 pixels are converted at once to keep three
    // decimals: a result of 2646 gives 2.646 units per pixel, where a single pixel would round to
    // 3.
    unitsPerPixelX = designPixelsToLoMetricX(1000) / 1000.0;
    unitsPerPixelY = designPixelsToLoMetricY(1000) / 1000.0;
  } else {
    unitsPerPixelX = designPixelsToLoEnglishX(1000) / 1000.0;
    unitsPerPixelY = designPixelsToLoEnglishY(1000) / 1000.0;
  }
  auto [countX, countY] = computeTickCounts(mode);
  // The counts come in millimetres or in sixteenths of an inch, so 5 or 8 of them make one tick. A
  // screen 1000 hundredths of an inch wide gives 160 sixteenths and 20 ticks.
  const int per = mode == DESIGN_UNITS_LOMETRIC ? 5 : 8;
  tickCountX = countX / per;
  tickCountY = countY / per;
  // The spacing is computed before the ten spare ticks are added. With 1920 pixels and 40 ticks it
  // is 48; dividing by 50 would squeeze it to 38 and the ticks would no longer match the unit.
  auto [pixelsX, pixelsY] = computeTickPixels();
  tickPixelsX = pixelsX;
  tickPixelsY = pixelsY;
  tickCountX += 10;
  tickCountY += 10;
  return 0;
}

// Relies on screenSize and the units per pixel already being set for the same mode. The result is
// still in fine units, not in ticks; the caller divides it.
std::pair<int, int> ADesignView::computeTickCounts(int mode) {
  const double x = static_cast<double>(screenSize.width()) * unitsPerPixelX;
  const double y = static_cast<double>(screenSize.height()) * unitsPerPixelY;
  const double factor = mode == DESIGN_UNITS_LOMETRIC ? 0.1 : 0.01 * 16;
  return {static_cast<int>(std::trunc(std::trunc(x) * factor)), static_cast<int>(std::trunc(std::trunc(y) * factor))};
}

std::pair<int, int> ADesignView::computeTickPixels() {
  // A screen narrower than one tick truncates to a count of 0, which must not reach the division
  // below.
  if (tickCountX == 0) {
    pmassertFunction(__LINE__, "design", "numTicks.x() != 0", nullptr, 0);
    return {0, 0};
  }
  if (tickCountY == 0) {
    pmassertFunction(__LINE__, "design", "numTicks.y() != 0", nullptr, 0);
    return {0, 0};
  }
  return {static_cast<int>(screenSize.width() / tickCountX), static_cast<int>(screenSize.height() / tickCountY)};
}

namespace {
// Guards the remainders and divisions by the tick spacing in the callers, which give up on false.
bool SpacingOk(long spacing) {
  if (spacing != 0) return true;
  pmassertFunction(__LINE__, "design", "tickSpace != 0", nullptr, 0);
  return false;
}

ISize ClientSizeOf(ADesignBrowse* b) {
  return b && b->clientViewPort ? b->clientViewPort->size() : ISize();
}
}  // namespace

int ADesignView::updateHorizontalRuler(IRuler* ruler, int mode) {
  ADesignBrowse* b = designBrowse();
  if (!ruler) return 0;
  ruler->setTicks(IRuler::scale1, static_cast<unsigned long>(tickCountX), static_cast<unsigned long>(tickPixelsX));
  const IRectangle r = ruler->rect();
  // With the shaft at the origin, the position of tick 0 is its inset within the ruler, which the
  // final move subtracts again. The ticks must be set before this, because position and spacing
  // depend on them.
  ruler->moveShaftTo(IPoint(0, 0));
  const IPoint t = ruler->tickPosition(0);
  const IPoint s = ruler->shaftPosition();
  const ISize a = ruler->armSize();
  const long spacing = static_cast<long>(ruler->tickSpacing(IRuler::scale1));
  if (!SpacingOk(spacing)) return 0;
  // Only the remainder moves the shaft. With offset 130 and spacing 48 the shift is 34, and the
  // range starts at -2, so the third tick is numbered 0 and stands at 34 + 96 = 130. Negative
  // offsets work alike, since remainder and quotient both truncate toward zero.
  const long o = getHorizontalDesignOffset() % spacing;
  const long thickness = b ? b->verticalRulerThickness : 0;
  ruler->moveShaftTo(IPoint(r.left() - t.x() + thickness - a.width() / 2 + 1 + o, s.y() - t.y()));
  labelHorizontalRuler(ruler, mode);
  return 0;
}

int ADesignView::updateVerticalRuler(IRuler* ruler, int mode) {
  ADesignBrowse* b = designBrowse();
  if (!ruler) return 0;
  ruler->setTicks(IRuler::scale2, static_cast<unsigned long>(tickCountY), static_cast<unsigned long>(tickPixelsY));
  ruler->moveShaftTo(IPoint(0, 0));
  const IPoint t = ruler->tickPosition(0);
  const ISize z = ruler->shaftSize();
  const long spacing = static_cast<long>(ruler->tickSpacing(IRuler::scale2));
  if (!SpacingOk(spacing)) return 0;
  const long o = getVerticalDesignOffset() % spacing;
  // The vertical ruler also has to rise by the height of the horizontal scroll bar, which lies
  // below the shown part.
  const long e = getRulerScrollBarOffset();
  const long thickness = b ? b->verticalRulerThickness : 0;
  ruler->moveShaftTo(IPoint(thickness + z.width() / 2, o + e - t.y()));
  labelVerticalRuler(ruler, mode);
  return 0;
}

// The range is gathered in pixels and divided by the spacing on return, with five spare ticks at
// the end. For a scrolled design of offset 130, a port 960 wide and spacing 48, it runs from -2 to
// 17 + 5 = 22.
ADesignView::TickRange ADesignView::getHorizontalTickRange(IRuler* ruler) {
  const long s = ruler ? static_cast<long>(ruler->tickSpacing(IRuler::scale1)) : 0;
  if (!SpacingOk(s)) return {0, 0, 0};
  const ISize k = ClientSizeOf(designBrowse());
  const ISize d = designWindow() ? designWindow()->size() : ISize();
  const long o = getHorizontalDesignOffset();
  long first = 0, last = 0, zero = 0;
  if (k.width() <= d.width()) {
    first = -o;
    last = k.width() - o;
  } else {
    last = k.width();
    // Five pixels divide to 0 at any spacing above 5, so numbering then starts with the first
    // tick.
    zero = 5;
  }
  return {static_cast<int>(first / s), static_cast<int>(last / s + 5), static_cast<int>(zero / s)};
}

ADesignView::TickRange ADesignView::getVerticalTickRange(IRuler* ruler) {
  const long s = ruler ? static_cast<long>(ruler->tickSpacing(IRuler::scale2)) : 0;
  if (!SpacingOk(s)) return {0, 0, 0};
  const ISize k = ClientSizeOf(designBrowse());
  const long o = getVerticalDesignOffset();
  long first = 0, last = 0, zero = 0;
  // A frame edge below the shown part makes the first number positive; one above it is expressed
  // through zero instead. Offset 100 at spacing 48 gives zero 2, so the ticks count -2, -1, 0 and
  // the third stands on the edge.
  if (o <= 0) {
    first = -o;
    last = k.height() - o;
  } else {
    last = k.height();
    zero = o;
  }
  return {static_cast<int>(first / s), static_cast<int>(last / s + 5), static_cast<int>(zero / s)};
}

namespace {
void LabelTicks(IRuler* ruler, int mode, int count, const ADesignView::TickRange& range) {
  if (mode != DESIGN_UNITS_LOMETRIC && mode != DESIGN_UNITS_LOENGLISH) return;
  for (int i = 0; i < count; ++i) {
    const unsigned long tick = static_cast<unsigned long>(i);
    // Old text is cleared first, because after scrolling a tick that had a number may now be an
    // unnumbered one.
    ruler->setTickText(tick, "");
    // k counts ticks from the frame's edge and two ticks make one numbered unit: k = 4 shows 2, k
    // = -4 shows -2, and k = 3 only gets the shorter line. The test against 0 holds for negative k
    // as well, where an odd remainder is -1.
    const int k = i + range.first - range.zero;
    if (k % 2 == 0) {
      ruler->setTickLength(tick, 12);
      ruler->setTickText(tick, IString(static_cast<long>(k / 2)));
    } else {
      ruler->setTickLength(tick, mode == DESIGN_UNITS_LOMETRIC ? 8 : 10);
    }
  }
}
}  // namespace

int ADesignView::labelHorizontalRuler(IRuler* ruler, int mode) {
  if (!ruler) return 0;
  const TickRange range = getHorizontalTickRange(ruler);
  const int count = mode == DESIGN_UNITS_LOENGLISH ? tickCountX : range.last - range.first;
  LabelTicks(ruler, mode, count, range);
  return 0;
}

int ADesignView::labelVerticalRuler(IRuler* ruler, int mode) {
  if (!ruler) return 0;
  const TickRange range = getVerticalTickRange(ruler);
  LabelTicks(ruler, mode, range.last - range.first, range);
  return 0;
}

// Distance from the left of the shown part to the frame's left edge. A frame at 30 in a design
// scrolled by 160 gives -130. Scrolling is left out when the port is wider than the design or the
// windows are not there yet.
int ADesignView::getHorizontalDesignOffset() {
  ADesignBrowse* b = designBrowse();
  const long left = viewFrameRect.left();
  if (!b || !b->clientViewPort || !designWindow()) return static_cast<int>(left);
  const ISize k = ClientSizeOf(b);
  const IRectangle shown = b->clientViewPort->viewWindowDrawRectangle();
  if (k.width() > designWindow()->size().width() || shown.isEmpty()) return static_cast<int>(left);
  return static_cast<int>(left - shown.left());
}

int ADesignView::getVerticalDesignOffset() {
  return static_cast<int>(viewFrameRect.bottom() - getDesignAreaRect().bottom());
}

// The shown part starts above the horizontal scroll bar whenever the port shows
// one, be the view too wide or too high for it.
int ADesignView::getRulerScrollBarOffset() {
  ADesignBrowse* b = designBrowse();
  if (!b || !b->clientViewPort) return 0;
  return static_cast<int>(b->clientViewPort->horizontalScrollBarHeight());
}
