// The key routines of contact.db's six indexes. Every key ends with the
// record's slot offset, which makes equal texts unique and orders them by
// record; texts longer than their room are cut in the key, so that such a
// record stays indexed.
#include <cstring>
#include "contdb.h"
#include "klvcontsearch.h"
#include "klvtextsvc.h"

namespace {
// Rooms count the closing zero byte: 11 characters of an id, 80 of a name and 4 of a first name,
// the length that firstNamePrefix returns.
constexpr size_t kIdRoom = 12;
constexpr size_t kNameRoom = 81;
constexpr size_t kPrefixRoom = 5;

// What every build starts from: no position, the slot offset in front.
unsigned char* startEntry(INDEX_ENTRY_E* a, uint32_t slot, unsigned int entryLen) {
  a->blockOffset = 0;
  a->position = 0;
  // Clearing the whole entry keeps unused bytes at 0, so a part that a key leaves out, such as the
  // first-name prefix of a business, reads as an empty text.
  std::memset(a->entryBytes, 0, entryLen);
  IndexPut32(a->entryBytes, slot);
  return a->entryBytes + 4;
}

// The start key of a text search: none without a search or its text.
int textStartKey(INDEX_ENTRY_E* a, INDEX_TAG* tag, const std::string* text, size_t room) {
  // The entry is cleared even when no start key results. With one, the slot offset behind the text
  // stays 0, so the start sorts no later than any entry of the same text.
  unsigned char* key = startEntry(a, 0, tag->entryLen);
  if (!text || text->empty()) return RC_NO_START_KEY;
  FwPutKeyText(key, text->c_str(), room);
  return RC_OK;
}

uint32_t slotOf(KLVRec* rec) { return static_cast<uint32_t>(static_cast<AContact*>(rec)->slotOffset()); }

int compareTexts(const unsigned char* a, const unsigned char* b, size_t room) {
  // Both texts are first copied out within their room, so a compare cannot run on into the next
  // part of the key.
  return FwCompareText(FwKeyText(a, room).c_str(), FwKeyText(b, room).c_str());
}
// The key name at p and, for an individual, the first-name prefix at p + 81.
void putNameAndPrefix(unsigned char* p, AContact* c) {
  FwPutKeyText(p, c->getKeyName().c_str(), kNameRoom);
  if (c->isIndividual()) FwPutKeyText(p + kNameRoom, c->firstNamePrefix().c_str(), kPrefixRoom);
}
int slotOrder(int flags, const unsigned char* a, const unsigned char* b) {
  // Bit 0 makes entries equal once their texts match; without it the slot offset decides, and two
  // records never compare equal.
  return (flags & 1) ? FW_EQUAL : FwOrder(IndexGet32(a), IndexGet32(b));
}
// Gives null for no search and for a search of another class alike; the key routines then set no
// limits and have no start key.
AContactSearch* contactSearch(KLVDbSearch* s) { return dynamic_cast<AContactSearch*>(s); }

// The name ranges of the Name and Match indexes, on the text at byte 0.
int nameRange(int command, const unsigned char* key, KLVDbSearch* search) {
  AContactSearch* s = contactSearch(search);
  if (!s) return RC_OK;
  return FwPrefixRange(command, FwKeyText(key, kNameRoom).c_str(), s->nameText);
}
// Codes 0 and 1 count as no date and set no limit in the action range.
bool isDate(unsigned int code) { return code > 1; }
}  // namespace

// One key per record, so the key number is ignored. After the offset in front come the id in 12
// bytes and the slot offset at key byte 12, which fills the 20-byte entry. Build, compare and
// range must agree on these places, and a changed layout no longer fits index files already
// written.
int ContactIdKeyControl(int flags, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                        INDEX_ENTRY_E* b, KLVDbSearch* search, int) {
  unsigned char* key = a->entryBytes + 4;
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      uint32_t slot = slotOf(rec);
      key = startEntry(a, slot, tag->entryLen);
      FwPutKeyText(key, static_cast<AContact*>(rec)->id.c_str(), kIdRoom);
      IndexPut32(key + 12, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      int cmp = compareTexts(key, other, kIdRoom);
      // Ids "AB" and "ab" compare equal, as case is folded, so their slot offsets put them in
      // order.
      return cmp ? FwOrderOfText(cmp) : slotOrder(flags, key + 12, other + 12);
    }
    case INDEXCMD_INRANGE:
    case INDEXCMD_STOPKEY: {
      AContactSearch* s = contactSearch(search);
      return s ? FwPrefixRange(command, FwKeyText(key, kIdRoom).c_str(), s->idText) : RC_OK;
    }
    case INDEXCMD_STARTKEY: {
      AContactSearch* s = contactSearch(search);
      return textStartKey(a, tag, s ? &s->idText : nullptr, kIdRoom);
    }
    default: return RC_UNKNOWN_COMMAND;
  }
}

