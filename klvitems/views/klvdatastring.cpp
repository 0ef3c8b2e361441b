/*
 * Builds the text that stands for a record, in many selectable variants that share one signature:
 * the result, the record, a field list and a short-form flag. Most variants are thin wrappers over
 * helpers that take the first few fields, a fixed set of fields, or a phone or address sub-record
 * of a given kind; those for actions and code lists assemble their text here, and those for events
 * ask KLVCalendarEvent. Each variant overwrites result and does not append to it.
 * DataStringFunctions ties a variant to a numeric id and a label, and GetDataStringFunction turns
 * such an id, as stored in an item definition, back into the function.
 */
#include "klvdatastring.h"

#include <initializer_list>
#include "klvarrays.h"
#include "calendar.h"
#include "item.h"
#include "klvcontacttext.h"
#include "klvdate.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvprog.h"
#include "klvrec.h"
#include "klvspecialfields.h"
#include "klvtime.h"

namespace {


// Passes the caller's field list through and limits it by count, the one value in which the From
// First variants differ.
void firstFields(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm, int count) {
  result = MakeDataStringForItem(rec, fields, shortForm, count);
}

// Ignores the caller's field list and builds its own, with count 0 instead of a limit. The numbers
// are added in the order written, which is what sets {1, 3, 4, 2} or {5, 1, 2, 3, 4} apart from a
// sorted list.
void usingFields(KLVString& result, KLVRec* rec, int shortForm, std::initializer_list<int> numbers) {
  KLVIntArray list(0, 0);
  for (int n : numbers) list.addItem(&n);
  result = MakeDataStringForItem(rec, &list, shortForm, 0);
}

// The value object of the first field carrying id, when it has the type; else null.
void* specialOfType(KLVRec* rec, unsigned long id, int type) {
  unsigned long n = rec->findSpecialFieldNum(id);
  // Fields are numbered from 1, so 0 means that no field carries the id; this is a normal case and
  // is not reported.
  if (n == 0) return nullptr;
  // A field with the right id but another type is reported and then treated as absent. Callers
  // cast the returned void pointer straight to KLVDate or KLVTime, so a wrong type must not get
  // past this line.
  if (pmassertContinue(rec->fieldInfo[n].type == type) || rec->fieldInfo[n].type != type) return nullptr;
  return rec->fieldData(n);
}

}  // namespace

// The name comes from MakeIndividualName alone; the field list and the short-form flag have no
// effect.
void MakeDataStringForIndividual(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  result = MakeIndividualName(rec);
}

void MakeDataStringBusinessName(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  result = rec->getSpecialField(businessNameFieldId);
}

