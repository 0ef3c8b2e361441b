// The system's numbers that the module tables store, under the names the
// definition scripts use for them.
#pragma once
#include "controls.h"
#include "folder.h"
#include "function.h"
#include "klvfieldinfo.h"
#include "klvrec.h"
#include "klvspecialfields.h"

// Function ids and most special control ids are function.h's.

// Special control ids.
enum : int {
  curPageNumberControlId = 41,
  loadingInfoControlId = 42,
  advancedSearchControlId = 43,
};


// Search comparisons.
enum : int { Equal = 1, GreaterOrEqual = 4, StartsWith = 6 };

// Data-string functions.
enum : int {
  makeDataStringFromFirstFieldFunction = 33,
  makeDataStringUsingFields12368Function = 49,
  makeDataStringUsingEventDetailsOnlyFunction = 82,
  makeDataStringUsingFields1342Function = 51,
  makeDataStringUsingFields51234Function = 52,
};

// Bitmaps of the contents windows' graphic push buttons.
enum : int { IDB_AddEntry = 5100, IDB_BrowseEntries = 5101, IDB_FindEntry = 5102, IDB_ReportsEntry = 5103 };

// Built-in icons.
enum : int { NotesIconNum = 9, RecipeIconNum = 11, DesignIconNum = 17, ExpenseIconNum = 20 };
enum : int { DocumentIconNum = 4, FileCabIconNum = 5, LibraryIconNum = 8 };

// Control options and initialisation rules.
enum : int {
  DONT_PRINT_IF_NOT_SET = 1,
  IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET = 3,
  ALLOW_WORDWRAP = 2,
  INIT_CONTROL_TO_SYSTEM_VALUE = 1,
  INIT_CONTROL_BASED_ON_PARENT_VIEW = 2,
  INIT_CONTROL_TO_PARENT_OR_SYSTEM = 3,
};

// The time-management modules' numbers.
enum : int { HoursIconNum = 6, ScheduleIconNum = 12, PhoneMsgIconNum = 21 };
enum : int {
  makeDataStringFromFirstFourFieldsFunction = 41,
  makeDataStringUsingFields12356Function = 47,
  makeDataStringUsingFields123567Function = 48,
};
enum : int { LessOrEqual = 5 };
enum : int { INIT_CONTROL_TO_TRUE = 4 };
