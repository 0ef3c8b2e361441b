/*
 * Gives controls and fields with special ids their behaviour in an item view.
 * AttachSpecialFieldHandler scans the view's control definitions and creates a handler only when
 * one of them needs it, keeping pointers to the controls found. The handler then fills defaults
 * into a new record, follows edits to keep the duration, the calendar and the contents list in
 * step, creates or deletes linked event details before a save, and offers the next occurrence of a
 * completed recurring record after it. Controls are found by position in the definitions, fields
 * by special id or by type.
 */
#include "klvspecialfield.h"

#include "browse.h"
#include "calendar.h"
#include "controls.h"
#include "function.h"
#include "imsgbox.h"
#include "item.h"
#include "klvbrowsehooks.h"
#include "klvctlvalue.h"
#include "klvdatestep.h"
#include "klvdefs.h"
#include "klvduration.h"
#include "klvfieldinfo.h"
#include "klvlink.h"
#include "klvprog.h"
#include "klvspecialfields.h"

namespace {
// Fields of an Event Details record.
constexpr unsigned long kEventDate = 1, kEventTime = 2, kEventPerson = 3, kEventFrequency = 4, kEventWarning = 7;
constexpr int32_t kNever = 1;

const char* const kDeleteEventsQuestion =
    "This record has event details associated with it.  Are you sure you want to delete the associated event "
    "details? Doing so will remove this record from your calendar and removes any reminder or recurring "
    "information associated with the record.";

// The value of field n when it has that type, else null.
template <class T>
T* FieldOf(KLVRec* rec, unsigned long n, int type) {
  // Field numbers run from 1 to numFields(), and 0 is refused as no field. The type test is what
  // makes the cast below valid, so T and type must belong together.
  if (!rec || n == 0 || n > static_cast<unsigned long>(rec->numFields()) || rec->fieldInfo[n].type != type)
    return nullptr;
  return static_cast<T*>(rec->fieldData(n));
}

// Like FieldOf, but takes every type that IsIntFieldType accepts, since those share the KLVInt
// layout here.
KLVInt* IntFieldOf(KLVRec* rec, unsigned long n) {
  if (!rec || n == 0 || n > static_cast<unsigned long>(rec->numFields()) || !IsIntFieldType(rec->fieldInfo[n].type))
    return nullptr;
  return static_cast<KLVInt*>(rec->fieldData(n));
}

// The first field with the special id, when it is of a kind the handler can use.
KLVInt* SpecialInt(KLVRec* rec, unsigned long id) { return IntFieldOf(rec, rec->findSpecialFieldNum(id)); }
// rec must not be null: it is used to look up the field number before FieldOf can test it.
KLVDate* SpecialDate(KLVRec* rec, unsigned long id) {
  return FieldOf<KLVDate>(rec, rec->findSpecialFieldNum(id), FIELD_TYPE_DATE);
}
KLVTime* SpecialTime(KLVRec* rec, unsigned long id) {
  return FieldOf<KLVTime>(rec, rec->findSpecialFieldNum(id), FIELD_TYPE_TIME);
}

template <class T>
T* FirstFieldOfType(KLVRec* rec, int type) {
  // Takes the lowest numbered field of the type, even when it is empty; a later field with a value
  // is not considered.
  for (int n = 1; n <= rec->numFields(); ++n)
    if (rec->fieldInfo[n].type == type) return static_cast<T*>(rec->fieldData(static_cast<unsigned long>(n)));
  return nullptr;
}

// Codes 0 and 1 both count as no date or time; 2 is the first code taken as a value.
bool IsEmpty(unsigned short code) { return code <= 1; }

// Null when the database has no event details type, which beforeSave takes as nothing to do.
KLVItemDef* EventDetailsDef() {
  unsigned long type = KLVCalendarEvent::findRecType(0);
  return type ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
}

// Positions start at 1, and one past the end gives null, so the loops below use the result as
// their end condition.
AControlDefSubItem* DefinitionAt(AGeneralItemView* view, int pos) {
  if (!view || !view->viewItem || pos < 1 || pos > view->viewItem->controls.numItems) return nullptr;
  return static_cast<AControlDefSubItem*>(view->viewItem->controls.item(pos));
}

KLVControl* ControlAt(AGeneralItemView* view, int pos) {
  KLVControlInfo* info = view ? view->descriptor(pos) : nullptr;
  return info ? info->control : nullptr;
}

// The type of the field a control definition edits: as the definition keeps
// it, else as the record has it.
int EditedFieldType(AControlDefSubItem* def, KLVRec* rec) {
  // A fieldType of 0 means the definition does not keep one, and the record has to be asked.
  if (def->fieldType.value != 0) return def->fieldType.value;
  int type = 0;
  KLVControlValue::fieldValue(rec, static_cast<unsigned long>(def->fieldNum.value), type);
  return type;
}

// The date an entry field for a DATE field of the parent view shows; empty when none.
KLVDate ParentViewDate(KLVRecView* parent) {
  // Reads what the parent's control shows, not what its record holds. The search ends at the first
  // DATE entry field definition, so an empty first field gives an empty date even if a second one
  // is filled.
  KLVDate date(KLVDate::emptyCode);
  auto* view = dynamic_cast<AGeneralItemView*>(parent);
  KLVRec* rec = view && view->browse ? view->curRec() : nullptr;
  for (int pos = 1; AControlDefSubItem* def = DefinitionAt(view, pos); ++pos) {
    if (def->controlType.value != CONTROL_TYPE_ENTRY_FIELD || EditedFieldType(def, rec) != FIELD_TYPE_DATE) continue;
    if (auto* field = dynamic_cast<KLVEntryField*>(ControlAt(view, pos))) field->getValue(date);
    break;
  }
  return date;
}

int ParentViewOf(KLVRecView* view, KLVRecView*& parent) {
  // A view without a browse window counts as having no parent.
  parent = view && view->browse ? view->parentView() : nullptr;
  return parent != nullptr;
}
}  // namespace

