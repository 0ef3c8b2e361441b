// Renaming the icon that opens a folder, open folder window or not.
#include <memory>
#include "folder.h"

// Changes the record as stored now: through the open window if there is one, else on a copy that
// own frees at return. The result is RC_ICON_MISSING when no sub-record opens the child folder.
int RenameFolderIcon(unsigned long childFolderNum, KLVString text, unsigned long folderNum) {
  AFolderWindow* window = AFolderWindow::getFolderWindowIfOpen(folderNum, nullptr);
  AFolder* folder = nullptr;
  std::unique_ptr<AFolder> own;
  if (window) {
    folder = window->takeFolderAfresh();
  } else if (auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0))) {
    own.reset(dynamic_cast<AFolder*>(def->getItem(folderNum, nullptr, 1, 0)));
    folder = own.get();
  }
  if (!folder) return RC_RECORD_MISSING;
  AFolderSubItem* sub = folder->findIconOpeningFolder(childFolderNum);
  if (!sub) {
    folder->unuse();
    return RC_ICON_MISSING;
  }
  sub->text = text;
  sub->save();
  folder->save();
  folder->unuse();
  // The window shows AFolderIcon objects, not sub-records, so without this the old name would stay
  // visible.
  if (window && window->container)
    if (AFolderIcon* icon = FindFolderIconGivenItemNum(window, childFolderNum)) {
      icon->iconText = IString(text.std());
      window->container->refreshObject(icon);
    }
  return RC_OK;
}
