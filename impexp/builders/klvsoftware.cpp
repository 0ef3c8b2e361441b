// The Software module: one record per package with its disk labels as
// sub-records.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// Describes the Software module as a table of steps and hands it to BuildModule. SoftwareTable
// appends four records itself, the Software definition and window followed by the Disk Label
// definition and window, and lets AddStandardRecords derive the rest from a StandardValues.
// Records name one another by position, Rec(1) being the first appended, so the order of the
// push_back calls decides what a reference means. Fields work the same way: controls, columns and
// print boxes name a field by its place in the definition, counted from 1.
enum : int { SoftwareIconNum = 3, makeDataStringFromFirstTwoFieldsFunction = 39, VERTICALLY_PACKED = 1 };

// The height is fixed at 15, which suits one-line fields. Further settings are chained on by the
// caller, as the product entry does with its special id.
ControlSpec Entry(int field, int x, int y, int w, const char* heading, int fieldType) {
  return ControlSpec(CONTROL_TYPE_ENTRY_FIELD, field, x, y, w, 15, heading).withFieldType(fieldType);
}
// An integer field kept in one byte.
ControlSpec ByteEntry(int field, int x, int y, int w, const char* heading) {
  // Repeats the option that the definition gives the field, so that control and record agree on
  // the width. Fields 3, 4, 5 and 7 are the byte fields here.
  return Entry(field, x, y, w, heading, FIELD_TYPE_INT).withFieldOpt(FIELDINFO_OPTIONS_UINT8);
}
// The height of 100 runs upwards from y, so y lies far below the label beside it: the operating
// systems at 215 reach up to 315, level with their label, which spans 295 to 310.
ControlSpec ByteChoice(int field, int x, int y, int w, std::vector<const char*> values) {
  return ControlSpec(CONTROL_TYPE_COMBOBOX, field, x, y, w, 100)
      .withFieldType(FIELD_TYPE_INT)
      .withFieldOpt(FIELDINFO_OPTIONS_UINT8)
      .withValues(std::move(values));
}
// The heading becomes the second text, which stands before the value, and the option drops the
// whole item when the field is not set.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name)
      .withOpt(DONT_PRINT_IF_NOT_SET)
      .withText2(heading);
}
}  // namespace