void MakeDataStringFromFirstField(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { firstFields(r, rec, f, s, 1); }
void MakeDataStringFromFirstTwoFields(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { firstFields(r, rec, f, s, 2); }
void MakeDataStringFromFirstThreeFields(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) {
  firstFields(r, rec, f, s, 3);
}
void MakeDataStringFromFirstFourFields(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) {
  firstFields(r, rec, f, s, 4);
}
void MakeDataStringFromFirstFiveFields(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) {
  firstFields(r, rec, f, s, 5);
}
void MakeDataStringFromFirstSixFields(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { firstFields(r, rec, f, s, 6); }

// This and the next four variants read one field directly by its number, so unlike the From First
// variants they use neither the field list nor the short-form flag.
void MakeDataStringFromSecondField(KLVString& r, KLVRec* rec, KLVIntArray*, int) { r = rec->getField(2, 1, 0); }
void MakeDataStringFromThirdField(KLVString& r, KLVRec* rec, KLVIntArray*, int) { r = rec->getField(3, 1, 0); }
void MakeDataStringFromFourthField(KLVString& r, KLVRec* rec, KLVIntArray*, int) { r = rec->getField(4, 1, 0); }
void MakeDataStringFromFifthField(KLVString& r, KLVRec* rec, KLVIntArray*, int) { r = rec->getField(5, 1, 0); }
void MakeDataStringFromSixthField(KLVString& r, KLVRec* rec, KLVIntArray*, int) { r = rec->getField(6, 1, 0); }

void MakeDataStringUsingFields12347(KLVString& r, KLVRec* rec, KLVIntArray*, int s) { usingFields(r, rec, s, {1, 2, 3, 4, 7}); }
void MakeDataStringUsingFields12356(KLVString& r, KLVRec* rec, KLVIntArray*, int s) { usingFields(r, rec, s, {1, 2, 3, 5, 6}); }
void MakeDataStringUsingFields123567(KLVString& r, KLVRec* rec, KLVIntArray*, int s) {
  usingFields(r, rec, s, {1, 2, 3, 5, 6, 7});
}
void MakeDataStringUsingFields12368(KLVString& r, KLVRec* rec, KLVIntArray*, int s) { usingFields(r, rec, s, {1, 2, 3, 6, 8}); }
void MakeDataStringUsingFields13(KLVString& r, KLVRec* rec, KLVIntArray*, int s) { usingFields(r, rec, s, {1, 3}); }
void MakeDataStringUsingFields1342(KLVString& r, KLVRec* rec, KLVIntArray*, int s) { usingFields(r, rec, s, {1, 3, 4, 2}); }
void MakeDataStringUsingFields51234(KLVString& r, KLVRec* rec, KLVIntArray*, int s) { usingFields(r, rec, s, {5, 1, 2, 3, 4}); }

// Joins type, date, time, completion state and note. An unfinished action of type Call with an
// empty time and the note Ask gives "Call: DATE, Incomplete, Ask", where DATE stands for the text
// of its date.
void MakeDataStringForAction(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  KLVString text;
  unsigned long kind = rec->findSpecialFieldNum(typeFieldId);
  if (kind != 0 && rec->recDef) {
    // The field data is cast to KLVInt, so the prefix is added for integer types alone; another
    // type is reported and the text starts with the date.
    if (pmassertContinue(IsIntFieldType(rec->fieldInfo[kind].type)) == 0 && IsIntFieldType(rec->fieldInfo[kind].type))
      text += GetDisplayStringForRecNumField(rec->recDef, static_cast<int>(kind),
                                             *static_cast<KLVInt*>(rec->fieldData(kind))) + ": ";
  }
  // A record without a date field shows the text of an empty date.
  KLVDate noDate(static_cast<unsigned short>(KLVDate::emptyCode));
  auto* date = static_cast<KLVDate*>(specialOfType(rec, dateFieldId, FIELD_TYPE_DATE));
  text += (date ? date : &noDate)->asString();
  // The space belongs to the time: an absent, wrongly typed or empty time adds nothing, and the
  // completion text follows the date directly.
  if (auto* time = static_cast<KLVTime*>(specialOfType(rec, timeFieldId, FIELD_TYPE_TIME))) {
    const KLVString& t = time->asString();
    if (!t.isEmpty()) text += " " + t;
  }
  unsigned long done = rec->findSpecialFieldNum(completedFieldId);
  // The order of the tests matters: the field must exist and be an integer before its data may be
  // read as KLVInt. An action with no usable completed field counts as incomplete, without a
  // report.
  int completed = done != 0 && IsIntFieldType(rec->fieldInfo[done].type) &&
                  static_cast<KLVInt*>(rec->fieldData(done))->value != 0;
  text += completed ? ", Completed" : ", Incomplete";
  const KLVString& note = rec->getSpecialField(iconTextFieldId);
  if (!note.isEmpty()) text += ", " + note;
  result = text;
}

namespace {

// Shared by the phone variants. kind goes to FindPhoneRec as it stands, and null is passed for the
// default phone; when no sub-record is found the result is empty, so an old text in result does
// not survive.
void phoneOfKind(KLVString& result, KLVRec* rec, const char* kind, KLVIntArray* fields, int shortForm) {
  KLVRec* sub = FindPhoneRec(rec, kind);
  result = sub ? MakeDataStringForPhone(sub, fields, shortForm) : KLVString();
}

// The address counterpart of phoneOfKind, with the same rule for a null kind and for a sub-record
// that is not found.
void addressOfKind(KLVString& result, KLVRec* rec, const char* kind, KLVIntArray* fields, int shortForm) {
  KLVRec* sub = FindAddressRec(rec, kind);
  result = sub ? MakeDataStringForAddress(sub, fields, shortForm) : KLVString();
}

}  // namespace

// Not a recursion: the call inside passes the record first and selects the overload that returns
// the string. This form adapts it to the signature of the table. The phone variant below works the
// same way.
void MakeDataStringForAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { r = MakeDataStringForAddress(rec, f, s); }
void MakeDataStringForPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { r = MakeDataStringForPhone(rec, f, s); }
void MakeDataStringDefaultPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, nullptr, f, s); }
void MakeDataStringDefaultAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, nullptr, f, s); }
// In this and the following variants the kind is a literal name handed to the finder, so its
// spelling, hyphens included, decides which sub-record is found.
void MakeDataStringWorkPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Work", f, s); }
void MakeDataStringHomePhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Home", f, s); }
void MakeDataStringFaxWorkPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Fax-Work", f, s); }
void MakeDataStringFaxHomePhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Fax-Home", f, s); }
void MakeDataStringCellularPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Cellular", f, s); }
void MakeDataStringPagerPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Pager", f, s); }
void MakeDataStringVacationPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Vacation", f, s); }
void MakeDataStringModemPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Modem", f, s); }
void MakeDataStringSchoolPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "School", f, s); }
void MakeDataStringTempPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Temp", f, s); }
void MakeDataStringOtherPhone(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { phoneOfKind(r, rec, "Other", f, s); }
void MakeDataStringWorkAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, "Work", f, s); }
void MakeDataStringHomeAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, "Home", f, s); }
void MakeDataStringEMailAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, "EMail", f, s); }
void MakeDataStringVacationAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, "Vacation", f, s); }
void MakeDataStringSchoolAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, "School", f, s); }
void MakeDataStringTempAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, "Temp", f, s); }
void MakeDataStringOtherAddress(KLVString& r, KLVRec* rec, KLVIntArray* f, int s) { addressOfKind(r, rec, "Other", f, s); }

