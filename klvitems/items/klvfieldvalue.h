// KLVIndirectFieldInfo: a field description that owns one typed value, for the
// conditions of item searches and the start and stop values of their walks.
#pragma once
#include "klvfieldinfo.h"
#include "klvstring.h"

class KLVIndirectFieldInfo : public KLVFieldInfo {
public:
  unsigned long fieldNum = 0;   // the field the value belongs to

  // Keeps a copy of value (an object of the type's value class), or no value.
  KLVIndirectFieldInfo(unsigned long fieldNum, int type, void* value);
  // Keeps the value converted from text.
  KLVIndirectFieldInfo(unsigned long fieldNum, int type, KLVString text);
  KLVIndirectFieldInfo(const KLVIndirectFieldInfo&) = delete;
  KLVIndirectFieldInfo& operator=(const KLVIndirectFieldInfo&) = delete;
  ~KLVIndirectFieldInfo() override;

  // Both replace the value held; a type without a value class is reported and
  // leaves the description unchanged.
  KLVIndirectFieldInfo* copyAndSetFieldData(void* value);
  KLVIndirectFieldInfo* setDataFromString(KLVString text);
  void deleteFieldData();

protected:
  // For derived descriptions that set their type after construction.
  KLVIndirectFieldInfo() = default;

private:
  // A text, the usual value, is held here rather than in an allocation of its
  // own: a search makes and drops a few of them for every look-up.
  alignas(KLVString) unsigned char room_[sizeof(KLVString)];
  // The value to hold: a text in the room (the one held there given up first),
  // anything else as made.
  void hold(KLVString* text, void* other);
};

// 1 when the type has a value class here (integers, texts, dates, times, amounts,
// numbers, durations).
int HasFieldValueClass(int type);

class KLVRec;
class KLVRecDef;
class KLVInt;
class KLVIntArray;

// Field n of rec as text. display 0: the stored text, unchanged. display 1: the
// text a user reads (completion flags as "Completed"/"Incomplete", integers as
// their display text, an empty field-name text as "Field#" and the record
// number). maxLen (0: no limit) cuts a display text, ending it with "...".
KLVString GetField(KLVRec* rec, int n, int display, unsigned int maxLen);
// The display text of an integer field's value as the type's default view shows
// it: a combo box's list text, a defineable combo box's record title (or
// "<Record Not Found>", reported); otherwise, or without a readable view, the
// decimal text. Stored values a list no longer holds are reported.
KLVString GetDisplayStringForRecNumField(KLVRecDef* def, int n, KLVInt value);
// The display texts of fields joined with ", ", empty ones left out: field 1
// alone in the short form, else the listed fields, else the first count fields.
KLVString MakeDataStringForItem(KLVRec* rec, KLVIntArray* fields, int shortForm, int count);
// The stored form of a display text for field n of a record type. With convert 1
// and an integer field: "0" for an empty text, digits as they are, a combo box's
// list text as its position, a defineable combo box's text as the number of the
// record whose first field reads so; any other text stays as given.
KLVString GetInternalValueFromDisplayString(unsigned long recType, int n, KLVString text, int convert);
KLVString GetInternalValueForField(KLVRec* rec, int n, KLVString text);
