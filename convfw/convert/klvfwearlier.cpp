/*
 * Indexes the items of one type by the text of a range of fields, then hands out each record
 * number at most once. The index is filled in the constructor, so items saved later are not found.
 */
#include "klvfwearlier.h"
#include <algorithm>
#include "item.h"
#include "klvrec.h"

FwEarlierItems::FwEarlierItems(unsigned long type, unsigned long first, unsigned long last)
    : first_(first), last_(last) {
  auto* def = type ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
  if (!def) return;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, nullptr, 1, 0); rec;
       rec = static_cast<KLVItem*>(rec->getItem(nextItem, 0)))
    if (rec->recType() == type) items_[key(rec)].push_back(rec->recNum);
  // Taken from the front: the earliest first.
  for (auto& [text, numbers] : items_) std::reverse(numbers.begin(), numbers.end());
}

std::string FwEarlierItems::key(KLVRec* rec) const {
  std::string out;
  for (unsigned long n = first_; n <= last_ && n <= static_cast<unsigned long>(rec->numFields()); ++n) {
    out += rec->getField(static_cast<int>(n), 1, 0).std();
    // The zero byte ends each field, so "ab", "c" and "a", "bc" give different keys.
    out += '\0';
  }
  return out;
}

unsigned long FwEarlierItems::take(KLVRec* rec) {
  auto found = items_.find(key(rec));
  if (found == items_.end() || found->second.empty()) return 0;
  const unsigned long n = found->second.back();
  found->second.pop_back();
  return n;
}
