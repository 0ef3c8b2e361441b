// Dropping the references of copied records that lead nowhere they led before.
#include "klvtransferrefs.h"

#include <vector>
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

unsigned long KLVUnmappedReferences::dropFields(KLVRec* rec) {
  unsigned long count = 0;
  for (int f = 1; f <= rec->numFields(); ++f) {
    void* data = rec->fieldData(static_cast<unsigned long>(f));
    if (!data) continue;
    if (rec->fieldInfo[f].type == FIELD_TYPE_ARRAY) {
      auto* array = static_cast<KLVRecArray*>(data);
      for (int i = 1; i <= array->numItems; ++i)
        if (KLVRec* sub = array->item(i)) count += dropFields(sub);
    } else if (rec->fieldInfo[f].type == FIELD_TYPE_RECNUM) {
      auto* value = static_cast<KLVInt*>(data);
      if (keeps(static_cast<uint32_t>(value->value))) continue;
      value->value = 0;
      rec->ramFlags |= RECFLAG_CHANGED;
      ++count;
    }
  }
  return count;
}

unsigned long KLVUnmappedReferences::drop(KLVRec* rec) {
  if (!rec) return 0;
  unsigned long count = 0;
  if (auto* item = dynamic_cast<KLVItem*>(rec); item && rec->isItem() && !rec->isSubRec()) {
    std::vector<unsigned long> gone;
    for (int i = 1; i <= item->linkList.numItems; ++i) {
      KLVRec* link = item->linkList.item(i);
      if (!link || (link->flags & RECFLAG_DELETED)) continue;
      const unsigned long n = LinkedNumber(link);
      if (!keeps(n)) gone.push_back(n);
    }
    // The other record is not this one's partner here: its mirror is left alone.
    for (unsigned long n : gone)
      if (UpdateLinkFlagGivenRecNum(&item->linkList, n, 0) == RC_OK) ++count;
    if (!gone.empty()) rec->ramFlags |= RECFLAG_CHANGED;
  }
  count += dropFields(rec);
  // A definition's default record and a select list's type are references too.
  VisitDefinitionRefs(rec, [this, &count](uint32_t value, KLVDefRef kind, int) -> uint32_t {
    if (kind == KLVDefRef::subRecType || keeps(value) || (kind == KLVDefRef::listedType && IsSystemItemType(value)))
      return value;
    ++count;
    return 0;
  });
  dropped_ += count;
  return count;
}
