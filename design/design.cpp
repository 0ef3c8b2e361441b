#include "design.h"

#include "item.h"
#include "klvitemsearch.h"
#include "klvprog.h"

// The entries under the names callers look up; nothing else is exported.
#define KLV_EXPORT __attribute__((visibility("default")))

extern "C" {
KLV_EXPORT int BrowseViewsEntry(KLVModule*, KLVItemDef*, ItemCmd) __asm__("BrowseViews__FP9KLVModuleP10KLVItemDef7ItemCmd");
KLV_EXPORT int DesignViewEntry(KLVModule*, KLVItemDef*, unsigned long) __asm__("DesignView__FP9KLVModuleP10KLVItemDefUl");
KLV_EXPORT long ConvertLoMetricsToPixelsEntry(long, unsigned long) __asm__("ConvertLoMetricsToPixels__FlUl");
KLV_EXPORT long ConvertLoEnglishToPixelsEntry(long, unsigned long) __asm__("ConvertLoEnglishToPixels__FlUl");
}

int BrowseViewsEntry(KLVModule* module, KLVItemDef* viewDef, ItemCmd cmd) { return BrowseViews(module, viewDef, cmd); }
int DesignViewEntry(KLVModule* module, KLVItemDef* viewDef, unsigned long viewRecNum) {
  return DesignView(module, viewDef, viewRecNum);
}
long ConvertLoMetricsToPixelsEntry(long value, unsigned long pixelsPerMeter) {
  return ConvertLoMetricsToPixels(value, pixelsPerMeter);
}
long ConvertLoEnglishToPixelsEntry(long value, unsigned long pixelsPerMeter) {
  return ConvertLoEnglishToPixels(value, pixelsPerMeter);
}

namespace {
constexpr long kWidth = 600, kHeight = 400;

// The designer runs modally on the record; the window's view owns the record
// and deletes it with the window.
int RunDesigner(KLVModule* module, KLVItem* rec, unsigned int flags, KLVSearch* search) {
  if (!rec) return 0;
  ADesignBrowse* window = NewDesignWindow(module, rec, flags, search);
  window->showItem(window->curRec, nullptr);
  window->setFocus();
  window->showModally();
  delete window;
  return 0;
}
}  // namespace

ADesignBrowse* NewDesignWindow(KLVModule* module, KLVRec* rec, unsigned int flags, KLVSearch* search) {
  const ISize screen = IWindow::screenSize();
  const IRectangle rect(IPoint((screen.width() - kWidth) / 2, (screen.height() - kHeight) / 2), ISize(kWidth, kHeight));
  IFrameWindow::Style style = IFrameWindow::defaultStyle() | IFrameWindow::menuBar;
  // The rectangle is centred already: the window is not centred again.
  return new ADesignBrowse(module, IResourceId(DESIGN_FRAME_ID), nullptr, module ? module->ownerWindow : nullptr,
                           rect, style, "Design Views", rec, flags | KLVWIN_NO_CENTER, DESIGN_MENU_ID, nullptr,
                           search);
}

int BrowseViews(KLVModule* module, KLVItemDef* viewDef, ItemCmd cmd) {
  if (!viewDef) return 0;
  KLVItemSearch search(0, VIEW_ITEM_TYPE, "", nullptr, 0);
  KLVItem* rec = viewDef->getItem(cmd, nullptr, &search, 1, 0);
  return RunDesigner(module, rec, DESIGN_BROWSE_FLAGS, &search);
}

int DesignView(KLVModule* module, KLVItemDef* viewDef, unsigned long viewRecNum) {
  if (!viewDef) return 0;
  KLVItemSearch search(0, VIEW_ITEM_TYPE, "", nullptr, 0);
  KLVItem* rec = viewDef->getItem(viewRecNum, &search, 0, 1);
  return RunDesigner(module, rec, DESIGN_SINGLE_FLAGS, &search);
}
