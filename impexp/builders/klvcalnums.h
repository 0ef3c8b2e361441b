// Numbers the To Do, action and calendar records store that the module tables'
// common names do not cover, under the names the definition scripts use.
#pragma once
#include "klvmodulenums.h"

// Special control ids the item windows and the report printer look for.
enum : int {
  dataStringControlId = 25,
  dateControlId = 28,
  completedControlId = 29,
  nameControlId = 38,
  dayEventListControlId = 48,
  calendarDateControlId = 49,
  startDateControlId = 50,
  endDateControlId = 51,
  printRemindersControlId = 52,
  showRemindersControlId = 54,
  calendarPersonControlId = 55,
  personControlId = 56,
};

// The special field ids of the Action fields are klvspecialfields.h's; the
// comparison and the schedule icon klvmodulenums.h's.
enum : int { makeDataStringForActionFunction = 45 };
enum : int { ToDoIconNum = 13 };

// Control options.
enum : int {
  OPTIONSFLAG1 = 1,
  DONT_RESET_FOCUS = 1,
  SELECT_USES_AUTO_LOAD = 1,
  VERTICALLY_PACKED = 1,
  IS_PRINTER_COMBOBOX = 1,
};

// showRemindersFunction's option: show only when one is due, and start the
// reminder thread.
enum : int { ONLY_SHOW_REMINDERS_IF_NEEDED_AND_START_REMINDER_THREAD = 3 };

// The field of a check box bound to the record's stored flag byte.
enum : int { RECORD_FLAGS_FIELD = 0x7FFFFFFF };