ModuleTable SoftwareTable() {
  // Both references are used before their records are appended. Rec(3) is right because the Disk
  // Label definition is the third push below; a record inserted ahead of it would shift the
  // number.
  const Ref T = Rec(1), diskLabel = Rec(3);
  ModuleTable table{"Software", {}, {}};
  auto& s = table.steps;
  const int byte = FIELDINFO_OPTIONS_UINT8;
  s.push_back({DefSpec{"Software", Rec(2), "software.ico", makeDataStringFromFirstTwoFieldsFunction,
                       {{FIELD_TYPE_STRING, "Product", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Version"},
                        {FIELD_TYPE_INT, "Media Format", 0, byte},
                        {FIELD_TYPE_INT, "Disk Type", 0, byte},
                        {FIELD_TYPE_INT, "Operating System", 0, byte},
                        {FIELD_TYPE_STRING, "Note"},
                        {FIELD_TYPE_INT, "Number Of Disks", 0, byte},
                        {FIELD_TYPE_ARRAY, "Disk Labels", 0, 0, diskLabel}}}});
  // The controls follow the layout of the window, not the order of the fields, so the first
  // argument is what ties them to the definition: operating system 5, disk type 4, media format 3.
  s.push_back(
      {ViewSpec{"Software", 600, 355, T,
                {Entry(1, 83, 333, 470, "Product:", FIELD_TYPE_STRING).withFieldSpecial(iconTextFieldId),
                 Entry(2, 83, 295, 296, "Version:", FIELD_TYPE_STRING),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 396, 295, 58, 15, "Op. Sys.:"),
                 ByteChoice(5, 458, 215, 100,
                            {"Win3.x", "Win95", "WinNT", "DOS", "OS/2", "Mac", "Linux", "Unix", "Aix", "Other"}),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 6, 255, 70, 15, "Disk Type:"),
                 ByteChoice(4, 80, 171, 125, {"Program", "Data", "Work", "Source Code", "Other"}),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 219, 254, 91, 15, "Media Format:"),
                 ByteChoice(3, 311, 171, 100, {"3.5\"", "5.25\"", "CDRom", "Removable", "Electronic", "Other"}),
                 ByteEntry(7, 516, 253, 40, "Num. Disks:"),
                 Entry(6, 83, 212, 470, "Note:", FIELD_TYPE_STRING),
                 // Bit 128 of the stored flag byte.
                 ControlSpec(CONTROL_TYPE_CHECKBOX, RECFLAGS_FIELDNUM, 39, 175, 100, 15, "Backup Made").withAdd1(128),
                 ControlSpec(CONTROL_TYPE_SUBITEMLIST, 8, 38, 16, 523, 121, "Disk Labels:")
                     .withFieldType(FIELD_TYPE_ARRAY)
                     .withFieldInfo(diskLabel)}}});
  // Field 8 of the Software definition and the sub-item list in its window both refer to this
  // definition, which makes the labels sub-records of a package.
  s.push_back({DefSpec{"Disk Label", Rec(4), "", 0,
                       {{FIELD_TYPE_INT, "Number", 0, byte},
                        {FIELD_TYPE_STRING, "Title", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Note"}}}});
  s.push_back({ViewSpec{"Disk Label", 460, 120, diskLabel,
                        {ByteEntry(1, 119, 75, 65, "Disk Num:"),
                         Entry(2, 96, 45, 310, "Title:", FIELD_TYPE_STRING).withFieldSpecial(iconTextFieldId),
                         Entry(3, 95, 15, 310, "Note:", FIELD_TYPE_STRING)}}});

  // Ties a check box to one field of the main type, 6 for the note and 8 for the disk labels. The
  // box stores nothing in a field of its own, hence the 0.
  auto printBox = [&](int x, int y, int w, const char* text, int field) {
    return ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, x, y, w, 15, text)
        .withFieldType(FIELD_TYPE_INT)
        .withPrintBox({T, field, 0, 0});
  };
  // The initializers must keep the order in which StandardValues declares its members. The body
  // spans 310 to 410, just under the report header at 420; the default height of 150 would run
  // into it. Likewise the optional fields reach 151 + 100 = 251, so the search part stays
  // undropped at 275, since the default drop of 30 would bring it down to 245.
  StandardValues v{
      .title = "Software",
      .typeName = "Software",
      .mainType = T,
      .mainView = Rec(2),
      .contentsName = "Software Table of Contents",
      .contentsIconText = "Software Table Of Contents",
      .listingName = "Software Listing",
      .reportName = "Software Listing",
      .reportTitle = "Software Listing Report",
      .printIconText = "Software Print Window",
      .bitmap = "software.ico",
      .iconFile = "software.ico",
      .iconNum = SoftwareIconNum,
      .indexName = "SoftPrd",
      .indexKey = 1,
      .search = {ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 173, 291, 261, 15, "Product Name:")
                     .withOpt(1)
                     .withAdd1(FIELD_TYPE_STRING)
                     .withFn(SearchFn(T, StartsWith, 1))},
      .columns = {{1, "Product"}, {2, "Version"}},
      .printBoxes = {printBox(195, 205, 45, "Note", 6), printBox(195, 180, 95, "Disk Labels", 8)},
      .bodyY = 310,
      .displayFields = {ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 1, 65, 370, 430, 15, "Product")
                            .withFont("Times New Roman Bold", 10),
                        Shown(2, 450, 370, 46, "Version", "Version:"), Shown(4, 65, 345, 65, "Disk Type", "Type:"),
                        Shown(5, 200, 345, 60, "Op Sys", "Op Sys:"), Shown(3, 345, 345, 60, "Media", "Media:"),
                        Shown(7, 485, 345, 40, "Num Disks", "# Disks:"), Shown(6, 65, 320, 500, "Note", "Note:"),
                        // One line per disk label of field 8.
                        ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 20, 210, 570, 50, "SubList")
                            .withOpt(VERTICALLY_PACKED)
                            .withAdd1(8),
                        ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 0, 95, 225, 400, 15, "Disk Label")
                            .withText2("Disk Label:")},
      .printSearchDrop = 0,
      .optionalFields = {174, 151, 190, 100},
      .bodyHeight = 100,
      .moreContentsDesignIcons = {{designSubItemsFolderNum, "Disk Label", "", 0, 0,
                                   {designViewFunction, 0, 0, 0, Rec(4), 0, 0, 0}}},
  };
  // Has to follow the four records above, because numbering goes on from the count at this point:
  // the contents definition becomes record 5 and the report record 11.
  AddStandardRecords(table, v);
  return table;
}

int BuildSoftwareModule(RexxGlobals* g) { return BuildModule(g, SoftwareTable()); }
