// The layouts that the upgrade of data before version 1.06 gives the action
// listing's print window and report.
#include "klvcalnums.h"
#include "klvrebuild.h"

namespace {
// The ControlSpec constructor takes the field second. Here it comes last and defaults to 0, so the
// many controls tied to no field can leave it out.
ControlSpec Control(int type, int x, int y, int w, int h, const char* text, int field = 0) {
  return ControlSpec(type, field, x, y, w, h, text);
}
// ActionItemType is a position in the found list, not a record number, so a layout can be put
// together before any type is looked up. RebuildRecord puts the real numbers into the run.
FnSpec Condition(int comparison, int field) { return SearchFn(ActionItemType, comparison, field); }
// A print check box over a computed field of individuals and businesses.
ControlSpec ContactLine(int x, int y, int w, const char* text, int field) {
  // One box names both types, so ticking Work Phone covers individuals and businesses alike. This
  // relies on the computed field having the same number in both.
  return Control(CONTROL_TYPE_PRINT_CHECKBOX, x, y, w, 15, text).withPrintBox({IndividualType, field, 0, BusinessType});
}

// Left edge and width are fixed, so the body sections line up. A record type ties the section to
// linked records of that type; the default 0 names none, as for the sections that print the
// action's own fields.
ControlSpec Section(int y, int h, const char* title, Ref recordType = 0) {
  return Control(CONTROL_TYPE_SECTIONBOX, 28, y, 611, h, title).withOpt(VERTICALLY_PACKED).withRecType(recordType);
}
ControlSpec Shown(int field, int x, int y, int w, const char* text, int options, const char* heading) {
  return Control(CONTROL_TYPE_DISPLAY_FIELD, x, y, w, 15, text, field).withOpt(options).withText2(heading);
}
// The name or business name, then the optional phone, address and code lines
// of the first linked individual or business, from y down.
void AddContactLines(std::vector<ControlSpec>& c, int y) {
  // These ten field numbers are the ones behind the ContactLine check boxes of
  // ActionListingView106. Change them in both places, or a box no longer stands for a printed
  // line.
  const struct {
    int field;
    const char* text;
    const char* heading;
  } lines[] = {{-50, "Default Phone", "Phone -"},   {-51, "Work Phone", "Phone -"},
               {-52, "Home Phone", "Phone -"},      {-53, "Fax-Work Phone", ""},
               {-54, "Fax-Home Phone", ""},         {-62, "Default Address", "Address -"},
               {-63, "Work Address", "Address -"},  {-64, "Home Address", "Address -"},
               {-65, "EMail Address", ""},          {-70, "Code List", "Codes:"}};
  for (const auto& l : lines) {
    c.push_back(Shown(l.field, 75, y, 295, l.text, DONT_PRINT_IF_NOT_SET, l.heading));
    // y grows upward, so the next line down is a smaller y. Ten lines from 605 end at 605 - 9 * 20
    // = 425, just above the bottom of the individual section at 420; an eleventh would land at
    // 405, outside it.
    y -= 20;
  }
}
}  // namespace

// RebuiltDefinition stands for argument 0, which RebuildRecord fills with the definition the
// stored view shows. It refuses a view without one, so this layout has to go over an existing
// view, not in as a new record.
Rebuild ActionListingView106(const char* name) {
  // The conditions use the action's field numbers, which the report below labels: 1 Action, 2
  // Done, 3 Date, 6 User. Both date fields test field 3, one with GreaterOrEqual and one with
  // LessOrEqual, so the same start and end date still finds that day. Incomplete Only tests Done
  // and so carries the negate option.
  std::vector<ControlSpec> c{
      Control(CONTROL_TYPE_GROUPBOX, 9, 235, 576, 93, "Search For"),
      Control(CONTROL_TYPE_BITMAP, 14, 240, 32, 32, "todo.ico"),
      Control(CONTROL_TYPE_TEXT, 28, 290, 44, 16, "Action:"),
      Control(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 75, 208, 145, 100, "")
          .withAdd1(ActionTypeType)
          .withFn(Condition(Equal, 1)),
      Control(CONTROL_TYPE_SEARCH_CHECKBOX, 75, 248, 125, 15, "Incomplete Only")
          .withOpt(CONTROL_OPTIONS_NEGATE)
          .withAdd1(1)
          .withAdd2(3)
          .withFn(Condition(Equal, 2)),
      Control(CONTROL_TYPE_SEARCH_FIELD, 324, 290, 74, 15, "Start Date:")
          .withOpt(2)
          .withAdd1(FIELD_TYPE_DATE)
          .withFn(Condition(GreaterOrEqual, 3)),
      Control(CONTROL_TYPE_SEARCH_FIELD, 324, 252, 73, 15, "End Date:")
          .withOpt(2)
          .withAdd1(FIELD_TYPE_DATE)
          .withFn(Condition(LessOrEqual, 3)),
      Control(CONTROL_TYPE_TEXT, 410, 290, 34, 15, "User:"),
      Control(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 450, 208, 125, 100, "")
          .withAdd1(PersonType)
          .withFn(Condition(Equal, 6)),
      Control(CONTROL_TYPE_PUSHBUTTON, 442, 249, 126, 26, "Ad~vanced Search")
          .withOpt(DONT_RESET_FOCUS)
          .withSpecial(advancedSearchControlId)
          .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}),
      Control(CONTROL_TYPE_GROUPBOX, 24, 67, 538, 165, "Optional Fields To Print"),
      Control(CONTROL_TYPE_PRINT_CHECKBOX, 87, 174, 75, 15, "Note").withPrintBox({ActionItemType, 8, 0, 0}),
      Control(CONTROL_TYPE_GROUPBOX, 227, 73, 316, 146, "For Related Individuals and Businesses"),
      ContactLine(250, 175, 110, "Default Phone", -50),
      ContactLine(250, 151, 110, "Work Phone", -51),
      ContactLine(250, 126, 110, "Home Phone", -52),
      ContactLine(250, 102, 110, "Fax - Work", -53),
      ContactLine(250, 79, 110, "Fax - Home", -54),
      ContactLine(406, 175, 120, "Default Address", -62),
      ContactLine(406, 152, 120, "Work Address", -63),
      ContactLine(406, 126, 120, "Home Address", -64),
      ContactLine(406, 102, 120, "EMail Address", -65),
      ContactLine(406, 79, 120, "Code List", -70),
      Control(CONTROL_TYPE_TEXT, 44, 43, 91, 15, "Output Device:"),
      Control(CONTROL_TYPE_COMBOBOX, 146, 6, 159, 53, "", 1)
          .withOpt(IS_PRINTER_COMBOBOX)
          .withSpecial(outputDeviceControlId)
          .withFieldType(FIELD_TYPE_INT),
      Control(CONTROL_TYPE_PUSHBUTTON, 327, 37, 125, 25, "Job Properties")
          .withFn({setJobPropertiesFunction, 0, 0, 0, 0, 0, 0, 0}),
  };
  // Action Type and Person are needed for the two combo boxes. Each type a control names must be
  // listed here, since RebuildRecord checks only these positions before it stores the layout.
  return {"To Do", ViewSpec{name, 620, 350, RebuiltDefinition, std::move(c)},
          {IndividualAt, BusinessAt, ActionAt, ActionTypeAt, PersonAt}};
}

