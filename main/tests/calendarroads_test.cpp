// The calendar on the running program with the built-in modules: its icon in
// the main folder opens one calendar window and brings it forward after that;
// a day's window lists the events of the person chosen in it.
#include <filesystem>
#include <memory>
#include "browse.h"
#include "calendar.h"
#include "folder.h"
#include "icontainer.h"
#include "item.h"
#include "klvclock.h"
#include "klvdatestep.h"
#include "klvitemcombo.h"
#include "klvspecialfields.h"
#include "calendar_journey.h"
#include "folder_journey.h"
#include "roads_fixture.h"
#include "recedit.h"
#include "select.h"

using namespace maintest;

namespace {

// Only the start of the title is compared, since rfind at position 0 cannot match further in:
// "Show Calendar" with more text after it counts, a title that merely contains the words does not.
// Closed and hidden windows are left out, so the size of the result is the number of calendars on
// the screen.
std::vector<IWindow*> CalendarWindows() {
  std::vector<IWindow*> found;
  for (IWindow* window : IWindow::topLevelWindows())
    if (window->isValid() && window->isVisible() && window->text().std().rfind("Show Calendar", 0) == 0)
      found.push_back(window);
  return found;
}

}  // namespace

TEST(CalendarRoads, TheCalendarIconOpensOneWindowAndThenBringsItForward) {
  DataDirectory dir;
  // The source is joined as plain text, so ProgramFolder() has to end in a separator. The target
  // is relative and lands in the directory current at this point, before the program is started.
  // Called without options, copy takes the files directly in the folder, does not go down into
  // subfolders, and throws on an error.
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    OpenCalendarIcon(w);
    std::vector<IWindow*> first = CalendarWindows();
    // An ASSERT here, because first[0] is read next; on failure it leaves the lambda only, not the
    // whole test.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(ITesting::writePicture(*first[0], (PictureDir() + "calendar-from-icon.png").c_str()));
    // Opened again from the main folder (the main window is active now): the same window.
    w.activate();
    OpenCalendarIcon(w);
    std::vector<IWindow*> again = CalendarWindows();
    ASSERT_EQ(again.size(), 1u);
    // The pointers are compared because a count of one would also come out if the first calendar
    // had been closed and another opened in its place.
    EXPECT_EQ(again[0], first[0]);
  });
  // If the lambda were not called, none of its checks could fail, so the start of the program is
  // checked apart from them.
  EXPECT_TRUE(r.started);
}

namespace {

// The cast is unchecked: a null definition stays null for the caller to test, but a type whose
// definition is not a KLVItemDef must not be passed.
KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// Returns the new record's number, or 0 both when there is no "Person" type and when the save
// fails, so callers test the result against 0 before using it.
unsigned long SavePerson(const char* name) {
  KLVItemDef* people = Def(KLVItemDef::getDefType("Person"));
  if (!people) return 0;
  // The item object is deleted on leaving the function; what lasts is the stored record, known to
  // the test by its number.
  std::unique_ptr<KLVItem> person(people->getItem(newItem, nullptr, nullptr, 0, 0));
  KLVString text(name);
  person->setFieldFromString(1, text);
  return person->save() == RC_OK ? person->recNum : 0;
}

// The rows under the list's first heading ("Events").
unsigned long EventRows(IContainer& list) {
  // A null parent stands for the top level. While the list is still empty there is no heading and
  // the result is 0, so this can be polled from the moment the window opens.
  ICnrObj* heading = list.childCount(nullptr) ? list.childAt(nullptr, 0) : nullptr;
  return heading ? list.childCount(heading) : 0;
}

}  // namespace

