// Data-string functions: the one-line text of a record, in the form the record
// definitions keep (result, record, field list or null, short form).
#pragma once
#include <span>
#include "klvrecdef.h"
#include "klvstring.h"

class KLVRec;
class KLVIntArray;

// A data-string function: its id (20 to 82, kept in definition records), the
// name users choose it by, and the function.
struct KLVDataStringEntry {
  unsigned int id;
  const char* name;
  KLVDataStringFunction function;
};
// Every data-string function, in the order the designers list them.
std::span<const KLVDataStringEntry> DataStringFunctions();

// The function of a data-string function id (20 to 82); any other id is
// reported and gives null.
KLVDataStringFunction GetDataStringFunction(unsigned int id);

void MakeDataStringForIndividual(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringBusinessName(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// The first n fields (or the given list), joined.
void MakeDataStringFromFirstField(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromFirstTwoFields(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromFirstThreeFields(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromFirstFourFields(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromFirstFiveFields(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromFirstSixFields(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// The display text of one field; list and short form are not used.
void MakeDataStringFromSecondField(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromThirdField(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromFourthField(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromFifthField(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFromSixthField(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// Fixed field lists in the order of their names; the short form still gives field 1.
void MakeDataStringUsingFields12347(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringUsingFields12356(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringUsingFields123567(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringUsingFields12368(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringUsingFields13(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringUsingFields1342(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringUsingFields51234(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// Kind, date, time, completion and text of an action.
void MakeDataStringForAction(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// The record as an address or phone number.
void MakeDataStringForAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringForPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// The contact's default Phone (Address) sub-record, or the one of a kind.
void MakeDataStringDefaultPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringDefaultAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringWorkPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringHomePhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFaxWorkPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringFaxHomePhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringCellularPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringPagerPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringVacationPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringModemPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringSchoolPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringTempPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringOtherPhone(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringWorkAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringHomeAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringEMailAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringVacationAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringSchoolAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringTempAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringOtherAddress(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// The names of the record's codes, joined with ", ".
void MakeDataStringCodeList(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// An Event Details record alone, or with the record it is linked to; empty for
// records of other types.
void MakeDataStringUsingEventDetailsOnly(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
void MakeDataStringForEventDetails(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// A field-definition sub-record: "Marked For Deletion: " when marked, its label
// and its field type's name in brackets.
void MakeDataStringForFieldDefinition(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
