// The conversions of one Fernwick import, run on the open data set
// (klvfwdataset.h) in this order: codes, action types and file types into
// items whose numbers the tables keep, then the contacts with their addresses,
// phones, codes, actions, links, attached files and notes.
#pragma once
#include <cstdint>
#include "klvstring.h"

class AContact;
class KLVItem;
class KLVRec;

int ConvertFwCodes();
int ConvertFwActionTypes();
int ConvertFwFileTypes();

// path: the Fernwick directory as typed.
int ConvertFwContacts(KLVString path);
// The links of contact into its new item, not yet saved, each side with its
// own text: a link to a later contact is a placeholder (the negated Fernwick
// number) until that contact is converted; the earlier contact's placeholder
// for this one gets the number this item receives when saved after its
// attached files. A link to no converted contact, or a second one between the
// same two contacts, is dropped.
int ConvertFwContactLinks(AContact* contact, KLVItem* item);
// The contact's attached files as "File" items linked from item; the files
// kept in Fernwick's FILES folder are copied into the data directory's FILES.
int ConvertFwContactFiles(AContact* contact, KLVItem* item, KLVString path);
// The contact's note file, without its trailing end-of-file bytes; empty when
// there is none.
int LoadFwContactNotes(AContact* contact, KLVString& note, KLVString path);
KLVString MakeFwNotesFileName(AContact* contact);
// The "Person" item of that name, made when there is none; 0 for an empty name.
unsigned long LookupFwPerson(const char* name);

// Fernwick phone types and action frequencies as the contact and to-do
// modules number them; a phone type outside the table is "Other" (11).
unsigned long ConvertFwPhoneType(unsigned long fernwickType);
unsigned long ConvertFwFrequency(unsigned long fernwickFrequency);

// Field setters of the new items; a text arrives in code page 850.
void FwSetText(KLVRec* rec, unsigned long field, const KLVString& cp850);
void FwSetNumber(KLVRec* rec, unsigned long field, long value);
// A date or time field from its 16-bit code.
void FwSetCode(KLVRec* rec, unsigned long field, uint16_t code);