// The key holds the name at byte 0, the first-name prefix at 81, two spare bytes at 86 and the
// slot offset at 88. Among equal names, a business has an empty prefix and so sorts before
// individuals that have a first name.
int ContactNameKeyControl(int flags, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                          INDEX_ENTRY_E* b, KLVDbSearch* search, int) {
  unsigned char* key = a->entryBytes + 4;
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      uint32_t slot = slotOf(rec);
      key = startEntry(a, slot, tag->entryLen);
      putNameAndPrefix(key, static_cast<AContact*>(rec));
      IndexPut32(key + 88, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      int cmp = compareTexts(key, other, kNameRoom);
      if (!cmp) cmp = compareTexts(key + 81, other + 81, kPrefixRoom);
      return cmp ? FwOrderOfText(cmp) : slotOrder(flags, key + 88, other + 88);
    }
    case INDEXCMD_INRANGE:
    // The range looks at the name alone; the first-name prefix only affects the order inside it.
    case INDEXCMD_STOPKEY: return nameRange(command, key, search);
    case INDEXCMD_STARTKEY: {
      AContactSearch* s = contactSearch(search);
      return textStartKey(a, tag, s ? &s->nameText : nullptr, kNameRoom);
    }
    default: return RC_UNKNOWN_COMMAND;
  }
}

// A contact has one key for each of its codes, and keyNum picks the code. The code takes 2 bytes
// in front, which moves the name to byte 2 and the prefix to 83; 2 + 81 + 5 = 88 leaves no spare
// bytes before the slot offset.
int ContactCodeKeyControl(int flags, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                          INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum) {
  unsigned char* key = a->entryBytes + 4;
  AContactSearch* s = contactSearch(search);
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      auto* c = static_cast<AContact*>(rec);
      AContactCode* code = c->codes.at(static_cast<unsigned long>(keyNum));
      // Tells the index that the contact has no code of that number; the entry is left untouched.
      if (!code) return FW_NO_KEY;
      uint32_t slot = slotOf(rec);
      key = startEntry(a, slot, tag->entryLen);
      FwPut16(key, static_cast<uint16_t>(code->code.value));
      putNameAndPrefix(key + 2, c);
      IndexPut32(key + 88, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      int order = FwOrder(FwGet16(key), FwGet16(other));
      if (order != FW_EQUAL) return order;
      int cmp = compareTexts(key + 2, other + 2, kNameRoom);
      if (!cmp) cmp = compareTexts(key + 83, other + 83, kPrefixRoom);
      return cmp ? FwOrderOfText(cmp) : slotOrder(flags, key + 88, other + 88);
    }
    case INDEXCMD_INRANGE:
      if (!s) return RC_OK;
      // A bound of 0 is open, and both bounds are inclusive. For codes 10 to 20, 9 is before the
      // range, 10 and 20 are inside and 21 is after it. The fall through lets the range command
      // test the upper bound too, while the stop command tests nothing else.
      if (s->codeFrom && FwGet16(key) < s->codeFrom) return FW_FIRST_BEFORE;
      [[fallthrough]];
    case INDEXCMD_STOPKEY:
      return s && s->codeTo && FwGet16(key) > s->codeTo ? int(FW_FIRST_AFTER) : int(RC_OK);
    case INDEXCMD_STARTKEY:
      key = startEntry(a, 0, tag->entryLen);
      if (!s || !s->codeFrom) return RC_NO_START_KEY;
      // The name behind the code stays empty, so the walk starts ahead of all names filed under
      // the first code.
      FwPut16(key, s->codeFrom);
      return RC_OK;
    default: return RC_UNKNOWN_COMMAND;
  }
}

