/*
 * Holds one field value of a type chosen at run time behind a void pointer, and creates it from
 * text, copies it and frees it. The member type picks the class, so it has to be set before a
 * value is stored and must stay the same while a heap value is held. Both setters end in hold,
 * which drops the old value and takes the new one: texts are built inside the object, in room_,
 * while other values are heap objects it owns.
 */
#include "klvfieldvalue.h"

#include <climits>
#include <new>
#include <utility>
#include <cstdlib>
#include "klvdate.h"
#include "klvduration.h"
#include "klvint.h"
#include "klvmoney.h"
#include "klvnumber.h"
#include "klvprog.h"
#include "klvtime.h"

namespace {

// Decimal text read as a signed 32-bit number, as strtol reads it, held at the limits.
long decimalValue(const KLVString& text) {
  // Where long is wider than 32 bits, "3000000000" is held at 2147483647. "12abc" gives 12, and
  // text that does not start with a number gives 0.
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return v;
}

// The caller owns the new object. The types listed here have to agree with valueFromText,
// HasFieldValueClass and deleteFieldData, so a new value type needs a case in all four.
void* copyValue(int type, void* value) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: return new KLVInt(*static_cast<KLVInt*>(value));
    case FIELD_TYPE_STRING: return new KLVString(*static_cast<KLVString*>(value));
    case FIELD_TYPE_DATE: return new KLVDate(*static_cast<KLVDate*>(value));
    case FIELD_TYPE_MONEY: return new KLVMoney(*static_cast<KLVMoney*>(value));
    case FIELD_TYPE_TIME: return new KLVTime(*static_cast<KLVTime*>(value));
    case FIELD_TYPE_NUMBER: return new KLVNumber(*static_cast<KLVNumber*>(value));
    case FIELD_TYPE_DURATION: return new KLVDuration(*static_cast<KLVDuration*>(value));
    default: return nullptr;
  }
}

void* valueFromText(int type, KLVString text) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: return new KLVInt(decimalValue(text), 32, 1, 0);
    case FIELD_TYPE_STRING: return new KLVString(text);
    case FIELD_TYPE_DATE: return new KLVDate(text.c_str());
    case FIELD_TYPE_MONEY: return new KLVMoney(text.c_str());
    case FIELD_TYPE_TIME: return new KLVTime(text.c_str());
    case FIELD_TYPE_NUMBER: return new KLVNumber(text.c_str());
    case FIELD_TYPE_DURATION: return new KLVDuration(text, KLVDuration::defaultFormat());
    default: return nullptr;
  }
}

}  // namespace

int HasFieldValueClass(int type) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM:
    case FIELD_TYPE_STRING:
    case FIELD_TYPE_DATE:
    case FIELD_TYPE_MONEY:
    case FIELD_TYPE_TIME:
    case FIELD_TYPE_NUMBER:
    case FIELD_TYPE_DURATION: return 1;
    default: return 0;
  }
}

KLVIndirectFieldInfo::KLVIndirectFieldInfo(unsigned long number, int valueType, void* value) : fieldNum(number) {
  // Set before the copy, which picks its class by type.
  type = valueType;
  if (value) copyAndSetFieldData(value);
}

KLVIndirectFieldInfo::KLVIndirectFieldInfo(unsigned long number, int valueType, KLVString text) : fieldNum(number) {
  type = valueType;
  setDataFromString(text);
}

KLVIndirectFieldInfo::~KLVIndirectFieldInfo() { deleteFieldData(); }

// A given text is moved into room_; without one, other is taken over and later deleted by type.
// The old value goes before text is read, so text must not be the one held here.
void KLVIndirectFieldInfo::hold(KLVString* text, void* other) {
  deleteFieldData();
  data = text ? new (room_) KLVString(std::move(*text)) : other;
}

KLVIndirectFieldInfo* KLVIndirectFieldInfo::copyAndSetFieldData(void* value) {
  // A refused value is reported and leaves the old one in place.
  if (!HasFieldValueClass(type) || !value) {
    pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", "Illegal Field Type", 1);
    return this;
  }
  if (type == FIELD_TYPE_STRING) {
    // Copied before the text held goes: value may be that text.
    KLVString copy(*static_cast<KLVString*>(value));
    hold(&copy, nullptr);
  } else {
    // The argument is evaluated before hold runs, so the copy exists before the old object is
    // deleted, even when value is that object.
    hold(nullptr, copyValue(type, value));
  }
  return this;
}

KLVIndirectFieldInfo* KLVIndirectFieldInfo::setDataFromString(KLVString text) {
  if (!HasFieldValueClass(type)) {
    pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", "Illegal Field Type", 1);
    return this;
  }
  // The parameter is this call's own copy, so hold can move from it.
  if (type == FIELD_TYPE_STRING) hold(&text, nullptr);
  else hold(nullptr, valueFromText(type, text));
  return this;
}

void KLVIndirectFieldInfo::deleteFieldData() {
  if (!data) return;
  // The room is part of this object, so its text needs the destructor call but no delete.
  if (data == room_) {
    // The room holds a text whatever the type says now.
    static_cast<KLVString*>(data)->~KLVString();
    data = nullptr;
    return;
  }
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: delete static_cast<KLVInt*>(data); break;
    case FIELD_TYPE_STRING: delete static_cast<KLVString*>(data); break;
    case FIELD_TYPE_DATE: delete static_cast<KLVDate*>(data); break;
    case FIELD_TYPE_MONEY: delete static_cast<KLVMoney*>(data); break;
    case FIELD_TYPE_TIME: delete static_cast<KLVTime*>(data); break;
    case FIELD_TYPE_NUMBER: delete static_cast<KLVNumber*>(data); break;
    case FIELD_TYPE_DURATION: delete static_cast<KLVDuration*>(data); break;
    default: pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", nullptr, 1); break;
  }
  data = nullptr;
}
