// The per-user layout of the folder windows: each user's entry for a folder
// holds the window's place and the places of its icons.
#include "klvprog.h"
#include "klvuser.h"

namespace {

// The folder last found and the position of its entry in the user's array.
struct {
  uint32_t folderRecNum = 0;
  int entryPos = 0;
} FolderCache;

bool IsLive(KLVRec* rec) { return rec && !(rec->flags & RECFLAG_DELETED); }

bool ValidFolderNum(unsigned long FolderRecNum) { return pmassertContinue(FolderRecNum != 0) == 0 && FolderRecNum != 0; }
bool ValidIconId(unsigned long IconId) { return pmassertContinue(IconId != 0) == 0 && IconId != 0; }

AUserFolderSubItem* FolderAt(KLVUserItem* user, int pos) {
  if (pos < 1 || pos > user->folders.numItems) return nullptr;
  auto* folder = dynamic_cast<AUserFolderSubItem*>(user->folders.item(pos));
  return IsLive(folder) ? folder : nullptr;
}

// A new entry, not yet in any array: it joins its array when it is saved.
template <class Entry>
Entry* NewEntry(KLVRecArray& array) {
  KLVRec* rec = array.getItem(newItem, nullptr);
  auto* entry = dynamic_cast<Entry*>(rec);
  if (!entry) delete rec;
  return entry;
}

// The user's entry for the folder, or a new unsaved one naming it (null when
// none can be made).
AUserFolderSubItem* FolderEntry(KLVUserItem* user, unsigned long folderRecNum) {
  if (AUserFolderSubItem* folder = FindUserFolder(user, folderRecNum)) return folder;
  auto* folder = NewEntry<AUserFolderSubItem>(user->folders);
  if (folder) folder->folderRecNum.value = static_cast<int32_t>(static_cast<uint32_t>(folderRecNum));
  return folder;
}

AUserIconSubItem* IconEntry(AUserFolderSubItem* folder, unsigned long iconId) {
  if (AUserIconSubItem* icon = FindUserFolderIcon(folder, iconId)) return icon;
  auto* icon = NewEntry<AUserIconSubItem>(folder->icons);
  if (icon) icon->iconId.value = static_cast<int32_t>(static_cast<uint32_t>(iconId));
  return icon;
}

// Saves an entry; one that is still new and could not join its array is deleted.
int SaveEntry(KLVRec* entry) {
  int rc = entry->save();
  if (rc != RC_OK && entry->recNum == 0) delete entry;
  return rc;
}

// Finds or makes the folder's and the icon's entries and saves both (the icon's
// first). 0, or 10012 when an entry cannot be made or joined to its array.
int StoreIcon(KLVUserItem* user, unsigned long folderRecNum, unsigned long iconId, bool setPos, int32_t x, int32_t y) {
  AUserFolderSubItem* folder = FolderEntry(user, folderRecNum);
  if (!folder) return RC_FAILED;
  const bool newFolder = folder->recNum == 0;
  AUserIconSubItem* icon = IconEntry(folder, iconId);
  if (!icon) {
    if (newFolder) delete folder;
    return RC_FAILED;
  }
  if (setPos) {
    icon->xPos.value = x;
    icon->yPos.value = y;
  }
  int rc = SaveEntry(icon);
  if (rc != RC_OK) {
    if (newFolder) delete folder;
    return rc;
  }
  return SaveEntry(folder);
}

}  // namespace

AUserFolderSubItem* FindUserFolder(KLVUserItem* user, unsigned long FolderRecNum) {
  if (!ValidFolderNum(FolderRecNum) || !user) return nullptr;
  const auto wanted = static_cast<uint32_t>(FolderRecNum);
  if (FolderCache.folderRecNum == wanted) {
    AUserFolderSubItem* folder = FolderAt(user, FolderCache.entryPos);
    if (folder && static_cast<uint32_t>(folder->folderRecNum.value) == wanted) return folder;
  }
  for (int pos = 1; pos <= user->folders.numItems; ++pos) {
    AUserFolderSubItem* folder = FolderAt(user, pos);
    if (folder && static_cast<uint32_t>(folder->folderRecNum.value) == wanted) {
      FolderCache.folderRecNum = wanted;
      FolderCache.entryPos = pos;
      return folder;
    }
  }
  return nullptr;
}

