// Function options: the eight values in their 32-byte stored form, and the name
// tables of search comparisons, special-field ids, field types and control types.
#include "function.h"
#include <array>
#include <string>
#include "controls.h"
#include "item.h"
#include "klvdefs.h"
#include "klvfieldinfo.h"
#include "klvprog.h"

// Inside each initializer's parentheses the name means the parameter, not the member. All eight
// members are 32 bits wide, which pack() and unpack() turn into 4 bytes each.
KLVFunctionOptions::KLVFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                                       int functionOption, int additionalInfo, int additionalInfo2)
    : functionId(functionId, 32, 1, 0),
      itemType(itemType, 32, 1, 0),
      command(command, 32, 1, 0),
      itemNum(itemNum, 32, 1, 0),
      viewNum(viewNum, 32, 1, 0),
      functionOption(functionOption, 32, 1, 0),
      additionalInfo(additionalInfo, 32, 1, 0),
      additionalInfo2(additionalInfo2, 32, 1, 0) {}

// Delegating with the plain values builds each member anew with the standard width and sign,
// whatever the source members carry.
KLVFunctionOptions::KLVFunctionOptions(const KLVFunctionOptions& other)
    : KLVFunctionOptions(other.functionId.value, other.itemType.value, other.command.value, other.itemNum.value,
                         other.viewNum.value, other.functionOption.value, other.additionalInfo.value,
                         other.additionalInfo2.value) {}

KLVFunctionOptions& KLVFunctionOptions::operator=(const KLVFunctionOptions& other) {
  // Only the values change; every member keeps its width and sign.
  functionId.value = other.functionId.value;
  itemType.value = other.itemType.value;
  command.value = other.command.value;
  itemNum.value = other.itemNum.value;
  viewNum.value = other.viewNum.value;
  functionOption.value = other.functionOption.value;
  additionalInfo.value = other.additionalInfo.value;
  additionalInfo2.value = other.additionalInfo2.value;
  return *this;
}

