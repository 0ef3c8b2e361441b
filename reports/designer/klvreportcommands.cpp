// The report designer window's commands: the record browse window's own save
// (its hooks store positions and add a new report's icons), no navigation,
// and a copy that keeps the report as it is.
#include "klvreportbrowse.h"

#include "klvprog.h"

namespace {
constexpr unsigned long kCopyFailedMsg = 1137;
}  // namespace

int AReportDesignBrowse::command(ICommandEvent& event) {
  int rc = 0;
  if (paletteCommand(event, rc)) return rc;
  switch (event.commandId()) {
    case KLVCMD_FIRST:
    case KLVCMD_NEXT:
    case KLVCMD_PREVIOUS:
    case KLVCMD_LAST:
      // The window never moves to another report.
      return 1;
    default:
      return KLVRecBrowse::command(event);
  }
}

int AReportDesignBrowse::copyRec() {
  auto* report = dynamic_cast<AItemViewItem*>(curRec);
  if (!report) return 0;
  const int check = KLVRecPresenter::of(report).autoSave(report, this, KLVCMD_COPY, KLVRecPresenter::AUTOSAVE_ASK, 1);
  if (check != 0 && check != -11008) return check;
  // A save just made stored the design size and positions already.
  if (check != -11008) prepareRecordForSave(report);
  auto* copy = dynamic_cast<AItemViewItem*>(report->copyRec(1));
  if (!copy) {
    KLVMsg::userMsg(kCopyFailedMsg, KLVStyle::notice, this);
    if (initialFocusWindow) initialFocusWindow->setFocus();
    return 0;
  }
  curRec = copy;
  KLVRecPresenter::of(copy).displayRec(copy, this);
  // The design view of the original let go of it when the copy was shown.
  delete report;
  return 0;
}
