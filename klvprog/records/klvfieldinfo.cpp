// Field descriptions: the field list entries of definitions, and the general
// handle on one field's value in one record.
#include "klvfieldinfo.h"
#include "klvformat.h"
#include "klvrec.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

// Describes single fields and works on their values through an untyped pointer whose class is
// chosen by the type code. A description is filled either from explicit arguments or from a
// record's descriptor table; the tests, comparison and packing then cast data according to type,
// so the two must agree. The list half owns descriptions from two sources, one reserved block and
// single allocations, and tells them apart by address when it frees them.
void KLVFieldInfo::setFieldInfo(int type, void* data, unsigned int options, unsigned long value,
                                unsigned long specialFieldId, int stored, KLVString name, int markedForDeletion) {
  this->name = name;
  this->data = data;
  this->type = type;
  this->stored = stored;
  this->options = options;
  this->value = value;
  this->specialFieldId = specialFieldId;
  this->markedForDeletion = markedForDeletion;
}

// An out-of-range number, 0 included, gives a header description with null data, which isDataSet
// answers with 0 and the pack methods skip. Otherwise data points into the record itself, so it
// must not outlive the record's field objects.
void KLVFieldInfo::setFieldInfo(KLVRec* rec, unsigned long fieldNum) {
  name = KLVString();
  markedForDeletion = 0;
  if (fieldNum < 1 || fieldNum > static_cast<unsigned long>(rec->numFields())) {
    data = nullptr;
    type = FIELD_TYPE_HEADER;
    stored = 0;
    options = 0;
    value = 0;
    specialFieldId = 0;
    return;
  }
  const KLVFieldDescriptor& d = rec->fieldInfo[fieldNum];
  data = rec->fieldData(fieldNum);
  type = d.type;
  stored = d.stored;
  options = d.options;
  value = d.value;
  specialFieldId = d.specialFieldId;
}

// Set means different from zero or empty, not from the field's default: an integer whose default
// is 5 counts as set while it holds 5 and as unset when it holds 0.
int KLVFieldInfo::isDataSet() {
  if (!data) return 0;
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: return static_cast<KLVInt*>(data)->value != 0;
    case FIELD_TYPE_STRING: return !static_cast<KLVString*>(data)->isEmpty();
    case FIELD_TYPE_DATE: return static_cast<KLVDate*>(data)->code > KLVDate::emptyCode;
    case FIELD_TYPE_TIME: return static_cast<KLVTime*>(data)->code > KLVTime::emptyCode;
    // CompareMoney answers nonzero for equal amounts, hence the negation.
    case FIELD_TYPE_MONEY: return !CompareMoney(static_cast<KLVMoney*>(data)->amount, 0.0);
    case FIELD_TYPE_ARRAY: return static_cast<KLVRecArray*>(data)->numItems > 0;
    case FIELD_TYPE_NUMBER: return static_cast<KLVNumber*>(data)->value != 0.0;
    case FIELD_TYPE_DURATION: return static_cast<KLVDuration*>(data)->minutes != 0;
    default: KLV_CHECK(false, kDefSource, "FALSE"); return 0;
  }
}

int KLVFieldInfo::isDataSame(KLVFieldInfo* other) {
  if (!KLV_CHECK(type == other->type, kDefSource, "type == FieldInfo2->type")) return 0;
  if (!data && !other->data) return 1;
  if (!data || !other->data) return 0;
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: return static_cast<KLVInt*>(data)->value == static_cast<KLVInt*>(other->data)->value;
    case FIELD_TYPE_STRING: return *static_cast<KLVString*>(data) == *static_cast<KLVString*>(other->data);
    case FIELD_TYPE_DATE: {
      unsigned short a = static_cast<KLVDate*>(data)->code, b = static_cast<KLVDate*>(other->data)->code;
      // Neither holds a date: the same, whichever way it came to be empty.
      if (a <= KLVDate::emptyCode && b <= KLVDate::emptyCode) return 1;
      return a == b;
    }
    case FIELD_TYPE_TIME: return static_cast<KLVTime*>(data)->code == static_cast<KLVTime*>(other->data)->code;
    case FIELD_TYPE_MONEY:
      return CompareMoney(static_cast<KLVMoney*>(data)->amount, static_cast<KLVMoney*>(other->data)->amount) ? 1 : 0;
    case FIELD_TYPE_NUMBER: return static_cast<KLVNumber*>(data)->value == static_cast<KLVNumber*>(other->data)->value;
    case FIELD_TYPE_DURATION:
      return static_cast<KLVDuration*>(data)->minutes == static_cast<KLVDuration*>(other->data)->minutes;
    // Arrays have no comparison here: two that both have data end in this check and count as
    // different.
    default: KLV_CHECK(false, kDefSource, "FALSE"); return 0;
  }
}

int KLVFieldInfo::packField(KLVPackBuffer& buffer, unsigned long maxLength) {
  // unpackField makes the same test, so a skipped field takes no bytes on either side and later
  // fields stay aligned.
  if (!stored || !data) return RC_OK;
  return packValue(buffer, type, data, maxLength);
}

int KLVFieldInfo::unpackField(KLVPackBuffer& buffer) {
  if (!stored || !data) return RC_OK;
  if (buffer.curOffset < buffer.bufferSize) return unpackValue(buffer, type, data);
  // Running out of bytes is not an error, so a record packed with fewer fields still loads. Texts
  // keep what they held, since setMissingValue leaves them alone.
  setMissingValue(type, data);
  return RC_OK;
}

KLVFieldInfoArray::~KLVFieldInfoArray() {
  // Must come before the block is freed: destroyItem needs descriptions_ to know which items it
  // may delete singly.
  destroyAllItems();
  delete[] descriptions_;
}

int KLVFieldInfoArray::destroyItem(void* item) {
  // The reserved ones go together, with the list.
  if (!reserved(item)) delete static_cast<KLVFieldInfo*>(item);
  return RC_OK;
}

void* KLVFieldInfoArray::addItem(void* item) {
  if (items && numItems < capacity_) {
    pointers()[numItems++] = item;
    return item;
  }
  void* added = KLVPtrArray::addItem(item);
  // After reserve(3), the fourth item finds numItems equal to capacity_, goes through the base
  // class and leaves capacity_ at 4.
  capacity_ = numItems;   // the storage holds exactly these now
  return added;
}

void KLVFieldInfoArray::reserve(int count) {
  // Refusing is harmless: descriptions and pointer storage are then obtained as fields are added.
  if (numItems != 0 || descriptions_ || count <= 0 || count > maxItems) return;
  void* p = items;
  if (RamControl(0, RAM_RESIZE, &p, static_cast<unsigned int>(count * sizeof(void*))) == RC_OK && p) {
    items = p;
    capacity_ = static_cast<unsigned char>(count);
  }
  descriptions_ = new KLVFieldInfo[count];
  numDescriptions_ = count;
}

KLVFieldInfo* KLVFieldInfoArray::newDescription() {
  // The count only rises, so a reserved description that is discarded is not handed out again.
  if (descriptionsUsed_ < numDescriptions_) return &descriptions_[descriptionsUsed_++];
  return new KLVFieldInfo;
}

void KLVFieldInfoArray::discard(KLVFieldInfo* description) {
  if (!reserved(description)) delete description;
}
