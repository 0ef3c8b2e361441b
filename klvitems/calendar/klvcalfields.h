// Typed access to the fields of the calendar's records. A definition whose field
// has another number or type is reported (continuable) and the field reads as
// empty, so damaged definitions never end the program.
#pragma once
#include <cstdint>
#include "klvdate.h"
#include "klvstring.h"
#include "klvtime.h"

class KLVRec;

bool CalendarHasField(KLVRec* rec, int n, int type);
int32_t CalendarInt(KLVRec* rec, int n);
KLVDate CalendarDate(KLVRec* rec, int n);
KLVTime CalendarTime(KLVRec* rec, int n);
KLVString CalendarText(KLVRec* rec, int n);
void SetCalendarInt(KLVRec* rec, int n, int32_t value);
void SetCalendarDate(KLVRec* rec, int n, unsigned short code);
void SetCalendarTime(KLVRec* rec, int n, unsigned short code);
void SetCalendarText(KLVRec* rec, int n, const KLVString& text);

// A date or time counts as set when its code is neither 0 nor 1.
inline bool IsSetCode(unsigned short code) { return code > 1; }
