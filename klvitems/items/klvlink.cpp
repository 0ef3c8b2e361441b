// Links between records: the link list's operations and the back-link save that
// keeps every link mirrored in the record it names.
#include <memory>
#include <string>
#include "klvdbsearch.h"
#include "klvdbstrings.h"
#include "klvlink.h"
#include "klvprog.h"
#include "klvreccontainer.h"

namespace {

constexpr int maxLinks = 255;   // the stored count is one byte

unsigned long linkedNumber(KLVRec* link) {
  auto* number = static_cast<KLVInt*>(link->fieldData(LINK_RECNUM_FIELD));
  return number ? static_cast<unsigned long>(static_cast<uint32_t>(number->value)) : 0;
}

// Links of another class than KLVLinkSubItem carry no mark: they count as mirrored.
int32_t backLinkedOf(KLVRec* link) {
  auto* l = dynamic_cast<KLVLinkSubItem*>(link);
  return l ? l->backLinked : 1;
}

void setBackLinked(KLVRec* link, int32_t value) {
  if (auto* l = dynamic_cast<KLVLinkSubItem*>(link)) l->backLinked = value;
}

int isLive(KLVRec* link) { return link && !(link->flags & RECFLAG_DELETED); }

// The position of the next live link from pos in direction step (+1 or -1); 0 at the end.
int nextLivePosition(KLVLinkList& list, int pos, int step) {
  for (pos += step; pos >= 1 && pos <= list.numItems; pos += step)
    if (isLive(list.item(pos))) return pos;
  return 0;
}

void showMessage(unsigned long id, std::initializer_list<std::string> numbers) {
  ShowDbFailure(id, numbers);
}

KLVItemDef* generalDef() { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0)); }

KLVItem* loadLinked(KLVItemDef* general, unsigned long number, int use) {
  return general ? general->getItem(number, nullptr, use, 1) : nullptr;
}

// The other record of a link, in the table the item was saved into: the one an
// open item window shows, else loaded here and taken into use, so that it can
// be saved (loadedHere set). Windows show the item database's records only; a
// record of another table is read through a record of that table, leaving the
// shared definitions alone.
KLVItem* findOther(KLVItemDef* general, KLVDb* table, unsigned long number, bool& loadedHere) {
  loadedHere = false;
  if (!general) return nullptr;
  if (!table || table == general->db) {
    if (auto* shown = dynamic_cast<KLVItem*>(FindRecInOpenItemWindow(number))) return shown;
    loadedHere = true;
    return loadLinked(general, number, 1);
  }
  loadedHere = true;
  std::unique_ptr<KLVRec> reader(general->prototypeRec ? general->prototypeRec->newEmptyRec() : nullptr);
  auto* inTable = dynamic_cast<KLVDbRec*>(reader.get());
  if (!inTable) return nullptr;
  inTable->db = table;
  KLVRec* other = inTable->newRec(DBCMD_RECNUM, number, nullptr, DBFLAG_USE, nullptr, 0);
  if (auto* item = dynamic_cast<KLVItem*>(other)) return item;
  delete other;
  return nullptr;
}

}  // namespace

KLVSubItemDef* ConstructLinkSubItemDef(KLVModule* module, unsigned long recType) {
  auto* proto = new KLVLinkSubItem;
  auto* def = new KLVSubItemDef(module, recType, proto, 2, 0, "", "Link");
  def->setField(1, &proto->linkedRecNum, FIELD_TYPE_RECNUM, 1, 0, 0, 0, "Linked RecNum", 0);
  def->setField(2, &proto->relationship, FIELD_TYPE_STRING, 1, 0, 0, 0, "Relationship", 0);
  def->keptInDefList = 1;
  def->setView(MakeLinkView, module, LINK_VIEW_ID);
  def->finishInit(0);
  return def;
}

