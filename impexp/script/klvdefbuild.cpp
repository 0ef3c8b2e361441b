// The record-building core of the definition functions.
#include "klvdefbuild.h"

#include <initializer_list>
#include "folder.h"
#include "item.h"
#include "klvprog.h"
#include "klvrecsetters.h"
#include "viewitem.h"

namespace {
// Ends the sentence "The current record type is not ..." that CurOfType builds, so it carries its
// article but no full stop.
const char* const notViewOrReport = "a View Item or Report Item";

// The text reads "Error in " + function + ".  " + reason, so callers pass the name the script used
// and a reason that is a whole sentence. The box gets no owner window.
void Fail(const char* function, const char* reason) {
  KLVMsg::userMsg(KLVString("Error in ") + function + ".  " + reason, KLVStyle::failure, nullptr);
}

// The record in "Cur" when it has one of the types, else null after the message.
KLVRec* CurOfType(RexxGlobals& g, const char* function, std::initializer_list<unsigned long> types,
                  const char* what) {
  KLVRec* rec = g.curRec;
  // An empty "Cur" fails this test for each type and so ends in the same message as a record of
  // the wrong type.
  for (unsigned long type : types)
    if (rec && rec->recType() == type) return rec;
  // The joined string is a temporary that lives until Fail returns, so handing over its c_str is
  // enough.
  Fail(function, (KLVString("The current record type is not ") + what + ".").c_str());
  return nullptr;
}

// The last sub-record of the array, or null after the message.
template <class T>
T* LastOf(KLVRecArray& array, const char* function, const char* reason) {
  // Items count from 1, so the item at numItems is the newest. An empty array is not asked at all,
  // and a sub-record of another class gives null and the same message.
  auto* last = array.numItems ? dynamic_cast<T*>(array.item(array.numItems)) : nullptr;
  if (!last) Fail(function, reason);
  return last;
}

// A new sub-record of the array, or null when it takes no more.
template <class T>
T* NewSubRec(KLVRecArray& array) {
  // Tested before getItem, so a full array is left as it was: with 254 entries one more is made,
  // with 255 none.
  if (array.numItems >= 255) return nullptr;
  KLVRec* rec = array.getItem(newItem, nullptr);
  auto* sub = dynamic_cast<T*>(rec);
  // A sub-record that is not a T would have no owner once null is returned, so it is deleted here;
  // deleting null does nothing.
  if (!sub) delete rec;
  return sub;
}

// Makes a blank record through the item definition of the type, lets fill set its values and hands
// it to the "Cur" slot. T must be the class that definition makes for the type, or the cast fails
// and the result is 10012. Nothing is written to the database here.
template <class T>
int BuildNew(RexxGlobals& g, unsigned long type, auto fill) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  KLVItem* item = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  auto* rec = dynamic_cast<T*>(item);
  if (!rec) {
    delete item;
    return RC_FAILED;
  }
  // Filled before the slots are touched: each failure above returns earlier, so the former "Cur"
  // and "Prev" then stay in place.
  fill(rec);
  return g.UpdateRexxRecSlots(rec, "Cur");
}
}  // namespace

// The cast passes on the null of a failed check, for which CurOfType has already shown the
// message.
AItemDefItem* CurDefinition(RexxGlobals& g, const char* function) {
  return dynamic_cast<AItemDefItem*>(CurOfType(g, function, {ITEMDEF_ITEM_TYPE}, "a Definition Item"));
}

AIndexItem* CurIndex(RexxGlobals& g, const char* function) {
  return dynamic_cast<AIndexItem*>(CurOfType(g, function, {INDEX_ITEM_TYPE}, "an Index"));
}

// Both types are handled as AItemViewItem, so callers reach the controls of a view and of a report
// in the same way.
AItemViewItem* CurViewOrReport(RexxGlobals& g, const char* function) {
  return dynamic_cast<AItemViewItem*>(CurOfType(g, function, {VIEW_ITEM_TYPE, REPORT_ITEM_TYPE}, notViewOrReport));
}

// When the record check fails, the controls are not looked at, so the user gets one message and
// not two.
AControlDefSubItem* CurLastControl(RexxGlobals& g, const char* function) {
  AItemViewItem* view = CurViewOrReport(g, function);
  return view ? LastOf<AControlDefSubItem>(view->controls, function,
                                           "No controls exist for this View Item or Report Item.")
              : nullptr;
}

AFolder* CurFolder(RexxGlobals& g, const char* function) {
  return dynamic_cast<AFolder*>(CurOfType(g, function, {FOLDER_ITEM_TYPE}, "a Folder"));
}

AFolderSubItem* CurLastIcon(RexxGlobals& g, const char* function) {
  AFolder* folder = CurFolder(g, function);
  return folder ? LastOf<AFolderSubItem>(folder->icons, function, "No icons exist for this Folder.") : nullptr;
}

int BuildNewDef(RexxGlobals& g, KLVString name, int32_t defaultView, KLVString iconFile,
                int32_t dataStringFunctionId, int32_t options) {
  return BuildNew<AItemDefItem>(g, ITEMDEF_ITEM_TYPE, [&](AItemDefItem* rec) {
    rec->setDefInfo(name, defaultView, iconFile, dataStringFunctionId, options);
  });
}

