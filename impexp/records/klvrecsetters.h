// The small edits of a definition record or control that both the script
// builders and the data upgrade make: they sit below both, so neither takes
// them from the other. Each saving setter gives 0, or 10012 when the array
// refused the sub-record.
#pragma once
#include <array>
#include <cstdint>
#include "klvint.h"
#include "klvstring.h"
#include "klvxshared.h"

class AControlDefSubItem;
class AReportViewItem;
class KLVFunctionOptions;
class KLVRec;

// Saves a sub-record into its array: 0, or 10012 when the array refused it (a
// new one is deleted then) or there is none.
int StoreSubRec(KLVRec* sub);

KLVX_SHARED int SetControlFont(AControlDefSubItem* control, KLVString fontName, int32_t pointSize);
// The eight function options in their order.
using FunctionOptionValues = std::array<int32_t, 8>;
void SetFunctionOptions(KLVFunctionOptions& to, const FunctionOptionValues& o);
KLVX_SHARED int SetControlOptions(AControlDefSubItem* control, const FunctionOptionValues& o);
// A special control id of 0 keeps the control's own.
KLVX_SHARED int SetPrintCheckBox(AControlDefSubItem* control, int32_t itemType, int32_t additionalInfo,
                                 int32_t specialControlId, int32_t itemNum);
// The seven header values of a report in memory (not saved); 0.
int SetReportItemInfo(AReportViewItem* report, KLVString name, KLVInt width, KLVInt height, KLVInt definition,
                      KLVString iconFile, KLVInt recordType, KLVInt indexRecNum);
