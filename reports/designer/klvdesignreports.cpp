/*
 * Runs the report designer on one report and returns once its window is done. Both entries share
 * one runner and differ in the browse flags and in the function that fetches the record, by
 * command or by record number. When no record comes back, no window opens and the result is still
 * 0.
 */
#include "klvdesignreports.h"

#include "item.h"
#include "klvdesignwindow.h"
#include "klvitemsearch.h"
#include "reports.h"

// The entries under the names callers look up; nothing else is exported.
#define KLV_EXPORT __attribute__((visibility("default")))

extern "C" {
// These declarations carry the symbol name and visibility for the definitions below, so they must
// come first.
KLV_EXPORT int DesignReportsEntry(KLVModule*, ItemCmd) __asm__("DesignReports__FP9KLVModule7ItemCmd");
KLV_EXPORT int DesignReportEntry(KLVModule*, unsigned long) __asm__("DesignReport__FP9KLVModuleUl");
}

int DesignReportsEntry(KLVModule* module, ItemCmd cmd) { return DesignReports(module, cmd); }
int DesignReportEntry(KLVModule* module, unsigned long reportRecNum) { return DesignReport(module, reportRecNum); }

namespace {
// The window runs between InitReports and FinishReports, while the search lives.
template <typename GetReport>
int RunReportDesigner(KLVModule* module, unsigned int flags, GetReport getReport) {
  InitReports(module);
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(REPORT_ITEM_TYPE, 0));
  KLVItemSearch search(0, REPORT_ITEM_TYPE, "", nullptr, 0);
  // The window gets the address of the local search, so it has to finish before this function
  // returns. Without a definition getReport is not called.
  if (KLVItem* rec = def ? getReport(def, search) : nullptr)
    RunDesignWindow(NewReportDesignWindow(module, rec, flags, &search));
  // Reached with or without a report, so each InitReports gets its counterpart.
  FinishReports();
  return 0;
}
}  // namespace

ADesignBrowse* NewReportDesignWindow(KLVModule* module, KLVRec* rec, unsigned int flags, KLVSearch* search) {
  return MakeDesignWindow(module, rec, flags, search, "Design Reports", REPORT_DESIGN_MENU_ID);
}

int DesignReports(KLVModule* module, ItemCmd cmd) {
  return RunReportDesigner(module, REPORT_DESIGN_BROWSE_FLAGS, [cmd](KLVItemDef* def, KLVItemSearch& search) {
    return def->getItem(cmd, nullptr, &search, 1, 0);
  });
}

int DesignReport(KLVModule* module, unsigned long reportRecNum) {
  return RunReportDesigner(module, REPORT_DESIGN_SINGLE_FLAGS, [reportRecNum](KLVItemDef* def, KLVItemSearch& search) {
    return def->getItem(reportRecNum, &search, 0, 1);
  });
}
