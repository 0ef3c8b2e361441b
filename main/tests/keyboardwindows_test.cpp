// The keyboard in the program's modeless windows, with keys delivered as the
// window system delivers them: Esc closes a folder window, the month calendar
// and a day's window (never the main folder); in the month Tab walks the grid
// and its <<, >> and Quit buttons, PgUp and PgDn change the month.
#include <string>
#include <vector>
#include "browse.h"
#include "calendar_journey.h"
#include "folder_journey.h"
#include "klvcalwindow.h"
#include "klvdatestep.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

KLVCalendarWindow* MonthWindow() {
  for (IWindow* window : IWindow::topLevelWindows())
    if (window->isValid() && window->isVisible())
      if (auto* month = dynamic_cast<KLVCalendarWindow*>(window)) return month;
  return nullptr;
}

std::string ShownMonth() {
  KLVCalendarWindow* month = MonthWindow();
  return month ? month->text().std() : "";
}

}  // namespace

// Esc on a folder window closes it; on the main folder it does nothing. Esc
// on the day opened from the month closes the day, and Esc on the month then
// closes the month.
TEST(KeyboardWindows, EscClosesFolderWindowsTheMonthAndTheDay) {
  ModuleData dir;
  bool dayShown = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderIcon* maintenance = FindFolderIconGivenItemNum(&w, maintenanceFolderNum);
    ASSERT_NE(maintenance, nullptr);
    ASSERT_TRUE(OpenIcon(*w.container, maintenance));
    ASSERT_TRUE(ITesting::waitUntil([&] { return maintenance->openWindow != nullptr; }, 5000));
    AFolderWindow* folder = maintenance->openWindow;
    folder->activate();
    ITesting::processEventsFor(50);
    ITesting::typeKey(folder, IKeyboardEvent::esc);
    EXPECT_TRUE(ITesting::waitUntil([&] { return maintenance->openWindow == nullptr; }, 3000))
        << "Esc did not close the folder window";

    w.activate();
    ITesting::processEventsFor(50);
    ITesting::typeKey(&w, IKeyboardEvent::esc);
    ITesting::processEventsFor(100);
    EXPECT_TRUE(w.isValid() && w.isVisible()) << "Esc closed the main folder";

    OpenCalendarIcon(w);
    KLVCalendarWindow* month = MonthWindow();
    ASSERT_NE(month, nullptr);
    // The day, with the focus where it opens and then on its list of events.
    for (bool onList : {false, true}) {
      ITesting::clearShownModals();
      ITesting::queueModalActions({[&, onList](IFrameWindow& day) {
        dayShown = true;
        ITesting::processEventsFor(100);
        day.activate();
        ITesting::processEventsFor(50);
        if (onList) {
          auto* browse = dynamic_cast<KLVRecBrowse*>(&day);
          auto* view = dynamic_cast<AGeneralItemView*>(browse ? browse->currentView() : nullptr);
          KLVControl* found = view ? view->findSpecialControl(dayEventListControlId) : nullptr;
          IWindow* list = found ? found->controlWindow() : nullptr;
          ASSERT_NE(list, nullptr);
          list->setFocus();
          ITesting::processEventsFor(30);
          EXPECT_TRUE(list->hasFocus());
        }
        ITesting::typeKey(&day, IKeyboardEvent::esc);
        EXPECT_TRUE(ITesting::waitUntil([&] { return !day.isModal(); }, 3000))
            << "Esc did not close the day" << (onList ? " from its list" : "");
        if (day.isModal()) day.dismiss(2);
      }});
      month->activate();
      ITesting::processEventsFor(50);
      ITesting::typeKey(month, IKeyboardEvent::newLine);   // the current day's window
      EXPECT_TRUE(ITesting::waitUntil(
          [] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000));
      ASSERT_EQ(MonthWindow(), month) << "closing the day closed the month";
    }
    month->activate();
    ITesting::processEventsFor(50);
    ITesting::typeKey(month, IKeyboardEvent::esc);
    EXPECT_TRUE(ITesting::waitUntil([] { return MonthWindow() == nullptr; }, 3000)) << "Esc did not close the month";
    EXPECT_TRUE(w.isValid() && w.isVisible());
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(dayShown);
}

