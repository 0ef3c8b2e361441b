// KLVFunctionOptions: what a push button, an icon or a menu entry runs — a
// function id and the seven values the function reads. Stored as a CUSTOM field
// (32 bytes, eight signed 32-bit values, least significant byte first). The
// class also holds the name tables of the system's numbers and the lists users
// choose them from.
#pragma once
#include "klvint.h"
#include "klvpack.h"
#include "klvstring.h"

// Special control ids the items library reads.
enum : int {
  linkListControlId = 1,
  contentsControlId = 2,
  contentsListControlId = 3,
  typeListControlId = 4,
  outputDeviceControlId = 10,
  phoneDialControlId = 12,
  fileExecuteControlId = 13,
  searchConditionControlId = 14,
  linkTypeControlId = 15,
  fieldNameControlId = 22,
  searchValueControlId = 23,
  searchResultsControlId = 24,
  fileDataControlId = 27,
  businessAddressListControlId = 47,
  showOnCalendarControlId = 53,
};

// Function ids with an action.
enum : int {
  viewItemFunction = 1,
  browseItemsFunction = 2,
  internalCommandFunction = 4,
  showSubViewFunction = 5,
  addSubRecFunction = 6,
  findItemFunction = 7,
  findItemFromTemplateFunction = 8,
  showDialogFunction = 9,
  browseViewsFunction = 10,
  designViewFunction = 11,
  printReportFunction = 12,
  designReportsFunction = 13,
  designReportFunction = 14,
  showPrintWindowFunction = 15,
  setJobPropertiesFunction = 16,
  autoDialerFunction = 17,
  fileLauncherFunction = 18,
  refreshListFunction = 19,
  addLinkToNewRecFunction = 22,
  addLinkToExistingRecFunction = 23,
  browseLinksInMaintModeFunction = 24,
  showLinksFunction = 25,
  showNewItemFolderFunction = 26,
  showFindFolderFunction = 27,
  showReportsFolderFunction = 28,
  linkSelectedFunction = 29,
  showLinkDetailsFunction = 30,
  copySelectedRecordFunction = 31,
  setAdvancedSearchFunction = 32,
  browseDefinitionsInDesignModeFunction = 53,
  designDefinitionFunction = 54,
  copyAddressToClipboardFunction = 55,
  showCalendarFunction = 58,
  showRemindersFunction = 59,
  stopShowingRemindersFunction = 81,
  showEventDetailsFunction = 83,
};

// Option bits of functionOption.
enum : int32_t {
  DONT_DISABLE_PARENT = 1,
  ADD_BROWSE_HANDLER = 2,
  NO_AUTO_RETURN_WHEN_SAVE = 4,
  ALLOW_BROWSING = 8,
  PRINT_CUR_REC_ONLY = 2,
  CHECK_FOR_SUBITEMLISTS = 1,
};

class KLVComboBox;
class KLVRec;

