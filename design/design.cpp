/*
 * Opens the form designer for callers that look its functions up by name. Both entries fetch a
 * view record, one by a command and one by its number, and pass it on to be shown in a modal
 * window.
 */
#include "design.h"

#include "item.h"
#include "klvdesignwindow.h"
#include "klvitemsearch.h"
#include "klvprog.h"

// The entries under the names callers look up; nothing else is exported.
#define KLV_EXPORT __attribute__((visibility("default")))

extern "C" {
// The asm labels fix the symbol names that callers look up, whatever the functions are called
// here.
KLV_EXPORT int BrowseViewsEntry(KLVModule*, KLVItemDef*, ItemCmd) __asm__("BrowseViews__FP9KLVModuleP10KLVItemDef7ItemCmd");
KLV_EXPORT int DesignViewEntry(KLVModule*, KLVItemDef*, unsigned long) __asm__("DesignView__FP9KLVModuleP10KLVItemDefUl");
}

int BrowseViewsEntry(KLVModule* module, KLVItemDef* viewDef, ItemCmd cmd) { return BrowseViews(module, viewDef, cmd); }
int DesignViewEntry(KLVModule* module, KLVItemDef* viewDef, unsigned long viewRecNum) {
  return DesignView(module, viewDef, viewRecNum);
}

namespace {
// Without a record no window is made, and the answer is the same 0.
int RunDesigner(KLVModule* module, KLVItem* rec, unsigned int flags, KLVSearch* search) {
  return rec ? RunDesignWindow(NewDesignWindow(module, rec, flags, search)) : 0;
}
}  // namespace

ADesignBrowse* NewDesignWindow(KLVModule* module, KLVRec* rec, unsigned int flags, KLVSearch* search) {
  return MakeDesignWindow(module, rec, flags, search, "Design Views", DESIGN_MENU_ID);
}

int BrowseViews(KLVModule* module, KLVItemDef* viewDef, ItemCmd cmd) {
  if (!viewDef) return 0;
  // The search can live on the stack because the window that uses it is deleted before RunDesigner
  // returns.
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
