// Field names and field numbers by name, including the computed fields of contact
// items and the dotted names of fields inside array sub-records. Names come from
// files and scripts: one that cannot be resolved gives 10004, never a report.
#include <cstdlib>
#include <string>
#include "klvrec.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

namespace {
const char* const phoneKinds[] = {"Default", "Work",     "Home",  "Fax-Work", "Fax-Home", "Cellular",
                                  "Pager",   "Vacation", "Modem", "School",   "Temp",     "Other"};
const char* const addressKinds[] = {"Default", "Work", "Home", "EMail", "Vacation", "School", "Temp", "Other"};
constexpr int numPhoneKinds = 12;
constexpr int numAddressKinds = 8;

// Computed numbers run from -10 down; every number from -99 to -10 counts as one.
bool isComputedNumber(unsigned int fieldNum) {
  int n = static_cast<int>(fieldNum);
  return n >= -99 && n <= -10;
}

bool hasComputedFields(const KLVRecDef& def) { return def.typeName == "Individual" || def.typeName == "Business"; }

// The name of computed number n (-10 to -70); empty for the rest of the range.
std::string computedName(int n) {
  int k = -10 - n;   // 0 for -10
  if (k < 0) return {};
  if (k < 12) return std::string(phoneKinds[k]) + " Phone";
  k -= numPhoneKinds;
  if (k < 8) return std::string(addressKinds[k]) + " Address";
  k -= numAddressKinds;
  if (k < 12) return std::string(phoneKinds[k]) + " Phone Note";
  k -= numPhoneKinds;
  if (k < 8) return std::string(addressKinds[k]) + " Address Note";
  k -= numAddressKinds;
  if (k < 12) return std::string(phoneKinds[k]) + " Phone w/Type and Note";
  k -= numPhoneKinds;
  if (k < 8) return std::string(addressKinds[k]) + " Address w/Type and Note";
  k -= numAddressKinds;
  if (k == 0) return "Code List";
  return {};
}

// The first field of the list whose name equals name without regard to case; 0 for none.
unsigned int findField(KLVRecDef& def, const std::string& name) {
  for (int i = 1; i <= def.fieldList.numItems; ++i)
    if (IText::compareNoCase(def.fieldList.field(i)->name.std(), name) == 0) return static_cast<unsigned int>(i);
  return 0;
}
}  // namespace

int KLVRecDef::getFieldName(unsigned int fieldNum, KLVString& name, int removeBlanks, int withMarks) {
  if (fieldNum == 0) {
    name = "<Any Field>";
    return RC_OK;
  }
  if (fieldNum == RECNUM_FIELDNUM) {
    name = "<Record Number>";
    return RC_OK;
  }
  int rc = RC_OK;
  if (recType == 0) {
    name = KLVString();
  } else if (isComputedNumber(fieldNum)) {
    if (hasComputedFields(*this)) {
      name = KLVString(computedName(static_cast<int>(fieldNum)));
      if (name.isEmpty()) rc = RC_NO_FIELD;
    }
    // Other definitions leave the caller's text as it is.
  } else if (fieldNum >= 1 && fieldNum <= fieldList.numItems) {
    name = fieldList.field(static_cast<int>(fieldNum))->name;
  } else {
    name = KLVString();
    rc = RC_NO_FIELD;
  }
  if (name.isEmpty()) {
    name = withMarks ? KLVString("<Field #" + std::to_string(fieldNum) + ">") : KLVString(std::to_string(fieldNum));
  } else if (removeBlanks) {
    std::erase(name.std(), ' ');
  }
  return rc;
}

int KLVRecDef::getFieldNumGivenName(KLVString name, unsigned int& fieldNum, int withComputed) {
  fieldNum = findField(*this, name.std());
  if (fieldNum) return RC_OK;
  if (!withComputed || !hasComputedFields(*this)) return RC_NOT_FOUND;
  for (int n = -10; n >= -70; --n) {
    if (IText::compareNoCase(computedName(n), name.std()) == 0) {
      fieldNum = static_cast<unsigned int>(n);
      return RC_OK;
    }
  }
  return RC_NOT_FOUND;
}

int KLVRecDef::getFieldNumGivenName(KLVString name, unsigned int& fieldNum, unsigned int& subFieldNum,
                                    unsigned long& index, int withComputed) {
  fieldNum = 0;
  subFieldNum = 0;
  index = 0;
  const std::string& text = name.std();
  size_t dot = text.find('.');
  if (dot == std::string::npos) return getFieldNumGivenName(name, fieldNum, withComputed);

  std::string arrayName = text.substr(0, dot);
  std::string rest = text.substr(dot + 1);
  unsigned long position = 0;
  size_t second = rest.find('.');
  if (second != std::string::npos) {
    // "Phones.Phone 2.Number": the middle part names the sub-record by its number.
    std::string middle = rest.substr(0, second);
    size_t digit = middle.find_first_of("0123456789");
    if (digit != std::string::npos) {
      position = std::strtoul(middle.c_str() + digit, nullptr, 10);
      rest = rest.substr(second + 1);
    }
  }

  unsigned int arrayNum = findField(*this, arrayName);
  if (arrayNum == 0 || fieldList.field(static_cast<int>(arrayNum))->type != FIELD_TYPE_ARRAY) return RC_NOT_FOUND;
  KLVRecDef* subDef = getItemDef(fieldList.field(static_cast<int>(arrayNum))->value, 1);
  if (!subDef) return RC_NOT_FOUND;
  unsigned int subNum = findField(*subDef, rest);
  if (subNum == 0) return RC_NOT_FOUND;
  fieldNum = arrayNum;
  subFieldNum = subNum;
  index = position;
  return RC_OK;
}
