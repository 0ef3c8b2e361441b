/*
 * Converts between pixels and tenths of a millimetre or hundredths of an inch, using a resolution
 * in pixels per metre. The design variants first pass the pixels through
 * KLVSystemInfo::scaleSigned for their axis, then use the resolution in DesignBuild. Both
 * directions share one rounding rule.
 */
#include "klvunits.h"

#include <cmath>
#include "item.h"
#include "klvdesignbuild.h"

namespace {
// Halves go upward for either sign: 2.5 becomes 3, but -2.5 becomes -2.
long roundHalfUp(double value) { return static_cast<long>(std::floor(value + 0.5)); }

long unscaled(long pixels, int horizontal) {
  return KLVSystemInfo::scaleSigned(static_cast<int32_t>(pixels), horizontal, 1);
}
}  // namespace

long ConvertLoMetricsToPixels(long value, unsigned long pixelsPerMeter) {
  return roundHalfUp(static_cast<double>(value) * static_cast<double>(pixelsPerMeter) / 10000.0);
}

long ConvertLoEnglishToPixels(long value, unsigned long pixelsPerMeter) {
  // An inch is 2.54 cm, so 100 units at 4000 pixels per metre give 101.6, rounded to 102.
  return roundHalfUp(static_cast<double>(value) * 2.54 * static_cast<double>(pixelsPerMeter) / 10000.0);
}

int pixelsToLoMetric(long pixels, unsigned long pixelsPerMeter) {
  // An unset resolution yields 0 instead of a division by zero.
  if (pixelsPerMeter == 0) return 0;
  return static_cast<int>(roundHalfUp(static_cast<double>(pixels) * 10000.0 / static_cast<double>(pixelsPerMeter)));
}

int pixelsToLoEnglish(long pixels, unsigned long pixelsPerMeter) {
  if (pixelsPerMeter == 0) return 0;
  return static_cast<int>(
      roundHalfUp(static_cast<double>(pixels) * 10000.0 / (static_cast<double>(pixelsPerMeter) * 2.54)));
}

int designPixelsToLoMetricX(long pixels) { return pixelsToLoMetric(unscaled(pixels, 1), DesignBuild.pixelsPerMeter); }
int designPixelsToLoMetricY(long pixels) { return pixelsToLoMetric(unscaled(pixels, 0), DesignBuild.pixelsPerMeter); }
int designPixelsToLoEnglishX(long pixels) { return pixelsToLoEnglish(unscaled(pixels, 1), DesignBuild.pixelsPerMeter); }
int designPixelsToLoEnglishY(long pixels) { return pixelsToLoEnglish(unscaled(pixels, 0), DesignBuild.pixelsPerMeter); }
