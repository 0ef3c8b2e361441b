// RexxGlobals: the state shared by the built-in script functions during one run
// of a command file, a module builder or the data upgrade: five record slots,
// the columns of the current header line, the separators of delimited text, the
// default item type, the input and output databases, the search handed to the
// command file, the module, program and status window of the run and a list of
// named text variables standing in for REXX's. The entries (the command-file
// dispatch and the REXX runner) make it and hand it down.
#pragma once
#include <vector>
#include "klvstring.h"
#include "klvxshared.h"

class IWindow;
class KLVRec;
class KLVItemDef;
class KLVModule;
class KLVProgram;
class KLVSearch;
class KLVStatusWindow;
struct KLVRecMap;
struct KLVRecTypeMap;

// One column of a header line.
class KLVX_SHARED RexxColumn {
public:
  // An empty variable name becomes the column name without blanks, "-" and "/".
  RexxColumn(unsigned long fieldNum, unsigned long subFieldNum, unsigned long subRecPos, KLVString columnName,
             KLVString variableName);

  KLVString columnName;
  KLVString variableName;
  unsigned long fieldNum;      // 0: no field of the type has that name
  unsigned long subFieldNum;   // not 0: a field of the array's sub-records
  unsigned long subRecPos;     // the sub-record's position, 0 meaning the first
};

class RexxVariable {
public:
  KLVString name;
  KLVString value;
};

// The lists of a run hold any number of entries: a header line or a set of
// variables is not limited to 255.
using RexxColumnList = std::vector<RexxColumn>;
using RexxItemList = std::vector<RexxVariable>;

class KLVX_SHARED RexxGlobals {
public:
  RexxGlobals(IWindow* ownerWindow, KLVSearch* search);
  ~RexxGlobals();
  RexxGlobals(const RexxGlobals&) = delete;
  RexxGlobals& operator=(const RexxGlobals&) = delete;

  // The record in the slot named so (case ignored: "Prev", "PrevSubRec",
  // "SubRec", "Temp"; any other text "Cur"), or null; the slot keeps it.
  KLVRec* GetRexxRec(const KLVString& slot);
  // Stores rec (may be null) into the slot, releasing what it pushes out. 0, or
  // 10012 (reported, rec released) for a record that is no sub-record offered
  // to "SubRec" or "PrevSubRec".
  int UpdateRexxRecSlots(KLVRec* rec, const KLVString& slot);
  int SetDefaultType(unsigned long type);
  int SetDefaultDelimiter(const char* text);
  int SetDefaultQuoteChar(char quote);
  // The value of the first variable of that name (case ignored), or empty.
  KLVString GetRexxVariable(const char* name);
  // The same into buffer (at most size - 1 characters): 0, or 10004 with an
  // empty buffer when there is no such variable.
  int GetRexxVariable(const char* name, char* buffer, unsigned int size);
  int SetRexxVariable(const char* name, const char* value);
  static int SetRexxVariable(RexxItemList* list, KLVString name, KLVString value);

  RexxColumnList columnList;
  IWindow* ownerWindow;
  KLVString headerLine;
  KLVString delimiter = ",";
  KLVRec* curRec = nullptr;
  KLVRec* prevRec = nullptr;
  KLVRec* tempRec = nullptr;
  KLVRec* subRec = nullptr;
  KLVRec* prevSubRec = nullptr;
  KLVItemDef* outputItemDef = nullptr;   // null: the item database
  KLVItemDef* inputItemDef = nullptr;    // null: the item database
  // A second database was asked for and could not be opened: until one is,
  // what would go to that side is refused rather than sent to the item database.
  int inputDbRefused = 0;
  int outputDbRefused = 0;
  int refusedSaveShown = 0;   // the refused save was reported once
  // The maps of a copy run between databases; released with the state.
  KLVRecMap* recMap = nullptr;
  KLVRecTypeMap* recTypeMap = nullptr;
  unsigned long defaultType;
  KLVSearch* search;                     // not owned
  // What the run was entered with (none owned): the library's module and its
  // program, and the status window that shows the record being loaded.
  KLVModule* module = nullptr;
  KLVProgram* program = nullptr;
  KLVStatusWindow* status = nullptr;
  char quoteChar = '"';
  RexxItemList variableList;
  // The type the columns were looked up in; the header of an export over
  // "<Any Type>" is looked up again for each record's own type.
  unsigned long columnType = 0;
  int columnsOfAnyType = 0;

private:
  void releaseSubRecsOf(KLVRec* owner);
};

// A record leaving a slot: a sub-record its array holds stays with the array,
// every other record is deleted.
KLVX_SHARED void ReleaseRexxRec(KLVRec* rec);

// A check on what a script or a file handed over: false after the report (which
// never ends the program); callers then return their failure code.
KLVX_SHARED bool ScriptCheck(bool ok, int line, const char* source, const char* expression);
#define RXCHECK(cond) ScriptCheck((cond), __LINE__, "RXEQUIV", #cond)

// The decimal value the text begins with (leading white space and a sign
// allowed; 0 without digits), within 32 signed bits.
KLVX_SHARED long DecimalValue(const KLVString& text);
