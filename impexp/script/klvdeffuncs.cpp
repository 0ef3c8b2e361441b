// The definition-building functions of the built-in script API: the shared
// core on the run state each is given.
#include "klvdeffuncs.h"

#include "folder.h"
#include "klvdefbuild.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "viewitem.h"

namespace {
// The run state handed in, or null after the report.
RexxGlobals* Checked(RexxGlobals* g) {
  // RXCHECK makes the report; the pointer is returned either way, so each caller has to test it
  // before using it.
  RXCHECK(g != NULL);
  return g;
}

// A builder's result on the record a check gave: 10012 when the check failed.
template <class T, class F>
int On(T* checked, F build) {
  // The check runs first, as the argument, and has shown its own message when it gives null. The
  // builder therefore never sees null, and no second message is made here.
  return checked ? build(checked) : RC_FAILED;
}
}  // namespace

// The SetNew functions do not check "Cur", since they replace it: a null run state is the one
// thing tested before the builder is called.
int SetNewIndex(RexxGlobals* g, KLVString name, int itemType, int isQuickList) {
  g = Checked(g);
  return g ? BuildNewIndex(*g, name, itemType, isQuickList) : RC_FAILED;
}

// The KLVInt values are unwrapped to plain numbers here and wrapped again as 32-bit values in
// BuildNewReport. extraText becomes its iconText.
int SetNewReport(RexxGlobals* g, KLVString name, KLVInt width, KLVInt height, KLVInt field5, KLVString extraText,
                 KLVInt recordType, KLVInt indexRecNum) {
  g = Checked(g);
  return g ? BuildNewReport(*g, name, width.value, height.value, field5.value, extraText, recordType.value,
                            indexRecNum.value)
           : RC_FAILED;
}

// extraText is handed on as the icon text and field7 as the options of the view.
int SetNewView(RexxGlobals* g, KLVString name, KLVInt width, KLVInt height, KLVInt itemType, KLVString extraText,
               KLVInt field7) {
  g = Checked(g);
  return g ? BuildNewView(*g, name, width.value, height.value, itemType.value, extraText, field7.value) : RC_FAILED;
}

// field7 is handed on as the options of the definition, the last argument of BuildNewDef.
int SetNewDef(RexxGlobals* g, KLVString name, KLVInt defaultView, KLVString iconFile, KLVInt dataStringFunctionId,
              KLVInt field7) {
  g = Checked(g);
  return g ? BuildNewDef(*g, name, defaultView.value, iconFile, dataStringFunctionId.value, field7.value)
           : RC_FAILED;
}

// Works on the definition in "Cur", so SetNewDef or a read of a definition has to come first. The
// argument called value is stored as the field's additional info.
int AddFieldDef(RexxGlobals* g, KLVInt fieldType, KLVInt options, KLVInt value, KLVInt specialFieldId, KLVString name) {
  g = Checked(g);
  // The name given here is what the user reads, as in "Error in AddFieldDef.  The current record
  // type is not a Definition Item."
  return g ? On(CurDefinition(*g, "AddFieldDef"),
                [&](AItemDefItem* def) {
                  return AppendFieldDef(def, fieldType.value, options.value, value.value, specialFieldId.value,
                                        name);
                })
           : RC_FAILED;
}

int AddControlDef(RexxGlobals* g, KLVInt controlType, KLVString name, KLVInt xPos, KLVInt yPos, KLVInt width,
                  KLVInt height, KLVInt fieldNum, KLVString defaultValue, KLVInt options, KLVInt additionalInfo1,
                  KLVInt additionalInfo2, KLVInt specialControlId, KLVInt fieldType, KLVInt fieldOptions,
                  KLVInt fieldAdditionalInfo, KLVInt fieldSpecialId, KLVString additionalString,
                  KLVString additionalString2, KLVInt recordType) {
  g = Checked(g);
  // Returns at once, so the nineteen values are gathered only when there is a run state to use
  // them on.
  if (!g) return RC_FAILED;
  // Filled by position, so this list must keep the member order of ControlDefValues; a member
  // added there in the middle would shift the values after it.
  const ControlDefValues v{controlType.value,      name,
                           xPos.value,             yPos.value,
                           width.value,            height.value,
                           fieldNum.value,         defaultValue,
                           options.value,          additionalInfo1.value,
                           additionalInfo2.value,  specialControlId.value,
                           fieldType.value,        fieldOptions.value,
                           fieldAdditionalInfo.value, fieldSpecialId.value,
                           additionalString,       additionalString2,
                           recordType.value};
  // Takes a report as well as a view. The new control becomes the last one, which the SetControl
  // and AddControl calls after it then change.
  return On(CurViewOrReport(*g, "AddControlDef"), [&](AItemViewItem* view) { return AppendControlDef(view, v); });
}

// Changes the last control only: after AddControlDef for A and then for B, this sets the font of
// B, and A can no longer be reached this way.
int SetControlFontInfo(RexxGlobals* g, KLVString fontName, KLVInt pointSize) {
  g = Checked(g);
  return g ? On(CurLastControl(*g, "SetControlFontInfo"),
                [&](AControlDefSubItem* c) { return SetControlFont(c, fontName, pointSize.value); })
           : RC_FAILED;
}

