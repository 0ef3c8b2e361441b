// The calendar's item types, found by name, and the one-line texts of an event
// alone and with the record it schedules.
#include "calendar.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>
#include "item.h"
#include "klvcalfields.h"
#include "klvdate.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvprog.h"
#include "klvrec.h"
#include "klvtime.h"

namespace {

// Zero stands for not yet found, so a type that does not exist is asked for again on the next
// call. The numbers are atomic because the reminder thread and the windows can look types up at
// the same time.
std::atomic<unsigned long> eventType{0};
std::atomic<unsigned long> dayType{0};
std::atomic<unsigned long> actionType{0};
std::atomic<unsigned long> appointmentType{0};

// No lock spans the load and the store, so two threads that both read 0 each ask getDefType and
// each store the answer. A reset only clears the kept number; the next call without reset does the
// new lookup.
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


KLVString displayText(KLVRec* rec, int n) { return GetField(rec, n, 1, 0); }

// The person shown in front of an event's texts: none for Person 0, whose
// display text without a value list would be a bare "0".
KLVString personText(KLVRec* event) {
  return CalendarInt(event, EVENT_PERSON_FIELD) != 0 ? displayText(event, EVENT_PERSON_FIELD) : KLVString();
}

// The caller says whether something already stands before the part. An empty part adds nothing at
// all, so no dash is left hanging at the end.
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

// A record object that is not a KLVItem has no link list and gives null, just as an event without
// a link does.
KLVItem* GetEventLinkedItem(KLVRec* event) {
  auto* item = dynamic_cast<KLVItem*>(event);
  return item ? item->linkList.getLinkedItem(firstItem, nullptr, 0) : nullptr;
}

// Frequency and reminder are left out only for code 0. Code 1 (never) is not 0, so it still adds
// ", Recurs " or ", Remind " with its display text.
KLVString KLVCalendarEvent::makeEventDetailsDataString() {
  KLVString text = personText(event);
  if (!text.isEmpty()) text += " ";
  text += CalendarDate(event, EVENT_DATE_FIELD).asString();
  KLVTime time = CalendarTime(event, EVENT_TIME_FIELD);
  if (time.code != KLVTime::emptyCode) text += " " + time.asString();
  if (CalendarInt(event, EVENT_FREQUENCY_FIELD) != 0) text += ", Recurs " + displayText(event, EVENT_FREQUENCY_FIELD);
  if (CalendarInt(event, EVENT_WARNING_FREQUENCY_FIELD) != 0)
    text += ", Remind " + displayText(event, EVENT_WARNING_FREQUENCY_FIELD);
  return text;
}

KLVString KLVCalendarEvent::makeDataStringUsingAssociatedRec(int withNotes, int shortForm) {
  // A nested call ends here, because makeEventDetailsDataString works from the event alone and
  // does not load the linked record.
  if (associatedDepth > 0) return makeEventDetailsDataString();
  // The destructor lowers the count on every return path and when an exception passes through. A
  // count left raised would give this thread the plain details text from then on.
  struct Nesting {
    Nesting() { ++associatedDepth; }
    ~Nesting() { --associatedDepth; }
  } nesting;

  KLVItem* linked = GetEventLinkedItem(event);
  if (!linked) return event->dataString(nullptr, shortForm);
  KLVDate date = CalendarDate(event, EVENT_DATE_FIELD);
  KLVTime time = CalendarTime(event, EVENT_TIME_FIELD);
  KLVString person = personText(event);
  unsigned long type = linked->recType();
  KLVString text;
  if (type == KLVAppointment::findRecType(0)) {
    text = MakeAppointmentEventText(linked, date, time, person, withNotes, shortForm);
  } else if (type == KLVAction::findRecType(0)) {
    text = MakeActionEventText(linked, date, time, person, withNotes, shortForm);
  } else if (shortForm) {
    // The short form of other linked types is their own data string alone, without person, date or
    // type name.
    text = linked->dataString(nullptr, shortForm);
  } else {
    if (!person.isEmpty()) text = person + " ";
    text += linked->recDef ? linked->recDef->typeName : KLVString();
    text += " " + date.asString();
    if (time.code != KLVTime::emptyCode) text += " " + time.asString();
    text += ": " + linked->dataString(nullptr, shortForm);
  }
  // GetEventLinkedItem left the record to this method, so it is deleted here, after the text has
  // been built from it.
  delete linked;
  return text;
}

namespace {

// Where the text of a linked Action or Appointment finds its parts; location 0
// for none.
struct LinkedEventFields {
  // The trailing blank in each kind is needed, as the date is appended directly after it.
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
  KLVString detail = CalendarText(rec, f.text);
  KLVString text;
  // The short form is done before any date, person or location is looked at. Type "Visit" with
  // text "Budget" gives "Visit - Budget"; with an empty type it is "Budget" alone.
  if (shortForm) {
    text = type;
    appendWithDash(text, detail, !text.isEmpty());
    return text;
  }
  // The substitutes go into local copies, so the caller's date and time stay as they were although
  // they come in by reference.
  KLVDate when = date.code == KLVDate::emptyCode ? CalendarDate(rec, f.date) : date;
  KLVTime at = time.code == KLVTime::emptyCode ? CalendarTime(rec, f.time) : time;
  if (!person.isEmpty()) text = person + " ";
  text += f.kind + when.asString();
  if (at.code != KLVTime::emptyCode) text += " " + at.asString();
  text += ": " + type;
  KLVString location = f.location ? CalendarText(rec, f.location) : KLVString();
  if (!location.isEmpty()) text += " at " + location;
  // The dash is wanted only when something follows the colon already. An appointment of type
  // "Visit" at "Room 2" with description "Budget" ends in ": Visit at Room 2 - Budget"; without
  // type and location it ends in ": Budget".
  appendWithDash(text, detail, !type.isEmpty() || !location.isEmpty());
  // The notes start a new line, so with them the text is no longer a single line.
  if (withNotes) {
    KLVString notes = CalendarText(rec, f.notes);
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

// The order of the words is a contract with UnpackEventIndexText. An event linked to record 42
// with date code 5000, time code 550, person 0, frequency 3, no start or end (code 1), reminder 2
// and warning "2 days" gives "42 5000 550 0 3 1 1 2 2days".
KLVString MakeEventIndexText(KLVRec* event) {
  unsigned long linked = 0;
  if (auto* item = dynamic_cast<KLVItem*>(event)) {
    for (int pos = 1; pos <= item->linkList.numItems; ++pos) {
      KLVRec* link = item->linkList.item(pos);
      if (!link || (link->flags & RECFLAG_DELETED)) continue;
      // Going through uint32_t keeps a record number with its top bit set positive; widening the
      // signed value directly could turn it into a huge number.
      if (auto* number = static_cast<KLVInt*>(link->fieldData(LINK_RECNUM_FIELD)))
        linked = static_cast<uint32_t>(number->value);
      break;
    }
  }
  std::string text = std::to_string(linked);
  auto word = [&text](long long value) { text += " " + std::to_string(value); };
  word(CalendarDate(event, EVENT_DATE_FIELD).code);
  word(CalendarTime(event, EVENT_TIME_FIELD).code);
  word(CalendarInt(event, EVENT_PERSON_FIELD));
  word(CalendarInt(event, EVENT_FREQUENCY_FIELD));
  word(CalendarDate(event, EVENT_STARTING_DATE_FIELD).code);
  word(CalendarDate(event, EVENT_ENDING_DATE_FIELD).code);
  word(CalendarInt(event, EVENT_WARNING_FREQUENCY_FIELD));
  text += ' ';
  // A blank inside the warning would split it into several words on reading. ParseAdvanceWarning
  // skips blanks between number and unit, so "2days" still means two days.
  const KLVString warning = CalendarText(event, EVENT_ADVANCE_WARNING_FIELD);
  for (char c : warning.std())
    if (c != ' ') text += c;
  return KLVString(text);
}

int UnpackEventIndexText(KLVItem* event, const KLVString& line) {
  const std::string& text = line.std();
  event->recNum = std::strtoul(text.c_str(), nullptr, 10);
  // Words after the 10-character number column; a missing or unreadable word is 0.
  std::vector<std::string> words;
  // A line of 10 characters or fewer carries only the record number; the event then gets no link
  // and zeros in its number and code fields.
  if (text.size() > 10) {
    size_t pos = 10;
    while (words.size() < 9) {
      while (pos < text.size() && text[pos] == ' ') ++pos;
      if (pos >= text.size()) break;
      size_t end = text.find(' ', pos);
      if (end == std::string::npos) end = text.size();
      words.push_back(text.substr(pos, end - pos));
      pos = end;
    }
  }
  // Missing words become empty strings, which strtoll reads as 0. Word 1 is the link and field n
  // is word n + 1, so the warning, field 8, is words[8].
  words.resize(9);
  auto number = [&words](int word) { return std::strtoll(words[word - 1].c_str(), nullptr, 10); };
  // The enumeration refills one object line after line, so the links of the previous event must go
  // first, or its link would still be the first one found.
  event->linkList.destroyAll();
  if (unsigned long linked = static_cast<unsigned long>(number(1)))
    event->addLinkEntry(linked, "");
  // Only the low 16 bits are kept, the width of a code. A missing word gives code 0 rather than
  // the empty code 1; IsSetCode takes both as not set.
  auto code = [&](int word) { return static_cast<unsigned short>(number(word) & 0xFFFF); };
  auto value = [&](int word) { return static_cast<int32_t>(number(word)); };
  SetCalendarDate(event, EVENT_DATE_FIELD, code(2));
  SetCalendarTime(event, EVENT_TIME_FIELD, code(3));
  SetCalendarInt(event, EVENT_PERSON_FIELD, value(4));
  SetCalendarInt(event, EVENT_FREQUENCY_FIELD, value(5));
  SetCalendarDate(event, EVENT_STARTING_DATE_FIELD, code(6));
  SetCalendarDate(event, EVENT_ENDING_DATE_FIELD, code(7));
  SetCalendarInt(event, EVENT_WARNING_FREQUENCY_FIELD, value(8));
  SetCalendarText(event, EVENT_ADVANCE_WARNING_FIELD, KLVString(words[8]));
  return 0;
}

KLVItem* NewEventDetailsItem() {
  unsigned long type = KLVCalendarEvent::findRecType(0);
  auto* def = type ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
  KLVItem* event = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  if (!event) return nullptr;
  // When the record serves the quick-list enumeration, UnpackEventIndexText overwrites both codes
  // with those of the line.
  SetCalendarInt(event, EVENT_FREQUENCY_FIELD, 1);
  SetCalendarInt(event, EVENT_WARNING_FREQUENCY_FIELD, 1);
  return event;
}
