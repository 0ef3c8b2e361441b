// The Business type: one organisation, its contacts the individuals linked
// to it. Fields 1 and 3 to 7 are the individual's 1 and 11 to 15.
#include "klvcontacts.h"
#include "klvmodulenums.h"

namespace contacts {

// Assembles the steps that describe one record type: its definition, the windows that show it, its
// folder and two indexes. Controls, indexes and the note window find a field by its place in the
// definition's list, counted from 1, so Id is 1 and Note is 7. The main window's controls are
// gathered first, because the shared lists from ContactLists must be appended, and are then moved
// into their view.
std::vector<Step> BusinessSteps() {
  const Ref def = Rec(businessDef);
  auto show = [](int x, const char* text, FnSpec fn) {
    return ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, x, 10, 60, 25, text).withFn(fn);
  };
  auto subView = [](int view) { return FnSpec{showSubViewFunction, 0, 0, 0, Rec(view), 0, 0, 0}; };

  std::vector<ControlSpec> main{
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, 143, 335, 100, 15, "Id:")
          .withFieldType(FIELD_TYPE_STRING)
          .withFieldSpecial(iconTextFieldId),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 143, 310, 332, 15, "Business Name:")
          .withFieldType(FIELD_TYPE_STRING)
          .withFieldSpecial(businessNameFieldId),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 3, 143, 285, 332, 15, "Description:").withFieldType(FIELD_TYPE_STRING),
  };
  // Passing 4 puts Addresses, Phones and Codes on fields 4, 5 and 6, the places they hold in the
  // definition below. The temporary vector lives until the loop ends, so its elements can be moved
  // out.
  for (ControlSpec& c : ContactLists(4, 165, 95, 50, 51, 95)) main.push_back(std::move(c));
  main.push_back(ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 80, 5, 360, 45, "Show"));
  main.push_back(show(90, "C~ontacts", subView(businessContactsView)));
  main.push_back(show(160, "A~ctions", subView(businessActionsView)));
  main.push_back(show(230, "~Links", {showLinksFunction, 0, 0, 0, 0, 0, 0, 0}));
  main.push_back(show(300, "F~iles", subView(businessFilesView)));
  main.push_back(show(370, "~Notes", subView(businessNoteView)));

  // NoteView gets 7 for Note, and the indexes read 1 for Id and 2 for Business Name; a field
  // inserted earlier in the list shifts these numbers along with those in the searches and print
  // boxes.
  return {
      {DefSpec{"Business", Rec(businessView), "business.ico", secondFieldDataString,
               {{FIELD_TYPE_STRING, "Id", iconTextFieldId},
                {FIELD_TYPE_STRING, "Business Name", businessNameFieldId},
                {FIELD_TYPE_STRING, "Description"},
                {FIELD_TYPE_ARRAY, "Addresses", 0, FIELDINFO_OPTIONS_USES_DEFAULTS, Rec(addressDef)},
                {FIELD_TYPE_ARRAY, "Phones", 0, FIELDINFO_OPTIONS_USES_DEFAULTS, Rec(phoneDef)},
                {FIELD_TYPE_ARRAY, "Codes", 0, 0, Rec(codeDef)},
                {FIELD_TYPE_STRING, "Note"}}}},
      {NoteView("Business Contact Note", def, "Notes for this business:", 7)},
      {LinkListView("Business Contact List", def, "Existing Contacts:", SELECT_USES_AUTO_LOAD, Rec(individualDef),
                    "~Add A Contact")},
      {LinkListView("Business Actions List", def, "Existing Actions:", LINK_LIST_OPTIONS, ActionType,
                    "~Add An Action")},
      {LinkListView("Business Files List", def, "Existing Files:", LINK_LIST_OPTIONS, FileType, "~Add A File")},
      {ViewSpec{"Business", 578, 355, def, std::move(main)}},
      {FolderSpec{}},
      {IndexSpec{"BusId", def, 0, {1}}},
      {IndexSpec{"BusName", def, 0, {2}}},
  };
}

}  // namespace contacts
