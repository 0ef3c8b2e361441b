// The print window and printing a report over a view's search.
#include "klvprintwindow.h"

#include <memory>
#include <string>
#include "browse.h"
#include "function.h"
#include "ihelp.h"
#include "imenu.h"
#include "ireslib.h"
#include "item.h"
#include "klvbrowsehooks.h"
#include "klvdefs.h"
#include "klvhelpname.h"
#include "klvitemsearch.h"
#include "klvitemwindows.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "print.h"
#include "viewitem.h"

namespace {
constexpr unsigned int kPrintWindowBits = 0x21271;
constexpr unsigned long kLibraryMessage = 19010;
const char* const kReportLibrary = "KLVOOT01";
const char* const kReportEntryName = "PrintItemReport__FP9KLVModuleUlP10KLVPrinterP13KLVItemSearchUiP10KLVRecViewT6";

// The window that had the focus when Ctrl+P or Ctrl+R started.
unsigned long gPrintFocus = 0;

void LibraryMessage(KLVModule& module) {
  IString text = IResourceLibrary::user().loadString(kLibraryMessage);
  size_t at = text.indexOf("%s");
  if (at) text = text.subString(1, at - 1) + IString(module.libraryName) + text.subString(at + 2);
  KLVMsg::userMsg(text, KLVStyle::failure, module.ownerWindow);
}

KLVString ControlText(KLVControl* control) {
  KLVString text;
  if (auto* combo = dynamic_cast<KLVComboBox*>(control)) combo->getValue(text);
  else if (auto* field = dynamic_cast<KLVEntryField*>(control)) field->getValue(text);
  return text;
}

}  // namespace

int (*PrintItemReportBinder)(KLVModule& module, KLVPrintItemReportEntry& entry) = BindPrintItemReport;

int BindPrintItemReport(KLVModule& module, KLVPrintItemReportEntry& entry) {
  entry = nullptr;
  if (module.load() == 0) entry = KLVModule::as<KLVPrintItemReportEntry>(module.entry(kReportEntryName));
  if (entry) return 0;
  // A library without the entry is as good as none: nothing can be printed.
  module.unload();
  LibraryMessage(module);
  return RC_LIBRARY_NOT_LOADED;
}

KLVPrintWindow::KLVPrintWindow(IWindow* owner, KLVRec* rec, unsigned int windowOptions, KLVRecView* view)
    : KLVRecBrowse(IResourceId(PRINT_WINDOW_ID), IWindow::desktopWindow(), owner, ItemWindowRect(), ItemWindowStyle(),
                   "Print Dialog", rec, windowOptions | kPrintWindowBits | KLVBROWSE_PRINT_SET, PRINT_WINDOW_ID, view,
                   nullptr, nullptr) {
  jumpListHandler.startHandling(this, menuBar);
}

KLVPrintWindow::~KLVPrintWindow() { jumpListHandler.stopHandling(this); }

void KLVPrintWindow::print(bool toScreen) {
  const unsigned int options = toScreen ? (printOptions | KLVPRINT_TO_SCREEN) : (printOptions & ~KLVPRINT_TO_SCREEN);
  PrintReportFunction(nullptr, currentView(), reportNum, options, recType, parentView);
}

void KLVPrintWindow::showHelp() {
  IHelpWindow* help = ItemsHelpWindow();
  if (!help) return;
  if (!curRec || !curRec->recDef) {
    help->showHelp(IHelpWindow::general);
    return;
  }
  const KLVString& type = curRec->recDef->typeName;
  help->showPanel(IString(HelpPanelName(SameTextNoCase(type, "Business Listing") ? type : "Print Dialog Help")));
}

void KLVPrintWindow::focusThenPost(IWindow* button, unsigned long next) {
  if (!button) return;
  gPrintFocus = IWindow::focusWindowHandle();
  button->setFocus();
  postEvent(IEvent::command, IEventData(next), IEventData(0));
}

void KLVPrintWindow::afterFocus(IWindow* button, unsigned long next) {
  // The field being edited gave up the focus only when the button has it now.
  if (!button || !button->hasFocus()) return;
  IWindow* back = gPrintFocus ? IWindow::windowWithHandle(gPrintFocus) : nullptr;
  if (back && back->isVisible()) back->setFocus();
  postEvent(IEvent::command, IEventData(next), IEventData(0));
}

int KLVPrintWindow::command(ICommandEvent& event) {
  const unsigned long id = event.commandId() & 0xFFFF;
  IWindow* printButton = buttonBar ? buttonBar->print : nullptr;
  IWindow* screenButton = buttonBar ? buttonBar->printToScreen : nullptr;
  switch (id) {
    case KLVCMD_QUIT: dismiss(2); return 1;
    case KLVCMD_PRINT: print(false); return 1;
    case KLVCMD_PRINT_TO_SCREEN: print(true); return 1;
    case 1302:
    case 1404: showHelp(); return 1;
    case KLVCMD_ADVANCED: {
      KLVFunctionOptions options(setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0);
      options.executeFunction(currentView(), nullptr, nullptr);
      return 1;
    }
    case KLVCMD_CTRL_P: focusThenPost(printButton, KLVCMD_CTRL_P_DONE); return 1;
    case KLVCMD_CTRL_P_DONE: afterFocus(printButton, KLVCMD_PRINT); return 1;
    case KLVCMD_CTRL_R: focusThenPost(screenButton, KLVCMD_CTRL_R_DONE); return 1;
    case KLVCMD_CTRL_R_DONE: afterFocus(screenButton, KLVCMD_PRINT_TO_SCREEN); return 1;
    default: return KLVRecBrowse::command(event);
  }
}

