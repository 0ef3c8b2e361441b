// The record functions of the built-in script API: they load records into the
// slots of the run state each is given, change and save them, count and find
// records, link them and talk to the user. Record functions give a record
// number (0 for none); the others 0, or 10012 after a message.
#pragma once
#include "klvrexxglobals.h"
#include "klvstring.h"

class KLVRec;
class KLVRecArray;
enum ItemCmd : int;

class KLVStatusWindow;

// The record a command ("First", "Prev", "Next", "Last", "New") or a record
// number loads into the run's "Cur" or "Temp" slot: its number, 0 for none. The
// status window (may be null) shows the number of a record asked for by number.
KLVX_SHARED unsigned long GetRec(RexxGlobals* globals, KLVStatusWindow* status, const char* command,
                                 unsigned long recType, int intoTemp);
unsigned long GetRecByNum(RexxGlobals* globals, unsigned long recNum, unsigned long recType, int intoTemp);
// How a caller of SaveRec reads a record number from its argument: false when
// the text is no number by its rules.
using SaveRecNumberRule = bool (*)(const KLVString& text, unsigned long& number);
// The rule of the built-in script functions: digits only.
KLVX_SHARED bool SaveRecDigits(const KLVString& text, unsigned long& number);
// How SaveRec reads its argument: the script function and the REXX one read
// the number by their own rules and name "PrevRecNum" in their own way (written
// into the message as prevRecNum gives it); refused (may be null) is set after
// the argument message.
struct SaveRecReading {
  SaveRecNumberRule number = SaveRecDigits;
  const char* prevRecNum = "\"PrevRecNum\"";
  bool* refused = nullptr;
};
// Saves the run's "Cur" record under "PrevRecNum", a record number, or empty
// (the record's own number): the number after the save; 0 after the argument
// message, with nothing saved, or a refused save.
KLVX_SHARED unsigned long SaveRec(RexxGlobals* globals, const KLVString& recNumText,
                                  const SaveRecReading& reading = {});
// The record of the slot (null: "Cur") under recNum (0: a new one); 0 when refused.
KLVX_SHARED unsigned long SaveRecToOutputDb(RexxGlobals* globals, unsigned long recNum, const char* slot);
int SetField(RexxGlobals* globals, unsigned long fieldNum, KLVString value, KLVString kind, KLVString slot);
unsigned long GetSubRec(RexxGlobals* globals, unsigned long arrayFieldNum, unsigned long subRecNum, KLVString mainSlot);
KLVX_SHARED int SetAutoLinkAndScaling(KLVString onOff);
unsigned long FindRecNumGivenName(RexxGlobals* globals, unsigned long recType, KLVString name, int useOutputDb);
// The record number of the first item of itemType whose field holds text,
// saved as a new one when there is none; 0 for the empty text.
KLVX_SHARED unsigned long FindOrAddRecGivenField(RexxGlobals* globals, KLVString text, unsigned long itemType,
                                                 unsigned long fieldNum);
int AddLink(RexxGlobals* globals, unsigned long recNum, int thisRecOnly);
int MarkRecDeleted(RexxGlobals* globals);
// dbFileName (".db" added without an extension) becomes the run's input or
// output database: an item database file, for output made from the required
// database when missing; empty: the item database again. 0, or 10012 after a
// message for a database missing, damaged or (as output) the item database
// itself, whose side the run then refuses until another one opens.
int SetInputDb(RexxGlobals* globals, KLVString dbFileName, int openIndexes);
int SetOutputDb(RexxGlobals* globals, KLVString dbFileName, int openIndexes);
KLVX_SHARED int OpenSecondItemDb(RexxGlobals* globals, int output, KLVString name, int openIndexes,
                                 const char* function);
// The definition the run reads through (output 0) or writes through (1): the
// second database, else the general definition of the item database; null
// while a second one asked for could not be opened.
KLVX_SHARED KLVItemDef* RunItemDb(RexxGlobals* globals, int output);
unsigned long GetTypeGivenName(KLVString name);
// "YES", "NO", "CANCEL" (kind "CHOICE") or "OK".
KLVString DisplayMessage(RexxGlobals* globals, KLVString text, KLVString kind);

// Saves rec into the run's output database (the item database when none is
// set): the save's result.
KLVX_SHARED int SaveIntoOutputDb(RexxGlobals* globals, KLVRec* rec);
// The record a command (cmd not 0) or a record number (cmd 0) loads for the run:
// a read through the input database or recType's definition; a deleted slot
// within the database gives a blank of that number marked deleted, one that
// cannot be read otherwise nothing after a message. Owned by the caller.
KLVX_SHARED KLVRec* LoadRexxRec(RexxGlobals* globals, ItemCmd cmd, unsigned long recNum, unsigned long recType,
                                int intoTemp);
// Sub-record subRecNum of the array (0: a new one), or a blank marked deleted
// for a deleted one within the array; null beyond its end.
KLVX_SHARED KLVRec* LoadRexxSubRec(KLVRecArray* array, unsigned long subRecNum);
// The number of records of the item database, or ("In", "Out") of the run's
// input or output database.
KLVX_SHARED unsigned long NumRecs(RexxGlobals* globals, KLVString which);
// Whether slot recNum of the definition's database is marked deleted.
bool IsSlotDeleted(KLVItemDef* def, unsigned long recNum);