// Each call appends one more value to the same last control, so the order of the calls is the
// order of the values.
int AddControlValue(RexxGlobals* g, KLVString text) {
  g = Checked(g);
  return g ? On(CurLastControl(*g, "AddControlValue"),
                [&](AControlDefSubItem* c) { return AppendControlValue(c, text); })
           : RC_FAILED;
}

int SetControlFunctionOptions(RexxGlobals* g, int functionId, int itemType, int command, int itemNum, int viewNum,
                              int functionOption, int additionalInfo, int additionalInfo2) {
  g = Checked(g);
  // The order is that of the function options and is the same in SetFolderFunctionOptions. The
  // array is built before g is tested, which is harmless as it uses the arguments alone.
  const FunctionOptionValues o = {functionId, itemType, command, itemNum, viewNum, functionOption, additionalInfo,
                        additionalInfo2};
  return g ? On(CurLastControl(*g, "SetControlFunctionOptions"),
                [&](AControlDefSubItem* c) { return SetControlOptions(c, o); })
           : RC_FAILED;
}

// The four numbers go on in the same order to SetPrintCheckBox, which changes and stores the last
// control.
int SetControlPrintCheckBoxOptions(RexxGlobals* g, int itemType, int additionalInfo, int specialControlId,
                                   int itemNum) {
  g = Checked(g);
  return g ? On(CurLastControl(*g, "SetControlPrintCheckBoxOptions"),
                [&](AControlDefSubItem* c) {
                  return SetPrintCheckBox(c, itemType, additionalInfo, specialControlId, itemNum);
                })
           : RC_FAILED;
}

// Appends one column to the last control, so a list with three columns takes three calls after its
// AddControlDef, in column order.
int AddControlColumnInfo(RexxGlobals* g, KLVInt fieldNum, KLVInt width, KLVString heading, KLVString text,
                         KLVInt dataStringFunctionId) {
  g = Checked(g);
  return g ? On(CurLastControl(*g, "AddControlColumnInfo"),
                [&](AControlDefSubItem* c) {
                  return AppendColumnInfo(c, fieldNum.value, width.value, heading, text,
                                          dataStringFunctionId.value);
                })
           : RC_FAILED;
}

// The index must be in "Cur", put there by SetNewIndex or a read. Fields are appended, so the
// order of the calls is the order of the index's fields.
int AddIndexField(RexxGlobals* g, unsigned long fieldNum) {
  g = Checked(g);
  return g ? On(CurIndex(*g, "AddIndexField"),
                [&](AIndexItem* index) { return AppendIndexField(index, static_cast<int32_t>(fieldNum)); })
           : RC_FAILED;
}

// The new icon is the last one of the folder, which is where SetFolderFunctionOptions looks for
// it.
int AddFolderIcon(RexxGlobals* g, KLVString title, KLVString iconFile, int bits, int iconNum) {
  g = Checked(g);
  return g ? On(CurFolder(*g, "AddFolderIcon"),
                [&](AFolder* folder) { return AppendFolderIcon(folder, title, iconFile, bits, iconNum); })
           : RC_FAILED;
}

// Has to follow the AddFolderIcon call it belongs to, before another icon is added. On a folder
// read from the database it changes the last icon already there.
int SetFolderFunctionOptions(RexxGlobals* g, int functionId, int itemType, int command, int itemNum, int viewNum,
                             int functionOption, int additionalInfo, int additionalInfo2) {
  g = Checked(g);
  const FunctionOptionValues o = {functionId, itemType, command, itemNum, viewNum, functionOption, additionalInfo,
                        additionalInfo2};
  return g ? On(CurLastIcon(*g, "SetFolderFunctionOptions"),
                [&](AFolderSubItem* icon) { return SetIconOptions(icon, o); })
           : RC_FAILED;
}

int DeleteIconFromFolder(RexxGlobals* g, KLVString title) {
  g = Checked(g);
  AFolder* folder = g ? CurFolder(*g, "DeleteIconFromFolder") : nullptr;
  // The result is a found flag and not an error code, so 0 means nothing was deleted. A title that
  // is not there is silent; a "Cur" that is no folder has had its message from CurFolder.
  return folder && DeleteFolderIcon(folder, title) ? 1 : 0;
}

int ChangeFolderIconName(RexxGlobals* g, KLVString oldTitle, KLVString newTitle, unsigned long folderRecNum) {
  g = Checked(g);
  if (!g) return 0;
  // Reads the folder into "Cur", where the check below finds it. A read that gives no record
  // empties "Cur", and CurFolder then reports that. With number 0 the folder already in "Cur" is
  // used.
  if (folderRecNum != 0) GetRecByNum(g, folderRecNum, 0, 0);
  AFolder* folder = CurFolder(*g, "ChangeFolderIconName");
  AFolderSubItem* icon = folder ? folder->findFolderSubItemGivenName(oldTitle) : nullptr;
  if (!icon) return 0;
  icon->text = newTitle;
  // The icon goes into the folder before SaveRec writes the folder; in the other order the stored
  // folder would keep the old title.
  icon->save();
  // The empty text keeps the record's own number, so the folder is saved over itself. A folder the
  // caller had put in "Cur" is left for the caller to save.
  if (folderRecNum != 0) SaveRec(g, "");
  return 1;
}
