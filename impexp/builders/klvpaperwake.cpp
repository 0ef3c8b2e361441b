// The Paperwake module: documents on disk, each with a file type that names
// the program which opens it.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvrecfuncs.h"
#include "klvstdmodule.h"

namespace {
// The table's record of the File type.
constexpr int fileDefRec = 4;

// For text fields only, as the type is fixed to string. The File Date entry is therefore spelled
// out in the view, with its own type.
ControlSpec Entry(int field, int x, int y, int w, const char* heading) {
  return ControlSpec(CONTROL_TYPE_ENTRY_FIELD, field, x, y, w, 15, heading).withFieldType(FIELD_TYPE_STRING);
}
// The name becomes the control's text and the heading its second text. The default option leaves
// an unset field out of the print; the Notes field passes the combined option, which also makes it
// multi-line.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading,
                  int opt = DONT_PRINT_IF_NOT_SET) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}
// The box has field number 0 itself. The field it governs goes in through withPrintBox, together
// with the type that the field belongs to.
ControlSpec PrintBox(int y, const char* text, Ref type, int field) {
  return ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 215, y, 75, 15, text)
      .withFieldType(FIELD_TYPE_INT)
      .withPrintBox({type, field, 0, 0});
}
}  // namespace

// An index takes a record number as well, so the count runs: File Type 1, its view 2, its index 3,
// File 4, its view 5. That is why fileDefRec is 4 and the File view is Rec(5). A step added or
// removed before the File definition moves both numbers, and BuildPaperwakeModule would then
// compare the wrong record.
ModuleTable PaperwakeTable() {
  const Ref fileType = Rec(1), T = Rec(fileDefRec);
  ModuleTable table{"Paperwake", {}, {}};
  auto& s = table.steps;
  s.push_back({DefSpec{"File Type", Rec(2), "", 0,
                       {{FIELD_TYPE_STRING, "File Type", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Program Path", fileExecuteFieldId}}}});
  // The launcher reads the program from the field, not from this control.
  s.push_back({ViewSpec{"File Type", 420, 100, fileType,
                        {Entry(1, 120, 40, 160, "File Type:").withFieldSpecial(iconTextFieldId),
                         Entry(2, 120, 10, 285, "Program Path:"), ActiveBox(300, 70)}}});
  s.push_back({IndexSpec{"FileType", fileType, 1, {}}});
  // The contents columns further down list fields 1, 3, 4 and 2, the same order as in the name of
  // this data-string function. A change to one calls for a look at the other.
  s.push_back({DefSpec{"File", Rec(5), "document.ico", makeDataStringUsingFields1342Function,
                       {{FIELD_TYPE_RECNUM, "Type"},
                        {FIELD_TYPE_STRING, "File Path", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Description"},
                        {FIELD_TYPE_DATE, "File Date"},
                        {FIELD_TYPE_STRING, "Author"},
                        {FIELD_TYPE_STRING, "Notes"}}}});
  // The launch button passes nothing but zeros, so it names neither file nor program. What ties
  // the view to launching are the special ids on two other controls: fileExecuteControlId on the
  // type box, whose value is the record number of a File Type, and fileDataControlId on the path
  // entry. Take care to keep them when these controls are rearranged.
  s.push_back({ViewSpec{"File", 406, 340, T,
                        {ControlSpec(CONTROL_TYPE_TEXT, 0, 37, 280, 65, 15, "File Type:"),
                         ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 111, 165, 265, 137)
                             .withAdd1(fileType)
                             .withSpecial(fileExecuteControlId)
                             .withFieldType(FIELD_TYPE_RECNUM),
                         Entry(2, 114, 238, 259, "File Path:")
                             .withSpecial(fileDataControlId)
                             .withFieldSpecial(iconTextFieldId),
                         Entry(3, 114, 198, 259, "Description:"),
                         ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 4, 114, 158, 76, 15, "File Date:")
                             .withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE)
                             .withFieldType(FIELD_TYPE_DATE),
                         ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 271, 158, 105, 25, "~Launch File")
                             .withFn({fileLauncherFunction, 0, 0, 0, 0, 0, 0, 0}),
                         Entry(5, 114, 118, 259, "Author:"),
                         ControlSpec(CONTROL_TYPE_TEXT, 0, 64, 80, 38, 15, "Notes:"),
                         ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 6, 111, 30, 265, 68)
                             .withOpt(ALLOW_WORDWRAP)
                             .withFieldType(FIELD_TYPE_STRING)}}});

  // Index and search both use field 3, Description, while the icon text comes from field 2, the
  // path. The print boxes cover fields 4 to 6, which have display fields below. The auxiliary
  // values point at records 1 and 2, the File Type definition and its view, so they depend on the
  // same record count as the File type.
  StandardValues v{
      .title = "Paperwake",
      .typeName = "File",
      .mainType = T,
      .mainView = Rec(5),
      .contentsName = "Paperwake Table of Contents",
      .contentsIconText = "Paperwake Table Of Contents",
      .listingName = "Paperwake Listing",
      .reportName = "Paperwake Listing",
      .reportTitle = "Paperwake Listing Report",
      .printIconText = "Paperwake Print Window",
      .bitmap = "document.ico",
      .iconFile = "document.ico",
      .iconNum = DocumentIconNum,
      .indexName = "DocNam",
      .indexKey = 3,
      .search = {ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 173, 291, 261, 15, "Description:")
                     .withOpt(1)
                     .withAdd1(FIELD_TYPE_STRING)
                     .withFn(SearchFn(T, StartsWith, 3))},
      .columns = {{1, "Type"}, {3, "Description"}, {4, "Date"}, {2, "Path"}},
      .printBoxes = {PrintBox(169, "Date", T, 4), PrintBox(145, "Author", T, 5), PrintBox(110, "Note", T, 6)},
      .bodyY = 160,
      .displayFields = {Shown(2, 65, 300, 400, "Name", "Name:").withFont("Times New Roman Bold", 10),
                        Shown(1, 65, 275, 400, "Type", "Type:"), Shown(4, 95, 250, 46, "Date", "Date:"),
                        Shown(5, 250, 250, 230, "Author", "Author:"),
                        Shown(3, 95, 225, 300, "Description", "Description:"),
                        Shown(6, 95, 200, 400, "Note", "Note:", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)},
      .optionalFields = {174, 105, 190, 100},
      .dataFolderText = "Files",
      .printAdvancedOptions = 3,
      .bodyHeight = 200,
      .auxiliaryName = "File Type",
      .auxiliaryType = fileType,
      .auxiliaryView = Rec(2),
  };
  // Runs after the module's own five steps, so that their numbers hold.
  AddStandardRecords(table, v);
  return table;
}

// The number is checked before anything is stored, but a mismatch doesn't stop the build. If the
// plan gives File the number 804 and the caller passes 810, the message names both, the module is
// built with 804, and the result is RC_FAILED so that the caller learns its own records point
// elsewhere.
int BuildPaperwakeModule(RexxGlobals* g, int32_t fileType) {
  const ModuleTable table = PaperwakeTable();
  // The same run serves the check and the play, so the number compared is the one the records are
  // then built with.
  const ModuleRun run = PlanModule(g, table, {});
  const int32_t expected = run.numbers[fileDefRec];
  // A module that is there already is not added again: nothing to check.
  if (fileType == expected || TakenIndexName(table, run)) return PlayModule(table, run);
  // The module's records keep naming the File type they make, so that its
  // views, lists and icons agree; the caller's records name another number.
  DisplayMessage(g, KLVString("FileType should be defined as #") + IString(expected) + " but is defined as #" +
                     IString(fileType),
                 "");
  // The result of the play is not passed on, because the mismatch already makes the outcome a
  // failure.
  PlayModule(table, run);
  return RC_FAILED;
}
