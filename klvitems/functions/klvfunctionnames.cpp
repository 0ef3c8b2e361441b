// The names of the system's numbers: the identifiers that definition scripts
// write for them (stored scripts rely on every character) and, where users see
// them, their display texts; and the names of definition records and types.
#include <cctype>
#include <string>
#include "function.h"
#include "item.h"
#include "klvnametables.h"
#include "klvprog.h"
#include "viewitem.h"

namespace {

using Table = std::span<const KLVNamedNumber>;

// Rows without a display text still have an identifier for scripts, but loadFunctionList skips
// them: 3 is written as executeItemFunction and does not appear in the box. Giving such a row a
// text is enough to put it in the list. Numbers 5 and 6 are also tested by value there, so
// renumbering them means changing that test as well.
const KLVNamedNumber kFunctionIds[] = {
    {1, "viewItemFunction", "View Item"},
    {2, "browseItemsFunction", "Browse Items"},
    {3, "executeItemFunction", nullptr},
    {4, "internalCommandFunction", "Internal Command"},
    {5, "showSubViewFunction", "Show SubWindow"},
    {6, "addSubRecFunction", "Add SubRec"},
    {7, "findItemFunction", "Find Item"},
    {8, "findItemFromTemplateFunction", "Find Item From Template"},
    {9, "showDialogFunction", "Show Dialog"},
    {10, "browseViewsFunction", "Browse Views (Design Mode)"},
    {11, "designViewFunction", "Design View"},
    {12, "printReportFunction", "Print Report"},
    {13, "designReportsFunction", "Browse Reports (Design Mode)"},
    {14, "designReportFunction", "Design Report"},
    {15, "showPrintWindowFunction", "Show Print Window"},
    {16, "setJobPropertiesFunction", "Set Job Properties"},
    {17, "autoDialerFunction", "AutoDialer"},
    {18, "fileLauncherFunction", "File Launcher"},
    {19, "refreshListFunction", "Refresh List"},
    {20, "makeDataStringForIndividualFunction", nullptr},
    {21, "makeDataStringForAddressFunction", nullptr},
    {22, "addLinkToNewRecFunction", "Add Link To New Record"},
    {23, "addLinkToExistingRecFunction", "Add Link To Existing Record"},
    {24, "browseLinksInMaintModeFunction", "Browse Links (Maintenance Mode)"},
    {25, "showLinksFunction", "Show Links"},
    {26, "showNewItemFolderFunction", "Show Template Folder"},
    {27, "showFindFolderFunction", "Show Find Folder"},
    {28, "showReportsFolderFunction", "Show Reports Folder"},
    {29, "linkSelectedFunction", nullptr},
    {30, "showLinkDetailsFunction", "Show Link Details"},
    {31, "copySelectedRecordFunction", nullptr},
    {32, "setAdvancedSearchFunction", "Set Advanced Search"},
    {33, "makeDataStringFromFirstFieldFunction", nullptr},
    {34, "makeDataStringFromSecondFieldFunction", nullptr},
    {35, "makeDataStringFromThirdFieldFunction", nullptr},
    {36, "makeDataStringFromFourthFieldFunction", nullptr},
    {37, "makeDataStringFromFifthFieldFunction", nullptr},
    {38, "makeDataStringFromSixthFieldFunction", nullptr},
    {39, "makeDataStringFromFirstTwoFieldsFunction", nullptr},
    {40, "makeDataStringFromFirstThreeFieldsFunction", nullptr},
    {41, "makeDataStringFromFirstFourFieldsFunction", nullptr},
    {42, "makeDataStringFromFirstFiveFieldsFunction", nullptr},
    {43, "makeDataStringFromFirstSixFieldsFunction", nullptr},
    {44, "makeDataStringForPhoneFunction", nullptr},
    {45, "makeDataStringForActionFunction", nullptr},
    {46, "makeDataStringUsingFields12347Function", nullptr},
    {47, "makeDataStringUsingFields12356Function", nullptr},
    {48, "makeDataStringUsingFields123567Function", nullptr},
    {49, "makeDataStringUsingFields12368Function", nullptr},
    {50, "makeDataStringUsingFields13Function", nullptr},
    {51, "makeDataStringUsingFields1342Function", nullptr},
    {52, "makeDataStringUsingFields51234Function", nullptr},
    {53, "browseDefinitionsInDesignModeFunction", "Browse Definitions (Design Mode)"},
    {54, "designDefinitionFunction", "Design Definition"},
    {55, "copyAddressToClipboardFunction", "Copy Address To Clipboard"},
    {56, "makeDataStringBusinessNameFunction", nullptr},
    {57, "makeDataStringDefaultPhoneFunction", nullptr},
    {58, "showCalendarFunction", "Show Calendar"},
    {59, "showRemindersFunction", "Show Reminders"},
    {60, "makeDataStringForEventDetailsFunction", nullptr},
    {61, "makeDataStringWorkPhoneFunction", nullptr},
    {62, "makeDataStringHomePhoneFunction", nullptr},
    {63, "makeDataStringFaxWorkPhoneFunction", nullptr},
    {64, "makeDataStringFaxHomePhoneFunction", nullptr},
    {65, "makeDataStringCellularPhoneFunction", nullptr},
    {66, "makeDataStringPagerPhoneFunction", nullptr},
    {67, "makeDataStringVacationPhoneFunction", nullptr},
    {68, "makeDataStringModemPhoneFunction", nullptr},
    {69, "makeDataStringSchoolPhoneFunction", nullptr},
    {70, "makeDataStringTempPhoneFunction", nullptr},
    {71, "makeDataStringOtherPhoneFunction", nullptr},
    {72, "makeDataStringDefaultAddressFunction", nullptr},
    {73, "makeDataStringWorkAddressFunction", nullptr},
    {74, "makeDataStringHomeAddressFunction", nullptr},
    {75, "makeDataStringEMailAddressFunction", nullptr},
    {76, "makeDataStringVacationAddressFunction", nullptr},
    {77, "makeDataStringSchoolAddressFunction", nullptr},
    {78, "makeDataStringTempAddressFunction", nullptr},
    {79, "makeDataStringOtherAddressFunction", nullptr},
    {80, "makeDataStringCodeListFunction", nullptr},
    {81, "stopShowingRemindersFunction", "Stop Showing Reminders"},
    {82, "makeDataStringUsingEventDetailsOnlyFunction", nullptr},
    {83, "showEventDetailsFunction", "Show Event Details"},
};

// loadSpecialFieldIdList appends these rows as they stand, so their order here is the order users
// see, and each row needs a text because it is passed on without a null check. The numbers jump
// from 1 to 100, so a row's position says nothing about its number.
const KLVNamedNumber kSpecialFieldIds[] = {
    {1, "iconTextFieldId", "Icon Text"},
    {100, "businessNameFieldId", "Business Name"},
    {101, "titleFieldId", "Title"},
    {102, "firstNameFieldId", "First Name"},
    {103, "middleNameFieldId", "Middle Name"},
    {104, "lastNameFieldId", "Last Name"},
    {105, "suffixFieldId", "Suffix"},
    {106, "jobTitleFieldId", "Job Title"},
    {107, "itemTypeFieldId", "Item Type"},
    {108, "anyTextFieldId", "Any Text"},
    {109, "searchResultsFieldId", "Search Results"},
    {110, "linkedRecNumFieldId", "Linked Record Number"},
    {111, "recNumFieldId", "Record Number"},
    {112, "fieldNameFieldId", "Field Name"},
    {113, "departmentFieldId", "Department"},
    {114, "addressTypeFieldId", "Address Type"},
    {115, "addressFieldId", "Address"},
    {116, "cityFieldId", "City"},
    {117, "stateFieldId", "State"},
    {118, "zipCodeFieldId", "Zip Code"},
    {119, "startTimeFieldId", "Start Time"},
    {120, "endTimeFieldId", "End Time"},
    {121, "durationFieldId", "Duration"},
    {122, "searchValueFieldId", "Search Value"},
    {123, "countryFieldId", "Country"},
    {124, "fileExecuteFieldId", "File Execute"},
    {125, "typeFieldId", "Type"},
    {126, "completedFieldId", "Completed"},
    {127, "dateFieldId", "Date"},
    {128, "timeFieldId", "Time"},
    {129, "frequencyFieldId", "Frequency"},
    {130, "personFieldId", "Person"},
    {131, "noteFieldId", "Note"},
    {132, "addressOptionsFieldId", "Address Options"},
};

// The order users see comes from kSpecialControlOrder, so a new row stays out of the list until
// its number is added there. In return, each number in that order must keep a row with a text
// here, because loadSpecialControlIdList uses the row it finds without a null check.
const KLVNamedNumber kSpecialControlIds[] = {
    {1, "linkListControlId", "Link List"},
    {2, "contentsControlId", "Contents"},
    {3, "contentsListControlId", "Contents List"},
    {4, "typeListControlId", "Type List"},
    {5, "viewListControlId", "View List"},
    {6, "startTimeControlId", "Start Time"},
    {7, "endTimeControlId", "End Time"},
    {8, "durationControlId", "Duration"},
    {9, "recNumControlId", "Record Number"},
    {10, "outputDeviceControlId", "Output Device"},
    {11, "anyTextControlId", "Any Text"},
    {12, "phoneDialControlId", "Phone Dial"},
    {13, "fileExecuteControlId", "File Execute"},
    {14, "searchConditionControlId", "Search Condition"},
    {15, "reportListControlId", "Report List"},
    {16, "addressControlId", "Address"},
    {17, "cityControlId", "City"},
    {18, "stateControlId", "State"},
    {19, "zipControlId", "Zip"},
    {20, "firstAcrossControlId", "Number Across"},
    {21, "firstDownControlId", "Number Down"},
    {22, "fieldNameControlId", "Field Name"},
    {23, "searchValueControlId", "Search Value"},
    {24, "searchResultsControlId", "Search Results"},
    {25, "dataStringControlId", "Data String"},
    {26, "countryControlId", "Country"},
    {27, "fileDataControlId", "File Data"},
    {28, "dateControlId", "Date"},
    {29, "completedControlId", "Completed"},
    {30, "frequencyControlId", "Frequency"},
    {31, "addContactNameControlId", "Add Contact Name"},
    {32, "addBusinessNameControlId", "Add Business Name"},
    {33, "addDepartmentControlId", "Add Department"},
    {34, "addJobTitleControlId", "Add Job Title"},
    {35, "addressTextControlId", "Address Text"},
    {36, "addressDisplayControlId", "Address Display"},
    {37, "phoneDisplayControlId", "Phone Display"},
    {38, "nameControlId", "Name"},
    {39, "curDateControlId", "Current Date"},
    {40, "curTimeControlId", "Current Time"},
    {41, "curPageNumberControlId", "Current Page Number"},
    {42, "loadingInfoControlId", "Loading Info"},
    {43, "advancedSearchControlId", "Advanced Search"},
    {44, "searchContactBusinessNameControlId", nullptr},
    {45, "searchContactIdControlId", nullptr},
    {46, "businessNameControlId", nullptr},
    {47, "businessAddressListControlId", nullptr},
    {48, "dayEventListControlId", "Day Event List"},
    {49, "calendarDateControlId", "Calendar Date"},
    {50, "startDateControlId", "Start Date"},
    {51, "endDateControlId", "End Date"},
    {52, "printRemindersControlId", "Print Reminders"},
    {53, "showOnCalendarControlId", "Show On Calendar"},
    {54, "showRemindersControlId", "Show Reminders"},
    {55, "calendarPersonControlId", "Calendar Person"},
    {56, "personControlId", "Person"},
};

// These display names serve getControlTypeName, while the choice list has its own texts in
// kControlTypeChoices. Type 4 is Multi Line Edit here and MultiLine Entry Field there, so a new
// wording in one does not reach the other. Types 1 and 18 are named here but cannot be chosen from
// that list.
const KLVNamedNumber kControlTypes[] = {
    {1, "CONTROL_TYPE_CUSTOM", "Custom Field"},
    {2, "CONTROL_TYPE_TEXT", "Text Field"},
    {3, "CONTROL_TYPE_ENTRY_FIELD", "Entry Field"},
    {4, "CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD", "Multi Line Edit"},
    {5, "CONTROL_TYPE_CUSTOM_MLE", "Custom MLE"},
    {6, "CONTROL_TYPE_LISTBOX", "ListBox"},
    {7, "CONTROL_TYPE_COMBOBOX", "ComboBox"},
    {8, "CONTROL_TYPE_CHECKBOX", "CheckBox"},
    {9, "CONTROL_TYPE_RADIOBUTTON", "Radio Button"},
    {10, "CONTROL_TYPE_RADIOBUTTONGROUP", "Radio Button Group"},
    {11, "CONTROL_TYPE_PUSHBUTTON", "Push Button"},
    {12, "CONTROL_TYPE_GROUPBOX", "GroupBox"},
    {13, "CONTROL_TYPE_SUBITEMLIST", "SubItem List"},
    {14, "CONTROL_TYPE_SUBITEM_COMBOBOX", "SubItem ComboBox"},
    {15, "CONTROL_TYPE_DEFINEABLE_COMBOBOX", "Defineable ComboBox"},
    {16, "CONTROL_TYPE_ITEM_SELECTLIST", "Select List"},
    {17, "CONTROL_TYPE_DISPLAY_FIELD", "Display Field"},
    {18, "CONTROL_TYPE_PRINTERCOMBOBOX", "Printer ComboBox"},
    {19, "CONTROL_TYPE_GRAPHIC_PUSHBUTTON", "Graphic Push Button"},
    {20, "CONTROL_TYPE_BITMAP", "Bitmap"},
    {21, "CONTROL_TYPE_SEARCH_FIELD", "Search Field"},
    {22, "CONTROL_TYPE_SEARCH_COMBOBOX", "Search ComboBox"},
    {23, "CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX", "Search Defineable ComboBox"},
    {24, "CONTROL_TYPE_SEARCH_CHECKBOX", "Search CheckBox"},
    {25, "CONTROL_TYPE_PRINT_CHECKBOX", "Print CheckBox"},
    {26, "CONTROL_TYPE_SECTIONBOX", "SectionBox"},
};

// loadFieldTypeList takes its texts from here through getFieldTypeName, so a new wording changes
// the box as well. Type 6 shows users the same text as a number without a row, yet scripts still
// get its own identifier. The last two numbers, just below 2^31, rule out using a type as an array
// index.
const KLVNamedNumber kFieldTypes[] = {
    {0, "FIELD_TYPE_HEADER", "<Not Set>"},
    {1, "FIELD_TYPE_INT", "Int"},
    {2, "FIELD_TYPE_STRING", "String"},
    {3, "FIELD_TYPE_DATE", "Date"},
    {4, "FIELD_TYPE_MONEY", "Money"},
    {5, "FIELD_TYPE_ARRAY", "Array"},
    // A packed object is not offered to users.
    {6, "FIELD_TYPE_PACK_OBJECT", "<Unknown>"},
    {7, "FIELD_TYPE_TIME", "Time"},
    {8, "FIELD_TYPE_NUMBER", "Number"},
    {9, "FIELD_TYPE_CUSTOM", "Custom"},
    {10, "FIELD_TYPE_DURATION", "Duration"},
    {11, "FIELD_TYPE_RECNUM", "Rec Num"},
    {12, "FIELD_TYPE_SUBRECNUM", "SubRec Num"},
    // The types of the record's own flag byte and flag word.
    {2147483647, "FIELD_TYPE_UINT8", "UInt8"},
    {2147483646, "FIELD_TYPE_UINT16", "UInt16"},
};

// The numbers agree with kCommandChoices and have to stay in step with it. The texts for 6 and 7
// differ by the case of one letter, Or here and or there.
const KLVNamedNumber kCommands[] = {
    {1, "firstItem", "First"},       {2, "prevItem", "Prev"},
    {3, "nextItem", "Next"},         {4, "lastItem", "Last"},
    {5, "newItem", "New"},           {6, "firstOrNewItem", "First Or New"},
    {7, "lastOrNewItem", "Last Or New"},
};

// The numbering carries meaning, because loadSearchCommandList offers 1 up to a last number that
// depends on the field type. Record numbers stop at 1 and so allow equality only, numbers, dates
// and times stop at 5, and texts go on to 7. A comparison inserted in the middle would shift what
// each field type is offered.
const KLVNamedNumber kSearchCommands[] = {
    {1, "Equal", "equal to"},
    {2, "Greater", "greater than"},
    {3, "Less", "less than"},
    {4, "GreaterOrEqual", "greater than or equal to"},
    {5, "LessOrEqual", "less than or equal to"},
    {6, "StartsWith", "starts with"},
    {7, "Contains", "contains"},
};

// The null texts do no harm because getIconNumName goes through SymbolOnly, which reads the
// identifier alone.
const KLVNamedNumber kIconNums[] = {
    {1, "ContactsIconNum", nullptr},  {2, "CheckingIconNum", nullptr}, {3, "SoftwareIconNum", nullptr},
    {4, "DocumentIconNum", nullptr},  {5, "FileCabIconNum", nullptr},  {6, "HoursIconNum", nullptr},
    {7, "HouseIconNum", nullptr},     {8, "LibraryIconNum", nullptr},  {9, "NotesIconNum", nullptr},
    {10, "PropertyIconNum", nullptr}, {11, "RecipeIconNum", nullptr},  {12, "ScheduleIconNum", nullptr},
    {13, "ToDoIconNum", nullptr},     {14, "FolderIconNum", nullptr},  {15, "BackupIconNum", nullptr},
    {16, "BrowseIconNum", nullptr},   {17, "DesignIconNum", nullptr},  {18, "ImpExpIconNum", nullptr},
    {19, "OptionsIconNum", nullptr},  {20, "ExpenseIconNum", nullptr}, {21, "PhoneMsgIconNum", nullptr},
};

// System record types and their required views, the built-in folders, and
// numbers kept for later.
const KLVNamedNumber kRequiredItems[] = {
    {0, "anyType", nullptr},
    {1, "itemDefType", nullptr},
    {2, "itemDefView", nullptr},
    {3, "itemViewType", nullptr},
    {4, "itemViewView", nullptr},
    {5, "folderType", nullptr},
    {6, "folderView", nullptr},
    {7, "reservedType", nullptr},
    {8, "reservedView", nullptr},
    {9, "reportType", nullptr},
    {10, "reportView", nullptr},
    {11, "searchType", nullptr},
    {12, "searchView", nullptr},
    {13, "indexType", nullptr},
    {14, "indexView", nullptr},
    {15, "linkType", nullptr},
    {16, "linkView", nullptr},
    {17, "showLinksType", nullptr},
    {18, "showLinksView", nullptr},
    {19, "linkExistingType", nullptr},
    {20, "linkExistingView", nullptr},
    {21, "userType", nullptr},
    {22, "userView", nullptr},
    {23, "moduleType", nullptr},
    {24, "moduleView", nullptr},
    {25, "searchResultsListType", nullptr},
    {26, "searchResultsListView", nullptr},
    {27, "findAnyType", nullptr},
    {28, "findAnyView", nullptr},
    {29, "findRecNumType", nullptr},
    {30, "findRecNumView", nullptr},
    {31, "showRelatedViewsType", nullptr},
    {32, "showRelatedViewsView", nullptr},
    {33, "mainFolderNum", nullptr},
    {34, "maintenanceFolderNum", nullptr},
    {35, "advancedMaintFolderNum", nullptr},
    {36, "newItemFolderNum", nullptr},
    {37, "newItemSystemItemsFolderNum", nullptr},
    {38, "newItemSubItemsFolderNum", nullptr},
    {39, "findItemFolderNum", nullptr},
    {40, "searchResultsFolderNum", nullptr},
    {41, "designFolderNum", nullptr},
    {42, "designSearchWindowsFolderNum", nullptr},
    {43, "designSystemItemsFolderNum", nullptr},
    {44, "designSubItemsFolderNum", nullptr},
    {45, "designReportsFolderNum", nullptr},
    {46, "designPrintWindowsFolderNum", nullptr},
    {47, "reportsFolderNum", nullptr},
    {48, "dataFolderNum", nullptr},
    {49, "startupFolderNum", nullptr},
    {50, "jumpListFolderNum", nullptr},
    {51, "reserved51", nullptr},
    {52, "reserved52", nullptr},
    {53, "reserved53", nullptr},
    {54, "reserved54", nullptr},
    {55, "reserved55", nullptr},
    {56, "reserved56", nullptr},
};

KLVString Digits(unsigned long n) { return KLVString(std::to_string(n)); }

// The identifier of a number, or its own digits.
KLVString Symbol(Table table, unsigned long n) {
  // A number without a row is written as its digits, so a script keeps the value even when it has
  // no identifier. In kIconNums, 14 gives FolderIconNum and 99 gives 99.
  const KLVNamedNumber* row = FindNamedNumber(table, n);
  return row ? KLVString(row->symbol) : Digits(n);
}

// Tables whose numbers users never see by name: only the identifier exists.
KLVString SymbolOnly(Table table, unsigned long n, int symbolic) {
  // Asking for a display name here is a mistake of the caller and is asserted. If the assertion
  // returns, the caller still gets the identifier.
  if (!symbolic) pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", nullptr, 0);
  return Symbol(table, n);
}

// The two modes treat an unknown number differently: a script gets the digits, users get
// unnamedText. Control type 27 is thus 27 in a script and the unknown text on screen. Pass only
// tables with a text in every row, since the text is used without a null check; tables with null
// texts belong to SymbolOnly.
KLVString Named(Table table, unsigned long n, int symbolic, const KLVString& unnamedText) {
  if (symbolic) return Symbol(table, n);
  const KLVNamedNumber* row = FindNamedNumber(table, n);
  return row ? KLVString(row->text) : unnamedText;
}

// A user-given name as an identifier: blanks removed, the suffix added, the
// first character in lower case.
KLVString Identifier(const KLVString& name, const char* suffix) {
  std::string id;
  // Only the blank character is dropped. Digits, punctuation and tabs in the user's name stay in
  // the identifier.
  for (char c : name.std())
    if (c != ' ') id += c;
  // The suffix goes on before the first character is changed, so that there is one even if the
  // name is empty or all blanks: the callers pass a suffix that is not empty, and such a name with
  // Type gives type. In the usual case, Phone Call with Type becomes PhoneCallType and then
  // phoneCallType.
  id += suffix;
  // The inner cast is needed because a plain char may be negative, and tolower is undefined for
  // negative values other than EOF.
  id[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(id[0])));
  return KLVString(id);
}

}  // namespace

