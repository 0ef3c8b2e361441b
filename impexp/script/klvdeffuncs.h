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

// The folder functions work on the folder in "Cur": an icon appended with its
// title, icon file, icon bits and built-in icon number, and the function
// options of its last icon. The folder is stored by SaveRec.
int AddFolderIcon(KLVString title, KLVString iconFile, int flags, int builtInIcon);
int SetFolderFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                             int functionOption, int additionalInfo, int additionalInfo2);
// These two wait for the folder records' editing: each shows its message and gives 10012.
int DeleteIconFromFolder(KLVString title);
int ChangeFolderIconName(KLVString oldTitle, KLVString newTitle, unsigned long folderRecNum);
