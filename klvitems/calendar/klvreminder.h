// Reminders that pop up by themselves: while reminding is on, a thread checks
// once a minute whether a reminder is due and then posts the command 5106 to
// the program's main window, which shows the reminder window. The thread
// never touches a window.
#pragma once
#include "klvbackground.h"

enum : unsigned long {
  REMINDER_CHECK_MS = 60000,
  REMINDER_DUE_COMMAND = 5106,      // posted to the main window
  REMINDER_ALARM_COMMAND = 1261,    // sent to the main window before the alarm
};

class KLVReminderThread : public KLVBackgroundThread {
public:
  // query: 1 while reminding is on, changing nothing. Else on: starts the one
  // reminder thread unless it runs already, and answers 1; off: asks it to
  // stop without waiting, and answers 0.
  static int startReminding(int on, int query);
  // Switches reminding off and waits until every reminder thread has ended, so
  // that a check in progress is over before the caller touches the data files.
  // 1 when reminding was on (the caller may switch it on again), else 0.
  static int stopRemindingAndWait();

  KLVReminderThread();   // starts the thread
  ~KLVReminderThread() override;
  // The thread's body: check, post when due, sleep, until asked to stop.
  void backgroundShowReminders();
};

// Shows the reminder window, or with reset only forgets the "Reminder" type's
// number, or with start only switches reminding on; with checkFirst nothing is
// shown unless a reminder is due. 0.
int ShowReminders(int checkFirst, int start, int reset);