int BuildNewIndex(RexxGlobals& g, KLVString name, int32_t itemType, int32_t isQuickList) {
  return BuildNew<AIndexItem>(g, INDEX_ITEM_TYPE, [&](AIndexItem* rec) {
    rec->name = name;
    rec->recType.value = itemType;
    rec->isQuickList.value = isQuickList;
  });
}

int BuildNewView(RexxGlobals& g, KLVString name, int32_t width, int32_t height, int32_t itemType,
                 KLVString iconText, int32_t options) {
  return BuildNew<AItemViewItem>(g, VIEW_ITEM_TYPE, [&](AItemViewItem* rec) {
    rec->setViewInfo(name, width, height, itemType, iconText, options);
  });
}

int BuildNewReport(RexxGlobals& g, KLVString name, int32_t width, int32_t height, int32_t field5,
                   KLVString iconText, int32_t recordType, int32_t indexRecNum) {
  return BuildNew<AReportViewItem>(g, REPORT_ITEM_TYPE, [&](AReportViewItem* rec) {
    // SetReportItemInfo takes the values by position: field5 arrives there as the definition and
    // iconText as the icon file. Its result is dropped because it only sets values in memory and
    // gives 0.
    SetReportItemInfo(rec, name, KLVInt(width, 32, 1, 0), KLVInt(height, 32, 1, 0), KLVInt(field5, 32, 1, 0),
                      iconText, KLVInt(recordType, 32, 1, 0), KLVInt(indexRecNum, 32, 1, 0));
  });
}

// The values are set first and StoreSubRec comes last, as it puts the finished sub-record into the
// definition's array. It deletes a new sub-record the array refused, so field must not be used or
// deleted after that call.
int AppendFieldDef(AItemDefItem* def, int32_t fieldType, int32_t options, int32_t additionalInfo,
                   int32_t specialFieldId, KLVString name) {
  auto* field = NewSubRec<AFieldDefSubItem>(def->fieldDefs);
  if (!field) return RC_FAILED;
  field->fieldType.value = fieldType;
  field->name = name;
  field->options.value = options;
  field->additionalInfo.value = additionalInfo;
  field->specialFieldId.value = specialFieldId;
  return StoreSubRec(field);
}

int AppendIndexField(AIndexItem* index, int32_t fieldNum) {
  auto* field = NewSubRec<AIndexFieldSubItem>(index->fields);
  if (!field) return RC_FAILED;
  field->fieldNum.value = fieldNum;
  return StoreSubRec(field);
}

// setSubItem makes and fills the control in one call, so NewSubRec is not used and its limit of
// 255 is tested here again.
int AppendControlDef(AItemViewItem* view, const ControlDefValues& v) {
  if (view->controls.numItems >= 255) return RC_FAILED;
  auto I = [](int32_t n) { return KLVInt(n, 32, 1, 0); };
  // The arguments go by position in the order of ControlDefValues. Many neighbours have the same
  // type, so two swapped ones would still compile and end up in the wrong fields.
  AControlDefSubItem* control = view->setSubItem(
      newItem, I(v.controlType), v.name, I(v.xPos), I(v.yPos), I(v.width), I(v.height), I(v.fieldNum),
      v.defaultValue, I(v.options), I(v.additionalInfo1), I(v.additionalInfo2), I(v.specialControlId),
      I(v.fieldType), I(v.fieldOptions), I(v.fieldAdditionalInfo), I(v.fieldSpecialId), v.additionalString,
      v.additionalString2, I(v.recordType));
  return control ? RC_OK : RC_FAILED;
}

int AppendControlValue(AControlDefSubItem* control, KLVString text) {
  auto* value = NewSubRec<AValueSubItem>(control->values);
  if (!value) return RC_FAILED;
  value->value = text;
  value->handle.value = 0;
  // The value goes into the control before the control goes into its view; the other way round the
  // view would keep the control's bytes without the new value.
  if (StoreSubRec(value) != RC_OK) return RC_FAILED;
  // The view holds the control's bytes: it is changed too.
  return StoreSubRec(control);
}

// The column is added to the control in memory, then the control is stored so that its view has
// the column too. A refused column returns before that.
int AppendColumnInfo(AControlDefSubItem* control, int32_t fieldNum, int32_t width, KLVString heading,
                     KLVString text, int32_t dataStringFunctionId) {
  if (!control->addColumnInfo(KLVInt(fieldNum, 32, 1, 0), KLVInt(width, 32, 1, 0), heading, text,
                              KLVInt(dataStringFunctionId, 32, 1, 0)))
    return RC_FAILED;
  return StoreSubRec(control);
}

int AppendFolderIcon(AFolder* folder, KLVString text, KLVString iconFile, int32_t bits, int32_t iconNum) {
  return folder->addFolderIcon(newItem, text, iconFile, bits, iconNum) ? RC_OK : RC_FAILED;
}

// Changes the icon in memory, then saves it into its folder; whatever failure code save gives
// becomes 10012. The folder itself still has to be saved by the caller.
int SetIconOptions(AFolderSubItem* icon, const FunctionOptionValues& o) {
  SetFunctionOptions(icon->functionOptions, o);
  return icon->save() == RC_OK ? RC_OK : RC_FAILED;
}

bool DeleteFolderIcon(AFolder* folder, KLVString title) {
  AFolderSubItem* icon = folder->findFolderSubItemGivenName(title);
  if (!icon) return false;
  // The mark is set on the icon alone; the save after it carries the mark into the folder. The
  // result tells only that the title was found.
  icon->markDeleted();
  icon->save();
  return true;
}
