// Record look-up by name.
#include "klvrecedit.h"

#include <memory>
#include "function.h"
#include "item.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "viewitem.h"

// Definitions already loaded are asked first and the stored records only if that finds nothing;
// views and reports go straight to the stored records.
unsigned long FindRecNum(KLVString name, int recType, int mode) {
  // Mode 3 becomes 0 so that the one test after the search covers both silent modes.
  if (mode == 3) mode = 0;
  unsigned long found = 0;
  if (recType == ITEMDEF_ITEM_TYPE) found = KLVRecDef::getDefTypeIfSet(name);
  // FindRecNumGivenName refuses any other type with its own report.
  if (!found && (recType == ITEMDEF_ITEM_TYPE || recType == VIEW_ITEM_TYPE || recType == REPORT_ITEM_TYPE))
    found = FindRecNumGivenName(static_cast<unsigned long>(recType), name, 1);
  if (found || mode == 0) return found;
  // Numbers past the required records have no symbol.
  KLVString type = recType > 0 && recType <= 56
                       ? KLVFunctionOptions::getRequiredItemName(static_cast<unsigned long>(recType), 1)
                       : KLVString(IString(recType));
  KLVMsg::userMsg(KLVString("Error in FindRecNum when attempting to find the record# for '") + name + "' (type " +
                      type + ") . This change will not be made.",
                  KLVStyle::failure, nullptr);
  return 0;
}

// A record number alone proves little, since it may hold another kind of record, so type,
// definition and name must all match.
bool IsNamedViewOf(int32_t viewNum, int32_t def, const char* name) {
  auto* views = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(VIEW_ITEM_TYPE, 0));
  if (!views || viewNum <= 0) return false;
  std::unique_ptr<KLVItem> rec(views->getItem(static_cast<unsigned long>(viewNum), nullptr, 0, 0));
  // A missing record gives a null view here, and the test of view comes first below, so rec is not
  // used when it is null.
  auto* view = dynamic_cast<AItemViewItem*>(rec.get());
  return view && rec->recType() == VIEW_ITEM_TYPE && view->recDefNum.value == def &&
         IText::compareNoCase(view->name.std(), name) == 0;
}
