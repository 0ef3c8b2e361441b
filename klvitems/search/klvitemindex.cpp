// Index records of item.db: their installation as index slots, opening and
// rebuilding, the key functions of user indexes and of the "Item Type" index,
// and quick lists.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>
#include "klvbuiltinviews.h"
#include "calendar.h"
#include "item.h"
#include "klvdbstrings.h"
#include "klvcachedcast.h"
#include "klvformat.h"
#include "klvitempath.h"
#include "klvitemsearch.h"
#include "klvmoney.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {

KLVItemDef* IndexDef() { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(INDEX_ITEM_TYPE, 0)); }

// Walks the Index records through the "Item Type" index.
template <typename Fn>
void ForEachIndexItem(Fn fn) {
  KLVItemDef* def = IndexDef();
  if (!def) return;
  KLVItemTypeSearch search(1, INDEX_ITEM_TYPE);
  for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;) {
    auto* index = dynamic_cast<AIndexItem*>(rec);
    if (index && !fn(index)) return;   // fn took the record
    rec = def->getItem(nextItem, rec, &search, 1, 0);
  }
}

enum : unsigned long {
  ITEMSTR_BAD_INDEX_NAME = 12140,         // %s the name
  ITEMSTR_DUPLICATE_INDEX_NAME = 12141,
  ITEMSTR_TOO_MANY_INDEXES = 12142,
};

void ShowIndexMessage(unsigned long stringId, const char* fileName) {
  ShowDbFailure(stringId, {fileName ? fileName : ""});
}

int RefuseIndex(unsigned long stringId, const KLVString& name) {
  ShowIndexMessage(stringId, name.c_str());
  return RC_FAILED;
}

uint32_t Get16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// Size in the key of one packed value of that type starting at p (strings up to
// their zero byte, within end); 0 for a type the keys do not carry.
unsigned int ValueSize(unsigned long type, const unsigned char* p, const unsigned char* end) {
  switch (type) {
    case FIELD_TYPE_INT: case FIELD_TYPE_RECNUM: case FIELD_TYPE_SUBRECNUM: case FIELD_TYPE_DURATION:
      return 4;
    case FIELD_TYPE_DATE: case FIELD_TYPE_TIME:
      return 2;
    case FIELD_TYPE_MONEY: case FIELD_TYPE_NUMBER:
      return 8;
    case FIELD_TYPE_STRING: {
      const unsigned char* q = p;
      while (q < end && *q) ++q;
      return static_cast<unsigned int>(q - p) + (q < end ? 1 : 0);
    }
    default:
      return 0;
  }
}

// The bytes a key keeps of a text, whole characters, before its zero byte.
constexpr size_t kKeyTextBytes = ITEM_INDEX_STRING_LIMIT - 1;

unsigned int Upper(unsigned char c) { return static_cast<unsigned char>(IText::upper(static_cast<char>(c))); }

// A text's length cut to whole UTF-8 characters of at most limit bytes: past
// the limit only the byte at it is read.
size_t CutToCharacters(const unsigned char* p, size_t length, size_t limit) {
  return IText::cutLength(std::string_view(reinterpret_cast<const char*>(p), length), limit);
}

// The length of the text at p, to its zero byte and never past room (a key
// from a file whose text fills its room has none); with a limit, cut to it. A
// key's text is not measured to its end once per entry: only the bytes up to
// the limit and the one after it, which tells where the cut falls, are read.
size_t TextLength(const unsigned char* p, size_t room, size_t limit) {
  const size_t scan = limit && limit < room ? limit + 1 : room;
  const void* end = std::memchr(p, 0, scan);
  const size_t n = end ? static_cast<size_t>(static_cast<const unsigned char*>(end) - p) : scan;
  return limit ? CutToCharacters(p, n, limit) : n;
}

// The length of a key's text from its size in the key (its zero byte last,
// when it has one).
size_t KeyTextLength(const unsigned char* p, unsigned int size) { return size && !p[size - 1] ? size - 1 : size; }

// Two texts of known lengths, ASCII letters of either case alike, as
// IText::compareNoCase orders them: RC_EQUAL, RC_AFTER (a smaller) or RC_BEFORE.
int CompareTexts(const unsigned char* a, size_t la, const unsigned char* b, size_t lb) {
  const size_t n = la < lb ? la : lb;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const unsigned int x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? RC_AFTER : RC_BEFORE;
  }
  return la == lb ? RC_EQUAL : la < lb ? RC_AFTER : RC_BEFORE;
}

// The texts that start two keys' fields, each to its zero byte, ordered as
// CompareTexts orders them, read once (a tree's descent compares many keys
// that differ early): true with rc, and with size, the room both take, when
// they are equal. false when either runs to its key's end first.
bool CompareKeyTexts(const unsigned char* a, const unsigned char* aEnd, const unsigned char* b,
                     const unsigned char* bEnd, int& rc, unsigned int& size) {
  const size_t n = std::min(static_cast<size_t>(aEnd - a), static_cast<size_t>(bEnd - b));
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time up to the first that differs or ends the first
    // text (a zero of the other differs); the bytes from there decide as
    // below, letters of either case too.
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      const uint64_t differ = x ^ y;
      // Exact at the lowest byte, which is the only one taken.
      const uint64_t zero = (x - ones) & ~x & high;
      const uint64_t unequal = (((differ & ~high) + ~high) | differ) & high;
      if (const uint64_t stop = zero | unequal) {
        i += static_cast<size_t>(__builtin_ctzll(stop) / 8);
        break;
      }
    }
  }
  for (; i < n; ++i) {
    if (a[i] == b[i]) {
      if (a[i]) continue;
      rc = RC_EQUAL;
      size = static_cast<unsigned int>(i + 1);
      return true;
    }
    // A zero byte against another: the shorter text is the smaller, as in CompareTexts.
    const unsigned int x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) {
      rc = x < y ? RC_AFTER : RC_BEFORE;
      return true;
    }
  }
  return false;
}

// One value of a type other than text at pa against one at pb: RC_EQUAL,
// RC_AFTER (a smaller) or RC_BEFORE (a greater).
int CompareNumbers(unsigned long type, const unsigned char* pa, const unsigned char* pb) {
  switch (type) {
    case FIELD_TYPE_INT: case FIELD_TYPE_RECNUM: case FIELD_TYPE_SUBRECNUM: case FIELD_TYPE_DURATION: {
      int32_t a = static_cast<int32_t>(IndexGet32(pa)), b = static_cast<int32_t>(IndexGet32(pb));
      return a < b ? RC_AFTER : a > b ? RC_BEFORE : RC_EQUAL;
    }
    case FIELD_TYPE_DATE: case FIELD_TYPE_TIME: {
      uint32_t a = Get16(pa), b = Get16(pb);
      return a < b ? RC_AFTER : a > b ? RC_BEFORE : RC_EQUAL;
    }
    case FIELD_TYPE_MONEY: case FIELD_TYPE_NUMBER: {
      double a, b;
      std::memcpy(&a, pa, 8);
      std::memcpy(&b, pb, 8);
      return a < b ? RC_AFTER : a > b ? RC_BEFORE : RC_EQUAL;
    }
    default:
      return RC_EQUAL;
  }
}

// Whether a field description holds a value (a text without a call: the range
// test asks it of three values for every entry a walk passes).
bool HoldsValue(KLVFieldInfo* info) {
  if (!info || !info->data) return false;
  if (info->type == FIELD_TYPE_STRING) return !static_cast<KLVString*>(info->data)->isEmpty();
  return info->isDataSet() != 0;
}

// A start, stop or key value in its key form: a text is its own bytes (an
// empty text when the field is not stored), with its length cut to 22
// characters as a key's text is; other values are packed as the keys hold them.
class KeyValue {
public:
  explicit KeyValue(const KLVFieldInfo* info) {
    auto* mutableInfo = const_cast<KLVFieldInfo*>(info);
    if (!HoldsValue(mutableInfo)) return;
    type = static_cast<unsigned long>(info->type);
    if (type == FIELD_TYPE_STRING) {
      // No buffer is made for a text, the usual key, for every entry of a walk.
      if (info->stored) text_ = reinterpret_cast<const unsigned char*>(static_cast<KLVString*>(info->data)->c_str());
      length = TextLength(bytes(), GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE, kKeyTextBytes);
      set = true;
      return;
    }
    KLVPackBuffer buffer(0, 64);
    set = mutableInfo->packField(buffer, ITEM_INDEX_STRING_LIMIT) == RC_OK;
    if (buffer.curOffset) std::memcpy(packed_, buffer.buffer, std::min<size_t>(buffer.curOffset, sizeof packed_));
  }
  const unsigned char* bytes() const { return text_ ? text_ : packed_; }

