// Built-in jobs that the command-file dispatcher hands the module addition,
// the data upgrade and the GoldMine and ACT! imports to.
#pragma once
#include "klvstring.h"

class KLVStatusWindow;
class RexxGlobals;

// Each works through the run state g that the dispatch made for it.
int AddBuiltInModules(RexxGlobals* g, int firstNumber, int secondNumber);
int UpgradeDataToV110(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, int storedVersion);
int ImportGoldMineFile(RexxGlobals* g, KLVString dataFile);
int ImportActFiles(RexxGlobals* g, KLVString simpleFile, KLVString multilineFile);
