// The special-field handler of item views: event details of records shown on
// the calendar, completed recurring records, durations from start and end
// times, and the defaults of new records.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "browse.h"
#include "itemwindows_fixture.h"
#include "klvdatestep.h"
#include "klvlink.h"
#include "klvspecialfield.h"
#include "klvspecialfields.h"

namespace {

using namespace itemwindowstest;
using itemstest::At;
using itemstest::Day;

// Field numbers of the Task type, counted from 1. They must follow the order in which SetUp()
// lists the fields.
enum : unsigned long { kDate = 1, kStart = 2, kEnd = 3, kPerson = 4, kDone = 5, kFrequency = 6 };

// Fixture with a Task type whose fields carry special ids and a view whose controls carry the
// matching ones. Tests make a record with task(), open it with withWindow() and then look at the
// record, its links and the controls.
class SpecialFields : public ItemWindowsTest {
protected:
  void SetUp() override {
    ItemWindowsTest::SetUp();
    const int D = FIELD_TYPE_DATE, T = FIELD_TYPE_TIME, I = FIELD_TYPE_INT;
    taskType = defineType("Task", {{D, "Date", dateFieldId},
                                   {T, "Start", startTimeFieldId},
                                   {T, "End", endTimeFieldId},
                                   {I, "Person", personFieldId},
                                   {I, "Done", completedFieldId},
                                   {I, "Frequency", frequencyFieldId}});
    defineTaskView();
  }
  // Defines a new view on each call and makes it the one withWindow() uses. The defaults are
  // copied into the controls here, so a test that changes dateDefault, timeDefault or doneDefault
  // must call this again. The duration control names no field: its text is worked out and not read
  // from the record.
  void defineTaskView() {
    const int D = FIELD_TYPE_DATE, T = FIELD_TYPE_TIME, I = FIELD_TYPE_INT;
    taskView = defineView({
        {.type = CONTROL_TYPE_ENTRY_FIELD, .y = 10, .info2 = dateDefault, .special = dateControlId, .fieldNum = kDate,
         .fieldType = D},
        {.type = CONTROL_TYPE_ENTRY_FIELD, .y = 40, .info2 = timeDefault, .special = startTimeControlId,
         .fieldNum = kStart, .fieldType = T},
        {.type = CONTROL_TYPE_ENTRY_FIELD, .y = 70, .special = endTimeControlId, .fieldNum = kEnd, .fieldType = T},
        {.type = CONTROL_TYPE_ENTRY_FIELD, .y = 100, .special = durationControlId, .fieldType = FIELD_TYPE_STRING},
        {.type = CONTROL_TYPE_CHECKBOX, .y = 130, .text = "Show On Calendar", .special = showOnCalendarControlId},
        {.type = CONTROL_TYPE_CHECKBOX, .y = 160, .text = "Done", .info1 = 0, .info2 = doneDefault,
         .special = completedControlId, .fieldNum = kDone, .fieldType = I},
    });
  }

  // A task window on rec; look runs while it is open.
  void withWindow(KLVRec* rec, const std::function<void(KLVItemBrowse&, AGeneralItemView&)>& look) {
    // The first function opens the window and the second runs while it is open. An ASSERT that
    // fails in look() ends that function only, so the test goes on to delete its record.
    runWindow([&] { ViewItem(nullptr, rec, nullptr, LoadItemView(taskView, rec->recDef), 0, nullptr, 0, 0); },
              [&](KLVItemBrowse& w) {
                auto* view = dynamic_cast<AGeneralItemView*>(w.currentView());
                ASSERT_NE(view, nullptr);
                look(w, *view);
              });
  }
  static KLVSpecialFieldHandler* handlerOf(AGeneralItemView& view) {
    // The handlers form a chain; the first of the wanted class is returned, or null if the view
    // has none.
    for (KLVBrowseHandler* h = view.viewWindow->handlers; h; h = h->next)
      if (auto* s = dynamic_cast<KLVSpecialFieldHandler*>(h)) return s;
    return nullptr;
  }
  // Gives null both when the view lacks the control and when the control is of another class, so
  // tests that are unsure check the result first.
  template <class T>
  static T* control(AGeneralItemView& view, int special) {
    return dynamic_cast<T*>(view.findSpecialControl(special));
  }
  // The live links of the item to records of the type.
  std::vector<unsigned long> linked(KLVItem* item, unsigned long type) {
    std::vector<unsigned long> numbers;
    // The link list counts from 1, and deleted links stay in it with a flag, which is why they are
    // skipped one by one. Links whose record cannot be read or has another type are left out too.
    for (int i = 1; i <= item->linkList.numItems; ++i) {
      auto* link = static_cast<KLVLinkSubItem*>(item->linkList.item(i));
      if (link->flags & RECFLAG_DELETED) continue;
      KLVItem* rec = read(static_cast<unsigned long>(link->linkedRecNum.value));
      if (rec && rec->recType() == type) numbers.push_back(rec->recNum);
    }
    return numbers;
  }
  // Makes a Task that is not yet saved; saving is left to the window or the test. The caller
  // deletes it after the window has closed. Person and the two times are not set here.
  KLVItem* task(unsigned short date, int done, int frequency) {
    KLVItem* rec = dir().def(taskType)->getItem(::newItem, nullptr, nullptr, 1, 0);
    static_cast<KLVDate*>(rec->fieldData(kDate))->code = date;
    static_cast<KLVInt*>(rec->fieldData(kDone))->value = done;
    static_cast<KLVInt*>(rec->fieldData(kFrequency))->value = frequency;
    return rec;
  }

