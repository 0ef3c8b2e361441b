// Dropping the references of copied records that lead nowhere they led before.
#include "klvtransferrefs.h"

#include <vector>
#include "function.h"
#include "item.h"
#include "klvlink.h"
#include "klvrecmap.h"
#include "klvvdb.h"

namespace {
// The records every item database begins with, the same in each.
constexpr unsigned long requiredRecords = 56;

unsigned long LinkedNumber(KLVRec* link) {
  auto* value = link ? static_cast<KLVInt*>(link->fieldData(LINK_RECNUM_FIELD)) : nullptr;
  return value ? static_cast<uint32_t>(value->value) : 0;
}

// The record's stored type and body; false when it cannot be read or is deleted.
bool Stored(KLVVDb* table, unsigned long n, unsigned char (&slot)[KLVVDB_SLOT_SIZE], std::vector<unsigned char>& body) {
  if (!table || n > table->numRecs()) return false;
  if (table->readSlotAndBodyBytes(n, slot, body) != RC_OK) return false;
  return !(KLVSlot::status(slot) & RECFLAG_DELETED);
}
}  // namespace

bool KLVUnmappedReferences::follows(unsigned long n) const {
  return n <= map_.max && map_.table && map_.table[n] != 0;
}

bool KLVUnmappedReferences::shared(unsigned long n) {
  if (n <= requiredRecords) return true;
  auto known = shared_.find(n);
  if (known != shared_.end()) return known->second;
  unsigned char a[KLVVDB_SLOT_SIZE] = {}, b[KLVVDB_SLOT_SIZE] = {};
  std::vector<unsigned char> bodyA, bodyB;
  unsigned long typeA = 0, typeB = 0;
  bool same = Stored(from_, n, a, bodyA) && Stored(to_, n, b, bodyB) &&
              from_->getTypeWithoutLoading(n, typeA) == RC_OK && to_->getTypeWithoutLoading(n, typeB) == RC_OK &&
              typeA == typeB && bodyA == bodyB;
  shared_[n] = same;
  return same;
}

bool KLVUnmappedReferences::goes(unsigned long n, unsigned long& count) {
  if (keeps(n)) return false;
  if (waits(n)) waited_ = true;
  else ++count;
  return true;
}

unsigned long KLVUnmappedReferences::dropFields(KLVRec* rec) {
  unsigned long count = 0;
  for (int f = 1; f <= rec->numFields(); ++f) {
    void* data = rec->fieldData(static_cast<unsigned long>(f));
    if (!data) continue;
    const int type = rec->fieldInfo[f].type;
    if (type == FIELD_TYPE_ARRAY) {
      auto* array = static_cast<KLVRecArray*>(data);
      for (int i = 1; i <= array->numItems; ++i)
        if (KLVRec* sub = array->item(i)) count += dropFields(sub);
    } else if (type == FIELD_TYPE_RECNUM) {
      auto* value = static_cast<KLVInt*>(data);
      if (!goes(static_cast<uint32_t>(value->value), count)) continue;
      value->value = 0;
      rec->ramFlags |= RECFLAG_CHANGED;
    } else if (type == FIELD_TYPE_CUSTOM && coming_) {
      // A function option keeps a number the map does not follow, unless its
      // record is still to come: it opens no record meanwhile.
      auto* options = dynamic_cast<KLVFunctionOptions*>(static_cast<KLVPackObject*>(data));
      const int32_t id = options ? options->functionId.value : 0;
      if (!options || id < 1 || id > 3 || options->itemNum.value == 0) continue;
      const bool item = waits(static_cast<uint32_t>(options->itemNum.value));
      const bool view = waits(static_cast<uint32_t>(options->viewNum.value));
      if (!item && !view) continue;
      waited_ = true;
      rec->ramFlags |= RECFLAG_CHANGED;
      if (view) options->viewNum.value = 0;
      if (!item) continue;
      // The conversion passes over an item number 0: the rest follows the map here.
      options->itemType.value = static_cast<int32_t>(MapRecType(map_, static_cast<uint32_t>(options->itemType.value)));
      options->viewNum.value = static_cast<int32_t>(map_.lookup(static_cast<uint32_t>(options->viewNum.value)));
      options->itemNum.value = 0;
    }
  }
  return count;
}

unsigned long KLVUnmappedReferences::drop(KLVRec* rec) {
  waited_ = false;
  if (!rec) return 0;
  unsigned long count = 0;
  if (auto* item = dynamic_cast<KLVItem*>(rec); item && rec->isItem() && !rec->isSubRec()) {
    std::vector<unsigned long> gone;
    for (int i = 1; i <= item->linkList.numItems; ++i) {
      KLVRec* link = item->linkList.item(i);
      if (!link || (link->flags & RECFLAG_DELETED)) continue;
      unsigned long uncounted = 0;
      if (goes(LinkedNumber(link), uncounted)) gone.push_back(LinkedNumber(link));
    }
    // The other record is not this one's partner here: its mirror is left alone.
    for (unsigned long n : gone)
      if (UpdateLinkFlagGivenRecNum(&item->linkList, n, 0) == RC_OK && !waits(n)) ++count;
    if (!gone.empty()) rec->ramFlags |= RECFLAG_CHANGED;
  }
  count += dropFields(rec);
  // A definition's default record is a reference too. (A select list's type
  // that did not come along stays as a record's type does.)
  VisitDefinitionRefs(rec, [this, &count](uint32_t value, KLVDefRef kind, int) -> uint32_t {
    return kind == KLVDefRef::defaultRecord && goes(value, count) ? 0 : value;
  });
  dropped_ += count;
  return count;
}
