// The byte form of records, sub-records and record arrays: an optional flag byte,
// then every stored field in field order with no padding. A body that ends at a
// field boundary gives the remaining fields their defaults; one that ends inside a
// field is damaged and reported by the buffer.
#include "klvrec.h"
#include "klvrecint.h"
#include "klvpacktext.h"
#include <emmintrin.h>

namespace KLVRecLayer {

int packValue(KLVPackBuffer& buffer, int type, void* data, unsigned long maxLength) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      auto* v = static_cast<KLVInt*>(data);
      return buffer.packInt(static_cast<uint32_t>(v->value), v->numBits / 8);
    }
    case FIELD_TYPE_STRING: return buffer.packString(static_cast<KLVString*>(data)->c_str(), maxLength);
    case FIELD_TYPE_DATE: return buffer.packCode(static_cast<KLVDate*>(data)->code);
    case FIELD_TYPE_TIME: return buffer.packCode(static_cast<KLVTime*>(data)->code);
    case FIELD_TYPE_MONEY: return buffer.packDouble(static_cast<KLVMoney*>(data)->amount);
    case FIELD_TYPE_NUMBER: return buffer.packDouble(static_cast<KLVNumber*>(data)->value);
    case FIELD_TYPE_ARRAY: return static_cast<KLVRecArray*>(data)->pack(buffer, 1);
    case FIELD_TYPE_PACK_OBJECT:
    case FIELD_TYPE_CUSTOM:
    case FIELD_TYPE_DURATION: return static_cast<KLVPackObject*>(data)->pack(buffer, 1);
    default: return RC_OK;
  }
}

int unpackValue(KLVPackBuffer& buffer, int type, void* data) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      // Zero-extended whatever the sign: a signed 8-bit -1 reads back as 255.
      auto* v = static_cast<KLVInt*>(data);
      uint32_t raw = 0;
      int rc = buffer.unpackInt(raw, v->numBits / 8);
      if (rc == RC_OK) v->value = static_cast<int32_t>(raw);
      return rc;
    }
    case FIELD_TYPE_STRING: return buffer.unpackString(*static_cast<KLVString*>(data));
    case FIELD_TYPE_DATE: return buffer.unpackCode(static_cast<KLVDate*>(data)->code);
    case FIELD_TYPE_TIME: return buffer.unpackCode(static_cast<KLVTime*>(data)->code);
    case FIELD_TYPE_MONEY: return buffer.unpackDouble(static_cast<KLVMoney*>(data)->amount);
    case FIELD_TYPE_NUMBER: return buffer.unpackDouble(static_cast<KLVNumber*>(data)->value);
    case FIELD_TYPE_ARRAY: return static_cast<KLVRecArray*>(data)->unpack(buffer, 1);
    case FIELD_TYPE_PACK_OBJECT:
    case FIELD_TYPE_CUSTOM:
    case FIELD_TYPE_DURATION: return static_cast<KLVPackObject*>(data)->unpack(buffer, 1);
    default: return RC_OK;
  }
}

void setMissingValue(int type, void* data) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      auto* v = static_cast<KLVInt*>(data);
      v->value = v->defaultValue;
      break;
    }
    case FIELD_TYPE_DATE: static_cast<KLVDate*>(data)->code = KLVDate::emptyCode; break;
    case FIELD_TYPE_TIME: static_cast<KLVTime*>(data)->code = KLVTime::emptyCode; break;
    case FIELD_TYPE_MONEY: static_cast<KLVMoney*>(data)->amount = 0.0; break;
    case FIELD_TYPE_NUMBER: static_cast<KLVNumber*>(data)->value = 0.0; break;
    case FIELD_TYPE_ARRAY: static_cast<KLVRecArray*>(data)->setAside(); break;
    case FIELD_TYPE_PACK_OBJECT:
    case FIELD_TYPE_CUSTOM:
    case FIELD_TYPE_DURATION: static_cast<KLVPackObject*>(data)->setToDefault(); break;
    default: break;   // strings keep their text
  }
}

}  // namespace KLVRecLayer

using namespace KLVRecLayer;

