// What backup and diagnostics hold while they work on the data files: the wait
// pointer, and the reminder thread stopped. Stopping waits for a reminder check
// in progress, so that it is over before the files are touched; reminding
// starts again afterwards only when it ran before.
#pragma once

class AMaintenancePause {
public:
  AMaintenancePause();
  ~AMaintenancePause();
  AMaintenancePause(const AMaintenancePause&) = delete;
  AMaintenancePause& operator=(const AMaintenancePause&) = delete;

  int remindersWereOn() const { return remindersWereOn_; }

private:
  int remindersWereOn_;
};
