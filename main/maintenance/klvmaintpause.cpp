/*
 * Holds the wait pointer and stops the reminders for an object's lifetime; nested pauses share a
 * count, so the pointer is saved at one and restored at zero.
 */
#include "klvmaintpause.h"
#include "ipointer.h"
#include "klvmainprogram.h"
#include "klvreminder.h"

AMaintenancePause::AMaintenancePause() {
  if (MainProgram && MainProgram->raiseWaitCount() == 1) {
    MainProgram->setSavedPointer(IPointer::current());
    IPointer::showWait();
  }
  remindersWereOn_ = KLVReminderThread::stopRemindingAndWait();
}

AMaintenancePause::~AMaintenancePause() {
  if (remindersWereOn_) KLVReminderThread::startReminding(1, 0);
  if (MainProgram && MainProgram->lowerWaitCount() <= 0) IPointer::restore(MainProgram->getSavedPointer());
}