namespace {
// A sub-record's 4-byte length, least significant byte first.
uint32_t little32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// An array's count and default bytes, read for every array of every row: in
// place when the byte is there, else by the buffer, which reports the end.
int takeByte(KLVPackBuffer& buffer, unsigned char& value) {
  if (!buffer.buffer || buffer.curOffset >= buffer.bufferSize) return buffer.unpackByte(value);
  value = buffer.buffer[buffer.curOffset++];
  return RC_OK;
}

// An integer field read as unpackValue reads it (zero-extended whatever the
// sign), in place at offset at of the size bytes when its bytes are there:
// true, at moved past them. false, with nothing changed, when they are not
// (unpackValue then reads it or reports the end).
bool takeIntAt(const unsigned char* bytes, uint32_t size, uint32_t& at, KLVInt& v) {
  const int width = v.numBits / 8;
  const uint32_t n = width == 1 || width == 2 ? static_cast<uint32_t>(width) : 4;
  if (!bytes || static_cast<uint64_t>(at) + n > size) return false;
  const unsigned char* p = bytes + at;
  uint32_t raw = p[0];
  if (n > 1) raw |= static_cast<uint32_t>(p[1]) << 8;
  if (n > 2) raw |= static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  at += n;
  v.value = static_cast<int32_t>(raw);
  return true;
}
}  // namespace

namespace {
// One stored field of KLVRec::pack. Texts and integers are most of the
// fields: written in place without a call.
int PackField(KLVPackBuffer& buffer, int type, void* data) {
  switch (type) {
    case FIELD_TYPE_STRING: return KLVPutText(buffer, *static_cast<KLVString*>(data));
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      auto* v = static_cast<KLVInt*>(data);
      return buffer.putInt(static_cast<uint32_t>(v->value), v->numBits / 8);
    }
    default: return packValue(buffer, type, data, 0);
  }
}
}  // namespace

int KLVRec::pack(KLVPackBuffer& buffer, int withFlagByte) {
  int rc = RC_OK;
  if (withFlagByte == 1) rc = buffer.putInt(flags, 1);
  // A definition that its plan covers gave every field an object of its own:
  // its stored fields are written without asking each descriptor.
  if (const KLVFieldPlan* plan = recDef && fieldInfo == recDef->fieldInfo && ramFieldData ? recDef->fieldPlan() : nullptr) {
    void** const objects = ramFieldData;
    for (const KLVFieldPlan::Field& f : plan->storedFields) {
      if (rc != RC_OK) break;
      rc = PackField(buffer, f.type, objects[f.idc]);
    }
    return rc;
  }
  const int count = numFields();
  const KLVFieldDescriptor* table = fieldInfo;
  for (int fieldNum = 1; rc == RC_OK && fieldNum <= count; ++fieldNum) {
    const KLVFieldDescriptor& d = table[fieldNum];
    if (!d.stored) continue;
    void* data = fieldValue(table, this, fieldNum);
    if (!data) continue;
    rc = PackField(buffer, d.type, data);
  }
  return rc;
}

long KLVRec::storedWidth(int type, void* data) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      const int n = static_cast<KLVInt*>(data)->numBits / 8;   // as unpackInt reads it
      return n == 1 || n == 2 ? n : 4;
    }
    case FIELD_TYPE_STRING: return storedText;
    case FIELD_TYPE_DATE:
    case FIELD_TYPE_TIME: return 2;
    case FIELD_TYPE_MONEY:
    case FIELD_TYPE_NUMBER: return 8;
    case FIELD_TYPE_ARRAY:
    case FIELD_TYPE_PACK_OBJECT:
    case FIELD_TYPE_CUSTOM:
    case FIELD_TYPE_DURATION: return storedUnknown;
    default: return 0;   // nothing stored
  }
}

namespace {
// The offset just behind the count-th zero byte from offset on (count texts
// stepped over), or length when the bytes end first. A test of one field of
// record after record steps over the texts before it: sixteen bytes are
// looked at in one compare while they lie inside the bytes.
unsigned long PastTexts(const unsigned char* bytes, unsigned long offset, unsigned long length, unsigned int count) {
  const __m128i zero = _mm_setzero_si128();
  for (; length - offset >= 16; offset += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
    for (auto zeros = static_cast<unsigned int>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero))); zeros;
         zeros &= zeros - 1)
      if (--count == 0) return offset + static_cast<unsigned long>(__builtin_ctz(zeros)) + 1;
  }
  for (; offset < length; ++offset)
    if (!bytes[offset] && --count == 0) return offset + 1;
  return length;
}
}  // namespace

