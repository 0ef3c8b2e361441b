// When an event occurs and reminds. The tests read the event's fields only; they
// never load other records and never save. An event without a link schedules
// nothing and never occurs or reminds.
#pragma once
#include "klvdate.h"

class KLVRec;

// The event's occurrence on or after the date, or the empty date when there is
// none; never one after the event's Ending Date once it recurs.
int GetNextOccurrence(KLVRec* event, KLVDate& result, KLVDate& date);
// The three totals of the Advance Warning text: minutes, days and months. 0.
int ParseAdvanceWarning(KLVRec* event, int& minutes, int& days, int& months);
// The date the reminder list was last built for (empty until then), after the
// call: reset empties it, a date that is not empty replaces it, an empty one
// only reads it. Safe from any thread.
KLVDate GetOrSetDateRemindersLastShown(KLVDate date, int reset);
// Moves a date by whole months, the day lowered to the new month's length; a
// year outside 1900 to 2075 leaves the date as it was.
void StepDateByMonths(KLVDate& date, int months);
