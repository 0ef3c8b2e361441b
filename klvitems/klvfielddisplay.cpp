// Field texts as a user reads them, and the joining of several into one line.
#include <algorithm>
#include <string>
#include <vector>
#include "klvarrays.h"
#include "klvcontacttext.h"
#include "klvdatastring.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvprog.h"
#include "klvrec.h"
#include "specialfields.h"

namespace {


// At most maxLen bytes, the last three of a cut text "..."; never splits a character.
KLVString cutToLength(KLVString text, unsigned int maxLen) {
  if (maxLen == 0 || text.length() <= maxLen) return text;
  if (maxLen <= 3) return KLVString(std::string(maxLen, '.'));
  return KLVString(text.std().substr(0, IText::cutLength(text.std(), maxLen - 3))) + "...";
}

const char* const kAddressKinds[] = {"Other", "Temp", "School", "Vacation", "EMail", "Home", "Work", nullptr};
const char* const kPhoneKinds[] = {"Other",    "Temp",     "School", "Modem", "Vacation", "Pager",
                                   "Cellular", "Fax-Home", "Fax-Work", "Home", "Work",     nullptr};

KLVString addressText(KLVRec* rec, const char* kind, int shortForm) {
  KLVRec* sub = FindAddressRec(rec, kind);
  return sub ? MakeDataStringForAddress(sub, nullptr, shortForm) : KLVString();
}

KLVString phoneText(KLVRec* rec, const char* kind, int shortForm) {
  KLVRec* sub = FindPhoneRec(rec, kind);
  return sub ? MakeDataStringForPhone(sub, nullptr, shortForm) : KLVString();
}

// The computed texts of contact items; the kind tables end with the default (null).
KLVString computedField(KLVRec* rec, int n) {
  const KLVString& typeName = rec->recDef->typeName;
  if (!(typeName == "Individual") && !(typeName == "Business")) return KLVString();
  if (n == -70) {
    KLVString codes;
    MakeDataStringCodeList(codes, rec, nullptr, 0);
    return codes;
  }
  if (n >= -69 && n <= -62) return addressText(rec, kAddressKinds[n + 69], 0);
  if (n >= -61 && n <= -50) return phoneText(rec, kPhoneKinds[n + 61], 0);
  if (n >= -49 && n <= -42) return FindAddressField(rec, kAddressKinds[n + 49], noteFieldId);
  if (n >= -41 && n <= -30) return FindPhoneField(rec, kPhoneKinds[n + 41], noteFieldId);
  if (n >= -29 && n <= -22) return addressText(rec, kAddressKinds[n + 29], 1);
  if (n >= -21 && n <= -10) return phoneText(rec, kPhoneKinds[n + 21], 1);
  return KLVString();
}

}  // namespace

KLVString GetDisplayStringForRecNumField(KLVRecDef* def, int, KLVInt value) {
  // Value lists and linked records come from the definition's default view;
  // without view records every value shows as its number.
  (void)def;
  return KLVString(std::to_string(value.value));
}

KLVString GetField(KLVRec* rec, int n, int display, unsigned int maxLen) {
  if (!rec || !rec->recDef) return KLVString();
  if (n < 0) return cutToLength(computedField(rec, n), maxLen);
  // The record layer's own text: items route their getField here.
  if (!display) return rec->KLVRec::getField(n, 0, maxLen);
  if (n == 0 || n > rec->numFields()) return KLVString();
  const KLVFieldDescriptor& d = rec->fieldInfo[n];
  KLVString text;
  if (d.specialFieldId == completedFieldId) {
    if (pmassertContinue(IsIntFieldType(d.type)) || !IsIntFieldType(d.type)) return KLVString();
    text = static_cast<KLVInt*>(rec->fieldData(n))->value != 0 ? "Completed" : "Incomplete";
  } else if (IsIntFieldType(d.type)) {
    text = GetDisplayStringForRecNumField(rec->recDef, n, *static_cast<KLVInt*>(rec->fieldData(n)));
  } else if (d.type == FIELD_TYPE_STRING) {
    text = *static_cast<KLVString*>(rec->fieldData(n));
    if (text.isEmpty() && d.specialFieldId == fieldNameFieldId) text = "Field#" + std::to_string(rec->recNum);
  } else {
    return rec->KLVRec::getField(n, display, maxLen);
  }
  return cutToLength(text, maxLen);
}

KLVString MakeDataStringForItem(KLVRec* rec, KLVIntArray* list, int shortForm, int count) {
  std::vector<int> fields;
  if (shortForm) {
    fields.push_back(1);
  } else if (list && list->numItems) {
    for (int i = 0; i < list->numItems; ++i) fields.push_back((*list)[i]);
  } else {
    int last = std::min(count, rec->recDef ? rec->recDef->numFields() : 0);
    for (int i = 1; i <= last; ++i) fields.push_back(i);
  }
  KLVString line;
  for (int n : fields) {
    if (n == 0) {
      pmassertFunction(__LINE__, __FILE_NAME__, "FieldNum != 0", nullptr, 1);
      continue;
    }
    KLVString text = rec->getField(n, 1, 0);
    if (text.isEmpty()) continue;
    if (!line.isEmpty()) line += ", ";
    line += text;
  }
  return line;
}

KLVString GetInternalValueFromDisplayString(unsigned long recType, int n, KLVString text, int convert) {
  if (convert != 1 || recType == 0) return text;
  KLVRecDef* def = KLVRecDef::getItemDef(recType, 0);
  if (!def || n < 1 || n > def->numFields() || !IsIntFieldType(def->fieldInfo[n].type)) return text;
  if (text.isEmpty()) return KLVString("0");
  // Value-list texts and linked-record titles are read back through the
  // definition's default view; without view records the text stays as given.
  return text;
}

KLVString GetInternalValueForField(KLVRec* rec, int n, KLVString text) {
  return GetInternalValueFromDisplayString(rec ? rec->recType() : 0, n, text, 1);
}
