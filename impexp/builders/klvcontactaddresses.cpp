// Addresses and phones: the sub-records of individuals and businesses, their
// windows and the dialogs that copy one from another record. The data-string
// functions find these types by their names, their type fields by special
// field id and the kinds by the value lists' texts.
#include "klvcontacts.h"
#include "klvmodulenums.h"

namespace contacts {

namespace {
// A label bound to no field, hence the fixed 0; the size is given in full because the labels
// differ in width and height.
ControlSpec Text(int x, int y, int w, int h, const char* text) {
  return ControlSpec(CONTROL_TYPE_TEXT, 0, x, y, w, h, text);
}
// A push button bound to no field; what it does comes entirely from fn, whose eight values go by
// position.
ControlSpec Button(int x, int y, int w, int h, const char* text, FnSpec fn) {
  return ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, x, y, w, h, text).withFn(fn);
}

// The search dialog that copies a found address or phone.
ViewSpec CopyExistingView(const char* name, Ref def, const char* copyText, Ref listed) {
  // Shared by the address and phone dialogs. def is the dialog's own definition, whose three
  // fields the first three input controls use in order, and listed is the type of the records to
  // be found and copied; swapping them would list the wrong type. A combobox's height includes its
  // drop-down list: 243 + 100 = 343 puts its top near that of its label, 323 + 15 = 338, so change
  // y and height together.
  return {name, 555, 350, def,
          {Text(30, 323, 40, 15, "Type:"),
           ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 125, 243, 200, 100)
               .withOpt(IS_TYPE_LIST_WITH_FIELD_LIST_COMBOBOX)
               .withSpecial(typeListControlId),
           Text(30, 293, 80, 15, "Field Name:"),
           ControlSpec(CONTROL_TYPE_COMBOBOX, 2, 125, 234, 200, 79)
               .withOpt(DEFAULT_TO_FIRST_FOR_COMBOBOX)
               .withSpecial(fieldNameControlId),
           ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 3, 127, 264, 195, 15, "Value:").withSpecial(searchValueControlId),
           Button(348, 302, 91, 26, "~Refresh List", {refreshListFunction, 0, 0, 0, 0, 0, 0, 0}),
           Button(348, 261, 170, 26, copyText, {copySelectedRecordFunction, 0, 0, 0, 0, 0, 0, 0}),
           ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 75, 30, 450, 196)
               .withAdd2(listed)
               .withSpecial(searchResultsControlId)}};
}

// The fields of a search dialog, in the order CopyExistingView numbers them: 1 the item type, 2
// the field to search, 3 the text. Both copy dialogs use the same definition and window layout, so
// a field added or moved here needs the same change there. The special ids mark the fields
// independently of their names.
DefSpec CopyExistingDef(const char* name, Ref view) {
  return {name, view, "", 0,
          {{FIELD_TYPE_INT, "Item Type", itemTypeFieldId},
           {FIELD_TYPE_INT, "Field Name", fieldNameFieldId},
           {FIELD_TYPE_STRING, "Search Text", searchValueFieldId}}};
}
}  // namespace

