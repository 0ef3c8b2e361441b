// Field functions: single fields, sub-record fields, whole records and arrays
// of the slot records, as text.
#include "item.h"
#include "klvfieldvalue.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "klvrexxfunctions.h"
#include "klvrexxglobals.h"

namespace {
// Without its slot argument a function works on the record in "Cur". SetField passes argument 4
// here and SetSubRecField argument 5.
KLVString SlotArg(const RexxCall& c, ULONG k) { return c.has(k) ? c.arg(k) : KLVString("Cur"); }

// The type of field n of rec, or FIELD_TYPE_HEADER when rec has no such field.
int FieldType(KLVRec* rec, long n) {
  // Fields are numbered from 1 to numFields() inclusive and index fieldInfo directly. A null
  // record, 0, a negative number or one past the end all give FIELD_TYPE_HEADER, which HasText,
  // IsInteger and ArrayOf reject, so callers need no range check of their own.
  return rec && n >= 1 && n <= rec->numFields() ? rec->fieldInfo[n].type : FIELD_TYPE_HEADER;
}

bool HasText(int type) {
  return type != FIELD_TYPE_HEADER && type != FIELD_TYPE_ARRAY && type != FIELD_TYPE_PACK_OBJECT &&
         type != FIELD_TYPE_CUSTOM;
}

// Record and sub-record numbers are stored through the same path as plain integers, so all three
// answer to the keyword "Int".
bool IsInteger(int type) {
  return type == FIELD_TYPE_INT || type == FIELD_TYPE_RECNUM || type == FIELD_TYPE_SUBRECNUM;
}

// Stores text into field n as the keyword says ("Int", "Date", ...; any other
// text a STRING field); false when the field is not of that kind.
bool StoreAs(KLVRec* rec, long n, KLVString text, const KLVString& keyword) {
  // A null record or missing field gives FIELD_TYPE_HEADER here, which matches neither an integer
  // type nor a wanted kind below. That is why SetField can hand over a slot record without testing
  // it.
  const int type = FieldType(rec, n);
  if (SameNoCase(keyword, "Int")) {
    if (!IsInteger(type)) return false;
    KLVInt value(RexxCall::numberValue(text), 32, 1, 0);
    return rec->setField(static_cast<unsigned long>(n), value) == RC_OK;
  }
  static const struct {
    const char* keyword;
    int type;
  } kinds[] = {{"Date", FIELD_TYPE_DATE},
               {"Time", FIELD_TYPE_TIME},
               {"Money", FIELD_TYPE_MONEY},
               {"Number", FIELD_TYPE_NUMBER},
               {"Duration", FIELD_TYPE_DURATION}};
  // A keyword found nowhere in the table leaves STRING as the wanted type. "Text", for example,
  // stores into a STRING field but is refused for a DATE field, since the types must match
  // exactly.
  int wanted = FIELD_TYPE_STRING;
  for (const auto& k : kinds)
    if (SameNoCase(keyword, k.keyword)) wanted = k.type;
  if (type != wanted) return false;
  return rec->setFieldFromString(static_cast<unsigned long>(n), text) == RC_OK;
}

// The array field n of rec, or null when it is none.
KLVRecArray* ArrayOf(KLVRec* rec, long n) {
  // The type test must come before the cast, because fieldData is taken to be a KLVRecArray only
  // for array fields. It also covers a null record.
  if (FieldType(rec, n) != FIELD_TYPE_ARRAY) return nullptr;
  return static_cast<KLVRecArray*>(rec->fieldData(static_cast<unsigned long>(n)));
}
}  // namespace

