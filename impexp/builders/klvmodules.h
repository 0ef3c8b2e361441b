// The built-in modules' builders and their tables. A builder plays its table
// through the run state g on its item database: 0, or 10012 when a
// record was not stored under its planned number (after one message).
#pragma once
#include <cstdint>
#include "klvbuildkit.h"

// personType: the record number of the "Person" item definition.
ModuleTable EventDetailsTable();
int BuildEventDetails(RexxGlobals* g, int32_t personType);

ModuleTable NotesTable();
// upgrade 0: the whole module; otherwise the existing notes get the event
// details list and the Note view its calendar controls.
int BuildNotesModule(RexxGlobals* g, int upgrade);

ModuleTable ExpensesTable();
int BuildExpensesModule(RexxGlobals* g, int32_t personType);

ModuleTable RecipesTable();
int BuildRecipesModule(RexxGlobals* g);

// The Person type with its view, quick list and icons (the module addition's
// first records).
ModuleTable PersonTable();

// The design tools' icons in the Maintenance and Advanced Maintenance folders,
// through the folders' own operations; 0.
int AddDesignIconsToMaintenance();

// The contacts module. Writes first, through its arguments, the item types
// that the to-do module's "Action" and the document-tracking module's "File"
// will receive when the modules follow in their order; its lists, "Add"
// buttons, print boxes and the listing's action band name them.
ModuleTable ContactsTable();
int BuildContactsModule(RexxGlobals* g, int* actionType, int* fileType);

// The time-management modules. The Meeting Planner's second value is taken
// and not read.
ModuleTable MeetingPlannerTable();
int BuildMeetingPlannerModule(RexxGlobals* g, int32_t personType, int = 0);

ModuleTable PhoneMessagesTable();
int BuildPhoneMessagesModule(RexxGlobals* g, int32_t personType);

ModuleTable HourTrackerTable();
int BuildHourTrackerModule(RexxGlobals* g, int32_t personType);

// The To Do module; eventDetails: the "Event Details" type exists, and the
// actions get their event details list and calendar controls. actionType is
// the number the "Action" definition is expected to get: another one is told
// and the module built with its own numbers, result 10012.
ModuleTable ToDoTable(bool eventDetails);
int BuildToDoModule(RexxGlobals* g, int32_t actionType, int32_t personType);
// The To Do listing report, also the one the data upgrade writes over an
// older listing report.
ViewSpec ToDoListingReport(Ref actionType, Ref individualType, Ref businessType);

// An existing Action type put on the calendar: its event details list and
// its "Action" view (the record after the definition) rebuilt. Nothing when
// there is no "Action" type or that record is no such view.
ModuleTable ActionEventDetailsTable(bool eventDetails);
int BuildActionEventDetails(RexxGlobals* g, int32_t personType);

// The calendar module: Day, the daily activity report and Reminder.
ModuleTable CalendarTable();
int BuildCalendarModule(RexxGlobals* g, int32_t personType);

ModuleTable SoftwareTable();
int BuildSoftwareModule(RexxGlobals* g);

// The Inventory module's table; the Property to Inventory conversion plays it
// over the records it replaces.
ModuleTable InventoryTable();
int BuildInventoryModule(RexxGlobals* g);

ModuleTable FileCabinetTable();
int BuildFileCabinetModule(RexxGlobals* g);

ModuleTable PaperwakeTable();
// fileType: the number the caller's records give the File type. When it is not
// the number the type gets, a message names both and the module is built with
// its own number; 10012.
int BuildPaperwakeModule(RexxGlobals* g, int32_t fileType);

ModuleTable LibrarianTable();
// The listing report of the Librarian table, which the data upgrade writes
// over an older one.
ViewSpec LibrarianListingReport();
int BuildLibrarianModule(RexxGlobals* g);
