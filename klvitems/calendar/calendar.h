// The calendar: it has no item types of its own in code but works on the
// built-in types "Event Details", "Action", "Appointment" and "Day", found by
// name. An Event Details item is tied to the record it schedules by the first
// entry of its link list. Here: the type lookups, the one-line texts of an
// event and its quick-list line, and the tests of when it occurs and reminds
// (klvrecurrence.h); the enumeration and the day and reminder lists are in
// klveventlist.h, the reminder thread in klvreminder.h, the month window in
// klvcalwindow.h.
#pragma once
#include "klvstring.h"

class KLVRec;
class KLVItem;
class KLVDate;
class KLVTime;

// Fields of an Event Details record.
enum : int {
  EVENT_DATE_FIELD = 1,             // DATE
  EVENT_TIME_FIELD = 2,             // TIME, empty without a time of day
  EVENT_PERSON_FIELD = 3,           // INT, 0 for none
  EVENT_FREQUENCY_FIELD = 4,        // INT, recurrence code
  EVENT_STARTING_DATE_FIELD = 5,    // DATE
  EVENT_ENDING_DATE_FIELD = 6,      // DATE
  EVENT_WARNING_FREQUENCY_FIELD = 7,  // INT, reminder code
  EVENT_ADVANCE_WARNING_FIELD = 8,  // STRING
};

// Frequency codes (field 4).
enum : int { FREQUENCY_NEVER = 1, FREQUENCY_DAILY = 2, FREQUENCY_WEEKLY = 3, FREQUENCY_MONTHLY = 4, FREQUENCY_YEARLY = 5 };
// Warning Frequency codes (field 7): 1 never, 2 once, 3 to 8 every 5, 15, 30,
// 60, 120 and 360 minutes, 9 every day, 10 every week, 11 every 2 weeks,
// 12 every month, 13 every 6 months.
enum : int { WARNING_NEVER = 1, WARNING_ONCE = 2, WARNING_EVERY_DAY = 9, WARNING_EVERY_WEEK = 10,
             WARNING_EVERY_2_WEEKS = 11, WARNING_EVERY_MONTH = 12, WARNING_EVERY_6_MONTHS = 13 };

// Fields of the linked records that the event texts show.
enum : int {
  ACTION_TYPE_FIELD = 1,       // shown through its display text
  ACTION_DATE_FIELD = 3,
  ACTION_TIME_FIELD = 4,
  ACTION_SUMMARY_FIELD = 7,
  ACTION_NOTE_FIELD = 8,
  APPOINTMENT_DATE_FIELD = 2,
  APPOINTMENT_START_TIME_FIELD = 3,
  APPOINTMENT_LOCATION_FIELD = 5,
  APPOINTMENT_TYPE_FIELD = 6,  // STRING
  APPOINTMENT_DESCRIPTION_FIELD = 7,
  APPOINTMENT_NOTES_FIELD = 8,
};

// The operations on one Event Details record; the record stays the caller's.
// Any record object of that type may be used.
class KLVCalendarEvent {
public:
  explicit KLVCalendarEvent(KLVRec* eventRec) : event(eventRec) {}

  // The number of the "Event Details" type, looked up once by name and kept;
  // reset clears the kept number and gives 0. 0 while the type does not exist.
  static unsigned long findRecType(int reset);

  // Person, date, time, recurrence and reminder; empty parts left out.
  KLVString makeEventDetailsDataString();
  // The event together with the Action, Appointment or other record it is
  // linked to; without a link the event's own data string.
  KLVString makeDataStringUsingAssociatedRec(int withNotes, int shortForm);

  // 1 when the event occurs on the date; with store the Date field then holds it.
  int isCurrentEvent(KLVDate& date, int store);
  // 1 when the date, and the time when it is set, lie in the warning period of
  // the next occurrence; with store the Date field then holds the occurrence.
  int isActiveReminder(KLVDate& date, const KLVTime& time, int store);
  // 1 when a reminder is due at this date and time by the Warning Frequency.
  int isCurrentReminder(KLVDate& date, const KLVTime& time, int store);

  KLVRec* event;
};

class KLVCalendarDay {
public:
  static unsigned long findRecType(int reset);
};

class KLVAction {
public:
  static unsigned long findRecType(int reset);
};

class KLVAppointment {
public:
  static unsigned long findRecType(int reset);
};

// The record named by the first link of the event, loaded; the caller deletes
// it. Null when there is none or it cannot be loaded.
KLVItem* GetEventLinkedItem(KLVRec* event);

// The two texts of an event's linked Action or Appointment. An empty date or
// time (code 1) is taken from the linked record; person may be empty.
KLVString MakeActionEventText(KLVRec* action, KLVDate& date, KLVTime& time, KLVString& person, int withNotes,
                              int shortForm);
KLVString MakeAppointmentEventText(KLVRec* appointment, KLVDate& date, KLVTime& time, KLVString& person,
                                   int withNotes, int shortForm);

// The text that keeps an event in the quick list of its type: the number of
// the record its first live link names (0 without), the codes of fields 1 to
// 7 in decimal and the Advance Warning without blanks, separated by blanks.
KLVString MakeEventIndexText(KLVRec* event);
// Fills the event object (record number, links, fields 1 to 8) from one line of
// that quick list: the number in its first 10 characters, then the words of
// the index text. In memory only. 0.
int UnpackEventIndexText(KLVItem* event, const KLVString& line);
// A new, unsaved Event Details record with Frequency 1 ("Never") and Warning
// Frequency 1 ("Never"); null while the type does not exist.
KLVItem* NewEventDetailsItem();

#include "klvrecurrence.h"