  bool set = false;
  unsigned long type = 0;
  size_t length = 0;   // a text's, to the cut

private:
  const unsigned char* text_ = nullptr;
  unsigned char packed_[8] = {};   // the widest value a key holds besides texts
};

// The entry's value at a (a text of aLength bytes) against a key value; prefix:
// a text only over the value's length.
int CompareWithValue(unsigned long type, const unsigned char* a, size_t aLength, const KeyValue& value, bool prefix) {
  if (type != FIELD_TYPE_STRING) return CompareNumbers(type, a, value.bytes());
  return CompareTexts(a, prefix && aLength > value.length ? value.length : aLength, value.bytes(), value.length);
}

// The length of the text before its first wildcard ("*", "?" or "\"), looked
// for in at most room bytes.
size_t LiteralLength(const char* text, size_t room) {
  // The bytes that end it, looked up: a search's plan and range ask for it again and again.
  static constexpr auto ends = [] {
    std::array<bool, 256> table{};
    table[0] = table['*'] = table['?'] = table['\\'] = true;
    return table;
  }();
  size_t n = 0;
  while (n < room && !ends[static_cast<unsigned char>(text[n])]) ++n;
  return n;
}

}  // namespace

// ---- keys ----

int BuildIndexKey(INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, KLVRec* rec,
                  const std::vector<KLVFieldInfo>* values) {
  // A key is built for every save and for each index move of a search: the
  // room is kept from key to key (one per thread), not made anew each time.
  // Its texts are cut short, so a key's fields fit in a few hundred bytes: a
  // larger room would be a page of fresh memory for a fresh process to fill.
  thread_local KLVPackBuffer buffer(256, 1024);
  thread_local std::vector<unsigned int> starts;
  buffer.curOffset = 0;
  starts.clear();
  unsigned int lastStringStart = 0;
  bool lastIsString = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    KLVFieldInfo* info = nullptr;
    if (rec) {
      info = rec->getFieldInfo(fields[i].fieldNum);
    } else {
      if (!values || i >= values->size()) break;
      info = const_cast<KLVFieldInfo*>(&(*values)[i]);
    }
    if (!info || !info->data) break;
    starts.push_back(buffer.curOffset);
    lastIsString = info->type == FIELD_TYPE_STRING;
    lastStringStart = buffer.curOffset;
    info->packField(buffer, ITEM_INDEX_STRING_LIMIT);
  }
  unsigned int size = buffer.curOffset;
  unsigned char key[GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE] = {};
  if (size > GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE) {
    // Too long for the entry: keep the fields that fit; a text that straddles
    // the end keeps what fits of it, whole characters and its zero byte.
    size_t cut = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
      unsigned int end = i + 1 < starts.size() ? starts[i + 1] : size;
      if (end <= GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE) {
        cut = end;
        continue;
      }
      bool isString = (i + 1 == starts.size()) ? lastIsString && starts[i] == lastStringStart
                                                : ValueSize(FIELD_TYPE_STRING, buffer.buffer + starts[i],
                                                            buffer.buffer + end) == end - starts[i] &&
                                                      buffer.buffer[end - 1] == 0;
      if (rec) isString = rec->getFieldInfo(fields[i].fieldNum)->type == FIELD_TYPE_STRING;
      else if (values) isString = (*values)[i].type == FIELD_TYPE_STRING;
      if (isString && starts[i] < GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE) {
        std::string_view text(reinterpret_cast<const char*>(buffer.buffer + starts[i]));
        size_t room = GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE - 1 - starts[i];
        size_t keep = IText::cutLength(text, room);
        std::memcpy(key, buffer.buffer, starts[i] + keep);
        key[starts[i] + keep] = 0;
        std::memcpy(entry->entryBytes + 8, key, sizeof key);
        return RC_OK;
      }
      break;
    }
    size = static_cast<unsigned int>(cut);
  }
  if (size) std::memcpy(key, buffer.buffer, size);
  std::memcpy(entry->entryBytes + 8, key, sizeof key);
  return RC_OK;
}

namespace {

// The keys of two entries' bytes (each ITEM_INDEX_ENTRY_LEN long, the key from
// byte 8), field by field; never read past either entry.
int CompareKeyBytes(const unsigned char* entryA, const unsigned char* entryB, const AIndexedFieldList& fields) {
  const unsigned char* a = entryA + 8;
  const unsigned char* aEnd = a + GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE;
  const unsigned char* b = entryB + 8;
  const unsigned char* bEnd = b + GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE;
  for (size_t i = 0; i < fields.size(); ++i) {
    unsigned long type = fields[i].fieldType;
    int textRc;
    unsigned int both;
    if (type == FIELD_TYPE_STRING && CompareKeyTexts(a, aEnd, b, bEnd, textRc, both)) {
      if (textRc != RC_EQUAL) return textRc;
      a += both;
      b += both;
      continue;
    }
    unsigned int sa = ValueSize(type, a, aEnd), sb = ValueSize(type, b, bEnd);
    if (sa == 0 || a + sa > aEnd || b + sb > bEnd) return RC_EQUAL;   // past the key's end
    int rc = type == FIELD_TYPE_STRING ? CompareTexts(a, KeyTextLength(a, sa), b, KeyTextLength(b, sb))
                                       : CompareNumbers(type, a, b);
    if (rc != RC_EQUAL) return rc;
    a += sa;
    b += sb;
  }
  return RC_EQUAL;
}

// The key function's compare: the keys, then (tiebreak) the slots.
int CompareEntryBytes(const unsigned char* a, const unsigned char* b, const AIndexedFieldList& fields,
                      bool tiebreak) {
  const int rc = CompareKeyBytes(a, b, fields);
  if (rc != RC_EQUAL || !tiebreak) return rc;
  const uint32_t sa = IndexGet32(a + 4), sb = IndexGet32(b + 4);
  return sa > sb ? RC_BEFORE : sa < sb ? RC_AFTER : RC_EQUAL;
}

}  // namespace

int CompareIndexKey(const INDEX_ENTRY_E* entry, const INDEX_ENTRY_E* second, const AIndexedFieldList& fields,
                    const std::vector<KLVFieldInfo>* values) {
  if (second) return CompareKeyBytes(entry->entryBytes, second->entryBytes, fields);
  const unsigned char* a = entry->entryBytes + 8;
  const unsigned char* aEnd = a + GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!values || i >= values->size()) return RC_EQUAL;
    KeyValue value(&(*values)[i]);
    if (!value.set) return RC_EQUAL;
    unsigned int sa = ValueSize(value.type, a, aEnd);
    if (sa == 0 || a + sa > aEnd) return RC_EQUAL;
    int rc = CompareWithValue(value.type, a, KeyTextLength(a, sa), value, true);
    if (rc != RC_EQUAL) return rc;
    a += sa;
  }
  return RC_EQUAL;
}

