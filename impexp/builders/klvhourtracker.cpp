// The Hour Tracker module: hours worked per person, date, title, client and
// service, with a report by day and one by client. Titles and services are
// lookup types whose quick lists fill the Hour view's lists.
#include "browse.h"
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// These are positions in the table that HourTrackerTable builds, counted from 1, and they have to
// be changed together with the order of its steps. Each lookup type takes three records, so
// Service starts at 4 and Hour at 7. Record 12 is the date index, which has no name here as
// nothing in the table refers to it. The icons come last and so do not shift any of these.
enum : int {
  titleDefRec = 1,
  serviceDefRec = 4,
  hourDefRec = 7,
  hourViewRec = 8,
  contentsDefRec = 9,
  contentsViewRec = 10,
  dataFolderRec = 11,
  perDateIndexRec = 13,
  clientIndexRec = 14,
  reportsDefRec = 15,
  reportsViewRec = 16,
  dailyReportRec = 17,
  clientReportRec = 18,
};

// A control bound to a field of the Hour, passing that field's type among the
// values that are not stored.
ControlSpec Bound(int type, int field, int fieldType, int x, int y, int w, int h, const char* text = "") {
  return ControlSpec(type, field, x, y, w, h, text).withFieldType(fieldType);
}

// A band's role is told by its name, such as "Report Break" or "Client SubTotal", so the names in
// the two reports below are more than captions.
ControlSpec Section(int x, int y, int w, int h, const char* name, int opt = 0) {
  return ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, x, y, w, h, name).withOpt(opt);
}

// Here a line prints by default even when its field is empty, and the option comes before the
// heading. Lines that should vanish, such as the notes, have to say so.
ControlSpec Shown(int field, int x, int y, int w, const char* name, int opt = 0, const char* heading = "") {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}

ControlSpec Title(int x, int y, int w, const char* text) {
  return ControlSpec(CONTROL_TYPE_TEXT, 0, x, y, w, 40, text).withFont("Times New Roman Bold Italic", 24);
}

constexpr const char* kBold = "Times New Roman Bold";

// Person, title and service are stored as record numbers, chosen from lists of the type given in
// add1. Start time, end time and duration carry special control ids that pair with the special
// field ids in the Hour definition, so the two sets have to be kept in step. The title box is
// placed by the bottom of its open list: 127 + 115 = 242 is level with its label, which ends at
// 223 + 15 = 238.
ViewSpec HourView(Ref personType) {
  const int text = CONTROL_TYPE_TEXT, entry = CONTROL_TYPE_ENTRY_FIELD, list = CONTROL_TYPE_DEFINEABLE_COMBOBOX;
  return ViewSpec{
      "Hour",
      620,
      350,
      Rec(hourDefRec),
      {ControlSpec(text, 0, 71, 299, 47, 15, "Person:"),
       Bound(list, 1, FIELD_TYPE_RECNUM, 126, 194, 140, 125).withAdd1(personType),
       Bound(entry, 2, FIELD_TYPE_DATE, 318, 299, 94, 15, "Date:").withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE),
       Bound(entry, 3, FIELD_TYPE_TIME, 129, 270, 94, 15, "Start Time:")
           .withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE)
           .withSpecial(startTimeControlId),
       Bound(entry, 4, FIELD_TYPE_TIME, 318, 270, 94, 15, "End Time:").withSpecial(endTimeControlId),
       Bound(entry, 5, FIELD_TYPE_DURATION, 509, 270, 49, 15, "Duration:").withSpecial(durationControlId),
       ControlSpec(text, 0, 83, 223, 35, 15, "Title:"),
       Bound(list, 6, FIELD_TYPE_RECNUM, 126, 127, 435, 115).withAdd1(Rec(titleDefRec)),
       Bound(entry, 7, FIELD_TYPE_STRING, 129, 189, 429, 15, "Description:").withFieldSpecial(iconTextFieldId),
       Bound(entry, 8, FIELD_TYPE_STRING, 129, 142, 151, 15, "Client:"),
       ControlSpec(text, 0, 312, 141, 51, 15, "Service:"),
       Bound(list, 9, FIELD_TYPE_RECNUM, 365, 45, 191, 115).withAdd1(Rec(serviceDefRec)),
       Bound(entry, 10, FIELD_TYPE_STRING, 305, 108, 40, 15, "Priority:"),
       Bound(entry, 11, FIELD_TYPE_DURATION, 486, 108, 68, 15, "Billable Time:"),
       Bound(entry, 12, FIELD_TYPE_STRING, 126, 77, 427, 15, "Billing Note:"),
       ControlSpec(text, 0, 79, 41, 40, 15, "Notes:"),
       Bound(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 13, FIELD_TYPE_STRING, 123, 10, 435, 57).withOpt(ALLOW_WORDWRAP)}};
}

