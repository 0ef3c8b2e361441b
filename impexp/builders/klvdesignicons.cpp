// The design tools' icons in the maintenance folders.
#include <memory>
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvprog.h"

namespace {
struct DesignIcon {
  const char* text;
  int builtInIcon;
  // These go unchanged to setFunctionOptions, in this order. What itemNum refers to depends on the
  // function; for viewItemFunction with the folder type it is the number of the folder to open.
  int functionId, itemType, command, itemNum;
};

// Loads the folder record and adds the icons to it. A missing definition gives a null record, and
// the cast of null stays null, so the test on folder has to come before rec is used. The
// unique_ptr owns the record and folder only points into it.
void AddIcons(unsigned long folderNum, const char* folderName, std::initializer_list<DesignIcon> icons) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  std::unique_ptr<KLVItem> rec(def ? def->getItem(folderNum, nullptr, 0, 0) : nullptr);
  auto* folder = dynamic_cast<AFolder*>(rec.get());
  if (!folder || rec->recType() != FOLDER_ITEM_TYPE) {
    KLVMsg::userMsg(KLVString("The ") + folderName + " folder was not found.  It will not be updated with new the icons.",
                    KLVStyle::failure, nullptr);
    return;
  }
  for (const DesignIcon& i : icons)
    if (AFolderSubItem* icon = folder->addFolderIcon(newItem, i.text, "", 0, i.builtInIcon))
      icon->setFunctionOptions(i.functionId, i.itemType, i.command, i.itemNum, 0, 0, 0, 0);
  // One save after the loop writes the new icons together.
  folder->save();
}
}  // namespace

// The folders are handled independently: if one is not found, the user gets a message, the other
// is still updated and the result is still 0.
int AddDesignIconsToMaintenance() {
  AddIcons(maintenanceFolderNum, "Maintenance",
           {{"Design Views", DesignIconNum, viewItemFunction, FOLDER_ITEM_TYPE, 0, designFolderNum},
            {"Design Reports", 0, viewItemFunction, FOLDER_ITEM_TYPE, 0, designReportsFolderNum}});
  AddIcons(advancedMaintFolderNum, "Advanced Maintenance",
           {{"Browse Item Definitions (Design Mode)", 0, browseDefinitionsInDesignModeFunction, 0, 0, 0},
            {"Browse Views (Design Mode)", DesignIconNum, browseViewsFunction, 0, lastOrNewItem, 0}});
  return 0;
}
