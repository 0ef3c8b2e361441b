// The date of a calendar view: the day buttons move the view's calendar date
// field, the record takes the new date and the day's event list reloads.
#pragma once

class KLVRecBrowse;
class KLVRecView;

enum : unsigned long { KLVCMD_RELOAD_LIST = 5393 };
enum : int { dateControlId = 28, completedControlId = 29, loadingInfoControlId = 42, dayEventListControlId = 48 };

// 1601 a day on, 1602 a day back, 1605 a month on, 1606 a month back; any
// other command keeps the date. 0, or 10005 when the view has no calendar date field.
int StepDateControl(KLVRecBrowse* window, unsigned int command);

// The control's value into the record field it is bound to in the view, and the
// record marked changed; nothing for an unbound control.
class KLVControl;
void StoreControlValue(KLVRecView* view, KLVControl* control);