REXX_FUNCTION(GetField) {
  static const RexxRule rule{1, false, 3, true};
  return RunRexxFunction("GetField", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long n = 0;
    if (!c.number(1, n)) return 0;
    int display = 0;
    KLVString slot = "Cur";
    // Argument 2 is either the keyword or a slot name. GetField(3, "MakeUserDisplay") shows field
    // 3 of "Cur", while GetField(3, "In") reads it from slot "In" unformatted.
    if (c.has(2)) {
      if (SameNoCase(c.arg(2), "MakeUserDisplay"))
        display = 1;
      else
        slot = c.arg(2);
    }
    // Argument 3 is read last, so it wins over a slot named in argument 2.
    if (c.has(3)) slot = c.arg(3);
    // Field 0 is refused with the missing fields, since FieldType knows no such number. Only
    // numbers below 0 skip the type test, as they have no entry in fieldInfo.
    KLVRec* rec = g.GetRexxRec(slot);
    // Negative numbers name the computed fields of contacts.
    if (!rec || (n >= 0 && !HasText(FieldType(rec, n)))) return REXX_REFUSED;
    c.set(::GetField(rec, static_cast<int>(n), display, 0));
    return 0;
  });
}

REXX_FUNCTION(SetField) {
  static const RexxRule rule{2, false, 4, true};
  return RunRexxFunction("SetField", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long n = 0;
    if (!c.number(1, n)) return 0;
    KLVRec* rec = g.GetRexxRec(SlotArg(c, 4));
    return StoreAs(rec, n, c.arg(2), c.arg(3)) ? 0 : REXX_REFUSED;
  });
}

// Takes the array field, the position in it, the field of the sub-record, the value and an
// optional slot. An existing sub-record is changed, and a position past the end makes a new one.
REXX_FUNCTION(SetSubRecField) {
  static const RexxRule rule{4, false, 5, true};
  return RunRexxFunction("SetSubRecField", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long arrayField = 0, number = 0, field = 0;
    if (!c.number(1, arrayField) || !c.number(2, number) || !c.number(3, field)) return 0;
    KLVRecArray* array = ArrayOf(g.GetRexxRec(SlotArg(c, 5)), arrayField);
    if (!array) return REXX_REFUSED;
    const long position = number < 1 ? 1 : number;
    KLVRec* sub = nullptr;
    bool made = false;
    // In an array of three items, position 2 changes the second item, while 4 and 9 alike ask for
    // one new item. Positions below 1 count as 1, so an empty array gets a new item for them too.
    if (position <= array->numItems) {
      sub = array->getItem(static_cast<unsigned long>(position), nullptr);
    } else {
      sub = array->getItem(newItem, nullptr);
      made = true;
    }
    if (!sub) return REXX_REFUSED;
    KLVString value = c.arg(4);
    // The field number belongs to the sub-record and not to the slot record, so it can be checked
    // only once sub is there.
    if (!HasText(FieldType(sub, field)) ||
        sub->setFieldFromString(static_cast<unsigned long>(field), value) != RC_OK) {
      // A new sub-record belongs to this function until it is saved, so each failing path deletes
      // it. One taken from the array belongs to the array and must never be deleted here.
      if (made) delete sub;
      return REXX_REFUSED;
    }
    if (sub->save() != RC_OK && made) delete sub;
    return 0;
  });
}

REXX_FUNCTION(CopyField) {
  static const RexxRule rule{4, false, 5, true};
  return RunRexxFunction("CopyField", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    KLVRec* source = g.GetRexxRec(c.arg(1));
    KLVRec* dest = g.GetRexxRec(c.arg(2));
    long from = 0, to = 0;
    if (!c.number(3, from) || !c.number(4, to)) return 0;
    // Unlike GetField, this refuses negative field numbers, because FieldType has no type for
    // computed fields.
    if (!source || !dest || !HasText(FieldType(source, from))) return REXX_REFUSED;
    // The value travels as unformatted text, so the two fields may differ in type. Only the
    // destination must be of the kind the keyword in argument 5 names.
    return StoreAs(dest, to, ::GetField(source, static_cast<int>(from), 0, 0), c.arg(5)) ? 0 : REXX_REFUSED;
  });
}

