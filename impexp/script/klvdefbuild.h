// The record-building core of the definition functions, shared by the built-in
// script API and the REXX library: item definitions, indexes, views, reports and
// folder icons built in the "Cur" slot of the run state handed in. The checks
// give the record to work on, or null after the message "Error in " + function
// + ...; the builders give 0, or 10012 when an array refused a new sub-record
// (full at 255: the count is one byte), the record then unchanged.
#pragma once
#include <cstdint>
#include "klvrecsetters.h"
#include "klvrexxglobals.h"
#include "klvstring.h"

class AControlDefSubItem;
class AFolder;
class AFolderSubItem;
class AIndexItem;
class AItemDefItem;
class AItemViewItem;

// ---- Checks of "Cur" ----
KLVX_SHARED AItemDefItem* CurDefinition(RexxGlobals& g, const char* function);
KLVX_SHARED AIndexItem* CurIndex(RexxGlobals& g, const char* function);
KLVX_SHARED AItemViewItem* CurViewOrReport(RexxGlobals& g, const char* function);
// The last control of the view or report; the record check comes first.
KLVX_SHARED AControlDefSubItem* CurLastControl(RexxGlobals& g, const char* function);
KLVX_SHARED AFolder* CurFolder(RexxGlobals& g, const char* function);
// The last icon of the folder; the folder check comes first.
KLVX_SHARED AFolderSubItem* CurLastIcon(RexxGlobals& g, const char* function);

// ---- New records into "Cur" (the former "Cur" moves to "Prev") ----
KLVX_SHARED int BuildNewDef(RexxGlobals& g, KLVString name, int32_t defaultView, KLVString iconFile,
                            int32_t dataStringFunctionId, int32_t options);
KLVX_SHARED int BuildNewIndex(RexxGlobals& g, KLVString name, int32_t itemType, int32_t isQuickList);
KLVX_SHARED int BuildNewView(RexxGlobals& g, KLVString name, int32_t width, int32_t height, int32_t itemType,
                             KLVString iconText, int32_t options);
KLVX_SHARED int BuildNewReport(RexxGlobals& g, KLVString name, int32_t width, int32_t height, int32_t field5,
                               KLVString iconText, int32_t recordType, int32_t indexRecNum);

// ---- Sub-records of the checked records ----
KLVX_SHARED int AppendFieldDef(AItemDefItem* def, int32_t fieldType, int32_t options, int32_t additionalInfo,
                               int32_t specialFieldId, KLVString name);
KLVX_SHARED int AppendIndexField(AIndexItem* index, int32_t fieldNum);
// The nineteen values of a control definition, in their order.
struct ControlDefValues {
  int32_t controlType = 0;
  KLVString name;
  int32_t xPos = 0, yPos = 0, width = 0, height = 0, fieldNum = 0;
  KLVString defaultValue;
  int32_t options = 0, additionalInfo1 = 0, additionalInfo2 = 0, specialControlId = 0;
  int32_t fieldType = 0, fieldOptions = 0, fieldAdditionalInfo = 0, fieldSpecialId = 0;
  KLVString additionalString, additionalString2;
  int32_t recordType = 0;
};
KLVX_SHARED int AppendControlDef(AItemViewItem* view, const ControlDefValues& v);
KLVX_SHARED int AppendControlValue(AControlDefSubItem* control, KLVString text);
KLVX_SHARED int AppendColumnInfo(AControlDefSubItem* control, int32_t fieldNum, int32_t width, KLVString heading,
                                 KLVString text, int32_t dataStringFunctionId);
// A new icon takes the folder's next icon id.
KLVX_SHARED int AppendFolderIcon(AFolder* folder, KLVString text, KLVString iconFile, int32_t bits,
                                 int32_t iconNum);
KLVX_SHARED int SetIconOptions(AFolderSubItem* icon, const FunctionOptionValues& o);
// Marks the first icon titled so (case ignored) deleted: whether there was one.
KLVX_SHARED bool DeleteFolderIcon(AFolder* folder, KLVString title);
