// The upgrade of data written before version 1.06: the 1.05 upgrade first for
// older data, the lock file retired, the planner's print-window icon, and the
// action listing's print window and report rebuilt under their own numbers.
#pragma once
#include "klvfile.h"
#include "klvstring.h"

class IWindow;
class KLVProgram;
class KLVStatusWindow;
class RexxGlobals;

// 10012 when one of the item types the listing names is missing (after one
// message for each), else 0. version: the stored data version.
int UpgradeDataBefore106(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, IWindow* owner, int version);

// Stops using lockfile.dbt (in program and the process's program) and erases
// it with erase (a message when it stays): whether it is gone.
bool RetireLockFile(KLVProgram* program, int (*erase)(const char* path) = &KLVFileName::eraseFile);
// Gives the planner's icon in the print-window folder its icon file: whether
// one was changed.
bool SetPlannerPrintWindowIcon();
