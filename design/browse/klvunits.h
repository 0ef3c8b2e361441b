// Lengths on the design surface: design pixels and the units shown to the
// user (tenths of a millimetre, hundredths of an inch). The designer measures
// at a fixed resolution whatever the screen's, so a view looks the same size
// in its rulers on every display.
#pragma once

// Unit modes: what the rulers and the status line show.
enum : int {
  DESIGN_UNITS_LOMETRIC = 12,   // tenths of a millimetre, shown in centimetres
  DESIGN_UNITS_LOENGLISH = 20,  // hundredths of an inch, shown in inches
};

// Each rounds to the nearest integer, halves going up.
long ConvertLoMetricsToPixels(long value, unsigned long pixelsPerMeter);
long ConvertLoEnglishToPixels(long value, unsigned long pixelsPerMeter);
int pixelsToLoMetric(long pixels, unsigned long pixelsPerMeter);
int pixelsToLoEnglish(long pixels, unsigned long pixelsPerMeter);

// Screen pixels (display scaling removed) to units at the designer's resolution.
int designPixelsToLoMetricX(long pixels);
int designPixelsToLoMetricY(long pixels);
int designPixelsToLoEnglishX(long pixels);
int designPixelsToLoEnglishY(long pixels);
