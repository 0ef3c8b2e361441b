/*
 * Reads and writes single fields of a record after one shared check of the record, the field
 * number and the field type. When the check fails, a reader returns 0 or an empty value and a
 * setter leaves the record alone. Readers hand out copies, and setters change only the record
 * object in memory.
 */
#include "klvcalfields.h"

#include "klvint.h"
#include "klvprog.h"
#include "klvrec.h"

bool CalendarHasField(KLVRec* rec, int n, int type) {
  // Field numbers start at 1. The range is settled before fieldInfo is indexed below.
  bool ok = rec && rec->recDef && n >= 1 && n <= rec->numFields();
  // For FIELD_TYPE_INT whatever IsIntFieldType accepts will do; other types must match exactly.
  if (ok) ok = type == FIELD_TYPE_INT ? IsIntFieldType(rec->fieldInfo[n].type) : rec->fieldInfo[n].type == type;
  if (!ok) pmassertFunction(__LINE__, __FILE_NAME__, "field number and type as the calendar's", nullptr, 1);
  return ok;
}

int32_t CalendarInt(KLVRec* rec, int n) {
  return CalendarHasField(rec, n, FIELD_TYPE_INT) ? static_cast<KLVInt*>(rec->fieldData(n))->value : 0;
}

KLVDate CalendarDate(KLVRec* rec, int n) {
  if (CalendarHasField(rec, n, FIELD_TYPE_DATE)) return *static_cast<KLVDate*>(rec->fieldData(n));
  return KLVDate(KLVDate::emptyCode);
}

KLVTime CalendarTime(KLVRec* rec, int n) {
  if (CalendarHasField(rec, n, FIELD_TYPE_TIME)) return *static_cast<KLVTime*>(rec->fieldData(n));
  return KLVTime(KLVTime::emptyCode);
}

KLVString CalendarText(KLVRec* rec, int n) {
  return CalendarHasField(rec, n, FIELD_TYPE_STRING) ? *static_cast<KLVString*>(rec->fieldData(n)) : KLVString();
}

void SetCalendarInt(KLVRec* rec, int n, int32_t value) {
  if (CalendarHasField(rec, n, FIELD_TYPE_INT)) static_cast<KLVInt*>(rec->fieldData(n))->value = value;
}

// The code is stored as given, without a range check.
void SetCalendarDate(KLVRec* rec, int n, unsigned short code) {
  if (CalendarHasField(rec, n, FIELD_TYPE_DATE)) static_cast<KLVDate*>(rec->fieldData(n))->code = code;
}

void SetCalendarTime(KLVRec* rec, int n, unsigned short code) {
  if (CalendarHasField(rec, n, FIELD_TYPE_TIME)) static_cast<KLVTime*>(rec->fieldData(n))->code = code;
}

void SetCalendarText(KLVRec* rec, int n, const KLVString& text) {
  if (CalendarHasField(rec, n, FIELD_TYPE_STRING)) *static_cast<KLVString*>(rec->fieldData(n)) = text;
}