// Lists the names of the record's Code sub-records, separated by commas. The text is empty when no
// Code type is defined or when the record has no array of that type.
void MakeDataStringCodeList(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  result = KLVString();
  unsigned long type = KLVItemDef::getDefType("Code");
  KLVRecArray* codes = type ? rec->findRecArray(type) : nullptr;
  if (!codes) return;
  // Sub-record positions run from 1 to numItems inclusive.
  for (int pos = 1; pos <= codes->numItems; ++pos) {
    KLVRec* code = codes->item(pos);
    // Deleted codes are still in the array and have to be passed over here. A code without a
    // definition is skipped too, because the name lookup below needs recDef.
    if (!code || (code->flags & RECFLAG_DELETED) || !code->recDef) continue;
    // Field 1 must exist and be an integer before it is read as KLVInt. A code that fails this is
    // reported and skipped, and the rest of the list is still built.
    if (pmassertContinue(code->numFields() >= 1 && IsIntFieldType(code->fieldInfo[1].type)) ||
        !(code->numFields() >= 1 && IsIntFieldType(code->fieldInfo[1].type)))
      continue;
    KLVString name = GetDisplayStringForRecNumField(code->recDef, 1, *static_cast<KLVInt*>(code->fieldData(1)));
    // The separator depends on the text so far, not on the position, so skipped codes leave no
    // stray comma: A, a deleted code and B give "A, B".
    if (!result.isEmpty()) result += ", ";
    result += name;
  }
}

namespace {

// The event texts belong to records of the Event Details type only.
bool isEvent(KLVRec* rec) {
  unsigned long type = KLVCalendarEvent::findRecType(0);
  // Type 0 stands for an event type that was not found. Without the first test, a record whose own
  // type is 0 would then pass as an event.
  return type != 0 && rec->recType() == type;
}

}  // namespace

// The record is wrapped as a calendar event only after isEvent has accepted it; other records get
// an empty text.
void MakeDataStringUsingEventDetailsOnly(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  result = isEvent(rec) ? KLVCalendarEvent(rec).makeEventDetailsDataString() : KLVString();
}

// Differs from the variant above in asking the event for a text that uses its associated record as
// well.
void MakeDataStringForEventDetails(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  result = isEvent(rec) ? KLVCalendarEvent(rec).makeDataStringUsingAssociatedRec(0, 0) : KLVString();
}

