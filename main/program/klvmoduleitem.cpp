// The Module item type and its record view.
#include "klvmoduleitem.h"
#include "controls.h"

// Binds the window's two entry fields. The last argument, 2 for module and 3 for function, matches
// the number that ConstructModuleItemDef gives the same text with setField, so the two places must
// change together.
int AModuleRecView::initControls(KLVViewWindow*) {
  initControlInfo(2);
  moduleField = bindEntry(1, 14322, 14321, FIELD_TYPE_STRING, 80, 2);
  functionField = bindEntry(2, 14324, 14323, FIELD_TYPE_STRING, 80, 3);
  focusFirst();
  return 0;
}

namespace {
KLVRecView* MakeModuleView(KLVModule* module, int viewId, KLVRecDef* def, int) {
  return new AModuleRecView(module, static_cast<unsigned long>(viewId), def);
}
}  // namespace

KLVItemDef* ConstructModuleItemDef(KLVModule* module, unsigned long type, KLVDb* db) {
  // The field addresses below point into this prototype, so it must live as long as the
  // definition.
  auto* proto = new AModuleItem;
  auto* def = new KLVItemDef(module, type, "item.db", proto, 3, 0, db, "", "Module", 1);
  def->setField(1, &proto->recordType, FIELD_TYPE_INT, 0, 0, 0, 0, "", 0);
  def->setField(2, &proto->module, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->function, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setView(MakeModuleView, module, static_cast<int>(MODULE_VIEW_ID));
  def->finishInit(0);
  return def;
}
