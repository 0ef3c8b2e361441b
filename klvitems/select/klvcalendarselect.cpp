// The day view's and the reminder view's lists: the two groups of the calendar's
// enumeration as heading rows with a record row for each event under them.
#include <memory>
#include "calendar.h"
#include "item.h"
#include "klvdate.h"
#include "klveventlist.h"
#include "select.h"

namespace {

// Both headings, even an empty one, then the rows. Each row is made from the
// whole record (its text names the record the event is linked to) while its
// Date field holds the occurrence the enumeration found.
int AddEventGroups(KLVItemSelectList* list, KLVEventGroups& groups) {
  const int eventType = static_cast<int>(KLVCalendarEvent::findRecType(0));
  auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  for (KLVEventGroup& group : groups) {
    if (list->stopLoading()) return 0;
    auto* heading = new KLVSelectListObject(group.heading, 0, list);
    list->addRow(heading, nullptr);
    for (KLVEventRow& event : group.rows) {
      if (list->stopLoading()) return 0;
      std::unique_ptr<KLVItem> rec(general && event.recNum ? general->getItem(event.recNum, nullptr, 0, 0) : nullptr);
      KLVSelectListObject* row;
      if (rec) {
        if (auto* date = static_cast<KLVDate*>(rec->fieldData(EVENT_DATE_FIELD))) *date = KLVDate(event.date);
        row = new KLVSelectListObject(rec.get(), list);
      } else {
        row = new KLVSelectListObject(event.text, eventType, list);
        row->recNum = static_cast<uint32_t>(event.recNum);
      }
      list->addRow(row, heading);
    }
  }
  return 0;
}

}  // namespace

int LoadDailyEventSelectList(KLVItemSelectList* list, KLVDate& date, int person) {
  KLVEventGroups groups;
  LoadDailyEventList(date, static_cast<unsigned long>(person), groups);
  return AddEventGroups(list, groups);
}

int LoadReminderSelectList(KLVItemSelectList* list, KLVDate& date) {
  KLVEventGroups groups;
  LoadReminderList(date, groups);
  return AddEventGroups(list, groups);
}
