// Items and sub-items: the item body with its link list first.
#include "item.h"
#include <cstring>
#include <typeinfo>
#include "klvcachedcast.h"
#include "klvfieldvalue.h"
#include "klvlink.h"
#include "klvprog.h"

KLVFindRecInWindowFunction FindRecInOpenItemWindowFPtr = nullptr;

KLVRec* FindRecInOpenItemWindow(unsigned long recNum) {
  return FindRecInOpenItemWindowFPtr ? FindRecInOpenItemWindowFPtr(recNum) : nullptr;
}

namespace {
// The casts asked of every item made (a find makes one each time): an object
// of exactly the class needs no search of the class tree.
KLVItemDef* AsItemDef(KLVRecDef* def) {
  if (def && typeid(*def) == typeid(KLVItemDef)) return static_cast<KLVItemDef*>(def);
  return KLVCachedCast<KLVItemDef>(def);
}
KLVItem* AsItem(KLVRec* rec) {
  if (rec && typeid(*rec) == typeid(KLVItem)) return static_cast<KLVItem*>(rec);
  return KLVCachedCast<KLVItem>(rec);
}
}  // namespace

KLVItem::KLVItem(KLVRecDef* definition) : linkList(this) {
  if (definition) setItemDefAndInitItem(definition);
  linkList.recDef = static_cast<KLVSubRecDef*>(KLVRecDef::getItemDef(LINK_ITEM_TYPE, 1));
}

void KLVItem::operator delete(KLVItem* item, std::destroying_delete_t) {
  if (item->keptWhole()) return;
  // Of whatever class derives from this one: its whole object goes.
  void* memory = dynamic_cast<void*>(item);
  item->~KLVItem();
  ::operator delete(memory);
}

bool KLVItem::keptWhole() {
#if defined(__SANITIZE_ADDRESS__)
  // Under the address sanitizer an item that went is freed, so that a pointer
  // left to it is reported where it is used, not read as the next item made.
  return false;
#endif
  // A derived class has members of its own, which a reset here would not
  // reach; the conditions are those on which the destructor keeps the field
  // objects.
  if (typeid(*this) != typeid(KLVItem) || !recDef || recDef != checkedDef_ || !checkedDef_->sharedDb ||
      linkList.recDef.get() != checkedLinkDef_)
    return false;
  // What the end of the item does first: its slot lock goes, and its links.
  if (isInUse()) KLVDbRec::unuse();
  linkList.destroyAll();
  linkList.defaultPos = 1;
  return keepWhole(listCheckedAt_);
}

void KLVItem::boundAsMade(KLVRecDef* def, unsigned long changes) {
  // As KLVInt(0, 8, 0, 0) starts, set in place: the text is most often "0" still.
  recordType.isSigned = 0;
  recordType.numBits = 8;
  recordType.textValue = 0;
  recordType.defaultValue = 0;
  if (const std::string& text = recordType.text.std(); text.size() != 1 || text[0] != '0') recordType.text = "0";
  recordType.value = static_cast<int32_t>(def->recType);
  std::memset(slotImage, 0, sizeof slotImage);
  auto* itemDef = AsItemDef(def);
  db = itemDef ? itemDef->db : nullptr;
  checkedDef_ = itemDef;
  checkedLinkDef_ = linkList.recDef.get();
  listCheckedAt_ = changes;
}

KLVItem::~KLVItem() {
  keepFieldsAtEnd_ = false;
  linkList.destroyAll();
  // A find makes and destroys an item each time: the next item of the
  // definition takes these field objects again, and its read fills these
  // sub-records again, in place of making new ones. Only while the list holds
  // the definition this item was made by, and not for one that owns its
  // table (which would stay open while the definition is kept alive).
  if (recDef && recDef == checkedDef_ && checkedDef_->sharedDb && keepFieldObjects(listCheckedAt_)) return;
  const KLVFieldPlan* plan = recDef && ramFieldData && fieldInfo == recDef->fieldInfo ? recDef->fieldPlan() : nullptr;
  if (!plan) return;
  for (const KLVFieldPlan::Field& f : plan->arrays)
    if (auto* array = static_cast<KLVRecArray*>(ramFieldData[f.idc])) array->giveToPool();
}