REXX_FUNCTION(CopyRecData) {
  static const RexxRule rule{2, false, 4, true};
  return RunRexxFunction("CopyRecData", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    KLVRec* source = g.GetRexxRec(c.arg(1));
    KLVRec* dest = g.GetRexxRec(c.arg(2));
    // Two slot names can lead to the same record, so the pointers are compared and not the names.
    if (!source || !dest || source == dest) return REXX_REFUSED;
    return dest->copyRecData(source, c.arg(3), c.arg(4)) == RC_OK ? 0 : REXX_REFUSED;
  });
}

REXX_FUNCTION(CopyRecArray) {
  static const RexxRule rule{4, false, 6, true};
  return RunRexxFunction("CopyRecArray", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long from = 0, to = 0;
    if (!c.number(3, from) || !c.number(4, to)) return 0;
    KLVRecArray* source = ArrayOf(g.GetRexxRec(c.arg(1)), from);
    KLVRecArray* dest = ArrayOf(g.GetRexxRec(c.arg(2)), to);
    // Both definitions are tested for null before their types are compared. Arrays whose
    // sub-records differ in type are refused, as is copying an array onto itself.
    if (!source || !dest || source == dest || !source->recDef || !dest->recDef ||
        source->recDef->recType != dest->recDef->recType)
      return REXX_REFUSED;
    return dest->copyRecArray(source, c.arg(5), c.arg(6)) == RC_OK ? 0 : REXX_REFUSED;
  });
}

REXX_FUNCTION(ConvertStringToDefineableComboBox) {
  static const RexxRule rule{3, false, 3, true};
  return RunRexxFunction("ConvertStringToDefineableComboBox", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           long type = 0, field = 0;
                           if (!c.number(2, type) || !c.number(3, field)) return 0;
                           // Empty text answers 0 before the type and field are looked up, so it
                           // is not refused even when they name nothing.
                           if (c.arg(1).isEmpty()) {
                             c.set(0UL);
                             return 0;
                           }
                           // The sign is tested before the cast, as a negative type would turn
                           // into a huge unsigned number.
                           KLVRecDef* def = type > 0 ? KLVRecDef::getItemDef(static_cast<unsigned long>(type), 0)
                                                     : nullptr;
                           // The prototype record supplies the field types, so the field can be
                           // checked without loading a record. Only a STRING field is accepted.
                           if (!def || !def->prototypeRec ||
                               FieldType(def->prototypeRec, field) != FIELD_TYPE_STRING)
                             return REXX_REFUSED;
                           c.set(FindOrAddRecGivenField(&g, c.arg(1), static_cast<unsigned long>(type),
                                                        static_cast<unsigned long>(field)));
                           return 0;
                         });
}

REXX_FUNCTION(GetDurationFromString) {
  static const RexxRule rule{1, false, 1, true};
  return RunRexxFunction("GetDurationFromString", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals&) -> APIRET {
                           KLVString text = c.arg(1);
                           KLVDuration duration(text, KLVDuration::defaultFormat());
                           // The result is the plain count of minutes, whereas CalculateDuration
                           // answers with text in the default duration format.
                           c.set(KLVString(std::to_string(static_cast<unsigned long>(duration.minutes))));
                           return 0;
                         });
}

REXX_FUNCTION(CalculateDuration) {
  static const RexxRule rule{2, false, 2, false};
  return RunRexxFunction("CalculateDuration", rule, argc, argv, result, [](RexxCall& c, RexxGlobals&) -> APIRET {
    KLVDuration duration(0L);
    duration.setFromStartTimeAndEndTime(KLVTime(c.arg(1).c_str()), KLVTime(c.arg(2).c_str()));
    KLVString text;
    KLVDuration::makeFormattedString(text, duration.minutes, KLVDuration::defaultFormat());
    c.set(text);
    return 0;
  });
}

REXX_FUNCTION(SetAutoLinkAndScaling) {
  static const RexxRule rule{1, false, 1, false};
  // The value of the global function is returned as the status of the call, and no result string
  // is set.
  return RunRexxFunction("SetAutoLinkAndScaling", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals&) -> APIRET { return ::SetAutoLinkAndScaling(c.arg(1)); });
}
