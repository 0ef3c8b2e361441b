/*
 * Turns a drag of folder icons or records into icons of a folder. The provider wraps a dragged
 * icon as an item that carries its type, name text and object pointers, and on the target side
 * builds an AFolderIconDragItem from it again. That object finds either the live icon or just a
 * record number in the text, which decides the operations offered and the path targetDrop takes. A
 * move is a copy followed by deletion of the source icon, except within one container, where the
 * icon only changes place.
 */
#include "klvfolderdrag.h"
#include <cstdlib>
#include <memory>
#include <string>
#include "klvprog.h"

namespace {

AFolderWindow* WindowOf(AFolderContainer* container) {
  return container ? dynamic_cast<AFolderWindow*>(container->frameWindow()) : nullptr;
}

// The decimal number in front of the first separator (the whole text without one).
int32_t LeadingNumber(const std::string& text, size_t& end) {
  // Without a separator, end is npos and substr takes the whole text.
  end = text.find(kRecordDragSeparator);
  std::string digits = text.substr(0, end);
  // Empty text, signs, blanks and more than ten digits give 0, which callers take as no record.
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
  // Ten digits can exceed a signed 32-bit number: 2147483647 passes, 2147483648 gives 0.
  return value > 0x7FFFFFFFul ? 0 : static_cast<int32_t>(value);
}

// The fields of a dragged record's name text.
std::string Field(const std::string& text, int n) {
  // Fields count from 0, so n = 1 starts after the first separator. A missing field comes back
  // empty, and the last one runs to the end of the text.
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = text.find(kRecordDragSeparator, at);
    if (at == std::string::npos) return {};
    ++at;
  }
  return text.substr(at, text.find(kRecordDragSeparator, at) - at);
}

// A folder icon with item number 0 names no folder yet, so a drop on it is placed in the window
// instead.
bool OpensFolder(const AFolderIcon* icon) {
  const KLVFunctionOptions& o = icon->functionOptions;
  const int f = o.functionId.value;
  return o.itemType.value == static_cast<int32_t>(FOLDER_ITEM_TYPE) && (f == 1 || f == 2 || f == 3) && o.itemNum.value != 0;
}

}  // namespace

AFolderIconDragItem::AFolderIconDragItem(AFolderIcon* icon, AFolderContainer* container)
    : sourceIcon(icon), sourceContainer(container), itemNum(icon->functionOptions.itemNum.value), accepted(1),
      type(kFolderIconDragType), name(std::to_string(icon->functionOptions.itemNum.value)) {
  bits.value = icon->bits.value;
}

AFolderIconDragItem::AFolderIconDragItem(const IDMItem& item) : type(item.type), name(item.name) {
  if (item.type != kFolderIconDragType && item.type != kRecordDragType) return;
  sourceIcon = dynamic_cast<AFolderIcon*>(item.sourceObject);
  sourceContainer = dynamic_cast<AFolderContainer*>(item.sourceContainer);
  // An icon without its folder container is not used as an object; the number in the text then
  // decides.
  if (!sourceContainer) sourceIcon = nullptr;
  if (sourceIcon) {
    bits.value = sourceIcon->bits.value;
    itemNum = sourceIcon->functionOptions.itemNum.value;
    accepted = 1;
    return;
  }
  // Another window's record (or an icon whose object is gone): the number in
  // its text; record 0 names nothing and is left alone.
  size_t end = 0;
  itemNum = LeadingNumber(item.name.std(), end);
  accepted = itemNum != 0;
}

IDMItem AFolderIconDragItem::item() const {
  IDMItem out;
  out.type = type;
  out.name = name;
  out.sourceContainer = sourceContainer;
  out.sourceObject = sourceIcon;
  return out;
}

unsigned AFolderIconDragItem::supportedOperations() const {
  if (!accepted) return dmNone;
  // Without a source icon there is nothing to take away, and a template stays where it is, so both
  // can only be copied.
  if (!sourceIcon || (bits.value & FOLDER_ICON_TEMPLATE)) return dmCopy;
  return dmCopy | dmMove;
}

