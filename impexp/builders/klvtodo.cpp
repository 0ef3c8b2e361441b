// The To Do module: dated actions of a kind, for a user, linked to the
// individuals and businesses they concern and, through Event Details, put on
// the calendar.
#include "klvactionviews.h"
#include "klvcalnums.h"
#include "klvmodules.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"
#include "klvstdmodule.h"

namespace {
// Looked-up types, by their place in the table's look-ups.
const Ref individualType = Found(0), businessType = Found(1), eventDetailsType = Found(2);
// Second of the arguments that BuildToDoModule gives PlanModule, counted from 0: the person type's
// number. The first, the expected action type, is not used by the table and serves only the check
// made afterwards.
const Ref personType = Arg(1);
// Position of the Action definition, used both as a reference and as an index into the planned
// numbers. The action type's definition, view and quick list take 1 to 3; the optional event list
// comes later, so this number holds with or without it. Another record placed ahead of it would
// mean changing the value.
enum : int { actionDefRec = 4 };

// Items vanish from the print when their field is not set, unless the caller passes another
// option. The label is printed ahead of the value, and an empty one leaves the value alone.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* label = "",
                  int opt = DONT_PRINT_IF_NOT_SET) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(label);
}

// The computed contact fields a linked individual or business prints, from
// the top line at y down.
void ContactLines(std::vector<ControlSpec>& c, int y) {
  // The numbers are the same ones the print window's check boxes use, which is how a box there
  // governs a line here. A line added or renumbered in one table needs the same change in the
  // other.
  const struct {
    int field;
    const char* name;
    const char* label;
  } lines[] = {{-50, "Default Phone", "Phone -"}, {-51, "Work Phone", "Phone -"},   {-52, "Home Phone", "Phone -"},
               {-53, "Fax-Work Phone", ""},       {-54, "Fax-Home Phone", ""},     {-62, "Default Address", "Address -"},
               {-63, "Work Address", "Address -"}, {-64, "Home Address", "Address -"}, {-65, "EMail Address", ""},
               {-70, "Code List", "Codes:"}};
  for (const auto& l : lines) {
    c.push_back(Shown(l.field, 75, y, 295, l.name, l.label));
    y -= 20;
  }
}

// The search part of the contents window (contents) or of the print window,
// which stands 20 lower and searches only when it prints.
std::vector<ControlSpec> SearchPart(Ref action, Ref actionTypes, bool contents) {
  // The lowered group box starts at 235, just clear of the optional fields, whose box ends at 67 +
  // 165 = 232. A larger drop would make the two overlap.
  const int drop = contents ? 0 : 20, listOpt = contents ? 1 : 0;
  // The conditions test the Action fields by number: 1 for the type, 2 for completion, 3 for the
  // date and 6 for the user. The two date fields bound the same field from below and above, with
  // the given days included. The check box is negated, because it asks for actions whose completed
  // field is not set.
  return {
      ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 9, 255 - drop, 576, 93, "Search For"),
      ControlSpec(CONTROL_TYPE_BITMAP, 0, 14, 260 - drop, 32, 32, "todo.ico"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 28, 310 - drop, 44, 16, "Action:"),
      ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 75, 228 - drop, contents ? 150 : 145, 100)
          .withOpt(listOpt)
          .withAdd1(actionTypes)
          .withFn(SearchFn(action, Equal, 1)),
      ControlSpec(CONTROL_TYPE_SEARCH_CHECKBOX, 0, 75, 268 - drop, 125, 15, "Incomplete Only")
          .withOpt(CONTROL_OPTIONS_NEGATE)
          .withAdd1(OPTIONSFLAG1)
          .withAdd2(3)
          .withFn(SearchFn(action, Equal, 2)),
      ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 324, 310 - drop, 74, 15, "Start Date:")
          .withOpt(2)
          .withAdd1(FIELD_TYPE_DATE)
          .withFn(SearchFn(action, GreaterOrEqual, 3)),
      ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 324, 272 - drop, 73, 15, "End Date:")
          .withOpt(2)
          .withAdd1(FIELD_TYPE_DATE)
          .withFn(SearchFn(action, LessOrEqual, 3)),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 410, 310 - drop, 34, 15, "User:"),
      ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 450, 228 - drop, contents ? 120 : 125, 100)
          .withOpt(listOpt)
          .withAdd1(personType)
          .withFn(SearchFn(action, Equal, 6)),
      ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 442, 269 - drop, 126, 26, "Ad~vanced Search")
          .withOpt(contents ? 3 : DONT_RESET_FOCUS)
          .withSpecial(advancedSearchControlId)
          .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}),
  };
}

