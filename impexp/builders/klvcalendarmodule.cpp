// The calendar module: the Day page the calendar window shows, the daily
// activity report printed day by day with its print window, the Reminder
// window and the icons that open the calendar and start reminding. The
// calendar code finds "Day" and "Reminder" by name and the report printer
// prints by days because the report's type is named "Day".
#include "klvcalnums.h"
#include "klvmodules.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvstdmodule.h"

namespace {
// Positions in the table that CalendarTable builds, so they must follow the order of its push_back
// calls. Icon steps take no number: the Reminder definition is record 6, right after the report at
// 5, although seven icons stand between them. A definition, view or report inserted earlier moves
// every later position, and these constants have to move with it.
const Ref dayDef = Rec(1), dayView = Rec(2), printDef = Rec(3), printWindow = Rec(4), report = Rec(5),
          reminderDef = Rec(6), reminderView = Rec(7);
// Arg(0) is the person type handed to BuildCalendarModule. The Found indexes count through the
// lookup list in CalendarTable, so "Appointment", "Action" and "Note" must keep that order there,
// or the buttons and report bands would get each other's types.
const Ref personType = Arg(0), appointmentType = Found(0), actionType = Found(1), noteType = Found(2);

// One report field, 15 high. The name becomes the control's text and the heading its second text;
// neither sets ControlSpec::name, which the break bands set with named(). The control is returned
// by value, so a call can go on chaining, as the date does with withFont.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading = "", int opt = 0) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}

// A new record of the looked-up type, in a window of its own that keeps the
// Day window's event list up to date.
ControlSpec AddButton(int x, int w, const char* text, Ref type) {
  // All three buttons share y 10 and height 25, so only x and width vary. The values of withFn go
  // by position: the type is the second, the command the third and the combined window flags the
  // sixth.
  return ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, x, 10, w, 25, text)
      .withFn({viewItemFunction, type, newItem, 0, 0, DONT_DISABLE_PARENT | ADD_BROWSE_HANDLER | NO_AUTO_RETURN_WHEN_SAVE,
               0, 0});
}

// Fields 1 and 2 are Date and Person in the order the Day definition in CalendarTable lists them;
// controls with field 0 are bound to neither. The group box spans x 60 to 450, and its four
// buttons run from 75 to 430, so a wider button or a fifth one needs a new layout.
ViewSpec DayView() {
  return {"Day", 528, 355, dayDef,
          {ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, 78, 330, 90, 15, "Date:")
               .withSpecial(calendarDateControlId)
               .withFieldType(FIELD_TYPE_DATE)
               .withFieldSpecial(iconTextFieldId),
           ControlSpec(CONTROL_TYPE_TEXT, 0, 200, 330, 48, 15, "Person:"),
           // No "Add New" button; a first entry "<Any Person>".
           ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 2, 251, 308, 140, 41)
               .withOpt(9)
               .withAdd1(personType)
               .withSpecial(calendarPersonControlId),
           ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 30, 50, 466, 250)
               .withOpt(SELECT_USES_AUTO_LOAD)
               .withSpecial(dayEventListControlId),
           ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 60, 5, 390, 45, "Add"),
           AddButton(75, 90, "~Appointment", appointmentType),
           AddButton(190, 60, "A~ction", actionType),
           AddButton(280, 60, "~Note", noteType),
           ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 370, 10, 60, 25, "~Other")
               .withOpt(DONT_RESET_FOCUS)
               .withFn({showNewItemFolderFunction, 0, 0, 0, 0, 0, 0, 0})}};
}

