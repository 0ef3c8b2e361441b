// What the tests of the items library compare of an item read: its number,
// type, marks, fields, sub-items and links, each as a user of the item sees them.
#pragma once
#include <ostream>
#include <string>
#include <vector>
#include "item.h"

namespace itemstest {

// Everything a user of an item can see of one record.
struct Seen {
  unsigned long recNum = 0;
  long recordType = 0;
  unsigned int flags = 0;
  std::vector<std::string> fields;   // each field's text, sub-items' fields after their array
  std::vector<std::string> links;    // linked record and relationship
  std::vector<std::string> subs;     // each array's default, each sub-item's number, marks and owner
  friend bool operator==(const Seen&, const Seen&) = default;
};

inline void PrintTo(const Seen& s, std::ostream* os) {
  *os << "#" << s.recNum << " type " << s.recordType << " flags " << s.flags << " [";
  for (const auto& f : s.fields) *os << "'" << f << "' ";
  *os << "] links [";
  for (const auto& l : s.links) *os << l << " ";
  *os << "] subs [";
  for (const auto& l : s.subs) *os << l << " ";
  *os << "]";
}

inline Seen SeenOf(KLVItem* rec) {
  Seen s{rec->recNum, rec->recordType.value, rec->flags, {}, {}, {}};
  for (int f = 1; f <= rec->numFields(); ++f) {
    s.fields.push_back(rec->getField(f, 0, 0).std());
    if (rec->fieldInfo[f].type != FIELD_TYPE_ARRAY) continue;
    auto* array = static_cast<KLVRecArray*>(rec->fieldData(f));
    s.subs.push_back("field " + std::to_string(f) + " default " + std::to_string(array->defaultPos));
    for (int i = 1; i <= array->numItems; ++i) {
      // A sub-item filled again for the next record is what a new one would be.
      KLVRec* sub = array->item(i);
      auto* subItem = dynamic_cast<KLVSubItem*>(sub);
      s.subs.push_back("  #" + std::to_string(sub->recNum) + " flags " + std::to_string(sub->flags) + " ram " +
                         std::to_string(sub->ramFlags) + (subItem && subItem->ownerArray == array ? " in" : " out") +
                         (sub->recDef == array->recDef.get() ? "" : " other definition"));
      for (int g = 1; g <= sub->numFields(); ++g) s.fields.push_back("  " + sub->getField(g, 0, 0).std());
    }
  }
  for (int i = 1; i <= rec->linkList.numItems; ++i) {
    KLVRec* link = rec->linkList.item(i);
    s.links.push_back(link->getField(LINK_RECNUM_FIELD, 0, 0).std() + " " + link->getField(LINK_RELATIONSHIP_FIELD, 0, 0).std());
  }
  return s;
}

}  // namespace itemstest
