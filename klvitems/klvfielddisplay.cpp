// Field texts as a user reads them, and the joining of several into one line.
#include <algorithm>
#include <string>
#include <vector>
#include "klvarrays.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvprog.h"
#include "klvrec.h"

namespace {

constexpr unsigned long kFieldNameFieldId = 112;
constexpr unsigned long kCompletedFieldId = 126;

// At most maxLen bytes, the last three of a cut text "..."; never splits a character.
KLVString cutToLength(KLVString text, unsigned int maxLen) {
  if (maxLen == 0 || text.length() <= maxLen) return text;
  if (maxLen <= 3) return KLVString(std::string(maxLen, '.'));
  return KLVString(text.std().substr(0, IText::cutLength(text.std(), maxLen - 3))) + "...";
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
  if (n < 0) return KLVString();   // computed contact texts: not available here yet
  if (!display) return rec->getField(n, 0, maxLen);
  if (n == 0 || n > rec->numFields()) return KLVString();
  const KLVFieldDescriptor& d = rec->fieldInfo[n];
  KLVString text;
  if (d.specialFieldId == kCompletedFieldId) {
    if (pmassertContinue(IsIntFieldType(d.type)) || !IsIntFieldType(d.type)) return KLVString();
    text = static_cast<KLVInt*>(rec->fieldData(n))->value != 0 ? "Completed" : "Incomplete";
  } else if (IsIntFieldType(d.type)) {
    text = GetDisplayStringForRecNumField(rec->recDef, n, *static_cast<KLVInt*>(rec->fieldData(n)));
  } else if (d.type == FIELD_TYPE_STRING) {
    text = *static_cast<KLVString*>(rec->fieldData(n));
    if (text.isEmpty() && d.specialFieldId == kFieldNameFieldId) text = "Field#" + std::to_string(rec->recNum);
  } else {
    return rec->getField(n, display, maxLen);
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