// Shares its name with the function in klvstdmodule.h, but the arguments differ, so a call with
// three references picks this one. The module lays out its own windows and does not go through
// AddStandardRecords.
ViewSpec ContentsView(Ref action, Ref actionTypes, Ref contentsDef) {
  std::vector<ControlSpec> c = SearchPart(action, actionTypes, true);
  // The heights are listed because the gaps are uneven, 51 and then 54 twice. The functions match
  // those of the standard contents window, with the Action definition as their type.
  const struct {
    int y, bitmap, key;
    FnSpec fn;
  } buttons[] = {
      {174, IDB_AddEntry, 'A', {viewItemFunction, action, newItem, 0, 0, 7, 0, 0}},
      {123, IDB_BrowseEntries, 'B', {browseItemsFunction, action, firstOrNewItem, 0, 0, 3, 0, 0}},
      {69, IDB_FindEntry, 'F', {findItemFromTemplateFunction, action, newItem, 0, 0, 0, 0, 0}},
      {15, IDB_ReportsEntry, 'R', {showReportsFolderFunction, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& b : buttons)
    c.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, 10, b.y, 150, 45)
                    .withOpt(b.bitmap == IDB_ReportsEntry ? 1 : 0)
                    .withAdd1(b.bitmap)
                    .withAdd2(b.key)
                    .withFn(b.fn));
  c.push_back(ControlSpec(CONTROL_TYPE_TEXT, 0, 165, 229, 420, 15, "Table of Contents:").withSpecial(loadingInfoControlId));
  // The columns are Action field numbers with their headings. Type and User are record-number
  // fields, referring to an action type and a person.
  c.push_back(ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 165, 10, 420, 214)
                  .withOpt(25)
                  .withAdd1(action)
                  .withSpecial(contentsListControlId)
                  .withColumns({{1, "Type"}, {3, "Date"}, {6, "User"}, {7, "Summary"}}));
  return {"To Do Table of Contents", 620, 350, contentsDef, std::move(c)};
}

// The listing definition passed in must have an integer as field 1, since the output-device combo
// box below is bound to it.
ViewSpec PrintWindow(Ref action, Ref actionTypes, Ref listingDef) {
  std::vector<ControlSpec> c = SearchPart(action, actionTypes, false);
  c.push_back(ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 24, 67, 538, 165, "Optional Fields To Print"));
  // Governs field 8 of the action itself. The last value is 0 because no second type is involved,
  // unlike the contact boxes below.
  c.push_back(ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 87, 174, 75, 15, "Note").withPrintBox({action, 8, 0, 0}));
  c.push_back(ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 227, 73, 316, 146, "For Related Individuals and Businesses"));
  // One box governs the field in both the individual's and the business's part.
  const struct {
    int x, y, w, field;
    const char* text;
  } boxes[] = {{250, 175, 107, -50, "Default Phone"}, {250, 151, 97, -51, "Work Phone"},
               {250, 126, 97, -52, "Home Phone"},     {250, 102, 95, -53, "Fax - Work"},
               {250, 79, 95, -54, "Fax - Home"},      {406, 175, 120, -62, "Default Address"},
               {406, 152, 113, -63, "Work Address"},  {406, 126, 105, -64, "Home Address"},
               {406, 102, 105, -65, "EMail Address"}, {406, 79, 105, -70, "Code List"}};
  // The first value names the individual's type and the fourth the business's, so one choice
  // covers the same field number in both.
  for (const auto& b : boxes)
    c.push_back(ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, b.x, b.y, b.w, 15, b.text)
                    .withPrintBox({individualType, b.field, 0, businessType}));
  // No single drop passed to OutputDeviceControls would give this layout: the label and the button
  // stand 25 lower than usual, but the combo box only 10, being 53 high instead of 68. Its top
  // still comes down by 25, from 84 to 59, which keeps the row below the group box at 67.
  c.push_back(ControlSpec(CONTROL_TYPE_TEXT, 0, 44, 43, 91, 15, "Output Device:"));
  c.push_back(ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 146, 6, 159, 53)
                  .withOpt(IS_PRINTER_COMBOBOX)
                  .withSpecial(outputDeviceControlId)
                  .withFieldType(FIELD_TYPE_INT));
  c.push_back(ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 327, 37, 125, 25, "Job Properties")
                  .withFn({setJobPropertiesFunction, 0, 0, 0, 0, 0, 0, 0}));
  return {"To Do Listing", 620, 350, listingDef, std::move(c)};
}
}  // namespace

