// Delimited ASCII import and export: records of one item type travel to and
// from text lines through the header columns and named variables of the run
// state each is given.
#pragma once
#include <vector>
#include "klvstring.h"

class KLVStatusWindow;
class RexxGlobals;

int SetHeaderLine(RexxGlobals* g, const char* headerLine);
int SetRexxVariables(RexxGlobals* g, const char* dataLine);
int SetRecFromRexxVariables(RexxGlobals* g);
int SetRexxVariablesFromRec(RexxGlobals* g);
// The columns' variables joined by the delimiter, without line end.
KLVString MakeOutputLine(RexxGlobals* g, int quoteEachField);

// The built-in jobs of RXASCIN.CMD and RXASCOUT.CMD: 0, 10006 after the usage
// message, 10012 after another message. The status window (may be null)
// shows the record a line goes into.
int ImportAsciiFile(RexxGlobals* g, KLVStatusWindow* status, KLVString fileIn, KLVString headerFile,
                    KLVString delimiter, unsigned long itemType);
int ExportAsciiFile(RexxGlobals* g, KLVStatusWindow* status, KLVString fileOut, KLVString headerFile,
                    KLVString delimiter, int quoteFields, int addHeaderLine);

// How many records (blank lines too) follow the header line in fileIn: its
// first line when headerFile is empty or names it. 0 when it cannot be read.
unsigned long DelimitedRecordsOf(const KLVString& fileIn, const KLVString& headerFile, const KLVString& delimiter);

// The names of the header line's columns (from headerFile's first line) that
// name no field of the item type, each once: what an import leaves out.
std::vector<KLVString> ColumnsWithoutField(const KLVString& headerFile, const KLVString& delimiter,
                                           unsigned long itemType);