bool KLVRec::storedField(const unsigned char* bytes, unsigned long length, int fieldNum, unsigned long& at,
                         unsigned long& size) {
  if (fieldNum < 1 || fieldNum > numFields()) return false;
  // A record its definition's plan covers has an object for every field: the
  // stored fields are stepped over in the plan's order, texts in runs.
  if (const KLVFieldPlan* plan = recDef && fieldInfo == recDef->fieldInfo && ramFieldData ? recDef->fieldPlan() : nullptr) {
    const KLVFieldPlan::Field* f = plan->storedFields.data();
    const KLVFieldPlan::Field* const end = f + plan->storedFields.size();
    unsigned long offset = 0;
    while (f != end && f->fieldNum <= fieldNum) {
      if (offset >= length) return false;   // ended before: the field keeps what the object held
      if (f->type == FIELD_TYPE_STRING) {
        unsigned int texts = 0;
        while (f != end && f->fieldNum < fieldNum && f->type == FIELD_TYPE_STRING) ++texts, ++f;
        if (texts) {
          offset = PastTexts(bytes, offset, length, texts);
          continue;
        }
        const unsigned long past = PastTexts(bytes, offset, length, 1);
        if (past == length && (length == offset || bytes[length - 1])) return false;   // not ended
        at = offset;
        size = past - 1 - offset;
        return true;
      }
      const long stored = storedWidth(f->type, ramFieldData[f->idc]);
      if (stored == storedUnknown) return false;
      const auto width = static_cast<unsigned long>(stored);
      if (width > length - offset) return false;
      if (f->fieldNum == fieldNum) {
        if (width == 0) return false;   // stores nothing
        at = offset;
        size = width;
        return true;
      }
      offset += width;
      ++f;
    }
    return false;
  }
  unsigned long offset = 0;
  for (int f = 1; f <= fieldNum; ++f) {
    const KLVFieldDescriptor& d = fieldInfo[f];
    if (!d.stored) continue;
    void* data = fieldValue(fieldInfo, this, f);
    if (!data) continue;
    if (offset >= length) return false;   // ended before: the field keeps what the object held
    unsigned long width;
    if (d.type == FIELD_TYPE_STRING) {
      const unsigned long past = PastTexts(bytes, offset, length, 1);
      if (past == length && (length == offset || bytes[length - 1])) return false;   // not ended
      width = past - offset;
    } else {
      const long stored = storedWidth(d.type, data);
      if (stored == storedUnknown) return false;
      width = static_cast<unsigned long>(stored);
      if (width > length - offset) return false;
    }
    if (f == fieldNum) {
      if (width == 0) return false;   // stores nothing
      at = offset;
      size = d.type == FIELD_TYPE_STRING ? width - 1 : width;
      return true;
    }
    offset += width;
  }
  return false;
}

namespace {
// Past count texts from offset on, as PastTexts steps; false when the bytes
// may end before the last one's zero byte (a zero at the very end is not told
// from texts cut short there).
bool StepTexts(const unsigned char* bytes, unsigned long& offset, unsigned long length, unsigned int count) {
  if (offset >= length) return false;
  const unsigned long past = PastTexts(bytes, offset, length, count);
  if (past == length && (count > 1 || bytes[length - 1])) return false;
  offset = past;
  return true;
}

// Whether b holds at bAt the text a holds at aAt, its zero byte with it (width:
// the text's bytes and the zero), as a look for a's zero and a compare of that
// many bytes would tell: both walked at once, sixteen bytes a step while both
// have them, never beyond either end. false also when a's text is not ended
// before a ends.
bool SameTextAt(const unsigned char* a, unsigned long aAt, unsigned long aLength, const unsigned char* b,
                unsigned long bAt, unsigned long bLength, unsigned long& width) {
  if (aAt >= aLength || bAt >= bLength) return false;
  const unsigned char* const x = a + aAt;
  const unsigned char* const y = b + bAt;
  const unsigned long room = std::min(aLength - aAt, bLength - bAt);
  const __m128i zero = _mm_setzero_si128();
  unsigned long i = 0;
  for (; room - i >= 16; i += 16) {
    const __m128i xs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
    const auto ends = static_cast<unsigned int>(_mm_movemask_epi8(_mm_cmpeq_epi8(xs, zero)));
    const auto differs = ~static_cast<unsigned int>(_mm_movemask_epi8(_mm_cmpeq_epi8(xs, ys))) & 0xFFFFu;
    if (const unsigned int stop = ends | differs) {
      const auto at = static_cast<unsigned int>(__builtin_ctz(stop));
      if (differs >> at & 1u) return false;
      width = i + at + 1;
      return true;
    }
  }
  for (; i < room; ++i) {
    if (x[i] != y[i]) return false;
    if (x[i] == 0) {
      width = i + 1;
      return true;
    }
  }
  return false;
}
}  // namespace

