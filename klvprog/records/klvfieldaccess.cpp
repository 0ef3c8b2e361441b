// Field access by number: fields as text and from text, the typed setters, the
// fields with a special role, the title and data string, and sub-record arrays.
// Field numbers often come from files and scripts, so a number that names no
// suitable field gives an empty text or 10006 instead of a report.
#include "klvrec.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

namespace {
// Serves where a reference must be returned but there is no field. Every caller shares this one
// object, so writing to it changes what later look-ups without a field return.
KLVString& sharedEmptyString() {
  static KLVString empty;
  return empty;
}
KLVInt& sharedZeroInt() {
  static KLVInt zero(0, 32, 1, 0);
  return zero;
}

// The duration's own text cache serves as long as minutes and format are unchanged.
const KLVString& durationText(KLVDuration& d) {
  KLVDuration::Formats format = KLVDuration::defaultFormat();
  if (d.textValue != d.minutes || d.textFormat != format) {
    KLVDuration::makeFormattedString(d.text, d.minutes, format);
    d.textValue = d.minutes;
    d.textFormat = format;
  }
  return d.text;
}
}  // namespace

// Fills the record's one scratch object and returns it, so the next call overwrites what an
// earlier pointer shows; copy what must outlast it.
KLVFieldInfo* KLVRec::getFieldInfo(unsigned long FieldNum) {
  scratchFieldInfo_.setFieldInfo(this, FieldNum);
  scratchFilled_ = true;
  return &scratchFieldInfo_;
}

// Converts by the field's type and returns a copy. The second argument is unused, a maxLen of 0
// means no limit, and a type without a case here gives an empty text.
KLVString KLVRec::getField(int FieldNum, int, unsigned int maxLen) {
  if (FieldNum < 1 || FieldNum > numFields()) return KLVString();
  void* data = fieldData(static_cast<unsigned long>(FieldNum));
  if (!data) return KLVString();
  KLVString text;
  switch (fieldInfo[FieldNum].type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: text = static_cast<KLVInt*>(data)->asString(); break;
    case FIELD_TYPE_STRING: text = *static_cast<KLVString*>(data); break;
    case FIELD_TYPE_DATE: text = static_cast<KLVDate*>(data)->asString(); break;
    case FIELD_TYPE_TIME: text = static_cast<KLVTime*>(data)->asString(); break;
    case FIELD_TYPE_MONEY: text = static_cast<KLVMoney*>(data)->asKLVString(KLVMoney::moneyStringFormats(0)); break;
    case FIELD_TYPE_NUMBER: text = static_cast<KLVNumber*>(data)->asKLVString(KLVNumber::stringFormats(0), 0); break;
    case FIELD_TYPE_DURATION: text = durationText(*static_cast<KLVDuration*>(data)); break;
    default: return KLVString();
  }
  if (maxLen != 0 && text.length() > maxLen) {
    // No room for text beside the dots: a maxLen of 2 gives two dots. Above 3, three places are
    // kept for them, so 10 leaves 7 for the text.
    if (maxLen <= 3) return KLVString(std::string(maxLen, '.'));
    text = KLVString(text.std().substr(0, IText::cutLength(text.std(), maxLen - 3))) + "...";
  }
  return text;
}

int KLVRec::setField(unsigned long FieldNum, KLVInt& value) {
  if (FieldNum < 1 || FieldNum > static_cast<unsigned long>(numFields())) return RC_NO_FIELD;
  if (!IsIntFieldType(fieldInfo[FieldNum].type)) return RC_NO_FIELD;
  auto* field = static_cast<KLVInt*>(fieldData(FieldNum));
  if (!field) return RC_NO_FIELD;
  // Only the number is copied; the rest of the field's KLVInt stays as it was.
  field->value = value.value;
  return RC_OK;
}

int KLVRec::setField(unsigned long FieldNum, KLVString& text) {
  if (FieldNum < 1 || FieldNum > static_cast<unsigned long>(numFields())) return RC_NO_FIELD;
  if (fieldInfo[FieldNum].type != FIELD_TYPE_STRING) return RC_NO_FIELD;
  auto* field = static_cast<KLVString*>(fieldData(FieldNum));
  if (!field) return RC_NO_FIELD;
  *field = text;
  return RC_OK;
}

