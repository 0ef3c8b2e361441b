// Links between records: the link sub-record and its definition (type 15), the
// removal of one link, and the back-link save that keeps the mirror links of
// the linked records in step with an item's own list (KLVLinkList in item.h).
#pragma once
#include "item.h"
#include "iguard.h"
#include "klvframe.h"

class KLVRecContainer;
class KLVDbSearch;

// One link of an item's list: field 1 the linked record, field 2 the relationship.
class KLVLinkSubItem : public KLVSubRec {
public:
  explicit KLVLinkSubItem(KLVRecDef* definition = nullptr) : KLVSubRec(definition) {}
  KLVRec* newEmptyRec() override { return new KLVLinkSubItem; }

  KLVInt linkedRecNum{0, 32, 1, 0};
  KLVString relationship;
  // Never stored. 1: nothing to do in the linked record at the owner's next save;
  // 0: that save writes the mirror (live link) or removes it (deleted link).
  int32_t backLinked = 1;
};

// The view of links.
enum : unsigned long { LINK_VIEW_ID = 5480 };

// The link definition's view factory: a new link view.
KLVRecView* MakeLinkView(KLVModule* module, int viewId, KLVRecDef* def, int viewFlag);

// The link definition, owned by the caller (start-up enters it under type 15).
KLVSubItemDef* ConstructLinkSubItemDef(KLVModule* module, unsigned long recType);

// Marks the first live link to linkedRecNum deleted. keepBackLink 1 keeps a done
// mirror's duty (the owner's next save removes it); 0 leaves the other record
// alone. 0, or 10004 when there is no such link.
int UpdateLinkFlagGivenRecNum(KLVLinkList* list, unsigned long linkedRecNum, int keepBackLink);

// After the owning item was saved: writes the mirrors of new links into the
// linked records and removes those of deleted links (of all links when the item
// is deleted). A mark changes only when the linked record's save returned 0. 0.
int SaveLinkBackLinks(KLVLinkList* list);

// Keeps an item's links in step with a browse window of its linked records: a
// record saved there (new, or not linked yet) is linked to the item, with its
// mirror written at the item's next save; a shown record deleted there loses
// its link. The window chain owns it.
class ALinkBrowseHandler : public KLVBrowseHandler {
public:
  ALinkBrowseHandler(KLVRecContainer* container, KLVItem* parentItem, KLVDbSearch* search);
  // Links or unlinks record, brings it into the container when there is one. 0.
  int afterSave(KLVRec* record, int how, int isNew) override;

  IGuard<KLVRecContainer> container;   // may be null; null once its window went
  KLVItem* parentItem;
  KLVDbSearch* search;          // may be null; its record-number list shows the linked records
};

// Messages of the links (user resource library).
enum : unsigned long {
  LINKSTR_SELF_LINK = 12170,
  LINKSTR_DUPLICATE_LINK = 12171,
  LINKSTR_NOT_DELETED = 12172,   // %ld linked record
  LINKSTR_NOT_ADDED = 12173,     // %ld linked record
  LINKSTR_SKIPPED = 12174,       // %ld linked record
  LINKSTR_INCONSISTENT = 12175,  // %ld item, %ld linked record, %ld linked record
  LINKSTR_LIST_FULL = 12176,
};