KLVRec* KLVItem::getItem(ItemCmd cmd, int flag) {
  pmassert(recDef != nullptr);
  if (!recDef) return nullptr;
  return static_cast<KLVItemDef*>(recDef)->getItem(cmd, this, nullptr, 1, flag);
}

KLVRec* KLVItem::getItem(unsigned long number, int flag) {
  pmassert(recDef != nullptr);
  if (!recDef) return nullptr;
  return static_cast<KLVItemDef*>(recDef)->getItem(number, nullptr, flag, 1);
}

int KLVItem::setItemDefAndInitItem(KLVRecDef* definition) {
  KLVRec::setItemDefAndInitItem(definition);
  recordType.value = static_cast<int32_t>(definition ? definition->recType : 0);
  if (auto* itemDef = AsItemDef(definition)) db = itemDef->db;
  return RC_OK;
}

int KLVItem::pack(KLVPackBuffer& buffer, int option) {
  int rc = linkList.pack(buffer, 0);
  return rc != RC_OK ? rc : KLVVDbRec::pack(buffer, option);
}

int KLVItem::unpack(KLVPackBuffer& buffer, int option) {
  int rc;
  const bool readLinks = GlobalUnpackLinkList != 0;
  if (readLinks) linkList.destroyAll();
  const bool noLinks = buffer.buffer && buffer.curOffset < buffer.bufferSize && buffer.buffer[buffer.curOffset] == 0;
  if (noLinks && (!readLinks || !linkList.keepsDefault)) {
    // Most items have no links: their count alone is passed over, as the
    // lists below read it when they keep no default (the emptied list stays
    // empty).
    ++buffer.curOffset;
    rc = RC_OK;
  } else if (readLinks) {
    rc = linkList.unpack(buffer, 0);
  } else {
    // The links come first in every body: read past them.
    KLVLinkList skipped(this);
    skipped.recDef = linkList.recDef.get();
    rc = skipped.unpack(buffer, 0);
    skipped.destroyAll();
  }
  if (rc != RC_OK) {
    dropLeftForRead();
    return rc;
  }
  return KLVVDbRec::unpack(buffer, option);
}

int KLVItem::save() {
  int rc = KLVVDbRec::save();
  // A refused or failed save leaves the linked records as they were.
  if (rc == RC_OK) SaveLinkBackLinks(&linkList);
  return rc;
}

KLVRec* KLVItem::copyRec(int flag) {
  KLVRec* copy = KLVVDbRec::copyRec(flag);
  auto* item = dynamic_cast<KLVItem*>(copy);
  if (!item) return copy;
  for (KLVRec* link = item->linkList.getItem(firstItem, nullptr); link; link = link->getItem(nextItem, 0))
    if (auto* l = dynamic_cast<KLVLinkSubItem*>(link)) l->backLinked = 0;
  return copy;
}

KLVVDbRec* KLVItem::takeSealedRecord(unsigned long type, std::uint64_t seal, const unsigned char* body,
                                     unsigned long length) {
  // A body that holds links: the item kept has none.
  if (length == 0 || body[0] != 0) return nullptr;
  const unsigned long changes = KLVRecDef::listChanges();   // before the look-up it stands for
  KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
  if (!def || !def->prototypeRec || typeid(*def->prototypeRec) != typeid(KLVItem)) return nullptr;
  auto* item = static_cast<KLVItem*>(KLVRec::takeKeptSealed(def, typeid(KLVItem), seal));
  if (item) item->boundAsMade(def, changes);
  return item;
}

KLVRec* KLVItem::constructRec(unsigned long type, unsigned int flags) {
  if (type == 0) type = static_cast<unsigned long>(recordType.value);
  const unsigned long changes = KLVRecDef::listChanges();   // before the look-ups it stands for
  KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
  if (!def || !def->prototypeRec) return nullptr;
  // One that went, of the class the prototype makes, is taken again as new
  // (for a read: its texts and sub-records are the read's to fill).
  if (typeid(*def->prototypeRec) == typeid(KLVItem)) {
    if (KLVRec* kept = KLVRec::takeKept(def, typeid(KLVItem), (flags & DBFLAG_FOR_READ) != 0)) {
      auto* item = static_cast<KLVItem*>(kept);
      item->boundAsMade(def, changes);
      return item;
    }
  }
  KLVRec* rec = def->prototypeRec->newEmptyRec();
  KLVItem* item = AsItem(rec);
  if (auto* v = item ? item : KLVCachedCast<KLVVDbRec>(rec)) v->recordType.value = static_cast<int32_t>(type);
  rec->setItemDefAndInitItem(def);
  // The list held both definitions at changes (the links' one was looked up
  // when the item was made): its reuse and its end need not ask again.
  if (item) {
    if (auto* itemDef = AsItemDef(def)) {
      item->checkedDef_ = itemDef;
      item->checkedLinkDef_ = item->linkList.recDef.get();
      item->listCheckedAt_ = changes;
    }
  }
  return rec;
}

