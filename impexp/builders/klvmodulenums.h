// The system's numbers that the module tables store, under the names the
// definition scripts use for them.
#pragma once
#include "controls.h"
#include "folder.h"
#include "function.h"
#include "klvfieldinfo.h"
#include "klvrec.h"

// Function ids and most special control ids are function.h's.

// Special control ids.
enum : int {
  curPageNumberControlId = 41,
  loadingInfoControlId = 42,
  advancedSearchControlId = 43,
};

// Special field ids: the text an icon of the record shows; the program that
// opens files of a kind.
enum : int { iconTextFieldId = 1, fileExecuteFieldId = 124 };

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