AUserIconSubItem* FindUserFolderIcon(AUserFolderSubItem* folder, unsigned long IconId) {
  if (!ValidIconId(IconId) || !folder) return nullptr;
  const auto wanted = static_cast<uint32_t>(IconId);
  KLVRecArray& icons = folder->icons;
  auto matches = [&](int pos) -> AUserIconSubItem* {
    auto* icon = dynamic_cast<AUserIconSubItem*>(icons.item(pos));
    return IsLive(icon) && static_cast<uint32_t>(icon->iconId.value) == wanted ? icon : nullptr;
  };
  // Icons are mostly entered in the order of their ids, so an icon's entry is
  // looked for first at or below the position equal to its id; an icon placed
  // before icons of smaller ids sits higher up and is found after that.
  const int start = wanted < static_cast<uint32_t>(icons.numItems) ? static_cast<int>(wanted) : icons.numItems;
  for (int pos = start; pos >= 1; --pos)
    if (AUserIconSubItem* icon = matches(pos)) return icon;
  for (int pos = start + 1; pos <= icons.numItems; ++pos)
    if (AUserIconSubItem* icon = matches(pos)) return icon;
  return nullptr;
}

int SetUserFolderWindowRect(KLVUserItem* user, unsigned long FolderRecNum, const IRectangle& rect) {
  if (!ValidFolderNum(FolderRecNum)) return RC_FAILED;
  if (!user) return RC_NOTHING_TO_DO;
  AUserFolderSubItem* folder = FolderEntry(user, FolderRecNum);
  if (!folder) return RC_FAILED;
  folder->xPos.value = static_cast<int32_t>(rect.left());
  folder->yPos.value = static_cast<int32_t>(rect.bottom());
  folder->width.value = static_cast<int32_t>(rect.right() - rect.left());
  folder->height.value = static_cast<int32_t>(rect.top() - rect.bottom());
  return SaveEntry(folder);
}

int SetUserFolderIconPos(KLVUserItem* user, unsigned long FolderRecNum, unsigned long IconId, int32_t x, int32_t y) {
  if (!ValidFolderNum(FolderRecNum) || !ValidIconId(IconId)) return RC_FAILED;
  if (!user) return RC_NOTHING_TO_DO;
  return StoreIcon(user, FolderRecNum, IconId, true, x, y);
}

IRectangle GetUserFolderWindowRect(KLVUserItem* user, unsigned long FolderRecNum) {
  AUserFolderSubItem* folder = FindUserFolder(user, FolderRecNum);
  if (!folder) return IRectangle();
  long x = folder->xPos.value, y = folder->yPos.value;
  return IRectangle(x, y, x + folder->width.value, y + folder->height.value);
}

void GetUserFolderIconPos(KLVUserItem* user, unsigned long FolderRecNum, unsigned long IconId, int32_t& x,
                          int32_t& y) {
  x = 0;
  y = 0;
  AUserIconSubItem* icon = FindUserFolderIcon(FindUserFolder(user, FolderRecNum), IconId);
  if (!icon) return;
  x = icon->xPos.value;
  y = icon->yPos.value;
}

int TouchUserFolderIcon(unsigned long FolderRecNum, unsigned long IconId, int saveUser) {
  if (!ValidFolderNum(FolderRecNum) || !ValidIconId(IconId)) return RC_FAILED;
  KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
  if (!user) return RC_NOTHING_TO_DO;
  int rc = StoreIcon(user, FolderRecNum, IconId, false, 0, 0);
  if (rc != RC_OK) return rc;
  return saveUser ? user->save() : RC_OK;
}

int DeleteUserFolderIcon(unsigned long FolderRecNum, unsigned long IconId, int saveUser) {
  if (!ValidFolderNum(FolderRecNum) || !ValidIconId(IconId)) return RC_FAILED;
  KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
  AUserFolderSubItem* folder = FindUserFolder(user, FolderRecNum);
  AUserIconSubItem* icon = FindUserFolderIcon(folder, IconId);
  if (!icon) return RC_NOTHING_TO_DO;
  // Dropped from the array when the user record is next written.
  icon->markDeleted();
  icon->save();
  folder->save();
  return saveUser ? user->save() : RC_OK;
}
