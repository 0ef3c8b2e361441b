// A data directory with the calendar's item types (Event Details, Action,
// Appointment, Day, Reminder), and events made in memory or saved.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "calendar.h"
#include "datadir_fixture.h"
#include "klvclock.h"
#include "klvdate.h"
#include "klveventlist.h"
#include "klvint.h"
#include "klvtime.h"

namespace itemstest {

inline unsigned short Day(int d, int m, int y) { return KLVDate::codeOf(d, m, y); }
inline unsigned short At(int h, int m) { return static_cast<unsigned short>(10 + h * 60 + m); }

// What an event is made of; the defaults are those of a new event.
struct EventFields {
  unsigned short date = KLVDate::emptyCode;
  int frequency = FREQUENCY_NEVER;
  unsigned short start = KLVDate::emptyCode;
  unsigned short end = KLVDate::emptyCode;
  int warning = WARNING_NEVER;
  const char* advance = "";
  unsigned short time = KLVTime::emptyCode;
  int person = 0;
};

class CalendarData {
public:
  // eventDataString: the data-string function of the Event Details type.
  explicit CalendarData(int eventDataString = 82) {
    resetTypes();
    const int D = FIELD_TYPE_DATE, T = FIELD_TYPE_TIME, I = FIELD_TYPE_INT, S = FIELD_TYPE_STRING;
    eventType = DefineType(dir, "Event Details",
                           {{D, "Date"}, {T, "Time"}, {I, "Person"}, {I, "Frequency"}, {D, "Starting Date"},
                            {D, "Ending Date"}, {I, "Warning Frequency"}, {S, "Advance Warning"}},
                           eventDataString);
    actionType = DefineType(dir, "Action",
                            {{S, "Type"}, {S, "With"}, {D, "Date"}, {T, "Time"}, {I, "Done"}, {I, "Priority"},
                             {S, "Summary"}, {S, "Note"}});
    appointmentType = DefineType(dir, "Appointment",
                                 {{I, "Person"}, {D, "Date"}, {T, "Start Time"}, {T, "End Time"}, {S, "Location"},
                                  {S, "Type"}, {S, "Description"}, {S, "Notes"}});
    dayType = DefineType(dir, "Day", {{D, "Date"}, {I, "Person"}});
    reminderType = DefineType(dir, "Reminder", {{I, "Show Reminders"}});
    // The record the events schedule.
    KLVItem* action = dir.def(actionType)->getItem(newItem, nullptr, nullptr, 0, 0);
    *static_cast<KLVString*>(action->fieldData(ACTION_TYPE_FIELD)) = "Call";
    EXPECT_EQ(action->save(), RC_OK);
    actionRecNum = action->recNum;
    delete action;
  }
  ~CalendarData() {
    for (KLVItem* rec : made) delete rec;
    resetTypes();
  }
  static void resetTypes() {
    for (auto reset : {KLVCalendarEvent::findRecType, KLVCalendarDay::findRecType, KLVAction::findRecType,
                       KLVAppointment::findRecType})
      reset(1);
  }

  // An event in memory, linked to the action unless linked is false; owned here.
  KLVItem* event(const EventFields& s, bool linked = true) {
    KLVItem* rec = dir.def(eventType)->getItem(newItem, nullptr, nullptr, 0, 0);
    EXPECT_NE(rec, nullptr);
    fill(rec, s);
    if (linked) rec->addLinkEntry(actionRecNum, "");
    made.push_back(rec);
    return rec;
  }
  static void fill(KLVRec* rec, const EventFields& s) {
    *static_cast<KLVDate*>(rec->fieldData(EVENT_DATE_FIELD)) = KLVDate(s.date);
    *static_cast<KLVTime*>(rec->fieldData(EVENT_TIME_FIELD)) = KLVTime(s.time);
    static_cast<KLVInt*>(rec->fieldData(EVENT_PERSON_FIELD))->value = s.person;
    static_cast<KLVInt*>(rec->fieldData(EVENT_FREQUENCY_FIELD))->value = s.frequency;
    *static_cast<KLVDate*>(rec->fieldData(EVENT_STARTING_DATE_FIELD)) = KLVDate(s.start);
    *static_cast<KLVDate*>(rec->fieldData(EVENT_ENDING_DATE_FIELD)) = KLVDate(s.end);
    static_cast<KLVInt*>(rec->fieldData(EVENT_WARNING_FREQUENCY_FIELD))->value = s.warning;
    *static_cast<KLVString*>(rec->fieldData(EVENT_ADVANCE_WARNING_FIELD)) = s.advance;
  }
  // The same, saved; its record number.
  unsigned long saveEvent(const EventFields& s, bool linked = true) {
    KLVItem* rec = dir.def(eventType)->getItem(newItem, nullptr, nullptr, 0, 0);
    fill(rec, s);
    if (linked) rec->addLink(actionRecNum, 0, "", 0);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long number = rec->recNum;
    delete rec;
    return number;
  }

  // The quick list "Event" of the Event Details type, built from the records.
  AIndexKeyBuilder* addEventQuickList() {
    AIndexItem* index = MakeIndexRecord(dir, "Event", eventType, {}, 1);
    EXPECT_EQ(index->openIndex(0, 1), RC_OK);
    delete index;
    INDEX_TAG& tag = dir.db->indexTags[dir.db->numIndexes - 1];
    return dynamic_cast<AIndexKeyBuilder*>(tag.indexObject);
  }
  // Every event of the enumeration as its record number and quick-list text.
  static std::vector<std::string> enumerate() {
    std::vector<std::string> seen;
    for (KLVItem* rec = GetEventDetailsItem(firstItem, nullptr); rec; rec = GetEventDetailsItem(nextItem, rec))
      seen.push_back(std::to_string(rec->recNum) + ": " + MakeEventIndexText(rec).std());
    return seen;
  }

  DataDir dir;
  unsigned long eventType = 0, actionType = 0, appointmentType = 0, dayType = 0, reminderType = 0, actionRecNum = 0;
  std::vector<KLVItem*> made;
};

// Fixes the value types' clock while it lives.
class SetClock {
public:
  SetClock(int year, int month, int day, int hours, int minutes) { set(year, month, day, hours, minutes); }
  ~SetClock() { KLVClock::setFixed(nullptr); }
  SetClock(const SetClock&) = delete;
  SetClock& operator=(const SetClock&) = delete;
  void set(int year, int month, int day, int hours, int minutes) {
    KLVClock::LocalTime t{year, month, day, hours, minutes, 0};
    KLVClock::setFixed(&t);
  }
};

}  // namespace itemstest