KLVRecView* KLVSpecialFieldHandler::view() {
  auto* viewWindow = dynamic_cast<KLVViewWindow*>(window);
  return viewWindow ? viewWindow->recView : nullptr;
}

// Brings the linked event details into line with the Show on Calendar box: ticked makes sure there
// is one, unticked deletes those there are after asking. Each path returns 0.
int KLVSpecialFieldHandler::beforeSave(KLVRec* record, int) {
  auto* item = dynamic_cast<KLVItem*>(record);
  if (!showOnCalendarBox || !item) return 0;
  const unsigned long eventType = KLVCalendarEvent::findRecType(0);
  KLVItemDef* def = EventDetailsDef();
  if (!def) return 0;   // a database without the calendar's types
  if (showOnCalendarBox->isSelected()) {
    if (KLVItem* existing = item->linkList.findLinkedRecGivenRecType(eventType)) {
      // One event is enough, so an existing one is left as it is; this frees just the object
      // loaded for the test.
      delete existing;
      return 0;
    }
    KLVItem* event = NewEventDetailsItem();
    if (!event) return 0;
    if (KLVInt* person = SpecialInt(item, personFieldId))
      if (KLVInt* to = IntFieldOf(event, kEventPerson)) to->value = person->value;
    KLVDate date(KLVDate::emptyCode);
    // The parent view is asked only when the item has no date field at all. An item whose date
    // field is empty goes straight on to today's date.
    if (auto* first = FirstFieldOfType<KLVDate>(item, FIELD_TYPE_DATE)) date.code = first->code;
    else if (KLVRecView* parent = nullptr; ParentViewOf(view(), parent)) date = ParentViewDate(parent);
    if (IsEmpty(date.code)) date.initToSystemDate();
    if (auto* to = FieldOf<KLVDate>(event, kEventDate, FIELD_TYPE_DATE)) to->code = date.code;
    if (auto* time = FirstFieldOfType<KLVTime>(item, FIELD_TYPE_TIME))
      if (auto* to = FieldOf<KLVTime>(event, kEventTime, FIELD_TYPE_TIME)) to->code = time->code;
    // The event is saved first because the link is made with its recNum; if the save fails, no
    // link is added.
    if (event->save() == 0) item->addLink(event->recNum, 1, "", 0);
    delete event;
    return 0;
  }
  KLVLinkSubItem* link = nullptr;
  // The first event is loaded before the question, so a record without events is saved without
  // asking.
  KLVItem* event = item->linkList.getLinkedItem(firstItem, &link, eventType);
  if (!event) return 0;
  // Any answer but yes keeps the events and their links, though the box stays unticked.
  if (KLVMsg::userMsg(kDeleteEventsQuestion, KLVStyle::question, nullptr) != IMessageBox::yes) {
    delete event;
    return 0;
  }
  while (event) {
    // The event's link back to this item is updated while the event is still loaded, so that the
    // save below writes both that and the deletion.
    UpdateLinkFlagGivenRecNum(&event->linkList, item->recNum, 0);
    event->markDeleted();
    event->save();
    delete event;
    if (link) {
      // Its mirror went with the event: the save drops the link without
      // loading the deleted event.
      link->backLinked = 0;
      link->flags |= RECFLAG_DELETED;
    }
    // Each event has been freed by now; link is set anew for the next one, and the loop ends when
    // none is left.
    event = item->linkList.getLinkedItem(nextItem, &link, eventType);
  }
  return 0;
}

