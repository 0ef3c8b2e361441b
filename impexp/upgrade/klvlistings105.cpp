// The layouts that the upgrade of data before version 1.05 gives the contacts
// module's listing windows, listing reports and table of contents.
#include "klvcalnums.h"
#include "klvrebuild.h"

namespace {
// Numbers these layouts store that the shared name tables do not cover.
enum : int {
  // These values end up in the rebuilt layouts, so they are data rather than free choices:
  // changing one changes what the upgrade stores.
  phoneDisplayControlId = 37,
  addressDisplayControlId = 36,
  searchContactBusinessNameControlId = 44,
  searchContactIdControlId = 45,
  // Has the same value as DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER but belongs elsewhere: this
  // one is a control option of the search button, the other a value inside a button's function.
  DONT_RESET_FOCUS_AND_ADD_SEARCH_HANDLER = 3,
  SELECT_USES_AUTO_LOAD_AND_ADD_BROWSE_HANDLER_FOR_SELECT_AND_USE_BACKGROUND_LOADING = 25,
  DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER = 3,
  // These three fill the columns of the contents list, which take their text from a function and
  // name field 0.
  makeDataStringForIndividualFunction = 20,
  makeDataStringBusinessNameFunction = 56,
  makeDataStringDefaultPhoneFunction = 57,
  firstOrNewItemCommand = 6,
  newItemCommand = 5,
};

// Moves field to the end, where it can default to 0, while ControlSpec takes it second. Passing
// arguments in the ControlSpec order would still compile and shift the position and size.
ControlSpec Control(int type, int x, int y, int w, int h, const char* text, int field = 0) {
  return ControlSpec(type, field, x, y, w, h, text);
}
// The field searched goes into the function, not into the control's own field, which stays 0.
// Search(173, 302, 234, "Last Name:", T, 5) matches records of type T whose field 5 starts with
// the text typed.
ControlSpec Search(int x, int y, int w, const char* heading, Ref type, int field) {
  return Control(CONTROL_TYPE_SEARCH_FIELD, x, y, w, 15, heading).withAdd1(FIELD_TYPE_STRING).withFn(
      SearchFn(type, StartsWith, field));
}
// The caller chooses the options because they differ: the listing windows pass DONT_RESET_FOCUS,
// the contents window the value that adds a search handler as well.
ControlSpec AdvancedSearch(int x, int y, int w, int options) {
  return Control(CONTROL_TYPE_PUSHBUTTON, x, y, w, 26, "Ad~vanced Search")
      .withOpt(options)
      .withSpecial(advancedSearchControlId)
      .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0});
}
// The type and field say what the box stands for in the report, so they must agree with the fields
// the matching listing report shows. "Actions" passes field 0 of the action type, "Action Notes"
// its field 8.
ControlSpec PrintBox(int x, int y, int w, const char* text, Ref type, int field) {
  return Control(CONTROL_TYPE_PRINT_CHECKBOX, x, y, w, 15, text)
      .withFieldType(FIELD_TYPE_INT)
      .withPrintBox({type, field, 0, 0});
}
// "Output Device:", the printers and "Job Properties" of a listing window.
void AddOutputDevice(std::vector<ControlSpec>& c) {
  // The positions are fixed, so a window using this must leave the area below y 88 free; both
  // listing windows start their own controls at 124 or higher.
  c.push_back(Control(CONTROL_TYPE_TEXT, 44, 68, 91, 15, "Output Device:"));
  // The one control in the listing windows with a field number of its own, 1.
  c.push_back(Control(CONTROL_TYPE_COMBOBOX, 146, 16, 159, 68, "", 1)
                  .withOpt(IS_PRINTER_COMBOBOX)
                  .withSpecial(outputDeviceControlId)
                  .withFieldType(FIELD_TYPE_INT));
  c.push_back(Control(CONTROL_TYPE_PUSHBUTTON, 327, 62, 125, 25, "Job Properties")
                  .withFn({setJobPropertiesFunction, 0, 0, 0, 0, 0, 0, 0}));
}

