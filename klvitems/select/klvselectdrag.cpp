// Drag and drop of records onto and out of item select lists.
#include "klvselectdrag.h"

#include <memory>
#include <string>

#include "folder.h"
#include "item.h"
#include "klvfolderdrag.h"
#include "select.h"

namespace {

KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// The decimal number before the first separator (the whole text without one);
// 0 for anything else.
int32_t LeadingRecNum(const std::string& text) {
  // Without a separator find gives npos and substr keeps the whole text, so a bare "123" gives 123
  // too.
  std::string digits = text.substr(0, text.find(kRecordDragSeparator));
  // Signs and blanks, which stoul would accept, are refused here, so "-5" and " 5" both give 0.
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  unsigned long value = std::stoul(digits);
  // 2147483647 passes; 2147483648 would not fit the signed result and becomes 0.
  return value > 0x7FFFFFFFul ? 0 : static_cast<int32_t>(value);
}

// Null when the number is not positive, the definition is missing or no record is found. The
// caller owns the result.
std::unique_ptr<KLVItem> LoadRecord(int32_t recNum) {
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
  return std::unique_ptr<KLVItem>(general && recNum > 0 ? general->getItem(static_cast<unsigned long>(recNum), nullptr, 0, 0)
                                                        : nullptr);
}

// The folder row at or above a row: the folder a drop there files into.
KLVSelectListObject* FolderRowAt(KLVItemSelectList* list, ICnrObj* over) {
  // The walk starts at the row itself, so a drop on a record row files into the folder above it.
  // Rows numbered 0 are passed over even if their type is folder, as no stored folder stands
  // behind them. A null start gives null, the top of the tree.
  for (ICnrObj* obj = over; obj; obj = list->parentObject(obj)) {
    auto* row = dynamic_cast<KLVSelectListObject*>(obj);
    if (row && row->recNum != 0 && row->itemType == static_cast<int>(FOLDER_ITEM_TYPE)) return row;
  }
  return nullptr;
}

int DropOnFolderTree(KLVItemSelectList* list, ICnrObj* over) {
  KLVItemDef* folderDef = Def(FOLDER_ITEM_TYPE);
  if (!folderDef) return 0;
  KLVSelectListObject* parentRow = FolderRowAt(list, over);
  // A folder deleted since the tree was loaded takes no new folder.
  if (parentRow && !FolderExists(parentRow->recNum)) {
    TellFolderGone(list->frameWindow());
    return 0;
  }
  std::unique_ptr<KLVItem> folder(folderDef->getItem(::newItem, nullptr, nullptr, 0, 0));
  // The save comes first because the row and the icon below both take the folder's record number.
  if (!folder || folder->save() != RC_OK) return 0;
  const KLVString name("New Folder");
  const unsigned long parentNum = parentRow ? parentRow->recNum : static_cast<unsigned long>(mainFolderNum);
  auto* row = new KLVSelectListObject(folder.get(), list, name);
  list->addObject(row, parentRow, false);
  AddChildFolderIcon(name, folder->recNum, parentNum);
  // The parent is opened before the cursor moves, since the new row would otherwise lie in a
  // collapsed branch.
  if (parentRow) list->expand(parentRow);
  list->setCursor(row);
  list->setSelected(row);
  list->editText();
  return 1;
}

// Returns 1 on every path: a drop counts as handled even if no link is made, and then no row is
// added.
int DropOnLinkList(KLVItemSelectList* list, int32_t recNum) {
  auto* owner = list->recordArray ? dynamic_cast<KLVItem*>(list->recordArray->parentRec) : nullptr;
  if (!owner || owner->addLink(static_cast<unsigned long>(recNum), 1, "", 0) != RC_OK) return 1;
  std::unique_ptr<KLVItem> rec = LoadRecord(recNum);
  if (!rec) return 1;
  // A list of type 0 groups its rows under type headings. A list of one type gets a row only for a
  // record of that type; any other record is linked without being shown.
  if (list->itemType == 0)
    list->addObject(new KLVSelectListObject(rec.get(), list), list->findLinkTypeHeading(rec->recDef), false);
  else if (rec->recType() == list->itemType)
    list->addObject(new KLVSelectListObject(rec.get(), list), nullptr, false);
  return 1;
}

}  // namespace

