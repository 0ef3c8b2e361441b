// Looking records of the item database up by name and changing them in
// small ways, for the module builders and the data upgrade. The functions
// that can fail tell the user and return 10012 (0 for the look-up); none
// throws. Those that read or store records go through the run state g.
#pragma once
#include <cstdint>
#include "klvint.h"
#include "klvstring.h"

class AControlDefSubItem;
class AFieldColumnInfoSubItem;
class RexxGlobals;

// The record number of the first item definition (1), view (3) or report (9)
// named so, case ignored; definitions already loaded are asked first. 0 when
// there is none: silent in modes 0 and 3, otherwise after a message.
unsigned long FindRecNum(RexxGlobals* g, KLVString name, int recType, int mode);
// Whether record viewNum is a view of definition def named so, case ignored:
// what a builder checks before it stores a rebuilt view over that record.
bool IsNamedViewOf(int32_t viewNum, int32_t def, const char* name);

// Renames the definition, view or report recNum (loaded into "Cur" and saved
// there); a report with a title also gets it as the text of its control 2,
// which must be a text field. 0, or 10012 after a message (nothing saved).
int UpdateItemName(RexxGlobals* g, int recNum, KLVString newName, KLVString reportTitle);
// Control position (from 1) of view or report recNum, which must be of
// controlType: what 1 sets its value 11 (additional info 2), what 2 its width,
// anything else nothing; the record is saved. 0, or 10012 after a message.
int UpdateControlDef(RexxGlobals* g, int recNum, int position, KLVInt value, int controlType, int what);

// 1 when part occurs in text, case ignored (an empty part in any non-empty
// text), else 0.
int StringContainsNoCase(KLVString text, const char* part);
// 1 when text begins with prefix, case ignored, else 0.
int StringStartsWithNoCase(KLVString text, KLVString prefix);

// Setters of a control the caller holds; each saves the control into its
// array and gives that save's result.
int SetFontInfoOfControl(AControlDefSubItem* control, KLVString fontName, KLVInt pointSize);
// The function options of a print check box over field of recType; a special
// control id of 0 keeps the control's own.
int SetPrintCheckBoxOptionsOfControl(AControlDefSubItem* control, unsigned long recType, unsigned long field,
                                     unsigned long specialControlId, unsigned long itemNum);