// The print window of both reports: one person's hours between two dates.
ViewSpec HoursReportView(Ref personType) {
  // The searches run on the Hour type, although the window itself belongs to the separate Hour
  // Reports definition. Both date fields test field 2, one with GreaterOrEqual and the other with
  // LessOrEqual, so the range includes both ends: from the 1st to the 5th covers five days.
  const Ref T = Rec(hourDefRec);
  std::vector<ControlSpec> controls{
      ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 10, 236, 591, 85, "Search For"),
      ControlSpec(CONTROL_TYPE_BITMAP, 0, 20, 255, 32, 32, "hours.ico"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 70, 262, 47, 15, "Person:"),
      ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 120, 218, 125, 62)
          .withAdd1(personType)
          .withFn(SearchFn(T, Equal, 1)),
      ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 348, 275, 98, 15, "Start Date:")
          .withAdd1(FIELD_TYPE_DATE)
          .withFn(SearchFn(T, GreaterOrEqual, 2)),
      ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 348, 250, 98, 15, "Stop Date:")
          .withAdd1(FIELD_TYPE_DATE)
          .withFn(SearchFn(T, LessOrEqual, 2)),
      ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 461, 262, 126, 26, "Ad~vanced Search")
          .withOpt(1)
          .withSpecial(advancedSearchControlId)
          .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0})};
  // The shared output controls follow the search controls. The loop variable is a plain reference
  // so that each control can be moved instead of copied.
  for (ControlSpec& c : OutputDeviceControls()) controls.push_back(std::move(c));
  return ViewSpec{"Hours Report", 620, 348, Rec(reportsDefRec), std::move(controls)};
}

// Wraps what both reports have in common: no window definition, and Hour as the printed record
// type.
ViewSpec Report(const char* name, int width, int height, Ref index, std::vector<ControlSpec> controls) {
  ViewSpec report{name, width, height, 0, std::move(controls), true, Rec(hourDefRec)};
  // The index sets the order in which the hours are read, and the breaks depend on it: entries
  // with the same break value have to arrive together, or one group would be split into several
  // with partial totals.
  report.index = index;
  return report;
}

// Hours by person and day: a break at each person or date, the day's total
// and the report's.
ViewSpec DailyHoursReport() {
  // The index has the keys person and date, the same two fields as in the break band. Field 5
  // appears three times, and the band it stands in decides its meaning: one entry's duration in
  // the body, the day's sum in the subtotal, the sum of the whole report in the footer. Two
  // entries of 2 and 3 hours on one day give 5 for that day.
  return Report("Daily Hours Report", 787, 560, Rec(perDateIndexRec),
                {Section(150, 435, 460, 100, "Report Header"), Title(254, 480, 300, "Daily Hours Report"),
                 Section(30, 365, 274, 48, "Report Break"), Shown(1, 41, 380, 49, "Person").withFont(kBold, 10),
                 Shown(2, 105, 380, 66, "Date").withFont(kBold, 10), Section(30, 260, 727, 97, "Report Body", 1),
                 Shown(3, 105, 321, 86, "Start Time"), Shown(4, 212, 321, 92, "End Time"),
                 Shown(5, 319, 321, 64, "Duration"), Shown(6, 399, 321, 246, "Title"),
                 Shown(7, 105, 299, 540, "Description", DONT_PRINT_IF_NOT_SET, "Description:"),
                 Shown(13, 105, 272, 540, "Notes", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET, "Notes:"),
                 Section(32, 150, 313, 50, "Report SubTotal", 1),
                 Shown(5, 105, 165, 78, "Duration", 0, "Time For Day:").withFont(kBold, 10),
                 Section(30, 50, 288, 45, "Report Footer"),
                 Shown(5, 41, 65, 76, "Duration", 0, "Total Time:").withFont(kBold, 10)});
}

