// Calendar reports: a report on the calendar's "Day" type walks no search but
// the days of the options view's date range. Each day is a new, never saved
// Day item linked to that day's events; the body bands print with it, then
// the day's events and, unless switched off, its reminders.
#include <memory>
#include "calendar.h"
#include "klvcalfields.h"
#include "klvdate.h"
#include "klveventlist.h"
#include "klvitemreport.h"
#include "klvprog.h"
#include "klvtime.h"

namespace {
constexpr unsigned int eventColumn = 17;

// A code of a day that exists in the calendar's years.
bool isRealDay(unsigned short code) {
  if (code < KLVDate::firstCode) return false;
  int day, month, year;
  KLVDate::partsOf(code, day, month, year);
  return year >= KLVDate::firstYear && year <= KLVDate::lastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= KLVDate::daysInMonth(month, year);
}

// The date of that options control, or today when it is missing or no day.
KLVDate rangeDate(AReportOptions* options, int specialControlId) {
  KLVDate date(KLVDate::emptyCode);
  if (options && options->dateValue(specialControlId, date) && isRealDay(date.code)) return date;
  date = KLVDate(KLVDate::emptyCode);
  date.initToSystemDate();
  return date;
}

AReportSection* namedBreak(const std::vector<AReportSection*>& breaks, const char* name) {
  for (AReportSection* s : breaks)
    if (!s->rect.isEmpty() && s->name.std() == name) return s;
  return nullptr;
}

KLVItem* newDayItem(unsigned long dayType) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(dayType, 0));
  KLVItem* item = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  pmassertContinue(item != nullptr);
  return item;
}

void loadDay(KLVItem* day, KLVDate& date, unsigned long person) {
  SetCalendarDate(day, 1, date.code);
  LoadDailyEventListAsLinks(day, date, person);
}
}  // namespace

int AItemReport::calendarDaySections(KLVItem* day, bool& stopped) {
  bool firstBody = true;
  for (const AControlNumListItem& entry : sectionList) {
    if (!HasWord(entry.section->name, "Body")) continue;
    int rc = printBodySection(entry.section, day, firstBody && !stopped);
    firstBody = false;
    if (rc == RC_ABORTED) return rc;
    if (rc == RC_NO_DEFAULT_ADDRESS) {
      // The rest of this day is skipped, and the grid placement for good.
      stopped = true;
      return rc;
    }
  }
  return 0;
}

int AItemReport::printDayEvents(KLVItem* day, KLVDate& date, bool reminders) {
  setReportFont("Times New Roman", 10);
  const KLVTime noTime(KLVTime::emptyCode);
  KLVLinkSubItem* link = nullptr;
  for (KLVItem* rec = day->linkList.getLinkedItem(firstItem, &link, 0); rec;
       rec = day->linkList.getLinkedItem(nextItem, &link, 0)) {
    KLVCalendarEvent event(rec);
    // An event that also reminds on its own day prints once, as an event.
    bool show = reminders ? !event.isCurrentEvent(date, 0) && event.isActiveReminder(date, noTime, 1)
                          : event.isCurrentEvent(date, 1) != 0;
    int rc = show ? printText(event.makeDataStringUsingAssociatedRec(1, 0).c_str(), eventColumn) : 0;
    deleteRecord(rec);
    if (rc == RC_ABORTED) return rc;
  }
  return 0;
}

int AItemReport::printCalendarBody() {
  subTotalsPending = 0;
  setReportFont("Courier", 12);
  AReportOptions* opts = options();
  KLVDate date = rangeDate(opts, startDateControlId);
  KLVDate end = rangeDate(opts, endDateControlId);
  long person = 0;
  if (!opts || !opts->integerValue(personControlId, person)) person = 0;
  const unsigned long dayType = KLVCalendarDay::findRecType(0);
  std::unique_ptr<KLVItem> day(newDayItem(dayType));
  if (!day) return 0;
  const bool reminders = !isSwitchedOffByPrintCheckBox(day->recType(), 0, printRemindersControlId);
  AReportSection* eventBreak = namedBreak(breakSections, "Event Break");
  AReportSection* reminderBreak = namedBreak(breakSections, "Reminder Break");

  loadDay(day.get(), date, static_cast<unsigned long>(person));
  subTotalsPending = 1;
  bool stopped = false;
  while (true) {
    int rc = calendarDaySections(day.get(), stopped);
    if (rc == RC_ABORTED) return rc;
    if (rc == 0) {
      if (reminders && eventBreak && printSection(eventBreak, day.get()) == RC_ABORTED) return RC_ABORTED;
      if (printDayEvents(day.get(), date, false) == RC_ABORTED) return RC_ABORTED;
      if (reminders) {
        if (reminderBreak && printSection(reminderBreak, day.get()) == RC_ABORTED) return RC_ABORTED;
        if (printDayEvents(day.get(), date, true) == RC_ABORTED) return RC_ABORTED;
      }
    }
    const unsigned short was = date.code;
    date.addDays(1);
    // The calendar's last day does not move on: the range ends there.
    if (date.code == was || date.code > end.code) break;
    day.reset(newDayItem(dayType));
    if (!day) return 0;
    loadDay(day.get(), date, static_cast<unsigned long>(person));
  }
  if (subTotalsPending == 1) printAllSubTotals();
  return 0;
}