// The arrays are private to this file, and these three functions let other files walk them. A span
// holds a pointer and a length, not a copy, and stays valid for the whole run because the arrays
// are static.
std::span<const KLVNamedNumber> FunctionIdNames() { return kFunctionIds; }
std::span<const KLVNamedNumber> SpecialFieldIdNames() { return kSpecialFieldIds; }
// Some of these rows have a null text, so a caller that shows texts must either test them or pick
// its numbers, as kSpecialControlOrder does.
std::span<const KLVNamedNumber> SpecialControlIdNames() { return kSpecialControlIds; }

// The rows are searched from the start, so a table may have gaps and needs no sorting; if a number
// stood in it twice, the first row would win. The pointer leads into the table itself and must not
// be deleted. Null means that the number has no row.
const KLVNamedNumber* FindNamedNumber(std::span<const KLVNamedNumber> table, unsigned long n) {
  // The reference matters: the address returned must be that of the row in the table, not of a
  // loop copy that is gone after the return.
  for (const KLVNamedNumber& row : table)
    if (row.number == n) return &row;
  return nullptr;
}

KLVString KLVFunctionOptions::getFunctionIdName(unsigned long id, int symbolic) {
  // The table does hold display texts, but loadFunctionList reads them straight from
  // FunctionIdNames. A call here with symbolic 0 asserts.
  return SymbolOnly(kFunctionIds, id, symbolic);
}

