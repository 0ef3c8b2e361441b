// The definition-building functions of the built-in script API.
#include "klvdeffuncs.h"

#include <initializer_list>
#include "folder.h"
#include "item.h"
#include "klvprog.h"
#include "klvrexxglobals.h"
#include "viewitem.h"

namespace {
const char* const notViewOrReport = "a View Item or Report Item";

int Fail(const char* function, const char* reason) {
  KLVMsg::userMsg(KLVString("Error in ") + function + ".  " + reason, KLVStyle::failure, nullptr);
  return RC_FAILED;
}

// The record in "Cur" when it has one of the types, else null after the message.
KLVRec* CurOfType(const char* function, std::initializer_list<unsigned long> types, const char* what) {
  KLVRec* rec = CurRexxGlobals ? CurRexxGlobals->curRec : nullptr;
  for (unsigned long type : types)
    if (rec && rec->recType() == type) return rec;
  Fail(function, (KLVString("The current record type is not ") + what + ".").c_str());
  return nullptr;
}

// The last control of the view or report in "Cur", or null after the message.
AControlDefSubItem* LastControl(const char* function) {
  auto* view = dynamic_cast<AItemViewItem*>(CurOfType(function, {VIEW_ITEM_TYPE, REPORT_ITEM_TYPE}, notViewOrReport));
  if (!view) return nullptr;
  auto* control = view->controls.numItems ? dynamic_cast<AControlDefSubItem*>(view->controls.item(view->controls.numItems))
                                          : nullptr;
  if (!control) Fail(function, "No controls exist for this View Item or Report Item.");
  return control;
}

// Saves a sub-record into its array: 0, or 10012 when the array refused it (a
// new one is deleted then).
int Store(KLVRec* sub) {
  if (!sub) return RC_FAILED;
  if (sub->save() == RC_OK) return RC_OK;
  if (sub->recNum == 0) delete sub;
  return RC_FAILED;
}

template <class T>
T* NewSubRec(KLVRecArray& array) {
  KLVRec* rec = array.getItem(newItem, nullptr);
  auto* sub = dynamic_cast<T*>(rec);
  if (!sub) delete rec;
  return sub;
}

template <class T>
int SetNew(unsigned long type, auto fill) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  KLVItem* item = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  auto* rec = dynamic_cast<T*>(item);
  if (!rec || !CurRexxGlobals) {
    delete item;
    return RC_FAILED;
  }
  fill(rec);
  return CurRexxGlobals->UpdateRexxRecSlots(rec, "Cur");
}

int FoldersPending(const char* function) {
  return Fail(function, "Folder records can not be changed in this version.");
}
}  // namespace

int SetNewIndex(KLVString name, int itemType, int isQuickList) {
  return SetNew<AIndexItem>(INDEX_ITEM_TYPE, [&](AIndexItem* rec) {
    rec->name = name;
    rec->recType.value = itemType;
    rec->isQuickList.value = isQuickList;
  });
}

int SetNewReport(KLVString name, KLVInt width, KLVInt height, KLVInt field5, KLVString extraText, KLVInt recordType,
                 KLVInt indexRecNum) {
  return SetNew<AReportViewItem>(REPORT_ITEM_TYPE, [&](AReportViewItem* rec) {
    rec->name = name;
    rec->width.value = width.value;
    rec->height.value = height.value;
    rec->recDefNum.value = field5.value;
    rec->iconFileName = extraText;
    rec->recordType.value = recordType.value;
    rec->indexRecNum.value = indexRecNum.value;
  });
}

int SetNewView(KLVString name, KLVInt width, KLVInt height, KLVInt itemType, KLVString extraText, KLVInt field7) {
  return SetNew<AItemViewItem>(VIEW_ITEM_TYPE, [&](AItemViewItem* rec) {
    rec->name = name;
    rec->width.value = width.value;
    rec->height.value = height.value;
    rec->recDefNum.value = itemType.value;
    rec->iconFileName = extraText;
    rec->options.value = field7.value;
  });
}

int SetNewDef(KLVString name, KLVInt defaultView, KLVString iconFile, KLVInt dataStringFunctionId, KLVInt field7) {
  return SetNew<AItemDefItem>(ITEMDEF_ITEM_TYPE, [&](AItemDefItem* rec) {
    rec->name = name;
    rec->defaultView.value = defaultView.value;
    rec->iconFileName = iconFile;
    rec->dataStringFunctionId.value = dataStringFunctionId.value;
    rec->options.value = field7.value;
  });
}

int AddFieldDef(KLVInt fieldType, KLVInt options, KLVInt value, KLVInt specialFieldId, KLVString name) {
  auto* def = dynamic_cast<AItemDefItem*>(CurOfType("AddFieldDef", {ITEMDEF_ITEM_TYPE}, "a Definition Item"));
  if (!def) return RC_FAILED;
  auto* field = NewSubRec<AFieldDefSubItem>(def->fieldDefs);
  if (!field) return RC_FAILED;
  field->fieldType.value = fieldType.value;
  field->name = name;
  field->options.value = options.value;
  field->additionalInfo.value = value.value;
  field->specialFieldId.value = specialFieldId.value;
  return Store(field);
}

