// The folder tree of select lists, its "Uncategorized" group, the type
// headings of link lists and bringing saved records back into a list.
#include <algorithm>
#include <memory>
#include <vector>

#include "folder.h"
#include "item.h"
#include "select.h"

namespace {

KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

constexpr unsigned int NEXT_DELETES_CURRENT = 0x2000000;

}  // namespace

int KLVItemSelectList::loadFolderTree(unsigned long type, unsigned long folderRecNum, const KLVString& name,
                                      KLVSelectListObject* parentRow, int root) {
  if (shouldStop() || folderRecNum == searchResultsFolderNum) return 0;
  // A folder that holds an icon of a folder above it would be entered for ever.
  if (std::find(folderPath_.begin(), folderPath_.end(), folderRecNum) != folderPath_.end()) return 0;
  auto* folderDef = dynamic_cast<KLVItemDef*>(recDef);
  if (!folderDef) folderDef = Def(FOLDER_ITEM_TYPE);
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
  if (!folderDef || !general) return 0;
  // A folder gone since its icon was filed is left out.
  std::unique_ptr<AFolder> folder(dynamic_cast<AFolder*>(folderDef->getItem(folderRecNum, nullptr, 0, 0)));
  if (!folder) return 0;
  folderPath_.push_back(folderRecNum);

  int result = 0;
  bool rowKept = false;
  KLVSelectListObject* folderRow = nullptr;
  auto makeFolderRow = [&] {
    folderRow = new KLVSelectListObject(folder.get(), this, name);
    addRow(folderRow, parentRow);
  };
  for (int i = 1; i <= folder->icons.numItems && !shouldStop(); ++i) {
    auto* icon = dynamic_cast<AFolderSubItem*>(folder->icons.item(i));
    if (!icon || (icon->flags & RECFLAG_DELETED)) continue;
    const KLVFunctionOptions& o = icon->functionOptions;
    if (static_cast<unsigned long>(o.itemType.value) == FOLDER_ITEM_TYPE) {
      if (!rowKept && !root) makeFolderRow();
      const int child = loadFolderTree(type, static_cast<unsigned long>(o.itemNum.value), icon->text, folderRow, 0);
      if (shouldStop()) break;
      if (child == 1) {
        result = 1;
        if (!root) rowKept = true;
      } else if (!rowKept && !root && folderRow) {
        removeRow(folderRow);
        folderRow = nullptr;
      }
      continue;
    }
    const int f = o.functionId.value;
    if ((f != 1 && f != 2) || o.itemNum.value == 0) continue;
    if (type != 0 && type != static_cast<unsigned long>(o.itemType.value)) continue;
    // A record gone since it was filed is left out.
    std::unique_ptr<KLVItem> rec(general->getItem(static_cast<unsigned long>(o.itemNum.value), nullptr, 0, 0));
    if (!rec) continue;
    result = 1;
    if (!rowKept && !root) {
      makeFolderRow();
      rowKept = true;
    }
    addRow(new KLVSelectListObject(rec.get(), this), folderRow);
  }
  if (type == FOLDER_ITEM_TYPE && !rowKept && !shouldStop()) {
    // Also the main folder's own row, after everything below it.
    addRow(new KLVSelectListObject(folder.get(), this, name), parentRow);
    result = 1;
  }
  folderPath_.pop_back();
  return result;
}

int KLVItemSelectList::loadUncategorizedItems() {
  auto* folderDef = dynamic_cast<KLVItemDef*>(recDef);
  if (!folderDef) folderDef = Def(FOLDER_ITEM_TYPE);
  if (!folderDef || !prototype) return 0;
  std::unique_ptr<KLVItem> unsaved(folderDef->getItem(::newItem, nullptr, nullptr, 0, 0));
  if (!unsaved) return 0;
  auto* heading = new KLVSelectListObject(unsaved.get(), this, "Uncategorized");
  addRow(heading, nullptr);
  unsigned long count = 0;
  KLVRec* rec = prototype->newRec(LOAD_FIRST, 0, nullptr, 0, getSearch(), 0);
  while (rec && !shouldStop()) {
    if (!showsRecord(rec->recNum)) {
      addRow(new KLVSelectListObject(rec, this), heading);
      if (++count > SELECT_UNCATEGORIZED_LIMIT) break;
    }
    rec = prototype->newRec(LOAD_NEXT, 0, rec, NEXT_DELETES_CURRENT, getSearch(), 0);
  }
  delete rec;
  return 0;
}

KLVSelectListObject* KLVItemSelectList::findLinkTypeHeading(KLVRecDef* def) {
  const int type = static_cast<int>(def->recType);
  KLVSelectListObject* found = nullptr;
  onWindow([&] {
    for (unsigned long i = 0; i < objectCount() && !found; ++i) {
      auto* row = dynamic_cast<KLVSelectListObject*>(objectAt(i));
      if (row && row->recNum == 0 && row->itemType == type) found = row;
    }
  });
  if (found) return found;
  auto* heading = new KLVSelectListObject(def->typeName, type, this);
  addRow(heading, nullptr);
  return heading;
}

KLVSelectListObject* KLVItemSelectList::findRow(unsigned long recNum) {
  std::vector<ICnrObj*> pending;
  for (unsigned long i = objectCount(); i-- > 0;) pending.push_back(objectAt(i));
  while (!pending.empty()) {
    ICnrObj* obj = pending.back();
    pending.pop_back();
    auto* row = dynamic_cast<KLVSelectListObject*>(obj);
    if (row && row->recNum == recNum) return row;
    for (unsigned long c = childCount(obj); c-- > 0;) pending.push_back(childAt(obj, c));
  }
  return nullptr;
}

int KLVItemSelectList::updateRecInContainer(KLVRec* rec) {
  // Lists of records found by a search keep to the container's own rules.
  if (!isTreeList()) return KLVRecContainer::updateRecInContainer(rec);
  // A day's rows are its events, made from the records they schedule: a saved
  // record moves, adds or drops rows other than its own, so the day is loaded
  // again as its date or person would load it.
  if (listKind == SELECT_KIND_DAY_EVENTS) {
    reload();
    return 0;
  }
  KLVSelectListObject* row = findRow(rec->recNum);
  const bool gone = (rec->flags & RECFLAG_DELETED) != 0;
  if (row && gone) {
    auto* parentRow = dynamic_cast<KLVSelectListObject*>(parentObject(row));
    deleteObject(row);
    if (parentRow && parentRow->recNum == 0 && !hasChildRows(parentRow)) deleteObject(parentRow);
  } else if (row) {
    row->setFromRecord(rec);
    refreshObject(row);
  } else if (!gone && listKind == SELECT_KIND_LINKS) {
    if (itemType == 0) addObject(new KLVSelectListObject(rec, this), findLinkTypeHeading(rec->recDef), false);
    else if (rec->recType() == itemType) addObject(new KLVSelectListObject(rec, this), nullptr, false);
  }
  refresh();
  return 0;
}