int ShowPrintWindow(KLVModule*, KLVRec* rec, KLVBrowseHandler* handler, KLVRecView* view, unsigned int windowOptions,
                    unsigned long reportNum, unsigned long recType, unsigned int printOptions, KLVRecView* parentView,
                    int ownerIsParentView) {
  // A record the wrappers could not read: nothing to show.
  if (!rec) {
    delete handler;
    return 0;
  }
  auto* window = new KLVPrintWindow(ItemWindowOwner(parentView, ownerIsParentView), rec, windowOptions, view);
  window->reportNum = reportNum;
  window->recType = recType;
  window->printOptions = printOptions;
  window->parentView = parentView;
  if (handler) window->addHandler(handler);
  window->showItem(rec, nullptr);
  window->showModally();
  // The record stays the caller's.
  if (window->curRec) KLVRecPresenter::of(window->curRec).endBrowsing(window->curRec);
  window->curRec = nullptr;
  window->viewList.removeAllViews();
  delete window;
  return 0;
}

int ShowPrintWindow(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
                    KLVRecView* view, unsigned int windowOptions, unsigned long reportNum, unsigned long recType,
                    unsigned int printOptions, KLVRecView* parentView, int ownerIsParentView) {
  KLVRec* rec = def ? def->getItem(cmd, nullptr, search, 1, 1) : nullptr;
  ShowPrintWindow(module, rec, handler, view, windowOptions, reportNum, recType, printOptions, parentView,
                  ownerIsParentView);
  delete rec;
  return 0;
}

int ShowPrintWindow(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler,
                    KLVRecView* view, unsigned int windowOptions, unsigned long reportNum, unsigned long recType,
                    unsigned int printOptions, KLVRecView* parentView, int ownerIsParentView) {
  KLVRec* rec = def ? def->getItem(recNum, nullptr, 1, 1) : nullptr;
  ShowPrintWindow(module, rec, handler, view, windowOptions, reportNum, recType, printOptions, parentView,
                  ownerIsParentView);
  delete rec;
  return 0;
}

namespace {
// The record type of a stored report (0: any type, or no such report).
unsigned long ReportRecordType(unsigned long reportNum) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(REPORT_ITEM_TYPE, 0));
  std::unique_ptr<KLVItem> item(def && reportNum ? def->getItem(reportNum, nullptr, 0, 0) : nullptr);
  auto* report = dynamic_cast<AReportViewItem*>(item.get());
  return report ? static_cast<unsigned long>(report->recordType.value) : 0;
}
}  // namespace

int PrintReportFunction(IWindow* owner, KLVRecView* optionsView, unsigned long reportNum, unsigned int printOptions,
                        unsigned long recType, KLVRecView* parentView) {
  if (!owner) {
    if (pmassert(optionsView != nullptr)) return 0;
    owner = optionsView->browse ? static_cast<IWindow*>(optionsView->browse) : optionsView->viewWindow;
  }
  if ((printOptions & KLVPRINT_PARENT_DATA) && !(parentView && parentView->browse && parentView->curRec())) {
    // The report would stop the program on the missing record.
    KLVMsg::userMsg("There is no record shown to print.", KLVStyle::notice, owner);
    return 0;
  }
  // A caller that names no type (an icon saved before the report had its
  // type) prints the records of the report's own type, not every record.
  if (recType == 0) recType = ReportRecordType(reportNum);
  KLVProgram* program = KLVItemsProgram();
  KLVModule module(program, owner, kReportLibrary);
  KLVPrintItemReportEntry entry = nullptr;
  if (PrintItemReportBinder(module, entry) != 0 || !entry) return 0;
  KLVPrinter* printer = program ? program->getDefaultPrinter() : nullptr;
  // The device chosen in the window prints this job alone: the program's
  // printer, which the Reports icons use, stays as it is.
  std::unique_ptr<KLVPrinter> chosen;
  KLVItemSearch* search = nullptr;
  if (optionsView) {
    auto* view = dynamic_cast<AGeneralItemView*>(optionsView);
    if (KLVControl* device = view ? view->findSpecialControl(outputDeviceControlId) : nullptr) {
      KLVString queue = ControlText(device);
      if (!queue.isEmpty()) {
        chosen = std::make_unique<KLVPrinter>(queue.c_str(), nullptr, KLVPRT_TELL_USER);
        if (chosen->status == RC_PRINTER_CANCELLED || chosen->status == RC_NO_PRINT_QUEUE ||
            chosen->status == RC_PRINT_SERVER_DOWN) {
          module.unload();
          return 0;
        }
        printer = chosen.get();
      }
    }
    // The records the view asks for, in the report's own order: the same rows,
    // in the same order, as the report's icon prints without a window.
    auto make = BrowseHooks().makeSearchFromFindView;
    search = make ? make(optionsView, recType, false) : new KLVItemSearch(0, recType, "", nullptr, 0);
    if (auto* reports = dynamic_cast<KLVComboBox*>(view ? view->findSpecialControl(reportListControlId) : nullptr)) {
      unsigned long chosen = 0;
      reports->getValue(chosen);
      reportNum = chosen;
    }
  } else {
    search = new KLVItemSearch(0, recType, "", nullptr, 0);
  }
  // The report reads the search while it runs; it stays this call's.
  entry(&module, reportNum, printer, search, printOptions, optionsView, parentView);
  delete search;
  module.unload();
  return 0;
}
