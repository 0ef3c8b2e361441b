// The calendar's item types, found by name, and the one-line texts of an event
// alone and with the record it schedules.
#include "calendar.h"

#include <atomic>
#include <string>
#include "item.h"
#include "klvdate.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvprog.h"
#include "klvrec.h"
#include "klvtime.h"

namespace {

std::atomic<unsigned long> eventType{0};
std::atomic<unsigned long> dayType{0};
std::atomic<unsigned long> actionType{0};
std::atomic<unsigned long> appointmentType{0};

unsigned long lookUpType(std::atomic<unsigned long>& kept, const char* name, int reset) {
  if (reset) {
    kept = 0;
    return 0;
  }
  if (unsigned long type = kept.load()) return type;
  // A database without the calendar's modules is no error: its records are
  // simply no events. The definitions remember a missing type until a
  // definition record is saved.
  unsigned long type = KLVItemDef::getDefType(name);
  kept = type;
  return type;
}

// Whether the record has field n of that type (any integer type for INT); a
// definition made otherwise is reported and the field reads as empty.
bool hasField(KLVRec* rec, int n, int type) {
  bool ok = rec && rec->recDef && n >= 1 && n <= rec->numFields();
  if (ok) ok = type == FIELD_TYPE_INT ? IsIntFieldType(rec->fieldInfo[n].type) : rec->fieldInfo[n].type == type;
  if (!ok) pmassertFunction(__LINE__, __FILE_NAME__, "field number and type as the calendar's", nullptr, 1);
  return ok;
}

int32_t intField(KLVRec* rec, int n) {
  return hasField(rec, n, FIELD_TYPE_INT) ? static_cast<KLVInt*>(rec->fieldData(n))->value : 0;
}

KLVDate dateField(KLVRec* rec, int n) {
  if (hasField(rec, n, FIELD_TYPE_DATE)) return *static_cast<KLVDate*>(rec->fieldData(n));
  return KLVDate(KLVDate::emptyCode);
}

KLVTime timeField(KLVRec* rec, int n) {
  if (hasField(rec, n, FIELD_TYPE_TIME)) return *static_cast<KLVTime*>(rec->fieldData(n));
  return KLVTime(KLVTime::emptyCode);
}

KLVString stringField(KLVRec* rec, int n) {
  return hasField(rec, n, FIELD_TYPE_STRING) ? *static_cast<KLVString*>(rec->fieldData(n)) : KLVString();
}

KLVString displayText(KLVRec* rec, int n) { return GetField(rec, n, 1, 0); }

// The person shown in front of an event's texts: none for Person 0, whose
// display text without a value list would be a bare "0".
KLVString personText(KLVRec* event) {
  return intField(event, EVENT_PERSON_FIELD) != 0 ? displayText(event, EVENT_PERSON_FIELD) : KLVString();
}

void appendWithDash(KLVString& text, const KLVString& part, bool dash) {
  if (part.isEmpty()) return;
  if (dash) text += " - ";
  text += part;
}

// Nesting of the associated texts on this thread: an event type whose data
// string is the associated text, or events linked to each other, would
// otherwise call back into it without end.
thread_local int associatedDepth = 0;

}  // namespace

unsigned long KLVCalendarEvent::findRecType(int reset) { return lookUpType(eventType, "Event Details", reset); }
unsigned long KLVCalendarDay::findRecType(int reset) { return lookUpType(dayType, "Day", reset); }
unsigned long KLVAction::findRecType(int reset) { return lookUpType(actionType, "Action", reset); }
unsigned long KLVAppointment::findRecType(int reset) { return lookUpType(appointmentType, "Appointment", reset); }

KLVItem* GetEventLinkedItem(KLVRec* event) {
  auto* item = dynamic_cast<KLVItem*>(event);
  return item ? item->linkList.getLinkedItem(firstItem, nullptr, 0) : nullptr;
}

KLVString KLVCalendarEvent::makeEventDetailsDataString() {
  KLVString text = personText(event);
  if (!text.isEmpty()) text += " ";
  text += dateField(event, EVENT_DATE_FIELD).asString();
  KLVTime time = timeField(event, EVENT_TIME_FIELD);
  if (time.code != KLVTime::emptyCode) text += " " + time.asString();
  if (intField(event, EVENT_FREQUENCY_FIELD) != 0) text += ", Recurs " + displayText(event, EVENT_FREQUENCY_FIELD);
  if (intField(event, EVENT_WARNING_FREQUENCY_FIELD) != 0)
    text += ", Remind " + displayText(event, EVENT_WARNING_FREQUENCY_FIELD);
  return text;
}