// For a section that repeats over a list in the record, array is that list's field number; 0 means
// no such list. The section for linked actions leaves it 0 and names a record type instead.
ControlSpec Section(int x, int y, int w, int h, const char* title, int options = 0, int array = 0) {
  return Control(CONTROL_TYPE_SECTIONBOX, x, y, w, h, title).withOpt(options).withAdd1(array);
}
// Takes the field first, unlike Control. Rows with field 0 are told apart by special: name, phone,
// address and page number each pass a control id there.
ControlSpec Shown(int field, int x, int y, int w, const char* text, int options = 0, const char* heading = "",
                  int special = 0) {
  return Control(CONTROL_TYPE_DISPLAY_FIELD, x, y, w, 15, text, field)
      .withOpt(options)
      .withText2(heading)
      .withSpecial(special);
}
// The phone, address and code lists, the linked actions, the notes and the
// page number that both listing reports print after their body.
void AddListingReportTail(std::vector<ControlSpec>& c, int phonesY, int phones, int addresses, int codes,
                          const char* codesHeading, int continuationH, int note) {
  // phonesY moves the phone section but not the field in it, which stays at 273 and is 15 high, so
  // the 40 high section must start between 248 and 273. The reports pass 260 and 270; 270 + 40 =
  // 310 just meets the report body. Likewise a continuation height of 40 ends at 65 + 40 = 105,
  // where the actions section begins, so a larger one would overlap it.
  const ControlSpec tail[] = {
      Section(20, phonesY, 500, 40, "SubList", VERTICALLY_PACKED, phones),
      Shown(0, 95, 273, 300, "Phone", 0, "Phone -", phoneDisplayControlId),
      Section(20, 210, 500, 40, "SubList", VERTICALLY_PACKED, addresses),
      Shown(0, 95, 223, 300, "Address", 0, "Address -", addressDisplayControlId),
      Section(20, 160, 500, 40, "SubList", VERTICALLY_PACKED, codes),
      Shown(1, 95, 173, 300, "Code", 0, codesHeading),
      Section(20, 105, 700, 50, "SubList", VERTICALLY_PACKED).withRecType(ActionItemType),
      Shown(3, 95, 128, 64, "Date", 0, "Action:"),
      Shown(1, 250, 128, 175, "Action"),
      Shown(7, 450, 128, 235, "Summary"),
      Shown(8, 136, 110, 400, "Note", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET),
      Section(20, 65, 500, continuationH, "Report Body - Continuation", VERTICALLY_PACKED),
      Shown(note, 95, 70, 300, "Notes", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET, "Notes:"),
      Section(20, 5, 760, 57, "Page Header"),
      Shown(0, 637, 25, 56, "Page#", 0, "Page #", curPageNumberControlId),
  };
  c.insert(c.end(), std::begin(tail), std::end(tail));
}
// Opens the report body section without its fields. The caller appends those next, with y between
// 310 and 460, and the shared tail last.
std::vector<ControlSpec> ListingReportHead(const char* title) {
  return {Section(100, 470, 500, 120, "Report Header"),
          Control(CONTROL_TYPE_TEXT, 200, 510, 380, 50, title).withFont("Times New Roman Bold Italic", 24),
          Section(15, 310, 600, 150, "Report Body", VERTICALLY_PACKED)};
}
}  // namespace

// Search fields, print boxes and output device of the individuals' listing window. Its print boxes
// use the same field numbers as IndividualListingReport105, so the two change together.
Rebuild IndividualListingView105() {
  const Ref T = IndividualType, A = ActionItemType;
  std::vector<ControlSpec> c{
      Control(CONTROL_TYPE_GROUPBOX, 10, 250, 591, 96, "Search For"),
      Control(CONTROL_TYPE_BITMAP, 20, 283, 32, 32, "individ.ico"),
      Search(173, 302, 234, "Last Name:", T, 5),
      Search(500, 302, 77, "First Name:", T, 3),
      Search(173, 267, 90, "Id:", T, 1),
      AdvancedSearch(461, 262, 126, DONT_RESET_FOCUS),
      Control(CONTROL_TYPE_GROUPBOX, 35, 124, 537, 110, "Optional Fields To Print"),
      PrintBox(60, 189, 39, "Id", T, 1),
      PrintBox(60, 162, 95, "Description", T, 11),
      PrintBox(60, 136, 115, "Informal Name", T, 7),
      PrintBox(185, 189, 116, "Business Name", T, 8),
      PrintBox(185, 162, 109, "Department", T, 9),
      PrintBox(185, 136, 102, "Job Title", T, 10),
      PrintBox(330, 189, 85, "Addresses", T, 12),
      PrintBox(330, 162, 92, "Phones", T, 13),
      PrintBox(330, 136, 92, "Codes", T, 14),
      PrintBox(465, 189, 60, "Notes", T, 15),
      PrintBox(465, 162, 70, "Actions", A, 0),
      PrintBox(465, 136, 92, "Action Notes", A, 8),
  };
  AddOutputDevice(c);
  // The control list is moved into the spec, so everything has to be added before this point. The
  // last list has an entry for each of the two record types the controls use.
  return {"Contacts", ViewSpec{"Individual Listing", 620, 355, RebuiltDefinition, std::move(c)},
          {IndividualAt, ActionAt}};
}