// Yes leaves the completed record alone and saves a copy for the next date. No moves this record
// itself to the next date and reopens it. Cancel does neither.
int KLVSpecialFieldHandler::afterSave(KLVRec* record, int, int) {
  KLVInt* frequency = record ? SpecialInt(record, frequencyFieldId) : nullptr;
  if (!frequency) return 0;
  KLVInt* completed = SpecialInt(record, completedFieldId);
  // Only the recurring periods (days to years) repeat; Never and an unset
  // frequency do not.
  if (frequency->value < 2 || frequency->value > 9 || !completed || completed->value == 0) return 0;
  const int answer = KLVMsg::userMsg(RECURRING_QUESTION_MESSAGE, KLVStyle::questionCancel, window);
  KLVDate next(KLVDate::emptyCode);
  if (KLVDate* date = SpecialDate(record, dateFieldId)) next.code = date->code;
  // One period on from the record's own date, not from today: a weekly record completed late still
  // gets the date a week after the old one.
  next.addPeriod(frequency->value, 1);
  if (answer == IMessageBox::yes) {
    KLVRec* copy = record->copyRec(0);
    if (!copy) return 0;
    // The copy must start as not completed, or it would count as a finished occurrence itself.
    if (KLVInt* done = SpecialInt(copy, completedFieldId)) done->value = 0;
    if (KLVDate* date = SpecialDate(copy, dateFieldId)) date->code = next.code;
    copy->save();
    delete copy;
  } else if (answer == IMessageBox::no) {
    // Cleared before the save, so that if the save leads back into afterSave, the completed test
    // there ends it without a second question.
    completed->value = 0;
    if (KLVDate* date = SpecialDate(record, dateFieldId)) date->code = next.code;
    record->save();
    auto* itemView = dynamic_cast<AGeneralItemView*>(view());
    // The value is now 0, which a negated box shows as ticked and a plain one as unticked.
    if (auto* box = dynamic_cast<KLVCheckBox*>(itemView ? itemView->findSpecialControl(completedControlId) : nullptr))
      box->select(box->isNegated() != 0);
    if (auto* field = dynamic_cast<KLVEntryField*>(itemView ? itemView->findSpecialControl(dateControlId) : nullptr))
      field->setValue(next);
  }
  return 0;
}

void KLVSpecialFieldHandler::watchPersonBox(KLVItemComboBox* box) {
  // The pointer is kept even without a window, and a null box simply switches off the person
  // checks.
  calendarPersonBox = box;
  if (box && box->controlWindow()) ISelectHandler::handleEventsFor(box->controlWindow());
}