int KLVRec::sameStoredFields(const unsigned char* a, unsigned long aLength, const unsigned char* b,
                             unsigned long bLength, int prefix, const int* named, int count) {
  const KLVFieldPlan* plan = recDef && fieldInfo == recDef->fieldInfo && ramFieldData ? recDef->fieldPlan() : nullptr;
  if (!plan) return -1;
  const int last = std::max(prefix, count ? named[count - 1] : 0);
  if (last == 0) return 1;
  if (last > numFields()) return 0;
  const KLVFieldPlan::Field* f = plan->storedFields.data();
  const KLVFieldPlan::Field* const end = f + plan->storedFields.size();
  const int* nextNamed = named;
  const int* const namedEnd = named + count;
  bool prefixSeen = prefix == 0;
  unsigned long aAt = 0, bAt = 0;
  while (f != end && f->fieldNum <= last) {
    // A named field the plan has not (not stored) cannot be found in the bytes.
    if (nextNamed != namedEnd && *nextNamed < f->fieldNum) return 0;
    const bool isNamed = nextNamed != namedEnd && *nextNamed == f->fieldNum;
    const bool compared = isNamed || f->fieldNum <= prefix;
    if (!compared && f->type == FIELD_TYPE_STRING) {
      // The texts up to the next compared field, stepped over on both sides at once.
      unsigned int texts = 0;
      for (; f != end && f->fieldNum <= last && f->type == FIELD_TYPE_STRING &&
             !(nextNamed != namedEnd && *nextNamed <= f->fieldNum);
           ++f)
        ++texts;
      if (!StepTexts(a, aAt, aLength, texts) || !StepTexts(b, bAt, bLength, texts)) return 0;
      continue;
    }
    nextNamed += isNamed;
    prefixSeen = prefixSeen || f->fieldNum == prefix;
    unsigned long aWidth = 0;
    if (f->type == FIELD_TYPE_STRING) {
      // A compared text (the others were stepped over above).
      if (!SameTextAt(a, aAt, aLength, b, bAt, bLength, aWidth)) return 0;
    } else {
      const long stored = storedWidth(f->type, ramFieldData[f->idc]);
      if (stored == storedUnknown || aAt >= aLength) return 0;
      aWidth = static_cast<unsigned long>(stored);
      if (aWidth > aLength - aAt) return 0;
      if (aWidth == 0 && (isNamed || f->fieldNum == prefix)) return 0;   // stores nothing
      if (!compared && (bAt >= bLength || aWidth > bLength - bAt)) return 0;
      // b holds the field at bAt with the same width and bytes exactly when it
      // holds a's bytes there.
      if (compared && (bAt >= bLength || aWidth > bLength - bAt || std::memcmp(a + aAt, b + bAt, aWidth) != 0))
        return 0;
    }
    aAt += aWidth;
    bAt += aWidth;
    ++f;
  }
  return nextNamed == namedEnd && prefixSeen ? 1 : 0;
}

int KLVRec::unpack(KLVPackBuffer& buffer, int withFlagByte) {
  seal_ = 0;
  if (withFlagByte == 1) {
    int rc = buffer.unpackByte(flags);
    if (rc != RC_OK) {
      dropLeftForRead();
      return rc;
    }
  }
  return unpackFields(buffer);
}

void KLVRec::dropLeftForRead() {
  seal_ = 0;
  if (!leftForRead_) return;
  leftForRead_ = false;
  if (const KLVFieldPlan* plan = recDef ? recDef->fieldPlan() : nullptr) dropLeft(*plan, 0);
}

void KLVRec::dropLeft(const KLVFieldPlan& plan, size_t from) {
  for (size_t k = from; k < plan.storedFields.size(); ++k) {
    const KLVFieldPlan::Field& f = plan.storedFields[k];
    if (f.type == FIELD_TYPE_STRING) static_cast<KLVString*>(ramFieldData[f.idc])->std().clear();
    else if (f.type == FIELD_TYPE_ARRAY) static_cast<KLVRecArray*>(ramFieldData[f.idc])->setAside();
  }
}

