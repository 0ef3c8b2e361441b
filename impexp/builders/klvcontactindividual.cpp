// The Individual type: one contact person. Its name, the special field ids
// and the field numbers are what the name and address texts, the print
// windows, the table of contents and the listing report rely on.
#include "klvcontacts.h"
#include "klvmodulenums.h"

namespace contacts {

namespace {
// Describes the record type for one person, and the building blocks its windows share with
// businesses. The helpers in the unnamed namespace serve this file alone; NoteView, LinkListView
// and ContactLists stand outside it so that other builders can call them. Fifteen fields are
// spread over three windows: the main one edits 1 and 12 to 14, Name Information edits 2 to 11,
// and the note window edits 15. The name box and a button in the main window lead to the other
// two.
ControlSpec Entry(int field, int x, int y, int w, const char* heading) {
  return ControlSpec(CONTROL_TYPE_ENTRY_FIELD, field, x, y, w, 15, heading);
}
// special repeats the id that the definition gives the same field, as lastNameFieldId does for
// field 5; the default 0 stands for none, as with Informal Name.
ControlSpec NameEntry(int field, int x, int y, int w, const char* heading, int special = 0) {
  return Entry(field, x, y, w, heading).withFieldType(FIELD_TYPE_STRING).withFieldSpecial(special);
}
// The row is fixed at y 10 with height 25, so a button ends at 35 and stays inside the Show box,
// which spans 5 to 50.
ControlSpec ShowButton(int x, const char* text, FnSpec fn) {
  return ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, x, 10, 60, 25, text).withFn(fn);
}
FnSpec ShowSubView(Ref view) { return {showSubViewFunction, 0, 0, 0, view, 0, 0, 0}; }
ControlSpec SubItemList(int field, int x, int y, int w, int h, const char* heading, int options,
                        std::vector<const char*> columns) {
  ControlSpec c = ControlSpec(CONTROL_TYPE_SUBITEMLIST, field, x, y, w, h, heading)
                      .withFieldType(FIELD_TYPE_ARRAY)
                      .withValues(std::move(columns));
  // These are field options, kept apart from the control options that withOpt sets. They repeat
  // what the definition holds for the array: the defaults option for addresses and phones, 0 for
  // codes.
  c.fieldOpt = options;
  return c;
}
}  // namespace

// The note window and the lists of linked records that individuals and
// businesses share.
ViewSpec NoteView(const char* name, Ref def, const char* heading, int noteField) {
  // The window has def as its type, so the text is edited in the contact's own record: field 15
  // for individuals, 7 for businesses.
  return {name, 530, 280, def,
          {ControlSpec(CONTROL_TYPE_TEXT, 0, 40, 245, 200, 15, heading),
           ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, noteField, 40, 40, 450, 200)
               .withOpt(ALLOW_WORDWRAP)
               .withFieldType(FIELD_TYPE_STRING)}};
}
// listed is used twice, as the type the list shows and as the type the button adds, so a new
// record is of the kind on view; with ActionType both deal in actions.
ViewSpec LinkListView(const char* name, Ref def, const char* heading, int options, Ref listed, const char* add) {
  return {name, 582, 330, def,
          {ControlSpec(CONTROL_TYPE_TEXT, 0, 30, 290, 140, 15, heading),
           ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 30, 60, 466, 228)
               .withOpt(options)
               .withAdd1(listed)
               .withSpecial(linkListControlId),
           ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 30, 20, 146, 28, add)
               .withFn({addLinkToNewRecFunction, 0, 0, 0, 0, 0, listed, 0})}};
}
// The addresses, phones and codes of a contact; h: the lists' heights.
std::vector<ControlSpec> ContactLists(int addressField, int addressY, int addressH, int phoneY, int codeY, int listH) {
  // The three arrays must be consecutive fields: a start of 12 gives 12, 13 and 14 for
  // individuals, and 4 gives 4, 5 and 6 for businesses. Phones span x 20 to 240 and codes 260 to
  // 480, the right edge of the address list.
  return {SubItemList(addressField, 20, addressY, 460, addressH, "Addresses:", FIELDINFO_OPTIONS_USES_DEFAULTS,
                      {"3", "4", "5", "6"}),
          SubItemList(addressField + 1, 20, phoneY, 220, listH, "Phone Numbers:", FIELDINFO_OPTIONS_USES_DEFAULTS,
                      {"2", "3"}),
          SubItemList(addressField + 2, 260, codeY, 220, listH, "Codes:", 0, {"1", "2"})};
}

