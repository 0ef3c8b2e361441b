// The upgrade of data written before version 1.05: report group boxes become
// section boxes, icon and bitmap names lose their "icons\" folder, the
// new-item buttons of tables of contents stop closing their window on a save,
// the address reports of version 1.03 are added when missing, and five records
// of the contacts module are rebuilt under their own numbers.
#pragma once
#include "klvstring.h"

class IWindow;
class KLVProgram;
class KLVStatusWindow;
class RexxGlobals;

// Always 0; each change reports its own trouble.
int UpgradeDataBefore105(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, IWindow* owner);
// Runs the shipped upv103.cmd through the REXX library; always 0.
int RunUpgradeScript103(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, IWindow* owner);

// The shipped command file's absolute path.
KLVString UpgradeScript103();
// Runs script through entry CallRexxFile of library, loaded for program: false
// after one notice when the library or its entry is missing.
bool RunScriptThrough(KLVProgram* program, const char* library, const KLVString& script, KLVStatusWindow* status,
                      IWindow* owner);

// The passes over every record of their type; each gives the number of
// records it saved (a record with nothing to change is not written).
int ConvertReportGroupBoxes();
int StripFolderIconFolders();
int ConvertViewButtonsAndBitmaps();
