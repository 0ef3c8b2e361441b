// Storing icons in folder records, open or not: adding, updating and deleting
// one icon, and the icon's Find and Settings actions.
#include <memory>
#include "folder.h"
#include "klviconsettings.h"
#include "klvprog.h"
#include "klvuser.h"
#include "klvwindowentries.h"

namespace {

KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// The folder record as it is stored now: the window's own copy read afresh, or
// the record itself with the in-use lock.
AFolder* FolderAfresh(AFolderWindow* window, unsigned long folderNum) {
  if (window) return window->takeFolderAfresh();
  KLVItemDef* def = Def(FOLDER_ITEM_TYPE);
  if (pmassert(def != nullptr)) return nullptr;
  KLVItem* read = def->getItem(folderNum, nullptr, 1, 0);
  auto* folder = dynamic_cast<AFolder*>(read);
  if (!folder) {
    delete read;
    // Deleted meanwhile (a folder icon outlives its folder in another window).
    if (!FolderExists(folderNum)) TellFolderGone(nullptr);
  }
  return folder;
}

void TakeIdentity(AFolderIcon* icon, const AFolderSubItem* sub) {
  icon->iconId = sub->iconId.value;
  icon->arrayPos = static_cast<int32_t>(sub->recNum);
}

}  // namespace

int AddToFolder(AFolderWindow* window, unsigned long folderNum, AFolderIcon* icon, int update, int show,
                int newObject) {
  if (!window && show) window = AFolderWindow::getFolderWindowIfOpen(folderNum, nullptr);
  AFolder* folder = FolderAfresh(window, folderNum);
  if (!folder) return RC_RECORD_MISSING;
  AFolderSubItem* sub = update ? folder->findSubItemGivenIconId(static_cast<unsigned long>(icon->iconId),
                                                                static_cast<unsigned long>(icon->arrayPos))
                               : nullptr;
  const bool isNew = sub == nullptr;
  // A full folder refuses before a new folder record is made for the icon.
  if (isNew && folder->refuseWhenFull()) {
    folder->unuse();
    if (!window) delete folder;
    return RC_FAILED;
  }
  if (sub) {
    sub->text = KLVString(icon->iconText.std());
  } else {
    sub = dynamic_cast<AFolderSubItem*>(folder->icons.getItem(newItem, nullptr));
    if (sub) {
      FillFolderSubItem(sub, icon, IPoint(0, 0));
      sub->bits.value &= ~FOLDER_ICON_TEMPLATE;
      ApplyNewFolderRule(sub, icon);
    }
  }
  int rc = sub ? sub->save() : RC_FAILED;
  if (rc != RC_OK && isNew && sub) {
    // A full folder refused it with its message.
    delete sub;
    sub = nullptr;
  }
  if (sub && !newObject) TakeIdentity(icon, sub);
  folder->save();
  folder->unuse();
  if (sub && isNew) TouchUserFolderIcon(folder->recNum, static_cast<unsigned long>(sub->iconId.value), 1);
  if (window && show && sub && window->container) {
    if (newObject) {
      window->container->addIcon(sub);
    } else {
      icon->iconText = sub->text;
      icon->functionOptions = sub->functionOptions;
      icon->bits.value = sub->bits.value;
      icon->iconFile = sub->iconFile;
      icon->iconNum = sub->iconNum.value;
      TakeIdentity(icon, sub);
      if (window->container->positionOf(icon) < 0) {
        window->container->addObject(icon);
        window->container->setObjectIcon(icon, icon->image);
      } else {
        window->container->refreshObject(icon);
      }
      window->container->placeIcon(icon, sub->xPos.value, sub->yPos.value);
    }
  }
  if (!window) delete folder;
  return sub ? RC_OK : RC_FAILED;
}

int SaveUpdatedFolderIcon(AFolderWindow* window, AFolderIcon* icon) {
  if (pmassert(window != nullptr)) return RC_FAILED;
  AFolder* folder = window->takeFolderAfresh();
  if (!folder) return RC_RECORD_MISSING;
  AFolderSubItem* sub =
      folder->findSubItemGivenIconId(static_cast<unsigned long>(icon->iconId), static_cast<unsigned long>(icon->arrayPos));
  if (!sub) {
    folder->unuse();
    return RC_ICON_MISSING;
  }
  FillFolderSubItem(sub, icon, window->container->objectPosition(icon));
  ApplyNewFolderRule(sub, icon);
  sub->save();
  TakeIdentity(icon, sub);
  folder->save();
  folder->unuse();
  TouchUserFolderIcon(folder->recNum, static_cast<unsigned long>(icon->iconId), 1);
  return RC_OK;
}

int DeleteFolderIcon(AFolderWindow* window, AFolderIcon* icon, int deleteItem) {
  if (pmassert(window != nullptr)) return RC_FAILED;
  if (deleteItem) {
    KLVItemDef* def = Def(static_cast<unsigned long>(icon->functionOptions.itemType.value));
    std::unique_ptr<KLVItem> item(def ? def->getItem(static_cast<unsigned long>(icon->functionOptions.itemNum.value),
                                                     nullptr, 0, 0)
                                      : nullptr);
    if (!item) return RC_RECORD_MISSING;
    // A folder's windows go before it does: nothing shows a record that is gone.
    if (dynamic_cast<AFolder*>(item.get())) AFolderWindow::closeWindowsOfFolder(item->recNum);
    item->deleteAndSave();
  }
  // The icon goes from the window at once (a window opened from it forgets
  // it) and is freed once its sub-record is done with.
  IContainer::KeepObjects keep(*window->container);
  window->container->deleteObject(icon);
  AFolder* folder = window->takeFolderAfresh();
  AFolderSubItem* sub = folder ? folder->findSubItemGivenIconId(static_cast<unsigned long>(icon->iconId),
                                                                static_cast<unsigned long>(icon->arrayPos))
                               : nullptr;
  if (!sub) {
    if (folder) folder->unuse();
    return RC_ICON_MISSING;
  }
  sub->markDeleted();
  sub->KLVSubItem::save();
  folder->save();
  folder->unuse();
  DeleteUserFolderIcon(folder->recNum, static_cast<unsigned long>(icon->iconId), 1);
  return RC_OK;
}

int AFolderIcon::findItem(AFolderContainer* container, int fromTemplate) {
  KLVItemDef* def = Def(static_cast<unsigned long>(functionOptions.itemType.value));
  if (pmassert(def != nullptr)) return RC_RECORD_MISSING;
  std::unique_ptr<KLVItem> search(def->getItem(static_cast<unsigned long>(functionOptions.itemNum.value), nullptr, 0, 0));
  if (!search) return RC_RECORD_MISSING;
  auto find = ItemWindowEntries().findItem;
  if (!find) {
    KLVMsg::userMsg(14060ul, KLVStyle::notice, container ? container->frameWindow() : nullptr);
    return RC_NOTHING_TO_DO;
  }
  find(def->module, def, search->recNum, nullptr, nullptr, 0, fromTemplate, nullptr, 1, 0);
  return RC_OK;
}

int AFolderIcon::showSettings(AFolderContainer* container) {
  DoEntryWindow(0, new AFolderIconSettingsWindow(this, container));
  return RC_OK;
}