// The window belongs to printDef, but its search controls compare fields of dayDef: field 2 for
// the person, field 1 for both dates. The comparisons include both ends, so a start on the 3rd and
// a stop on the 5th select the 3rd, 4th and 5th. Only the output device uses a field of the
// window's own record, the single field of printDef.
ViewSpec PrintWindow() {
  return {"Daily Activity Report", 620, 350, printDef,
          {ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 10, 236, 591, 85, "Search For"),
           ControlSpec(CONTROL_TYPE_BITMAP, 0, 20, 255, 32, 32, "schedule.ico"),
           ControlSpec(CONTROL_TYPE_TEXT, 0, 70, 262, 47, 15, "Person:"),
           ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 120, 218, 125, 62)
               .withAdd1(personType)
               .withSpecial(personControlId)
               .withFn(SearchFn(dayDef, Equal, 2)),
           ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 348, 275, 98, 15, "Start Date:")
               .withAdd1(FIELD_TYPE_DATE)
               .withSpecial(startDateControlId)
               .withFn(SearchFn(dayDef, GreaterOrEqual, 1)),
           ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 348, 250, 98, 15, "Stop Date:")
               .withAdd1(FIELD_TYPE_DATE)
               .withSpecial(endDateControlId)
               .withFn(SearchFn(dayDef, LessOrEqual, 1)),
           ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 461, 262, 126, 26, "Ad~vanced Search")
               .withOpt(DONT_RESET_FOCUS)
               .withSpecial(advancedSearchControlId)
               .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}),
           ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 44, 110, 481, 110, "Optional Fields To Print"),
           // Answers the report's question whether to print reminders.
           ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 65, 175, 120, 15, "Reminders")
               .withFieldType(FIELD_TYPE_INT)
               .withPrintBox({dayDef, 0, printRemindersControlId, 0}),
           ControlSpec(CONTROL_TYPE_TEXT, 0, 44, 68, 91, 15, "Output Device:"),
           ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 146, 16, 159, 68)
               .withOpt(IS_PRINTER_COMBOBOX)
               .withSpecial(outputDeviceControlId)
               .withFieldType(FIELD_TYPE_INT),
           ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 327, 62, 125, 25, "Job Properties")
               .withFn({setJobPropertiesFunction, 0, 0, 0, 0, 0, 0, 0})}};
}

// Field numbers are read against the type of the band they stand under: 1 is the date in the
// report body, the action under the actionType band and the summary under the noteType band.
// Controls also lie inside their band's height, for example 301, 281 and 262 in the appointment
// band, which starts at 255 and is 73 high. Move a band and its fields together.
ViewSpec Report() {
  // Shared by the three note texts, one in each SubList band; the other fields keep option 0.
  const int notes = IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET;
  // The definition is 0 because this is a report; the type it prints comes at the end, as dayDef
  // after the report flag.
  return {"Daily Activity Report", 800, 671, 0,
          {ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 100, 531, 600, 120, "Report Header"),
           ControlSpec(CONTROL_TYPE_TEXT, 0, 200, 571, 450, 50, "Daily Activity Report").withFont("Times New Roman", 24),
           Band(19, 435, 600, 64, "Report Body"),
           Shown(1, 59, 458, 60, "Date").withFont("Times New Roman", 10),
           // The report printer finds the two bands by these texts.
           Band(19, 381, 300, 42, "Event Break").named("Event Break"),
           ControlSpec(CONTROL_TYPE_TEXT, 0, 30, 389, 54, 15, "Events:"),
           Band(19, 333, 301, 42, "Reminder Break").named("Reminder Break"),
           ControlSpec(CONTROL_TYPE_TEXT, 0, 30, 342, 68, 15, "Reminders:"),
           Band(16, 255, 700, 73, "SubList", appointmentType),
           Shown(3, 98, 301, 77, "Start Time", "Appt:"),
           Shown(4, 222, 301, 103, "End Time"),
           Shown(5, 543, 301, 164, "Location"),
           Shown(6, 335, 301, 199, "Type"),
           Shown(7, 131, 281, 235, "Description"),
           Shown(8, 131, 262, 400, "Notes", "", notes),
           Band(19, 182, 700, 58, "SubList", actionType),
           Shown(1, 89, 210, 198, "Action", "Action:"),
           Shown(7, 337, 210, 235, "Summary"),
           Shown(8, 132, 192, 400, "Notes", "", notes),
           Band(17, 120, 700, 54, "SubList", noteType),
           Shown(1, 98, 147, 398, "Summary", "Note:"),
           Shown(2, 131, 125, 400, "Note", "", notes),
           ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 22, 49, 760, 57, "Page Header"),
           Shown(0, 638, 70, 56, "Page#", "Page #").withSpecial(curPageNumberControlId)},
          true,
          dayDef};
}
}  // namespace