// Returns ten steps: five definitions, each followed by its view. All of them are records and take
// a number, so their order, and the place where the caller puts the list in its table, must agree
// with the positions that addressDef, phoneDef and the other constants stand for. The print
// buttons refer to records outside these ten, which works because numbers are planned before
// anything is made.
std::vector<Step> AddressAndPhoneSteps() {
  // Each serves as the definition of its own view and as the type listed in its copy dialogs;
  // address is also the record type that the envelope and label buttons pass last.
  const Ref address = Rec(addressDef), phone = Rec(phoneDef);
  // Field numbers follow the Address definition returned below, from 1 for Type to 8 for Note. The
  // four boxes under "Add To Address" all use field 2 and differ only in the bit given by
  // withAdd1, so each needs a bit of its own. A new address starts with OPTIONSFLAG2 |
  // OPTIONSFLAG3: Contact's Name and Business Name are ticked, Department and Job Title are not.
  // The Default Address box is bound to no field and relies on USES_DEFAULTS.
  std::vector<ControlSpec> addressControls{
      Text(48, 275, 36, 15, "Type:"),
      ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 85, 191, 101, 100)
          .withValues({"Home", "Work", "Vacation", "EMail", "School", "Temp", "Other"}),
      Text(30, 240, 53, 16, "Address:"),
      ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 3, 87, 146, 200, 110).withSpecial(addressText),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 4, 90, 120, 197, 15, "City:").withSpecial(cityText),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 5, 90, 90, 53, 15, "State:").withSpecial(stateText),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 6, 195, 90, 92, 15, "Zip:").withSpecial(zipText),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 7, 90, 62, 197, 15, "Country:").withSpecial(countryText),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 8, 90, 33, 351, 15, "Note:"),
      ControlSpec(CONTROL_TYPE_CHECKBOX, 0, 305, 273, 120, 15, "Default Address").withOpt(USES_DEFAULTS),
      ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 305, 145, 141, 117, "Add To Address"),
      // Each box one bit of "Options": what the address text puts before the lines.
      ControlSpec(CONTROL_TYPE_CHECKBOX, 2, 313, 221, 120, 15, "Contact's Name")
          .withAdd1(OPTIONSFLAG2)
          .withSpecial(addContactName),
      ControlSpec(CONTROL_TYPE_CHECKBOX, 2, 313, 201, 120, 15, "Business Name")
          .withAdd1(OPTIONSFLAG3)
          .withSpecial(addBusinessName),
      ControlSpec(CONTROL_TYPE_CHECKBOX, 2, 313, 182, 120, 15, "Department")
          .withAdd1(OPTIONSFLAG4)
          .withSpecial(addDepartment),
      ControlSpec(CONTROL_TYPE_CHECKBOX, 2, 313, 161, 120, 15, "Job Title")
          .withAdd1(OPTIONSFLAG5)
          .withSpecial(addJobTitle),
      Button(303, 116, 142, 25, "~Copy An Address", {showDialogFunction, Rec(copyAddressDef), 0, 0, 0, 0, 0, 0}),
      Button(304, 87, 142, 25, "Print ~Envelope",
             {showPrintWindowFunction, Rec(printEnvelopeDef), 0, 0, 0, PRINT_CUR_REC_ONLY,
              Rec(standardEnvelopeReport), address}),
      Button(304, 57, 142, 25, "Print ~Label",
             {showPrintWindowFunction, Rec(printLabelDef), 0, 0, 0, PRINT_CUR_REC_ONLY, Rec(shippingLabelReport),
              address}),
      Button(248, 5, 199, 24, "Copy Address To Clipboard", {copyAddressToClipboardFunction, 0, 0, 0, 0, 0, 0, 0}),
  };

  // Fields 1 to 3 are Type, Phone Number and Note of the Phone definition below. The kinds differ
  // from those of an address, with Cellular, Pager, two fax entries and Modem but no EMail, so the
  // two lists are kept apart. The Type box again reaches up to its label: 10 + 100 and 95 + 15
  // both give 110.
  std::vector<ControlSpec> phoneControls{
      Text(30, 95, 40, 15, "Type:"),
      ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 75, 10, 85, 100)
          .withValues({"Home", "Work", "Vacation", "Cellular", "Pager", "Fax-Work", "Fax-Home", "Modem", "School",
                       "Temp", "Other"}),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 285, 95, 185, 15, "Phone Number:")
          .withSpecial(phoneDial)
          .withFieldType(FIELD_TYPE_STRING)
          .withFieldSpecial(iconTextFieldId),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 3, 77, 64, 393, 15, "Note:").withFieldType(FIELD_TYPE_STRING),
      Button(75, 30, 129, 25, "~Copy A Phone", {showDialogFunction, Rec(copyPhoneDef), 0, 0, 0, 0, 0, 0}),
      Button(342, 31, 129, 25, "Dial ~Phone", {autoDialerFunction, 0, 0, 0, 0, 0, 0, 0}),
      ControlSpec(CONTROL_TYPE_CHECKBOX, 0, 316, 127, 156, 15, "Default Phone Number").withOpt(USES_DEFAULTS),
  };

  // Both control lists are moved into their views here and must not be read afterwards. Copy
  // Business Address has no fields because its window only offers a list and a button: the list
  // loads by SELECT_USES_AUTO_LOAD, where the other two copy dialogs have search fields and a
  // Refresh List button. Its copy button calls the same function as theirs, but with option 1
  // instead of 0.
  return {
      {DefSpec{"Address", Rec(addressView), "", addressDataString,
               {{FIELD_TYPE_INT, "Type", addressTypeFieldId, FIELDINFO_OPTIONS_UINT8},
                // A new address names the contact and the business.
                {FIELD_TYPE_INT, "Options", addressOptionsFieldId, FIELDINFO_OPTIONS_UINT8, OPTIONSFLAG2 | OPTIONSFLAG3},
                {FIELD_TYPE_STRING, "Address", iconTextFieldId},
                {FIELD_TYPE_STRING, "City", cityFieldId},
                {FIELD_TYPE_STRING, "State", stateFieldId},
                {FIELD_TYPE_STRING, "Zip Code", zipCodeFieldId},
                {FIELD_TYPE_STRING, "Country", countryFieldId},
                {FIELD_TYPE_STRING, "Note", noteFieldId}}}},
      {ViewSpec{"Address", 476, 321, address, std::move(addressControls)}},
      {CopyExistingDef("Copy Existing Address", Rec(copyAddressView))},
      {CopyExistingView("Copy Existing Address", Rec(copyAddressDef), "~Copy Selected Address", address)},
      {DefSpec{"Copy Business Address", Rec(copyBusinessAddressView), "", 0, {}}},
      {ViewSpec{"Copy Business Address", 555, 280, Rec(copyBusinessAddressDef),
                {Button(348, 235, 170, 26, "~Copy Selected Address", {copySelectedRecordFunction, 0, 0, 0, 0, 1, 0, 0}),
                 ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 75, 30, 450, 196)
                     .withOpt(SELECT_USES_AUTO_LOAD)
                     .withAdd2(address)
                     .withSpecial(businessAddressListControlId)}}},
      {DefSpec{"Phone", Rec(phoneView), "", phoneDataString,
               {{FIELD_TYPE_INT, "Type", typeFieldId, FIELDINFO_OPTIONS_UINT8},
                {FIELD_TYPE_STRING, "Phone Number", iconTextFieldId},
                {FIELD_TYPE_STRING, "Note", noteFieldId}}}},
      {ViewSpec{"Phone", 500, 158, phone, std::move(phoneControls)}},
      {CopyExistingDef("Copy Existing Phone", Rec(copyPhoneView))},
      {CopyExistingView("Copy Existing Phone", Rec(copyPhoneDef), "~Copy Selected Phone", phone)},
  };
}

}  // namespace contacts