// Hours by client, title and service, with a total at each level.
ViewSpec ClientHoursReport() {
  // The three levels follow the index keys 8, 6 and 9: client, then title, then service. A level
  // added or reordered here needs the same change in the index, and each break band has a subtotal
  // band of the same name. Person is not a key, so it is printed on each entry's own line. The
  // bands are stacked without overlap: the body ends at 90 + 90 = 180 and the lowest subtotal
  // starts at 200.
  return Report(
      "Client Hours", 789, 740, Rec(clientIndexRec),
      {Section(237, 620, 400, 95, "Report Header"), Title(300, 640, 250, "Client Report"),
       Section(32, 550, 143, 40, "Client Break", 1), Shown(8, 40, 560, 70, "Client").withFont(kBold, 12),
       Section(32, 480, 258, 40, "Title Break", 1), Shown(6, 60, 490, 199, "Title").withFont(kBold, 10),
       Section(33, 410, 254, 40, "Service Break", 1), Shown(9, 80, 420, 196, "Service").withFont(kBold, 10),
       Section(32, 340, 273, 40, "Client SubTotal", 1),
       Shown(5, 60, 350, 63, "Duration", 0, "Total Time For Client:").withFont(kBold, 10),
       Section(32, 270, 271, 40, "Title SubTotal", 1),
       Shown(5, 60, 280, 58, "Duration", 0, "Total Time For Title:").withFont(kBold, 10),
       Section(32, 200, 273, 40, "Service SubTotal", 1),
       Shown(5, 60, 210, 64, "Duration", 0, "Total Time For Service:").withFont(kBold, 10),
       Section(30, 90, 729, 90, "Report Body", 1), Shown(2, 92, 134, 40, "Date"), Shown(1, 150, 134, 50, "Person"),
       Shown(3, 213, 134, 74, "Start Time"), Shown(4, 297, 134, 68, "End Time"), Shown(5, 375, 134, 55, "Duration"),
       Shown(7, 435, 134, 260, "Description"),
       Shown(13, 188, 110, 277, "Notes", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET, "Notes:"),
       Section(33, 30, 253, 40, "Report Footer"),
       Shown(5, 60, 40, 83, "Duration", 0, "Total Time:").withFont(kBold, 10)});
}
}  // namespace

