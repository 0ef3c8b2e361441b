// Copying records: whole (through their byte form), field by field between
// record types with value conversion and skip lists, and whole sub-record arrays.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include "klvrec.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

namespace {

// A source value on its way to a destination field of another type.
struct Value {
  // readValue sets kind for texts, codes and reals only; integers and durations rely on this start
  // value, so each field needs a fresh Value.
  enum Kind { integer, text, code, real } kind = integer;
  long long i = 0;      // integer, code (unsigned 16 bits) and minutes
  double d = 0.0;
  KLVString s;
};

// Converting a double outside the range of long long is undefined, so the value is clamped first.
// The limit 9.2e18 lies just below 2^63 (about 9.223e18). 2.9 gives 2, -2.9 gives -2 and 1e30
// gives 9200000000000000000.
long long truncated(double v) {
  if (std::isnan(v)) return 0;
  constexpr double limit = 9.2e18;
  if (v >= limit) return static_cast<long long>(limit);
  if (v <= -limit) return -static_cast<long long>(limit);
  return static_cast<long long>(v);   // toward zero
}

long long asInteger(const Value& v) {
  switch (v.kind) {
    case Value::text: return integerFromText(v.s.c_str());
    case Value::real: return truncated(v.d);
    default: return v.i;
  }
}

// Not for texts: their i is still 0, so writeValue builds amounts and numbers from the text itself
// before it would come here.
double asReal(const Value& v) { return v.kind == Value::real ? v.d : static_cast<double>(v.i); }

// Dates, times and durations take the default branch and come out as their plain number: a
// duration of 90 minutes becomes "90", not a formatted time.
KLVString asText(const Value& v) {
  switch (v.kind) {
    case Value::text: return v.s;
    case Value::real: {
      char out[64];
      // to_chars writes the shortest digits that read back as the same double and no zero byte, so
      // the string is cut at r.ptr.
      auto r = std::to_chars(out, out + sizeof out, v.d);
      return KLVString(std::string(out, r.ptr));
    }
    default: return KLVString(std::to_string(v.i));
  }
}

// Keeps the low 16 bits; going through unsigned makes this defined for negative values too: 65537
// gives 1, -1 gives 65535.
unsigned short lowCode(long long v) { return static_cast<unsigned short>(static_cast<unsigned long long>(v) & 0xFFFF); }

bool readValue(int type, void* data, Value& v) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      auto* n = static_cast<KLVInt*>(data);
      // An unsigned field is widened by way of uint32_t, so that stored bits 0xFFFFFFFF read as
      // 4294967295 and not as -1.
      v.i = n->isSigned == 1 ? static_cast<long long>(n->value) : static_cast<long long>(static_cast<uint32_t>(n->value));
      return true;
    }
    case FIELD_TYPE_STRING: v.kind = Value::text; v.s = *static_cast<KLVString*>(data); return true;
    case FIELD_TYPE_DATE: v.kind = Value::code; v.i = static_cast<KLVDate*>(data)->code; return true;
    case FIELD_TYPE_TIME: v.kind = Value::code; v.i = static_cast<KLVTime*>(data)->code; return true;
    case FIELD_TYPE_MONEY: v.kind = Value::real; v.d = static_cast<KLVMoney*>(data)->amount; return true;
    case FIELD_TYPE_NUMBER: v.kind = Value::real; v.d = static_cast<KLVNumber*>(data)->value; return true;
    case FIELD_TYPE_DURATION: v.i = static_cast<KLVDuration*>(data)->minutes; return true;
    default: return false;
  }
}

// Values that become dates, times, amounts, numbers or durations replace the
// destination's value object (default formats); integers keep width and sign.
bool writeValue(int type, void* data, const Value& v) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM:
      // Only the low 32 bits are kept, the reverse of the widening in readValue: 4294967295 is
      // stored as the bits of -1, which an unsigned field reads back as 4294967295.
      static_cast<KLVInt*>(data)->value = static_cast<int32_t>(static_cast<uint32_t>(asInteger(v)));
      return true;
    case FIELD_TYPE_STRING: *static_cast<KLVString*>(data) = asText(v); return true;
    case FIELD_TYPE_DATE:
      *static_cast<KLVDate*>(data) = v.kind == Value::text ? KLVDate(v.s.c_str()) : KLVDate(lowCode(asInteger(v)));
      return true;
    case FIELD_TYPE_TIME:
      *static_cast<KLVTime*>(data) = v.kind == Value::text ? KLVTime(v.s.c_str()) : KLVTime(lowCode(asInteger(v)));
      return true;
    case FIELD_TYPE_MONEY:
      *static_cast<KLVMoney*>(data) = v.kind == Value::text ? KLVMoney(v.s.c_str()) : KLVMoney(asReal(v));
      return true;
    case FIELD_TYPE_NUMBER:
      *static_cast<KLVNumber*>(data) = v.kind == Value::text ? KLVNumber(v.s.c_str()) : KLVNumber(asReal(v));
      return true;
    case FIELD_TYPE_DURATION: {
      KLVString text = v.s;
      *static_cast<KLVDuration*>(data) = v.kind == Value::text
                                             ? KLVDuration(text, KLVDuration::defaultFormat())
                                             : KLVDuration(static_cast<long>(static_cast<int32_t>(asInteger(v))));
      return true;
    }
    default: return false;
  }
}

