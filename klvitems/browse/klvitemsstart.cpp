// Start-up of the items library.
#include "browse.h"
#include "item.h"
#include "klvfindwindow.h"
#include "klvitemwindows.h"
#include "select.h"
#include "viewitem.h"

// The loader pointers and the program with its module are set before the three Init calls run; the
// result is always 0.
int KLVItemsInit(KLVProgram* program, KLVModule* module) {
  KLVRecDef::loadItemDefFPtr = LoadItemDef;
  KLVRecView::loadItemViewFPtr = LoadItemView;
  KLVItemsSetProgram(program, module);
  KLVFindInit();
  KLVItemWindowsInit();
  KLVSelectInit();
  return 0;
}