int KLVLinkList::addLink(unsigned long linkedRecNum, int makeBackLink, KLVString relationship, int refuseDuplicate) {
  pmassert(linkedRecNum != 0);
  if (linkedRecNum == 0) return RC_FAILED;
  if (parentRec && linkedRecNum == parentRec->recNum) {
    KLVMsg::userMsg(LINKSTR_SELF_LINK, KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  if (refuseDuplicate && findLink(linkedRecNum)) {
    KLVMsg::userMsg(LINKSTR_DUPLICATE_LINK, KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  if (numItems >= maxLinks) {
    KLVMsg::userMsg(LINKSTR_LIST_FULL, KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  KLVRec* link = getItem(newItem, nullptr);
  if (!link) return RC_FAILED;
  auto* number = static_cast<KLVInt*>(link->fieldData(LINK_RECNUM_FIELD));
  auto* text = static_cast<KLVString*>(link->fieldData(LINK_RELATIONSHIP_FIELD));
  if (number) number->value = static_cast<int32_t>(linkedRecNum);
  if (text) *text = relationship;
  setBackLinked(link, makeBackLink ? 0 : 1);
  if (link->save() != RC_OK) {
    delete link;
    return RC_FAILED;
  }
  return RC_OK;
}

KLVLinkSubItem* KLVLinkList::findLink(unsigned long linkedRecNum) {
  pmassert(linkedRecNum != 0);
  for (int pos = nextLivePosition(*this, 0, 1); pos; pos = nextLivePosition(*this, pos, 1))
    if (linkedNumber(item(pos)) == linkedRecNum) return dynamic_cast<KLVLinkSubItem*>(item(pos));
  return nullptr;
}

KLVItem* KLVLinkList::getLinkedItem(ItemCmd cmd, KLVLinkSubItem** link, unsigned long recType) {
  KLVItemDef* general = generalDef();
  const int command = static_cast<int>(cmd) & 0xFF;
  const int step = command == firstItem || command == nextItem ? 1 : -1;
  int pos = 0;
  switch (command) {
    case firstItem: pos = nextLivePosition(*this, 0, 1); break;
    case lastItem: pos = nextLivePosition(*this, numItems + 1, -1); break;
    case prevItem:
    case nextItem:
      if (link && *link && (*link)->ownerArray == this) {
        pos = nextLivePosition(*this, static_cast<int>((*link)->recNum), step);
      } else {
        KLVMsg::userMsg("Illegal Cmd", KLVStyle::failure, nullptr);
        return nullptr;
      }
      break;
    default: break;   // new, first or new, last or new: no linked record
  }
  for (; pos; pos = nextLivePosition(*this, pos, step)) {
    const unsigned long number = linkedNumber(item(pos));
    KLVItem* rec = loadLinked(general, number, 0);
    if (!rec) {
      const std::string n = std::to_string(number);
      showMessage(LINKSTR_INCONSISTENT, {std::to_string(parentRec ? parentRec->recNum : 0), n, n});
      return nullptr;
    }
    if (recType == 0 || rec->recType() == recType) {
      if (link) *link = dynamic_cast<KLVLinkSubItem*>(item(pos));
      return rec;
    }
    delete rec;
  }
  if (link) *link = nullptr;
  return nullptr;
}

KLVItem* KLVLinkList::findLinkedRecGivenRecType(unsigned long recType) {
  pmassert(recType != 0);
  KLVItemDef* general = generalDef();
  for (int pos = nextLivePosition(*this, 0, 1); pos; pos = nextLivePosition(*this, pos, 1)) {
    const unsigned long number = linkedNumber(item(pos));
    KLVItem* rec = loadLinked(general, number, 0);
    if (!rec) {
      showMessage(LINKSTR_SKIPPED, {std::to_string(number)});
      continue;
    }
    if (rec->recType() == recType) return rec;
    delete rec;
  }
  return nullptr;
}

int UpdateLinkFlagGivenRecNum(KLVLinkList* list, unsigned long linkedRecNum, int keepBackLink) {
  pmassert(linkedRecNum != 0);
  for (int pos = nextLivePosition(*list, 0, 1); pos; pos = nextLivePosition(*list, pos, 1)) {
    KLVRec* link = list->item(pos);
    if (linkedNumber(link) != linkedRecNum) continue;
    setBackLinked(link, keepBackLink && backLinkedOf(link) == 1 ? 1 : 0);
    link->markDeleted();
    link->save();
    return RC_OK;
  }
  return RC_NOT_FOUND;
}

int SaveLinkBackLinks(KLVLinkList* list) {
  KLVRec* parentRec = list->parentRec;
  pmassert(parentRec->recNum != 0);
  if (parentRec->recNum == 0) return RC_OK;
  // Most items have no links: no definition or table to look up.
  if (list->numItems == 0) return RC_OK;
  KLVItemDef* general = generalDef();
  auto* saved = dynamic_cast<KLVDbRec*>(parentRec);
  KLVDb* table = saved ? saved->db : nullptr;
  const unsigned long self = parentRec->recNum;
  const bool ownerDeleted = (parentRec->flags & RECFLAG_DELETED) != 0;
  for (int pos = 1; pos <= list->numItems; ++pos) {
    KLVRec* link = list->item(pos);
    pmassert(link != nullptr);
    if (!link) continue;
    const unsigned long number = linkedNumber(link);
    // Damaged data only: such a link has no other record to mirror it, and
    // saving the item itself here would recurse.
    if (number == 0 || number == self) continue;
    const bool removing = ownerDeleted || (link->flags & RECFLAG_DELETED);
    if (backLinkedOf(link) != (removing ? 1 : 0)) continue;

    bool loadedHere = false;
    KLVItem* other = findOther(general, table, number, loadedHere);
    if (!other) {
      showMessage(removing ? LINKSTR_NOT_DELETED : LINKSTR_NOT_ADDED, {std::to_string(number)});
      continue;
    }
    // Marked done before the other record's save: when that save saves this
    // item again (both shown in windows, linked to each other), it finds
    // nothing left to do here.
    const int32_t before = backLinkedOf(link);
    setBackLinked(link, removing ? 0 : 1);
    int rc;
    if (removing) {
      UpdateLinkFlagGivenRecNum(&other->linkList, self, 0);
      rc = other->save();
    } else {
      rc = other->linkList.addLink(self, 0, "", 0);
      if (rc == RC_OK) {
        KLVRec* mirror = other->linkList.item(other->linkList.numItems);
        rc = other->save();
        // A window's record keeps no mirror that did not reach the database:
        // the next try adds it again.
        if (rc != RC_OK && !loadedHere) {
          setBackLinked(mirror, 0);
          mirror->markDeleted();
        }
      }
    }
    if (loadedHere) delete other;
    // The mark moves only when the other record's save went through.
    if (rc != RC_OK) setBackLinked(link, before);
  }
  return RC_OK;
}

ALinkBrowseHandler::ALinkBrowseHandler(KLVRecContainer* container, KLVItem* parentItem, KLVDbSearch* search)
    : container(container), parentItem(parentItem), search(search) {}

int ALinkBrowseHandler::afterSave(KLVRec* record, int, int isNew) {
  KLVLinkSubItem* link = isNew == 1 ? nullptr : parentItem->linkList.findLink(record->recNum);
  const bool deleted = (record->flags & RECFLAG_DELETED) != 0;
  if (isNew == 1 || !link) {
    if (!deleted && parentItem->addLink(record->recNum, 1, "", 0) == RC_OK && search) {
      // The browse window goes on showing the record.
      int32_t number = static_cast<int32_t>(record->recNum);
      search->recNumList.addItem(&number);
    }
  } else if (deleted) {
    // The record is gone: its mirror needs no removal.
    link->backLinked = 0;
    link->markDeleted();
    link->save();
  }
  if (container) container->updateRecInContainer(record);
  return RC_OK;
}