std::vector<Step> IndividualSteps() {
  const Ref def = Rec(individualDef), business = Rec(businessDef);
  // A field's number is its place here, from 1. A field inserted before Last Name would take
  // number 5 itself, and the IndLast index and the last name searches would then read the wrong
  // field; adding at the end keeps the numbers.
  std::vector<FieldSpec> fields{
      {FIELD_TYPE_STRING, "Id", iconTextFieldId},
      {FIELD_TYPE_STRING, "Salutation", titleFieldId},
      {FIELD_TYPE_STRING, "First Name", firstNameFieldId},
      {FIELD_TYPE_STRING, "Middle Name", middleNameFieldId},
      {FIELD_TYPE_STRING, "Last Name", lastNameFieldId},
      {FIELD_TYPE_STRING, "Suffix", suffixFieldId},
      {FIELD_TYPE_STRING, "Informal Name"},
      {FIELD_TYPE_STRING, "Business Name", businessNameFieldId},
      {FIELD_TYPE_STRING, "Department"},
      {FIELD_TYPE_STRING, "Job Title", jobTitleFieldId},
      {FIELD_TYPE_STRING, "Description"},
      {FIELD_TYPE_ARRAY, "Addresses", 0, FIELDINFO_OPTIONS_USES_DEFAULTS, Rec(addressDef)},
      {FIELD_TYPE_ARRAY, "Phones", 0, FIELDINFO_OPTIONS_USES_DEFAULTS, Rec(phoneDef)},
      {FIELD_TYPE_ARRAY, "Codes", 0, 0, Rec(codeDef)},
      {FIELD_TYPE_STRING, "Note"},
  };

  std::vector<ControlSpec> names{
      NameEntry(2, 163, 245, 94, "Title:", titleFieldId),
      NameEntry(3, 423, 245, 153, "First Name:", firstNameFieldId),
      NameEntry(4, 163, 220, 94, "Middle Name:", middleNameFieldId),
      NameEntry(5, 423, 221, 153, "Last Name:", lastNameFieldId),
      NameEntry(6, 163, 194, 94, "Suffix:", suffixFieldId),
      NameEntry(7, 423, 195, 153, "Informal Name:"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 20, 143, 99, 16, "Business Name:"),
      ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 8, 124, 12, 294, 150, "Business Name:")
          .withOpt(2)
          .withAdd1(business)
          .withSpecial(businessNameCombo),
      // Links the business chosen in the combo box found by its special control id.
      ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 421, 163, 161, 27, "Link This Business")
          .withFn({linkSelectedFunction, 0, 0, 0, 0, 0, businessNameCombo, CONTROL_TYPE_DEFINEABLE_COMBOBOX}),
      ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 421, 137, 161, 27, "Copy Business Address")
          .withFn({showDialogFunction, Rec(copyBusinessAddressDef), 0, 0, 0, 0, 0, 0}),
      Entry(9, 126, 116, 450, "Department:"),
      Entry(10, 126, 88, 450, "Job Title:"),
      Entry(11, 126, 57, 450, "Description:"),
  };

  std::vector<ControlSpec> main{
      NameEntry(1, 48, 331, 100, "Id:", iconTextFieldId),
      ControlSpec(CONTROL_TYPE_CUSTOM_MLE, 0, 20, 239, 460, 65, "Name Information:")
          .withFn(ShowSubView(Rec(nameInfoView))),
  };
  for (ControlSpec& c : ContactLists(12, 147, 67, 50, 50, 74)) main.push_back(std::move(c));
  // Four buttons set 90 apart start at 100, so the last ends at 370 + 60 = 430, within the box's
  // right edge of 440.
  main.push_back(ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 80, 5, 360, 45, "Show"));
  main.push_back(ShowButton(100, "A~ctions", ShowSubView(Rec(individualActionsView))));
  main.push_back(ShowButton(190, "~Links", {showLinksFunction, 0, 0, 0, 0, 0, 0, 0}));
  main.push_back(ShowButton(280, "F~iles", ShowSubView(Rec(individualFilesView))));
  main.push_back(ShowButton(370, "~Notes", ShowSubView(Rec(individualNoteView))));

  return {
      {DefSpec{"Individual", Rec(individualView), "individ.ico", individualDataString, std::move(fields)}},
      {NoteView("Individual Contact Note", def, "Notes for this individual:", 15)},
      {LinkListView("Individual's Actions List", def, "Existing Actions:", LINK_LIST_OPTIONS, ActionType,
                    "~Add An Action")},
      {LinkListView("Individual's Files List", def, "Existing Files:", LINK_LIST_OPTIONS, FileType, "~Add A File")},
      {ViewSpec{"Name Information", 592, 282, def, std::move(names)}},
      {ViewSpec{"Individual", 578, 355, def, std::move(main)}},
      {FolderSpec{}},
      {IndexSpec{"IndLast", def, 0, {5}}},
      {IndexSpec{"IndId", def, 0, {1}}},
      {IndexSpec{"IndBName", def, 0, {8}}},
  };
}

}  // namespace contacts
