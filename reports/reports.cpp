#include "reports.h"

#include "item.h"
#include "klvitemsearch.h"
#include "klvpreview.h"
#include "klvprintthread.h"
#include "klvprog.h"
#include "recedit.h"

#include <cstdio>
#include <string>

// The entries under the names callers look up; nothing else is exported.
#define KLV_EXPORT __attribute__((visibility("default")))

extern "C" {
KLV_EXPORT int InitReportsEntry(KLVModule*) __asm__("InitReports__FP9KLVModule");
KLV_EXPORT int FinishReportsEntry() __asm__("FinishReports__Fv");
KLV_EXPORT int PrintItemReportEntry(KLVModule*, unsigned long, KLVPrinter*, KLVItemSearch*, unsigned int, KLVRecView*,
                                    KLVRecView*)
    __asm__("PrintItemReport__FP9KLVModuleUlP10KLVPrinterP13KLVItemSearchUiP10KLVRecViewT6");
}

int InitReportsEntry(KLVModule* module) { return InitReports(module); }
int FinishReportsEntry() { return FinishReports(); }
int PrintItemReportEntry(KLVModule* module, unsigned long reportNum, KLVPrinter* printer, KLVItemSearch* search,
                         unsigned int flags, KLVRecView* optionsView, KLVRecView* dataView) {
  return PrintItemReport(module, reportNum, printer, search, flags, optionsView, dataView);
}

int InitReports(KLVModule*) { return 0; }
int FinishReports() { return 0; }

int FindIndexNumGivenRecNum(KLVDb* db, unsigned long indexRecNum) {
  if (!db || db->numIndexes == 0) return 0;
  // Record number 1 stands for the first index, whatever record that index has.
  if (indexRecNum == 1) return 1;
  for (unsigned int i = 1; i < db->numIndexes; ++i)
    if (auto* b = dynamic_cast<AIndexKeyBuilder*>(db->indexTags[i].indexObject); b && b->indexRecNum == indexRecNum)
      return static_cast<int>(i) + 1;
  return 0;
}

AReportViewItem* ReadReportRecord(unsigned long reportNum) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(REPORT_ITEM_TYPE, 0));
  KLVItem* item = nullptr;
  if (def) {
    // Pages must not change with the screen font: the stored coordinates.
    int scaling = KLVSystemInfo::isScalingEnabled();
    KLVSystemInfo::enableScaling(0);
    item = def->getItem(reportNum, nullptr, 0, 1);
    KLVSystemInfo::enableScaling(scaling);
  }
  auto* report = dynamic_cast<AReportViewItem*>(item);
  if (!report) {
    delete item;
    KLVMsg::userMsg(IString("Unable to read report #") + IString(static_cast<unsigned long>(reportNum)) + ".",
                    KLVStyle::notice, nullptr);
  }
  return report;
}

namespace {
// For one call the printer prints on the paper the report is made for, when
// its queue offers that paper; the form it had comes back afterwards.
class ReportPaperOnPrinter {
public:
  ReportPaperOnPrinter(KLVPrinter* printer, AReportViewItem* record) : printer_(printer) {
    if (!printer_) return;
    saved_ = printer_->formName;
    const IString paper = ReportPaper(record);
    const IPrintQueue* queue = printer_->selectedQueue();
    if (!paper.length() || !queue) return;
    for (const IString& form : IPrintQueues::forms(*queue))
      if (form == paper) {
        setForm(paper.std());
        return;
      }
  }
  ~ReportPaperOnPrinter() {
    if (printer_ && saved_ != printer_->formName) setForm(saved_);
  }
  ReportPaperOnPrinter(const ReportPaperOnPrinter&) = delete;
  ReportPaperOnPrinter& operator=(const ReportPaperOnPrinter&) = delete;

private:
  void setForm(const std::string& form) {
    std::snprintf(printer_->formName, sizeof printer_->formName, "%s", form.c_str());
    printer_->createDeviceContext(KLVPRT_INFO_CONTEXT);
  }
  KLVPrinter* printer_;
  std::string saved_;
};
}  // namespace

int PrintItemReport(KLVModule* module, unsigned long reportNum, KLVPrinter* printer, KLVItemSearch* search,
                    unsigned int flags, KLVRecView* optionsView, KLVRecView* dataView) {
  InitReports(module);
  AReportViewItem* record = ReadReportRecord(reportNum);
  if (!record) {
    FinishReports();
    return 0;
  }
  AItemReport* report;
  if (flags & REPORT_CURRENT_RECORD) {
    pmassert(dataView != nullptr);
    report = new AItemRecordReport(record);
    if (dataView && dataView->browse) report->currentRecord = dataView->curRec();
  } else {
    report = new AItemReport(record);
    report->search = search;
    unsigned long indexRecNum = static_cast<unsigned long>(record->indexRecNum.value);
    if (search && indexRecNum != 0 && search->recType == static_cast<unsigned long>(record->recordType.value)) {
      KLVDb* db = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0))->db;
      // An index that is not open leaves the search as its caller built it.
      if (int slot = FindIndexNumGivenRecNum(db, indexRecNum)) {
        search->indexNum = slot;
        search->setStartAndStopKeysForIndex(db);
      }
    }
  }
  report->printFlags = flags;
  report->setOptionsView(optionsView);
  report->dataView = dataView;

  ReportPaperOnPrinter paper(printer, record);
  if (flags & REPORT_PREVIEW) {
    report->jobTitle = "Item Report";
    auto* preview = new APrintPreviewWindow(module, 19121, report);
    // The preview shows the pages of the paper the report would print on.
    if (printer) {
      preview->screenPrinter->pageWidth = printer->pageWidth;
      preview->screenPrinter->pageHeight = printer->pageHeight;
    }
    preview->showModally();
    delete preview;
  } else {
    pmassert(printer != nullptr);
    // The job carries the report's name, so that it is known in the queue.
    const std::string title = record->name.isEmpty() ? std::string("Item Report") : record->name.std();
    if (printer) PrintReportInThread(module, report, printer, title.c_str());
  }
  delete report;
  FinishReports();
  return 0;
}
