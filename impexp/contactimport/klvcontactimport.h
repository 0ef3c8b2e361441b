// What the GoldMine and ACT! imports share: the record types they look up by
// name, the field numbers of the contact being imported, the Action items both
// make from dated columns, the find-or-add of code types, and the reading of
// another program's export files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "klvstring.h"

class RexxGlobals;

// Looked up at the start of every run; the four field numbers are set for
// every contact (an Individual's, or a Business's).
struct ContactImportState {
  uint32_t fileType = 0;
  uint32_t fileTypeType = 0;
  uint32_t actionType = 0;
  uint32_t actionTypeType = 0;
  uint32_t codeTypeType = 0;
  uint32_t addressesField = 0;
  uint32_t phonesField = 0;
  uint32_t codesField = 0;
  uint32_t noteField = 0;
};
extern thread_local ContactImportState ImportState;

// Address and phone kinds of the contact types.
enum : int { ADDRESS_HOME = 1, ADDRESS_WORK = 2, ADDRESS_EMAIL = 4 };
enum : int { PHONE_HOME = 1, PHONE_WORK = 2, PHONE_CELLULAR = 4, PHONE_PAGER = 5, PHONE_FAX_WORK = 6 };

// The lines of a file opened for reading only (line ends CR LF or LF, no line
// after a last line end). false after "Unable to open file '...'".
bool ReadImportFile(RexxGlobals* g, const KLVString& name, std::vector<std::string>& lines);

// Fills the record types of the state. false after a message naming the first
// type the item database lacks: Individual, Business, Action, Action Type and
// Code Type always, File and File Type when withFiles.
bool LookUpImportTypes(RexxGlobals* g, bool withFiles);

// Makes the slot "Cur" a new Individual (or a Business when the line names no
// person but a business) filled from the columns of line, and sets the field
// numbers of its kind. 1 for a Business, 0 for an Individual.
int StartContactRecord(RexxGlobals* g, const std::string& line, const char* columns);

// A run-state variable (empty when missing) and its setting.
KLVString Var(RexxGlobals* g, const char* name);
void SetVar(RexxGlobals* g, const char* name, const KLVString& value);

// A new sub-record of the array field of "Cur", left in the slot "SubRec".
void NewSubRec(RexxGlobals* g, uint32_t arrayField);
// Saves the slot "SubRec" into its array.
void SaveSubRec(RexxGlobals* g);
void AddContactAddress(RexxGlobals* g, int kind, const KLVString& address, const KLVString& city,
                       const KLVString& state, const KLVString& zip, const KLVString* country, const KLVString* note);
void AddPhoneRecord(RexxGlobals* g, int kind, const KLVString& phone, const KLVString* note);

// A Code sub-record naming the Code Type item of that text (found or added);
// nothing for an empty code, nor for "N/A" when naIsNone.
int AddContactCode(RexxGlobals* g, KLVString code, bool naIsNone = true);

// A new Action item (Type by name, found or added; Completed; Date; Time;
// Summary; Frequency 1) saved and linked from "Cur". Nothing when both date and
// time are empty, unless evenUndated.
int AddActionRecord(RexxGlobals* g, KLVString date, KLVString time, KLVString actionTypeName, int completed,
                    KLVString summary, bool evenUndated = false);

// Eight digits year, month, day as a date text every date format reads
// (15-MAR-1997); any other text unchanged.
KLVString ConvertDateYYYYMMDD(KLVString text);

// The words of a full name (at most 50), each without commas at either end.
std::vector<std::string> NameWords(const std::string& fullName);
// The words from..to (counting from 1) joined by single blanks.
std::string JoinWords(const std::vector<std::string>& words, size_t from, size_t to);

// Text without the given characters at its end (and start when bothEnds).
std::string Stripped(const std::string& text, const char* characters, bool bothEnds);