// Sub-records of the source array are appended to the destination array as copies.
bool copyArray(KLVRecArray* source, KLVRecArray* dest) {
  // copyRec moves each sub-record through its byte form, which only a record of the same type can
  // decode.
  if (!KLV_CHECK(source->recDef && dest->recDef && source->recDef->recType == dest->recDef->recType, kRecSource,
                 "SourceArray->recDef->type == DestArray->recDef->type"))
    return false;
  // Taken before the loop, so that sub-records appended meanwhile are not copied in their turn.
  int count = source->numItems;
  for (int pos = 1; pos <= count; ++pos) {
    KLVRec* sub = source->getItem(static_cast<unsigned long>(pos), nullptr);
    if (!sub) continue;   // marked deleted
    auto* copy = dynamic_cast<KLVSubRec*>(sub->copyRec(0));
    if (!copy) continue;
    // Set before save, so that the copy is saved for the destination array and not for the one it
    // was copied from.
    copy->ownerArray = dest;
    // A saved copy is left to the array; one whose save fails still belongs to this loop, which
    // deletes it and goes on with the next.
    if (copy->save() != RC_OK) delete copy;
  }
  return true;
}

bool copyField(KLVRec* source, int sourceNum, KLVRec* dest, int destNum) {
  int sourceType = source->fieldInfo[sourceNum].type;
  int destType = dest->fieldInfo[destNum].type;
  void* from = source->fieldData(static_cast<unsigned long>(sourceNum));
  void* to = dest->fieldData(static_cast<unsigned long>(destNum));
  // A field without a value object on either side is passed over and does not stop the copying of
  // the record.
  if (!from || !to) return true;
  if (sourceType == FIELD_TYPE_ARRAY && destType == FIELD_TYPE_ARRAY)
    return copyArray(static_cast<KLVRecArray*>(from), static_cast<KLVRecArray*>(to));
  Value v;
  // The source is read before anything is written, so an unsupported source type, or an array
  // paired with a single value, leaves the destination field as it was.
  if (sourceType == FIELD_TYPE_ARRAY || destType == FIELD_TYPE_ARRAY || !readValue(sourceType, from, v) ||
      !writeValue(destType, to, v)) {
    KLV_CHECK(false, kRecSource, "FALSE");
    return false;
  }
  return true;
}

// Whether the decimal number n is one of the blank-separated words of list.
bool inList(const KLVString& list, int n) {
  const std::string word = std::to_string(n);
  const std::string& s = list.std();
  size_t pos = 0;
  while (pos < s.size()) {
    size_t start = s.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    size_t end = s.find(' ', start);
    if (end == std::string::npos) end = s.size();
    // Whole words are compared: in "12 3" the numbers 12 and 3 are found, but not 1 or 2. Only a
    // blank separates, so "1,2" is one word and matches neither number.
    if (s.compare(start, end - start, word) == 0) return true;
    pos = end;
  }
  return false;
}

}  // namespace

KLVRec* KLVRec::copyRec(int flag) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  KLVRec* copy = getItem(newItem, flag);
  if (!copy) return nullptr;
  KLVPackBuffer buffer(4096, 1024);
  pack(buffer, 1);
  // Packing moves the offset to the end of the written bytes; unpack reads from the offset, so it
  // goes back to the start.
  buffer.curOffset = 0;
  // The flag byte setting must match the one given to pack, or every field would be read one byte
  // off.
  copy->unpack(buffer, 1);
  // A copy is a new record: it does not start out deleted.
  copy->flags &= static_cast<unsigned char>(~RECFLAG_DELETED);
  return copy;
}

// Two counters walk the records, and a skipped field advances only its own side. With destSkip
// "2", source fields 1, 2, 3 go to destination fields 1, 3, 4. The walk ends with the shorter
// record, and the destination fields left over keep their values. On failure the fields copied
// before it stay changed.
int KLVRec::copyRecData(KLVRec* SourceRec, KLVString sourceSkip, KLVString destSkip) {
  if (!KLV_CHECK(SourceRec != this, kRecSource, "SourceRec != DestRec")) return RC_FAILED;
  int sourceNum = 1, destNum = 1;
  while (sourceNum <= SourceRec->numFields() && destNum <= numFields()) {
    if (inList(destSkip, destNum)) {
      ++destNum;
      continue;
    }
    if (inList(sourceSkip, sourceNum)) {
      ++sourceNum;
      continue;
    }
    if (!copyField(SourceRec, sourceNum, this, destNum)) return RC_FAILED;
    ++sourceNum;
    ++destNum;
  }
  return RC_OK;
}

// Unlike copyArray, this makes each new sub-record from the destination array and fills it field
// by field, so the two arrays may hold different sub-record types. RC_OK does not tell that every
// sub-record arrived: those that cannot be made or saved are left out.
int KLVRecArray::copyRecArray(KLVRecArray* source, KLVString sourceSkip, KLVString destSkip) {
  int count = source->numItems;
  for (int pos = 1; pos <= count; ++pos) {
    KLVRec* sub = source->getItem(static_cast<unsigned long>(pos), nullptr);
    if (!sub) continue;
    KLVRec* copy = getItem(newItem, nullptr);
    if (!copy) continue;
    copy->copyRecData(sub, sourceSkip, destSkip);
    if (copy->save() != RC_OK) delete copy;
  }
  return RC_OK;
}