KLVString KLVFunctionOptions::getSpecialFieldIdName(unsigned long id, int symbolic) {
  // For example, 110 gives linkedRecNumFieldId, while 50 falls into the gap between 1 and 100 and
  // gives 50.
  return SymbolOnly(kSpecialFieldIds, id, symbolic);
}

KLVString KLVFunctionOptions::getSpecialControlIdName(unsigned long id, int symbolic) {
  // This works for 44 to 47 too, since their null texts are not touched: 44 gives
  // searchContactBusinessNameControlId.
  return SymbolOnly(kSpecialControlIds, id, symbolic);
}

KLVString KLVFunctionOptions::getControlTypeName(unsigned long type, int symbolic) {
  // Type 8 is CONTROL_TYPE_CHECKBOX in a script and CheckBox on screen, although the choice list
  // calls it Check Box.
  return Named(kControlTypes, type, symbolic, "<Unknown>");
}

KLVString KLVFunctionOptions::getFieldTypeName(unsigned long type, int symbolic) {
  // Type 0 has a row of its own, so users see that it is not set and not that it is unknown.
  return Named(kFieldTypes, type, symbolic, "<Unknown>");
}

KLVString KLVFunctionOptions::getCommandName(int cmd, int symbolic) {
  // A negative command is kept from the cast, which would wrap it into a huge number. The 0 is a
  // mere filler, because the return below picks the digits for such a command.
  const unsigned long n = cmd < 0 ? 0 : static_cast<unsigned long>(cmd);
  // Made from the signed value, so that -3 stays -3. It also serves as the display text of a
  // command without a row: 9 gives 9 in both modes, where types and comparisons show an unknown
  // text.
  const KLVString digits(std::to_string(cmd));
  return cmd < 0 ? digits : Named(kCommands, n, symbolic, digits);
}

