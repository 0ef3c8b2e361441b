// Names, mailing addresses and their parts as text, found on any record type by
// the special-field ids its definition carries.
#pragma once
#include "klvstring.h"
#include "klvspecialfields.h"

class KLVRec;
class KLVRecView;

// Bits of an Address sub-record's options: which parts of its owner go above it.
enum : int {
  ADDRESS_WITH_NAME = 2,
  ADDRESS_WITH_BUSINESS = 4,
  ADDRESS_WITH_DEPARTMENT = 8,
  ADDRESS_WITH_JOB_TITLE = 16,
};

// Title, first, middle and last name, then ", " and the suffix.
KLVString MakeIndividualName(KLVRec* rec);
KLVString MakeBusinessName(KLVRec* rec);
// The mailing-address block: name parts on lines of their own, the address
// lines, then "city, state zip" and the country.
KLVString FormatAddress(const KLVString& addressLines, const KLVString& city, const KLVString& state,
                        const KLVString& zip, const KLVString& country, const KLVString& contactName,
                        const KLVString& businessName, const KLVString& department, const KLVString& jobTitle);
// The block of an Address record; a sub-record adds the parts of its owner
// that its options ask for.
KLVString MakeAddressText(KLVRec* rec);
// The address block being edited in an address view: the lines, city, state,
// zip and country from the view's controls (or its parent view's), the name
// parts its check boxes choose from the record the parent view shows.
KLVString MakeAddressText(KLVRecView* view);
// Removes blanks, tabs, line feeds, vertical tabs, form feeds and carriage
// returns at both ends.
void StripWhiteSpace(KLVString& text);

class KLVIntArray;

// One-line texts of Address and Phone records; the field list is not used.
// Without the short form the kind comes first and the note last.
KLVString MakeDataStringForAddress(KLVRec* rec, KLVIntArray* fields, int shortForm);
KLVString MakeDataStringForPhone(KLVRec* rec, KLVIntArray* fields, int shortForm);
// The Address (Phone) sub-record of rec whose kind shows kind, or the default
// one when kind is null; null when the type or the sub-record is missing.
KLVRec* FindAddressRec(KLVRec* rec, const char* kind);
KLVRec* FindPhoneRec(KLVRec* rec, const char* kind);
// The text of special field specialId of that sub-record; empty when none.
KLVString FindAddressField(KLVRec* rec, const char* kind, int specialId);
KLVString FindPhoneField(KLVRec* rec, const char* kind, int specialId);