// Only fills in data and touches no database. Records may refer to later ones, as the Day
// definition does to its view, because Rec positions are turned into numbers planned before the
// first record is made.
ModuleTable CalendarTable() {
  ModuleTable t{"Calendar", {"Appointment", "Action", "Note"}, {}};
  auto& s = t.steps;
  // The field order matters beyond this line: Date is field 1 and Person field 2 in the Day
  // window, the print window's searches and the report. Date must also stay first because the
  // record's display text is made from the first field.
  s.push_back({DefSpec{"Day", dayView, "todo.ico", makeDataStringFromFirstFieldFunction,
                       {{FIELD_TYPE_DATE, "Date"}, {FIELD_TYPE_RECNUM, "Person"}}}});
  s.push_back({DayView()});
  // The unnamed integer field is what the Output Device combobox of PrintWindow is bound to as
  // field 1.
  s.push_back({DefSpec{"Daily Activity Report", printWindow, "", 0, {{FIELD_TYPE_INT, ""}}}});
  s.push_back({PrintWindow()});
  s.push_back({Report()});

  // Appends an icon step to the table being built. The picture is given by file name or by
  // built-in number; the main folder's Calendar icon, for one, has an empty file name and
  // ScheduleIconNum.
  auto icon = [&](int folder, const char* text, const char* file, int bits, int num, FnSpec fn) {
    s.push_back({IconSpec{folder, text, file, bits, num, fn}});
  };
  const FnSpec showCalendar{showCalendarFunction, 0, 0, 0, 0, 0, 0, 0};
  icon(mainFolderNum, "Calendar", "", 0, ScheduleIconNum, showCalendar);
  icon(newItemSystemItemsFolderNum, "Day", "", 1, 0, {viewItemFunction, dayDef, 0, 0, 0, 0, 0, 0});
  // A view to design goes in the fifth value, viewNum, while the report to design below goes in
  // the fourth, itemNum.
  icon(designSystemItemsFolderNum, "Day", "schedule.ico", 0, 0, {designViewFunction, 0, 0, 0, dayView, 0, 0, 0});
  icon(designReportsFolderNum, "Daily Activity Report", "report.ico", 0, 0,
       {designReportFunction, 0, 0, report, 0, 0, 0, 0});
  icon(designPrintWindowsFolderNum, "Daily Activity Report", "schedule.ico", 0, 0,
       {designViewFunction, 0, 0, 0, printWindow, 0, 0, 0});
  // Opens the print window by its definition, printDef, and passes the report and the type it
  // prints in the last two values.
  icon(reportsFolderNum, "Daily Activity Report", "report.ico", 0, 0,
       {showPrintWindowFunction, printDef, 0, 0, 0, 0, report, dayDef});
  icon(jumpListFolderNum, "Show Calendar", "schedule.ico", 0, 0, showCalendar);

  // The kit checks that the Reminder records get the numbers that follow:
  // the icons above add none.
  s.push_back({DefSpec{"Reminder", reminderView, "schedule.ico", makeDataStringFromFirstFieldFunction,
                       {{FIELD_TYPE_STRING, "Notes"}}}});
  // The list has the same special id as the one in the Day window, so code that looks for the
  // event list by id finds it in either window. The definition's Notes field has no control here.
  s.push_back({ViewSpec{"Reminder", 528, 275, reminderDef,
                        {ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 30, 50, 466, 208)
                             .withOpt(SELECT_USES_AUTO_LOAD)
                             .withSpecial(dayEventListControlId),
                         ControlSpec(CONTROL_TYPE_CHECKBOX, 0, 370, 15, 125, 24, "Show Reminders")
                             .withSpecial(showRemindersControlId)}}});
  // Same function as the Show Reminders icon below, which passes option 0 and so sets no condition
  // on showing the window.
  icon(startupFolderNum, "Check Reminders", "schedule.ico", 0, 0,
       {showRemindersFunction, 0, 0, 0, 0, ONLY_SHOW_REMINDERS_IF_NEEDED_AND_START_REMINDER_THREAD, 0, 0});
  icon(jumpListFolderNum, "Show Reminders", "schedule.ico", 0, 0, {showRemindersFunction, 0, 0, 0, 0, 0, 0, 0});
  return t;
}

// Returns BuildModule's result, or RC_OK when the module is left out because "Day" exists. A
// caller can't tell that case from a finished build by the return value; only the notice shows it.
int BuildCalendarModule(RexxGlobals* g, int32_t personType) {
  // The calendar finds its types by name: a second "Day" would never be read.
  // The module has no index by which the kit would know it is there.
  if (FindRecNum(g, "Day", 1, 3)) {
    KLVMsg::userMsg("The Calendar module was not added: the database has an item type named \"Day\" already.",
                    KLVStyle::notice, nullptr);
    return RC_OK;
  }
  // Here personType is the parameter, which hides the Ref of the same name above. As the first
  // argument it is the value that Arg(0) resolves to in the table.
  return BuildModule(g, CalendarTable(), {personType});
}