TEST(CalendarRoads, ChoosingAPersonInADayShowsThatPersonsEvents) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    // Set before the calendar opens, so that its current day is 10 March 2026. The arguments run
    // year, month, day here but day, month, year in codeOf below; both must name the same day or
    // the events are not in the window that Enter opens.
    FixedClock clock(2026, 3, 10, 10, 0);
    const unsigned short today = KLVDate::codeOf(10, 3, 2026);
    const unsigned long alice = SavePerson("Alice"), bob = SavePerson("Bob");
    ASSERT_NE(alice, 0u);
    ASSERT_NE(bob, 0u);
    // One event for each of the two on the same day gives the numbers checked at the end: 2 rows
    // for everyone, 1 once Alice is chosen.
    for (unsigned long person : {alice, bob}) {
      ScheduledEvent event;
      event.date = today;
      event.person = person;
      ASSERT_NE(SaveScheduledAction(event), 0u);
    }

    OpenCalendarIcon(w);
    IWindow* month = nullptr;
    for (IWindow* window : IWindow::topLevelWindows())
      if (window->isVisible() && window->text().std().rfind("Show Calendar", 0) == 0) month = window;
    ASSERT_NE(month, nullptr);

    // Filled in by the handler below through references and read after the wait for the window's
    // end, so they have to live out here and not in the handler.
    unsigned long everyone = 0, alicesOnly = 0;
    bool found = false;
    // The wait and the count further down read the list of shown windows from its start; an ended
    // entry left from before would satisfy the wait at once.
    ITesting::clearShownModals();
    // The handler has to be queued before the key press that opens the window it works on.
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
      // A failed cast hands null on to the next step, so a window of another kind ends with null
      // controls. The block below is then skipped, the window is still dismissed, and the checks
      // on the untouched variables fail.
      auto* view = dynamic_cast<AGeneralItemView*>(browse ? browse->currentView() : nullptr);
      auto* list = dynamic_cast<IContainer*>(view ? view->findSpecialControl(dayEventListControlId) : nullptr);
      auto* people = dynamic_cast<KLVItemComboBox*>(view ? view->findSpecialControl(calendarPersonControlId) : nullptr);
      if (list && people) {
        // Both conditions are needed: the person list and the events are waited for together, so
        // that the choice is made in filled controls. The result of the wait is not used; after a
        // timeout the count read next shows how far the list got.
        ITesting::waitUntil([&] { return people->loadDone && EventRows(*list) == 2; }, 5000);
        everyone = EventRows(*list);
        for (unsigned long i = 0; i < people->count(); ++i) {
          // The entry is found by the record number it carries, not by the name it shows.
          if (people->itemHandle(i) != alice) continue;
          found = true;
          people->select(i);   // the user's choice in the drop-down list
        }
        // The list goes from 2 rows to 1 when Bob's event drops out. Counting again after the wait
        // makes a timeout show up as the number really there.
        ITesting::waitUntil([&] { return EventRows(*list) == 1; }, 5000);
        alicesOnly = EventRows(*list);
        // Only for the picture: the counts are already taken, and EventRows counts children
        // whether or not the heading is open.
        if (list->childCount(nullptr)) list->expand(list->childAt(nullptr, 0));
      }
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "calendar-day-person.png").c_str()));
      f.dismiss(2);
    }});
    ITesting::pressKey(*month, IKeyboardEvent::enter);   // the current day's window
    // The test for an empty list must come first, as element 0 is read right after it. Once the
    // window has ended, the handler's results are final.
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
    ASSERT_EQ(ITesting::shownModals().size(), 1u);
    EXPECT_TRUE(found);
    EXPECT_EQ(everyone, 2u);
    EXPECT_EQ(alicesOnly, 1u);
  });
  EXPECT_TRUE(r.started);
}

// A day's window lists its two headings even when one group is empty, and the
// row of a weekly action shows this week's date with the action it schedules.
TEST(CalendarRoads, ADaysListShowsBothHeadingsAndARecurringEventOnItsOccurrence) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    FixedClock clock(2026, 3, 10, 10, 0);
    ScheduledEvent weekly;
    // 3 March is exactly one week before the fixed 10 March, so the day that is opened holds the
    // action's second occurrence and not its stored date.
    weekly.date = KLVDate::codeOf(3, 3, 2026);
    weekly.frequency = FREQUENCY_WEEKLY;
    ASSERT_NE(SaveScheduledAction(weekly), 0u);
    // Both dates are put into text by KLVDate itself, so the comparison with the row does not
    // depend on a date format written into the test.
    const std::string today = KLVDate(KLVDate::codeOf(10, 3, 2026)).asString().std();
    const std::string firstDate = KLVDate(weekly.date).asString().std();

    OpenCalendarIcon(w);
    IWindow* month = nullptr;
    for (IWindow* window : IWindow::topLevelWindows())
      if (window->isVisible() && window->text().std().rfind("Show Calendar", 0) == 0) month = window;
    ASSERT_NE(month, nullptr);

    std::vector<std::string> headings;
    std::string row;
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
      auto* view = dynamic_cast<AGeneralItemView*>(browse ? browse->currentView() : nullptr);
      auto* list = dynamic_cast<IContainer*>(view ? view->findSpecialControl(dayEventListControlId) : nullptr);
      if (list) {
        // The headings are read only after the event's row has come in, so that a half-filled list
        // is not taken for the result.
        ITesting::waitUntil([&] { return EventRows(*list) == 1; }, 5000);
        for (unsigned long i = 0; i < list->childCount(nullptr); ++i)
          if (auto* heading = dynamic_cast<KLVSelectListObject*>(list->childAt(nullptr, i)))
            headings.push_back(heading->text.std());
        // One event row implies a first heading, so the nested childAt below has a parent to look
        // under.
        if (EventRows(*list) == 1)
          if (auto* event = dynamic_cast<KLVSelectListObject*>(list->childAt(list->childAt(nullptr, 0), 0)))
            row = event->text.std();
        if (list->childCount(nullptr)) list->expand(list->childAt(nullptr, 0));
      }
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "calendar-day-weekly.png").c_str()));
      f.dismiss(2);
    }});
    ITesting::pressKey(*month, IKeyboardEvent::enter);
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
    // Comparing whole vectors checks the order and the number as well: a third heading or a
    // swapped pair fails.
    EXPECT_EQ(headings, (std::vector<std::string>{"Events", "Reminders"}));
    EXPECT_NE(row.find("Action"), std::string::npos) << row;
    EXPECT_NE(row.find(today), std::string::npos) << row;
    // An empty row would pass this check, but not the two above it. Together they show that the
    // row carries the occurrence's date in place of the first one.
    EXPECT_EQ(row.find(firstDate), std::string::npos) << row;
  });
  EXPECT_TRUE(r.started);
}

