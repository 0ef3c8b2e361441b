// Built-in jobs that the command-file dispatcher hands the module addition,
// the data upgrade and the GoldMine and ACT! imports to.
#pragma once
#include "klvstring.h"

class KLVModule;
class KLVStatusWindow;

int AddBuiltInModules(int firstNumber, int secondNumber);
int UpgradeDataToV110(KLVString firstArg, KLVModule* module, KLVStatusWindow* status, int storedVersion);
int ImportGoldMineFile(KLVString dataFile);
int ImportActFiles(KLVString simpleFile, KLVString multilineFile);