// Unlike the view, the report names its record type itself and shows no stored definition, so
// RebuildRecord can also store it as a new record when given number 0.
Rebuild ActionListingReport106(const char* name) {
  // The sections are stacked from the top down without overlap: 790 to 910, 690 to 760, 420 to
  // 680, 170 to 410, 114 to 163 and 33 to 90. Making one taller means moving those below it and
  // the fields inside them.
  std::vector<ControlSpec> c{
      Control(CONTROL_TYPE_SECTIONBOX, 100, 790, 500, 120, "Report Header"),
      Control(CONTROL_TYPE_TEXT, 200, 830, 380, 50, "To Do Listing Report").withFont("Times New Roman Bold Italic", 24),
      Section(690, 70, "Report Body"),
      Shown(3, 47, 720, 64, "Date", DONT_PRINT_IF_NOT_SET, "Date:"),
      Shown(4, 181, 720, 64, "Time", DONT_PRINT_IF_NOT_SET, "Time:"),
      Shown(5, 302, 720, 64, "Frequency", DONT_PRINT_IF_NOT_SET, "Freq:"),
      Shown(2, 415, 720, 33, "Done", DONT_PRINT_IF_NOT_SET, "Done:"),
      Shown(6, 501, 720, 72, "User", DONT_PRINT_IF_NOT_SET, "For:"),
      Shown(1, 75, 695, 175, "Action", 0, "Action:"),
      Shown(7, 303, 695, 235, "Summary", DONT_PRINT_IF_NOT_SET, "Summary:"),
      Section(420, 260, "Report Body - Continuation (printed if a linked Individual exists)", IndividualType),
      Shown(0, 75, 645, 295, "Name", 0, "").withSpecial(nameControlId),
      Shown(8, 75, 625, 298, "Business Name", DONT_PRINT_IF_NOT_SET, "Business Name:"),
  };
  AddContactLines(c, 605);
  // This section is 20 lower in height than the individual one because it has one line fewer: the
  // individual has both a name and a business name.
  c.push_back(Section(170, 240, "Report Body - Continuation (printed if a linked business exists)", BusinessType));
  // Field numbers belong to the section's record type: 2 is the business name here but Done in the
  // report body, and 8 is an individual's business name but the action's note.
  c.push_back(Shown(2, 75, 375, 295, "Business Name", DONT_PRINT_IF_NOT_SET, ""));
  AddContactLines(c, 355);
  c.push_back(Section(114, 49, "Report Body - Continuation"));
  c.push_back(Shown(8, 75, 127, 400, "Note", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET, "Note:"));
  c.push_back(Control(CONTROL_TYPE_SECTIONBOX, 20, 33, 760, 57, "Page Header"));
  c.push_back(Control(CONTROL_TYPE_DISPLAY_FIELD, 637, 53, 56, 15, "Page#").withSpecial(curPageNumberControlId));
  // Person is not needed although the user is printed, because field 6 is read from the action and
  // no control names the person type.
  return {"To Do", ViewSpec{name, 800, 940, 0, std::move(c), true, ActionItemType},
          {IndividualAt, BusinessAt, ActionAt}};
}
