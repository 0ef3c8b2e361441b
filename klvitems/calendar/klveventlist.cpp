// The enumeration of calendar events and the lists made from it.
#include "klveventlist.h"

#include <memory>
#include <string>
#include "calendar.h"
#include "index.h"
#include "item.h"
#include "klvcalfields.h"
#include "klvdate.h"
#include "klvprog.h"
#include "klvtime.h"

namespace {

// One thread's enumeration: the quick-list text and where its next line starts.
struct Enumeration {
  bool fromQuickList = false;
  // Turns false once a last line without a line end has been handed out, and whenever the
  // enumeration is ended.
  bool more = false;
  std::string text;
  size_t next = 0;
  std::unique_ptr<KLVItemTypeSearch> search;   // the record walk without a quick list
};
thread_local Enumeration state;

constexpr size_t kFirstLine = 10;   // after the quick list's header line

// A null result makes GetEventDetailsItem walk the records instead.
AIndexKeyBuilder* eventQuickList(unsigned long eventType) {
  auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  return AIndexKeyBuilder::quickListOf(general ? general->db : nullptr, eventType);
}

// Returns null so that callers can end and return in one step. The search object is kept for this
// thread's next record walk.
KLVItem* endEnumeration(KLVItem* rec) {
  delete rec;
  state.fromQuickList = false;
  state.more = false;
  state.text.clear();
  state.next = 0;
  return nullptr;
}

// Refills the caller's object from the line at state.next. A line starting at 10 whose line end is
// at 60 gives 50 characters and moves next to 61. An empty line ends the enumeration like the end
// of the text.
KLVItem* nextFromQuickList(KLVItem* rec) {
  if (!state.more || state.next >= state.text.size()) return endEnumeration(rec);
  size_t lineEnd = state.text.find('\n', state.next);
  size_t end = lineEnd == std::string::npos ? state.text.size() : lineEnd;
  if (end == state.next) return endEnumeration(rec);
  UnpackEventIndexText(rec, KLVString(std::string_view(state.text).substr(state.next, end - state.next)));
  if (lineEnd == std::string::npos) state.more = false;
  else state.next = lineEnd + 1;
  return rec;
}

bool passesPerson(KLVRec* event, unsigned long person) {
  if (person == 0) return true;
  int32_t own = CalendarInt(event, EVENT_PERSON_FIELD);
  return own == 0 || static_cast<unsigned long>(own) == person;
}

// Calls take(event) for every event until it answers false.
template <typename Take>
void forEachEvent(Take take) {
  // The record passed to take is refilled or replaced by the next step, so take must neither keep
  // nor delete it. After an early stop the loaded text stays until this thread's next enumeration
  // begins.
  for (KLVItem* rec = GetEventDetailsItem(firstItem, nullptr); rec; rec = GetEventDetailsItem(nextItem, rec)) {
    if (!take(rec)) {
      delete rec;
      return;
    }
  }
}

void addRow(KLVEventGroup& group, KLVItem* event) {
  auto* date = static_cast<KLVDate*>(event->fieldData(EVENT_DATE_FIELD));
  group.rows.push_back({event->recNum, event->dataString(nullptr, 0), date ? date->code : static_cast<unsigned short>(KLVDate::emptyCode)});
}

// Whole groups are replaced, so rows from an earlier load do not pile up.
void startGroups(KLVEventGroups& groups, const char* first, const char* second) {
  groups[0] = KLVEventGroup{first, {}};
  groups[1] = KLVEventGroup{second, {}};
}

KLVTime systemTime() {
  KLVTime now(KLVTime::emptyCode);
  now.initToSystemTime();
  return now;
}

}  // namespace

