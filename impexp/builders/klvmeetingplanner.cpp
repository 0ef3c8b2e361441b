// The Meeting Planner module: appointments with a person, put on the calendar
// through the Event Details records an appointment links to. The calendar
// finds the "Appointment" type by its name and reads fields 2, 3, 5, 6 and 7
// by number.
#include "klvmeetingplanner.h"

#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// Must match the order of the three push_back calls in MeetingPlannerTable. The list view has its
// place before the appointment view, whose Event Details button refers to it.
enum : int { appointmentDefRec = 1, listViewRec = 2, appointmentViewRec = 3 };

// opt has no default here, so each call states whether an empty field is left out of the printout;
// person and date pass 0.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading, int opt) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}
}  // namespace

// The default view is a parameter, so the definition isn't tied to one table's numbering; this
// module passes Rec(3). Field order is fixed by the readers named at the top as well as by the
// view and report here, so a further field belongs after Notes, as number 9.
DefSpec AppointmentDef(Ref defaultView) {
  return DefSpec{"Appointment", defaultView, "schedule.ico", makeDataStringUsingFields123567Function,
                 {{FIELD_TYPE_INT, "Person", personFieldId},
                  {FIELD_TYPE_DATE, "Date"},
                  {FIELD_TYPE_TIME, "Start Time"},
                  {FIELD_TYPE_TIME, "End Time"},
                  {FIELD_TYPE_STRING, "Location"},
                  {FIELD_TYPE_STRING, "Type"},
                  {FIELD_TYPE_STRING, "Description", iconTextFieldId},
                  {FIELD_TYPE_STRING, "Notes"}}};
}

// All its controls have field 0: it shows records linked to an appointment, not the appointment's
// own fields. Both the list and the button are given eventDetailsType, so that what is added is of
// the type listed. In withFn the position of a value decides its meaning, so the zeros before the
// type must stay.
ViewSpec AppointmentEventDetailsListView(Ref appointmentDef, Ref eventDetailsType) {
  return ViewSpec{"Appointment Event Details List", 582, 330, appointmentDef,
                  {ControlSpec(CONTROL_TYPE_TEXT, 0, 30, 290, 144, 15, "Existing Event Details:"),
                   ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 30, 60, 466, 228)
                       .withOpt(1)
                       .withAdd1(eventDetailsType)
                       .withSpecial(linkListControlId),
                   ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 30, 20, 146, 28, "~Add An Event")
                       .withFn({addLinkToNewRecFunction, 0, 0, 0, 0, 0, eventDetailsType, 0})}};
}

// Person is picked from records of personType. A new appointment takes its date from the parent or
// the system and its start time from the system, while the end time has no initial setting. "Show
// on Calendar" has field 0, so its state isn't one of the eight fields; it is known by its special
// id and starts out ticked. The button passes the list view and the event type in separate places
// of withFn, which must not be swapped.
ViewSpec AppointmentView(Ref appointmentDef, Ref listView, Ref eventDetailsType, Ref personType) {
  return ViewSpec{"Appointment", 530, 350, appointmentDef,
                  {ControlSpec(CONTROL_TYPE_TEXT, 0, 33, 300, 48, 15, "Person:"),
                   ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 88, 169, 140, 150).withAdd1(personType),
                   ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 280, 300, 73, 15, "Date:")
                       .withAdd2(INIT_CONTROL_TO_PARENT_OR_SYSTEM),
                   ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 3, 92, 265, 83, 15, "Start Time:")
                       .withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE),
                   ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 4, 281, 265, 75, 15, "End Time:"),
                   ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 5, 92, 227, 372, 15, "Location:"),
                   ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 6, 91, 188, 372, 15, "Type:"),
                   ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 7, 91, 147, 374, 15, "Description:"),
                   ControlSpec(CONTROL_TYPE_TEXT, 0, 46, 105, 38, 15, "Notes:"),
                   ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 8, 87, 10, 380, 111).withOpt(ALLOW_WORDWRAP),
                   ControlSpec(CONTROL_TYPE_CHECKBOX, 0, 380, 300, 130, 15, "Show on Calendar")
                       .withAdd2(INIT_CONTROL_TO_TRUE)
                       .withSpecial(showOnCalendarControlId),
                   ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 382, 265, 100, 25, "~Event Details")
                       .withFn({showEventDetailsFunction, 0, 0, 0, listView, 0, eventDetailsType, 0})}};
}

// The view stands in the same place of the function's values as in the other modules'
// designViewFunction icons. Like the specs above, it takes a Ref, so the caller decides the
// numbering.
IconSpec AppointmentListDesignIcon(Ref listView) {
  return IconSpec{designSubItemsFolderNum, "Appointment Event Details List", "schedule.ico", 0, 0,
                  {designViewFunction, 0, 0, 0, listView, 0, 0, 0}};
}

