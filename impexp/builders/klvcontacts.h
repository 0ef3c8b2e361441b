// The contacts module's table, in parts: each part makes its records in the
// module's creation order, so the k-th record of the table is Rec(k) below.
// The builder's two arguments are the item types of the to-do module's
// "Action" (Arg(0)) and of the document-tracking module's "File" (Arg(1)).
#pragma once
#include <vector>
#include "klvbuildkit.h"

namespace contacts {

// The records, in creation order.
enum : int {
  codeTypeDef = 1, codeTypeView, codeTypeIndex,
  addressDef, addressView, copyAddressDef, copyAddressView, copyBusinessAddressDef, copyBusinessAddressView,
  phoneDef, phoneView, copyPhoneDef, copyPhoneView,
  codeDef, codeView,
  individualDef, individualNoteView, individualActionsView, individualFilesView, nameInfoView, individualView,
  individualFolder, indLastIndex, indIdIndex, indBNameIndex,
  printEnvelopeDef, printEnvelopeView, printEnvelopesDef, printEnvelopesView,
  printLabelDef, printLabelView, printLabelsDef, printLabelsView,
  individualListingDef, individualListingView, individualListingReport,
  businessDef, businessNoteView, businessContactsView, businessActionsView, businessFilesView, businessView,
  businessFolder, busIdIndex, busNameIndex,
  businessEnvelopesDef, businessEnvelopesView, businessLabelsDef, businessLabelsView,
  businessListingDef, businessListingView, businessListingReport,
  contentsDef, contentsView,
  standardEnvelopeReport, shippingLabelReport,   // then the fifteen label sheets
  lastRecord = 71,
};

constexpr Ref ActionType = Arg(0);
constexpr Ref FileType = Arg(1);

// The records that the modules after this one make, in the module order, up
// to the two definitions whose numbers the contacts module hands on. These
// are the counts of those modules' own tables as they are specified; a
// module that makes another count moves "File" or "Action" and the builders
// that receive the numbers say so.
enum : int {
  librarianRecords = 14,
  softwareRecords = 11,
  inventoryRecords = 12,
  fileCabinetRecords = 12,
  paperwakeRecords = 12,
  fileInPaperwake = 4,   // "File" after its type's definition, view and index
  actionInToDo = 4,      // "Action" after its type's definition, view and index
};

// Option values the module's controls store.
enum : int {
  USES_DEFAULTS = 1,                       // a check box: the sub-record is its array's default
  IS_PRINTER_COMBOBOX = 1,
  IS_ENVELOPE_REPORT_COMBOBOX = 2,
  IS_LABEL_REPORT_COMBOBOX = 3,
  IS_TYPE_LIST_WITH_FIELD_LIST_COMBOBOX = 5,
  DEFAULT_TO_FIRST_FOR_COMBOBOX = 6,
  SELECT_USES_AUTO_LOAD = 1,
  LINK_LIST_OPTIONS = 257,                 // auto load and a bit the name tables do not name
  CONTENTS_LIST_OPTIONS = 25,              // auto load, browse handler for select, background loading
  DONT_RESET_FOCUS = 1,
  DONT_RESET_FOCUS_AND_ADD_SEARCH_HANDLER = 3,
  DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER = 3,
  OPTIONSFLAG2 = 2, OPTIONSFLAG3 = 4, OPTIONSFLAG4 = 8, OPTIONSFLAG5 = 16,
};

// Special control ids the module's controls carry.
enum : int {
  outputDevice = 10,
  phoneDial = 12,
  reportList = 15,
  addressText = 16, cityText = 17, stateText = 18, zipText = 19,
  firstAcross = 20, firstDown = 21,
  countryText = 26,
  addContactName = 31, addBusinessName = 32, addDepartment = 33, addJobTitle = 34,
  addressTextBlock = 35, addressDisplay = 36, phoneDisplay = 37, individualName = 38,
  pageNumber = 41, loadingInfo = 42, advancedSearch = 43,
  searchContactBusinessName = 44, searchContactId = 45, businessNameCombo = 46,
};

// Special field ids: the roles the name, address and phone code looks for.
enum : int {
  businessNameFieldId = 100, titleFieldId = 101, firstNameFieldId = 102, middleNameFieldId = 103,
  lastNameFieldId = 104, suffixFieldId = 105, jobTitleFieldId = 106, itemTypeFieldId = 107,
  fieldNameFieldId = 112, addressTypeFieldId = 114, cityFieldId = 116, stateFieldId = 117,
  zipCodeFieldId = 118, searchValueFieldId = 122, countryFieldId = 123, typeFieldId = 125,
  noteFieldId = 131, addressOptionsFieldId = 132,
};

// Data-string functions.
enum : int {
  individualDataString = 20,
  addressDataString = 21,
  secondFieldDataString = 34,
  phoneDataString = 44,
  businessNameDataString = 56,
  defaultPhoneDataString = 57,
};

std::vector<Step> CodeTypeSteps();          // Code Type with its view and quick list
std::vector<Step> AddressAndPhoneSteps();   // Address, Phone and the copy dialogs
std::vector<Step> CodeSteps();              // Code
std::vector<Step> IndividualSteps();        // Individual, its views, folder and indexes
std::vector<Step> IndividualPrintSteps();   // envelope, label and listing windows
std::vector<Step> BusinessSteps();          // Business, its views, folder and indexes
std::vector<Step> BusinessPrintSteps();     // envelope, label and listing windows
std::vector<Step> ContentsSteps();          // the table of contents
Step IndividualListingReport();
Step BusinessListingReport();
std::vector<Step> AddressReportSteps();     // the envelope and the sixteen label sheets
std::vector<Step> ContactIcons();

// The views that individuals and businesses share in form.
ViewSpec NoteView(const char* name, Ref def, const char* heading, int noteField);
ViewSpec LinkListView(const char* name, Ref def, const char* heading, int options, Ref listed, const char* add);
// The sub-item lists of addresses (field addressField), phones and codes.
std::vector<ControlSpec> ContactLists(int addressField, int addressY, int addressH, int phoneY, int codeY, int listH);

}  // namespace contacts