  // Values for info2 of the date, start time and completed controls, read when defineTaskView()
  // runs.
  int dateDefault = 0, timeDefault = 0, doneDefault = 0;
  unsigned long taskType = 0, taskView = 0;
};

// Follows one record through five saves: the first makes the event and links it, the second must
// not make another, and the last two ask about deleting it once the box is unticked.
TEST_F(SpecialFields, ShowOnCalendarMakesOneEventAndUntickingDeletesThem) {
  KLVItem* rec = task(Day(3, 5, 2026), 0, 1);
  static_cast<KLVTime*>(rec->fieldData(kStart))->code = At(9, 30);
  static_cast<KLVInt*>(rec->fieldData(kPerson))->value = 7;
  withWindow(rec, [&](KLVItemBrowse& w, AGeneralItemView& view) {
    ASSERT_NE(handlerOf(view), nullptr);
    auto* box = control<KLVCheckBox>(view, showOnCalendarControlId);
    ASSERT_NE(box, nullptr);
    box->select(true);
    // The same record object is used after each save below, which relies on the flag that keeps
    // the window from moving on to a fresh record.
    KLVItem* shown = static_cast<KLVItem*>(w.curRec);
    ASSERT_EQ(w.save(KLVSAVE_NO_FRESH_RECORD), 0);
    std::vector<unsigned long> events = linked(shown, cal.eventType);
    ASSERT_EQ(events.size(), 1u);
    KLVItem* event = read(events[0]);
    EXPECT_EQ(static_cast<KLVDate*>(event->fieldData(EVENT_DATE_FIELD))->code, Day(3, 5, 2026));
    EXPECT_EQ(static_cast<KLVTime*>(event->fieldData(EVENT_TIME_FIELD))->code, At(9, 30));
    EXPECT_EQ(static_cast<KLVInt*>(event->fieldData(EVENT_PERSON_FIELD))->value, 7);
    EXPECT_EQ(static_cast<KLVInt*>(event->fieldData(EVENT_FREQUENCY_FIELD))->value, FREQUENCY_NEVER);
    EXPECT_EQ(static_cast<KLVInt*>(event->fieldData(EVENT_WARNING_FREQUENCY_FIELD))->value, WARNING_NEVER);
    // Saved again: still the one event.
    ASSERT_EQ(w.save(KLVSAVE_NO_FRESH_RECORD), 0);
    EXPECT_EQ(linked(shown, cal.eventType).size(), 1u);

    // Unticked: No keeps the events, Yes deletes them.
    box->select(false);
    // The question is asked inside save(), so its answer must be queued beforehand. After No the
    // box stays unticked and the event stays linked, so the next save asks again without another
    // click.
    ITesting::queueResponses({IMessageBox::no});
    ASSERT_EQ(w.save(KLVSAVE_NO_FRESH_RECORD), 0);
    EXPECT_EQ(linked(shown, cal.eventType).size(), 1u);
    ITesting::queueResponses({IMessageBox::yes});
    ASSERT_EQ(w.save(KLVSAVE_NO_FRESH_RECORD), 0);
    EXPECT_TRUE(linked(shown, cal.eventType).empty());
    // The event is deleted: it reads no more.
    EXPECT_EQ(dir().general->getItem(events[0], nullptr, 0, 0), nullptr);
  });
  delete rec;
}

TEST_F(SpecialFields, WithoutADateTheEventIsDatedToday) {
  // Fixes the clock so that today is a known day. SetClock takes the year first, while Day() takes
  // the day first: Day(15, 12, 2026) is the same 15 December.
  itemstest::SetClock clock(2026, 12, 15, 10, 0);
  KLVItem* rec = task(KLVDate::emptyCode, 0, 1);
  withWindow(rec, [&](KLVItemBrowse& w, AGeneralItemView& view) {
    control<KLVCheckBox>(view, showOnCalendarControlId)->select(true);
    ASSERT_EQ(w.save(KLVSAVE_NO_FRESH_RECORD), 0);
    std::vector<unsigned long> events = linked(static_cast<KLVItem*>(w.curRec), cal.eventType);
    ASSERT_EQ(events.size(), 1u);
    // The first date field is there but empty: today.
    EXPECT_EQ(static_cast<KLVDate*>(read(events[0])->fieldData(EVENT_DATE_FIELD))->code, Day(15, 12, 2026));
  });
  delete rec;
}

// Saving a completed task asks a question if its frequency makes it recur. Yes keeps it done and
// adds an open copy for the next period, No moves the task itself on and reopens it, and Cancel
// leaves it done with its date unchanged.
TEST_F(SpecialFields, CompletedRecurringRecordsAskWhatToDo) {
  struct Case {
    const char* name;
    int frequency;
    IMessageBox::Response answer;
    bool asks;
    bool copy;                  // a second, open record one period later
    int done;                   // the record's completed value afterwards
    unsigned short date;        // and its date
  };
  // A frequency of 2 moves the date by one day, so the next period after 3 May is 4 May.
  const unsigned short may3 = Day(3, 5, 2026), may4 = Day(4, 5, 2026);
  const std::vector<Case> cases = {
      {"never", 1, IMessageBox::yes, false, false, 1, may3},
      {"yes", 2, IMessageBox::yes, true, true, 1, may3},
      {"no", 2, IMessageBox::no, true, false, 0, may4},
      {"cancel", 2, IMessageBox::cancel, true, false, 1, may3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ITesting::clearShownMessages();
    KLVItem* rec = task(may3, 1, c.frequency);
    withWindow(rec, [&](KLVItemBrowse& w, AGeneralItemView& view) {
      // An answer is queued even for the case that must not ask; the number of messages shown
      // tells whether the question came up.
      ITesting::queueResponses({c.answer});
      ASSERT_EQ(w.save(KLVSAVE_NO_FRESH_RECORD), 0);
      KLVRec* shown = w.curRec;
      EXPECT_EQ(ITesting::shownMessages().size(), c.asks ? 1u : 0u);
      EXPECT_EQ(static_cast<KLVInt*>(shown->fieldData(kDone))->value, c.done);
      EXPECT_EQ(static_cast<KLVDate*>(shown->fieldData(kDate))->code, c.date);
      KLVItem* stored = read(shown->recNum);
      EXPECT_EQ(static_cast<KLVInt*>(stored->fieldData(kDone))->value, c.done);
      // A copy made during the save is the next record stored, so it has the number after the
      // original's. The type is compared as well, since that number need not belong to a task.
      KLVItem* next = dir().general->getItem(shown->recNum + 1, nullptr, 0, 0);
      EXPECT_EQ(next != nullptr && next->recType() == taskType, c.copy);
      if (next && c.copy) {
        EXPECT_EQ(static_cast<KLVInt*>(next->fieldData(kDone))->value, 0);
        EXPECT_EQ(static_cast<KLVDate*>(next->fieldData(kDate))->code, may4);
      }
      delete next;
      if (c.answer == IMessageBox::no && c.asks) {
        // After No the window goes on showing the changed record, so its controls have to follow:
        // the box is cleared and the date field shows the new date.
        EXPECT_FALSE(control<KLVCheckBox>(view, completedControlId)->isSelected());
        // Starts out empty, so that a match with 4 May has to come from the entry field.
        KLVDate shownDate(KLVDate::emptyCode);
        control<KLVEntryField>(view, dateControlId)->getValue(shownDate);
        EXPECT_EQ(shownDate.code, may4);
      }
    });
    delete rec;
  }
}

// Drives the handler by calling controlChanged() directly, as when a field is left, once without
// and once with a new value in it.
TEST_F(SpecialFields, StartAndEndTimesGiveTheDuration) {
  KLVItem* rec = task(Day(3, 5, 2026), 0, 1);
  // The end is set in the record before the window opens, while the start is left alone until it
  // is typed below.
  static_cast<KLVTime*>(rec->fieldData(kEnd))->code = At(10, 30);
  withWindow(rec, [&](KLVItemBrowse& w, AGeneralItemView& view) {
    KLVSpecialFieldHandler* handler = handlerOf(view);
    ASSERT_NE(handler, nullptr);
    auto* start = control<KLVEntryField>(view, startTimeControlId);
    auto* duration = control<KLVEntryField>(view, durationControlId);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(handler->startTimeField, start);
    // Clears the changed mark, so that the checks below see only what the handler sets.
    w.curRec->ramFlags &= ~RECFLAG_CHANGED;
    // Leaving the field without a change recomputes nothing.
    duration->setValue("untouched");
    // The text "untouched" is no duration, so any recomputing would replace it and show up in the
    // next check.
    handler->controlChanged(start);
    KLVString text;
    duration->getValue(text);
    EXPECT_EQ(text.std(), "untouched");
    EXPECT_EQ(w.curRec->ramFlags & RECFLAG_CHANGED, 0);
    // Only the start changes: from it to the unchanged end.
    start->setValue("9:00 AM");
    // From 9:00 to 10:30 gives "1:30". The same call writes the new start into the record and
    // marks the record as changed; the end keeps its value.
    handler->controlChanged(start);
    duration->getValue(text);
    EXPECT_EQ(text.std(), "1:30");
    EXPECT_EQ(static_cast<KLVTime*>(w.curRec->fieldData(kStart))->code, At(9, 0));
    EXPECT_EQ(static_cast<KLVTime*>(w.curRec->fieldData(kEnd))->code, At(10, 30));
    EXPECT_NE(w.curRec->ramFlags & RECFLAG_CHANGED, 0);
  });
  delete rec;
}

// The defaults are already in the record when the window opens, without a save. Of the values
// tried, date 1 gives today, time 1 and 3 both give 8:45, and completed 4 ticks the box while 0
// and 2 leave it clear.
TEST_F(SpecialFields, NewRecordsTakeTodayWhereTheirDefaultsSaySo) {
  itemstest::SetClock clock(2026, 12, 15, 8, 45);
  struct Case {
    int date, time, done;
    unsigned short expectDate, expectTime;
    int expectDone;
  };
  const std::vector<Case> cases = {
      {1, 3, 4, Day(15, 12, 2026), At(8, 45), 1},
      {2, 0, 0, KLVDate::emptyCode, KLVTime::emptyCode, 0},   // from parents, and there are none
      {0, 1, 2, KLVDate::emptyCode, At(8, 45), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("defaults " + std::to_string(c.date) + "/" + std::to_string(c.time) + "/" + std::to_string(c.done));
    dateDefault = c.date;
    timeDefault = c.time;
    doneDefault = c.done;
    // The defaults belong to the view, so each case needs a view of its own before its window
    // opens.
    defineTaskView();
    KLVItem* rec = task(KLVDate::emptyCode, 0, 1);
    withWindow(rec, [&](KLVItemBrowse& w, AGeneralItemView& view) {
      EXPECT_EQ(static_cast<KLVDate*>(w.curRec->fieldData(kDate))->code, c.expectDate);
      EXPECT_EQ(static_cast<KLVTime*>(w.curRec->fieldData(kStart))->code, c.expectTime);
      EXPECT_EQ(static_cast<KLVInt*>(w.curRec->fieldData(kDone))->value, c.expectDone);
      EXPECT_EQ(control<KLVCheckBox>(view, completedControlId)->isSelected(), c.expectDone == 1);
    });
    delete rec;
  }
  // A stored record is shown as it is.
  dateDefault = 1;
  // The date default would fill in today for a new record. This one is saved before it is opened,
  // so its empty date has to stay empty.
  defineTaskView();
  KLVItem* stored = task(KLVDate::emptyCode, 0, 1);
  ASSERT_EQ(stored->save(), RC_OK);
  withWindow(stored, [&](KLVItemBrowse& w, AGeneralItemView&) {
    EXPECT_EQ(static_cast<KLVDate*>(w.curRec->fieldData(kDate))->code, KLVDate::emptyCode);
  });
  delete stored;
}

}  // namespace
