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
REXX_FUNCTION(SetRecType);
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

// Record-number and record-type maps, and links.
REXX_FUNCTION(InitRecMap);
REXX_FUNCTION(AddRecMapping);
REXX_FUNCTION(ConvertRecNumsUsingRecMap);
REXX_FUNCTION(SetSkipListForRecMap);
REXX_FUNCTION(ConvertRecsToNewType);
REXX_FUNCTION(InitRecTypeMap);
REXX_FUNCTION(AddRecTypeMapping);
REXX_FUNCTION(ConvertRecTypesUsingMap);
REXX_FUNCTION(AddLink);

// Folder maintenance.
REXX_FUNCTION(MergeFolders);
REXX_FUNCTION(ShiftFolderSubItems);
REXX_FUNCTION(DeleteIconFromFolder);
REXX_FUNCTION(ChangeFolderIconFunctionRecNum);

// Definitions: item types, indexes, views, reports and folder icons.
REXX_FUNCTION(SetNewDef);
REXX_FUNCTION(AddFieldDef);
REXX_FUNCTION(SetNewIndex);
REXX_FUNCTION(AddIndexField);
REXX_FUNCTION(SetNewView);
REXX_FUNCTION(SetNewReport);
REXX_FUNCTION(AddControlDef);
REXX_FUNCTION(SetControlFontInfo);
REXX_FUNCTION(AddControlValue);
REXX_FUNCTION(SetControlFunctionOptions);
REXX_FUNCTION(SetControlPrintCheckBoxOptions);
REXX_FUNCTION(AddControlColumnInfo);
REXX_FUNCTION(AddFolderIcon);
REXX_FUNCTION(SetFolderIconFunctionOptions);

// Symbolic-name loaders.
REXX_FUNCTION(LoadRequiredItems);
REXX_FUNCTION(LoadControlTypes);
REXX_FUNCTION(LoadFieldTypes);
REXX_FUNCTION(LoadSpecialIds);
REXX_FUNCTION(LoadFunctionIds);
REXX_FUNCTION(LoadIconNums);
REXX_FUNCTION(LoadCommands);
REXX_FUNCTION(LoadSearchCommands);
REXX_FUNCTION(LoadOptions);
