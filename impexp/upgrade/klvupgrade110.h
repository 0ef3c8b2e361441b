// The upgrade of item databases of data versions 103 to 106 to data version
// 110, the built-in equivalent of the command "UPV110.KLV", and its steps. Each
// step finds what it changes by name, skips what is missing and returns 0.
#pragma once
#include "klvstring.h"

class KLVStatusWindow;
class RexxGlobals;

// The data version this program writes.
constexpr int kCurrentDataVersion = 110;

// 0 after the steps; 10012 after a message, the data untouched, for data of
// a later version than this program's.
int UpgradeDataToV110(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, int version);

// The design folders 41 to 46 with the icons of the design tools and of the
// contacts, Paperwake and To Do views and reports.
int AddV110DesignIconsAndLabels(RexxGlobals* g);
// The "Property" module's records and icons under their "Inventory" names.
int RenamePropertyToInventory(RexxGlobals* g);
// The "Action" type, its views and the To Do listing report rebuilt; with
// renameRecords the "Action Items" records and icons get their "To Do" names.
int RenameActionItemsToToDo(RexxGlobals* g, int personType, int renameRecords);
// The "Appointment" type and its views rebuilt; with renameRecords the
// "Personal Planner" records and icons get their "Meeting Planner" names.
int RenamePersonalPlannerToMeetingPlanner(RexxGlobals* g, int personType, int renameRecords);