bool KLVSpecialFieldHandler::selected(IControlEvent& event) {
  // A combo box is no entry field: its choice never reaches controlChanged.
  KLVRecView* shown = calendarPersonBox ? view() : nullptr;
  // The same call as for a changed date field in controlChanged, so both choices update the
  // calendar alike.
  if (shown && shown->browse && event.controlWindow() == calendarPersonBox->controlWindow())
    StepDateControl(shown->browse, 0);
  // False lets the selection event go on to other handlers.
  return false;
}

int KLVSpecialFieldHandler::controlChanged(KLVEntryField* field) {
  if (!field || !field->isValid()) return 0;
  KLVRecView* shown = view();
  IWindow* changed = field;
  if (changed == calendarDateField || (calendarPersonBox && changed == calendarPersonBox->controlWindow())) {
    if (shown && shown->browse) StepDateControl(shown->browse, 0);
  }
  // Needs both time fields, whichever of them changed, because the duration is worked out from the
  // pair.
  if ((changed == startTimeField || changed == endTimeField) && startTimeField && endTimeField && shown &&
      shown->browse) {
    KLVRec* rec = shown->curRec();
    KLVTime start(KLVTime::emptyCode), end(KLVTime::emptyCode);
    startTimeField->getValue(start);
    endTimeField->getValue(end);
    KLVTime* storedStart = rec ? SpecialTime(rec, startTimeFieldId) : nullptr;
    KLVTime* storedEnd = rec ? SpecialTime(rec, endTimeFieldId) : nullptr;
    // A time the record has no field for compares as empty.
    const unsigned short oldStart = storedStart ? storedStart->code : static_cast<unsigned short>(KLVTime::emptyCode);
    const unsigned short oldEnd = storedEnd ? storedEnd->code : static_cast<unsigned short>(KLVTime::emptyCode);
    // Compares the controls with the record so that an unchanged pair costs nothing. With 9:00 to
    // 10:00 stored and the end edited to 10:30, the codes differ, the duration becomes 90 minutes
    // and the new end is stored.
    if (rec && (start.code != oldStart || end.code != oldEnd)) {
      KLVDuration duration(0L);
      duration.setFromStartTimeAndEndTime(start, end);
      KLVString text;
      KLVDuration::makeFormattedString(text, duration.minutes, KLVDuration::defaultFormat());
      if (durationField) durationField->setValue(text);
      if (storedStart) storedStart->code = start.code;
      if (storedEnd) storedEnd->code = end.code;
      // The codes were written straight into the fields, so the record has to be marked as changed
      // here.
      rec->ramFlags |= RECFLAG_CHANGED;
    }
  }
  // Set by AttachSpecialFieldHandler for views with search controls; there a change to any valid
  // field refreshes the list, not just one to a time or date.
  if (searching) refreshContentsList();
  return 0;
}

void KLVSpecialFieldHandler::refreshContentsList() {
  auto* itemView = dynamic_cast<AGeneralItemView*>(view());
  if (!itemView) return;
  // Looked up at the first refresh and then kept, while the loading control is looked up each
  // time.
  if (!contentsList) contentsList = itemView->findSpecialControl(contentsListControlId);
  auto refresh = BrowseHooks().refreshFromSearch;
  if (!contentsList || !refresh || !contentsList->controlWindow() || !contentsList->controlWindow()->isValid()) return;
  refresh(contentsList, itemView, itemView->findSpecialControl(loadingInfoControlId));
}

