// Field texts as a user reads them, and the joining of several into one line.
#include <algorithm>
#include <string>
#include <vector>
#include "klvarrays.h"
#include "controls.h"
#include "klvcontacttext.h"
#include "klvdatastring.h"
#include "klvdbstrings.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvrec.h"
#include "klvspecialfields.h"
#include "viewitem.h"

namespace {

enum : unsigned long {
  VSAVESTR_RECORD_NOT_LOADED = 12160,   // %s the record number
  VSAVESTR_VIEW_NOT_READ = 12161,       // %s view number, %s type name
  VSAVESTR_VALUE_NOT_LISTED = 12162,    // %s field, %s type name, %s value
};

// The default view of the type, or null when it has none. Stored data may name a
// view that is gone: that is reported and the numbers show as stored.
AItemViewItem* ReadDefaultView(KLVRecDef* def) {
  // A type without a default view is an ordinary case and returns without a message. A view that
  // is returned belongs to the caller, who must delete it.
  if (!def || def->defaultView == 0) return nullptr;
  KLVItem* rec = nullptr;
  // The result of getItemDef is cast and used unchecked, so the view type has to be known as set
  // first.
  if (KLVRecDef::isItemDefSet(VIEW_ITEM_TYPE))
    rec = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(VIEW_ITEM_TYPE, 0))->getItem(def->defaultView, nullptr, 0, 0);
  auto* view = dynamic_cast<AItemViewItem*>(rec);
  if (view && view->recType() == VIEW_ITEM_TYPE) return view;
  // Reached with a record that is no view, or with null, for which delete does nothing.
  delete rec;
  ShowDbFailure(VSAVESTR_VIEW_NOT_READ, {std::to_string(def->defaultView), def->typeName.std()});
  return nullptr;
}

// The first control of the view that shows field n.
AControlDefSubItem* FieldControl(AItemViewItem* view, int n) {
  // Items of a KLVRecArray are numbered from 1 to numItems inclusive.
  for (int i = 1; i <= view->controls.numItems; ++i) {
    auto* c = static_cast<AControlDefSubItem*>(view->controls.item(i));
    if (c->fieldNum.value == n) return c;
  }
  return nullptr;
}

// A combo box's text of a stored position: its value list, else its columns.
KLVString ComboBoxText(KLVRecDef* def, int n, AControlDefSubItem* c, int32_t value) {
  // Zero means that nothing was chosen, so it shows as empty text and is not reported as unlisted.
  if (value == 0) return KLVString();
  // The columns count only when the value list is empty; the two are never mixed.
  KLVRecArray& list = c->values.numItems ? c->values : c->columns;
  if (list.numItems == 0) return KLVString(std::to_string(value));
  // Positions start at 1: with three entries, 3 is the last one, and 4 is reported and shown as
  // "4".
  if (value < 0 || value > list.numItems) {
    // A list shortened after the value was stored.
    ShowDbFailure(VSAVESTR_VALUE_NOT_LISTED, {std::to_string(n), def->typeName.std(), std::to_string(value)});
    return KLVString(std::to_string(value));
  }
  // The two lists hold different item classes, so the cast must follow the list that was picked
  // above.
  if (&list == &c->values) return static_cast<AValueSubItem*>(list.item(value))->value;
  return static_cast<AFieldColumnInfoSubItem*>(list.item(value))->title;
}

// The title of the record a defineable combo box names.
KLVString LinkedRecordTitle(int32_t recNum) {
  if (recNum == 0) return KLVString();
  KLVItem* rec = nullptr;
  // A negative number is not looked up, since the cast to unsigned would turn it into a huge
  // record number; it ends in the report below.
  if (recNum > 0 && KLVRecDef::isItemDefSet(GENERAL_ITEM_TYPE))
    rec = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0))
              ->getItem(static_cast<unsigned long>(recNum), nullptr, 0, 0);
  if (!rec) {
    ShowDbFailure(VSAVESTR_RECORD_NOT_LOADED, {std::to_string(recNum)});
    return KLVString("<Record Not Found>");
  }
  // The title is taken before the delete because the loaded record is owned here.
  KLVString title = rec->titleString(1);
  delete rec;
  return title;
}


// At most maxLen bytes, the last three of a cut text "..."; never splits a character.
KLVString cutToLength(KLVString text, unsigned int maxLen) {
  // A maxLen of 0 means no limit.
  if (maxLen == 0 || text.length() <= maxLen) return text;
  // There is no room for text beside three dots, so a limit of 2 gives "..".
  if (maxLen <= 3) return KLVString(std::string(maxLen, '.'));
  // With a limit of 10, at most 7 bytes of text stay before the dots, fewer when byte 7 falls
  // inside a character.
  return KLVString(text.std().substr(0, IText::cutLength(text.std(), maxLen - 3))) + "...";
}

// computedField turns field numbers into positions in these two tables, so reordering or inserting
// an entry changes what existing numbers show. The closing null is a real entry, at position 7
// here and 11 in the phone table.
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
  // Picks the text by ranges of negative field numbers. Adding the negated lower bound of a range
  // gives the table position: -64 + 69 = 5 is the full "Home" address, -44 + 49 = 5 its note and
  // -24 + 29 = 5 its short form. Phones work alike, with -52, -32 and -12 all giving position 9,
  // "Home". The upper bounds, such as -62 and -50, land on the null entry.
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
  // Numbers below -70 and from -9 to -1 have no computed text.
  return KLVString();
}

}  // namespace

