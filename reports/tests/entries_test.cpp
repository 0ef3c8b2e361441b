// The plug-in as callers meet it: loaded by name, its entries found by their
// mangled names, nothing else exported.
#include <set>
#include <string>
#include <gtest/gtest.h>
#include "exported_symbols.h"
#include "klvmodule.h"
#include "reports.h"

TEST(ReportEntries, LoadedByNameWithOnlyItsEntriesExported) {
  KLVModule module(nullptr, nullptr, "KLVOOT01");
  ASSERT_EQ(module.load(), 0);
  for (const char* name : {"InitReports__FP9KLVModule", "FinishReports__Fv",
                           "PrintItemReport__FP9KLVModuleUlP10KLVPrinterP13KLVItemSearchUiP10KLVRecViewT6",
                           "DesignReports__FP9KLVModule7ItemCmd", "DesignReport__FP9KLVModuleUl"})
    EXPECT_NE(module.entry(name), nullptr) << name;
  EXPECT_EQ(module.entry("PrintItemReport"), nullptr);
  EXPECT_EQ(module.entry(KLVString("InitReports__FP9KLVModule"))(&module), 0);
  module.unload();

  // The defined dynamic symbols of the library: its entries and the resource
  // script through which its dialogs are found.
  const std::set<std::string> exported = ExportedSymbols(KLV_LIBRARY_DIR "/libKLVOOT01.so");
  std::set<std::string> want = {"InitReports__FP9KLVModule", "FinishReports__Fv",
                                "PrintItemReport__FP9KLVModuleUlP10KLVPrinterP13KLVItemSearchUiP10KLVRecViewT6",
                                "DesignReports__FP9KLVModule7ItemCmd", "DesignReport__FP9KLVModuleUl",
                                "ConvertLoMetricsToPixels__FlUl", "ConvertLoEnglishToPixels__FlUl",
                                "KLVResourceScript"};
  EXPECT_EQ(exported, want);
}
