// The reminder thread and the showing of reminders.
#include "klvreminder.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include "browse.h"
#include "calendar.h"
#include "function.h"
#include "klvdatestep.h"
#include "klvwindowentries.h"
#include "iexcept.h"
#include "item.h"
#include "klvclock.h"
#include "klveventlist.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "iwindow.h"

namespace {

// Every reminder thread object that may still run; the current one is the
// thread that reminds now, the others are stopping. Kept apart from the
// objects so that no thread ever has to delete itself.
struct Reminders {
  std::mutex guard;
  std::vector<std::unique_ptr<KLVReminderThread>> threads;
  KLVReminderThread* current = nullptr;

  // Deletes the objects whose thread has ended (at once: nothing is waited for).
  void dropEnded() {
    std::erase_if(threads, [this](const std::unique_ptr<KLVReminderThread>& t) {
      return t.get() != current && !t->isStarted();
    });
  }
};
// Never destroyed: a thread still asleep at exit must not be joined then.
Reminders& reminders() {
  static auto* all = new Reminders;
  return *all;
}

std::atomic<unsigned long> reminderType{0};

IWindow* mainWindow() {
  KLVProgram* program = KLVItemsProgram();
  return program ? program->getMainWindow() : nullptr;
}

void askToStop(KLVReminderThread* thread) {
  thread->stopRequested = 1;
  KLVClock::wakeSleepers();
}

}  // namespace

int KLVReminderThread::startReminding(int on, int query) {
  Reminders& all = reminders();
  std::lock_guard<std::mutex> lock(all.guard);
  if (query) return all.current ? 1 : 0;
  if (on) {
    if (!all.current) {
      all.dropEnded();
      all.threads.push_back(std::make_unique<KLVReminderThread>());
      all.current = all.threads.back().get();
    }
    return 1;
  }
  if (all.current) {
    askToStop(all.current);
    all.current = nullptr;
  }
  return 0;
}

int KLVReminderThread::stopRemindingAndWait() {
  Reminders& all = reminders();
  std::vector<std::unique_ptr<KLVReminderThread>> ending;
  int wasOn;
  {
    std::lock_guard<std::mutex> lock(all.guard);
    wasOn = all.current ? 1 : 0;
    all.current = nullptr;
    ending.swap(all.threads);
    for (auto& thread : ending) askToStop(thread.get());
  }
  // Each destructor waits for its thread, keeping this thread's messages going.
  ending.clear();
  return wasOn;
}

KLVReminderThread::KLVReminderThread() {
  start([this] { backgroundShowReminders(); });
}

KLVReminderThread::~KLVReminderThread() {
  askToStop(this);
  waitFor(1);
}

void KLVReminderThread::backgroundShowReminders() {
  initLockThreadVariables(this);
  while (!stopRequested) {
    const KLVClock::LocalTime checkedAt = KLVClock::now();
    if (IsAnyReminderCurrent(checkedAt) && !stopRequested) {
      if (IWindow* window = mainWindow())
        IWindow::postEvent(window->handle(), IEvent::command, IEventData(REMINDER_DUE_COMMAND), IEventData(0));
    }
    KLVClock::sleep(REMINDER_CHECK_MS, checkedAt, [this] { return stopRequested != 0; });
  }
}

int ShowReminders(int checkFirst, int start, int reset) {
  if (reset) {
    reminderType = 0;
    return 0;
  }
  try {
    // Without the calendar's types there is nothing to remind of.
    if (reminderType == 0) reminderType = KLVItemDef::getDefType("Reminder");
    if (reminderType == 0) return 0;
    if (start) {
      KLVReminderThread::startReminding(1, 0);
      return 0;
    }
    if (checkFirst && !IsAnyReminderCurrent()) return 0;
    IWindow* main = mainWindow();
    if (IWindow* open = GetWindowIfOpen(nullptr, "Show Window - Reminder")) {
      auto* browse = dynamic_cast<KLVRecBrowse*>(open);
      auto* view = dynamic_cast<AGeneralItemView*>(browse ? browse->currentView() : nullptr);
      KLVControl* list = view ? view->findSpecialControl(dayEventListControlId) : nullptr;
      // A Reminder view changed to have no list has nothing to refresh.
      IWindow* listWindow = list ? list->controlWindow() : nullptr;
      if (!listWindow) return 0;
      if (!open->hasFocus() && !listWindow->hasFocus()) IWindow::alarm(IWindow::warning);
      listWindow->postEvent(IEvent::command, IEventData(KLVCMD_RELOAD_LIST), IEventData(0));
      if (main) main->sendEvent(IEvent::command, IEventData(REMINDER_ALARM_COMMAND));
      listWindow->setFocus();
      return 0;
    }
    if (main) main->sendEvent(IEvent::command, IEventData(REMINDER_ALARM_COMMAND));
    IWindow::alarm(IWindow::warning);
    auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(reminderType, 0));
    if (auto show = ItemWindowEntries().showView) show(def ? def->module : nullptr, reminderType, 0, nullptr, 0);
  } catch (const IException&) {
    KLVMsg::userMsg(
        "An error occured while trying to show the reminder window.  The function you are currently performing may be "
        "interfering.  Reminders will be turned off for the rest of this session.  If you want to turn them back on "
        "select Show Reminders from the Jump menu and click the Show Reminders checkbox.",
        KLVStyle::failure);
    KLVReminderThread::startReminding(0, 0);
  }
  return 0;
}
