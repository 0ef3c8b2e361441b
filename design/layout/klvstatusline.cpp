// The status line of the design browse window: the position and size of the
// selection (or of the view frame) in inches or centimetres.
#include <cstdio>
#include "icanvas.h"
#include "ifont.h"
#include "itoolbar.h"
#include "klvdesignbrowse.h"
#include "klvunits.h"

// Builds the two stacked text lines of the status area and fills them with a position and a size.
// createStatusLine makes the canvas on statusToolBar and the texts on the canvas. After that
// updateSelectionStatus picks two corner points and showPositionStatus converts and formats them.
// The texts are reached through statusUpper and statusLower, which the display and read-back
// methods test for null first.
int ADesignBrowse::createStatusLine() {
  IFont* font = KLVSystemInfo::defaultFont();
  const double charWidth = font ? font->avgCharWidth() : 7.0;
  // Without a configured width the sample text sets it: 27 characters plus 5 spare, times the
  // average width, so 32 * 7.0 = 224 pixels when there is no font.
  const long width = DesignBuild.statusAreaWidth > 0
                         ? DesignBuild.statusAreaWidth
                         : static_cast<long>((sizeof("R/T:ddd.dd /ddd.dd H:ddd.dd") - 1 + 5) * charWidth);
  IToolBarButton* first = paletteButtons.empty() ? nullptr : paletteButtons.front();
  const long buttonHeight = first ? first->minimumSize().height() : 24;
  const long height = buttonHeight + 2 * IToolBar::standardHeight();
  statusArea = new ICanvas(DESIGN_STATUS_AREA_ID, statusToolBar, statusToolBar, IRectangle(IPoint(), ISize(width, height)));
  statusArea->setMinimumSize(ISize(width, height));
  const ISize line(width, height / 2);
  statusLower = new IStaticText(DESIGN_STATUS_LOWER_ID, statusArea, statusArea, IRectangle(IPoint(0, 0), line));
  statusUpper = new IStaticText(DESIGN_STATUS_UPPER_ID, statusArea, statusArea,
                                IRectangle(IPoint(0, height - line.height()), line));
  IFont small(font ? font->name().c_str() : "Helv", 8);
  statusLower->setFont(small);
  statusUpper->setFont(small);
  statusLower->show();
  statusUpper->show();
  return 1;
}

int ADesignBrowse::showPositionStatus(const IPoint& c1, const IPoint& c2) {
  ADesignView* view = designView();
  const int mode = view ? view->unitMode : DESIGN_UNITS_LOENGLISH;
  const bool metric = mode == DESIGN_UNITS_LOMETRIC;
  // The conversions return hundredths of a centimetre or of an inch, so 254 becomes 2.54.
  auto x = [&](long v) { return (metric ? designPixelsToLoMetricX(v) : designPixelsToLoEnglishX(v)) / 100.0; };
  auto y = [&](long v) { return (metric ? designPixelsToLoMetricY(v) : designPixelsToLoEnglishY(v)) / 100.0; };
  char upper[128], lower[128];
  std::snprintf(upper, sizeof upper, "(%0.2f,%0.2f):(%0.2f,%0.2f)", x(c1.x()), y(c1.y()), x(c2.x()), y(c2.y()));
  std::snprintf(lower, sizeof lower, "WxH: %0.2fx%0.2f  %s", x(c2.x() - c1.x()), y(c2.y() - c1.y()),
                metric ? "cm" : "inch");
  if (statusUpper) statusUpper->setText(upper);
  if (statusLower) statusLower->setText(lower);
  return 1;
}

int ADesignBrowse::updateSelectionStatus() {
  ADesignView* view = designView();
  if (!view) return 0;
  // Passing 0 counts the view frame's own entry too, so a selected frame takes the path below.
  if (view->isSelectionEmpty(0)) {
    const IRectangle f = view->viewFrameRect;
    showPositionStatus(f.bottomLeft(), f.topRight());
    return 0;
  }
  const IRectangle s = surfaceHandler->getSelectionRect(view);
  const IRectangle f = view->viewFrameRect;
  // Selection corners are made relative to the frame's lower left: a left edge of 130 with the
  // frame at 30 is shown as 100 pixels, converted.
  showPositionStatus(IPoint(s.left() - f.left(), s.bottom() - f.bottom()),
                     IPoint(s.right() - f.left(), s.top() - f.bottom()));
  return 0;
}

IString ADesignBrowse::statusUpperText() const { return statusUpper ? statusUpper->text() : IString(); }
IString ADesignBrowse::statusLowerText() const { return statusLower ? statusLower->text() : IString(); }