class KLVFunctionOptions : public KLVPackObject {
public:
  KLVFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum, int functionOption,
                     int additionalInfo, int additionalInfo2);
  KLVFunctionOptions(const KLVFunctionOptions& other);
  KLVFunctionOptions& operator=(const KLVFunctionOptions& other);
  ~KLVFunctionOptions() override = default;

  int pack(KLVPackBuffer& buffer, int option) override;
  int unpack(KLVPackBuffer& buffer, int option) override;
  // A set read from a body that ends before it keeps its values.
  int setToDefault() override { return 0; }

  // ---- Names of the system's numbers ----
  // symbolic not 0: the identifier definition scripts use; a number without a
  // name gives its own decimal digits. symbolic 0: the text users see; only
  // control types, field types and the two command tables have one, asking
  // another table for it is a program error.
  static KLVString getFunctionIdName(unsigned long id, int symbolic);
  static KLVString getSpecialFieldIdName(unsigned long id, int symbolic);
  static KLVString getSpecialControlIdName(unsigned long id, int symbolic);
  static KLVString getControlTypeName(unsigned long type, int symbolic);   // unnamed text: "<Unknown>"
  static KLVString getFieldTypeName(unsigned long type, int symbolic);     // unnamed text: "<Unknown>"
  static KLVString getCommandName(int cmd, int symbolic);                  // unnamed text: the digits
  static KLVString searchCommandAsString(int cmd, int symbolic);           // unnamed text: "<unknown>"
  static KLVString getIconNumName(unsigned long num, int symbolic);
  static KLVString getRequiredItemName(unsigned long num, int symbolic);
  // An item definition, view, report or index record by its name ("Phone
  // Message": phoneMessageType / "Phone Message Definition"); any other record
  // by its number. No record: "0" / "<Error>".
  static KLVString getRecName(KLVRec* rec, int symbolic);
  // The record read by number as above; 0 gives "0", an unreadable record its
  // digits / "<Error>".
  static KLVString getRecName(unsigned long recNum, int symbolic);
  // The type's name (symbolic: as an identifier ending in "Type"); type 0 is
  // "0" unless allowZero; without a definition its digits / "<Error>".
  static KLVString getTypeName(unsigned long type, int symbolic, int allowZero);
  // The name the type's definition gives the field, pseudo fields included.
  static KLVString fieldNameGivenRecType(unsigned long type, unsigned long fieldNum);

  // ---- Lists for choosing: each refills the combo box, every entry with its
  // number as handle ----
  // Sorted: the functions a user may choose; with withSubWindowFunctions also
  // the two that need a calling view.
  static void loadFunctionList(KLVComboBox* combo, int withSubWindowFunctions);
  static void loadCommandList(KLVComboBox* combo);   // sorted
  static void loadControlTypeList(KLVComboBox* combo);
  static void loadFieldTypeList(KLVComboBox* combo);
  // In order, after "<None>" 0 when asked.
  static void loadSpecialFieldIdList(KLVComboBox* combo, int withNone);
  static void loadSpecialControlIdList(KLVComboBox* combo, int withNone);
  static void loadDataStringList(KLVComboBox* combo, int withNone);
  // The comparisons that fit the field's type; without type or field all seven.
  static void loadSearchCommandList(KLVComboBox* combo, unsigned long type, unsigned long fieldNum);
  // In order: "<Not Set>", "<Any Field>", "<Field #1>" to "<Field #50>" (type 0
  // only), the type's fields not marked for deletion and the pseudo fields it
  // names, "<Record Number>" -- each when its flag asks for it.
  static void loadFieldNameList(KLVComboBox* combo, unsigned long type, int anyField, int recordNumber,
                                int genericFields, int pseudoFields, int notSet);
  // Sorted: every item type by name (record number as handle) and the link
  // type; withFirst adds firstText (null: "<Any Type>") with handle 0.
  static void loadTypeList(KLVComboBox* combo, int withFirst, const char* firstText);
  // Sorted: "<Not Set>" 0 with withNotSet, else "<New View>" 0 with withNew;
  // then every view record by name.
  static void loadViewList(KLVComboBox* combo, int withNew, int withNotSet);
  // Sorted report records: all (with "<New Report>" 0 when asked), or those
  // whose names contain "Label" or "Envelope" in any case.
  static void loadReportList(KLVComboBox* combo, int withNew, int selectFirst);
  static void loadLabelReportList(KLVComboBox* combo, int selectFirst);
  static void loadEnvelopeReportList(KLVComboBox* combo, int selectFirst);
  // Sorted index records, "<No Index>" 0 first when asked.
  static void loadIndexList(KLVComboBox* combo, int withNoIndex);

  // Runs the function these options name: from a view's push button (the view,
  // the button as control), or from a folder icon (the folder's container as
  // control, and the icon). Always 0.
  int executeFunction(class KLVRecView* view, class KLVControl* control, class AFolderIcon* icon);
  // Replaces the panel of these options' values in the parent dialog, centred
  // on its group box (made on first use); function 16 has none. 0.
  int showOptionsWindow(class IWindow* parent, class KLVFunctionOptionsWindow*& panel, class IWindow*& groupBox);

  KLVInt functionId{1, 32, 1, 0};
  KLVInt itemType{0, 32, 1, 0};
  KLVInt command{0, 32, 1, 0};
  KLVInt itemNum{0, 32, 1, 0};
  KLVInt viewNum{0, 32, 1, 0};
  KLVInt functionOption{0, 32, 1, 0};
  KLVInt additionalInfo{0, 32, 1, 0};
  KLVInt additionalInfo2{0, 32, 1, 0};
};

// An open "Show Window" on a record of the options' item type (function 9) or
// the calendar (function 58); without options the window whose full title is
// title. Null otherwise (also for every other function).
class IWindow* GetWindowIfOpen(KLVFunctionOptions* options, KLVString title);
