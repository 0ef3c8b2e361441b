// Opening the data directory: options, printer, the exclusive-use test, the
// first-run copy of the shipped database, the system definitions, and the
// initialisation (or upgrade) of the data.
#pragma once

class KLVProgram;

// 0 or the result of the failing step (above 0).
int OpenDataFiles(KLVProgram* program, int useProfile);
// 0, or the printer's result code.
int SetUpDefaultPrinter(KLVProgram* program);
// 0 or 10012.
int InitializeData(KLVProgram* program);
// The records 1 to 56 a new database needs, then the built-in modules. 0.
int CreateRequiredRecords(KLVProgram* program);
// Adds the built-in modules through the import/export library. 0.
int AddModules(int, int first, int second);
// Builds the table of system item definitions and opens the item database.
void BuildSystemDefinitions();
