// KLVFieldInfo: one field of a record type (name, type, stored flag, options,
// default value or sub-record definition, special-field id), and the general
// handle on one field's value in one record. KLVFieldInfoArray: the owning field
// list of a record definition.
#pragma once
#include "klvarrays.h"
#include "klvpack.h"
#include "klvstring.h"

class KLVRec;

// Field types.
enum : int {
  FIELD_TYPE_HEADER = 0,
  FIELD_TYPE_INT = 1,
  FIELD_TYPE_STRING = 2,
  FIELD_TYPE_DATE = 3,
  FIELD_TYPE_MONEY = 4,
  FIELD_TYPE_ARRAY = 5,
  FIELD_TYPE_PACK_OBJECT = 6,
  FIELD_TYPE_TIME = 7,
  FIELD_TYPE_NUMBER = 8,
  FIELD_TYPE_CUSTOM = 9,
  FIELD_TYPE_DURATION = 10,
  FIELD_TYPE_RECNUM = 11,
  FIELD_TYPE_SUBRECNUM = 12,
  // The types of the two pseudo fields that address a record's own flags; they
  // take no bytes in the stored form.
  FIELD_TYPE_UINT16 = 0x7FFFFFFE,
  FIELD_TYPE_UINT8 = 0x7FFFFFFF,
};

// Field options. For integer fields the whole value chooses width and sign
// (anything not listed: signed 32 bits); for array fields bit 0 asks for a
// default position.
enum : unsigned int {
  FIELDINFO_OPTIONS_USES_DEFAULTS = 1,
  FIELDINFO_OPTIONS_UINT8 = 2,
  FIELDINFO_OPTIONS_UINT16 = 4,
  FIELDINFO_OPTIONS_UINT32 = 8,
  FIELDINFO_OPTIONS_INT8 = 16,
  FIELDINFO_OPTIONS_INT16 = 32,
};

inline bool IsIntFieldType(int type) {
  return type == FIELD_TYPE_INT || type == FIELD_TYPE_RECNUM || type == FIELD_TYPE_SUBRECNUM;
}

class KLVFieldInfo {
public:
  KLVString name;                 // empty in a description made from a record
  void* data = nullptr;           // the value object in a record; null in a field list
  int type = FIELD_TYPE_HEADER;
  int stored = 1;
  unsigned int options = 0;
  unsigned long value = 0;        // integers: default; arrays: sub-record definition number
  unsigned long specialFieldId = 0;
  int markedForDeletion = 0;      // carried for the definition records

  KLVFieldInfo() = default;
  virtual ~KLVFieldInfo() = default;

  void setFieldInfo(int type, void* data, unsigned int options, unsigned long value, unsigned long specialFieldId,
                    int stored, KLVString name, int markedForDeletion);
  // Describes field fieldNum (1 to the record's number of fields) of rec.
  void setFieldInfo(KLVRec* rec, unsigned long fieldNum);

  // 1 when the described field holds a value.
  int isDataSet();
  // 1 when both descriptions point at equal values (fields of the same type).
  int isDataSame(KLVFieldInfo* other);

  // The value in the record encoding; maxLength limits strings (0: no limit).
  int packField(KLVPackBuffer& buffer, unsigned long maxLength);
  // Reads the value back; a used-up buffer gives the field its default.
  int unpackField(KLVPackBuffer& buffer);
};

// The field list of a record definition; owns its descriptions. At most 255.
class KLVFieldInfoArray : public KLVPtrArray {
public:
  KLVFieldInfoArray() : KLVPtrArray(0, 0) {}
  ~KLVFieldInfoArray() override;
  KLVFieldInfoArray(const KLVFieldInfoArray&) = delete;
  KLVFieldInfoArray& operator=(const KLVFieldInfoArray&) = delete;
  int destroyItem(void* item) override;
  int pack(KLVPackBuffer&, int) override { return 0; }
  int unpack(KLVPackBuffer&, int) override { return 0; }
  // Appends without growing the storage while the room reserve made lasts.
  void* addItem(void* item) override;
  KLVFieldInfo* field(int fieldNum) { return static_cast<KLVFieldInfo*>((*this)[fieldNum - 1]); }

  // Room for count descriptions, made at once: a definition declares its
  // fields one by one, and knows how many from the start. Only before the
  // first is added.
  void reserve(int count);
  // A description for the next field: from the reserved ones while they last.
  // Its owner is the list once added; one that is not added goes with
  // discard.
  KLVFieldInfo* newDescription();
  void discard(KLVFieldInfo* description);

private:
  bool reserved(const void* item) const {
    return descriptions_ && item >= descriptions_ && item < descriptions_ + numDescriptions_;
  }
  unsigned char capacity_ = 0;      // pointers the storage holds
  KLVFieldInfo* descriptions_ = nullptr;
  int numDescriptions_ = 0;
  int descriptionsUsed_ = 0;
};