namespace {

// The assertion of a type mismatch, with its condition text (the user may go on); true when the
// types agree.
bool TypesAgree(unsigned long a, unsigned long b, const char* expression) {
  if (a == b) return true;
  pmassertFunction(__LINE__, __FILE_NAME__, expression, nullptr, 1);
  return false;
}

// The value an indexed field must equal for the search's "equal to" and "starts
// with" conditions: the criteria record's field, else the first such all-of
// condition on that field of the indexed type. Null when there is none.
KLVFieldInfo* ConditionValue(KLVItemSearch* search, unsigned long fieldNum, unsigned long indexedRecType) {
  if (search->criteriaRec) {
    KLVRec* criteria = search->criteriaRec;
    if (indexedRecType && criteria->recType() != indexedRecType) return nullptr;
    if (fieldNum < 1 || fieldNum > static_cast<unsigned long>(criteria->numFields())) return nullptr;
    return criteria->getFieldInfo(fieldNum);
  }
  for (int i = 0; i < search->allConditions.numItems; ++i) {
    KLVFieldMatch* k = search->allConditions.match(i);
    if (k->fieldNum != fieldNum || (k->searchCmd != SEARCH_EQUAL && k->searchCmd != SEARCH_STARTS_WITH)) continue;
    // A condition on a sub-record type speaks of another record's fields.
    if (k->recType != 0 && k->recType != indexedRecType) continue;
    return k;
  }
  return nullptr;
}

// Whether the entry's value at a (a text of aLength bytes to the cut) agrees
// with a condition value: exactly, texts over their part before the first
// wildcard (at most 22 characters), amounts to the cent as the conditions
// compare them.
bool AgreesWithCondition(unsigned long type, const unsigned char* a, size_t aLength, KLVFieldInfo* value) {
  if (type == FIELD_TYPE_STRING) {
    const char* text = static_cast<KLVString*>(value->data)->c_str();
    const auto* literal = reinterpret_cast<const unsigned char*>(text);
    const size_t length = CutToCharacters(literal, LiteralLength(text, kKeyTextBytes + 1), kKeyTextBytes);
    return aLength >= length && CompareTexts(a, length, literal, length) == RC_EQUAL;
  }
  if (type == FIELD_TYPE_MONEY) {
    double amount;
    std::memcpy(&amount, a, 8);
    return CompareMoney(amount, static_cast<KLVMoney*>(value->data)->amount) != 0;
  }
  KeyValue packed(value);
  return packed.set && CompareNumbers(type, a, packed.bytes()) == RC_EQUAL;
}

// The upper bound of a walk backwards from the end: -10002 when the entry sorts
// after every entry in range. A later field counts only while the earlier ones
// hold the one value their stop value allows; otherwise entries beyond the stop
// on a later field and entries in range would alternate in index order.
int CompareWithStopValues(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields,
                          const std::vector<KLVFieldInfo>& stopValues) {
  const unsigned char* a = entry->entryBytes + 8;
  const unsigned char* aEnd = a + GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE;
  for (size_t i = 0; i < fields.size() && i < stopValues.size(); ++i) {
    KeyValue stop(&stopValues[i]);
    if (!stop.set) return RC_EQUAL;
    unsigned int sa = ValueSize(stop.type, a, aEnd);
    if (sa == 0 || a + sa > aEnd) return RC_EQUAL;
    int rc = CompareWithValue(stop.type, a, KeyTextLength(a, sa), stop, true);
    if (rc != RC_EQUAL) return rc;
    if (stop.type == FIELD_TYPE_STRING && stop.length < kKeyTextBytes) return RC_EQUAL;
    a += sa;
  }
  return RC_EQUAL;
}

// What the range test needs of a text value (a start, stop or condition text),
// worked out once and kept while the text stays the same: a walk tests the same
// few values against every entry it passes. The text is told by its object and
// its leading bytes, not its address alone, since a text may be edited in place
// between walks (a criteria record's field, a condition's value).
struct PreparedText {
  const KLVString* source = nullptr;
  size_t size = 0;                             // the source's size when prepared
  unsigned int seen = 0;                       // bytes of it the lengths depend on
  unsigned char raw[kKeyTextBytes + 1] = {};   // those bytes
  // ASCII letters in upper case, zeros after: whole words are read of it.
  unsigned char folded[(kKeyTextBytes + 7) / 8 * 8] = {};
  size_t keyLength = 0;                        // as a key keeps it (KeyValue's length)
  size_t literalLength = 0;                    // before the first wildcard, to the cut
};

// A few texts a thread (several walk at once) tests: a walk's start, stop and
// condition texts, told apart by their objects first.
constexpr unsigned int kPreparedSlots = 4;
thread_local PreparedText preparedTexts[kPreparedSlots];
thread_local unsigned int nextPreparedSlot = 0;

[[gnu::always_inline]] inline const PreparedText& Prepared(const KLVString* text) {
  const size_t size = text->size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text->c_str());
  PreparedText* slots = preparedTexts;
  for (unsigned int k = 0; k < kPreparedSlots; ++k) {
    PreparedText& kept = slots[k];
    if (kept.source == text && kept.size == size && IndexSameBytes(kept.raw, bytes, kept.seen)) return kept;
  }
  PreparedText& p = slots[nextPreparedSlot++ % kPreparedSlots];
  p.source = text;
  p.size = size;
  // Both lengths read at most the bytes up to the cut and the one after it, or
  // to the zero byte.
  p.seen = static_cast<unsigned int>(std::min(size + 1, kKeyTextBytes + 1));
  std::memcpy(p.raw, bytes, p.seen);
  p.keyLength = TextLength(p.raw, p.seen, kKeyTextBytes);
  p.literalLength =
      CutToCharacters(p.raw, LiteralLength(reinterpret_cast<const char*>(p.raw), p.seen), kKeyTextBytes);
  for (size_t i = 0; i < sizeof p.folded; ++i) p.folded[i] = static_cast<unsigned char>(i < p.seen ? Upper(p.raw[i]) : 0);
  return p;
}

// CompareTexts with the second text already in upper case (its bytes readable
// in words to the length rounded up); the first text lies in an index entry,
// whose room the words never leave.
[[gnu::always_inline]] inline int CompareFolded(const unsigned char* a, size_t la, const unsigned char* folded,
                                                size_t lb) {
  const size_t n = la < lb ? la : lb;
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i < n; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, folded + i, 8);
      uint64_t differ = IndexUpperWord(x) ^ y;
      if (n - i < 8) differ &= (uint64_t(1) << (8 * (n - i))) - 1;
      if (differ) {
        const size_t at = i + static_cast<size_t>(__builtin_ctzll(differ) / 8);
        return Upper(a[at]) < folded[at] ? RC_AFTER : RC_BEFORE;
      }
    }
  } else {
    for (; i < n; ++i) {
      const unsigned int x = Upper(a[i]), y = folded[i];
      if (x != y) return x < y ? RC_AFTER : RC_BEFORE;
    }
  }
  return la == lb ? RC_EQUAL : la < lb ? RC_AFTER : RC_BEFORE;
}

// One side of the range (start or stop) against the entry's value at field i:
// RC_EQUAL, RC_AFTER or RC_BEFORE as CompareWithValue gives it; set false when
// the side holds no value there; matches false on a type mismatch.
[[gnu::always_inline]] inline int CompareWithSide(const std::vector<KLVFieldInfo>& values, size_t i,
                                                  unsigned long type, const unsigned char* a, size_t length,
                                                  bool prefix, bool& set, bool& matches, size_t& valueLength,
                                                  const char* expression) {
  const KLVFieldInfo* info = i < values.size() ? &values[i] : nullptr;
  set = false;
  if (!info || !info->data) return RC_EQUAL;
  if (info->type == FIELD_TYPE_STRING && info->stored) {
    const auto* text = static_cast<const KLVString*>(info->data);
    if (text->isEmpty()) return RC_EQUAL;
    const PreparedText& p = Prepared(text);
    set = true;
    valueLength = p.keyLength;
    matches = TypesAgree(FIELD_TYPE_STRING, type, expression);
    if (!matches) return RC_EQUAL;
    return CompareFolded(a, prefix && length > p.keyLength ? p.keyLength : length, p.folded, p.keyLength);
  }
  KeyValue value(info);
  set = value.set;
  if (!set) return RC_EQUAL;
  valueLength = value.length;
  matches = TypesAgree(value.type, type, expression);
  if (!matches) return RC_EQUAL;
  return CompareWithValue(type, a, length, value, prefix);
}

// The position of the condition ConditionValue takes for the field without a
// criteria record, whether it holds a value or not; -1 none.
int ConditionAt(KLVItemSearch& search, unsigned long fieldNum, unsigned long indexedRecType) {
  for (int i = 0; i < search.allConditions.numItems; ++i) {
    KLVFieldMatch* k = search.allConditions.match(i);
    if (k->fieldNum != fieldNum || (k->searchCmd != SEARCH_EQUAL && k->searchCmd != SEARCH_STARTS_WITH)) continue;
    if (k->recType != 0 && k->recType != indexedRecType) continue;
    return i;
  }
  return -1;
}

// A stored text value of the range (or of a condition), as the range test
// reads it.
const KLVString* RangeText(const KLVFieldInfo& info) {
  return info.type == FIELD_TYPE_STRING && info.stored && info.data ? static_cast<const KLVString*>(info.data)
                                                                     : nullptr;
}

// Whether the index's fields and the search's values and conditions are still
// those its prefix range was made of, with the same texts (a text may be
// edited in place).
[[gnu::always_inline]] inline bool PrefixRangeHolds(KLVItemSearch& search, const AIndexedFieldList& fields,
                                                    unsigned long indexedRecType) {
  const KLVPrefixRange& range = search.prefixRange;
  if (range.indexedRecType != indexedRecType || fields.data() != range.fieldsAt || fields.size() != range.fieldCount ||
      fields[0].fieldNum != range.firstField || search.criteriaRec || search.startValues.size() != 1 ||
      search.stopValues.size() != 1 || search.allConditions.numItems != range.conditions ||
      RangeText(search.startValues[0]) != range.texts[0] || RangeText(search.stopValues[0]) != range.texts[1])
    return false;
  if (range.condition >= 0) {
    KLVFieldMatch* k = search.allConditions.match(range.condition);
    if (k->type != FIELD_TYPE_STRING || k->data != range.texts[2] || (range.exact && k->searchCmd != SEARCH_EQUAL))
      return false;
  }
  for (size_t k = 0; k < std::size(range.texts); ++k) {
    const KLVString* text = range.texts[k];
    // An "equal to" or "starts with" gives the start and the stop one copy of
    // its value: its bytes are looked at once.
    if (!text || (k == 1 && text == range.texts[0])) continue;
    if (text->size() != range.size ||
        !IndexSameBytes(reinterpret_cast<const unsigned char*>(text->c_str()), range.raw, range.seen))
      return false;
  }
  return true;
}