KLVString KLVFunctionOptions::searchCommandAsString(int cmd, int symbolic) {
  // This test must come before the cast below, which would wrap a negative number. For -1 a script
  // gets -1 and users get the unknown text. Zero passes on but ends the same way, because the
  // table starts at 1.
  if (cmd < 0) return symbolic ? KLVString(std::to_string(cmd)) : KLVString("<unknown>");
  return Named(kSearchCommands, static_cast<unsigned long>(cmd), symbolic, "<unknown>");
}

KLVString KLVFunctionOptions::getIconNumName(unsigned long num, int symbolic) {
  return SymbolOnly(kIconNums, num, symbolic);
}

KLVString KLVFunctionOptions::getRequiredItemName(unsigned long num, int symbolic) {
  // Zero has a row in this table and gives anyType, unlike record number zero in getRecName, which
  // gives 0. The rows end at 56, so 57 gives 57.
  return SymbolOnly(kRequiredItems, num, symbolic);
}

// The record is only read and stays with the caller. Its type number picks the class to look for
// and both suffixes; symbolic then decides between an identifier for scripts and a text for users.
KLVString KLVFunctionOptions::getRecName(KLVRec* rec, int symbolic) {
  if (!rec) return symbolic ? KLVString("0") : KLVString("<Error>");
  // This stays null when the type is not one of those below, or when the record's class does not
  // fit its type number. Otherwise it points into rec, so rec must live until the result is built.
  const KLVString* name = nullptr;
  const char* symbolSuffix = "";
  const char* textSuffix = "";
  switch (rec->recType()) {
    case ITEMDEF_ITEM_TYPE:
      if (auto* def = dynamic_cast<AItemDefItem*>(rec)) name = &def->name;
      symbolSuffix = "Type";
      textSuffix = " Definition";
      break;
    case VIEW_ITEM_TYPE:
    case REPORT_ITEM_TYPE:
      if (auto* view = dynamic_cast<AItemViewItem*>(rec)) name = &view->name;
      // Views and reports share the class AItemViewItem, so the cast cannot tell them apart and
      // the type number has to choose the suffix.
      symbolSuffix = rec->recType() == VIEW_ITEM_TYPE ? "View" : "Report";
      textSuffix = rec->recType() == VIEW_ITEM_TYPE ? " View" : " Report";
      break;
    case INDEX_ITEM_TYPE:
      if (auto* index = dynamic_cast<AIndexItem*>(rec)) name = &index->name;
      // An index named By Name becomes byNameIndexNum in a script and By Name Index on screen.
      symbolSuffix = "IndexNum";
      textSuffix = " Index";
      break;
    default:
      break;
  }
  // The suffixes may be set even though no name was found, so this test has to come before they
  // are used. The digits serve both modes: record 812 of some other type gives 812 in a script and
  // on screen.
  if (!name) return Digits(rec->recNum);
  // A view named Phone List gives phoneListView or Phone List View.
  return symbolic ? Identifier(*name, symbolSuffix) : KLVString(*name + textSuffix);
}