ViewSpec ToDoListingReport(Ref action, Ref individual, Ref business) {
  // The sections are stacked downwards: header 790 to 910, body 690 to 760, individual 420 to 680,
  // business 170 to 410, note 114 to 163 and page header 33 to 90. Field numbers are read against
  // the type of the band they stand in. So 2 is the completed flag in the body but the name in the
  // business band, and 8 is a business name for an individual but the note for an action.
  std::vector<ControlSpec> c{
      ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 100, 790, 500, 120, "Report Header"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 200, 830, 380, 50, "To Do Listing Report")
          .withFont("Times New Roman Bold Italic", 24),
      Band(28, 690, 611, 70, "Report Body"),
      Shown(3, 47, 720, 64, "Date", "Date:"),
      Shown(4, 181, 720, 64, "Time", "Time:"),
      Shown(6, 302, 720, 72, "User", "For:"),
      Shown(2, 465, 720, 70, "Completed"),
      // Printed even without a type.
      Shown(1, 75, 695, 175, "Action", "Action:", 0),
      Shown(7, 303, 695, 235, "Summary", "Summary:"),
      Band(28, 420, 611, 260, "Report Body - Continuation (printed if a linked Individual exists)", individual),
      ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 0, 75, 645, 295, 15, "Name").withSpecial(nameControlId),
      Shown(8, 75, 625, 298, "Business Name", "Business Name:"),
  };
  ContactLines(c, 605);
  c.push_back(Band(28, 170, 611, 240, "Report Body - Continuation (printed if a linked business exists)", business));
  c.push_back(Shown(2, 75, 375, 295, "Business Name"));
  ContactLines(c, 355);
  // Named without a type, so it goes back from the linked businesses to the action, whose note is
  // printed last.
  c.push_back(Band(28, 114, 611, 49, "Report Body - Continuation"));
  c.push_back(Shown(8, 75, 127, 400, "Note", "Note:", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET));
  c.push_back(ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 20, 33, 760, 57, "Page Header"));
  // The page number alone, without "Page #" before it.
  c.push_back(ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 0, 637, 53, 56, 15, "Page#").withSpecial(curPageNumberControlId));
  // Belongs to no definition, hence the 0, and names the Action type as the one it reports on.
  return {"To Do Listing", 800, 940, 0, std::move(c), true, action};
}