KLVString KLVCalendarEvent::makeDataStringUsingAssociatedRec(int withNotes, int shortForm) {
  if (associatedDepth > 0) return makeEventDetailsDataString();
  struct Nesting {
    Nesting() { ++associatedDepth; }
    ~Nesting() { --associatedDepth; }
  } nesting;

  KLVItem* linked = GetEventLinkedItem(event);
  if (!linked) return event->dataString(nullptr, shortForm);
  KLVDate date = dateField(event, EVENT_DATE_FIELD);
  KLVTime time = timeField(event, EVENT_TIME_FIELD);
  KLVString person = personText(event);
  unsigned long type = linked->recType();
  KLVString text;
  if (type == KLVAppointment::findRecType(0)) {
    text = MakeAppointmentEventText(linked, date, time, person, withNotes, shortForm);
  } else if (type == KLVAction::findRecType(0)) {
    text = MakeActionEventText(linked, date, time, person, withNotes, shortForm);
  } else if (shortForm) {
    text = linked->dataString(nullptr, shortForm);
  } else {
    if (!person.isEmpty()) text = person + " ";
    text += linked->recDef ? linked->recDef->typeName : KLVString();
    text += " " + date.asString();
    if (time.code != KLVTime::emptyCode) text += " " + time.asString();
    text += ": " + linked->dataString(nullptr, shortForm);
  }
  delete linked;
  return text;
}

namespace {

// Where the text of a linked Action or Appointment finds its parts; location 0
// for none.
struct LinkedEventFields {
  const char* kind;
  int type, text, notes, date, time, location;
};
const LinkedEventFields kActionFields{"Action ", ACTION_TYPE_FIELD, ACTION_SUMMARY_FIELD, ACTION_NOTE_FIELD,
                                      ACTION_DATE_FIELD, ACTION_TIME_FIELD, 0};
const LinkedEventFields kAppointmentFields{"Appt ",
                                           APPOINTMENT_TYPE_FIELD,
                                           APPOINTMENT_DESCRIPTION_FIELD,
                                           APPOINTMENT_NOTES_FIELD,
                                           APPOINTMENT_DATE_FIELD,
                                           APPOINTMENT_START_TIME_FIELD,
                                           APPOINTMENT_LOCATION_FIELD};

// Short form: type - text. Long form: [person] kind date [time]: type [at
// location] [- text] [notes], the linked record's date and time standing in
// for empty ones of the event.
KLVString linkedEventText(KLVRec* rec, const LinkedEventFields& f, KLVDate& date, KLVTime& time,
                          KLVString& person, int withNotes, int shortForm) {
  KLVString type = displayText(rec, f.type);
  KLVString detail = stringField(rec, f.text);
  KLVString text;
  if (shortForm) {
    text = type;
    appendWithDash(text, detail, !text.isEmpty());
    return text;
  }
  KLVDate when = date.code == KLVDate::emptyCode ? dateField(rec, f.date) : date;
  KLVTime at = time.code == KLVTime::emptyCode ? timeField(rec, f.time) : time;
  if (!person.isEmpty()) text = person + " ";
  text += f.kind + when.asString();
  if (at.code != KLVTime::emptyCode) text += " " + at.asString();
  text += ": " + type;
  KLVString location = f.location ? stringField(rec, f.location) : KLVString();
  if (!location.isEmpty()) text += " at " + location;
  appendWithDash(text, detail, !type.isEmpty() || !location.isEmpty());
  if (withNotes) {
    KLVString notes = stringField(rec, f.notes);
    if (!notes.isEmpty()) text += "\nNOTES: " + notes;
  }
  return text;
}

}  // namespace

KLVString MakeActionEventText(KLVRec* action, KLVDate& date, KLVTime& time, KLVString& person, int withNotes,
                              int shortForm) {
  return linkedEventText(action, kActionFields, date, time, person, withNotes, shortForm);
}

KLVString MakeAppointmentEventText(KLVRec* appointment, KLVDate& date, KLVTime& time, KLVString& person,
                                   int withNotes, int shortForm) {
  return linkedEventText(appointment, kAppointmentFields, date, time, person, withNotes, shortForm);
}

KLVString MakeEventIndexText(KLVRec* event) {
  unsigned long linked = 0;
  if (auto* item = dynamic_cast<KLVItem*>(event)) {
    for (int pos = 1; pos <= item->linkList.numItems; ++pos) {
      KLVRec* link = item->linkList.item(pos);
      if (!link || (link->flags & RECFLAG_DELETED)) continue;
      if (auto* number = static_cast<KLVInt*>(link->fieldData(LINK_RECNUM_FIELD)))
        linked = static_cast<uint32_t>(number->value);
      break;
    }
  }
  std::string text = std::to_string(linked);
  auto word = [&text](long long value) { text += " " + std::to_string(value); };
  word(dateField(event, EVENT_DATE_FIELD).code);
  word(timeField(event, EVENT_TIME_FIELD).code);
  word(intField(event, EVENT_PERSON_FIELD));
  word(intField(event, EVENT_FREQUENCY_FIELD));
  word(dateField(event, EVENT_STARTING_DATE_FIELD).code);
  word(dateField(event, EVENT_ENDING_DATE_FIELD).code);
  word(intField(event, EVENT_WARNING_FREQUENCY_FIELD));
  text += ' ';
  const KLVString warning = stringField(event, EVENT_ADVANCE_WARNING_FIELD);
  for (char c : warning.std())
    if (c != ' ') text += c;
  return KLVString(text);
}