int AddControlDef(KLVInt controlType, KLVString name, KLVInt xPos, KLVInt yPos, KLVInt width, KLVInt height,
                  KLVInt fieldNum, KLVString defaultValue, KLVInt options, KLVInt additionalInfo1,
                  KLVInt additionalInfo2, KLVInt specialControlId, KLVInt fieldType, KLVInt fieldOptions,
                  KLVInt fieldAdditionalInfo, KLVInt fieldSpecialId, KLVString additionalString,
                  KLVString additionalString2, KLVInt recordType) {
  auto* view = dynamic_cast<AItemViewItem*>(
      CurOfType("AddControlDef", {VIEW_ITEM_TYPE, REPORT_ITEM_TYPE}, notViewOrReport));
  if (!view) return RC_FAILED;
  AControlDefSubItem* control = view->setSubItem(
      newItem, controlType, name, xPos, yPos, width, height, fieldNum, defaultValue, options, additionalInfo1,
      additionalInfo2, specialControlId, fieldType, fieldOptions, fieldAdditionalInfo, fieldSpecialId,
      additionalString, additionalString2, recordType);
  return control ? RC_OK : RC_FAILED;
}

int SetControlFontInfo(KLVString fontName, KLVInt pointSize) {
  AControlDefSubItem* control = LastControl("SetControlFontInfo");
  if (!control) return RC_FAILED;
  control->fontName = fontName;
  control->pointSize.value = pointSize.value;
  return Store(control);
}

int AddControlValue(KLVString text) {
  AControlDefSubItem* control = LastControl("AddControlValue");
  if (!control) return RC_FAILED;
  auto* value = NewSubRec<AValueSubItem>(control->values);
  if (!value) return RC_FAILED;
  value->value = text;
  value->handle.value = 0;
  if (Store(value) != RC_OK) return RC_FAILED;
  return Store(control);
}

namespace {
void SetOptions(KLVFunctionOptions& o, int functionId, int itemType, int command, int itemNum, int viewNum,
                int functionOption, int additionalInfo, int additionalInfo2) {
  o.functionId.value = functionId;
  o.itemType.value = itemType;
  o.command.value = command;
  o.itemNum.value = itemNum;
  o.viewNum.value = viewNum;
  o.functionOption.value = functionOption;
  o.additionalInfo.value = additionalInfo;
  o.additionalInfo2.value = additionalInfo2;
}
}  // namespace

int SetControlFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                              int functionOption, int additionalInfo, int additionalInfo2) {
  AControlDefSubItem* control = LastControl("SetControlFunctionOptions");
  if (!control) return RC_FAILED;
  SetOptions(control->functionOptions, functionId, itemType, command, itemNum, viewNum, functionOption,
             additionalInfo, additionalInfo2);
  return Store(control);
}

int SetControlPrintCheckBoxOptions(int itemType, int additionalInfo, int specialControlId, int itemNum) {
  AControlDefSubItem* control = LastControl("SetControlPrintCheckBoxOptions");
  if (!control) return RC_FAILED;
  if (specialControlId != 0) control->specialControlId.value = specialControlId;
  SetOptions(control->functionOptions, 0, itemType, 0, itemNum, 0, 0, additionalInfo, 0);
  return Store(control);
}

int AddControlColumnInfo(KLVInt fieldNum, KLVInt width, KLVString heading, KLVString text,
                         KLVInt dataStringFunctionId) {
  AControlDefSubItem* control = LastControl("AddControlColumnInfo");
  if (!control) return RC_FAILED;
  auto* ColumnInfo = NewSubRec<AFieldColumnInfoSubItem>(control->columns);
  if (!RXCHECK(ColumnInfo != NULL)) return RC_FAILED;
  ColumnInfo->fieldNum.value = fieldNum.value;
  ColumnInfo->width.value = width.value;
  ColumnInfo->title = heading;
  ColumnInfo->text = text;
  ColumnInfo->dataStringFunctionId.value = dataStringFunctionId.value;
  if (Store(ColumnInfo) != RC_OK) return RC_FAILED;
  return Store(control);
}

int AddIndexField(unsigned long fieldNum) {
  auto* index = dynamic_cast<AIndexItem*>(CurOfType("AddIndexField", {INDEX_ITEM_TYPE}, "an Index"));
  if (!index) return RC_FAILED;
  auto* field = NewSubRec<AIndexFieldSubItem>(index->fields);
  if (!field) return RC_FAILED;
  field->fieldNum.value = static_cast<int32_t>(fieldNum);
  return Store(field);
}

int AddFolderIcon(KLVString title, KLVString iconFile, int flags, int builtInIcon) {
  auto* folder = dynamic_cast<AFolder*>(CurOfType("AddFolderIcon", {FOLDER_ITEM_TYPE}, "a Folder"));
  if (!folder) return RC_FAILED;
  // A full folder has said so.
  return folder->addFolderIcon(newItem, title, iconFile, flags, builtInIcon) ? RC_OK : RC_FAILED;
}

int SetFolderFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                             int functionOption, int additionalInfo, int additionalInfo2) {
  auto* folder = dynamic_cast<AFolder*>(CurOfType("SetFolderFunctionOptions", {FOLDER_ITEM_TYPE}, "a Folder"));
  if (!folder) return RC_FAILED;
  auto* icon = folder->icons.numItems ? dynamic_cast<AFolderSubItem*>(folder->icons.item(folder->icons.numItems))
                                      : nullptr;
  if (!icon) return Fail("SetFolderFunctionOptions", "No icons exist for this Folder.");
  return icon->setFunctionOptions(functionId, itemType, command, itemNum, viewNum, functionOption, additionalInfo,
                                  additionalInfo2) == RC_OK
             ? RC_OK
             : RC_FAILED;
}

int DeleteIconFromFolder(KLVString) { return FoldersPending("DeleteIconFromFolder"); }

int ChangeFolderIconName(KLVString, KLVString, unsigned long) { return FoldersPending("ChangeFolderIconName"); }