// From the grid Tab goes to <<, >> and Quit and then back to the grid (Back
// Tab the other way); the arrows move the day only in the grid; PgUp and
// PgDn, and Space on a month button, change the month; Space on Quit closes.
TEST(KeyboardWindows, TabReachesTheMonthButtonsAndPageKeysChangeTheMonth) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    FixedClock clock(2026, 3, 10, 10, 0);
    OpenCalendarIcon(w);
    KLVCalendarWindow* month = MonthWindow();
    ASSERT_NE(month, nullptr);
    month->activate();
    ITesting::processEventsFor(100);
    ASSERT_TRUE(month->canvas->hasFocus()) << "the month opened with the focus off its grid";
    EXPECT_EQ(ShownMonth(), "Show Calendar - March 2026");

    struct Step {
      IKeyboardEvent::VirtualKey key;
      const char* shown;
    };
    for (Step s : std::vector<Step>{{IKeyboardEvent::pageDown, "April 2026"},
                                    {IKeyboardEvent::pageDown, "May 2026"},
                                    {IKeyboardEvent::pageUp, "April 2026"},
                                    {IKeyboardEvent::pageUp, "March 2026"},
                                    {IKeyboardEvent::pageUp, "February 2026"}}) {
      ITesting::typeKey(month, s.key);
      ITesting::processEventsFor(50);
      EXPECT_EQ(ShownMonth(), std::string("Show Calendar - ") + s.shown);
    }
    EXPECT_TRUE(month->canvas->hasFocus());

    // Tab walks the buttons in order and comes back to the grid.
    KLVCalendarButtonBar* bar = month->buttonBar;
    const std::vector<IWindow*> order{bar->previous, bar->next, bar->quit, month->canvas};
    for (IWindow* expected : order) {
      ITesting::typeKey(month, IKeyboardEvent::tab);
      ITesting::processEventsFor(30);
      EXPECT_TRUE(expected->hasFocus()) << "Tab missed control " << expected->id();
      if (expected == bar->next) {
        EXPECT_TRUE(ITesting::writePicture(*month, (PictureDir() + "keyboard-month-focus-next.png").c_str()));
      }
    }
    EXPECT_EQ(ShownMonth(), "Show Calendar - February 2026") << "Tab moved the day";
    ITesting::typeKey(month, IKeyboardEvent::backTab);
    ITesting::processEventsFor(30);
    EXPECT_TRUE(bar->quit->hasFocus()) << "Back Tab from the grid did not reach Quit";
    ITesting::typeKey(month, IKeyboardEvent::backTab);
    ITesting::processEventsFor(30);
    ASSERT_TRUE(bar->next->hasFocus());

    // On a button the arrows go from button to button and leave the day
    // alone; Space presses >>.
    const unsigned short day = month->currentDate.code;
    ITesting::typeKey(month, IKeyboardEvent::right);
    ITesting::processEventsFor(30);
    EXPECT_TRUE(bar->quit->hasFocus()) << "Right on >> did not go on to Quit";
    ITesting::typeKey(month, IKeyboardEvent::left);
    ITesting::processEventsFor(30);
    ASSERT_TRUE(bar->next->hasFocus()) << "Left on Quit did not go back to >>";
    EXPECT_EQ(month->currentDate.code, day) << "an arrow on a button moved the day";
    ITesting::typeKey(month, IKeyboardEvent::space);
    ITesting::processEventsFor(50);
    EXPECT_EQ(ShownMonth(), "Show Calendar - March 2026") << "Space on >> did not show the next month";
    EXPECT_TRUE(month->canvas->hasFocus());
    ITesting::typeKey(month, IKeyboardEvent::right);
    ITesting::processEventsFor(30);
    EXPECT_EQ(month->currentDate.code, KLVDate::codeOf(11, 3, 2026)) << "Right in the grid did not move the day";

    // Space on << and on Quit.
    ITesting::typeKey(month, IKeyboardEvent::tab);
    ITesting::typeKey(month, IKeyboardEvent::space);
    ITesting::processEventsFor(50);
    EXPECT_EQ(ShownMonth(), "Show Calendar - February 2026");
    ITesting::typeKey(month, IKeyboardEvent::backTab);
    ITesting::processEventsFor(30);
    ASSERT_TRUE(bar->quit->hasFocus());
    ITesting::typeKey(month, IKeyboardEvent::space);
    EXPECT_TRUE(ITesting::waitUntil([] { return MonthWindow() == nullptr; }, 3000)) << "Space on Quit did not close";
  });
  EXPECT_TRUE(run.started);
}
