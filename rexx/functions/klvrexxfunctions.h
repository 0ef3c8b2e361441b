// The registered REXX functions of KLVOOW01, in the interpreter's calling
// convention. Each refuses a call it cannot carry out with REXX error 40.
#pragma once
#include "klvrexxcall.h"

// Records: loading, saving, counting, types and messages.
REXX_FUNCTION(GetTypeGivenName);
REXX_FUNCTION(SetDefaultType);
REXX_FUNCTION(GetRec);
REXX_FUNCTION(AddRec);
REXX_FUNCTION(SaveRec);
REXX_FUNCTION(GetSubRec);
REXX_FUNCTION(SetInputDb);
REXX_FUNCTION(SetOutputDb);
REXX_FUNCTION(GetRecType);
REXX_FUNCTION(NumRecs);
REXX_FUNCTION(NumSystemRecs);
REXX_FUNCTION(IsRecDeleted);
REXX_FUNCTION(MarkRecDeleted);
REXX_FUNCTION(DisplayMessage);

// Fields of the slot records.
REXX_FUNCTION(GetField);
REXX_FUNCTION(SetField);
REXX_FUNCTION(SetSubRecField);
REXX_FUNCTION(CopyField);
REXX_FUNCTION(CopyRecData);
REXX_FUNCTION(CopyRecArray);
REXX_FUNCTION(ConvertStringToDefineableComboBox);
REXX_FUNCTION(GetDurationFromString);
REXX_FUNCTION(CalculateDuration);
REXX_FUNCTION(SetAutoLinkAndScaling);

// Delimited lines.
REXX_FUNCTION(SetHeaderLine);
REXX_FUNCTION(MakeOutputLine);
REXX_FUNCTION(SetRexxVariables);
REXX_FUNCTION(SetRexxVariablesFromRec);
REXX_FUNCTION(SetRecFromRexxVariables);
REXX_FUNCTION(SetDefaultDelimiter);
REXX_FUNCTION(SetDefaultQuoteChar);
