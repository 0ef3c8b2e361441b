// The To Do module in its 1.10 form: the "Action" type with its calendar
// controls and event details list, the listing report rebuilt, and the
// "Action Items" names replaced by the "To Do" ones.
#include "folder.h"
#include "function.h"
#include "item.h"
#include "klvactionviews.h"
#include "klvmodules.h"
#include "klvupgrade110.h"
#include "klvupgradekit.h"

// Works from the definition outward: definition, event details list, view, report, icon and last
// the names. Each step tests the record numbers it depends on, so a missing record skips that step
// and the rest still run.
int RenameActionItemsToToDo(RexxGlobals* g, int personType, int renameRecords) {
  const int32_t individualType = FindNum(g, "Individual", ITEMDEF_ITEM_TYPE, 3);
  const int32_t businessType = FindNum(g, "Business", ITEMDEF_ITEM_TYPE, 3);
  const int32_t eventDetailsType = FindNum(g, "Event Details", ITEMDEF_ITEM_TYPE, 3);
  const int32_t actionTypeDef = FindNum(g, "Action Type", ITEMDEF_ITEM_TYPE, 3);
  const int32_t actionDef = FindNum(g, "Action", ITEMDEF_ITEM_TYPE, 1);
  int32_t actionView = FindNum(g, "Action", VIEW_ITEM_TYPE, 1);
  int32_t listingDef = FindNum(g, "Action Items Listing", ITEMDEF_ITEM_TYPE, 0);
  // Data that already has the new name is found by this second look-up, so its report is still
  // rebuilt.
  if (!listingDef) listingDef = FindNum(g, "To Do Listing", ITEMDEF_ITEM_TYPE, 3);
  // A view "Action" of another type is not the one to rebuild.
  if (actionView && actionDef && !IsViewOf(actionView, actionDef))
    actionView = ViewOfDefinition(g, 0, actionDef, {"Action"});

  if (actionView && actionDef) {
    const ModuleTable toDo = ToDoTable(true);
    // The definition is copied from the module's own table, so the upgrade and the table share one
    // set of fields. std::get throws if that step holds anything but a DefSpec.
    DefSpec def = std::get<DefSpec>(TableRecord(toDo, "Action", ITEMDEF_ITEM_TYPE)->what);
    // The copy must point at the view record found in this data before it is saved.
    def.defaultView = actionView;
    if (FieldsKeepItems(actionDef, def)) SaveSpec(g, Step{def}, actionDef);
  }
  // Stays 0 when either type is missing or the list is not stored; the view and the icon below
  // both test it.
  int32_t eventList = 0;
  if (eventDetailsType && actionDef)
    eventList = SaveEventDetailsList(g, EventDetailsListView("Action Event Details List", actionDef, eventDetailsType),
                                     actionDef);
  // The view is rebuilt even without an event list; the last argument tells ActionView whether
  // there is one.
  if (actionDef && actionView)
    SaveSpec(g, Step{ActionView({actionDef, actionTypeDef, personType, individualType, businessType, eventDetailsType,
                              eventList},
                             eventList != 0)},
             actionView);

  // The report is expected two records after the listing's definition, so for definition 300
  // number 302 is passed. Both names are given because the renaming below has not run yet, or may
  // have been done before.
  if (actionDef && listingDef)
    if (int32_t report = ReportNamed(g, listingDef + 2, {"Action Items Listing", "To Do Listing"}))
      SaveSpec(g, Step{ToDoListingReport(actionDef, individualType, businessType)}, report);
  if (eventList)
    AddIconOnce(g, designSubItemsFolderNum, "Action Event Details List", "todo.ico", 0, 0,
                {designViewFunction, 0, 0, 0, eventList, 0, 0, 0});
  if (renameRecords) {
    RenameContents(g, "Action Items", "To Do");
    // Uses the number found at the start, which may have come from either name.
    RenameListing(g, listingDef, "Action Items", "To Do", false);
    RenameIcons(g, {{mainFolderNum, "Action Items", "To Do"},
                 {designSearchWindowsFolderNum, "Action Items Table of Contents", "To Do Table of Contents"},
                 {designReportsFolderNum, "Action Items Listing Report", "To Do Listing Report"},
                 {designPrintWindowsFolderNum, "Action Items Print Window", "To Do Print Window"},
                 {reportsFolderNum, "Action Items Listing Report", "To Do Listing Report"},
                 {jumpListFolderNum, "Action Items", "To Do"}});
  }
  return 0;
}