KLVItem* GetEventDetailsItem(ItemCmd cmd, KLVItem* previous) {
  unsigned long eventType = KLVCalendarEvent::findRecType(0);
  KLVItemDef* def = eventType ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(eventType, 0)) : nullptr;
  if (!def) return endEnumeration(previous);
  if (cmd == firstItem) {
    // Drops the text and position an enumeration stopped early may have left on this thread. Null
    // is passed because previous is still needed below.
    endEnumeration(nullptr);
    if (AIndexKeyBuilder* list = eventQuickList(eventType)) {
      // A result above 0 is a failure. It ends the enumeration with a message instead of falling
      // back to the record walk.
      if (list->loadQuickListText(state.text) > 0) {
        KLVMsg::userMsg("Unable to load the Event Detail's quick list.", KLVStyle::failure);
        return endEnumeration(previous);
      }
      state.fromQuickList = true;
      state.more = true;
      state.next = kFirstLine;
    }
  } else if (!state.fromQuickList && !previous) {
    return nullptr;
  }
  if (state.fromQuickList) {
    KLVItem* rec = previous ? previous : NewEventDetailsItem();
    return rec ? nextFromQuickList(rec) : endEnumeration(nullptr);
  }
  if (!state.search) state.search = std::make_unique<KLVItemTypeSearch>(1, eventType);
  // Set on every call, since the search outlives one enumeration and the type number can change
  // after a reset.
  state.search->recType = eventType;
  if (cmd == firstItem) {
    delete previous;
    return def->getItem(firstItem, nullptr, state.search.get(), 0, 0);
  }
  return def->getItem(nextItem, previous, state.search.get(), 1, 0);
}

int LoadDailyEventList(KLVDate& date, unsigned long person, KLVEventGroups& groups) {
  startGroups(groups, "Events", "Reminders");
  // Without a time the time-of-day test in inWarningPeriod is skipped, so a reminder counts for
  // the whole day.
  const KLVTime noTime(KLVTime::emptyCode);
  forEachEvent([&](KLVItem* rec) {
    if (!passesPerson(rec, person)) return true;
    KLVCalendarEvent event(rec);
    // Storing puts the occurrence into the Date field before addRow makes the text from it. A
    // negative answer leaves the field alone, so the reminder test still starts from the event's
    // own date.
    if (event.isCurrentEvent(date, 1)) addRow(groups[0], rec);
    else if (event.isActiveReminder(date, noTime, 1)) addRow(groups[1], rec);
    return true;
  });
  return 0;
}

int LoadReminderList(KLVDate& date, KLVEventGroups& groups) {
  // Read once, so that all events are judged by the same minute.
  const KLVTime now = systemTime();
  startGroups(groups, "Current Reminders", "Other Active Reminders");
  forEachEvent([&](KLVItem* rec) {
    KLVCalendarEvent event(rec);
    if (event.isCurrentReminder(date, now, 1)) addRow(groups[0], rec);
    else if (event.isActiveReminder(date, now, 1)) addRow(groups[1], rec);
    return true;
  });
  // Must follow the loop: isCurrentReminder compares the date with the last shown one, and setting
  // it earlier would take away the first showing from every event.
  GetOrSetDateRemindersLastShown(date, 0);
  return 0;
}

int LoadDailyEventListAsLinks(KLVItem* item, KLVDate& date, unsigned long person) {
  const KLVTime noTime(KLVTime::emptyCode);
  forEachEvent([&](KLVItem* rec) {
    if (!passesPerson(rec, person)) return true;
    KLVCalendarEvent event(rec);
    // Nothing is stored here, because only the record number goes into the link.
    if (event.isCurrentEvent(date, 0) || event.isActiveReminder(date, noTime, 0))
      item->addLink(rec->recNum, 0, "", 0);
    return true;
  });
  return 0;
}

int IsAnyReminderCurrent() { return IsAnyReminderCurrent(KLVClock::now()); }

int IsAnyReminderCurrent(const KLVClock::LocalTime& at) {
  if (at.year < KLVDate::firstYear || at.year > KLVDate::lastYear) return 0;
  KLVDate today(KLVDate::codeOf(at.day, at.month, at.year));
  // A time code is 10 plus the minutes since midnight, so 09:30 is 10 + 570 = 580.
  const KLVTime now(static_cast<unsigned short>(10 + at.hours * 60 + at.minutes));
  int due = 0;
  forEachEvent([&](KLVItem* rec) {
    due = KLVCalendarEvent(rec).isCurrentReminder(today, now, 0);
    return !due;
  });
  return due;
}

int StepCalendarDate(KLVDate& date, unsigned int command) {
  switch (command) {
    case 1601: date.addDays(1); break;
    case 1602: date.addDays(-1); break;
    case 1605: StepDateByMonths(date, 1); break;
    case 1606: StepDateByMonths(date, -1); break;
    default: break;
  }
  return 0;
}