ModuleTable ToDoTable(bool eventDetails) {
  // Shift for the records that follow the optional event list. With it the action view is record 6
  // and the report 13; without it they are 5 and 12. In the second case eventList has the same
  // number as the action view, so it may be used only where eventDetails is set.
  const int e = eventDetails ? 1 : 0;
  // The module's own records name the Action definition by the number it gets.
  const Ref actionTypes = Rec(1), action = Rec(actionDefRec), eventList = Rec(5), actionView = Rec(5 + e),
            contentsDef = Rec(6 + e), contentsView = Rec(7 + e), dataFolder = Rec(8 + e), listingDef = Rec(10 + e),
            printWindow = Rec(11 + e), report = Rec(12 + e);
  // The order of these names is what Found(0), Found(1) and Found(2) count, so a new look-up
  // belongs at the end.
  ModuleTable t{"To Do", {"Individual", "Business", "Event Details"}, {}};
  auto& s = t.steps;
  s.push_back({DefSpec{"Action Type", Rec(2), "", 0,
                       {{FIELD_TYPE_STRING, "Action", iconTextFieldId}, {FIELD_TYPE_STRING, "Note"}}}});
  s.push_back({ViewSpec{"Action Type", 400, 115, actionTypes,
                        {ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, 100, 50, 150, 15, "Action:")
                             .withFieldType(FIELD_TYPE_STRING)
                             .withFieldSpecial(iconTextFieldId),
                         ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 100, 20, 250, 15, "Note:")
                             .withFieldType(FIELD_TYPE_STRING),
                         // Checked while the stored "inactive" flag is clear.
                         ControlSpec(CONTROL_TYPE_CHECKBOX, RECORD_FLAGS_FIELD, 265, 77, 100, 15, "Active")
                             .withOpt(CONTROL_OPTIONS_NEGATE)
                             .withAdd1(RECFLAG_INACTIVE)}}});
  // Nothing refers to this quick list by number, yet it holds position 3 and so keeps the Action
  // definition at 4.
  s.push_back({IndexSpec{"Action", actionTypes, 1, {}}});
  // The order of the fields is relied on by the searches, the list columns, the index, the print
  // box and the report, which name them by place from 1 to 8. Inserting one in the middle would
  // shift those numbers, while appending leaves them valid.
  s.push_back({DefSpec{"Action", actionView, "todo.ico", makeDataStringForActionFunction,
                       {{FIELD_TYPE_RECNUM, "Type", typeFieldId},
                        {FIELD_TYPE_INT, "Completed", completedFieldId, FIELDINFO_OPTIONS_UINT8},
                        {FIELD_TYPE_DATE, "Date", dateFieldId},
                        {FIELD_TYPE_TIME, "Time", timeFieldId},
                        {FIELD_TYPE_INT, "Frequency", 0, FIELDINFO_OPTIONS_UINT8},
                        {FIELD_TYPE_RECNUM, "User", personFieldId},
                        {FIELD_TYPE_STRING, "Summary", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Note", noteFieldId}}}});
  // Takes position 5 when present, which is what the shift e allows for in the records after it.
  if (eventDetails) s.push_back({EventDetailsListView("Action Event Details List", action, eventDetailsType)});
  // The flag goes along with the references because eventList stands for a list only when it is
  // set.
  s.push_back({ActionView({action, actionTypes, personType, individualType, businessType, eventDetailsType, eventList},
                          eventDetails)});
  s.push_back({DefSpec{"To Do Table of Contents", contentsView, "", 0, {}}});
  s.push_back({ContentsView(action, actionTypes, contentsDef)});
  s.push_back({FolderSpec{}});
  // Position 9 + e, keyed on field 6, the user. It has no reference above, but the listing
  // definition and what follows count on its place.
  s.push_back({IndexSpec{"ActnUsr", action, 0, {6}}});
  // One unnamed integer, the field behind the output-device choice in the print window.
  s.push_back({DefSpec{"To Do Listing", printWindow, "", 0, {{FIELD_TYPE_INT, ""}}}});
  s.push_back({PrintWindow(action, actionTypes, listingDef)});
  s.push_back({ToDoListingReport(action, individualType, businessType)});

  const FnSpec showContents{showDialogFunction, contentsDef, 0, 0, 0, 0, 0, 0};
  // Appends to the same steps as the records, through the captured reference. The calls come after
  // the last record, and the functions they carry refer back to records by the positions set at
  // the top.
  auto icon = [&](int folder, const char* text, const char* file, int bits, int num, FnSpec fn) {
    s.push_back({IconSpec{folder, text, file, bits, num, fn}});
  };
  icon(mainFolderNum, "To Do", "", 0, ToDoIconNum, showContents);
  icon(newItemFolderNum, "Action", "", 1, 0, {viewItemFunction, action, 0, 0, 0, 0, 0, 0});
  icon(newItemSubItemsFolderNum, "Action Type", "", 1, 0, {viewItemFunction, actionTypes, 0, 0, 0, 0, 0, 0});
  icon(designFolderNum, "Action", "todo.ico", 0, 0, {designViewFunction, 0, 0, 0, actionView, 0, 0, 0});
  icon(designSearchWindowsFolderNum, "To Do Table of Contents", "todo.ico", 0, 0,
       {designViewFunction, 0, 0, 0, contentsView, 0, 0, 0});
  icon(designSubItemsFolderNum, "Action Type", "", 0, 0, {designViewFunction, 0, 0, 0, Rec(2), 0, 0, 0});
  // Without this test the icon would open the action view under the name of the event list, since
  // both then have number 5.
  if (eventDetails)
    icon(designSubItemsFolderNum, "Action Event Details List", "todo.ico", 0, 0,
         {designViewFunction, 0, 0, 0, eventList, 0, 0, 0});
  // Opens the layout of the report for design. The icon of the same text in the reports folder
  // further down opens the print window instead, giving it the report and the type to list.
  icon(designReportsFolderNum, "To Do Listing Report", "report.ico", 0, 0,
       {designReportFunction, 0, 0, report, 0, 0, 0, 0});
  icon(designPrintWindowsFolderNum, "To Do Print Window", "todo.ico", 0, 0,
       {designViewFunction, 0, 0, 0, printWindow, 0, 0, 0});
  icon(reportsFolderNum, "To Do Listing Report", "report.ico", 0, 0,
       {showPrintWindowFunction, listingDef, 0, 0, 0, 0, report, action});
  icon(dataFolderNum, "Actions", "todo.ico", 0, 0, {viewItemFunction, FOLDER_ITEM_TYPE, 0, dataFolder, 0, 0, 0, 0});
  icon(jumpListFolderNum, "To Do", "", 0, ToDoIconNum, showContents);
  return t;
}

// Works in three stages: lay out the table, plan it to learn the numbers its records will get,
// then play it. actionType is the caller's forecast of the Action definition's number, and the
// plan makes it possible to compare the two before anything is played.
int BuildToDoModule(RexxGlobals* g, int32_t actionType, int32_t personTypeNum) {
  // Has to be known before the table is made, because a missing Event Details type removes a
  // record and moves the later ones. A result of 0 means it was not found.
  const bool eventDetails = FindRecNum(g, "Event Details", 1, 3) != 0;
  const ModuleTable table = ToDoTable(eventDetails);
  const ModuleRun run = PlanModule(g, table, {actionType, personTypeNum});
  // The planned numbers are indexed by the same position as Rec, so entry 4 is the Action
  // definition.
  const int32_t own = run.numbers[actionDefRec];
  // Records that named the number passed in would name another record than
  // the definition they belong to: the module keeps its own numbers, and its
  // caller learns that its forecast went wrong.
  const bool mismatch = actionType != own && !TakenIndexName(table, run);
  // With a forecast of 120 and a planned 123 the text reads "ActionType should be defined as #123
  // but is defined as #120". When TakenIndexName answers true, a difference is passed over without
  // a message.
  if (mismatch)
    DisplayMessage(g, KLVString("ActionType should be defined as #") + IString(own) + " but is defined as #" +
                       IString(actionType),
                   "");
  // Runs even after a mismatch, so RC_FAILED does not mean that nothing was built. In that case
  // the code returned by PlayModule is dropped in favour of the failure.
  const int rc = PlayModule(table, run);
  return mismatch ? RC_FAILED : rc;
}