// Fills defaults only while recNum is 0, that is for a record not yet saved, so stored values are
// not overwritten.
int KLVSpecialFieldHandler::recordShown(KLVRecView* shownView, KLVRecBrowse*, KLVRec* record) {
  auto* itemView = dynamic_cast<AGeneralItemView*>(shownView);
  if (!itemView || !record || record->recNum != 0) return 0;
  // The parent view and its own parent, nearest first; the second stays null when there is no
  // first.
  KLVRecView* parents[2] = {nullptr, nullptr};
  ParentViewOf(itemView, parents[0]);
  if (parents[0]) ParentViewOf(parents[0], parents[1]);
  for (int pos = 1; AControlDefSubItem* def = DefinitionAt(itemView, pos); ++pos) {
    const int type = def->controlType.value;
    // For entry fields 1 means now, 2 the parent views, and 3 the parents and then now. Combo
    // boxes use just the parent part, and check boxes read the number in their own way below.
    const int defaultValue = def->additionalInfo2.value;
    int fieldType = 0;
    void* value = def->fieldNum.value == 0
                      ? nullptr
                      : KLVControlValue::fieldValue(record, static_cast<unsigned long>(def->fieldNum.value), fieldType);
    if (type == CONTROL_TYPE_CHECKBOX) {
      // A box shows its default itself: a new record's display leaves an
      // unbound box as it is.
      auto* box = dynamic_cast<KLVCheckBox*>(ControlAt(itemView, pos));
      // -1 stands for no default, which leaves both box and field untouched; 0 is a real default
      // that unticks.
      int on = -1;
      if (defaultValue == 4) {
        on = 1;
      } else if (defaultValue == 2 && def->specialControlId.value == showOnCalendarControlId) {
        KLVRecView* first = parents[0];
        KLVRec* parentRec = first && first->browse ? first->curRec() : nullptr;
        const unsigned long dayType = KLVCalendarDay::findRecType(0);
        // The calendar box starts ticked only when the parent view is showing a calendar day
        // record.
        on = parentRec && dayType != 0 && parentRec->recType() == dayType ? 1 : 0;
      }
      if (on < 0) continue;
      // The value shows as ticked where the box's mask covers bit 0.
      const bool shows = on != 0 && (!box || box->bitMask == 0 || (box->bitMask & 1));
      // With on = 1 and a mask of 0 or 3 the value shows as ticked, with a mask of 2 it does not.
      // A negated box reverses the result, while the field below still receives on itself.
      if (box) box->select(shows != (box->isNegated() != 0));
      if (value && IsIntFieldType(fieldType)) static_cast<KLVInt*>(value)->value = on;
      continue;
    }
    // From here on a default needs a field to go into, unlike for the check boxes above.
    if (!value) continue;
    const bool fromNow = defaultValue == 1 || defaultValue == 3;
    const bool fromParents = defaultValue == 2 || defaultValue == 3;
    if (type != CONTROL_TYPE_ENTRY_FIELD && type != CONTROL_TYPE_DEFINEABLE_COMBOBOX) continue;
    // Values are filled only while empty, so the nearest parent wins, and within it the first
    // matching control that has a value. A first parent of another view class ends the search
    // without trying the second.
    for (KLVRecView* parent : parents) {
      auto* parentView = dynamic_cast<AGeneralItemView*>(parent);
      if (!fromParents || !parentView) break;
      KLVRec* parentRec = parentView->browse ? parentView->curRec() : nullptr;
      for (int p = 1; AControlDefSubItem* pd = DefinitionAt(parentView, p); ++p) {
        KLVControl* control = ControlAt(parentView, p);
        const int parentType = pd->controlType.value;
        if (parentType == CONTROL_TYPE_ENTRY_FIELD && type == CONTROL_TYPE_ENTRY_FIELD) {
          auto* field = dynamic_cast<KLVEntryField*>(control);
          const int parentFieldType = EditedFieldType(pd, parentRec);
          // Types must match exactly, so a date is never taken from a time field.
          if (!field || parentFieldType != fieldType) continue;
          if (fieldType == FIELD_TYPE_DATE && IsEmpty(static_cast<KLVDate*>(value)->code)) {
            KLVDate date(KLVDate::emptyCode);
            field->getValue(date);
            static_cast<KLVDate*>(value)->code = date.code;
          } else if (fieldType == FIELD_TYPE_TIME && IsEmpty(static_cast<KLVTime*>(value)->code)) {
            KLVTime time(KLVTime::emptyCode);
            field->getValue(time);
            static_cast<KLVTime*>(value)->code = time.code;
          }
        } else if (parentType == CONTROL_TYPE_DEFINEABLE_COMBOBOX && type == CONTROL_TYPE_DEFINEABLE_COMBOBOX &&
                   pd->additionalInfo1.value == def->additionalInfo1.value && IsIntFieldType(fieldType) &&
                   static_cast<KLVInt*>(value)->value == 0) {
          // Combo boxes pair up by equal additionalInfo1, and 0 counts as nothing chosen yet, so a
          // choice already in the record stays.
          if (auto* combo = dynamic_cast<KLVComboBox*>(control)) {
            unsigned long chosen = 0;
            combo->getValue(chosen);
            static_cast<KLVInt*>(value)->value = static_cast<int32_t>(chosen);
          }
        }
      }
    }
    // Runs after the parents, so for 3 the current date or time is just the fallback.
    if (fromNow && type == CONTROL_TYPE_ENTRY_FIELD) {
      if (fieldType == FIELD_TYPE_DATE && IsEmpty(static_cast<KLVDate*>(value)->code))
        static_cast<KLVDate*>(value)->initToSystemDate();
      else if (fieldType == FIELD_TYPE_TIME && IsEmpty(static_cast<KLVTime*>(value)->code))
        static_cast<KLVTime*>(value)->initToSystemTime();
    }
  }
  return 0;
}