// PrefixRangeHolds for a range made for the index's fields, looked at once a
// walk step (KLVDbSearch::walkStep): the step's look-up and the range tests
// of every entry it passes ask it again and again, and nothing edits the
// search's texts within a step.
[[gnu::always_inline]] inline bool PrefixRangeHoldsInStep(KLVItemSearch& search, const AIndexedFieldList& fields,
                                                          unsigned long indexedRecType) {
  KLVPrefixRange& range = search.prefixRange;
  if (range.fields != &fields) return false;
  const std::uint64_t step = search.walkStep;
  if (step != 0 && range.heldStep == step) return true;
  if (!PrefixRangeHolds(search, fields, indexedRecType)) return false;
  range.heldStep = step;
  return true;
}

// The range test of an entry's key against a prefix range: InSearchRange's
// answer over the first field alone, which the range makes one compare. The
// start would give RC_AFTER where the entry's text sorts below the prefix or
// is a shorter part of it, the stop RC_BEFORE where it sorts above; the
// condition asks what the start and stop already hold, but for an "equal to"
// text kept whole, where a longer text sorts above the range (every entry of
// the text itself sorts before it) rather than a record read to refuse it.
[[gnu::always_inline]] inline int InPrefixRange(const unsigned char* key, const KLVPrefixRange& range) {
  size_t n = kKeyTextBytes + 1;
  if constexpr (std::endian::native == std::endian::little) {
    // The zero byte looked for a word at a time: the key's room holds the
    // words, and the lowest byte flagged is the first zero (a flag above it
    // may be a borrow's).
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    static_assert(8 + (kKeyTextBytes + 8) / 8 * 8 <= INDEX_MAX_ENTRY_LEN);
    for (size_t i = 0; i <= kKeyTextBytes; i += 8) {
      uint64_t x;
      std::memcpy(&x, key + i, 8);
      if (const uint64_t zero = (x - ones) & ~x & high) {
        n = std::min(n, i + static_cast<size_t>(__builtin_ctzll(zero) / 8));
        break;
      }
    }
  } else {
    const void* zero = std::memchr(key, 0, kKeyTextBytes + 1);
    if (zero) n = static_cast<size_t>(static_cast<const unsigned char*>(zero) - key);
  }
  const size_t length = n <= kKeyTextBytes ? n : CutToCharacters(key, n, kKeyTextBytes);
  const size_t common = length < range.length ? length : range.length;
  const int rc = CompareFolded(key, common, range.folded, common);
  if (rc != RC_EQUAL) return rc;
  return length < range.length ? RC_AFTER : length > range.length && range.exact ? RC_BEFORE : RC_OK;
}

// Whether the condition value of the index's first field is an "equal to"
// text that a key keeps whole: a key whose text begins with it and runs on
// holds a longer field, which the condition refuses, and sorts after every
// entry the condition lets through.
bool IsWholeEqualText(KLVItemSearch* search, KLVFieldInfo* value, const PreparedText& literal) {
  return !search->criteriaRec && static_cast<KLVFieldMatch*>(value)->searchCmd == SEARCH_EQUAL &&
         literal.literalLength == static_cast<const KLVString*>(value->data)->size();
}

// The same for the key of entry, for the end of the range where a walk
// backwards begins: true when its first field runs on past such a text.
bool RunsPastEqualText(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, KLVItemSearch* search,
                       unsigned long indexedRecType) {
  if (search->criteriaRec || fields.empty() || fields[0].fieldType != FIELD_TYPE_STRING) return false;
  KLVFieldInfo* value = ConditionValue(search, fields[0].fieldNum, indexedRecType);
  if (!HoldsValue(value) || value->type != FIELD_TYPE_STRING) return false;
  const PreparedText& literal = Prepared(static_cast<const KLVString*>(value->data));
  const unsigned char* key = entry->entryBytes + 8;
  const size_t length = TextLength(key, GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE, kKeyTextBytes);
  return length > literal.literalLength && IsWholeEqualText(search, value, literal) &&
         CompareFolded(key, literal.literalLength, literal.folded, literal.literalLength) == RC_EQUAL;
}

// InSearchRange's test of each side and condition, field by field.
[[gnu::noinline]] int InSearchRangeByField(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields,
                                           KLVItemTypeSearch* search, KLVItemSearch* itemSearch,
                                           unsigned long indexedRecType) {
  const unsigned char* key = entry->entryBytes + 8;
  const unsigned char* aEnd = key + GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE;
  // The fields the range test reaches, for the test of the conditions: where
  // each starts, and a text's length to the cut. Each takes a byte at least.
  struct Reached {
    const unsigned char* at;
    size_t length;
  } reached[GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE];
  size_t numReached = 0;
  // Each field is tested by itself. A miss on the first field ends the walk; a
  // miss on a later one ends it only while every earlier field holds the one
  // value that side of the range still allows, since entries further on may
  // have a greater (or smaller) earlier field and lie in range again.
  bool startOpen = true, stopOpen = true;
  bool startPinned = true, stopPinned = true;
  const unsigned char* a = key;
  for (size_t i = 0; i < fields.size(); ++i) {
    const unsigned long type = fields[i].fieldType;
    const bool isText = type == FIELD_TYPE_STRING;
    unsigned int sa;
    size_t length = 0;
    if (isText) {
      if (a >= aEnd) break;
      // One look for the zero byte gives both the text's length to the cut and,
      // when it lies within the look, its size in the key.
      const size_t room = static_cast<size_t>(aEnd - a);
      const size_t scan = kKeyTextBytes < room ? kKeyTextBytes + 1 : room;
      const void* zero = std::memchr(a, 0, scan);
      const size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - a) : scan;
      length = CutToCharacters(a, n, kKeyTextBytes);
      sa = zero ? static_cast<unsigned int>(n + 1) : 0;
      if (!zero) sa = scan == room ? static_cast<unsigned int>(room) : ValueSize(type, a, aEnd);
    } else {
      sa = ValueSize(type, a, aEnd);
      if (sa == 0 || a + sa > aEnd) break;
    }
    reached[numReached++] = {a, length};
    if (startOpen) {
      bool set, matches = true;
      size_t valueLength = 0;
      int rc = CompareWithSide(search->startValues, i, type, a, length, false, set, matches, valueLength,
                               "StartKeyFieldInfo->type == IndexedFieldInfo->fieldType");
      if (!set) {
        startOpen = false;
      } else if (matches) {
        if (rc == RC_AFTER) return startPinned ? RC_AFTER : RC_OUT_OF_RANGE;
        if (rc != RC_EQUAL) startPinned = false;
      } else {
        startPinned = false;
      }
    }
    if (stopOpen) {
      bool set, matches = true;
      size_t valueLength = 0;
      int rc = CompareWithSide(search->stopValues, i, type, a, length, true, set, matches, valueLength,
                               "StopKeyFieldInfo->type == IndexedFieldInfo->fieldType");
      if (!set) {
        stopOpen = false;
      } else if (matches) {
        if (rc == RC_BEFORE) return stopPinned ? RC_BEFORE : RC_OUT_OF_RANGE;
        // A stop text keeps every longer text that begins with it in range, so
        // it pins the field only when it fills the whole key text.
        if (rc != RC_EQUAL || (isText && valueLength < kKeyTextBytes)) stopPinned = false;
      } else {
        stopPinned = false;
      }
    }
    a += sa;
  }

  if (!itemSearch) return RC_OK;
  for (size_t i = 0; i < numReached; ++i) {
    const unsigned long type = fields[i].fieldType;
    KLVFieldInfo* value = ConditionValue(itemSearch, fields[i].fieldNum, indexedRecType);
    if (!HoldsValue(value) ||
        !TypesAgree(static_cast<unsigned long>(value->type), type, "FieldInfo->type == IndexedFieldInfo->fieldType"))
      continue;
    if (type == FIELD_TYPE_STRING) {
      const PreparedText& literal = Prepared(static_cast<const KLVString*>(value->data));
      const size_t length = literal.literalLength;
      if (reached[i].length < length ||
          CompareFolded(reached[i].at, length, literal.folded, length) != RC_EQUAL)
        return RC_OUT_OF_RANGE;
      if (i == 0 && reached[0].length > length && IsWholeEqualText(itemSearch, value, literal)) return RC_BEFORE;
    } else if (!AgreesWithCondition(type, reached[i].at, reached[i].length, value)) {
      return RC_OUT_OF_RANGE;
    }
  }
  return RC_OK;
}