// Reads the record just to name it. The inner call passes a pointer and so reaches the other
// getRecName, not this one again.
KLVString KLVFunctionOptions::getRecName(unsigned long recNum, int symbolic) {
  // Zero gives 0 in both modes, without a read and without the error text.
  if (recNum == 0) return KLVString("0");
  KLVItem* rec = nullptr;
  // isItemDefSet is asked first because the definition is used at once, without a null check. Only
  // the number is known here, not the type, so the read goes through the general definition, and
  // the other getRecName then sorts by the record's own type.
  if (KLVRecDef::isItemDefSet(GENERAL_ITEM_TYPE))
    rec = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0))->getItem(recNum, nullptr, 0, 0);
  // This covers both a general definition that is not set and a record that could not be read. A
  // script keeps the number; users see the error text.
  if (!rec) return symbolic ? Digits(recNum) : KLVString("<Error>");
  KLVString name = getRecName(rec, symbolic);
  // The name has to be taken before this, since it is read from inside the record. No further
  // record is read from this one, so it is deleted here.
  delete rec;
  return name;
}

KLVString KLVFunctionOptions::getTypeName(unsigned long type, int symbolic, int allowZero) {
  // Unless the caller allows it, the general type is written as 0 and its definition is not looked
  // up. With allowZero set it is treated like other types and gets its definition's name.
  if (type == GENERAL_ITEM_TYPE && !allowZero) return KLVString("0");
  KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
  // A type without a definition keeps its number in scripts, so the reference is not lost, while
  // users see the error text.
  if (!def) return symbolic ? Digits(type) : KLVString("<Error>");
  // The identifier has the same form as the one getRecName makes for a definition record, but the
  // display text is the bare type name, without the word Definition. The definition is not deleted
  // here, unlike the record in getRecName.
  return symbolic ? Identifier(def->typeName, "Type") : def->typeName;
}

KLVString KLVFunctionOptions::fieldNameGivenRecType(unsigned long type, unsigned long fieldNum) {
  KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
  // There is no symbolic choice here: without a definition the field number itself is the answer.
  if (!def) return Digits(fieldNum);
  KLVString name;
  // The cast also brings back the pseudo fields that loadFieldNameList stores as unsigned handles:
  // with a 32-bit int, -10 is stored as 4294967286 and arrives here as that same value. The return
  // code is not examined, so the result is whatever getFieldName leaves in name.
  def->getFieldName(static_cast<unsigned int>(fieldNum), name, 0, 1);
  return name;
}