int KLVRec::unpackFields(KLVPackBuffer& buffer) {
  seal_ = 0;
  // A definition that its plan covers gave every field an object of its own:
  // its stored fields are read without asking each descriptor.
  if (const KLVFieldPlan* plan = recDef && fieldInfo == recDef->fieldInfo && ramFieldData ? recDef->fieldPlan() : nullptr) {
    // The texts and arrays resetToNewForRead left are filled or put back by this read.
    const bool left = leftForRead_;
    leftForRead_ = false;
    return unpackPlanned(buffer, *plan, left);
  }
  dropLeftForRead();
  const int count = numFields();
  const KLVFieldDescriptor* table = fieldInfo;
  for (int fieldNum = 1; fieldNum <= count; ++fieldNum) {
    const KLVFieldDescriptor& d = table[fieldNum];
    if (!d.stored) continue;
    void* data = fieldValue(table, this, fieldNum);
    if (!data) continue;
    if (buffer.curOffset >= buffer.bufferSize) {
      // Written before the definition gained its later fields.
      for (; fieldNum <= count; ++fieldNum) {
        const KLVFieldDescriptor& later = table[fieldNum];
        if (!later.stored) continue;
        if (void* value = fieldValue(table, this, fieldNum)) setMissingValue(later.type, value);
      }
      return RC_OK;
    }
    // The plan's loop keeps the one copy of the text's read in place.
    const int rc = unpackValue(buffer, d.type, data);
    if (rc != RC_OK) return rc;
  }
  return RC_OK;
}

int KLVRec::unpackPlanned(KLVPackBuffer& buffer, const KLVFieldPlan& plan, bool left) {
  void** const objects = ramFieldData;
  const KLVFieldPlan::Field* const first = plan.storedFields.data();
  const KLVFieldPlan::Field* const end = first + plan.storedFields.size();
  // The offset is kept here while texts and integers are read in place, and
  // given back to the buffer before anything else reads through it.
  const unsigned char* bytes = buffer.buffer;
  uint32_t size = buffer.bufferSize;
  uint32_t at = buffer.curOffset;
  for (const KLVFieldPlan::Field* f = first; f != end; ++f) {
    void* data = objects[f->idc];
    if (f->type == FIELD_TYPE_STRING) {
      // Texts are most of the fields: read in place without a call. A text
      // not there keeps its own (setMissingValue): the reset's, also when the
      // reset left it.
      if (bytes && at < size && KLVTakeTextAt(bytes, size, at, *static_cast<KLVString*>(data))) continue;
      if (left) static_cast<KLVString*>(data)->std().clear();
    } else if ((f->type == FIELD_TYPE_INT || f->type == FIELD_TYPE_RECNUM || f->type == FIELD_TYPE_SUBRECNUM) &&
               takeIntAt(bytes, size, at, *static_cast<KLVInt*>(data))) {
      continue;
    }
    buffer.curOffset = at;
    if (at >= size) {
      // Written before the definition gained its later fields.
      for (; f != end; ++f) {
        void* value = objects[f->idc];
        if (f->type != FIELD_TYPE_STRING) setMissingValue(f->type, value);
        else if (left) static_cast<KLVString*>(value)->std().clear();
      }
      return RC_OK;
    }
    const int rc = unpackValue(buffer, f->type, data);
    if (rc != RC_OK) {
      if (left) dropLeft(plan, static_cast<size_t>(f - first) + 1);
      return rc;
    }
    bytes = buffer.buffer;
    size = buffer.bufferSize;
    at = buffer.curOffset;
  }
  buffer.curOffset = at;
  return RC_OK;
}

int KLVSubRec::pack(KLVPackBuffer& buffer, int option) {
  if (!recDef) return KLVRec::pack(buffer, option);
  uint32_t lengthAt = buffer.curOffset;
  int rc = buffer.putInt(0, 4);
  if (rc != RC_OK) return rc;
  rc = KLVRec::pack(buffer, option);
  uint32_t end = buffer.curOffset;
  if (rc == RC_OK) {
    // The length goes into the four bytes written above, least significant first.
    const uint32_t length = end - lengthAt - 4;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(buffer.buffer + lengthAt, &length, 4);
#else
    for (int i = 0; i < 4; ++i) buffer.buffer[lengthAt + i] = static_cast<unsigned char>(length >> (8 * i));
#endif
    return rc;
  }
  buffer.curOffset = lengthAt;
  buffer.packInt(end - lengthAt - 4, 4);
  buffer.curOffset = end;
  return rc;
}

