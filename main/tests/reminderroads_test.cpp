// Reminders on the running program with the built-in modules: a reminder that
// falls due pops up in its window without the user doing anything.
#include <filesystem>
#include <memory>
#include "browse.h"
#include "calendar.h"
#include "icontainer.h"
#include "klvdatestep.h"
#include "klvclock.h"
#include "klvrecurrence.h"
#include "klvreminder.h"
#include "klvspecialfields.h"
#include "program_fixture.h"
#include "recedit.h"

using namespace maintest;

namespace {

// The clock stands at the given minute while the fixture lives.
class FixedClock {
public:
  FixedClock(int year, int month, int day, int hours, int minutes) {
    KLVClock::LocalTime t{year, month, day, hours, minutes, 0};
    KLVClock::setFixed(&t);
  }
  ~FixedClock() { KLVClock::setFixed(nullptr); }
};

KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// An Action and the daily event from the first date on that schedules it, with
// a reminder from the advance warning on.
unsigned long SaveRemindedAction(unsigned short first, unsigned short time, const char* advance) {
  KLVItemDef* actions = Def(KLVAction::findRecType(0));
  KLVItemDef* events = Def(KLVCalendarEvent::findRecType(0));
  if (!actions || !events) return 0;
  std::unique_ptr<KLVItem> action(actions->getItem(newItem, nullptr, nullptr, 0, 0));
  if (action->save() != RC_OK) return 0;
  std::unique_ptr<KLVItem> event(events->getItem(newItem, nullptr, nullptr, 0, 0));
  *static_cast<KLVDate*>(event->fieldData(EVENT_DATE_FIELD)) = KLVDate(first);
  *static_cast<KLVDate*>(event->fieldData(EVENT_STARTING_DATE_FIELD)) = KLVDate(first);
  *static_cast<KLVTime*>(event->fieldData(EVENT_TIME_FIELD)) = KLVTime(time);
  static_cast<KLVInt*>(event->fieldData(EVENT_FREQUENCY_FIELD))->value = FREQUENCY_DAILY;
  static_cast<KLVInt*>(event->fieldData(EVENT_WARNING_FREQUENCY_FIELD))->value = 4;   // every 15 minutes
  *static_cast<KLVString*>(event->fieldData(EVENT_ADVANCE_WARNING_FIELD)) = advance;
  event->addLink(action->recNum, 0, "", 0);
  return event->save() == RC_OK ? event->recNum : 0;
}

}  // namespace

TEST(ReminderRoads, ADueReminderPopsUpInItsWindow) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    FixedClock clock(2026, 3, 10, 8, 0);   // before the warning period
    const unsigned short today = KLVDate::codeOf(10, 3, 2026);
    const unsigned short firstDay = KLVDate::codeOf(1, 3, 2026);
    ASSERT_NE(SaveRemindedAction(firstDay, static_cast<unsigned short>(10 + 9 * 60), "30"), 0u);
    GetOrSetDateRemindersLastShown(KLVDate(today), 0);   // today's list was built

    std::string title, headingText;
    unsigned long rows = 0, openedType = 0;
    unsigned short openedDate = 0;
    auto browseRecord = [](IFrameWindow& f) {
      auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
      return browse ? browse->curRec : nullptr;
    };
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      title = f.text().std();
      auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
      auto* view = dynamic_cast<AGeneralItemView*>(browse ? browse->currentView() : nullptr);
      auto* list = dynamic_cast<IContainer*>(view ? view->findSpecialControl(dayEventListControlId) : nullptr);
      if (list) {
        ITesting::waitUntil([&] { return list->childCount(nullptr) > 0; }, 5000);
        // The "Current Reminders" heading holds the reminder that fell due.
        if (ICnrObj* heading = list->childCount(nullptr) ? list->childAt(nullptr, 0) : nullptr) {
          headingText = heading->text().std();
          rows = list->childCount(heading);
          list->expand(heading);
          EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "reminder-popup.png").c_str()));
          // Opening the reminder shows its Action, dated today (not the event's first day).
          if (ICnrObj* reminder = rows ? list->childAt(heading, 0) : nullptr) {
            list->setSelected(reminder);
            list->setCursor(reminder);
            ITesting::pressKey(*list, IKeyboardEvent::enter);
          }
        }
      }
      f.dismiss(2);
    },
                                 [&](IFrameWindow& f) {
                                   if (KLVRec* rec = browseRecord(f)) {
                                     openedType = rec->recType();
                                     if (auto* date = static_cast<KLVDate*>(rec->fieldData(ACTION_DATE_FIELD)))
                                       openedDate = date->code;
                                   }
                                   EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "reminder-opened.png").c_str()));
                                   f.dismiss(2);
                                 }});
    KLVReminderThread::startReminding(1, 0);
    // Nothing is due before 08:30: no window.
    ITesting::processEventsFor(200);
    EXPECT_TRUE(ITesting::shownModals().empty());
    // At the 08:45 mark the thread tells the main window, which shows the reminders.
    KLVClock::LocalTime due{2026, 3, 10, 8, 45, 0};
    KLVClock::setFixed(&due);
    KLVClock::wakeSleepers();
    EXPECT_TRUE(ITesting::waitUntil([] { return !ITesting::shownModals().empty(); }, 20000));
    KLVReminderThread::stopRemindingAndWait();
    EXPECT_EQ(title.rfind("Show Window - Reminder", 0), 0u) << title;
    EXPECT_EQ(headingText, "Current Reminders");
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(openedType, KLVAction::findRecType(0));
    EXPECT_EQ(openedDate, today);
    (void)w;
  });
  GetOrSetDateRemindersLastShown(KLVDate(KLVDate::emptyCode), 1);
  EXPECT_TRUE(r.started);
}