namespace {

// This order is the stored order, shared by pack() and unpack(). Moving an entry would make
// options already stored read back into the wrong members. The pointers lead into o and are good
// only while it lives.
std::array<KLVInt*, 8> Members(KLVFunctionOptions& o) {
  return {&o.functionId, &o.itemType,       &o.command,        &o.itemNum,
          &o.viewNum,    &o.functionOption, &o.additionalInfo, &o.additionalInfo2};
}

KLVString Digits(long long n) { return KLVString(std::to_string(n)); }

// A table of names for the numbers first, first + 1, ...
template <size_t N>
const char* Lookup(const char* const (&names)[N], unsigned long first, unsigned long n) {
  // The lower bound is tested first because the subtraction is unsigned and would wrap. With first
  // 100 and 33 names, 132 gives index 32, the last name, while 99 and 133 give null.
  if (n < first || n - first >= N) return nullptr;
  return names[n - first];
}

// Comparison 1 is at index 0. The display and symbol tables must keep the same order and length:
// Lookup() takes an array by reference, and choosing between arrays of different lengths would not
// compile.
const char* const kSearchDisplay[] = {"equal to",    "greater than",  "less than",   "greater than or equal to",
                                      "less than or equal to", "starts with", "contains"};
const char* const kSearchSymbol[] = {"Equal",        "Greater",    "Less",    "GreaterOrEqual",
                                     "LessOrEqual",  "StartsWith", "Contains"};

// Position gives the number: the first name is 100 and the last 132. A name inserted in the middle
// would shift the ones after it, so new ones go at the end.
const char* const kSpecialFieldIds[] = {
    "businessNameFieldId", "titleFieldId",         "firstNameFieldId",     "middleNameFieldId",
    "lastNameFieldId",     "suffixFieldId",        "jobTitleFieldId",      "itemTypeFieldId",
    "anyTextFieldId",      "searchResultsFieldId", "linkedRecNumFieldId",  "recNumFieldId",
    "fieldNameFieldId",    "departmentFieldId",    "addressTypeFieldId",   "addressFieldId",
    "cityFieldId",         "stateFieldId",         "zipCodeFieldId",       "startTimeFieldId",
    "endTimeFieldId",      "durationFieldId",      "searchValueFieldId",   "countryFieldId",
    "fileExecuteFieldId",  "typeFieldId",          "completedFieldId",     "dateFieldId",
    "timeFieldId",         "frequencyFieldId",     "personFieldId",        "noteFieldId",
    "addressOptionsFieldId"};

// Numbered from 0, so index 3 is FIELD_TYPE_DATE here and "Date" below. Both tables have 13
// entries and must stay in step.
const char* const kFieldTypeSymbol[] = {
    "FIELD_TYPE_HEADER", "FIELD_TYPE_INT",    "FIELD_TYPE_STRING", "FIELD_TYPE_DATE",     "FIELD_TYPE_MONEY",
    "FIELD_TYPE_ARRAY",  "FIELD_TYPE_PACK_OBJECT", "FIELD_TYPE_TIME", "FIELD_TYPE_NUMBER", "FIELD_TYPE_CUSTOM",
    "FIELD_TYPE_DURATION", "FIELD_TYPE_RECNUM", "FIELD_TYPE_SUBRECNUM"};
// A packed object is not offered to users.
const char* const kFieldTypeDisplay[] = {"<Not Set>", "Int",    "String", "Date",     "Money",   "Array",     "<Unknown>",
                                         "Time",      "Number", "Custom", "Duration", "Rec Num", "SubRec Num"};

// Numbered from 1 to 26, in step with the display table below: 3 is CONTROL_TYPE_ENTRY_FIELD and
// "Entry Field".
const char* const kControlTypeSymbol[] = {
    "CONTROL_TYPE_CUSTOM",           "CONTROL_TYPE_TEXT",
    "CONTROL_TYPE_ENTRY_FIELD",      "CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD",
    "CONTROL_TYPE_CUSTOM_MLE",       "CONTROL_TYPE_LISTBOX",
    "CONTROL_TYPE_COMBOBOX",         "CONTROL_TYPE_CHECKBOX",
    "CONTROL_TYPE_RADIOBUTTON",      "CONTROL_TYPE_RADIOBUTTONGROUP",
    "CONTROL_TYPE_PUSHBUTTON",       "CONTROL_TYPE_GROUPBOX",
    "CONTROL_TYPE_SUBITEMLIST",      "CONTROL_TYPE_SUBITEM_COMBOBOX",
    "CONTROL_TYPE_DEFINEABLE_COMBOBOX", "CONTROL_TYPE_ITEM_SELECTLIST",
    "CONTROL_TYPE_DISPLAY_FIELD",    "CONTROL_TYPE_PRINTERCOMBOBOX",
    "CONTROL_TYPE_GRAPHIC_PUSHBUTTON", "CONTROL_TYPE_BITMAP",
    "CONTROL_TYPE_SEARCH_FIELD",     "CONTROL_TYPE_SEARCH_COMBOBOX",
    "CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX", "CONTROL_TYPE_SEARCH_CHECKBOX",
    "CONTROL_TYPE_PRINT_CHECKBOX",   "CONTROL_TYPE_SECTIONBOX"};
const char* const kControlTypeDisplay[] = {
    "Custom Field",  "Text Field",       "Entry Field",         "Multi Line Edit",     "Custom MLE",
    "ListBox",       "ComboBox",         "CheckBox",            "Radio Button",        "Radio Button Group",
    "Push Button",   "GroupBox",         "SubItem List",        "SubItem ComboBox",    "Defineable ComboBox",
    "Select List",   "Display Field",    "Printer ComboBox",    "Graphic Push Button", "Bitmap",
    "Search Field",  "Search ComboBox",  "Search Defineable ComboBox", "Search CheckBox", "Print CheckBox",
    "SectionBox"};

}  // namespace

// Writes eight values of 32 / 8 = 4 bytes, 32 bytes in all. The first failure ends the loop and
// its code is returned, so later values are not written.
int KLVFunctionOptions::pack(KLVPackBuffer& buffer, int) {
  for (KLVInt* v : Members(*this)) {
    // The cast keeps the bit pattern of a negative value: -1 is packed as 0xFFFFFFFF.
    int rc = buffer.packInt(static_cast<uint32_t>(v->value), v->numBits / 8);
    if (rc != RC_OK) return rc;
  }
  return RC_OK;
}

