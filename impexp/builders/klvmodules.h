// The built-in modules' builders and their tables. A builder plays its table
// on the item database of the calling thread's run state: 0, or 10012 when a
// record was not stored under its planned number (after one message).
#pragma once
#include <cstdint>
#include "klvbuildkit.h"

// personType: the record number of the "Person" item definition.
ModuleTable EventDetailsTable();
int BuildEventDetails(int32_t personType);

ModuleTable NotesTable();
// upgrade 0: the whole module; otherwise the existing notes get the event
// details list and the Note view its calendar controls.
int BuildNotesModule(int upgrade);

ModuleTable ExpensesTable();
int BuildExpensesModule(int32_t personType);

ModuleTable RecipesTable();
int BuildRecipesModule();

// The Person type with its view, quick list and icons (the module addition's
// first records).
ModuleTable PersonTable();

// The design tools' icons in the Maintenance and Advanced Maintenance folders,
// through the folders' own operations; 0.
int AddDesignIconsToMaintenance();

ModuleTable FileCabinetTable();
int BuildFileCabinetModule();

ModuleTable PaperwakeTable();
// fileType: the number the caller's records give the File type. When it is not
// the number the type gets, a message names both and the module is built with
// its own number; 10012.
int BuildPaperwakeModule(int32_t fileType);

ModuleTable LibrarianTable();
// The listing report of the Librarian table, which the data upgrade writes
// over an older one.
ViewSpec LibrarianListingReport();
int BuildLibrarianModule();
