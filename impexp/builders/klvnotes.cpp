// The Notes module: a summary and a free text, put on the calendar through
// the Event Details records a note links to.
#include <memory>
#include "item.h"
#include "klvactionviews.h"
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"
#include "klvstdmodule.h"
#include "viewitem.h"

namespace {
// Records of the table that the upgrade places, and its design icon of the
// event-details list.
enum : int { noteDefRec = 1, listViewRec = 2, noteViewRec = 3, listDesignIcon = 3 };

// The view of definition def named "Note" that the upgrade may rebuild: the
// record after the definition, else its default view; 0 for none.
int32_t NoteViewOf(int32_t def) {
  // Tried first, for a layout where the view directly follows the definition. In the order
  // NotesTable gives its records the event details list stands between the two, so there the view
  // is reached through the default view instead.
  if (IsNamedViewOf(def + 1, def, "Note")) return def + 1;
  auto* defs = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(ITEMDEF_ITEM_TYPE, 0));
  if (!defs) return 0;
  // The record read here is freed when the function returns, so the view number is copied out of
  // it rather than kept as a pointer. A record that can't be read or isn't an item definition
  // makes the cast null, and the default view then counts as 0.
  std::unique_ptr<KLVItem> rec(defs->getItem(static_cast<unsigned long>(def), nullptr, 0, 0));
  auto* definition = dynamic_cast<AItemDefItem*>(rec.get());
  const int32_t defaultView = definition ? definition->defaultView.value : 0;
  // The default view has to pass the same test, because the caller writes over the record returned
  // here. With a default view of 0 both outcomes give 0.
  return IsNamedViewOf(defaultView, def, "Note") ? defaultView : 0;
}
}  // namespace

// The first three steps must stay in this order: Rec(1), Rec(2) and Rec(3) name the definition,
// the event details list and the Note view, and the upgrade in BuildNotesModule places these
// records by the same numbers. A step put before them would shift the numbers and needs the enum
// changed too.
ModuleTable NotesTable() {
  // Found(0) stands for the first name in the table's list of looked-up types, "Event Details".
  // The upgrade doesn't go through BuildModule and fills that place itself with run.found.
  const Ref T = Rec(noteDefRec), E = Found(0);
  ModuleTable table{"Notes", {"Event Details"}, {}};
  table.steps.push_back({DefSpec{"Note", Rec(noteViewRec), "note.ico", makeDataStringFromFirstFieldFunction,
                                 {{FIELD_TYPE_STRING, "Summary", iconTextFieldId}, {FIELD_TYPE_STRING, "Note"}}}});
  table.steps.push_back({EventDetailsListView("Note Event Details List", T, E)});
  table.steps.push_back(
      {ViewSpec{"Note", 592, 321, T,
                {ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, 119, 250, 407, 15, "Summary:")
                     .withFieldType(FIELD_TYPE_STRING)
                     .withFieldSpecial(iconTextFieldId),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 76, 190, 33, 15, "Note:"),
                 ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 2, 116, 61, 413, 148)
                     .withOpt(ALLOW_WORDWRAP)
                     .withFieldType(FIELD_TYPE_STRING),
                 ControlSpec(CONTROL_TYPE_CHECKBOX, 0, 436, 38, 130, 15, "Show on Calendar")
                     .withAdd2(INIT_CONTROL_BASED_ON_PARENT_VIEW)
                     .withSpecial(showOnCalendarControlId),
                 ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 436, 10, 95, 24, "~Event Details")
                     .withFn({showEventDetailsFunction, 0, 0, 0, Rec(listViewRec), 0, E, 0})}}});

  // Field numbers here are positions in the Note definition above: 1 is Summary, 2 is Note. The
  // index, the search and the contents column share field 1, so they change together; the print
  // box and the second display field share field 2.
  StandardValues v{
      .title = "Notes",
      .typeName = "Note",
      .mainType = T,
      .mainView = Rec(noteViewRec),
      .contentsName = "Notes Table of Contents",
      .contentsIconText = "Notes Table Of Contents",
      .listingName = "Notes Listing",
      .reportName = "Note Listing",
      .reportTitle = "Notes Listing Report",
      .printIconText = "Notes Listing Print Window",
      .bitmap = "notes.ico",
      .iconFile = "note.ico",
      .iconNum = NotesIconNum,
      .indexName = "NoteSum",
      .indexKey = 1,
      .search = {ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 173, 291, 261, 15, "Note Summary:")
                     .withOpt(1)
                     .withAdd1(FIELD_TYPE_STRING)
                     .withFn(SearchFn(T, StartsWith, 1))},
      .columns = {{1, "Summary"}},
      .printBoxes = {ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 215, 214, 75, 15, "Note")
                         .withFieldType(FIELD_TYPE_INT)
                         .withPrintBox({T, 2, 0, 0})},
      .bodyY = 260,
      .displayFields = {ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 1, 65, 370, 361, 15, "Summary")
                            .withFont("Times New Roman Bold", 10),
                        ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 2, 115, 340, 46, 15, "Note")
                            .withOpt(IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)},
      .buttonX = 10,
      .buttonY = 195,
      .printSearchDrop = 0,
      .optionalFields = {174, 201, 190, 50},
      .moreDesignIcons = {{designSubItemsFolderNum, "Notes Event Details List", "note.ico", 0, 0,
                           {designViewFunction, 0, 0, 0, Rec(listViewRec), 0, 0, 0}}},
  };
  // Comes after the module's own steps, so that those keep the numbers 1 to 3.
  AddStandardRecords(table, v);
  return table;
}

int BuildNotesModule(RexxGlobals* g, int upgrade) {
  const ModuleTable table = NotesTable();
  if (!upgrade) return BuildModule(g, table);

  const auto E = static_cast<int32_t>(FindRecNum(g, "Event Details", 1, 3));
  const auto D = static_cast<int32_t>(FindRecNum(g, "Note", 1, 3));
  // Without a Note type there is nothing to upgrade, which counts as success.
  if (!D) return RC_OK;
  // The Note view is rebuilt only where one stands: a record of another kind
  // must not be written over.
  const int32_t noteView = NoteViewOf(D);
  if (!noteView) {
    KLVMsg::userMsg("The view \"Note\" of the Note item type was not found.  The notes will not be given their "
                    "calendar controls.",
                    KLVStyle::notice, nullptr);
    // Also a success: the message is the one sign that the notes stay as they were.
    return RC_OK;
  }
  ModuleRun run(g);
  run.found = {E};
  // One slot more than there are records, because Rec counts from 1. With each place set to Skip
  // first, the records a notes module already has, such as its lists and report, are not stored a
  // second time; the lines below lift this for two records.
  const int records = RecordCount(table);
  run.numbers.assign(records + 1, 0);
  run.places.assign(records + 1, ModuleRun::Skip);
  // The definition keeps its place at Skip and so isn't rewritten, but it still needs its number:
  // the list and the view refer to it through Rec(1).
  run.numbers[noteDefRec] = D;
  // The new list goes behind the last record: with 500 records it is planned as 501. The Note
  // view's "~Event Details" button carries this number, so no record may be added between here and
  // PlayModule.
  run.numbers[listViewRec] = static_cast<int32_t>(NumRecs(g, "")) + 1;
  run.places[listViewRec] = ModuleRun::New;
  run.numbers[noteViewRec] = noteView;
  run.places[noteViewRec] = ModuleRun::Over;
  // Slots 0 to 3, with just the last switched on: the design icon of the event details list is
  // new, as the list is.
  run.icons.assign(listDesignIcon + 1, false);
  run.icons[listDesignIcon] = true;
  return PlayModule(table, run);
}
