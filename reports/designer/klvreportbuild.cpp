// What sets the report designer apart from the form designer that shares its
// sources: reports measure 3691 design pixels to the metre, take units code
// 5252, show help panel 8000, hold only texts, display fields and section
// boxes, and show their texts where the printer draws them.
#include "klvdesignreports.h"
#include "klvitemreport.h"
#include "klvreportbrowse.h"
#include "klvsectioncheck.h"
#include "klvtypes.h"

namespace {
// A group box on a report stands for a section; a definition of any other
// type (a script may write one) gets no window.
int ReportControlType(int controlType) {
  switch (controlType) {
    case CONTROL_TYPE_TEXT:
    case CONTROL_TYPE_DISPLAY_FIELD:
    case CONTROL_TYPE_SECTIONBOX: return controlType;
    case CONTROL_TYPE_GROUPBOX: return CONTROL_TYPE_SECTIONBOX;
    default: return 0;
  }
}

// A display field prints its lines down from its upper edge when it wraps (an
// address text always does); every other text prints one line on its lower edge.
bool PrintedFromTop(int controlType, int options, int specialControlId) {
  return controlType == CONTROL_TYPE_DISPLAY_FIELD && ((options & 2) != 0 || specialControlId == addressTextControlId);
}
}  // namespace

const ADesignBuild DesignBuild = {
    "KLVOOT01", 3691, REPORT_DESIGN_MSG_UNIT_MODE, REPORT_DESIGN_HELP_VIEW, 0, 280, false, ReportControlType,
    PrintedFromTop, TellControlsOutsideSections, NewDesignBrowse<AReportDesignBrowse>,
};
