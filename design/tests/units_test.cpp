// Lengths between design pixels and the units shown, and the library as its
// callers meet it: loaded by name with only its entries exported.
#include <set>
#include <string>
#include <gtest/gtest.h>
#include "design.h"
#include "exported_symbols.h"
#include "item.h"

namespace {
// Checks the unit conversions by tables of worked values, and then loads the library by name to
// compare its entries and exported symbols with a fixed list. A table row holds the function, a
// length, the resolution in pixels per metre and the expected result.
struct Conversion {
  long (*convert)(long, unsigned long);
  long value;
  unsigned long ppm;
  long expected;
};
}  // namespace

TEST(DesignUnits, ConversionsRoundHalvesUp) {
  const Conversion cases[] = {
      {ConvertLoMetricsToPixels, 1000, 2461, 246},   // 246.1
      {ConvertLoEnglishToPixels, 1000, 2461, 625},   // 625.094
      {ConvertLoMetricsToPixels, 0, 2461, 0},
      {ConvertLoMetricsToPixels, 20, 2500, 5},       // exactly 5
      {ConvertLoMetricsToPixels, 2, 2500, 1},        // 0.5 goes up
      {ConvertLoMetricsToPixels, -2, 2500, 0},       // -0.5 goes up too
      {ConvertLoEnglishToPixels, -1000, 2461, -625},
  };
  for (const auto& c : cases) EXPECT_EQ(c.convert(c.value, c.ppm), c.expected) << c.value << " at " << c.ppm;
  // The way back rounds too: 246 * 10000 / 2461 is 999.6, which gives 1000.
  EXPECT_EQ(pixelsToLoMetric(246, 2461), 1000);
  EXPECT_EQ(pixelsToLoEnglish(625, 2461), 1000);
  EXPECT_EQ(pixelsToLoMetric(10, 0), 0);   // no resolution: nothing to divide by
}

TEST(DesignUnits, DesignPixelsMeasureAtTheFixedResolution) {
  int scaling = KLVSystemInfo::isScalingEnabled();
  // Scaling is a setting of the whole process, so it is switched off for the fixed numbers and
  // restored at the end. They agree with 2461 pixels per metre: 100 pixels are 406.3 tenths of a
  // millimetre.
  KLVSystemInfo::enableScaling(0);
  EXPECT_EQ(designPixelsToLoEnglishX(100), 160);
  EXPECT_EQ(designPixelsToLoEnglishY(20), 32);
  EXPECT_EQ(designPixelsToLoMetricX(100), 406);
  EXPECT_EQ(designPixelsToLoMetricY(-30), -122);
  KLVSystemInfo::enableScaling(scaling);
}

TEST(DesignEntries, LoadedByNameWithOnlyItsEntriesExported) {
  KLVModule module(nullptr, nullptr, "KLVOOD01");
  ASSERT_EQ(module.load(), 0);
  // The names encode the parameter types, so changing a signature changes the name callers must
  // load.
  const std::set<std::string> entries = {"BrowseViews__FP9KLVModuleP10KLVItemDef7ItemCmd",
                                         "DesignView__FP9KLVModuleP10KLVItemDefUl", "ConvertLoMetricsToPixels__FlUl",
                                         "ConvertLoEnglishToPixels__FlUl"};
  for (const auto& name : entries) EXPECT_NE(module.entry(KLVString(name.c_str())), nullptr) << name;
  auto metric = KLVModule::as<long (*)(long, unsigned long)>(module.entry("ConvertLoMetricsToPixels__FlUl"));
  EXPECT_EQ(metric(1000, 2461), 246);
  module.unload();

  const std::set<std::string> exported = ExportedSymbols(KLV_LIBRARY_DIR "/libKLVOOD01.so");
  std::set<std::string> want = entries;
  want.insert("KLVResourceScript");
  // Comparing whole sets makes an additional export fail as well as a missing one.
  EXPECT_EQ(exported, want);
}
