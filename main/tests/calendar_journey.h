// What the calendar journeys share: a clock that stands still, the program's
// Calendar icon opened as the user does, and an Action scheduled by an event.
#pragma once
#include <memory>
#include "calendar.h"
#include "folder.h"
#include "item.h"
#include "klvclock.h"
#include "program_fixture.h"

namespace maintest {

// The clock stands at the given minute while the object lives.
class FixedClock {
public:
  FixedClock(int year, int month, int day, int hours, int minutes) { set(year, month, day, hours, minutes); }
  ~FixedClock() { KLVClock::setFixed(nullptr); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  void set(int year, int month, int day, int hours, int minutes) {
    KLVClock::LocalTime t{year, month, day, hours, minutes, 0};
    KLVClock::setFixed(&t);
    KLVClock::wakeSleepers();
  }
};

// The main folder's Calendar icon, opened.
inline void OpenCalendarIcon(AMainWindow& w) {
  for (unsigned long n = 0; n < w.container->objectCount(); ++n) {
    if (w.container->objectAt(n)->text().std() != "Calendar") continue;
    w.container->setSelected(w.container->objectAt(n));
    ITesting::sendCommand(w, 5551);
    ITesting::processEventsFor(50);
    return;
  }
  ADD_FAILURE() << "the main folder has no Calendar icon";
}

// What an event is made of.
struct ScheduledEvent {
  unsigned short date = KLVDate::emptyCode;   // the first date of a recurring event
  unsigned short time = KLVTime::emptyCode;
  unsigned long person = 0;
  int frequency = FREQUENCY_NEVER;
  int warning = WARNING_NEVER;
  const char* advance = "";
};

// An Action and the event that schedules it; the event's record number, 0 when not saved.
inline unsigned long SaveScheduledAction(const ScheduledEvent& s) {
  auto def = [](unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); };
  KLVItemDef* actions = def(KLVAction::findRecType(0));
  KLVItemDef* events = def(KLVCalendarEvent::findRecType(0));
  if (!actions || !events) return 0;
  std::unique_ptr<KLVItem> action(actions->getItem(newItem, nullptr, nullptr, 0, 0));
  if (action->save() != RC_OK) return 0;
  std::unique_ptr<KLVItem> event(events->getItem(newItem, nullptr, nullptr, 0, 0));
  *static_cast<KLVDate*>(event->fieldData(EVENT_DATE_FIELD)) = KLVDate(s.date);
  *static_cast<KLVDate*>(event->fieldData(EVENT_STARTING_DATE_FIELD)) = KLVDate(s.date);
  *static_cast<KLVTime*>(event->fieldData(EVENT_TIME_FIELD)) = KLVTime(s.time);
  static_cast<KLVInt*>(event->fieldData(EVENT_PERSON_FIELD))->value = static_cast<int32_t>(s.person);
  static_cast<KLVInt*>(event->fieldData(EVENT_FREQUENCY_FIELD))->value = s.frequency;
  static_cast<KLVInt*>(event->fieldData(EVENT_WARNING_FREQUENCY_FIELD))->value = s.warning;
  *static_cast<KLVString*>(event->fieldData(EVENT_ADVANCE_WARNING_FIELD)) = s.advance;
  event->addLink(action->recNum, 0, "", 0);
  return event->save() == RC_OK ? event->recNum : 0;
}

}  // namespace maintest