bool KLVItem::reusableFor(unsigned long type) {
  // A derived class has members of its own, which a reset here would not reach.
  if (typeid(*this) != typeid(KLVItem) || !recDef || recDef->recType != type) return false;
  // A walk reuses one item row after row: the list is asked again only when
  // it has changed since it last named these definitions.
  const unsigned long changes = KLVRecDef::listChanges();
  if (changes != listCheckedAt_ || recDef != checkedDef_ || linkList.recDef.get() != checkedLinkDef_) {
    checkedDef_ = nullptr;
    auto* itemDef = KLVCachedCast<KLVItemDef>(KLVRecDef::getItemDef(type, 0));
    if (itemDef != recDef) return false;
    linkList.recDef = static_cast<KLVSubRecDef*>(KLVRecDef::getItemDef(LINK_ITEM_TYPE, 1));
    checkedDef_ = itemDef;
    checkedLinkDef_ = linkList.recDef.get();
    listCheckedAt_ = changes;
  }
  // The read that follows fills or clears the stored texts in their room.
  if (checkedDef_->db != db || !resetToNewForRead()) return false;
  // The links are not read from every body: none are left from the last record.
  linkList.destroyAll();
  linkList.defaultPos = 1;
  recordType.value = static_cast<int32_t>(type);
  std::memset(slotImage, 0, sizeof slotImage);
  return true;
}

bool KLVItem::storedFieldsEnd(const unsigned char* body, unsigned long length, int lastField, unsigned long& end) {
  // Links without a definition are written without their lengths (KLVSubRec::pack).
  if (!linkList.recDef || linkList.keepsDefault || length == 0) return false;
  unsigned long at = 0;
  if (!KLVRecArray::storedLength(body, length, false, at)) return false;
  unsigned long fields = 0;
  if (!KLVVDbRec::storedFieldsEnd(body + at, length - at, lastField, fields)) return false;
  end = at + fields;
  return true;
}

KLVRec* KLVItem::addLinkEntry(unsigned long number, const char* relationship) {
  KLVRec* link = linkList.addItem(nullptr);
  if (!link) return nullptr;
  KLVInt linked(static_cast<long>(number), 32, 0, 0);
  KLVString text(relationship ? relationship : "");
  link->setField(LINK_RECNUM_FIELD, linked);
  link->setField(LINK_RELATIONSHIP_FIELD, text);
  return link;
}

KLVRec* KLVSubItem::getItem(ItemCmd cmd, int) {
  pmassert(recDef != nullptr);
  if (!recDef) return nullptr;
  return static_cast<KLVSubRecDef*>(recDef)->getItem(cmd, ownerArray, this, nullptr);
}

KLVRec* KLVSubItem::getItem(unsigned long number, int) {
  pmassert(recDef != nullptr);
  if (!recDef) return nullptr;
  return static_cast<KLVSubRecDef*>(recDef)->getItem(number, ownerArray, nullptr);
}

KLVRec* KLVSubItem::constructRec(unsigned long, unsigned int) {
  pmassert(recDef != nullptr);
  if (!recDef) return nullptr;
  KLVRec* rec = recDef->prototypeRec->newEmptyRec();
  rec->ramFlags |= RECFLAG_SUBREC;
  rec->setItemDefAndInitItem(recDef);
  return rec;
}

bool KLVSubItem::refillsAsNew() const { return typeid(*this) == typeid(KLVSubItem); }

KLVString KLVItem::getField(int fieldNum, int display, unsigned int maxLen) {
  return GetField(this, fieldNum, display, maxLen);
}

KLVString KLVSubItem::getField(int fieldNum, int display, unsigned int maxLen) {
  return GetField(this, fieldNum, display, maxLen);
}