// Has the same module and name as the listing window; the spec differs by its size, the trailing
// true and the record type it prints.
Rebuild IndividualListingReport105() {
  std::vector<ControlSpec> c = ListingReportHead("Individual Listing Report");
  // The name row shows field 0 with nameControlId, as last and first name are separate fields (5
  // and 3 in the search window). Rows go down in steps of 25 from 420 to 320; one more, at 295,
  // would fall outside the body section, which starts at 310.
  const ControlSpec body[] = {
      Shown(0, 65, 420, 361, "Name", 0, "", nameControlId).withFont("Times New Roman Bold", 10),
      Shown(1, 433, 420, 46, "Id", DONT_PRINT_IF_NOT_SET, "Id:"),
      Shown(8, 65, 395, 65, "Business Name", DONT_PRINT_IF_NOT_SET, "Business Name:"),
      Shown(9, 65, 370, 103, "Department", DONT_PRINT_IF_NOT_SET, "Department:"),
      Shown(10, 65, 345, 140, "Job Title", DONT_PRINT_IF_NOT_SET, "Job Title:"),
      Shown(11, 65, 320, 178, "Description", DONT_PRINT_IF_NOT_SET, "Description:"),
  };
  c.insert(c.end(), std::begin(body), std::end(body));
  // Phones 13, addresses 12, codes 14 and notes 15, the numbers behind the print boxes of the
  // listing window. Phones come before addresses in the arguments although their field number is
  // higher.
  AddListingReportTail(c, 260, 13, 12, 14, "Code:", 35, 15);
  return {"Contacts", ViewSpec{"Individual Listing", 800, 610, 0, std::move(c), true, IndividualType},
          {IndividualAt, ActionAt}};
}

// The same plan as the individuals' window, with the numbers of the business type: 4 addresses, 5
// phones, 6 codes and 7 notes. Both action boxes still refer to the action type.
Rebuild BusinessListingView105() {
  const Ref B = BusinessType, A = ActionItemType;
  std::vector<ControlSpec> c{
      Control(CONTROL_TYPE_GROUPBOX, 9, 275, 591, 58, "Search For"),
      Control(CONTROL_TYPE_BITMAP, 14, 283, 32, 32, "business.ico"),
      Search(173, 291, 155, "Business Name:", B, 2),
      Search(363, 291, 80, "Id:", B, 1),
      AdvancedSearch(461, 287, 126, DONT_RESET_FOCUS),
      Control(CONTROL_TYPE_GROUPBOX, 40, 149, 520, 110, "Optional Fields To Print"),
      PrintBox(60, 214, 39, "Id", B, 1),
      PrintBox(60, 187, 95, "Description", B, 3),
      PrintBox(180, 214, 85, "Addresses", B, 4),
      PrintBox(180, 187, 70, "Phones", B, 5),
      PrintBox(330, 214, 70, "Codes", B, 6),
      PrintBox(330, 187, 70, "Notes", B, 7),
      PrintBox(460, 214, 70, "Actions", A, 0),
      PrintBox(460, 187, 92, "Action Notes", A, 8),
  };
  AddOutputDevice(c);
  return {"Contacts", ViewSpec{"Business Listing", 620, 355, RebuiltDefinition, std::move(c)},
          {BusinessAt, ActionAt}};
}

// Shares head and tail with the individuals' report and differs in the body and the field numbers.
Rebuild BusinessListingReport105() {
  std::vector<ControlSpec> c = ListingReportHead("Business Listing Report");
  // A business keeps its name in one field, 2, so no special control id is needed here.
  c.push_back(Shown(2, 65, 420, 361, "Name").withFont("Times New Roman Bold", 10));
  c.push_back(Shown(1, 433, 420, 46, "Id", DONT_PRINT_IF_NOT_SET, "Id:"));
  c.push_back(Shown(3, 65, 320, 178, "Description", DONT_PRINT_IF_NOT_SET, "Description:"));
  // The phone section starts at 270 and the continuation is 40 high, each as far as the
  // neighbouring section allows.
  AddListingReportTail(c, 270, 5, 4, 6, "Codes:", 40, 7);
  return {"Contacts", ViewSpec{"Business Listing", 800, 610, 0, std::move(c), true, BusinessType},
          {BusinessAt, ActionAt}};
}