// A contact has one key for each of its actions: type, date, time and the action's number in 2
// bytes each, then the slot offset at byte 8. The walk thus goes by type, and within a type by
// date and time.
int ContactActionKeyControl(int flags, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                            INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum) {
  unsigned char* key = a->entryBytes + 4;
  AContactSearch* s = contactSearch(search);
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      AContactAction* action = static_cast<AContact*>(rec)->actions.at(static_cast<unsigned long>(keyNum));
      if (!action) return FW_NO_KEY;
      uint32_t slot = slotOf(rec);
      key = startEntry(a, slot, tag->entryLen);
      FwPut16(key, static_cast<uint16_t>(action->type.value));
      FwPut16(key + 2, action->date.code);
      FwPut16(key + 4, action->time.code);
      FwPut16(key + 6, static_cast<uint16_t>(keyNum));
      IndexPut32(key + 8, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      for (int at : {0, 2, 4}) {
        int order = FwOrder(FwGet16(key + at), FwGet16(other + at));
        if (order != FW_EQUAL) return order;
      }
      if (flags & 1) return FW_EQUAL;
      int order = FwOrder(IndexGet32(key + 8), IndexGet32(other + 8));
      // The slot offset is compared before the action's number although it is stored behind it.
      // The number separates two actions of one contact that share type, date and time.
      return order != FW_EQUAL ? order : FwOrder(FwGet16(key + 6), FwGet16(other + 6));
    }
    case INDEXCMD_INRANGE:
    case INDEXCMD_STOPKEY: {
      if (!s) return RC_OK;
      unsigned int type = FwGet16(key), date = FwGet16(key + 2);
      unsigned int d1 = s->fromDate.code, d2 = s->toDate.code;
      // Only the range command can answer that a key is too early; the stop command asks just
      // whether the walk has passed the end.
      bool in = command == INDEXCMD_INRANGE;
      if (in && s->actionFrom && type < s->actionFrom) return FW_FIRST_BEFORE;
      if (s->actionTo && type > s->actionTo) return FW_FIRST_AFTER;
      // The dates bound only the two edge types. From type 3, date 500 to type 5, date 800, type 3
      // with date 499 is before the range, type 4 is inside on any date, and type 5 with date 801
      // is after it. With one type at both ends, the dates form a plain interval.
      if (in && s->actionFrom && type == s->actionFrom && isDate(d1) && date < d1) return FW_FIRST_BEFORE;
      if (s->actionTo && type == s->actionTo && isDate(d2) && date > d2) return FW_FIRST_AFTER;
      return RC_OK;
    }
    case INDEXCMD_STARTKEY:
      key = startEntry(a, 0, tag->entryLen);
      if (!s || !s->actionFrom) return RC_NO_START_KEY;
      FwPut16(key, s->actionFrom);
      // Starting at the from date skips the earlier actions of the first type, which the range
      // test would turn away one by one.
      FwPut16(key + 2, s->fromDate.code);
      FwPut16(key + 4, KLVTime::emptyCode);
      return RC_OK;
    default: return RC_UNKNOWN_COMMAND;
  }
}

int ContactSoundexKeyControl(int flags, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                             INDEX_ENTRY_E* b, KLVDbSearch* search, int) {
  unsigned char* key = a->entryBytes + 4;
  AContactSearch* s = contactSearch(search);
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      uint32_t slot = slotOf(rec);
      key = startEntry(a, slot, tag->entryLen);
      // The code is written straight into the key, so it must end before the slot offset at byte
      // 8. Compare and range read 5 bytes of it: a Soundex code of four characters and its zero
      // byte.
      ConvertStringToSoundex(static_cast<AContact*>(rec)->getKeyName().c_str(), reinterpret_cast<char*>(key));
      IndexPut32(key + 8, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      int cmp = compareTexts(key, other, 5);
      return cmp ? FwOrderOfText(cmp) : slotOrder(flags, key + 8, other + 8);
    }
    case INDEXCMD_INRANGE:
    // The search's code is tested as a prefix, so a full four-character code matches only itself,
    // and a shorter one takes in all codes that begin with it.
    case INDEXCMD_STOPKEY: return s ? FwPrefixRange(command, FwKeyText(key, 5).c_str(), s->soundex) : RC_OK;
    case INDEXCMD_STARTKEY: return textStartKey(a, tag, s ? &s->soundex : nullptr, 5);
    default: return RC_UNKNOWN_COMMAND;
  }
}

// Files an individual under the last name and, as key 2, under the business name, so one name
// search finds both. An individual "Baker" of business "Oven" gets the keys "Baker" and "Oven"; a
// business gets a single key.
int ContactMatchKeyControl(int flags, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                           INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum) {
  unsigned char* key = a->entryBytes + 4;
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      auto* c = static_cast<AContact*>(rec);
      if (keyNum >= 3) return FW_NO_KEY;
      if (keyNum == 2 && (!c->isIndividual() || c->businessNameText().length() == 0)) return FW_NO_KEY;
      uint32_t slot = slotOf(rec);
      key = startEntry(a, slot, tag->entryLen);
      if (keyNum == 2) {
        FwPutKeyText(key, c->businessNameText().c_str(), kNameRoom);
        // Byte 86, one of the two spare bytes of the name layout, tells what the name is: 'L' an
        // individual's last name, 'B' a business itself, 'b' the business of an individual. Key 2
        // writes no first-name prefix.
        key[86] = 'b';
      } else {
        putNameAndPrefix(key, c);
        key[86] = c->isIndividual() ? 'L' : 'B';
      }
      IndexPut32(key + 88, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      int cmp = compareTexts(key, other, kNameRoom);
      if (!cmp) cmp = compareTexts(key + 81, other + 81, kPrefixRoom);
      if (cmp) return FwOrderOfText(cmp);
      // Unlike the texts, the marker is compared by its byte value, so for equal name and prefix
      // the order is 'B', 'L', 'b'. A start key has 0 here and sorts before all three.
      int order = FwOrder(key[86], other[86]);
      return order != FW_EQUAL ? order : slotOrder(flags, key + 88, other + 88);
    }
    case INDEXCMD_INRANGE:
    case INDEXCMD_STOPKEY: return nameRange(command, key, search);
    case INDEXCMD_STARTKEY: {
      AContactSearch* s = contactSearch(search);
      return textStartKey(a, tag, s ? &s->nameText : nullptr, kNameRoom);
    }
    default: return RC_UNKNOWN_COMMAND;
  }
}
