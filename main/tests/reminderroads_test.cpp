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
#include "calendar_journey.h"
#include "recedit.h"

using namespace maintest;

TEST(ReminderRoads, ADueReminderPopsUpInItsWindow) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    FixedClock clock(2026, 3, 10, 8, 0);   // before the warning period
    const unsigned short today = KLVDate::codeOf(10, 3, 2026);
    const unsigned short firstDay = KLVDate::codeOf(1, 3, 2026);
    // Daily from the first of the month at 09:00, reminding every 15 minutes from 08:30.
    ScheduledEvent daily;
    daily.date = firstDay;
    daily.time = static_cast<unsigned short>(10 + 9 * 60);
    daily.frequency = FREQUENCY_DAILY;
    daily.warning = 4;
    daily.advance = "30";
    ASSERT_NE(SaveScheduledAction(daily), 0u);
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
          EXPECT_TRUE(ITesting::waitUntil([&] { return list->isExpanded(heading); }, 3000))
              << "the reminders opened collapsed";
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
    clock.set(2026, 3, 10, 8, 45);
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
