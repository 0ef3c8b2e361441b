// Records dragged out of and dropped on item select lists. A dragged row
// travels as a record drag item: type "KLVRec", text "<record number>\1<record
// type>\1<title>\1", with the process's token (IDragData). A drop on a folder
// tree makes a new folder there; a drop on any other list links the record.
#pragma once
#include <cstdint>
#include "idragdrop.h"

class KLVItemSelectList;
class KLVSelectListObject;

class KLVSelectListDragItem {
public:
  // An item that arrived or leaves: carriesRecord and recNum from its type and text.
  explicit KLVSelectListDragItem(const IDMItem& item);
  // The item of a dragged record row.
  static IDMItem sourceItem(KLVItemSelectList* list, KLVSelectListObject* row);

  // Copy and move for a record that exists; none otherwise.
  unsigned supportedOperations() const;
  // The drop on list over the row (or null): 1 when handled.
  int targetDrop(KLVItemSelectList* list, ICnrObj* over);

  IDMItem item;
  int carriesRecord = 0;
  int32_t recNum = 0;
};

// The drag item provider of select lists.
class KLVSelectListProvider : public IDMProvider {
public:
  std::vector<IDMItem> sourceItems(IContainer* source, ICnrObj* obj) override;
  unsigned supportedOperations(const std::vector<IDMItem>& items) override;
  bool allowsDrop(IContainer* target, const std::vector<IDMItem>& items) override;
  bool drop(IContainer* target, std::vector<IDMItem>& items, ICnrObj* over, const IPoint& at,
            unsigned operation) override;
};