// Pushes the records in the order the enum above expects: the two lookup types, the Hour with its
// window, the contents window, folder and indexes, the print window, the two reports and finally
// the icons.
ModuleTable HourTrackerTable() {
  const Ref T = Rec(hourDefRec), personType = Arg(0);
  ModuleTable table{"Hour Tracker", {}, {}};
  // The lookup types come first because titleDefRec and serviceDefRec are 1 and 4; swapping the
  // two calls would fill the Title list with services.
  AddLookupType(table, {"Hour Title", "Title", "Title:", 400, 100, {85, 39, 232, 15}, "HrTitle"});
  AddLookupType(table, {"Service", "Service", "Service:", 400, 100, {85, 39, 232, 15}, "Service"});
  auto& s = table.steps;
  // The place in this list is the field number used by the controls, searches, index keys and
  // report lines. Field 2, for example, is the date in HrDate, in the range search and in the
  // daily break.
  s.push_back({DefSpec{"Hour", Rec(hourViewRec), "hours.ico", makeDataStringUsingFields12356Function,
                       {{FIELD_TYPE_RECNUM, "Person"},
                        {FIELD_TYPE_DATE, "Date"},
                        {FIELD_TYPE_TIME, "Start Time", startTimeFieldId},
                        {FIELD_TYPE_TIME, "End Time", endTimeFieldId},
                        {FIELD_TYPE_DURATION, "Duration", durationFieldId},
                        {FIELD_TYPE_RECNUM, "Title"},
                        {FIELD_TYPE_STRING, "Description", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Client"},
                        {FIELD_TYPE_RECNUM, "Service"},
                        {FIELD_TYPE_STRING, "Priority"},
                        {FIELD_TYPE_DURATION, "Billable Time"},
                        {FIELD_TYPE_STRING, "Billing Note"},
                        {FIELD_TYPE_STRING, "Notes"}}}});
  s.push_back({HourView(personType)});

  // The contents window is a module's standard one; its other records are not.
  StandardValues v{};
  // Only the values the contents window needs are set; the rest keep their initial values, because
  // this module does not call AddStandardRecords and makes its remaining records by hand.
  v.mainType = T;
  v.contentsName = "Hour Tracker Table of Contents";
  v.bitmap = "hours.ico";
  v.search = PersonAndDateSearch(T, personType);
  // The list shows the first six; the seventh is kept.
  v.columns = {{1, "Person"}, {2, "Date"}, {3, "Time"}, {5, "Duration"}, {6, "Title"}, {8, "Client"}, {9, "Service"}};
  v.buttonX = 10;
  v.buttonYs = {200, 149, 95, 41};
  // The contents definition has no fields, as the window is there to search and list hours, not to
  // hold data of its own.
  s.push_back({DefSpec{v.contentsName, Rec(contentsViewRec), "", 0, {}}});
  s.push_back({ContentsView(v, Rec(contentsDefRec))});
  // Record 11, the folder that the "Hours" icon in the data folder opens further down through
  // dataFolderRec.
  s.push_back({FolderSpec{}});
  // The keys are given as a list here, with 0 in the single-key place that other modules' simple
  // indexes use. The three indexes take records 12, 13 and 14, and the reports rely on the last
  // two by number.
  s.push_back({IndexSpec{"HrDate", T, 0, {2}}});
  s.push_back({IndexSpec{"HrPerDte", T, 0, {1, 2}}});
  s.push_back({IndexSpec{"HrCltTtl", T, 0, {8, 6, 9}}});
  // Record 15 is the definition behind the print window, with a single unnamed integer field. Both
  // reports are started through it.
  s.push_back({DefSpec{"Hour Reports", Rec(reportsViewRec), "", 0, {{FIELD_TYPE_INT, ""}}}});
  s.push_back({HoursReportView(personType)});
  s.push_back({DailyHoursReport()});
  s.push_back({ClientHoursReport()});

  // Shared by the icons in the main folder and the jump list, so that both open the same contents
  // window.
  const FnSpec showContents{showDialogFunction, Rec(contentsDefRec), 0, 0, 0, 0, 0, 0};
  const Ref reportsDef = Rec(reportsDefRec), daily = Rec(dailyReportRec), client = Rec(clientReportRec);
  s.push_back({IconSpec{mainFolderNum, "Hour Tracker", "", 0, HoursIconNum, showContents}});
  s.push_back({IconSpec{newItemFolderNum, "Hour", "", 1, 0, {viewItemFunction, T, 0, 0, 0, 0, 0, 0}}});
  s.push_back({IconSpec{designFolderNum, "Hour", "hours.ico", 0, 0,
                        {designViewFunction, 0, 0, 0, Rec(hourViewRec), 0, 0, 0}}});
  s.push_back({IconSpec{designSearchWindowsFolderNum, "Hour Tracker Table Of Contents", "hours.ico", 0, 0,
                        {designViewFunction, 0, 0, 0, Rec(contentsViewRec), 0, 0, 0}}});
  // The design icons pass the report record in the fourth place of the function's values, where
  // the design icons for windows pass a view in the fifth.
  s.push_back({IconSpec{designReportsFolderNum, "Daily Hours Report", "report.ico", 0, 0,
                        {designReportFunction, 0, 0, daily, 0, 0, 0, 0}}});
  s.push_back({IconSpec{designReportsFolderNum, "Client Hours Report", "report.ico", 0, 0,
                        {designReportFunction, 0, 0, client, 0, 0, 0, 0}}});
  s.push_back({IconSpec{designPrintWindowsFolderNum, "Hour Tracker Print Window", "hours.ico", 0, 0,
                        {designViewFunction, 0, 0, 0, Rec(reportsViewRec), 0, 0, 0}}});
  // Both print icons open the same window through reportsDef. What tells them apart is the seventh
  // value, the report to run, and the last one names the type it runs over.
  s.push_back({IconSpec{reportsFolderNum, "Daily Hours Report", "report.ico", 0, 0,
                        {showPrintWindowFunction, reportsDef, 0, 0, 0, 0, daily, T}}});
  s.push_back({IconSpec{reportsFolderNum, "Client Hours Report", "report.ico", 0, 0,
                        {showPrintWindowFunction, reportsDef, 0, 0, 0, 0, client, T}}});
  // Opens a folder as an item: the type is FOLDER_ITEM_TYPE and the record is the folder made
  // above, not an Hour.
  s.push_back({IconSpec{dataFolderNum, "Hours", "hours.ico", 0, 0,
                        {viewItemFunction, FOLDER_ITEM_TYPE, 0, Rec(dataFolderRec), 0, 0, 0, 0}}});
  s.push_back({IconSpec{jumpListFolderNum, "Hour Tracker", "", 0, HoursIconNum, showContents}});
  return table;
}

// personType becomes Arg(0), which stands in the Hour window, the contents search and the print
// window.
int BuildHourTrackerModule(RexxGlobals* g, int32_t personType) {
  return BuildModule(g, HourTrackerTable(), {personType});
}
