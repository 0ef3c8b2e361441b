/*
 * Carries one field value between a record's storage and the control bound to it, and tells
 * whether the two differ. fieldValue turns a field number into an address and a type; show, read
 * and differs then take that pair, switch on the control type, cast to the concrete class and pick
 * a conversion by field type. The casts from void* are unchecked, so the type must be the one that
 * belongs to the address. A pairing that is not handled does nothing and yields 0. Under viewRules
 * durations are also converted, and other control types go through the control's general-value
 * methods.
 */
#include "klvctlvalue.h"

#include <string>
#include "klvfieldinfo.h"
#include "klvformat.h"
#include "klvprog.h"
#include "klvrec.h"
#include "klvrecdef.h"

namespace KLVControlValue {
namespace {
bool isInt(int type) { return IsIntFieldType(type); }
// Field types a check box can be bound to. Dates are included because a box can stand for whether
// a day has been entered.
bool isCheckBoxType(int type) {
  return isInt(type) || type == FIELD_TYPE_UINT8 || type == FIELD_TYPE_UINT16 || type == FIELD_TYPE_DATE;
}

// The flag byte and flag word are plain unsigned storage, while every other type is taken to be a
// KLVInt. Dates must therefore be handled before calling this. The 64-bit result holds all three
// ranges without loss.
int64_t intOf(void* value, int type) {
  if (type == FIELD_TYPE_UINT8) return *static_cast<unsigned char*>(value);
  if (type == FIELD_TYPE_UINT16) return *static_cast<unsigned short*>(value);
  return static_cast<KLVInt*>(value)->value;
}

// Stores at the field's own width and drops higher bits. A KLVInt of 1 with mask 0x80000000 set
// arrives as 2147483649 and is stored as -2147483647, the same 32 bits.
void setInt(void* value, int type, int64_t v) {
  if (type == FIELD_TYPE_UINT8) *static_cast<unsigned char*>(value) = static_cast<unsigned char>(v);
  else if (type == FIELD_TYPE_UINT16) *static_cast<unsigned short*>(value) = static_cast<unsigned short>(v);
  else static_cast<KLVInt*>(value)->value = static_cast<int32_t>(v);
}

// Two codes mean that no day is held, and both must be ruled out.
bool dateIsSet(unsigned short code) { return code != KLVDate::badCode && code != KLVDate::emptyCode; }

// Whether the value counts as set for the box.
bool checkBoxSet(KLVCheckBox* box, void* value, int type) {
  if (type == FIELD_TYPE_DATE) {
    // A date is either set or not, so a bit mask has no meaning for it.
    pmassert(box->bitMask == 0);
    return dateIsSet(static_cast<KLVDate*>(value)->code);
  }
  int64_t v = intOf(value, type);
  // With a mask, one matching bit is enough: value 6 with mask 4 counts as set. Without a mask
  // only exactly 1 does, so value 2 leaves the box clear.
  return box->bitMask ? (v & static_cast<uint32_t>(box->bitMask)) != 0 : v == 1;
}

// What reading the box back stores: an integer, or (for dates) a day code.
int64_t checkBoxReadBack(KLVCheckBox* box, void* value, int type) {
  // A negated box shows the opposite of the field, so its state is turned round before use. Show
  // applies the same inversion, and the two must stay in step.
  bool standsForSet = box->isNegated() ? !box->isSelected() : box->isSelected();
  if (type == FIELD_TYPE_DATE) {
    pmassert(box->bitMask == 0);
    unsigned short code = static_cast<KLVDate*>(value)->code;
    if (!standsForSet) return KLVDate::emptyCode;
    // A day already held is kept, so reading an untouched box neither moves the date to today nor
    // reports a change. Only a date that was unset takes the system date.
    if (dateIsSet(code)) return code;
    KLVDate today(KLVDate::emptyCode);
    today.initToSystemDate();
    return today.code;
  }
  int64_t v = intOf(value, type);
  uint32_t mask = static_cast<uint32_t>(box->bitMask);
  // Only the masked bits change, so several boxes can share one field. With mask 2, value 5
  // becomes 7 when set, and 7 goes back to 5 when cleared.
  if (mask) return standsForSet ? (v | mask) : (v & ~static_cast<int64_t>(mask));
  return standsForSet ? 1 : 0;
}

// Lets line breaks written as CR LF and as LF alone compare equal: "a\r\nb" and "a\nb" both become
// "a\nb".
std::string withoutCarriageReturns(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

// Whether the value the control shows (read into a copy) differs from the field's.
template <class Control, class Value, class Same>
int readDiffers(Control* c, const Value& field, Value shown, Same same) {
  c->getValue(shown);
  return same(shown, field) ? 0 : 1;
}
// The copy starts from the field itself, so if getValue leaves its argument alone the result is no
// difference.
int intDiffers(auto* c, void* value) {
  auto* v = static_cast<KLVInt*>(value);
  return readDiffers(c, *v, *v, [](const KLVInt& a, const KLVInt& b) { return a.value == b.value; });
}
// Unlike the integer case, the copy starts empty, so a getValue that stores nothing is compared as
// empty text.
int textDiffers(auto* c, void* value) {
  auto* v = static_cast<KLVString*>(value);
  return readDiffers(c, *v, KLVString(), [](const KLVString& a, const KLVString& b) { return a == b; });
}

// The duration's text in the default format, made again only when the
// minutes or the format changed since it was last made.
KLVString& durationText(KLVDuration* d) {
  KLVDuration::Formats format = KLVDuration::defaultFormat();
  if (d->text.isEmpty() || d->textValue != d->minutes || d->textFormat != format) {
    KLVDuration::makeFormattedString(d->text, d->minutes, format);
    d->textValue = d->minutes;
    d->textFormat = format;
  }
  return d->text;
}
}  // namespace

// Callers must test the result for null before using fieldType, which is left untouched when the
// field number is refused.
void* fieldValue(KLVRec* rec, unsigned long fieldNum, int& fieldType) {
  // The two pseudo numbers are answered before the range check and never index fieldInfo.
  if (fieldNum == RECFLAGS_FIELDNUM) {
    fieldType = FIELD_TYPE_UINT8;
    return &rec->flags;
  }
  if (fieldNum == RAMFLAGS_FIELDNUM) {
    fieldType = FIELD_TYPE_UINT16;
    return &rec->ramFlags;
  }
  // Ordinary numbers start at 1 and index fieldInfo directly. With three fields, 1 to 3 pass while
  // 0 and 4 give null.
  if (fieldNum == 0 || static_cast<long>(fieldNum) > rec->numFields() || !rec->fieldInfo) return nullptr;
  fieldType = rec->fieldInfo[fieldNum].type;
  // A record with a definition lets that definition locate the field object; otherwise the record
  // finds it itself.
  if (rec->recDef) return rec->recDef->fieldObject(rec, static_cast<int>(fieldNum));
  return rec->fieldData(fieldNum);
}

// Field to control. The result is whatever the control's setter returns, or 0 where there is none
// to pass on. If controlType does not match the object's real class, the dynamic_cast gives null
// and the call quietly does nothing.
int show(KLVControl* control, int controlType, void* value, int type, Rules rules) {
  switch (controlType) {
    case CONTROL_TYPE_ENTRY_FIELD: {
      auto* f = dynamic_cast<KLVEntryField*>(control);
      if (!f) return 0;
      if (isInt(type)) return f->setValue(*static_cast<KLVInt*>(value));
      switch (type) {
        case FIELD_TYPE_STRING: return f->setValue(*static_cast<KLVString*>(value));
        case FIELD_TYPE_DATE: return f->setValue(*static_cast<KLVDate*>(value));
        case FIELD_TYPE_MONEY: return f->setValue(*static_cast<KLVMoney*>(value));
        case FIELD_TYPE_TIME: return f->setValue(*static_cast<KLVTime*>(value));
        case FIELD_TYPE_NUMBER: return f->setValue(*static_cast<KLVNumber*>(value));
        case FIELD_TYPE_DURATION:
          // The control receives the cached text, not the minutes, so the format in force at this
          // moment decides what is shown.
          if (rules == viewRules) return f->setValue(durationText(static_cast<KLVDuration*>(value)));
          return 0;
        default: return 0;
      }
    }
    case CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD:
      if (auto* m = dynamic_cast<KLVMultiLineEntryField*>(control); m && type == FIELD_TYPE_STRING)
        return m->setValue(*static_cast<KLVString*>(value));
      return 0;
    case CONTROL_TYPE_LISTBOX:
      if (auto* l = dynamic_cast<KLVListBox*>(control); l && isInt(type)) return l->setValue(*static_cast<KLVInt*>(value));
      // A view's list box of an array field lists its sub-records.
      return rules == viewRules && type == FIELD_TYPE_ARRAY ? control->setGeneralValue(value, type) : 0;
    case CONTROL_TYPE_COMBOBOX:
      if (auto* c = dynamic_cast<KLVComboBox*>(control)) {
        if (isInt(type)) return c->setValueOrUseDefault(*static_cast<KLVInt*>(value), value);
        if (type == FIELD_TYPE_STRING) return c->setValue(*static_cast<KLVString*>(value));
      }
      return 0;
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_PRINT_CHECKBOX:   // bound to a field, it keeps the choice like any check box
      if (auto* b = dynamic_cast<KLVCheckBox*>(control); b && isCheckBoxType(type)) {
        bool set = checkBoxSet(b, value, type);
        // For a negated box with mask 4, a field value of 4 counts as set and leaves the box
        // unselected.
        b->select(b->isNegated() ? !set : set);
      }
      return 0;
    case CONTROL_TYPE_RADIOBUTTONGROUP:
      // A number outside 1 to 5 clears the whole group.
      if (auto* g = dynamic_cast<KLVRadioButtonGroup*>(control); g && isInt(type))
        return g->setValue(static_cast<int>(intOf(value, type)));
      return 0;
    case CONTROL_TYPE_PRINTERCOMBOBOX:
      if (auto* p = dynamic_cast<KLVComboBox*>(control); p && type == FIELD_TYPE_STRING)
        return p->setValue(*static_cast<KLVString*>(value));
      return 0;
    default:
      // Under recordRules other control types are left alone. Under viewRules a class without its
      // own setGeneralValue ends in the asserting default.
      return rules == viewRules ? control->setGeneralValue(value, type) : 0;
  }
}

// Control to field, the counterpart of show, writing straight into the field's storage. Use
// differs first if the old value is still needed for comparison.
int read(KLVControl* control, int controlType, void* value, int type, Rules rules) {
  switch (controlType) {
    case CONTROL_TYPE_ENTRY_FIELD: {
      auto* f = dynamic_cast<KLVEntryField*>(control);
      if (!f) return 0;
      if (isInt(type)) return f->getValue(*static_cast<KLVInt*>(value));
      switch (type) {
        case FIELD_TYPE_STRING: return f->getValue(*static_cast<KLVString*>(value));
        case FIELD_TYPE_DATE: return f->getValue(*static_cast<KLVDate*>(value));
        case FIELD_TYPE_MONEY: return f->getValue(*static_cast<KLVMoney*>(value));
        case FIELD_TYPE_TIME: return f->getValue(*static_cast<KLVTime*>(value));
        case FIELD_TYPE_NUMBER: return f->getValue(*static_cast<KLVNumber*>(value));
        case FIELD_TYPE_DURATION:
          // Only minutes is stored. The cached text is now out of step with textValue if the
          // number changed, which makes durationText rebuild it at the next show.
          if (rules == viewRules)
            static_cast<KLVDuration*>(value)->minutes = static_cast<int32_t>(
                KLVDuration::getValueFromString(KLVString(f->IEntryField::text()), KLVDuration::defaultFormat()));
          return 0;
        default: return 0;
      }
    }
    case CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD:
      if (auto* m = dynamic_cast<KLVMultiLineEntryField*>(control); m && type == FIELD_TYPE_STRING)
        return m->getValue(*static_cast<KLVString*>(value));
      return 0;
    case CONTROL_TYPE_LISTBOX:
      // Integer fields are the only ones read back from a list box; an array listed by a view is
      // not written here.
      if (auto* l = dynamic_cast<KLVListBox*>(control); l && isInt(type)) return l->getValue(*static_cast<KLVInt*>(value));
      return 0;
    case CONTROL_TYPE_COMBOBOX:
      if (auto* c = dynamic_cast<KLVComboBox*>(control)) {
        if (isInt(type)) return c->getValue(*static_cast<KLVInt*>(value));
        if (type == FIELD_TYPE_STRING) return c->getValue(*static_cast<KLVString*>(value));
      }
      return 0;
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_PRINT_CHECKBOX:   // bound to a field, it keeps the choice like any check box
      if (auto* b = dynamic_cast<KLVCheckBox*>(control); b && isCheckBoxType(type)) {
        // The new value is worked out from the old one still in the field, which supplies the bits
        // outside the mask or the day to keep, so this must come before the store.
        int64_t v = checkBoxReadBack(b, value, type);
        if (type == FIELD_TYPE_DATE) static_cast<KLVDate*>(value)->code = static_cast<unsigned short>(v);
        else setInt(value, type, v);
      }
      return 0;
    case CONTROL_TYPE_RADIOBUTTONGROUP:
      // A group with nothing selected stores 0.
      if (auto* g = dynamic_cast<KLVRadioButtonGroup*>(control); g && isInt(type)) setInt(value, type, g->getValue());
      return 0;
    case CONTROL_TYPE_PRINTERCOMBOBOX:
      if (auto* p = dynamic_cast<KLVComboBox*>(control); p && type == FIELD_TYPE_STRING)
        return p->getValue(*static_cast<KLVString*>(value));
      return 0;
    default:
      return rules == viewRules ? control->getGeneralValue(value, type) : 0;
  }
}

// Compares without storing the control's value in the field for the pairs handled here. A control
// of the wrong class or an unhandled pairing gives 0, so a caller sees it as unchanged.
int differs(KLVControl* control, int controlType, void* value, int type, Rules rules) {
  switch (controlType) {
    case CONTROL_TYPE_ENTRY_FIELD: {
      auto* f = dynamic_cast<KLVEntryField*>(control);
      if (!f) return 0;
      if (isInt(type)) return intDiffers(f, value);
      switch (type) {
        case FIELD_TYPE_STRING: return textDiffers(f, value);
        case FIELD_TYPE_DATE:
          // The comparison starts from an empty date, not from a copy of the field, so a getValue
          // that stores nothing counts as an empty entry.
          return readDiffers(f, *static_cast<KLVDate*>(value), KLVDate(KLVDate::emptyCode),
                             [](const KLVDate& a, const KLVDate& b) { return a.code == b.code; });
        case FIELD_TYPE_TIME:
          return readDiffers(f, *static_cast<KLVTime*>(value), KLVTime(KLVTime::emptyCode),
                             [](const KLVTime& a, const KLVTime& b) { return a.code == b.code; });
        case FIELD_TYPE_MONEY:
          return readDiffers(f, *static_cast<KLVMoney*>(value), KLVMoney(0.0),
                             [](const KLVMoney& a, const KLVMoney& b) { return CompareMoney(a.amount, b.amount) != 0; });
        case FIELD_TYPE_NUMBER:
          return readDiffers(f, *static_cast<KLVNumber*>(value), KLVNumber(0.0),
                             [](const KLVNumber& a, const KLVNumber& b) { return a.value == b.value; });
        case FIELD_TYPE_DURATION:
          // Durations are compared as minutes, so retyping the same length in another accepted
          // form is no change. Under recordRules they are never read, hence never reported as
          // changed.
          if (rules != viewRules) return 0;
          return KLVDuration::getValueFromString(KLVString(f->IEntryField::text()), KLVDuration::defaultFormat()) !=
                 static_cast<KLVDuration*>(value)->minutes;
        default: return 0;
      }
    }
    case CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD:
      if (auto* m = dynamic_cast<KLVMultiLineEntryField*>(control); m && type == FIELD_TYPE_STRING) {
        // Compared without carriage returns, so line-break style alone does not mark the field as
        // changed. Read still stores the control's text as it comes.
        KLVString shown;
        m->getValue(shown);
        return withoutCarriageReturns(shown.std()) != withoutCarriageReturns(static_cast<KLVString*>(value)->std());
      }
      return 0;
    case CONTROL_TYPE_LISTBOX:
      if (auto* l = dynamic_cast<KLVListBox*>(control); l && isInt(type)) return intDiffers(l, value);
      return 0;
    case CONTROL_TYPE_COMBOBOX:
      if (auto* c = dynamic_cast<KLVComboBox*>(control)) {
        if (isInt(type)) return intDiffers(c, value);
        if (type == FIELD_TYPE_STRING) return textDiffers(c, value);
      }
      return 0;
    case CONTROL_TYPE_CHECKBOX:
    case CONTROL_TYPE_PRINT_CHECKBOX:   // bound to a field, it keeps the choice like any check box
      if (auto* b = dynamic_cast<KLVCheckBox*>(control); b && isCheckBoxType(type)) {
        int64_t now = type == FIELD_TYPE_DATE ? static_cast<KLVDate*>(value)->code : intOf(value, type);
        // Asks what read would store and compares that with the field. With mask 2 and value 5, a
        // selected plain box gives 7 and so differs; a cleared one gives 5 and does not.
        return checkBoxReadBack(b, value, type) != now;
      }
      return 0;
    case CONTROL_TYPE_RADIOBUTTONGROUP:
      if (auto* g = dynamic_cast<KLVRadioButtonGroup*>(control); g && isInt(type))
        return g->getValue() != intOf(value, type);
      return 0;
    case CONTROL_TYPE_PRINTERCOMBOBOX:
      if (auto* p = dynamic_cast<KLVComboBox*>(control); p && type == FIELD_TYPE_STRING) return textDiffers(p, value);
      return 0;
    default:
      // Any nonzero answer from the control is brought down to 1.
      return rules == viewRules ? control->hasGeneralValueChanged(value, type) != 0 : 0;
  }
}

}  // namespace KLVControlValue
