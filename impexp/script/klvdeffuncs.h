// The definition-building functions of the built-in script API: a SetNew call
// puts a new, unsaved item definition, view, report or index into "Cur"; the
// Add and Set calls append sub-records to it or change its last control; SaveRec
// stores it. 0, or 10012 after a message beginning "Error in " and the name.
#pragma once
#include "klvint.h"
#include "klvstring.h"

int SetNewIndex(KLVString name, int itemType, int isQuickList);
int SetNewReport(KLVString name, KLVInt width, KLVInt height, KLVInt field5, KLVString extraText, KLVInt recordType,
                 KLVInt indexRecNum);
int SetNewView(KLVString name, KLVInt width, KLVInt height, KLVInt itemType, KLVString extraText, KLVInt field7);
int SetNewDef(KLVString name, KLVInt defaultView, KLVString iconFile, KLVInt dataStringFunctionId, KLVInt field7);
int AddFieldDef(KLVInt fieldType, KLVInt options, KLVInt value, KLVInt specialFieldId, KLVString name);
int AddControlDef(KLVInt controlType, KLVString name, KLVInt xPos, KLVInt yPos, KLVInt width, KLVInt height,
                  KLVInt fieldNum, KLVString defaultValue, KLVInt options, KLVInt additionalInfo1,
                  KLVInt additionalInfo2, KLVInt specialControlId, KLVInt fieldType, KLVInt fieldOptions,
                  KLVInt fieldAdditionalInfo, KLVInt fieldSpecialId, KLVString additionalString,
                  KLVString additionalString2, KLVInt recordType);
int SetControlFontInfo(KLVString fontName, KLVInt pointSize);
int AddControlValue(KLVString text);
int SetControlFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                              int functionOption, int additionalInfo, int additionalInfo2);
int SetControlPrintCheckBoxOptions(int itemType, int additionalInfo, int specialControlId, int itemNum);
int AddControlColumnInfo(KLVInt fieldNum, KLVInt width, KLVString heading, KLVString text,
                         KLVInt dataStringFunctionId);
int AddIndexField(unsigned long fieldNum);

// Folder icons of the folder in "Cur". The two finding an icon by its title
// (case ignored) give 1 when they found one, else 0; ChangeFolderIconName with
// a folder record number loads that folder into "Cur" first and saves it after.
int AddFolderIcon(KLVString title, KLVString iconFile, int bits, int iconNum);
int SetFolderFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                             int functionOption, int additionalInfo, int additionalInfo2);
int DeleteIconFromFolder(KLVString title);
int ChangeFolderIconName(KLVString oldTitle, KLVString newTitle, unsigned long folderRecNum);