KLVSelectListDragItem::KLVSelectListDragItem(const IDMItem& dragged) : item(dragged) {
  if (item.type != kRecordDragType) return;
  carriesRecord = 1;
  recNum = LeadingRecNum(item.name.std());
}

// Record 12 of type 5 with the text Plans travels as 12, 5 and Plans, each followed by the
// separator. The number must stay first, as LeadingRecNum reads up to the first separator.
IDMItem KLVSelectListDragItem::sourceItem(KLVItemSelectList* list, KLVSelectListObject* row) {
  IDMItem out;
  out.type = kRecordDragType;
  std::string text = std::to_string(row->recNum);
  text += kRecordDragSeparator;
  text += std::to_string(row->itemType);
  text += kRecordDragSeparator;
  text += row->text.std();
  text += kRecordDragSeparator;
  out.name = IString(text);
  out.sourceContainer = list;
  out.sourceObject = row;
  return out;
}

// Looks at the number only and loads nothing; targetDrop loads the record before linking it.
unsigned KLVSelectListDragItem::supportedOperations() const {
  return carriesRecord && recNum > 0 ? (dmCopy | dmMove) : dmNone;
}

int KLVSelectListDragItem::targetDrop(KLVItemSelectList* list, ICnrObj* over) {
  if (!list || !carriesRecord) return 0;
  // A folder tree makes a new folder whatever record was dropped, also the
  // new-folder item of the Categorize window, which carries record 0.
  if (list->listKind == SELECT_KIND_CONTENTS) return DropOnFolderTree(list, over);
  // A link needs a record that exists.
  if (!supportedOperations() || !LoadRecord(recNum)) return 0;
  return DropOnLinkList(list, recNum);
}

std::vector<IDMItem> KLVSelectListProvider::sourceItems(IContainer* source, ICnrObj* obj) {
  auto* list = dynamic_cast<KLVItemSelectList*>(source);
  auto* row = dynamic_cast<KLVSelectListObject*>(obj);
  if (!list || !row || row->recNum == 0) return {};
  return {KLVSelectListDragItem::sourceItem(list, row)};
}

// The operations are intersected, so a single item of another type or with record 0 leaves none
// for the whole set.
unsigned KLVSelectListProvider::supportedOperations(const std::vector<IDMItem>& items) {
  unsigned operations = items.empty() ? dmNone : (dmCopy | dmMove);
  for (const IDMItem& item : items) operations &= KLVSelectListDragItem(item).supportedOperations();
  return operations;
}

// A folder tree judges by the first item and accepts record 0; the other lists need every item to
// name a record.
bool KLVSelectListProvider::allowsDrop(IContainer* target, const std::vector<IDMItem>& items) {
  auto* list = dynamic_cast<KLVItemSelectList*>(target);
  if (!list || items.empty()) return false;
  if (list->listKind == SELECT_KIND_CONTENTS) return KLVSelectListDragItem(items[0]).carriesRecord != 0;
  return supportedOperations(items) != dmNone;
}

bool KLVSelectListProvider::drop(IContainer* target, std::vector<IDMItem>& items, ICnrObj* over, const IPoint&,
                                 unsigned) {
  auto* list = dynamic_cast<KLVItemSelectList*>(target);
  if (!list) return false;
  int handled = 0;
  // The |= has no short circuit, so each item is dropped even after one was handled: three records
  // dropped on a folder tree ask for three new folders.
  for (const IDMItem& item : items) handled |= KLVSelectListDragItem(item).targetDrop(list, over);
  return handled != 0;
}
