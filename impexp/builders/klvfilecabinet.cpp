// The File Cabinet module: where folders and boxes are filed, by building,
// room, cabinet and box.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// The field type is passed along with each control and has to agree with the definition. The
// helper fixes it as a string, which is why the Building box, a record number, is written out in
// full instead.
ControlSpec Entry(int field, int x, int y, int w, const char* heading) {
  return ControlSpec(CONTROL_TYPE_ENTRY_FIELD, field, x, y, w, 15, heading).withFieldType(FIELD_TYPE_STRING);
}
// A search control edits no field of its own window, so its field number is 0. The field it is
// compared with is inside the search function, and add1 gives the type of the text typed in.
ControlSpec StartsWithField(int x, int y, int w, const char* heading, Ref type, int field) {
  return ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, x, y, w, 15, heading)
      .withOpt(1)
      .withAdd1(FIELD_TYPE_STRING)
      .withFn(SearchFn(type, StartsWith, field));
}
// The name identifies the control and the heading is what prints before the value. The Subject
// line passes an empty heading and a bold font, as it serves as the title of each entry.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading,
                  int opt = DONT_PRINT_IF_NOT_SET) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}
}  // namespace

ModuleTable FileCabinetTable() {
  // Building takes records 1 to 3, its definition, view and index, so the cabinet's definition is
  // the fourth and its view the fifth. A step added before them would make both references point
  // at the wrong records.
  const Ref building = Rec(1), T = Rec(4);
  ModuleTable table{"File Cabinet", {}, {}};
  // An alias for the table's own list, so the steps pushed through s are the ones
  // AddStandardRecords later adds to.
  auto& s = table.steps;
  s.push_back({DefSpec{"Building", Rec(2), "", 0,
                       {{FIELD_TYPE_STRING, "Building", iconTextFieldId}, {FIELD_TYPE_STRING, "Note"}}}});
  // Both text entries are bound by number to the definition above, and the building's name carries
  // iconTextFieldId in both places.
  s.push_back({ViewSpec{"Building", 400, 115, building,
                        {Entry(1, 100, 50, 250, "Building:").withFieldSpecial(iconTextFieldId),
                         Entry(2, 100, 20, 250, "Note:"), ActiveBox(265, 77)}}});
  s.push_back({IndexSpec{"Building", building, 1, {}}});
  // Building is stored as the record number of a Building item, not as its name, so renaming a
  // building needs no change in the cabinets that refer to it. Room, cabinet and box are plain
  // text.
  s.push_back({DefSpec{"File Cabinet", Rec(5), "filecab.ico", makeDataStringUsingFields51234Function,
                       {{FIELD_TYPE_RECNUM, "Building"},
                        {FIELD_TYPE_STRING, "Room"},
                        {FIELD_TYPE_STRING, "File Cabinet"},
                        {FIELD_TYPE_STRING, "Box"},
                        {FIELD_TYPE_STRING, "Label", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Subject"},
                        {FIELD_TYPE_STRING, "Notes"}}}});
  // The blanks in the Room and Box headings line the two columns up.
  s.push_back({ViewSpec{"File Cabinet", 600, 350, T,
                        {ControlSpec(CONTROL_TYPE_TEXT, 0, 31, 290, 70, 15, "Building:"),
                         ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 103, 154, 144, 150)
                             .withAdd1(building)
                             .withFieldType(FIELD_TYPE_RECNUM),
                         Entry(2, 403, 289, 144, "and     Room:"), Entry(3, 103, 248, 144, "File Cabinet:"),
                         Entry(4, 404, 249, 143, "  or       Box:"),
                         Entry(5, 149, 210, 398, "Folder or Box Label:").withFieldSpecial(iconTextFieldId),
                         Entry(6, 103, 174, 444, "Subject:"),
                         ControlSpec(CONTROL_TYPE_TEXT, 0, 54, 136, 38, 15, "Notes:"),
                         ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 7, 100, 22, 450, 130)
                             .withOpt(ALLOW_WORDWRAP)
                             .withFieldType(FIELD_TYPE_STRING)}}});

  // The building is searched with Equal because it is a record number, while the text fields match
  // on how they start. This window has a taller search area than the defaults allow for, so the
  // layout is given too: the search box spans y 260 to 349 inside a height of 355, the list ends
  // at 19 + 213 = 232 below it, and both end at x 604. The report lines, from y 175 to 315, lie
  // within the body, which runs from 160 to 360.
  StandardValues v{
      .title = "File Cabinet",
      .typeName = "File Cabinet",
      .mainType = T,
      .mainView = Rec(5),
      .contentsName = "File Cabinet Table of Contents",
      .contentsIconText = "File Cabinet Table Of Contents",
      .listingName = "File Cabinet Listing",
      .reportName = "File Cabinet Listing",
      .reportTitle = "File Cabinet Listing Report",
      .printIconText = "File Cabinet Print Window",
      .bitmap = "filecab.ico",
      .iconFile = "filecab.ico",
      .iconNum = FileCabIconNum,
      .indexName = "FileCab",
      .indexKey = 3,
      .search = {StartsWithField(173, 306, 261, "Subject:", T, 6),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 15, 277, 54, 15, "Building:"),
                 ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 71, 233, 131, 62)
                     .withOpt(1)
                     .withAdd1(building)
                     .withFn(SearchFn(T, Equal, 1)),
                 StartsWithField(262, 276, 65, "Room:", T, 2), StartsWithField(398, 276, 65, "Cabinet:", T, 3),
                 StartsWithField(517, 276, 65, "Box:", T, 4)},
      .columns = {{5, "Label"}, {1, "Building"}, {2, "Room"}, {3, "File Cabinet"}, {4, "Box"}},
      .printBoxes = {ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 215, 194, 75, 15, "Note")
                         .withFieldType(FIELD_TYPE_INT)
                         .withPrintBox({T, 7, 0, 0})},
      .bodyY = 160,
      .displayFields = {Shown(6, 65, 300, 400, "Subject", "").withFont("Times New Roman Bold", 10),
                        Shown(1, 65, 275, 235, "Building", "Building:"), Shown(2, 325, 275, 225, "Room", "Room:"),
                        Shown(3, 65, 250, 400, "File Cabinet", "File Cabinet:"), Shown(4, 65, 225, 400, "Box", "Box:"),
                        Shown(5, 65, 200, 400, "Label", "Label:"),
                        Shown(7, 65, 175, 400, "Note", "Note:", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)},
      .printSearchDrop = 10,
      .optionalFields = {174, 181, 190, 50},
      .dataFolderText = "File Cabinets",
      .windowHeight = 355,
      .searchBox = {9, 260, 595, 89},
      .bitmapY = 300,
      .advancedX = 462,
      .advancedY = 304,
      .list = {170, 19, 434, 213},
      .bodyHeight = 200,
  };
  // The values in v count on the five steps above being in the table already, as mainType and
  // mainView are records 4 and 5.
  AddStandardRecords(table, v);
  return table;
}

// No arguments are passed, since the table holds no Arg reference; its combo boxes list Building,
// a type it makes itself.
int BuildFileCabinetModule(RexxGlobals* g) { return BuildModule(g, FileCabinetTable()); }