// Returns null when no control needs the handler, and the window then gets none.
KLVSpecialFieldHandler* AttachSpecialFieldHandler(AGeneralItemView* view, KLVViewWindow* window) {
  KLVSpecialFieldHandler* handler = nullptr;
  // Creates and adds the handler at the first call and returns the same one afterwards.
  auto take = [&]() {
    if (!handler) {
      handler = new KLVSpecialFieldHandler(window);
      window->addHandler(handler);
    }
    return handler;
  };
  for (int pos = 1; AControlDefSubItem* def = DefinitionAt(view, pos); ++pos) {
    const int type = def->controlType.value;
    const int special = def->specialControlId.value;
    const int options = def->options.value;
    const int defaultValue = def->additionalInfo2.value;
    KLVControl* control = ControlAt(view, pos);
    switch (special) {
      // A control of an unexpected class is stored as null, which the handler's methods allow for.
      // Skipping the default tests below loses nothing: the handler now exists, and recordShown
      // reads the defaults from the definitions itself.
      case startTimeControlId: take()->startTimeField = dynamic_cast<KLVEntryField*>(control); continue;
      case endTimeControlId: take()->endTimeField = dynamic_cast<KLVEntryField*>(control); continue;
      case durationControlId: take()->durationField = dynamic_cast<KLVEntryField*>(control); continue;
      case calendarDateControlId: take()->calendarDateField = dynamic_cast<KLVEntryField*>(control); continue;
      case calendarPersonControlId: take()->watchPersonBox(dynamic_cast<KLVItemComboBox*>(control)); continue;
      case showOnCalendarControlId:
        if (type == CONTROL_TYPE_CHECKBOX) {
          take()->showOnCalendarBox = dynamic_cast<KLVAdvancedCheckBox*>(control);
          continue;
        }
        // Any other kind of control with this id is judged by the general tests below.
        break;
      // No pointer is needed, since afterSave finds the frequency through the record's fields.
      case frequencyControlId: take(); continue;
      default: break;
    }
    // Push buttons count when bit 2 is set among others, so 3 passes; types 21 to 23 need options
    // to be exactly 2, so 3 fails.
    const bool searchingControl = ((type == CONTROL_TYPE_PUSHBUTTON || type == CONTROL_TYPE_GRAPHIC_PUSHBUTTON) &&
                                   (options & 2)) ||
                                  ((type == 21 || type == 22 || type == 23) && options == 2) ||
                                  (type == 24 && defaultValue >= 1 && defaultValue <= 3);
    if (searchingControl) take()->searching = 1;
    else if (type == CONTROL_TYPE_CHECKBOX && defaultValue != 0) take();
    else if (type == CONTROL_TYPE_ENTRY_FIELD && defaultValue != 0 &&
             (def->fieldType.value == FIELD_TYPE_DATE || def->fieldType.value == FIELD_TYPE_TIME))
      take();
  }
  return handler;
}
