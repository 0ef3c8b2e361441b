// Dragging folder icons between folder windows and onto folder icons, and
// dropping records dragged out of item windows: they become icons that open
// them.
#pragma once
#include "folder.h"
#include "idragdrop.h"

// Drag types of the program.
constexpr const char* kFolderIconDragType = "KLVFolderIcon";
constexpr const char* kRecordDragType = "KLVRec";
// Separates the fields of a dragged record's name text: record number, item
// type, title, and more that folders do not read.
constexpr char kRecordDragSeparator = '\x01';

// One dragged icon or record, as a folder reads it.
class AFolderIconDragItem {
public:
  // At the source: the icon of a folder container.
  AFolderIconDragItem(AFolderIcon* icon, AFolderContainer* container);
  // At the target: an item that arrived. Items of another type, and records
  // naming record 0, are not accepted.
  explicit AFolderIconDragItem(const IDMItem& item);

  // The platform's form of a source item.
  IDMItem item() const;
  // Copy for records and templates, else move and copy; none when not accepted.
  unsigned supportedOperations() const;
  // Stores the icon (or an icon made for the record) at the target; 1 when handled.
  int targetDrop(AFolderContainer* target, ICnrObj* over, const IPoint& at, unsigned operation);

  AFolderIcon* sourceIcon = nullptr;       // not owned
  AFolderContainer* sourceContainer = nullptr;
  KLVInt bits{0, 32, 1, 0};
  int32_t itemNum = 0;
  int accepted = 0;
  IString type;
  IString name;
};

// The folder containers' drag item provider (also the main window's).
class AFolderIconProvider : public IDMProvider {
public:
  std::vector<IDMItem> sourceItems(IContainer* source, ICnrObj* obj) override;
  unsigned supportedOperations(const std::vector<IDMItem>& items) override;
  bool allowsDrop(IContainer* target, const std::vector<IDMItem>& items) override;
  bool drop(IContainer* target, std::vector<IDMItem>& items, ICnrObj* over, const IPoint& at,
            unsigned operation) override;
};

// The one provider every folder container uses.
AFolderIconProvider* FolderIconProvider();
