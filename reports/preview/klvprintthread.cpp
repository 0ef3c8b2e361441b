/*
 * A paper job runs on a background thread while the calling thread shows a modal dialog, and the
 * two meet in the report's fields printing, aborted and progressWindow. The thread closes the
 * dialog by posting it the Cancel command, which means abort while printing is set and dismiss
 * once it is cleared. The wait pointer and the dialog also serve the preview, which prints on its
 * own thread.
 */
#include "klvprintthread.h"

#include <map>
#include <mutex>
#include "controls.h"
#include "iapp.h"
#include "ipointer.h"
#include "ireslib.h"
#include "iresid.h"
#include "klvbackground.h"
#include "klvitemreport.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {
constexpr unsigned long DIALOG_PRINTING = 19100;
constexpr unsigned long TEXT_PRINTING = 19101;
constexpr unsigned long CMD_CANCEL = 2;

}  // namespace

// Each on needs its off. Two nested pairs count 1, 2, 1, 0: the pointer is saved at the first step
// and restored at the last.
void ReportWaitPointer(bool on) {
  KLVProgram* p = KLVGetProgram();
  if (!p) return;
  if (on) {
    if (p->raiseWaitCount() == 1) {
      p->setSavedPointer(IPointer::current());
      IPointer::showWait();
    }
  } else if (p->lowerWaitCount() <= 0) {
    IPointer::restore(p->getSavedPointer());
  }
}

const IResourceLibrary& ReportResources(KLVModule* module) {
  if (!module || !module->isLoaded || module->libraryName.isEmpty()) return IResourceLibrary::user();
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<IResourceLibrary>> libraries;
  // The lock covers both look-up and creation. Entries are never removed, so the returned
  // reference stays valid; a library that failed to load also stays and is not tried again.
  std::lock_guard lock(mutex);
  auto& lib = libraries[module->libraryName.std()];
  if (!lib) lib = std::make_unique<IResourceLibrary>(module->libraryName);
  return lib->isLoaded() ? *lib : IResourceLibrary::user();
}

AReportPrintDialog::AReportPrintDialog(KLVModule* module, AItemReport* report, IWindow* owner)
    : KLVEntryWindow(IResourceId(DIALOG_PRINTING, ReportResources(module)),
                     owner ? owner : (module ? module->ownerWindow : nullptr), nullptr, 0, 0),
      report(report),
      text(new KLVLabelText(TEXT_PRINTING, this, 1)) {
  report->progressWindow = this;
}

AReportPrintDialog::~AReportPrintDialog() {
  IWindow* self = this;
  // Cleared only if it still names this dialog, so another dialog registered since then keeps its
  // place.
  report->progressWindow.compare_exchange_strong(self, nullptr);
}

int AReportPrintDialog::command(ICommandEvent& event) {
  if (event.commandId() != CMD_CANCEL) return KLVEntryWindow::command(event);
  if (report->printing) {
    // The dialog stays open after this; the thread's posted command closes it when the job has
    // ended.
    report->aborted = 1;
    text->setText("Aborting...");
  } else {
    dismiss(CMD_CANCEL);
  }
  return 1;
}

int ReportPrintThread(AItemReport* report) {
  report->printing = 1;
  const int rc = report->print(report->printer, report->jobTitle.c_str());
  IWindow* dialog = report->progressWindow;
  unsigned long handle = dialog ? dialog->handle() : 0;
  // printing must be cleared before the post, or the dialog would take the posted command as a
  // request to abort.
  report->printing = 0;
  if (handle) IWindow::postEvent(handle, IEvent::command, IEventData(static_cast<unsigned long>(CMD_CANCEL)), 0);
  return rc;
}

int PrintReportInThread(KLVModule* module, AItemReport* report, KLVPrinter* printer, const char* jobTitle) {
  KLVProgram* program = KLVGetProgram();
  IWindow* owner = module && module->ownerWindow ? module->ownerWindow : program ? program->getMainWindow() : nullptr;
  const KLVString reportName = report->reportItem ? report->reportItem->name : KLVString(jobTitle ? jobTitle : "");
  const int asked = printer->askOutputFile(reportName, owner);
  if (asked == RC_PRINTER_CANCELLED) return 0;
  ReportWaitPointer(true);
  report->printer = printer;
  printer->messageOwner = owner;
  report->jobTitle = jobTitle ? jobTitle : "";
  // Set before the thread starts, so that an early Cancel aborts the job instead of just closing
  // the dialog.
  report->printing = 1;
  report->aborted = 0;
  report->progressWindow = nullptr;
  // The dialog is the report's before the thread starts, so that a job that
  // ends at once still finds it to close.
  AReportPrintDialog* dialog = printer->screen ? nullptr : new AReportPrintDialog(module, report);
  // The thread writes this by reference, so it is declared outside the block whose end waits for
  // the thread.
  int rc = 0;
  {
    KLVBackgroundThread thread;
    thread.start([report, &rc] { rc = ReportPrintThread(report); });
    if (dialog) dialog->showModally();
    // The dialog stays until the thread has ended: it may still be told. The
    // thread object waits for the body as it goes, keeping messages going.
  }
  printer->messageOwner = nullptr;
  report->progressWindow = nullptr;
  delete dialog;
  ReportWaitPointer(false);
  // An aborted job is reported as not done even when print returned 0.
  if (asked == 1) printer->outputFileDone(rc == 0 && !report->aborted, owner);
  return 0;
}
