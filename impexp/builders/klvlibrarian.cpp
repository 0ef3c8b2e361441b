// The Librarian module: magazines, their issues and the articles kept inside
// each issue.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// Records of the table.
enum : int { magazineDefRec = 1, issueDefRec = 4, articleDefRec = 6, reportRec = 14 };

// The type is always string here; controls for other types set their own with a later
// withFieldType or are built directly from ControlSpec.
ControlSpec Entry(int field, int x, int y, int w, const char* heading) {
  return ControlSpec(CONTROL_TYPE_ENTRY_FIELD, field, x, y, w, 15, heading).withFieldType(FIELD_TYPE_STRING);
}
// DONT_PRINT_IF_NOT_SET is the default; the article's title and page number pass 0 to go without
// it.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading,
                  int opt = DONT_PRINT_IF_NOT_SET) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}
// Takes the record type as well as the field, because the window has boxes for both issues and
// articles and their numbers overlap: field 7 is the article list in an issue but the notes in an
// article.
ControlSpec PrintBox(int x, int y, int w, const char* text, Ref type, int field) {
  return ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, x, y, w, 15, text).withPrintBox({type, field, 0, 0});
}
}  // namespace

// Seven steps are pushed here: definition, view and index for the magazine at 1 to 3, definition
// and view for the issue at 4 and 5, and the same for the article at 6 and 7. The record constants
// above and the Rec calls rely on that order, so a new step means renumbering them.
ModuleTable LibrarianTable() {
  // T, the module's main type, is the issue and not the magazine, although the magazine's records
  // come first.
  const Ref magazine = Rec(magazineDefRec), T = Rec(issueDefRec), article = Rec(articleDefRec);
  ModuleTable table{"Librarian", {}, {}};
  auto& s = table.steps;
  // Rec(2) is the view pushed next. The name in field 1 carries iconTextFieldId, and the entry for
  // it in that view repeats the id.
  s.push_back({DefSpec{"Magazine", Rec(2), "library.ico", 0,
                       {{FIELD_TYPE_STRING, "Magazine", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Description"},
                        {FIELD_TYPE_STRING, "Publisher"},
                        {FIELD_TYPE_STRING, "Category"},
                        {FIELD_TYPE_STRING, "Note"}}}});
  // Field numbers count from 1 in the definition above, so its five entries stand in the same
  // order as the fields.
  s.push_back({ViewSpec{"Magazine", 592, 262, magazine,
                        {Entry(1, 118, 215, 396, "Magazine:").withFieldSpecial(iconTextFieldId),
                         Entry(2, 118, 179, 396, "Description:"), Entry(3, 118, 143, 396, "Publisher:"),
                         Entry(4, 118, 106, 396, "Category:"), Entry(5, 118, 65, 396, "Note:")}}});
  // Indexes magazines by name, field 1. As step 3 it puts the issue's definition at 4, the value
  // of issueDefRec.
  s.push_back({IndexSpec{"Magazine", magazine, 1, {}}});
  // The magazine is held as a record number, so an issue refers to its magazine and doesn't repeat
  // its name. Articles is an array whose element type is the article definition, two steps further
  // on; the Ref is only a position, so it may point ahead. The issue's own title is field 3, the
  // number used again for the index key and the search.
  s.push_back({DefSpec{"Issue", Rec(5), "issue.ico", 0,
                       {{FIELD_TYPE_RECNUM, "Magazine"},
                        {FIELD_TYPE_DATE, "Date"},
                        {FIELD_TYPE_STRING, "Issue", iconTextFieldId},
                        {FIELD_TYPE_STRING, "Volume"},
                        {FIELD_TYPE_STRING, "Number"},
                        {FIELD_TYPE_STRING, "Notes"},
                        {FIELD_TYPE_ARRAY, "Articles", 0, 0, article}}}});
  // The date control is passed a string type and the title id; a loaded view
  // takes the field's own (a date, no special id).
  s.push_back({ViewSpec{"Issue", 592, 355, T,
                        {ControlSpec(CONTROL_TYPE_TEXT, 0, 21, 302, 63, 15, "Magazine:"),
                         ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 88, 232, 380, 88, "Magazine")
                             .withAdd1(magazine)
                             .withFieldType(FIELD_TYPE_RECNUM),
                         Entry(2, 91, 268, 66, "Date:")
                             .withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE)
                             .withFieldSpecial(iconTextFieldId),
                         Entry(3, 91, 235, 66, "Issue:"), Entry(4, 248, 235, 66, "Volume:"),
                         Entry(5, 395, 235, 66, "Number:"), ControlSpec(CONTROL_TYPE_TEXT, 0, 43, 198, 39, 15, "Notes:"),
                         ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 6, 88, 164, 380, 51)
                             .withOpt(ALLOW_WORDWRAP)
                             .withFieldType(FIELD_TYPE_STRING),
                         ControlSpec(CONTROL_TYPE_SUBITEMLIST, 7, 44, 14, 425, 114, "Articles")
                             .withFieldType(FIELD_TYPE_ARRAY)
                             .withFieldInfo(article)}}});
  // These numbers start again from 1 and are separate from the issue's: 2 is SubTitle here but
  // Date there. Page Number is a string, so a range such as "12-15" fits as well as a single page.
  s.push_back({DefSpec{"Article", Rec(7), "", 0,
                       {{FIELD_TYPE_STRING, "Title", iconTextFieldId},
                        {FIELD_TYPE_STRING, "SubTitle"},
                        {FIELD_TYPE_STRING, "Page Number"},
                        {FIELD_TYPE_STRING, "Author"},
                        {FIELD_TYPE_STRING, "Subject"},
                        {FIELD_TYPE_STRING, "Keywords"},
                        {FIELD_TYPE_STRING, "Notes"}}}});
  // The view opens on one article by itself, so its controls use the article's numbering. The
  // notes label is a separate text control with field 0, since the multi-line control has no
  // heading of its own.
  s.push_back({ViewSpec{"Article", 570, 350, article,
                        {Entry(1, 89, 290, 394, "Title:").withFieldSpecial(iconTextFieldId),
                         Entry(2, 89, 255, 394, "SubTitle:"), Entry(3, 89, 216, 48, "Page#:"),
                         Entry(4, 89, 189, 394, "Author:"), Entry(5, 89, 157, 394, "Subject:"),
                         Entry(6, 89, 124, 394, "Keywords:"), ControlSpec(CONTROL_TYPE_TEXT, 0, 40, 87, 44, 15, "Notes:"),
                         ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 7, 89, 19, 400, 85)
                             .withOpt(ALLOW_WORDWRAP)
                             .withFieldType(FIELD_TYPE_STRING)}}});

  // Members must stay in the order StandardValues declares them. In displayFields the section box
  // is the dividing line: Shown numbers before it are issue fields, those after it article fields,
  // so Shown(2, ...) is the date above and the subtitle below. The box covers y 105 to 300 and
  // holds the article rows, from 123 to 276; the issue's rows at 335 and 355 lie in the body, 320
  // to 400. The magazine line at 430 to 480 is above that, and its field 1 is the issue's
  // magazine.
  StandardValues v{
      .title = "Librarian",
      .typeName = "Issue",
      .mainType = T,
      .mainView = Rec(5),
      .contentsName = "Librarian Table of Contents",
      .contentsIconText = "Librarian Table Of Contents",
      .listingName = "Librarian Listing",
      .reportName = "Librarian Listing",
      .reportTitle = "Librarian Listing Report",
      .printIconText = "Librarian Print Window",
      .bitmap = "library.ico",
      .iconFile = "library.ico",
      .iconNum = LibraryIconNum,
      .indexName = "LibIssu",
      .indexKey = 3,
      .search = {ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 173, 291, 261, 15, "Issue:")
                     .withOpt(1)
                     .withAdd1(FIELD_TYPE_STRING)
                     .withFn(SearchFn(T, StartsWith, 3))},
      .columns = {{1, "Magazine"}, {2, "Date"}, {3, "Issue"}},
      // "Articles" stands before the article boxes: the report's record type
      // is 0, so the first box of field 7 with no second type governs the
      // article list.
      .printBoxes = {PrintBox(81, 193, 94, "Issue Notes", T, 6), PrintBox(81, 168, 72, "Articles", T, 7),
                     PrintBox(241, 193, 124, "Article SubTitle", article, 2),
                     PrintBox(242, 168, 115, "Article Page#", article, 3),
                     PrintBox(241, 143, 108, "Article Author", article, 4),
                     PrintBox(427, 193, 114, "Article Subject", article, 5),
                     PrintBox(428, 168, 126, "Article Keywords", article, 6),
                     PrintBox(427, 143, 110, "Article Notes", article, 7)},
      .bodyY = 320,
      .displayFields = {Shown(3, 120, 355, 108, "Issue", "Issue:"), Shown(2, 310, 355, 64, "Date", "Date:"),
                        Shown(4, 450, 355, 34, "Volume", "Vol:"), Shown(5, 550, 355, 34, "Number", "No:"),
                        Shown(6, 120, 335, 400, "Notes", "Notes:", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET),
                        // One block per article of the array field 7.
                        ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 29, 105, 700, 195, "SubList").withOpt(1).withAdd1(7),
                        Shown(1, 89, 261, 340, "Title", "", 0).withFont("Times New Roman Italic", 10),
                        Shown(2, 89, 234, 450, "SubTitle", "SubTitle:"), Shown(3, 89, 203, 110, "Page Num", "Page:", 0),
                        Shown(4, 264, 203, 300, "Author", "Author:"), Shown(5, 89, 179, 400, "Subject", "Subject:"),
                        Shown(6, 89, 152, 400, "Keywords", "Keywords:"),
                        Shown(7, 89, 123, 400, "Notes", "Notes:", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)},
      .printSearchDrop = 0,
      .optionalFields = {31, 136, 535, 95},
      .dataFolderText = "Magazines",
      .reportHeight = 632,
      .reportHeader = {102, 500, 500, 120},
      .bodyX = 17,
      .bodyHeight = 80,
      // A magazine line above each run of issues of one magazine.
      .beforeBody = {ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 30, 430, 400, 50, "Break List"),
                     ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 1, 86, 445, 300, 15, "Magazine Name")
                         .withFont("Times New Roman Bold", 10)},
      .reportNamesType = false,
      .auxiliaryName = "Magazine",
      .auxiliaryType = magazine,
      .auxiliaryView = Rec(2),
  };
  // Runs after the seven steps above, so their numbers stay valid. The report that
  // LibrarianListingReport picks out at 14 lies beyond those seven, so it comes from this call and
  // depends on how many steps precede it.
  AddStandardRecords(table, v);
  return table;
}

// Gives out the listing report's view without building the module: the table is only a
// description, and no RexxGlobals is needed to make it.
ViewSpec LibrarianListingReport() {
  const ModuleTable table = LibrarianTable();
  // Record numbers start at 1 and vector positions at 0, so record 14 is steps[13]. If that step
  // held something other than a ViewSpec, std::get would throw std::bad_variant_access, so
  // reportRec must be updated when steps are added or taken out. The view is copied, because the
  // table ends with this function.
  return std::get<ViewSpec>(table.steps[reportRec - 1].what);
}

// Makes a fresh table for each call and hands back BuildModule's result as it is. Records are
// referred to only by Rec, so no extra values are passed.
int BuildLibrarianModule(RexxGlobals* g) { return BuildModule(g, LibrarianTable()); }
