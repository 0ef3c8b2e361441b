// The Meeting Planner in its 1.10 form: the "Appointment" type with its
// calendar controls and event details list, and the "Personal Planner" names
// replaced by the "Meeting Planner" ones.
#include "folder.h"
#include "function.h"
#include "item.h"
#include "klvmeetingplanner.h"
#include "klvupgrade110.h"
#include "klvupgradekit.h"

// Rebuilds the appointment records in place, then renames if asked. The two halves are
// independent: missing types skip only the rebuild, and renameRecords governs only the names. The
// result is 0 in either case.
int RenamePersonalPlannerToMeetingPlanner(RexxGlobals* g, int personType, int renameRecords) {
  const int32_t eventDetailsType = FindNum(g, "Event Details", ITEMDEF_ITEM_TYPE, 3);
  const int32_t appointmentDef = FindNum(g, "Appointment", ITEMDEF_ITEM_TYPE, 1);
  if (appointmentDef && eventDetailsType) {
    // The old layout puts the view right after its definition.
    const int32_t appointmentView = ViewOfDefinition(g, appointmentDef + 1, appointmentDef, {"Appointment"});
    if (appointmentView) {
      // The definition holds the number of its view, so the view has to be found first. If
      // FieldsKeepItems refuses the new fields, the stored definition stays, but the list and view
      // below are still saved.
      const DefSpec def = AppointmentDef(appointmentView);
      if (FieldsKeepItems(appointmentDef, def)) SaveSpec(g, Step{def}, appointmentDef);
    }
    // The list comes before the view because the view's layout takes the list's number. It does
    // not depend on the view having been found.
    const int32_t list =
        SaveEventDetailsList(g, AppointmentEventDetailsListView(appointmentDef, eventDetailsType), appointmentDef);
    if (list && appointmentView)
      SaveSpec(g, Step{AppointmentView(appointmentDef, list, eventDetailsType, personType)}, appointmentView);
    if (list)
      AddIconOnce(g, designSubItemsFolderNum, "Appointment Event Details List", "schedule.ico", 0, 0,
                  {designViewFunction, 0, 0, 0, list, 0, 0, 0});
  }
  if (renameRecords) {
    RenameContents(g, "Personal Planner", "Meeting Planner");
    // The listing is looked up by its old name, so this must run before anything else renames that
    // definition.
    RenameListing(g, FindNum(g, "Personal Planner Listing", ITEMDEF_ITEM_TYPE, 3), "Personal Planner",
                  "Meeting Planner", true);
    // Each entry gives a folder, the old name and the new one; the listing report has an icon in
    // two folders.
    RenameIcons(g, {{mainFolderNum, "Personal Planner", "Meeting Planner"},
                 {designSearchWindowsFolderNum, "Personal Planner Table of Contents", "Meeting Planner Table of Contents"},
                 {designReportsFolderNum, "Personal Planner Listing Report", "Meeting Planner Listing Report"},
                 {designPrintWindowsFolderNum, "Personal Planner Print Window", "Meeting Planner Print Window"},
                 {reportsFolderNum, "Personal Planner Listing Report", "Meeting Planner Listing Report"},
                 {jumpListFolderNum, "Personal Planner", "Meeting Planner"}});
  }
  return 0;
}