// Whether the test by field lets every entry through: neither side of the
// range holds a value for the first field (each side's test stops there) and
// no condition is one the test takes ("equal to" or "starts with"). A walk
// of the whole index in its order asks this once a row.
[[gnu::always_inline]] inline bool OpenAndUnconditioned(KLVItemTypeSearch& search, KLVItemSearch* itemSearch) {
  auto open = [](std::vector<KLVFieldInfo>& values) { return values.empty() || !HoldsValue(&values[0]); };
  if (!open(search.startValues) || !open(search.stopValues)) return false;
  if (!itemSearch) return true;
  if (itemSearch->criteriaRec) return false;
  for (int i = 0; i < itemSearch->allConditions.numItems; ++i) {
    const int command = itemSearch->allConditions.match(i)->searchCmd;
    if (command == SEARCH_EQUAL || command == SEARCH_STARTS_WITH) return false;
  }
  return true;
}

// IsIndexEntryInSearchRange with the search also as an item search (null when
// it is none), cast once by the caller. A walk's step comes here once a row:
// the one-compare test goes without the room the test by field takes.
[[gnu::always_inline]] inline int InSearchRange(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields,
                                                KLVItemTypeSearch* search, KLVItemSearch* itemSearch,
                                                unsigned long indexedRecType) {
  if (itemSearch && PrefixRangeHoldsInStep(*itemSearch, fields, indexedRecType))
    return InPrefixRange(entry->entryBytes + 8, itemSearch->prefixRange);
  if (OpenAndUnconditioned(*search, itemSearch)) return RC_OK;
  return InSearchRangeByField(entry, fields, search, itemSearch, indexedRecType);
}

}  // namespace

KLVString LiteralPrefix(const KLVString& text) { return KLVString(text.c_str(), LiteralLength(text.c_str(), text.length())); }

bool IsLiteralText(const KLVString& text) { return LiteralLength(text.c_str(), text.length()) == text.length(); }

void SetPrefixRange(KLVItemSearch& search, const AIndexKeyBuilder& builder) {
  KLVPrefixRange& range = search.prefixRange;
  range.fields = nullptr;
  range.exact = false;
  range.heldStep = 0;
  const AIndexedFieldList& fields = builder.fields;
  if (search.criteriaRec || fields.empty() || fields[0].fieldType != FIELD_TYPE_STRING ||
      search.startValues.size() != 1 || search.stopValues.size() != 1)
    return;
  const KLVString* start = RangeText(search.startValues[0]);
  const KLVString* stop = RangeText(search.stopValues[0]);
  if (!start || !stop) return;
  // The conditions the range test would take: the first field's, if any, must
  // be the same text; a later field must have none, set or not.
  const int at = ConditionAt(search, fields[0].fieldNum, builder.indexedRecType);
  for (size_t i = 1; i < fields.size(); ++i)
    if (ConditionAt(search, fields[i].fieldNum, builder.indexedRecType) >= 0) return;
  const KLVString* condition = nullptr;
  if (at >= 0) {
    KLVFieldMatch* k = search.allConditions.match(at);
    if (k->type != FIELD_TYPE_STRING || !k->data) return;
    condition = static_cast<const KLVString*>(k->data);
  }
  const size_t size = start->size();
  if (size == 0) return;
  range.seen = static_cast<unsigned int>(std::min(size + 1, kKeyTextBytes + 1));
  std::memcpy(range.raw, start->c_str(), range.seen);
  for (const KLVString* text : {stop, condition})
    if (text && text != start && (text->size() != size ||
                 !IndexSameBytes(reinterpret_cast<const unsigned char*>(text->c_str()), range.raw, range.seen)))
      return;
  range.length = TextLength(range.raw, range.seen, kKeyTextBytes);
  const size_t literal =
      CutToCharacters(range.raw, LiteralLength(reinterpret_cast<const char*>(range.raw), range.seen), kKeyTextBytes);
  // A wildcard before the cut: the condition holds less than the start and stop.
  if (range.length == 0 || (condition && literal != range.length)) return;
  for (size_t i = 0; i < sizeof range.folded; i += 8) {
    uint64_t word;
    std::memcpy(&word, range.raw + i, 8);
    word = IndexUpperWord(word);
    std::memcpy(range.folded + i, &word, 8);
  }
  std::memset(range.folded + range.length, 0, sizeof range.folded - range.length);
  range.size = size;
  range.texts[0] = start;
  range.texts[1] = stop;
  range.texts[2] = condition;
  range.conditions = search.allConditions.numItems;
  range.condition = at;
  range.exact = condition && search.allConditions.match(at)->searchCmd == SEARCH_EQUAL && size == range.length;
  range.indexedRecType = builder.indexedRecType;
  range.fieldsAt = fields.data();
  range.fieldCount = fields.size();
  range.firstField = fields[0].fieldNum;
  range.fields = &fields;
}

namespace {
// A start key holds the search's values of the first fields only; the tree
// compares whole keys, so each field after them takes the least value of its
// type (zero bytes would pass over negative numbers): from field i on, whose
// value would begin at p.
void LowestFrom(INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, size_t i, unsigned char* p) {
  unsigned char* const end = entry->entryBytes + 8 + GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE;
  for (; i < fields.size(); ++i) {
    const unsigned long type = fields[i].fieldType;
    const unsigned int size = type == FIELD_TYPE_STRING ? 1 : ValueSize(type, p, end);
    if (size == 0 || p + size > end) return;
    switch (type) {
      case FIELD_TYPE_INT: case FIELD_TYPE_RECNUM: case FIELD_TYPE_SUBRECNUM: case FIELD_TYPE_DURATION:
        IndexPut32(p, 0x80000000u);
        break;
      case FIELD_TYPE_MONEY: case FIELD_TYPE_NUMBER: {
        const double lowest = -std::numeric_limits<double>::infinity();
        std::memcpy(p, &lowest, sizeof lowest);
        break;
      }
      default:   // an empty text, the first date or time: zero bytes
        std::memset(p, 0, size);
    }
    p += size;
  }
}

// The same after the start values the key holds.
void LowestAfterStartValues(INDEX_ENTRY_E* entry, const AIndexedFieldList& fields,
                            const std::vector<KLVFieldInfo>& values) {
  unsigned char* p = entry->entryBytes + 8;
  unsigned char* const end = p + GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE;
  size_t i = 0;
  for (; i < fields.size() && i < values.size() && values[i].data; ++i) {
    const unsigned int size = ValueSize(fields[i].fieldType, p, end);
    // A key cut short at the entry's end has no room after it.
    if (size == 0 || p + size >= end) return;
    p += size;
  }
  LowestFrom(entry, fields, i, p);
}
}  // namespace

int IsIndexEntryInRange(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, KLVItemTypeSearch* search) {
  return IsIndexEntryInSearchRange(entry, fields, search, search ? search->recType : 0);
}

int IsIndexEntryInSearchRange(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, KLVItemTypeSearch* search,
                              unsigned long indexedRecType) {
  if (!search) return RC_OK;
  return InSearchRange(entry, fields, search, search->asItemSearch(), indexedRecType);
}

int ItemIndexKeyCallback(int flags, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* entry,
                         INDEX_ENTRY_E* second, KLVDbSearch* search, int) {
  auto* builder = static_cast<AIndexKeyBuilder*>(tag->indexObject);
  // Compares, the most frequent calls of a walk, need no search; range tests,
  // the next most frequent, ask it their own way.
  auto* itemSearch = command == INDEXCMD_STARTKEY || command == INDEXCMD_STOPKEY
                         ? KLVCachedCast<KLVItemTypeSearch>(search)
                         : nullptr;
  switch (command) {
    case INDEXCMD_BUILDKEY:
      if (!rec || rec->recType() != builder->indexedRecType) return RC_NOTHING_TO_DO;
      entry->blockOffset = 0;
      entry->position = 0;
      {
        auto* dbRec = KLVCachedCast<KLVDbRec>(rec);
        uint32_t slot = dbRec ? static_cast<uint32_t>(dbRec->slotOffset()) : 0;
        IndexPut32(entry->entryBytes, slot);
        IndexPut32(entry->entryBytes + 4, slot);
      }
      return BuildIndexKey(entry, builder->fields, rec, nullptr);
    case INDEXCMD_COMPARE:
      return CompareEntryBytes(entry->entryBytes, second->entryBytes, builder->fields,
                               !(flags & KEYROLE_NO_TIEBREAK));
    case INDEXCMD_INRANGE: {
      // One call for the usual item search, which is a type search too.
      KLVItemSearch* items = search ? search->asItemSearch() : nullptr;
      KLVItemTypeSearch* typed = items ? items : search ? search->asItemTypeSearch() : nullptr;
      return typed ? InSearchRange(entry, builder->fields, typed, items, builder->indexedRecType) : RC_OK;
    }
    case INDEXCMD_STARTKEY:
      entry->blockOffset = 0;
      entry->position = 0;
      std::memset(entry->entryBytes, 0, ITEM_INDEX_ENTRY_LEN);
      if (!itemSearch || itemSearch->startValues.empty() || !itemSearch->startValues[0].data)
        return RC_NO_START_KEY;
    {
      // A prefix range holds the start text as the key keeps it: a look-up's
      // key is that text, without packing the value again.
      KLVItemSearch* items = itemSearch->asItemSearch();
      if (items && PrefixRangeHoldsInStep(*items, builder->fields, builder->indexedRecType)) {
        const size_t length = items->prefixRange.length;
        std::memcpy(entry->entryBytes + 8, items->prefixRange.raw, length);
        // The text and its zero byte: the next field begins after them.
        LowestFrom(entry, builder->fields, 1, entry->entryBytes + 8 + length + 1);
        return RC_OK;
      }
      const int rc = BuildIndexKey(entry, builder->fields, nullptr, &itemSearch->startValues);
      if (rc == RC_OK) LowestAfterStartValues(entry, builder->fields, itemSearch->startValues);
      return rc;
    }
    case INDEXCMD_STOPKEY: {
      if (!itemSearch) return RC_OK;
      // Where the range test ends an "equal to" walk, a walk backwards begins.
      KLVItemSearch* items = itemSearch->asItemSearch();
      if (items && RunsPastEqualText(entry, builder->fields, items, builder->indexedRecType)) return RC_BEFORE;
      return CompareWithStopValues(entry, builder->fields, itemSearch->stopValues);
    }
    default:
      return RC_UNKNOWN_COMMAND;
  }
}

