// Start-up of the select lists: item views make them for control type 16, and
// the item windows' entry for a handler that keeps a view's list in step.
#include "browse.h"
#include "controls.h"
#include "item.h"
#include "klvwindowentries.h"
#include "select.h"
#include "viewitem.h"

namespace {

KLVControl* MakeSelectList(AGeneralItemView*, AControlDefSubItem* def, unsigned long id, const IRectangle& rect,
                           KLVViewWindow* window) {
  return new KLVItemSelectList(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0), id, window, rect,
                               static_cast<unsigned int>(def->options.value),
                               static_cast<unsigned long>(def->additionalInfo1.value),
                               static_cast<unsigned int>(def->specialControlId.value), &def->columns,
                               static_cast<unsigned long>(def->additionalInfo2.value));
}

KLVBrowseHandler* HandlerForFirstList(KLVRecView* view) {
  auto* general = dynamic_cast<AGeneralItemView*>(view);
  auto* list = general ? dynamic_cast<KLVItemSelectList*>(
                             general->findFirstControlGivenType(CONTROL_TYPE_ITEM_SELECTLIST, 0))
                       : nullptr;
  return list ? new KLVRecContainerBrowseHandler(list) : nullptr;
}

}  // namespace

void KLVSelectTiesInit();

int KLVSelectInit() {
  SelectListFactoryFPtr = MakeSelectList;
  KLVSelectTiesInit();
  ItemWindowEntries().selectListHandler = HandlerForFirstList;
  return 0;
}