// The contacts table of contents: a search area, a column of buttons and the list itself.
// Individuals and businesses share the window, so some searches cover two record types at once.
Rebuild ContactsContentsView105() {
  const Ref T = IndividualType, B = BusinessType;
  // The second and seventh values are a type and its field, the fourth and eighth a second such
  // pair. "Business" thus searches field 8 of individuals and field 2 of businesses, "Id" field 1
  // of both; the two names leave the second pair 0, as they concern individuals alone.
  const FnSpec lastName{0, T, StartsWith, 0, 0, 0, 5, 0}, business{0, T, StartsWith, B, 0, 0, 8, 2},
      first{0, T, StartsWith, 0, 0, 0, 3, 0}, id{0, T, StartsWith, B, 0, 0, 1, 1};
  // Used in place of Search, which builds its function for a single type and sets neither an
  // option nor a control id.
  auto search = [](int x, int y, int w, const char* heading, int special, FnSpec fn) {
    return Control(CONTROL_TYPE_SEARCH_FIELD, x, y, w, 15, heading)
        .withOpt(1)
        .withAdd1(FIELD_TYPE_STRING)
        .withSpecial(special)
        .withFn(fn);
  };
  // Buttons share one column, 40 high; the y values passed are 41 or 42 apart, which keeps them
  // from overlapping.
  auto button = [](int y, const char* bitmap, int mnemonic, FnSpec fn) {
    return Control(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 6, y, 150, 40, bitmap).withAdd2(mnemonic).withFn(fn);
  };
  // Goes into the sixth value of the view and browse buttons; the find and reports buttons pass 0
  // there.
  const int add = DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER;
  // The reports button has no bitmap name: it passes IDB_ReportsEntry through withAdd1 together
  // with OPTIONSFLAG1. The list covers y 10 to 10 + 262 = 272, and its heading starts at 273.
  std::vector<ControlSpec> c{
      Control(CONTROL_TYPE_GROUPBOX, 10, 290, 595, 63, "Search For"),
      Control(CONTROL_TYPE_BITMAP, 20, 300, 32, 32, "contacts.ico"),
      search(142, 322, 192, "Last Name:", 0, lastName),
      search(142, 299, 192, "Business:", searchContactBusinessNameControlId, business),
      search(383, 322, 83, "First:", 0, first),
      search(383, 299, 83, "Id:", searchContactIdControlId, id),
      AdvancedSearch(475, 304, 122, DONT_RESET_FOCUS_AND_ADD_SEARCH_HANDLER),
      button(249, "addind.bmp", 'A', {viewItemFunction, T, newItemCommand, 0, 0, add, 0, 0}),
      button(207, "browind.bmp", 'B', {browseItemsFunction, T, firstOrNewItemCommand, 0, 0, add, 0, 0}),
      button(165, "findind.bmp", 'F', {findItemFromTemplateFunction, T, newItemCommand, 0, 0, 0, 0, 0}),
      button(124, "addbus.bmp", 'A', {viewItemFunction, B, newItemCommand, 0, 0, add, 0, 0}),
      button(83, "browbus.bmp", 'B', {browseItemsFunction, B, firstOrNewItemCommand, 0, 0, add, 0, 0}),
      button(42, "findbus.bmp", 'F', {findItemFromTemplateFunction, B, newItemCommand, 0, 0, 0, 0, 0}),
      button(1, "", 'R', {showReportsFolderFunction, 0, 0, 0, 0, 0, 0, 0})
          .withOpt(OPTIONSFLAG1)
          .withAdd1(IDB_ReportsEntry),
      Control(CONTROL_TYPE_TEXT, 169, 273, 434, 15, "Table of Contents:").withSpecial(loadingInfoControlId),
      Control(CONTROL_TYPE_ITEM_SELECTLIST, 170, 10, 434, 262, "")
          .withOpt(SELECT_USES_AUTO_LOAD_AND_ADD_BROWSE_HANDLER_FOR_SELECT_AND_USE_BACKGROUND_LOADING)
          .withAdd1(T)
          .withSpecial(contentsListControlId)
          .withColumns({{0, "Name", makeDataStringForIndividualFunction},
                        {0, "Business", makeDataStringBusinessNameFunction},
                        {0, "Phone", makeDataStringDefaultPhoneFunction}}),
  };
  return {"Contacts", ViewSpec{"Contacts Contents", 620, 355, RebuiltDefinition, std::move(c)},
          {IndividualAt, BusinessAt}};
}