int ItemIndexCompare(const INDEX_TAG* tag, const unsigned char* a, const unsigned char* b) {
  return CompareEntryBytes(a, b, static_cast<const AIndexKeyBuilder*>(tag->indexObject)->fields, true);
}

namespace {
// The type index's order: the record type, then (tiebreak) the slot.
int CompareTypeKeys(const unsigned char* a, const unsigned char* b, bool tiebreak) {
  const uint32_t ta = IndexGet32(a + 4), tb = IndexGet32(b + 4);
  if (ta != tb) return ta > tb ? RC_BEFORE : RC_AFTER;
  if (!tiebreak) return RC_EQUAL;
  const uint32_t sa = IndexGet32(a + 8), sb = IndexGet32(b + 8);
  return sa > sb ? RC_BEFORE : sa < sb ? RC_AFTER : RC_EQUAL;
}
}  // namespace

int ItemTypeIndexCompare(const INDEX_TAG*, const unsigned char* a, const unsigned char* b) {
  return CompareTypeKeys(a, b, true);
}

namespace {
// Within the type of an item layer's search, or anywhere for other searches.
int TypeInRange(const INDEX_ENTRY_E* entry, KLVDbSearch* search) {
  KLVItemTypeSearch* itemSearch = search ? search->asItemTypeSearch() : nullptr;
  const unsigned long searchType = itemSearch ? itemSearch->recType : 0;
  if (!searchType) return RC_OK;
  const uint32_t t = IndexGet32(entry->entryBytes + 4);
  return t < searchType ? RC_AFTER : t > searchType ? RC_BEFORE : RC_OK;
}

// The key function's commands but the range test.
[[gnu::noinline]] int TypeKeyCommand(int flags, int command, KLVRec* rec, INDEX_ENTRY_E* entry,
                                     INDEX_ENTRY_E* second, KLVDbSearch* search) {
  // Compares, the most frequent calls of a look-up, need no search.
  KLVItemTypeSearch* itemSearch = command == INDEXCMD_COMPARE || !search ? nullptr : search->asItemTypeSearch();
  unsigned long searchType = itemSearch ? itemSearch->recType : 0;
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      auto* dbRec = KLVCachedCast<KLVDbRec>(rec);
      if (!dbRec) return RC_NOTHING_TO_DO;
      uint32_t slot = static_cast<uint32_t>(dbRec->slotOffset());
      entry->blockOffset = 0;
      entry->position = 0;
      IndexPut32(entry->entryBytes, slot);
      IndexPut32(entry->entryBytes + 4, static_cast<uint32_t>(rec->recType()));
      IndexPut32(entry->entryBytes + 8, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE:
      return CompareTypeKeys(entry->entryBytes, second->entryBytes, !(flags & KEYROLE_NO_TIEBREAK));
    case INDEXCMD_STARTKEY:
      entry->blockOffset = 0;
      entry->position = 0;
      std::memset(entry->entryBytes, 0, ITEM_TYPE_INDEX_ENTRY_LEN);
      if (!searchType) return RC_NO_START_KEY;
      IndexPut32(entry->entryBytes + 4, static_cast<uint32_t>(searchType));
      return RC_OK;
    case INDEXCMD_STOPKEY:
      if (searchType && IndexGet32(entry->entryBytes + 4) > searchType) return RC_BEFORE;
      return RC_OK;
    default:
      return RC_UNKNOWN_COMMAND;
  }
}
}  // namespace

int ItemTypeIndexKeyCallback(int flags, int command, KLVDb*, INDEX_TAG*, KLVRec* rec, INDEX_ENTRY_E* entry,
                             INDEX_ENTRY_E* second, KLVDbSearch* search, int) {
  // A walk's step asks the range of every entry: answered without the room the
  // other commands take.
  if (command == INDEXCMD_INRANGE) return TypeInRange(entry, search);
  return TypeKeyCommand(flags, command, rec, entry, second, search);
}

// ---- quick lists ----

AIndexKeyBuilder* AIndexKeyBuilder::quickListOf(KLVDb* db, unsigned long type) {
  if (!db) return nullptr;
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if (!(tag.flags & INDEX_FLAG_QUICKLIST)) continue;
    auto* builder = dynamic_cast<AIndexKeyBuilder*>(tag.indexObject);
    if (builder && builder->indexedRecType == type) return builder;
  }
  return nullptr;
}

int AIndexKeyBuilder::quickListBatch(int begin) {
  // A tree index is no list of lines: read as text and written back at the end,
  // it would lose every entry its rebuild had added.
  if (!(tag->flags & INDEX_FLAG_QUICKLIST)) return RC_OK;
  if (begin) {
    batching_ = file.load("", 1) == RC_OK;   // CR LF read as LF
    batchText_ = batching_ ? file.content.std() : std::string();
    return batching_ ? RC_OK : RC_READ_FAILED;
  }
  if (!batching_) return RC_OK;
  batching_ = false;
  file.content = KLVString(batchText_);
  batchText_.clear();
  file.saveTextMode = 0;   // lines end with LF alone
  return file.save("") == RC_OK ? RC_OK : RC_WRITE_FAILED;
}

