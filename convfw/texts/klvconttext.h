// The texts of Fernwick contacts: type labels of phones and addresses, address
// blocks and one-line texts, field values by field word, merge fields in a
// letter text, and the copy of one contact into another of either kind.
#pragma once
#include "contdb.h"

// Five-character labels; "Error" for a type outside the tables.
const char* FwPhoneTypeLabel(long type);
const char* FwAddressTypeLabel(long type);

int MakeContactPhoneText(AContactPhone* phone, KLVString& text, int withLabel, int withNote);
int MakeContactAddressBlock(AContactAddress* address, KLVString& text, int withName, int withBusinessName,
                            int withDepartment, int withJobTitle);
int MakeContactAddressLine(AContactAddress* address, KLVString& text, int withName, int withLabel, int withNote,
                           int withBusinessName, int withDepartment, int withJobTitle);
// The value of field code 0-49; "<Error>" and 10009 for any other code.
int GetContactFieldText(AContact* contact, int code, KLVString& text);
// The code of the first field word that begins with the token (braces
// stripped), case ignored; 10012 and code 0 when none does.
int ParseContactFieldWord(const char* token, int& code);
// Replaces the merge fields ("{lastName}" ...) in text.
int ExpandContactMergeFields(AContact* contact, KLVString& text);
// The data of source into target, across kinds.
int CopyContactData(AContact* target, AContact* source);
