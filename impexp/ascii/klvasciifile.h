// Delimited ASCII import and export: records of one item type travel to and
// from text lines through the run state's header columns and named variables.
#pragma once
#include <vector>
#include "klvstring.h"

int SetHeaderLine(const char* headerLine);
int SetRexxVariables(const char* dataLine);
int SetRecFromRexxVariables();
int SetRexxVariablesFromRec();
// The columns' variables joined by the delimiter, without line end.
KLVString MakeOutputLine(int quoteEachField);

// The built-in jobs of RXASCIN.CMD and RXASCOUT.CMD: 0, 10006 after the usage
// message, 10012 after another message.
int ImportAsciiFile(KLVString fileIn, KLVString headerFile, KLVString delimiter, unsigned long itemType);
int ExportAsciiFile(KLVString fileOut, KLVString headerFile, KLVString delimiter, int quoteFields,
                    int addHeaderLine);

// The names of the header line's columns (from headerFile's first line) that
// name no field of the item type, each once: what an import leaves out.
std::vector<KLVString> ColumnsWithoutField(const KLVString& headerFile, const KLVString& delimiter,
                                           unsigned long itemType);
