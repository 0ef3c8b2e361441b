// Standard icons: each one is a new icon sub-record of a built-in folder.
#include "klvstandardicons.h"

#include "folder.h"
#include "function.h"
#include "klvuser.h"
#include "viewitem.h"

namespace {
// The folders' definition; null while the folders are not set up.
KLVItemDef* FolderDef() {
  // Callers take null as nothing to do: no icon is added and no folder made.
  if (!KLVRecDef::isItemDefSet(FOLDER_ITEM_TYPE)) return nullptr;
  return dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
}


// Does nothing when the folder cannot be loaded as a folder; the caller is not told.
void AddIcon(unsigned long folderNum, const KLVString& text, const KLVString& iconFile, int32_t bits,
             const KLVFunctionOptions& options) {
  KLVItemDef* def = FolderDef();
  if (!def) return;
  auto* folder = dynamic_cast<AFolder*>(def->getItem(folderNum, nullptr, 1, 0));
  if (!folder) return;
  if (AFolderSubItem* icon = folder->addFolderIcon(newItem, text, iconFile, bits, 0)) {
    icon->functionOptions = options;
    // The icon is saved first and the folder only if that worked; the user's folder is touched
    // only once both are stored.
    if (icon->save() == RC_OK && folder->save() == RC_OK)
      TouchUserFolderIcon(folderNum, static_cast<unsigned long>(icon->iconId.value), 1);
  }
  folder->unuse();
  delete folder;
}

// A new empty folder record: the one a data-folder icon opens.
unsigned long NewFolder() {
  KLVItemDef* def = FolderDef();
  KLVItem* folder = def ? def->getItem(newItem, nullptr, nullptr, 0, 1) : nullptr;
  if (!folder) return 0;
  unsigned long number = folder->save() == RC_OK ? folder->recNum : 0;
  folder->unuse();
  delete folder;
  return number;
}

// The item goes to the fourth place and the view to the fifth: type 9, item 120, view 0 gives
// (function, 9, 0, 120, 0, 0, 0, 0).
KLVFunctionOptions Options(int functionId, unsigned long itemType, unsigned long itemNum, unsigned long viewNum) {
  return KLVFunctionOptions(functionId, static_cast<int>(itemType), 0, static_cast<int>(itemNum),
                            static_cast<int>(viewNum), 0, 0, 0);
}
}  // namespace

// The report is tried before the view, so a record that is both counts as a report. rec->recNum
// goes into the icons' options, so it must already be the number in this database.
void AddStandardIcons(KLVItem* rec) {
  if (auto* def = dynamic_cast<AItemDefItem*>(rec)) {
    // A definition's record number is also the type number of its records, so it stands here as
    // the item type, with no item named.
    AddIcon(newItemFolderNum, def->name, "", FOLDER_ICON_TEMPLATE, Options(viewItemFunction, rec->recNum, 0, 0));
    // Each definition gets a folder record of its own for its data icon; when that cannot be saved
    // the icon is left out, as it would open item 0.
    if (unsigned long folder = NewFolder())
      AddIcon(dataFolderNum, def->name, def->iconFileName, 0, Options(viewItemFunction, FOLDER_ITEM_TYPE, folder, 0));
  } else if (auto* report = dynamic_cast<AReportViewItem*>(rec)) {
    AddIcon(designReportsFolderNum, report->name, "", 0, Options(designReportFunction, 0, rec->recNum, 0));
    AddIcon(reportsFolderNum, report->name, "", 0, Options(printReportFunction, 0, rec->recNum, 0));
  } else if (auto* view = dynamic_cast<AItemViewItem*>(rec)) {
    AddIcon(designFolderNum, view->name, view->iconFileName, 0,
            Options(designViewFunction, VIEW_ITEM_TYPE, 0, rec->recNum));
  }
}