// Returns 1 when the drop was dealt with, which includes a full folder, and 0 when it was refused
// or a record was missing.
int AFolderIconDragItem::targetDrop(AFolderContainer* target, ICnrObj* over, const IPoint& at, unsigned operation) {
  if (!accepted || !target) return 0;
  std::unique_ptr<AFolderIcon> made;
  AFolderIcon* icon = sourceIcon;
  if (!icon) {
    const std::string text = name.std();
    // The record must still exist.
    const long recType = std::strtol(Field(text, 1).c_str(), nullptr, 10);
    auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(static_cast<unsigned long>(recType), 0));
    auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
    std::unique_ptr<KLVItem> rec(general ? general->getItem(static_cast<unsigned long>(itemNum), nullptr, 0, 0) : nullptr);
    if (!rec || !def) return 0;
    std::string title = Field(text, 2);
    if (title.empty()) title = "Record #" + std::to_string(itemNum);
    // The image is not loaded here because it can depend on the item type, which is only set with
    // the options below.
    made = std::make_unique<AFolderIcon>(KLVString(title), KLVString(), 0, 0, 0);
    made->functionOptions = KLVFunctionOptions(viewItemFunction, static_cast<int>(recType), 0, itemNum, 0, 0, 0, 0);
    made->loadImage();
    icon = made.get();
  }
  const bool move = operation == dmMove && sourceIcon && !(bits.value & FOLDER_ICON_TEMPLATE);
  // Stays null for a copy, so the later tests of it also decide whether the source icon is
  // deleted.
  AFolderWindow* sourceWindow = move ? WindowOf(sourceContainer) : nullptr;
  auto* folderIcon = dynamic_cast<AFolderIcon*>(over);
  if (folderIcon && folderIcon != sourceIcon && OpensFolder(folderIcon)) {
    // A folder that refused the icon (it is full, or gone) leaves the source icon where it was.
    const int rc =
        AddToFolder(nullptr, static_cast<unsigned long>(folderIcon->functionOptions.itemNum.value), icon, 0, 1, 1);
    // Deletion comes last and only on success, since it destroys the icon object that was just
    // copied from.
    if (rc == RC_OK && sourceWindow) DeleteFolderIcon(sourceWindow, sourceIcon, 0);
    return rc == RC_RECORD_MISSING ? 0 : 1;
  }
  if (move && sourceContainer == target) {
    target->setObjectPosition(sourceIcon, at);
    return 1;
  }
  AFolderWindow* window = WindowOf(target);
  if (!window) return 0;
  auto* copy = new AFolderIcon(*icon, 0);
  target->addObject(copy);
  target->setObjectIcon(copy, copy->image);
  target->setObjectPosition(copy, at);
  // The show argument is 0 because the copy is already in the container.
  const int rc = AddToFolder(window, 0, copy, 0, 0, 0);
  if (rc != RC_OK) {
    // The window's folder is gone (the window says so and closes) or full.
    target->removeObject(copy);
    delete copy;
    return rc == RC_RECORD_MISSING ? 0 : 1;
  }
  if (sourceWindow) DeleteFolderIcon(sourceWindow, sourceIcon, 0);
  return 1;
}

std::vector<IDMItem> AFolderIconProvider::sourceItems(IContainer* source, ICnrObj* obj) {
  auto* container = dynamic_cast<AFolderContainer*>(source);
  auto* icon = dynamic_cast<AFolderIcon*>(obj);
  if (!container || !icon) return {};
  return {AFolderIconDragItem(icon, container).item()};
}

unsigned AFolderIconProvider::supportedOperations(const std::vector<IDMItem>& items) {
  unsigned operations = dmCopy | dmMove;
  for (const IDMItem& item : items) operations &= AFolderIconDragItem(item).supportedOperations();
  return operations;
}

bool AFolderIconProvider::allowsDrop(IContainer* target, const std::vector<IDMItem>& items) {
  return dynamic_cast<AFolderContainer*>(target) && !items.empty() &&
         (items[0].type == kFolderIconDragType || items[0].type == kRecordDragType);
}

bool AFolderIconProvider::drop(IContainer* target, std::vector<IDMItem>& items, ICnrObj* over, const IPoint& at,
                               unsigned operation) {
  auto* container = dynamic_cast<AFolderContainer*>(target);
  if (!container) return false;
  int handled = 0;
  // The |= evaluates its right side every time, so one handled item does not stop the rest from
  // being dropped.
  for (const IDMItem& item : items) handled |= AFolderIconDragItem(item).targetDrop(container, over, at, operation);
  return handled != 0;
}

AFolderIconProvider* FolderIconProvider() {
  // One shared provider, built on the first call; callers must not delete it.
  static AFolderIconProvider provider;
  return &provider;
}
