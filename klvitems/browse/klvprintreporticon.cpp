// The Print Report function as its settings give it: the panel's "Printer"
// (stored 1) prints at once, its "Screen" (stored 2) previews. An icon with
// neither, as Design Reports and the standard icons make them, opens the print
// window of the report's item type so that the user chooses the device.
#include <memory>
#include "folder.h"
#include "klvprintreporticon.h"
#include "klvprintwindow.h"
#include "klvspecialfields.h"
#include "klvwindowentries.h"
#include "viewitem.h"

namespace {

constexpr int printReportToPrinter = 1, printReportToScreen = 2;

KLVItemDef* DefOf(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// The item type the report prints: the function's, else the report's own.
unsigned long PrintedType(unsigned long reportNum, unsigned long itemType) {
  if (itemType) return itemType;
  KLVItemDef* reports = DefOf(REPORT_ITEM_TYPE);
  std::unique_ptr<KLVItem> report(reports ? reports->getItem(reportNum, nullptr, 0, 0) : nullptr);
  auto* printed = dynamic_cast<AReportViewItem*>(report.get());
  return printed ? static_cast<unsigned long>(printed->recordType.value) : 0;
}

// Whether the definition's default view lets the user choose the device and
// keeps the report given (no report list of its own).
bool ChoosesDeviceOnly(KLVItemDef* def) {
  KLVItemDef* views = DefOf(VIEW_ITEM_TYPE);
  if (!def || !views || !def->defaultView) return false;
  std::unique_ptr<KLVItem> rec(views->getItem(def->defaultView, nullptr, 0, 0));
  auto* view = dynamic_cast<AItemViewItem*>(rec.get());
  if (!view) return false;
  bool device = false;
  for (int i = 1; i <= view->controls.numItems; ++i) {
    auto* c = dynamic_cast<AControlDefSubItem*>(view->controls.item(i));
    if (!c) continue;
    if (c->specialControlId.value == reportListControlId) return false;
    if (c->specialControlId.value == outputDeviceControlId) device = true;
  }
  return device;
}

}  // namespace

KLVItemDef* PrintWindowForType(unsigned long printedType) {
  if (!printedType) return nullptr;
  KLVItemDef* folders = DefOf(FOLDER_ITEM_TYPE);
  std::unique_ptr<KLVItem> rec(folders ? folders->getItem(reportsFolderNum, nullptr, 0, 0) : nullptr);
  auto* folder = dynamic_cast<AFolder*>(rec.get());
  for (int i = 1; folder && i <= folder->icons.numItems; ++i) {
    auto* icon = dynamic_cast<AFolderSubItem*>(folder->icons.item(i));
    if (!icon) continue;
    const KLVFunctionOptions& o = icon->functionOptions;
    if (o.functionId.value != showPrintWindowFunction ||
        static_cast<unsigned long>(o.additionalInfo2.value) != printedType)
      continue;
    KLVItemDef* def = DefOf(static_cast<unsigned long>(o.itemType.value));
    if (ChoosesDeviceOnly(def)) return def;
  }
  return nullptr;
}

void PrintReportAsSet(IWindow* owner, KLVRecView* view, unsigned long reportNum, int option, unsigned long itemType,
                      bool fromIcon) {
  KLVItemWindowEntries& w = ItemWindowEntries();
  if (option == printReportToPrinter || option == printReportToScreen || !fromIcon) {
    unsigned int flags = option == printReportToScreen ? KLVPRINT_TO_SCREEN
                         : option == printReportToPrinter ? 0u
                                                          : static_cast<unsigned int>(option);
    w.printReport(owner, view, reportNum, flags, itemType, view);
    return;
  }
  const unsigned long printedType = PrintedType(reportNum, itemType);
  KLVItemDef* printDef = w.showPrintWindow ? PrintWindowForType(printedType) : nullptr;
  std::unique_ptr<KLVItem> rec(printDef ? printDef->getItem(0ul, nullptr, 0, 0) : nullptr);
  if (!rec) {
    // No print window serves the type: the preview, from which nothing
    // reaches a printer unasked.
    w.printReport(owner, view, reportNum, KLVPRINT_TO_SCREEN, itemType, view);
    return;
  }
  w.showPrintWindow(printDef->module, rec.get(), nullptr, nullptr, 0, reportNum, printedType, 0, view, 1);
}
