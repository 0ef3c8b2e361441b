/*
 * Steps the date shown in a calendar view and carries the change to the record and the day's event
 * list. The field is set first, because StoreControlValue reads the new value back from the
 * control.
 */
#include "klvdatestep.h"

#include "browse.h"
#include "controls.h"
#include "klvctlvalue.h"
#include "klvdefs.h"
#include "klveventlist.h"
#include "klvrec.h"

void StoreControlValue(KLVRecView* view, KLVControl* control) {
  KLVControlInfo* info = view ? view->findControlDescriptor(control) : nullptr;
  KLVRec* rec = view && view->browse ? view->curRec() : nullptr;
  // Field number 0 marks a control that is bound to no field.
  if (!info || !rec || info->fieldNum == 0) return;
  int fieldType = 0;
  void* value = KLVControlValue::fieldValue(rec, info->fieldNum, fieldType);
  if (!value) return;
  KLVControlValue::read(control, info->controlType, value, fieldType, KLVControlValue::viewRules);
  rec->ramFlags |= RECFLAG_CHANGED;
}

int StepDateControl(KLVRecBrowse* window, unsigned int command) {
  auto* view = dynamic_cast<AGeneralItemView*>(window ? window->currentView() : nullptr);
  auto* field = view ? dynamic_cast<KLVEntryField*>(view->findSpecialControl(calendarDateControlId)) : nullptr;
  if (!field) return RC_NOTHING_TO_DO;
  KLVDate date(KLVDate::emptyCode);
  field->getValue(date);
  StepCalendarDate(date, command);
  field->setValue(date);
  StoreControlValue(view, field);
  // The list is optional: without one, the date and the record still change. The reload is posted,
  // so it runs after this function.
  if (KLVControl* list = view->findSpecialControl(dayEventListControlId))
    if (IWindow* w = list->controlWindow()) w->postEvent(IEvent::command, IEventData(KLVCMD_RELOAD_LIST), IEventData(0));
  return 0;
}