// An appointment added from a day's window with its Appointment button and
// saved there stands in the day's list, while its own window stays open,
// where the list's own loading puts it: under "Events", as its event's row,
// with no heading of its type.
TEST(CalendarRoads, AnAppointmentSavedFromADayStandsUnderItsEvents) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    FixedClock clock(2026, 3, 10, 10, 0);
    OpenCalendarIcon(w);
    IWindow* month = nullptr;
    for (IWindow* window : IWindow::topLevelWindows())
      if (window->isVisible() && window->text().std().rfind("Show Calendar", 0) == 0) month = window;
    ASSERT_NE(month, nullptr);

    // Shared by the two handlers: the day's handler sets the window and the list, and the
    // appointment's handler reads them while the day's window is still open underneath.
    std::vector<std::string> headings, events;
    IFrameWindow* dayWindow = nullptr;
    IContainer* list = nullptr;
    ITesting::clearShownModals();
    // The order of the handlers is the order in which the windows open: first the day, then the
    // appointment opened from it.
    ITesting::queueModalActions(
        {[&](IFrameWindow& day) {
           dayWindow = &day;
           auto* browse = dynamic_cast<KLVRecBrowse*>(&day);
           auto* view = dynamic_cast<AGeneralItemView*>(browse ? browse->currentView() : nullptr);
           list = dynamic_cast<IContainer*>(view ? view->findSpecialControl(dayEventListControlId) : nullptr);
           IWindow* add =
               FindDescendant(day, [](IWindow* c) { return c->isVisible() && c->text().std() == "~Appointment"; });
           ASSERT_TRUE(list && add);
           // Both headings must be there before the button is pressed, so that a row seen later
           // comes from the save.
           ITesting::waitUntil([&] { return list->childCount(nullptr) == 2; }, 5000);
           ClickMiddle(*add);
           // Entry 0 is the day's window and entry 1 the appointment's. The day's window is
           // dismissed only after the one on top of it has ended.
           EXPECT_TRUE(ITesting::waitUntil(
               [] { return ITesting::shownModals().size() == 2 && ITesting::shownModals()[1].ended; }, 10000));
           day.dismiss(2);
         },
         // The new appointment's window, which the day's button opens: a
         // description typed, saved with the button bar's Save; the day's
         // list is read while the window is still open.
         [&](IFrameWindow& f) {
           auto* appointment = dynamic_cast<KLVRecBrowse*>(&f);
           ASSERT_TRUE(appointment && appointment->buttonBar && appointment->buttonBar->save && appointment->curRec);
           EXPECT_EQ(appointment->curRec->recType(), KLVAppointment::findRecType(0));
           IWindow* description = FieldWindow(f, APPOINTMENT_DESCRIPTION_FIELD);
           ASSERT_TRUE(description && list && dayWindow);
           ITesting::processEventsFor(200);   // the day's window has seen its focus go
           description->setFocus();
           for (char c : std::string("Budget review")) ITesting::pressCharacter(*description, c);
           ClickMiddle(*appointment->buttonBar->save);
           // One row is enough to end this wait; the extra 300 ms after it let a second row or a
           // further heading appear too, which the checks at the end would then catch.
           ITesting::waitUntil([&] { return EventRows(*list) == 1; }, 5000);
           ITesting::processEventsFor(300);
           for (unsigned long i = 0; i < list->childCount(nullptr); ++i)
             headings.push_back(list->childAt(nullptr, i)->text().std());
           if (ICnrObj* first = list->childCount(nullptr) ? list->childAt(nullptr, 0) : nullptr) {
             for (unsigned long i = 0; i < list->childCount(first); ++i)
               events.push_back(list->childAt(first, i)->text().std());
             list->expand(first);
           }
           EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "calendar-appointment-saved.png").c_str()));
           EXPECT_TRUE(
               ITesting::writePicture(*dayWindow, (PictureDir() + "calendar-day-saved-appointment.png").c_str()));
           ITesting::sendCommand(f, KLVCMD_QUIT);
         }});
    ITesting::pressKey(*month, IKeyboardEvent::enter);
    // The 15 seconds equal the two waits in the day's handler: 5 for its headings and 10 for the
    // appointment's window.
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 15000);
    EXPECT_EQ(headings, (std::vector<std::string>{"Events", "Reminders"}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("Appt"), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("Budget review"), std::string::npos) << events[0];
  });
  EXPECT_TRUE(r.started);
}
