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

ModuleTable SoftwareTable();
int BuildSoftwareModule();

// The Inventory module's table; the Property to Inventory conversion plays it
// over the records it replaces.
ModuleTable InventoryTable();
int BuildInventoryModule();