namespace {
bool QuickListFitsTable(KLVDb* db, unsigned long type, const std::string& text, unsigned long saving = 0);

// The record number in a line's first places (at most length bytes at p), read
// in place as strtoul reads it: blanks, a sign, digits. 0 when there is none; a
// negative number names no record either.
unsigned long LineNumber(const char* p, size_t length) {
  size_t i = 0;
  while (i < length && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  if (i < length && (p[i] == '+' || p[i] == '-')) {
    if (p[i] == '-') return 0;
    ++i;
  }
  unsigned long number = 0;
  for (; i < length && p[i] >= '0' && p[i] <= '9'; ++i) number = number * 10 + static_cast<unsigned long>(p[i] - '0');
  return number;
}

// The record's line of a quick list, its line end included.
void AppendQuickListLine(std::string& text, KLVRec* rec) {
  std::string number = std::to_string(rec->recNum);
  if (number.size() < 10) number.append(10 - number.size(), ' ');
  text += number;
  // Calendar events list their own index text; other records their short data string.
  unsigned long eventType = KLVCalendarEvent::findRecType(0);
  std::string line = (eventType != 0 && rec->recType() == eventType ? MakeEventIndexText(rec)
                                                                    : rec->dataString(nullptr, 1)).std();
  // One record, one line: line ends and zero bytes in the text become blanks.
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  text += line;
  text += '\n';
}

// A quick list's text made anew from the stored records of its type, in
// record order; false when the table's slots cannot be read.
bool RebuiltQuickListText(KLVDb* db, unsigned long type, std::string& text) {
  auto* table = dynamic_cast<KLVVDb*>(db);
  auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  if (!table || !general) return false;
  const unsigned long n = table->numRecs();
  std::vector<unsigned char> slots(n * KLVVDB_SLOT_SIZE);
  if (n && table->readSlots(1, n, slots.data()) != RC_OK) return false;
  text = "QuickList\n";
  for (unsigned long r = 1; r <= n; ++r) {
    const unsigned char* slot = slots.data() + (r - 1) * KLVVDB_SLOT_SIZE;
    if (KLVSlot::type(slot) != type || (KLVSlot::status(slot) & RECFLAG_DELETED)) continue;
    std::unique_ptr<KLVItem> rec(general->getItem(r, nullptr, 0, 0));
    if (rec) AppendQuickListLine(text, rec.get());
  }
  return true;
}
}  // namespace

int AIndexKeyBuilder::updateQuickList(KLVRec* newRec, KLVRec* oldRec) {
  if (newRec && newRec->recType() != indexedRecType) newRec = nullptr;
  if (oldRec && oldRec->recType() != indexedRecType) oldRec = nullptr;
  if (!newRec && !oldRec) return RC_NOT_QUICKLIST;
  std::lock_guard<std::mutex> guard(fileGuard_);
  // A list that cannot be read is not written either: the lines of every other
  // record would be lost with it.
  if (!batching_ && file.load("", 1) != RC_OK) return RC_READ_FAILED;   // CR LF read as LF
  // Worked on in place, every byte (a zero byte too) kept.
  std::string& text = batching_ ? batchText_ : file.content.std();
  // A list another program cut or damaged is not edited further, as its read
  // would not take it: it is made anew from the records, the saved one as it
  // is stored now (the save has written it), and the user told.
  auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  KLVDb* db = general ? general->db : nullptr;
  const unsigned long saving = newRec ? newRec->recNum : oldRec->recNum;
  if (!batching_ && db && db->indexTags.numberOf(tag, db->numIndexes) >= 0 &&
      !QuickListFitsTable(db, indexedRecType, text, saving) && RebuiltQuickListText(db, indexedRecType, text)) {
    file.saveTextMode = 0;
    if (file.save("") != RC_OK) return RC_WRITE_FAILED;
    ShowDbFailure(DBSTR_INDEX_REBUILT, {IndexDisplayName(*tag)});
    return RC_OK;
  }
  // Where the text first differs from the file's: only the rest is written.
  size_t changedFrom = text.size();
  if (oldRec && !(oldRec->flags & RECFLAG_DELETED)) {
    size_t pos = text.find('\n');
    pos = pos == std::string::npos ? text.size() : pos + 1;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      size_t lineEnd = end == std::string::npos ? text.size() : end;
      if (lineEnd == pos) break;
      const unsigned long number = LineNumber(text.data() + pos, std::min<size_t>(lineEnd - pos, 10));
      if (number == oldRec->recNum) {
        text.erase(pos, lineEnd - pos + (end == std::string::npos ? 0 : 1));
        changedFrom = std::min(changedFrom, pos);
      } else {
        pos = end == std::string::npos ? text.size() : end + 1;
      }
    }
  }
  if (newRec && !(newRec->flags & RECFLAG_DELETED)) AppendQuickListLine(text, newRec);
  if (batching_) return RC_OK;
  file.saveTextMode = 0;   // lines end with LF alone
  return file.saveFrom(changedFrom) == RC_OK ? RC_OK : RC_WRITE_FAILED;
}

namespace {

// Whether a quick list's text can be its records' lines: the header line, then
// one line for each record of the list's type that is not deleted, each
// starting with that record's number in 10 places. slots: the table's n slots,
// or null when they could not be read (only the lines' form is checked then).
// The record being saved (saving, 0 none) may be listed or not: its line is
// the save's to change.
bool QuickListLinesFit(unsigned long type, const std::string& text, const unsigned char* slots, unsigned long n,
                       unsigned long saving) {
  static constexpr std::string_view header = "QuickList\n";
  if (text.compare(0, header.size(), header) != 0) return false;
  // Every save reads the whole list: each line is looked at once, in place,
  // and the records listed are marked a byte each.
  std::vector<unsigned char> listed(slots ? n + 1 : 0);
  const char* const begin = text.data();
  const size_t size = text.size();
  unsigned long lines = 0;
  for (size_t at = header.size(); at < size;) {
    // The last line may lack its line feed (the readers take it as it stands).
    const void* feed = std::memchr(begin + at, '\n', size - at);
    const size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - begin) : size;
    // A line cut short, or an empty one (the readers would stop there).
    if (end - at < 10) return false;
    const char* line = begin + at;
    size_t digits = 0;
    unsigned long number = 0;
    for (; digits < 10 && line[digits] >= '0' && line[digits] <= '9'; ++digits)
      number = number * 10 + static_cast<unsigned long>(line[digits] - '0');
    if (digits == 0) return false;
    for (size_t i = digits; i < 10; ++i)
      if (line[i] != ' ') return false;
    if (number == 0 || (slots && number > n)) return false;
    if (slots) {
      if (listed[number]) return false;
      listed[number] = 1;
      if (number != saving) {
        const unsigned char* slot = slots + (number - 1) * KLVVDB_SLOT_SIZE;
        if (KLVSlot::type(slot) != type || (KLVSlot::status(slot) & RECFLAG_DELETED)) return false;
        ++lines;
      }
    }
    at = end + 1;
  }
  if (!slots) return true;
  unsigned long records = 0;
  const unsigned char* slot = slots;
  for (unsigned long r = 1; r <= n; ++r, slot += KLVVDB_SLOT_SIZE)
    if (r != saving && KLVSlot::type(slot) == type && !(KLVSlot::status(slot) & RECFLAG_DELETED)) ++records;
  return lines == records;
}

// The same with the table's slots as they are now.
bool QuickListFitsTable(KLVDb* db, unsigned long type, const std::string& text, unsigned long saving) {
  auto* table = dynamic_cast<KLVVDb*>(db);
  if (!table) return QuickListLinesFit(type, text, nullptr, 0, saving);
  const unsigned long n = table->numRecs();
  std::vector<unsigned char> slots(n * KLVVDB_SLOT_SIZE);
  const bool read = n == 0 || table->readSlots(1, n, slots.data()) == RC_OK;
  return QuickListLinesFit(type, text, read ? slots.data() : nullptr, n, saving);
}

}  // namespace

int AIndexKeyBuilder::loadQuickListText(std::string& text) {
  auto load = [&] {
    std::lock_guard<std::mutex> guard(fileGuard_);
    int rc = file.load("", 1);
    if (rc <= 0) text.assign(file.content.c_str(), file.content.length());
    return rc;
  };
  for (int pass = 0;; ++pass) {
    if (int rc = load(); rc > 0) return rc;
    // Lines that cannot be the records' lines are damage: the list is rebuilt
    // from the records (and the user told), then read again.
    auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
    KLVDb* db = general ? general->db : nullptr;
    const int number = db ? db->indexTags.numberOf(tag, db->numIndexes) : -1;
    if (pass > 0 || number < 0 || QuickListFitsTable(db, indexedRecType, text)) return RC_OK;
    // Another user's save may have stood between the list and the slots read:
    // the damage is looked at again while nobody saves.
    if (LockAllIndexes(0, db, 0) != RC_OK) return RC_OK;
    const bool fits = load() > 0 || QuickListFitsTable(db, indexedRecType, text);
    UnlockAllIndexes(0, db);
    if (fits) return RC_OK;
    if (RebuildDamagedIndex(db, unsigned(number), general->prototypeRec) != RC_OK) return RC_OK;
  }
}

// ---- Index records ----

AIndexItem::AIndexItem(KLVRecDef* definition) : KLVItem(definition) {}

KLVRec* AIndexItem::newEmptyRec() {
  auto* rec = new AIndexItem;
  rec->fields.recDef = fields.recDef.get();
  return rec;
}

int IsValidIndexName(const KLVString& name) {
  size_t n = name.length();
  if (n < 1 || n > ITEM_INDEX_NAME_LIMIT) return 0;
  for (const char* p = name.c_str(); *p; ++p) {
    char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return 0;
  }
  return 1;
}

