// Moving one field value between a record and a control, by control type and
// field type: shared by record views and by records that show themselves
// (not a public header).
#pragma once
#include "controls.h"

class KLVRec;

namespace KLVControlValue {

// The value object of a field (the record's flag byte or flag word for the two
// pseudo numbers) and its field type; null when the record has no such field.
void* fieldValue(KLVRec* rec, unsigned long fieldNum, int& fieldType);

// What a caller handles beyond the common pairs: views also show durations in
// entry fields and hand every other control type its general value.
enum Rules { recordRules, viewRules };

int show(KLVControl* control, int controlType, void* value, int fieldType, Rules rules);
int read(KLVControl* control, int controlType, void* value, int fieldType, Rules rules);
// 1 when the control shows another value than the field holds.
int differs(KLVControl* control, int controlType, void* value, int fieldType, Rules rules);

}  // namespace KLVControlValue