// A failed read leaves a mix: members before it hold new values, the failing one is 0, and those
// after it keep their old values. Callers have to check the result before using the options.
int KLVFunctionOptions::unpack(KLVPackBuffer& buffer, int) {
  for (KLVInt* v : Members(*this)) {
    v->value = 0;
    uint32_t raw = 0;
    int rc = buffer.unpackInt(raw, v->numBits / 8);
    if (rc != RC_OK) return rc;
    // Casting back through 32 bits restores the sign, so 0xFFFFFFFF becomes -1 again.
    v->value = static_cast<int32_t>(raw);
  }
  return RC_OK;
}

KLVString KLVFunctionOptions::searchCommandAsString(int cmd, int form) {
  // Negative commands become 0, below the table's first number, so the lookup fails instead of
  // meeting a huge unsigned value. The fallback still uses cmd itself: -3 gives "-3" as identifier
  // and "<unknown>" for display.
  const unsigned long n = cmd < 0 ? 0 : static_cast<unsigned long>(cmd);
  if (const char* name = Lookup(form ? kSearchSymbol : kSearchDisplay, 1, n)) return KLVString(name);
  return form ? Digits(cmd) : KLVString("<unknown>");
}

KLVString KLVFunctionOptions::getSpecialFieldIdName(unsigned long id, int form) {
  // The table has identifiers only; asking for a display form is a program error.
  pmassert(form != 0);
  // Number 1 lies far below the table's start at 100, so it is handled on its own. Ids in neither
  // place come back as digits, such as "50" for 50.
  if (id == 1) return KLVString("iconTextFieldId");
  if (const char* name = Lookup(kSpecialFieldIds, 100, id)) return KLVString(name);
  return Digits(static_cast<long long>(id));
}

KLVString KLVFunctionOptions::getFieldTypeName(unsigned long type, int form) {
  const char* name = nullptr;
  // These two types have no entry in the tables, so they are matched by value before the lookup.
  if (type == static_cast<unsigned long>(FIELD_TYPE_UINT8)) name = form ? "FIELD_TYPE_UINT8" : "UInt8";
  else if (type == static_cast<unsigned long>(FIELD_TYPE_UINT16)) name = form ? "FIELD_TYPE_UINT16" : "UInt16";
  else name = Lookup(form ? kFieldTypeSymbol : kFieldTypeDisplay, 0, type);
  if (name) return KLVString(name);
  // An unlisted type keeps its number in the identifier form, but the display form hides it behind
  // the same text that a packed object gets.
  return form ? Digits(static_cast<long long>(type)) : KLVString("<Unknown>");
}

// Type 0 has no name, since the tables start at 1; it gives "0" as identifier and "<Unknown>" for
// display.
KLVString KLVFunctionOptions::getControlTypeName(unsigned long type, int form) {
  if (const char* name = Lookup(form ? kControlTypeSymbol : kControlTypeDisplay, 1, type)) return KLVString(name);
  return form ? Digits(static_cast<long long>(type)) : KLVString("<Unknown>");
}

// The list is emptied first, so a second call does not double the entries. Handles carry the type
// numbers, with 0 standing for the optional any entry, which is sorted in by its text and not
// pinned to the top.
void KLVFunctionOptions::loadTypeList(KLVComboBox* combo, int withAny, const char* anyText) {
  combo->removeAll();
  if (withAny) combo->addAscendingWithHandle(anyText ? anyText : "<Any Type>", 0);
  if (auto* defs = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(ITEMDEF_ITEM_TYPE, 0))) {
    for (KLVItem* rec = defs->getItem(firstItem, nullptr, nullptr, 1, 0); rec;
         rec = static_cast<KLVItem*>(rec->getItem(nextItem, 0))) {
      // Records of another class are skipped. The record number becomes the handle, which lets a
      // selection be traced to its type without comparing names.
      if (auto* defRec = dynamic_cast<AItemDefItem*>(rec)) combo->addAscendingWithHandle(defRec->name.c_str(), rec->recNum);
    }
  }
  // The link type is added apart from the loop, so it appears even when the item definitions
  // cannot be found.
  if (KLVRecDef* links = KLVRecDef::getItemDef(LINK_ITEM_TYPE, 0))
    combo->addAscendingWithHandle(links->typeName.c_str(), LINK_ITEM_TYPE);
}
