// The Expenses module: who spent what, when, for which client.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// By default a line is left out when its field is not set, so an expense without a voucher does
// not print a bare "Voucher #:". The long description passes its own option, which adds several
// lines to the same rule.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading,
                  int opt = DONT_PRINT_IF_NOT_SET) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}
}  // namespace

// The first two records are made here, the definition and its window, and AddStandardRecords
// appends the rest from the values in v. The references Rec(1) and Rec(2) hold only while those
// two steps come first.
ModuleTable ExpensesTable() {
  const Ref T = Rec(1), personType = Arg(0);
  ModuleTable table{"Expenses", {}, {}};
  // A field's place in this list is its number, counted from 1, and it is repeated in the window's
  // controls, the columns, the print box and the report lines. Inserting a field in the middle
  // means renumbering them all, and the digits in the data string function's name, 1, 2, 3, 6 and
  // 8, are the same fields that the columns use.
  table.steps.push_back({DefSpec{"Expense", Rec(2), "expense.ico", makeDataStringUsingFields12368Function,
                                 {{FIELD_TYPE_RECNUM, "Person"},
                                  {FIELD_TYPE_DATE, "Date"},
                                  {FIELD_TYPE_STRING, "Client", iconTextFieldId},
                                  {FIELD_TYPE_INT, "Billable"},
                                  {FIELD_TYPE_MONEY, "Amount"},
                                  {FIELD_TYPE_INT, "Type"},
                                  {FIELD_TYPE_STRING, "Voucher Id"},
                                  {FIELD_TYPE_STRING, "Destination"},
                                  {FIELD_TYPE_STRING, "Description"}}}});
  // Billable and Type are integer fields edited through word lists, so the record does not hold
  // the word itself. The combo boxes are placed by the bottom of their open list: the Person box
  // reaches 218 + 79 = 297, level with its label at 278 + 15 = 293.
  table.steps.push_back(
      {ViewSpec{"Expense", 484, 345, T,
                {ControlSpec(CONTROL_TYPE_TEXT, 0, 59, 278, 48, 15, "Person:"),
                 ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 110, 218, 140, 79).withAdd1(personType),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 317, 280, 79, 15, "Date:")
                     .withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 3, 115, 246, 284, 15, "Client:"),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 56, 211, 52, 15, "Billable:"),
                 ControlSpec(CONTROL_TYPE_COMBOBOX, 4, 115, 153, 79, 75).withValues({"Yes", "No"}),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 5, 329, 208, 68, 15, "Amount:"),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 16, 174, 94, 15, "Expense Type:"),
                 ControlSpec(CONTROL_TYPE_COMBOBOX, 6, 115, 92, 100, 100)
                     .withValues({"Travel", "Personal", "Other", "Meals", "Lodging", "Entertaining"}),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 7, 329, 175, 68, 15, "Voucher Id:"),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 8, 115, 131, 289, 15, "Destination:"),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 27, 89, 79, 15, "Description:"),
                 ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 9, 111, 34, 294, 72).withOpt(ALLOW_WORDWRAP)}}});

  // Designated initializers have to follow the order in which StandardValues declares its members,
  // so a new one cannot just go at the end. The report lines run from y 300 down to 200 and so
  // stay above bodyY, 180. The print box names field 9 of the expense, the description, which is
  // also the last report line.
  StandardValues v{
      .title = "Expenses",
      .typeName = "Expense",
      .mainType = T,
      .mainView = Rec(2),
      .contentsName = "Expenses Table of Contents",
      .contentsIconText = "Expenses Table Of Contents",
      .listingName = "Expenses Listing",
      .reportName = "Expenses Listing",
      .reportTitle = "Expenses Listing Report",
      .printIconText = "Expenses Print Window",
      .bitmap = "expense.ico",
      .iconFile = "expense.ico",
      .iconNum = ExpenseIconNum,
      .indexName = "ExpClie",
      .indexKey = 2,
      .search = PersonAndDateSearch(T, personType),
      .columns = {{1, "Person"}, {2, "Date"}, {6, "Type"}, {3, "Client"}, {8, "Destination"}},
      .printBoxes = {ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 215, 175, 100, 15, "Description")
                         .withFieldType(FIELD_TYPE_INT)
                         .withPrintBox({T, 9, 0, 0})},
      .bodyY = 180,
      .displayFields = {Shown(1, 65, 300, 225, "Person", "Name:"), Shown(2, 360, 300, 60, "Date", "Date:"),
                        Shown(5, 490, 300, 60, "Amount", "Amount:"),
                        Shown(7, 65, 275, 60, "Voucher ID", "Voucher #:"), Shown(6, 235, 275, 100, "Type", "Type:"),
                        Shown(4, 415, 275, 40, "Billable", "Billable:"), Shown(3, 65, 250, 400, "Client", "Client:"),
                        Shown(8, 65, 225, 400, "Destination", "Destination:"),
                        Shown(9, 65, 200, 400, "Description", "Description:",
                              IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)},
  };
  // Comes after the two steps above, since it adds to the same table and v already refers to them
  // by number.
  AddStandardRecords(table, v);
  return table;
}

// The person type is known only at this point; the table holds Arg(0) in its place, both in the
// window's Person box and in the search controls.
int BuildExpensesModule(RexxGlobals* g, int32_t personType) { return BuildModule(g, ExpensesTable(), {personType}); }