int AIndexItem::openIndex(int installOnly, int rebuild, KLVDb* table) {
  auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  if (!general || !general->db) return RC_FAILED;
  KLVDb* itemDb = table ? table : general->db;
  // The name becomes a file name beside item.db: only plain names, and never
  // one that an installed index already uses.
  if (!IsValidIndexName(name)) return RefuseIndex(ITEMSTR_BAD_INDEX_NAME, name);
  for (unsigned int i = 0; i < itemDb->numIndexes; ++i) {
    auto* other = dynamic_cast<AIndexKeyBuilder*>(itemDb->indexTags[i].indexObject);
    if (other && other->indexRecNum != recNum &&
        IText::compareNoCase(KLVItemPath::Stem(other->fileName), name.c_str()) == 0) {
      return RefuseIndex(ITEMSTR_DUPLICATE_INDEX_NAME, name);
    }
  }
  if (itemDb->numIndexes >= MAX_INDEXES) return RefuseIndex(ITEMSTR_TOO_MANY_INDEXES, name);
  unsigned int slotNum = itemDb->numIndexes++;
  INDEX_TAG& tag = itemDb->indexTags[slotNum];
  tag.flags = isQuickList.value == 1 ? static_cast<unsigned int>(INDEX_FLAG_QUICKLIST) : 0u;
  tag.entryLen = ITEM_INDEX_ENTRY_LEN;
  tag.keyFn = ItemIndexKeyCallback;
  tag.compareInPlace = ItemIndexCompare;
  tag.compareOf = ItemIndexKeyCallback;
  tag.fileName = nullptr;
  tag.name = nullptr;
  auto* builder = new AIndexKeyBuilder(&tag);
  tag.indexObject = builder;
  builder->keyCallback = ItemIndexKeyCallback;
  builder->indexedRecType = static_cast<unsigned long>(recType.value);
  builder->indexRecNum = recNum;
  // The types of the indexed fields, as the type's records have them (a record
  // of the type shares its definition's field table).
  KLVRecDef* indexedDef = KLVRecDef::getItemDef(builder->indexedRecType, 0);
  const KLVFieldDescriptor* typeFields = indexedDef && indexedDef->prototypeRec ? indexedDef->fieldInfo : nullptr;
  const unsigned long typeNumFields = typeFields ? static_cast<unsigned long>(indexedDef->numFields()) : 0;
  for (int i = 1; i <= fields.numItems; ++i) {
    auto* f = static_cast<AIndexFieldSubItem*>(fields.item(i));
    unsigned long num = static_cast<unsigned long>(f->fieldNum.value);
    unsigned long type = num;
    if (num != RECFLAGS_FIELDNUM && num != RAMFLAGS_FIELDNUM)
      type = num >= 1 && num <= typeNumFields ? static_cast<unsigned long>(typeFields[num].type)
                                               : static_cast<unsigned long>(FIELD_TYPE_HEADER);
    builder->fields.push_back({num, type});
  }
  // A key is built from the indexed fields (the flag words come with the record
  // as it is); a quick list's line of a stored copy only from its number.
  // The texts a key begins with, one after the other, in the order CompareKeyBytes gives them.
  tag.orderTexts = 0;
  if (!(tag.flags & INDEX_FLAG_QUICKLIST))
    while (tag.orderTexts < builder->fields.size() && builder->fields[tag.orderTexts].fieldType == FIELD_TYPE_STRING)
      ++tag.orderTexts;
  tag.orderTextAt = tag.orderTexts ? 8u : 0u;
  tag.keyFieldsUpTo = 0;
  tag.keyFields.clear();
  if (!(tag.flags & INDEX_FLAG_QUICKLIST))
    for (const AIndexedField& f : builder->fields)
      if (f.fieldNum != RECFLAGS_FIELDNUM && f.fieldNum != RAMFLAGS_FIELDNUM) {
        tag.keyFieldsUpTo = std::max(tag.keyFieldsUpTo, f.fieldNum > INT_MAX ? INT_MAX : int(f.fieldNum));
        tag.keyFields.push_back(f.fieldNum > INT_MAX ? INT_MAX : int(f.fieldNum));
      }
  builder->name = name;
  tag.name = builder->name.c_str();
  builder->fileName = KLVItemPath::ReplaceFileName(itemDb->fileName, std::string(name.c_str()) + ".dbi");
  tag.fileName = builder->fileName.c_str();

  if (installOnly) return RC_OK;
  if (rebuild) ReindexItemIndex(this, itemDb, slotNum);
  else IndexControl(0, INDEXCMD_OPEN, itemDb, general->prototypeRec, slotNum);
  return RC_OK;
}

namespace {
int InstallIndexes(KLVDb* db, bool onlyNew) {
  ForEachIndexItem([&](AIndexItem* index) {
    bool installed = false;
    if (onlyNew && db)
      for (unsigned int i = 0; i < db->numIndexes; ++i) {
        auto* b = dynamic_cast<AIndexKeyBuilder*>(db->indexTags[i].indexObject);
        if (b && b->indexRecNum == index->recNum) installed = true;
      }
    if (!installed && !(index->flags & RECFLAG_DELETED)) index->openIndex(1, 0);
    return true;
  });
  KLVItemDef* def = IndexDef();
  if (db && def) IndexControl(0, INDEXCMD_OPEN, db, def->prototypeRec, 0);
  return RC_OK;
}
}  // namespace

int OpenItemIndexes(KLVDb* db) { return InstallIndexes(db, false); }

int OpenNewItemIndexes(KLVDb* db) {
  if (!db && IndexDef()) db = IndexDef()->db;
  return InstallIndexes(db, true);
}

AIndexItem* FindIndexItemGivenName(KLVString name, unsigned long recType) {
  AIndexItem* found = nullptr;
  ForEachIndexItem([&](AIndexItem* index) {
    if (IText::compareNoCase(index->name.c_str(), name.c_str()) != 0) return true;
    if (recType) pmassertContinue(static_cast<unsigned long>(index->recType.value) == recType);
    found = index;
    return false;
  });
  return found;
}

int ReindexItemIndex(AIndexItem* indexItem, KLVDb* db, unsigned int slotNum) {
  if (!indexItem || !db || slotNum >= db->numIndexes) return RC_FAILED;
  INDEX_TAG& tag = db->indexTags[slotNum];
  // The wait pointer shows while the program's count is above 0.
  KLVProgram* program = KLVItemsProgram();
  if (program) program->raiseWaitCount();
  auto finish = [&] {
    UnlockAllIndexes(0, db);
    if (program) program->lowerWaitCount();
  };
  if (LockAllIndexes(0, db, 1) != RC_OK) {
    if (program) program->lowerWaitCount();
    return RC_LOCK_REFUSED;
  }
  auto fail = [&](unsigned long text, int rc) {
    finish();
    ShowIndexMessage(text, tag.fileName);
    return rc;
  };
  if (!tag.file.isOpen) {
    KLVFile::openModes mode = db->openMode >= KLVFile::openSharedRead ? KLVFile::openSharedCreate : KLVFile::openCreate;
    if (IsError(OpenIndexFile(db, slotNum, mode))) return fail(DBSTR_REBUILD_OPEN_FAILED, RC_OPEN_FAILED2);
  }
  if (!tag.file.holdsWholeFileLock() &&
      tag.file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 1) != RC_OK)
    return fail(DBSTR_REBUILD_LOCK_FAILED, RC_ABORTED);
  // Emptied first: the header alone would leave the old lines or blocks behind.
  int rc = tag.file.setFileSize(0);
  if (rc == RC_OK) {
    if (tag.flags & INDEX_FLAG_QUICKLIST) {
      static const char header[] = "QuickList\n";
      rc = tag.file.writeBlock(0, sizeof header - 1, header);
    } else {
      unsigned char header[INDEX_HEADER_SIZE] = {1, 0, 0, 0};
      rc = tag.file.writeBlock(0, sizeof header, header);
    }
  }
  if (rc != RC_OK) return fail(DBSTR_REBUILD_WRITE_FAILED, RC_WRITE_FAILED);

  tag.flags |= INDEX_FLAG_REBUILD;
  int failed = RC_OK;
  KLVItemDef* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(static_cast<unsigned long>(indexItem->recType.value), 0));
  if (def) {
    if (tag.indexObject) tag.indexObject->quickListBatch(1);
    KLVItemTypeSearch search(1, def->recType);
    for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;) {
      failed = UpdateIndexes(1, db, rec, nullptr);
      if (failed != RC_OK) {
        delete rec;
        break;
      }
      rec = def->getItem(nextItem, rec, &search, 1, 0);
    }
    if (tag.indexObject && tag.indexObject->quickListBatch(0) != RC_OK && failed == RC_OK) failed = RC_WRITE_FAILED;
  }
  tag.flags &= ~INDEX_FLAG_REBUILD;
  if (failed != RC_OK) return fail(DBSTR_REBUILD_UPDATE_FAILED, RC_REBUILD_STOPPED);
  finish();
  return RC_OK;
}

KLVSubItemDef* ConstructIndexFieldSubItemDef(KLVModule* module, unsigned long number) {
  auto* proto = new AIndexFieldSubItem;
  auto* def = new KLVSubItemDef(module, number, proto, 1, 0, "", "");
  def->setField(1, &proto->fieldNum, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setView(MakeBuiltInView, module, 5460);
  def->finishInit(0);
  return def;
}

KLVItemDef* ConstructIndexItemDef(KLVModule* module, unsigned long number, KLVDb* db) {
  auto* proto = new AIndexItem;
  auto* def = new KLVItemDef(module, number, "item.db", proto, 5, 0, db, "", "Index", 1);
  def->setField(1, &proto->recordType, FIELD_TYPE_INT, 0, 0, 0, 0, "", 0);
  def->setField(2, &proto->name, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->recType, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->fields, FIELD_TYPE_ARRAY, 1, 0, 0, 0, "", 0);
  def->setField(5, &proto->isQuickList, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setView(MakeBuiltInView, module, 5450);
  def->finishInit(0);
  proto->fields.recDef = ConstructIndexFieldSubItemDef(module, 0);
  return def;
}
