// Going through every calendar event, and the lists built on it: the events and
// reminders of a day, the reminders due now, a day's events as links.
//
// The enumeration is served from the quick list of the Event Details type when
// the item database keeps one: one file load, one record object refilled per
// line. Each thread enumerates on its own, so the reminder thread and the
// windows never disturb each other's position.
#pragma once
#include <array>
#include <vector>
#include "klvclock.h"
#include "klvrec.h"
#include "klvstring.h"

class KLVDate;
class KLVItem;

// firstItem or nextItem; previous is what the last call returned (null for the
// first). Returns the next event, or null at the end (previous is then deleted).
// From a quick list the same object comes back refilled; a caller that stops
// early deletes the object it holds.
KLVItem* GetEventDetailsItem(ItemCmd cmd, KLVItem* previous);

// One row of a calendar list: the event's record number and its text made
// while its Date field held the occurrence.
struct KLVEventRow {
  unsigned long recNum = 0;
  KLVString text;
  unsigned short date = 1;   // the occurrence (a date code), as the Date field held it
};
struct KLVEventGroup {
  KLVString heading;
  std::vector<KLVEventRow> rows;
};
// The two groups of a day list ("Events", "Reminders") or of the reminder list
// ("Current Reminders", "Other Active Reminders"), in that order.
using KLVEventGroups = std::array<KLVEventGroup, 2>;

// Events that occur on the date, then the others whose warning period holds
// it; person not 0 keeps only that person's events and those of no person. 0.
int LoadDailyEventList(KLVDate& date, unsigned long person, KLVEventGroups& groups);
// The reminders due on the date at the present time, then the other active
// ones; the date becomes the reminders-last-shown date. 0.
int LoadReminderList(KLVDate& date, KLVEventGroups& groups);
// Adds to the item (in memory) a link to every event that occurs or warns on
// the date, filtered by person as the day list is. 0.
int LoadDailyEventListAsLinks(KLVItem* item, KLVDate& date, unsigned long person);
// 1 when a reminder is due today at the present time (the enumeration stops at
// the first), else 0.
int IsAnyReminderCurrent();
// The same at the given local time: a checker that sleeps from the time it read
// asks at that time, or a check that crosses a minute would see that minute twice.
int IsAnyReminderCurrent(const KLVClock::LocalTime& at);
// The day view's date stepping: 1601 a day later, 1602 a day earlier, 1605 a
// month later, 1606 a month earlier (other commands leave it). 0.
int StepCalendarDate(KLVDate& date, unsigned int command);
