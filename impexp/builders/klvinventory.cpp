// The Inventory module: the things owned, each in a category of its own item
// type.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// Passed on as iconNum below, next to the property.ico file name, so the two are to be changed
// together.
enum : int { PropertyIconNum = 10 };

// Single-line entry, fixed at 15 high. The type falls back to string, so date and money fields
// must pass theirs. The spec is returned by value, which lets callers chain further with... calls
// onto it.
ControlSpec Entry(int field, int x, int y, int w, const char* heading, int fieldType = FIELD_TYPE_STRING) {
  return ControlSpec(CONTROL_TYPE_ENTRY_FIELD, field, x, y, w, 15, heading).withFieldType(fieldType);
}
// The two texts go to different places: name becomes the control's own text and heading its second
// text. Unless told otherwise the control gets DONT_PRINT_IF_NOT_SET; passing 0 leaves that option
// off, as the item's name does.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading,
                  int opt = DONT_PRINT_IF_NOT_SET) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}
}  // namespace

// Rec(n) is the nth step pushed, counting from 1: the category's definition, view and index are 1
// to 3, the item's definition and view 4 and 5. A step inserted or moved among them shifts the
// later numbers, and the Rec calls must follow.
ModuleTable InventoryTable() {
  // Neither step exists yet at this point. A Ref made by Rec holds only a position, so it can be
  // used before the record it names has been pushed.
  const Ref category = Rec(1), T = Rec(4);
  ModuleTable table{"Inventory", {}, {}};
  auto& s = table.steps;
  // Rec(2) points forward to the view pushed next, as the category's default view.
  s.push_back({DefSpec{"Category", Rec(2), "", 0,
                       {{FIELD_TYPE_STRING, "Category", iconTextFieldId}, {FIELD_TYPE_STRING, "Note"}}}});
  // A control's first number after its type is the field it edits, counted from 1 in the
  // definition: 1 is Category, 2 is Note. The checkbox uses RECFLAGS_FIELDNUM instead, so it works
  // on the record's flags and needs no field in the definition.
  s.push_back({ViewSpec{"Category", 400, 115, category,
                        {Entry(1, 100, 50, 250, "Category:").withFieldSpecial(iconTextFieldId),
                         Entry(2, 100, 20, 250, "Note:"),
                         // Checked while the record's inactive bit is clear.
                         ControlSpec(CONTROL_TYPE_CHECKBOX, RECFLAGS_FIELDNUM, 265, 77, 100, 15, "Active")
                             .withOpt(CONTROL_OPTIONS_NEGATE)
                             .withAdd1(RECFLAG_INACTIVE)}}});
  // Indexes categories on field 1, their name. It takes up place 3, which is why the item
  // definition below is Rec(4).
  s.push_back({IndexSpec{"Category", category, 1, {}}});

  // The order here is the numbering used by the view, the print boxes, the searches, the columns
  // and the display fields: Name is 1, Category 3, Notes 20. A field added in the middle renumbers
  // those after it, so each of those places would need changing; one added at the end disturbs
  // none.
  const std::vector<FieldSpec> fields{
      {FIELD_TYPE_STRING, "Name", iconTextFieldId}, {FIELD_TYPE_STRING, "SubName"},
      {FIELD_TYPE_RECNUM, "Category"},              {FIELD_TYPE_STRING, "Purchaser"},
      {FIELD_TYPE_STRING, "Bought From"},           {FIELD_TYPE_DATE, "Date Bought"},
      {FIELD_TYPE_STRING, "Payment Method"},        {FIELD_TYPE_MONEY, "List Price"},
      {FIELD_TYPE_MONEY, "Price Paid"},             {FIELD_TYPE_STRING, "Model"},
      {FIELD_TYPE_STRING, "Version"},               {FIELD_TYPE_STRING, "Serial Number"},
      {FIELD_TYPE_STRING, "Manufacturer"},          {FIELD_TYPE_DATE, "Date Registered"},
      {FIELD_TYPE_STRING, "Folder"},                {FIELD_TYPE_STRING, "Location"},
      {FIELD_TYPE_STRING, "Status"},                {FIELD_TYPE_STRING, "Codes"},
      {FIELD_TYPE_STRING, "Description"},           {FIELD_TYPE_STRING, "Notes"}};
  // Unlike the category, which passes 0, the item names a function that makes its data string,
  // here from the first field, Name.
  s.push_back({DefSpec{"Inventory Item", Rec(5), "property.ico", makeDataStringFromFirstFieldFunction, fields}});
  // Rows run from y 326 down to 3, so y is measured from the bottom edge. The category box starts
  // at 132 and is 150 high, so its top is at 282, level with its label at 264, and its lower part
  // reaches over the rows beneath. Labels that are separate text controls have field 0, as they
  // hold no data. Date Bought starts with the system's value; Date Registered has no such setting.
  s.push_back(
      {ViewSpec{"Inventory Item", 600, 350, T,
                {Entry(1, 94, 326, 439, "Name:").withFieldSpecial(iconTextFieldId),
                 Entry(2, 94, 296, 340, "SubName:"),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 26, 264, 70, 15, "Category:"),
                 ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 3, 92, 132, 443, 150)
                     .withAdd1(category)
                     .withFieldType(FIELD_TYPE_RECNUM),
                 Entry(4, 94, 235, 152, "Bought By:"),
                 Entry(5, 359, 238, 174, "Bought From:"),
                 Entry(6, 94, 208, 75, "Date Bought:", FIELD_TYPE_DATE).withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE),
                 Entry(7, 359, 210, 174, "Payment Method:"),
                 Entry(8, 94, 183, 75, "List Price:", FIELD_TYPE_MONEY),
                 Entry(9, 359, 183, 75, "Price Paid:", FIELD_TYPE_MONEY),
                 Entry(10, 94, 155, 152, "Model:"),
                 Entry(11, 359, 155, 174, "Version:"),
                 Entry(12, 94, 129, 152, "Serial#:"),
                 Entry(13, 359, 127, 174, "Manufacturer:"),
                 Entry(14, 124, 100, 75, "Date Registered:", FIELD_TYPE_DATE),
                 Entry(15, 279, 100, 30, "Folder:"),
                 Entry(16, 405, 100, 127, "Location:"),
                 Entry(17, 94, 71, 152, "Status:"),
                 Entry(18, 359, 71, 174, "Codes:"),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 15, 36, 77, 15, "Description:"),
                 ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 19, 91, 3, 221, 50)
                     .withOpt(ALLOW_WORDWRAP)
                     .withFieldType(FIELD_TYPE_STRING),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 319, 37, 37, 15, "Notes:"),
                 ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 20, 359, 3, 176, 50)
                     .withOpt(ALLOW_WORDWRAP)
                     .withFieldType(FIELD_TYPE_STRING)}}});

  // Every field but the name and the category can be left out of the printout;
  // "Bought By" stands for the purchaser.
  const struct { int x, y, w; const char* text; } boxes[] = {
      {50, 205, 85, "SubName"},         {50, 180, 83, "Bought By"},   {50, 155, 98, "Bought From"},
      {50, 130, 92, "Date Bought"},     {170, 205, 127, "Payment Method"}, {170, 180, 85, "List Price"},
      {170, 155, 88, "Price Paid"},     {170, 130, 63, "Model"},       {170, 105, 74, "Version"},
      {325, 130, 109, "Serial Number"}, {325, 105, 104, "Manufacturer"}, {325, 205, 122, "Date Registered"},
      {325, 180, 66, "Folder"},         {325, 155, 74, "Location"},    {465, 205, 65, "Status"},
      {465, 180, 65, "Codes"},          {465, 155, 90, "Description"}, {465, 125, 57, "Notes"}};
  // Built ahead of the values because the field numbers are counted in a loop; the finished list
  // is then moved into them.
  std::vector<ControlSpec> printBoxes;
  // Starts at SubName, since field 1, the name, has no box.
  int field = 2;
  // The boxes carry no field number, so their order must be field order, whatever their place on
  // the window. The 18 entries run through 2 and then 4 to 20, ending with Notes.
  for (const auto& b : boxes) {
    // The control's own field is 0 because the box edits no item field; the field it governs is
    // given in withPrintBox, together with the item type.
    printBoxes.push_back(ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, b.x, b.y, b.w, 15, b.text)
                             .withFieldType(FIELD_TYPE_INT)
                             .withPrintBox({T, field, 0, 0}));
    // After SubName the count goes from 2 to 4, passing over 3; from then on it rises by one, so
    // "Bought By" gets 4 and "Bought From" 5.
    field += field == 2 ? 2 : 1;   // no box for the category
  }

  // For Description and Notes, fields 19 and 20, which also have multi-line controls in the item's
  // view.
  const int multiLine = IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET;
  // Designated initializers must keep the order in which StandardValues declares its members, so a
  // new one can't go just anywhere. The name search matches a beginning, so "Lap" finds "Laptop",
  // while the category is a record number and is compared for equality. In the report, bodyY 130
  // plus bodyHeight 400 ends at 530, under the header at 550, and the display fields, from 150 to
  // 440, fit between. The extra template icon refers to the category type, the extra design icon
  // to its view, Rec(2).
  StandardValues v{
      .title = "Inventory",
      .typeName = "Inventory Item",
      .mainType = T,
      .mainView = Rec(5),
      .contentsName = "Inventory Table of Contents",
      .contentsIconText = "Inventory Table of Contents",
      .listingName = "Inventory Listing",
      .reportName = "Inventory Listing",
      .reportTitle = "Inventory Listing Report",
      .printIconText = "Inventory Print Window",
      .bitmap = "property.ico",
      .iconFile = "property.ico",
      .iconNum = PropertyIconNum,
      .indexName = "InvName",
      .indexKey = 1,
      .search = {ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 173, 304, 405, 15, "Item Name:")
                     .withOpt(1)
                     .withAdd1(FIELD_TYPE_STRING)
                     .withFn(SearchFn(T, StartsWith, 1)),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 104, 269, 67, 16, "Category:"),
                 ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 170, 228, 261, 62)
                     .withOpt(1)
                     .withAdd1(category)
                     .withFn(SearchFn(T, Equal, 3))},
      .columns = {{1, "Name"}, {3, "Category"}, {6, "Date Bought"}},
      .printBoxes = std::move(printBoxes),
      .bodyY = 130,
      .displayFields =
          {Shown(1, 25, 425, 470, "Name", "Item:", 0).withFont("Times New Roman Bold", 10),
           Shown(2, 54, 400, 400, "SubName", "SubName:"),
           Shown(3, 54, 375, 400, "Category", "Category:"),
           Shown(4, 54, 350, 170, "Bought By", "Bought By:"),
           Shown(5, 330, 350, 190, "Bought From", "From:"),
           Shown(6, 54, 325, 64, "Date Bought", "Date Bought:"),
           Shown(7, 330, 325, 120, "Payment Method", "Payment Method:"),
           Shown(8, 54, 300, 65, "List Price", "List Price:"),
           Shown(9, 330, 300, 65, "Price Paid", "Price Paid:"),
           Shown(10, 54, 275, 130, "Model", "Model:"),
           Shown(11, 330, 275, 169, "Version", "Version:"),
           Shown(12, 54, 250, 175, "Serial Num", "Serial #:"),
           Shown(13, 330, 250, 175, "Manufacturer", "Manufacturer"),
           Shown(14, 54, 225, 64, "Date Registered", "Date Reg:"),
           Shown(15, 245, 225, 64, "Folder", "Folder:"),
           Shown(16, 400, 225, 100, "Location", "Location:"),
           Shown(17, 54, 200, 105, "Status", "Status:"),
           Shown(18, 330, 200, 145, "Codes", "Codes:"),
           Shown(19, 54, 175, 400, "Description", "Description:", multiLine),
           Shown(20, 54, 150, 400, "Notes", "Notes:", multiLine)},
      .buttonX = 10,
      .printSearchDrop = -5,
      .optionalFields = {34, 88, 545, 162},
      .windowHeight = 355,
      .searchBox = {9, 255, 591, 93},
      .bitmapX = 25,
      .bitmapY = 285,
      .advancedY = 267,
      .listLabel = {170, 240, 434, 15},
      .list = {170, 19, 414, 210},
      .outputDeviceDrop = 15,
      .reportHeight = 700,
      .reportHeader = {100, 550, 500, 120},
      .reportTitleBox = {200, 600, 380, 50},
      .bodyWidth = 590,
      .bodyHeight = 400,
      .moreTemplateIcons = {{newItemSubItemsFolderNum, "Category", "", 1, 0,
                             {viewItemFunction, category, 0, 0, 0, 0, 0, 0}}},
      .moreContentsDesignIcons = {{designSubItemsFolderNum, "Category", "", 0, 0,
                                   {designViewFunction, 0, 0, 0, Rec(2), 0, 0, 0}}},
  };
  // Comes after the five steps above, because Rec(1) to Rec(5) count from the start of the list.
  AddStandardRecords(table, v);
  return table;
}

// The table names no records to find and uses no Arg, so BuildModule gets no further values. Its
// result is returned unchanged.
int BuildInventoryModule(RexxGlobals* g) { return BuildModule(g, InventoryTable()); }
