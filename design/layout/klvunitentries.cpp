// The unit conversions, exported by both designers' libraries under the
// names callers look up.
#include "klvunits.h"

#define KLV_EXPORT __attribute__((visibility("default")))

extern "C" {
KLV_EXPORT long ConvertLoMetricsToPixelsEntry(long, unsigned long) __asm__("ConvertLoMetricsToPixels__FlUl");
KLV_EXPORT long ConvertLoEnglishToPixelsEntry(long, unsigned long) __asm__("ConvertLoEnglishToPixels__FlUl");
}

long ConvertLoMetricsToPixelsEntry(long value, unsigned long pixelsPerMeter) {
  return ConvertLoMetricsToPixels(value, pixelsPerMeter);
}
long ConvertLoEnglishToPixelsEntry(long value, unsigned long pixelsPerMeter) {
  return ConvertLoEnglishToPixels(value, pixelsPerMeter);
}
