// The record edits shared by the script builders and the data upgrade.
#include "klvrecsetters.h"

#include "function.h"
#include "item.h"
#include "klvprog.h"
#include "viewitem.h"

// Sets groups of fields on control and report records. The control setters end in StoreSubRec,
// which saves the record and deletes it when the save fails while its recNum is still 0. After a
// failure a caller must therefore not touch such a record again. SetReportItemInfo only fills in
// the fields and leaves saving to its caller.
int StoreSubRec(KLVRec* sub) {
  if (!sub) return RC_FAILED;
  if (sub->save() == RC_OK) return RC_OK;
  if (sub->recNum == 0) delete sub;
  return RC_FAILED;
}

int SetControlFont(AControlDefSubItem* control, KLVString fontName, int32_t pointSize) {
  control->fontName = fontName;
  control->pointSize.value = pointSize;
  return StoreSubRec(control);
}

void SetFunctionOptions(KLVFunctionOptions& to, const FunctionOptionValues& o) {
  to = KLVFunctionOptions(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]);
}

int SetControlOptions(AControlDefSubItem* control, const FunctionOptionValues& o) {
  SetFunctionOptions(control->functionOptions, o);
  return StoreSubRec(control);
}

// A specialControlId of 0 keeps the control's present one. The options are replaced as a whole:
// itemType 5, additionalInfo 7 and itemNum 12 give {0, 5, 0, 12, 0, 0, 7, 0}.
int SetPrintCheckBox(AControlDefSubItem* control, int32_t itemType, int32_t additionalInfo,
                     int32_t specialControlId, int32_t itemNum) {
  if (specialControlId != 0) control->specialControlId.value = specialControlId;
  return SetControlOptions(control, {0, itemType, 0, itemNum, 0, 0, additionalInfo, 0});
}

int SetReportItemInfo(AReportViewItem* report, KLVString name, KLVInt width, KLVInt height, KLVInt definition,
                      KLVString iconFile, KLVInt recordType, KLVInt indexRecNum) {
  report->name = name;
  report->width.value = width.value;
  report->height.value = height.value;
  report->recDefNum.value = definition.value;
  report->iconFileName = iconFile;
  report->recordType.value = recordType.value;
  report->indexRecNum.value = indexRecNum.value;
  return RC_OK;
}