// The counterpart of getField: the field's type picks the conversion. RC_OK says that a suitable
// field was found and assigned, not that the text was well formed, since no conversion result is
// tested.
int KLVRec::setFieldFromString(unsigned long FieldNum, KLVString& text) {
  if (FieldNum < 1 || FieldNum > static_cast<unsigned long>(numFields())) return RC_NO_FIELD;
  void* data = fieldData(FieldNum);
  if (!data) return RC_NO_FIELD;
  switch (fieldInfo[FieldNum].type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: static_cast<KLVInt*>(data)->value = integerFromText(text.c_str()); break;
    case FIELD_TYPE_STRING: *static_cast<KLVString*>(data) = text; break;
    case FIELD_TYPE_DATE: *static_cast<KLVDate*>(data) = KLVDate(text.c_str()); break;
    case FIELD_TYPE_TIME: *static_cast<KLVTime*>(data) = KLVTime(text.c_str()); break;
    // The amount alone: its text is then made in the money format, as it is
    // once the record is read back, not kept as given ("12.5").
    case FIELD_TYPE_MONEY: *static_cast<KLVMoney*>(data) = KLVMoney(KLVMoney(text.c_str()).amount); break;
    case FIELD_TYPE_NUMBER: *static_cast<KLVNumber*>(data) = KLVNumber(text.c_str()); break;
    // Parsed with the default format, the one getField uses for its text; the two have to stay
    // alike.
    case FIELD_TYPE_DURATION:
      *static_cast<KLVDuration*>(data) = KLVDuration(text, KLVDuration::defaultFormat());
      break;
    default: return RC_NO_FIELD;
  }
  return RC_OK;
}

// The first field with the id wins. Fields count from 1, which leaves 0 free for not found.
unsigned long KLVRec::findSpecialFieldNum(unsigned long id) {
  for (int i = 1; i <= numFields(); ++i)
    if (fieldInfo[i].specialFieldId == id) return static_cast<unsigned long>(i);
  return 0;
}

// Returns the record's own string when the field exists, so writing through the reference changes
// the record.
KLVString& KLVRec::getSpecialField(unsigned long id) {
  unsigned long i = findSpecialFieldNum(id);
  if (i == 0) return sharedEmptyString();
  if (!KLV_CHECK(fieldInfo[i].type == FIELD_TYPE_STRING, kRecSource, "fieldInfo[i].type == FIELD_TYPE_STRING"))
    return sharedEmptyString();
  auto* text = static_cast<KLVString*>(fieldData(i));
  return text ? *text : sharedEmptyString();
}

KLVInt& KLVRec::getSpecialFieldAsInt(unsigned long id) {
  unsigned long i = findSpecialFieldNum(id);
  if (i == 0) return sharedZeroInt();
  // A field of another type must not be cast to KLVInt, so a failed check ends in the shared zero.
  if (!KLV_CHECK(IsIntFieldType(fieldInfo[i].type), kRecSource,
                 "(fieldInfo[i].type == FIELD_TYPE_INT) || (fieldInfo[i].type == FIELD_TYPE_RECNUM) || "
                 "(fieldInfo[i].type == FIELD_TYPE_SUBRECNUM)"))
    return sharedZeroInt();
  auto* value = static_cast<KLVInt*>(fieldData(i));
  return value ? *value : sharedZeroInt();
}

// Takes special field 1 if it has text, then the first field when useFirstField is set, else the
// type name from the record definition.
KLVString KLVRec::titleString(int useFirstField) {
  if (!KLV_CHECK(isItem(), kRecSource, "isItem ()")) return KLVString();
  KLVString title = getSpecialField(1);
  if (!title.isEmpty()) return title;
  return useFirstField ? getField(1, 0, 0) : recDef->typeName;
}

KLVString KLVRec::dataString(KLVIntArray* fields, int shortForm) {
  KLVString text;
  if (recDef && recDef->dataStringFunction) recDef->dataStringFunction(text, this, fields, shortForm);
  return text;
}

KLVRecArray* KLVRec::findRecArray(unsigned long subRecDefNum) {
  for (int i = 1; i <= numFields(); ++i) {
    if (fieldInfo[i].type != FIELD_TYPE_ARRAY) continue;
    auto* array = static_cast<KLVRecArray*>(fieldData(static_cast<unsigned long>(i)));
    // The data or its definition may be missing, so both are tested before the type is compared.
    // The first match is returned; later arrays of the same type are not reached.
    if (array && array->recDef && array->recDef->recType == subRecDefNum) return array;
  }
  return nullptr;
}

// Positions count from 1 to numItems: with 3 items, 1 to 3 pass and 4 gives null, and in an empty
// array none passes.
KLVRec* KLVRec::findDefaultSubRec(unsigned long subRecDefNum) {
  KLVRecArray* array = findRecArray(subRecDefNum);
  // A position of 0 (damaged data) would ask the array for a new sub-record.
  if (!array || array->defaultPos < 1 || array->defaultPos > array->numItems) return nullptr;
  return array->getItem(static_cast<unsigned long>(array->defaultPos), nullptr);
}