KLVString GetDisplayStringForRecNumField(KLVRecDef* def, int n, KLVInt value) {
  // The plain number is the fallback for a type without a view, a field without a control and a
  // control of another kind.
  KLVString text(std::to_string(value.value));
  AItemViewItem* view = ReadDefaultView(def);
  if (!view) return text;
  if (AControlDefSubItem* c = FieldControl(view, n)) {
    if (c->controlType.value == CONTROL_TYPE_COMBOBOX) text = ComboBoxText(def, n, c, value.value);
    else if (c->controlType.value == CONTROL_TYPE_DEFINEABLE_COMBOBOX) text = LinkedRecordTitle(value.value);
  }
  // The control found above belongs to the view, so the view may go only once the text is made.
  delete view;
  return text;
}

KLVString GetField(KLVRec* rec, int n, int display, unsigned int maxLen) {
  if (!rec || !rec->recDef) return KLVString();
  // Computed fields are handled before the display test, so they give the same text whether
  // display is set or not.
  if (n < 0) return cutToLength(computedField(rec, n), maxLen);
  // The record layer's own text: items route their getField here.
  if (!display) return rec->KLVRec::getField(n, 0, maxLen);
  // Negative numbers have already left, so past this line n is a valid position in fieldInfo.
  if (n == 0 || n > rec->numFields()) return KLVString();
  const KLVFieldDescriptor& d = rec->fieldInfo[n];
  KLVString text;
  if (d.specialFieldId == completedFieldId) {
    // Whatever the assertion returns, a field that is not an integer leaves here, which keeps the
    // KLVInt cast below valid.
    if (pmassertContinue(IsIntFieldType(d.type)) || !IsIntFieldType(d.type)) return KLVString();
    text = static_cast<KLVInt*>(rec->fieldData(n))->value != 0 ? "Completed" : "Incomplete";
  } else if (IsIntFieldType(d.type)) {
    text = GetDisplayStringForRecNumField(rec->recDef, n, *static_cast<KLVInt*>(rec->fieldData(n)));
  } else if (d.type == FIELD_TYPE_STRING) {
    text = *static_cast<KLVString*>(rec->fieldData(n));
    // An unnamed field record still shows something: record 12 reads "Field#12".
    if (text.isEmpty() && d.specialFieldId == fieldNameFieldId) text = "Field#" + std::to_string(rec->recNum);
  } else {
    // The qualified call bypasses the item's own getField, which would lead back here without end.
    return rec->KLVRec::getField(n, display, maxLen);
  }
  return cutToLength(text, maxLen);
}

KLVString MakeDataStringForItem(KLVRec* rec, KLVIntArray* list, int shortForm, int count) {
  std::vector<int> fields;
  // The short form wins over a list, and count matters only when there is no list or an empty one.
  // With a count of 10 and a type of 6 fields, fields 1 to 6 are joined.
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
    // Skipping empty texts before the separator is added keeps stray commas out: "A", "" and "B"
    // give "A, B".
    if (text.isEmpty()) continue;
    if (!line.isEmpty()) line += ", ";
    line += text;
  }
  return line;
}

KLVString GetInternalValueFromDisplayString(unsigned long recType, int n, KLVString text, int convert) {
  // Text comes back unchanged wherever no conversion applies, here and in the checks below, so a
  // caller can't assume that the result is a number.
  if (convert != 1 || recType == 0) return text;
  KLVRecDef* def = KLVRecDef::getItemDef(recType, 0);
  if (!def || n < 1 || n > def->numFields() || !IsIntFieldType(def->fieldInfo[n].type)) return text;
  // The reverse of the display side, where a stored 0 shows as empty text in both kinds of combo
  // box.
  if (text.isEmpty()) return KLVString("0");
  // Digits are taken as the stored number itself and are not looked up among the listed values.
  if (text.isDigits()) return text;
  AItemViewItem* view = ReadDefaultView(def);
  if (!view) return text;
  KLVString result = text;
  if (AControlDefSubItem* c = FieldControl(view, n)) {
    if (c->controlType.value == CONTROL_TYPE_COMBOBOX) {
      for (int i = 1; i <= c->values.numItems; ++i) {
        // Case is ignored and the first equal entry wins; its position, counted from 1, is what
        // ComboBoxText reads back.
        if (IText::compareNoCase(static_cast<AValueSubItem*>(c->values.item(i))->value.std(), text.std()) == 0) {
          result = std::to_string(i);
          break;
        }
      }
    } else if (c->controlType.value == CONTROL_TYPE_DEFINEABLE_COMBOBOX && c->additionalInfo1.value > 0) {
      // The record of the listed type whose first field reads so.
      if (KLVItem* found = FindRecGivenFieldData(static_cast<unsigned long>(c->additionalInfo1.value), 1, text,
                                                 SEARCH_EQUAL)) {
        // The found record is owned here, so its number is copied out before it is deleted.
        result = std::to_string(found->recNum);
        delete found;
      }
    }
  }
  delete view;
  return result;
}

KLVString GetInternalValueForField(KLVRec* rec, int n, KLVString text) {
  // A null record passes type 0, which returns the text as it is.
  return GetInternalValueFromDisplayString(rec ? rec->recType() : 0, n, text, 1);
}