// The ids are what item definitions store in dataStringFunctionId, so renumbering an entry would
// give stored definitions another text. They follow neither the order of the table nor an unbroken
// sequence; a new variant needs an id that is not yet used, because the lookup stops at the first
// match.
std::span<const KLVDataStringEntry> DataStringFunctions() {
  // Static, because the returned span refers to the array and does not own it.
  static const KLVDataStringEntry table[] = {
    {33, "From First Field", MakeDataStringFromFirstField},
    {34, "From Second Field", MakeDataStringFromSecondField},
    {35, "From Third Field", MakeDataStringFromThirdField},
    {36, "From Fourth Field", MakeDataStringFromFourthField},
    {37, "From Fifth Field", MakeDataStringFromFifthField},
    {38, "From Sixth Field", MakeDataStringFromSixthField},
    {39, "From First Two Fields", MakeDataStringFromFirstTwoFields},
    {40, "From First Three Fields", MakeDataStringFromFirstThreeFields},
    {41, "From First Four Fields", MakeDataStringFromFirstFourFields},
    {42, "From First Five Fields", MakeDataStringFromFirstFiveFields},
    {43, "From First Six Fields", MakeDataStringFromFirstSixFields},
    {46, "Using Fields 1,2,3,4, and 7", MakeDataStringUsingFields12347},
    {47, "Using Fields 1,2,3,5, and 6", MakeDataStringUsingFields12356},
    {48, "Using Fields 1,2,3,5,6, and 7", MakeDataStringUsingFields123567},
    {49, "Using Fields 1,2,3,6, and 8", MakeDataStringUsingFields12368},
    {50, "Using Fields 1 and 3", MakeDataStringUsingFields13},
    {51, "Using Fields 1,3,4, and 2", MakeDataStringUsingFields1342},
    {52, "Using Fields 5,1,2,3, and 4", MakeDataStringUsingFields51234},
    {45, "For Action", MakeDataStringForAction},
    {20, "For Individual", MakeDataStringForIndividual},
    {21, "For Address", MakeDataStringForAddress},
    {44, "For Phone", MakeDataStringForPhone},
    {60, "For Event Details & Link", MakeDataStringForEventDetails},
    {82, "For Event Details Only", MakeDataStringUsingEventDetailsOnly},
    {56, "For Business Name", MakeDataStringBusinessName},
    {57, "For Default Phone", MakeDataStringDefaultPhone},
    {61, "For Work Phone", MakeDataStringWorkPhone},
    {62, "For Home Phone", MakeDataStringHomePhone},
    {63, "For Fax-Work Phone", MakeDataStringFaxWorkPhone},
    {64, "For Fax-Home Phone", MakeDataStringFaxHomePhone},
    {65, "For Cellular Phone", MakeDataStringCellularPhone},
    {66, "For Pager Phone", MakeDataStringPagerPhone},
    {67, "For Vacation Phone", MakeDataStringVacationPhone},
    {68, "For Modem Phone", MakeDataStringModemPhone},
    {69, "For School Phone", MakeDataStringSchoolPhone},
    {70, "For Temp Phone", MakeDataStringTempPhone},
    {71, "For Other Phone", MakeDataStringOtherPhone},
    {72, "For Default Address", MakeDataStringDefaultAddress},
    {73, "For Work Address", MakeDataStringWorkAddress},
    {74, "For Home Address", MakeDataStringHomeAddress},
    {75, "For EMail Address", MakeDataStringEMailAddress},
    {76, "For Vacation Address", MakeDataStringVacationAddress},
    {77, "For School Address", MakeDataStringSchoolAddress},
    {78, "For Temp Address", MakeDataStringTempAddress},
    {79, "For Other Address", MakeDataStringOtherAddress},
    {80, "For Code List", MakeDataStringCodeList},
  };
  return table;
}

// Searches the table from the start. Id 0 is not in it, so a caller for whom 0 means no function
// has to test for that first, as LoadItemDef does.
KLVDataStringFunction GetDataStringFunction(unsigned int id) {
  for (const KLVDataStringEntry& entry : DataStringFunctions())
    if (entry.id == id) return entry.function;
  // An unknown id is reported; if the program goes on, the caller gets null and must be able to
  // live without a function.
  pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", "Illegal DataStringFunctionId in LoadItemDef. Continue?", 1);
  return nullptr;
}
