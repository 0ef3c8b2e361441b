// The definition-building functions of the built-in script API, each on the run
// state it is given: a SetNew call puts a new, unsaved item definition, view,
// report or index into "Cur"; the Add and Set calls append sub-records to it or
// change its last control; SaveRec stores it. 0, or 10012 after a message beginning "Error in " and the name.
#pragma once
#include "klvint.h"
#include "klvstring.h"

class RexxGlobals;

int SetNewIndex(RexxGlobals* globals, KLVString name, int itemType, int isQuickList);
int SetNewReport(RexxGlobals* globals, KLVString name, KLVInt width, KLVInt height, KLVInt field5, KLVString extraText,
                 KLVInt recordType, KLVInt indexRecNum);
int SetNewView(RexxGlobals* globals, KLVString name, KLVInt width, KLVInt height, KLVInt itemType, KLVString extraText,
               KLVInt field7);
int SetNewDef(RexxGlobals* globals, KLVString name, KLVInt defaultView, KLVString iconFile, KLVInt dataStringFunctionId,
              KLVInt field7);
int AddFieldDef(RexxGlobals* globals, KLVInt fieldType, KLVInt options, KLVInt value, KLVInt specialFieldId,
                KLVString name);
int AddControlDef(RexxGlobals* globals, KLVInt controlType, KLVString name, KLVInt xPos, KLVInt yPos, KLVInt width,
                  KLVInt height, KLVInt fieldNum, KLVString defaultValue, KLVInt options, KLVInt additionalInfo1,
                  KLVInt additionalInfo2, KLVInt specialControlId, KLVInt fieldType, KLVInt fieldOptions,
                  KLVInt fieldAdditionalInfo, KLVInt fieldSpecialId, KLVString additionalString,
                  KLVString additionalString2, KLVInt recordType);
int SetControlFontInfo(RexxGlobals* globals, KLVString fontName, KLVInt pointSize);
int AddControlValue(RexxGlobals* globals, KLVString text);
int SetControlFunctionOptions(RexxGlobals* globals, int functionId, int itemType, int command, int itemNum, int viewNum,
                              int functionOption, int additionalInfo, int additionalInfo2);
int SetControlPrintCheckBoxOptions(RexxGlobals* globals, int itemType, int additionalInfo, int specialControlId,
                                   int itemNum);
int AddControlColumnInfo(RexxGlobals* globals, KLVInt fieldNum, KLVInt width, KLVString heading, KLVString text,
                         KLVInt dataStringFunctionId);
int AddIndexField(RexxGlobals* globals, unsigned long fieldNum);

// Folder icons of the folder in "Cur". The two finding an icon by its title
// (case ignored) give 1 when they found one, else 0; ChangeFolderIconName with
// a folder record number loads that folder into "Cur" first and saves it after.
int AddFolderIcon(RexxGlobals* globals, KLVString title, KLVString iconFile, int bits, int iconNum);
int SetFolderFunctionOptions(RexxGlobals* globals, int functionId, int itemType, int command, int itemNum, int viewNum,
                             int functionOption, int additionalInfo, int additionalInfo2);
int DeleteIconFromFolder(RexxGlobals* globals, KLVString title);
int ChangeFolderIconName(RexxGlobals* globals, KLVString oldTitle, KLVString newTitle, unsigned long folderRecNum);