int KLVSubRec::unpack(KLVPackBuffer& buffer, int option) {
  if (!recDef) return KLVRec::unpack(buffer, option);
  return unpackBody(buffer, option, nullptr);
}

int KLVSubRec::unpackBody(KLVPackBuffer& buffer, int option, const KLVFieldPlan* refilled) {
  uint32_t length = 0;
  int rc = RC_OK;
  const uint32_t at = buffer.curOffset;
  if (buffer.buffer && at <= buffer.bufferSize && buffer.bufferSize - at >= 4) {
    // Read for every sub-record: in place when the bytes are there.
    length = little32(buffer.buffer + at);
    buffer.curOffset = at + 4;
  } else {
    rc = buffer.unpackInt(length, 4);
    if (rc != RC_OK) {
      if (refilled) dropLeft(*refilled, 0);
      return rc;
    }
  }
  uint32_t start = buffer.curOffset;
  uint32_t realEnd = buffer.bufferSize;
  if (length > realEnd - start) {
    KLV_CHECK(false, kRecSource, "curOffset + Size <= bufferSize");
    buffer.curOffset = realEnd;
    if (refilled) dropLeft(*refilled, 0);
    return RC_READ_FAILED;
  }
  // The body's end stands for the buffer's end while its fields are read.
  buffer.bufferSize = start + length;
  rc = refilled ? unpackPlanned(buffer, *refilled, true) : KLVRec::unpack(buffer, option);
  buffer.bufferSize = realEnd;
  // A body written by a longer definition: the next sub-record starts behind it.
  buffer.curOffset = start + length;
  return rc;
}

int KLVRecArray::pack(KLVPackBuffer& buffer, int) {
  // Deleted sub-records are left out; the default keeps naming the same
  // sub-record among those written (the first when the default itself goes).
  int kept = 0;
  int keptBeforeDefault = 0;
  bool defaultDeleted = false;
  for (int pos = 1; pos <= numItems; ++pos) {
    bool deleted = (item(pos)->flags & RECFLAG_DELETED) != 0;
    if (!deleted) ++kept;
    if (pos == defaultPos) {
      defaultDeleted = deleted;
      keptBeforeDefault = kept;
    }
  }
  // The count and default bytes in place, as the fields after them.
  int rc = buffer.putInt(static_cast<unsigned char>(kept), 1);
  if (rc == RC_OK && keepsDefault) {
    long written = defaultPos;
    if (defaultPos >= 1 && defaultPos <= numItems) written = defaultDeleted ? 1 : keptBeforeDefault;
    rc = buffer.putInt(static_cast<unsigned char>(written), 1);
  }
  for (int pos = 1; rc == RC_OK && pos <= numItems; ++pos) {
    KLVRec* sub = item(pos);
    if (!(sub->flags & RECFLAG_DELETED)) rc = sub->pack(buffer, 0);
  }
  return rc;
}

namespace {
// A sub-record body of stored texts alone (a plan that reads them all) read
// in place into the field objects: each text whole inside the body, those
// past a body that ends first cleared, the buffer moved past the body (one
// written by a longer definition too). false, with the buffer as it was,
// when the body is not read so (its length or a text not whole there): the
// sub-record's own read then reads it again from its start, and reports.
bool TakeTextsBody(KLVPackBuffer& buffer, const KLVFieldPlan& plan, void** objects) {
  const unsigned char* const bytes = buffer.buffer;
  const uint32_t at = buffer.curOffset;
  if (!bytes || at > buffer.bufferSize || buffer.bufferSize - at < 4) return false;
  const uint32_t length = little32(bytes + at);
  const uint32_t start = at + 4;
  if (length > buffer.bufferSize - start) return false;
  const uint32_t end = start + length;
  uint32_t p = start;
  const KLVFieldPlan::Field* f = plan.storedFields.data();
  const KLVFieldPlan::Field* const last = f + plan.storedFields.size();
  for (; f != last && p < end; ++f)
    if (!KLVTakeTextAt(bytes, end, p, *static_cast<KLVString*>(objects[f->idc]))) return false;
  for (; f != last; ++f) static_cast<KLVString*>(objects[f->idc])->std().clear();
  buffer.curOffset = end;
  return true;
}
}  // namespace