// Three kinds of reference meet here: Rec counts this table's own steps, Found the names listed in
// the table, and Arg the values given to BuildModule.
ModuleTable MeetingPlannerTable() {
  // Found(0) is the first name in the list below, "Event Details", and Arg(0) the first value
  // passed by BuildMeetingPlannerModule. Both go by position, so a name or value added in front
  // would change what they refer to.
  const Ref T = Rec(appointmentDefRec), E = Found(0), personType = Arg(0);
  ModuleTable table{"Meeting Planner", {"Event Details"}, {}};
  table.steps.push_back({AppointmentDef(Rec(appointmentViewRec))});
  table.steps.push_back({AppointmentEventDetailsListView(T, E)});
  table.steps.push_back({AppointmentView(T, Rec(listViewRec), E, personType)});

  // Copied for the print window before the original is moved into the values below; after that
  // move it could no longer be relied on.
  std::vector<ControlSpec> search = PersonAndDateSearch(T, personType);
  // The print window's copy stands 30 lower, its label one unit further left,
  // and searches only when the window prints.
  std::vector<ControlSpec> printSearch = search;
  // The loop variable is a reference, so the changes reach the copy itself, while the main
  // window's controls keep their place and option. As y grows upwards, subtracting 30 moves them
  // down.
  for (ControlSpec& c : printSearch) {
    c.y -= 30;
    c.opt = 0;
  }
  // An absolute position for the first control only. It relies on PersonAndDateSearch returning at
  // least one control, with the label in front.
  printSearch[0].x = 90;

  // Members keep the order of their declaration in StandardValues. The index uses field 2, so it
  // is keyed on the date and not on a name. Only Description and Note, fields 7 and 8, get a print
  // box. The report body runs from 160 to 360, which takes in the rows from 175 to 315 and ends
  // under the header at 420.
  StandardValues v{
      .title = "Meeting Planner",
      .typeName = "Appointment",
      .mainType = T,
      .mainView = Rec(appointmentViewRec),
      .contentsName = "Meeting Planner Table of Contents",
      .contentsIconText = "Meeting Planner Table of Contents",
      .listingName = "Meeting Planner Listing",
      .reportName = "Meeting Planner Listing",
      .reportTitle = "Meeting Planner Listing Report",
      .printIconText = "Meeting Planner Print Window",
      .bitmap = "schedule.ico",
      .iconFile = "schedule.ico",
      .iconNum = ScheduleIconNum,
      .indexName = "SchDate",
      .indexKey = 2,
      .search = std::move(search),
      .columns = {{1, "Person"}, {2, "Date"}, {3, "Time"}, {5, "Location"}, {6, "Type"}, {7, "Description"}},
      .printBoxes = {ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 215, 165, 110, 15, "Description")
                         .withFieldType(FIELD_TYPE_INT)
                         .withPrintBox({T, 7, 0, 0}),
                     ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 215, 140, 60, 15, "Note")
                         .withFieldType(FIELD_TYPE_INT)
                         .withPrintBox({T, 8, 0, 0})},
      .bodyY = 160,
      .displayFields = {Shown(1, 65, 300, 210, "Person", "Person:", 0), Shown(2, 65, 275, 64, "Date", "Date:", 0),
                        Shown(3, 200, 275, 64, "StartTime", "Start Time:", DONT_PRINT_IF_NOT_SET),
                        Shown(4, 400, 275, 64, "EndTime", "End Time:", DONT_PRINT_IF_NOT_SET),
                        Shown(5, 65, 250, 400, "Location", "Location:", DONT_PRINT_IF_NOT_SET),
                        Shown(6, 65, 225, 400, "Type", "Type:", DONT_PRINT_IF_NOT_SET),
                        Shown(7, 65, 200, 400, "Description", "Description:", DONT_PRINT_IF_NOT_SET),
                        Shown(8, 65, 175, 400, "Note", "Note:", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)},
      .optionalFields = {174, 121, 190, 100},
      .moreDesignIcons = {AppointmentListDesignIcon(Rec(listViewRec))},
      .dataFolderText = "Appointments",
      .printSearch = std::move(printSearch),
      .reportHeader = {100, 420, 600, 120},
      .reportTitleBox = {200, 460, 450, 50},
      .bodyHeight = 200,
  };
  // Follows the three steps above, whose numbers are already used in the values.
  AddStandardRecords(table, v);
  return table;
}

// personType becomes Arg(0), so the person's record type is supplied for each build and isn't
// fixed in the table.
int BuildMeetingPlannerModule(RexxGlobals* g, int32_t personType, int) {
  return BuildModule(g, MeetingPlannerTable(), {personType});
}
