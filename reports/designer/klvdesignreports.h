// The report designer: the form designer's window, design view, surface and
// settings views built a second time into the reports library, over the
// "Report" records (record type 9). Entered through DesignReports and
// DesignReport only.
#pragma once
#include "klvdesignbrowse.h"
#include "klvmodule.h"

enum ItemCmd : int;

enum : unsigned long {
  REPORT_DESIGN_MENU_ID = 5268,
  REPORT_DESIGN_MSG_UNIT_MODE = 5252,
  REPORT_DESIGN_HELP_VIEW = 8000,
};

enum : unsigned int {
  REPORT_DESIGN_BROWSE_FLAGS = 0x249,   // button bar, client canvas
  REPORT_DESIGN_SINGLE_FLAGS = 0x279,   // the same, one report, closing after a save
};

// Opens the report designer modally on the report that cmd picks among all
// reports (5: a new one; 7: the last, or a new one). Always 0.
int DesignReports(KLVModule* module, ItemCmd cmd);
// Opens it on report record reportRecNum; the window closes after a save. Always 0.
int DesignReport(KLVModule* module, unsigned long reportRecNum);

// The report designer window as the entries make it (not shown): on rec,
// with the browse flags and the search; the caller runs and deletes it.
ADesignBrowse* NewReportDesignWindow(KLVModule* module, KLVRec* rec, unsigned int flags, KLVSearch* search);