int KLVRecArray::unpack(KLVPackBuffer& buffer, int) {
  // Asked once for all the sub-records of the read, not for each one.
  const KLVRec* proto = recDef ? recDef->prototypeRec : nullptr;
  const KLVFieldPlan* plan = proto && proto->recDef == recDef.get() ? recDef->fieldPlan() : nullptr;
  // The sub-records held are filled again where they fit, in place of new
  // ones: a plain array's in the slots they stand in (a record read row after
  // row), any other's set aside first (an empty array's without a call).
  // Those a reset left standing in the kept storage are filled there too.
  const bool plain = plan && typeid(*this) == typeid(KLVRecArray);
  int held = 0;
  if (numItems && plain) held = holdForRefill();
  else if (!plain || !(held = takeHeldForRefill())) setAside();
  const std::type_info* cls = held ? &typeid(*proto) : nullptr;   // refillClass() while there is a plan
  // A class answers refillsAsNew for itself alone: asked of the prototype
  // once, for the sub-records held of its very class.
  const bool classRefills = held && proto->refillsAsNew();
  unsigned char count = 0;
  int rc = takeByte(buffer, count);
  if (rc == RC_OK && keepsDefault) {
    unsigned char pos = 0;
    rc = takeByte(buffer, pos);
    if (rc == RC_OK) defaultPos = pos;
  }
  const bool checked = plan && setAsideDef_ == recDef.get() && setAsideProto_ == proto;
  bool unmade = false;   // a new sub-record could not be had
  for (int i = 0; rc == RC_OK && i < count; ++i) {
    // A sub-record filled again is put back and read in one pass by its
    // definition's plan: in its slot as addItem(nullptr) puts a new one, its
    // marks as a new one's, the fields the read does not fill as new (none
    // for a definition of stored texts alone), then the read. The one in the
    // slot first; one unlike a new one goes.
    KLVSubRec* sub = nullptr;
    if (i < held) {
      KLVRec* there = slots()[i];
      if (classRefills && refillableOfClass(there, cls)) sub = static_cast<KLVSubRec*>(there);
      else destroyItem(there);
    }
    if (!sub && plan) sub = takeRefillable(checked);
    if (sub) {
      // Within the slots held the storage has room: the count alone grows.
      if (i < held ? (++numItems, true) : appendSlot() == RC_OK) {
        slots()[numItems - 1] = sub;
        sub->resetMarks();
        sub->ramFlags = RECFLAG_SUBREC;
        sub->recNum = numItems;
        sub->ownerArray = this;
        if (!plan->readSetsAll) sub->resetByPlan(*plan, true, true);
        else if (TakeTextsBody(buffer, *plan, sub->ramFieldData)) continue;
        rc = sub->unpackBody(buffer, 0, plan);
        continue;
      }
      destroyItem(sub);
    }
    // Within the slots held, a new one is added without growing the storage
    // over those still to come.
    KLVRec* made = i < held ? addItemInRoom() : addItem(nullptr);
    if (!made) {
      unmade = true;
      break;
    }
    rc = made->unpack(buffer, 0);
  }
  if (held) {
    // Those past the last one read go as a set-aside puts them.
    if (held > numItems) setAsideSlots(slots(), numItems, held, true);
    if (!numItems) keepStorage();
  }
  if (unmade) return RC_READ_FAILED;
  // Those of a definition without a plan are never filled again.
  if (!plan)
    for (; !setAside_.empty(); setAside_.pop_back()) destroyItem(setAside_.back());
  return rc;
}

bool KLVRecArray::storedLength(const unsigned char* bytes, unsigned long length, bool keepsDefault,
                               unsigned long& width) {
  if (length == 0) return false;
  unsigned long at = keepsDefault ? 2 : 1;
  if (at > length) return false;
  for (unsigned count = bytes[0]; count > 0; --count) {
    if (length - at < 4) return false;
    const unsigned long size = little32(bytes + at);
    at += 4;
    if (size > length - at) return false;
    at += size;
  }
  width = at;
  return true;
}
