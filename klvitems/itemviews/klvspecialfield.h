// The calendar and scheduling behaviour of item views, driven by the special
// controls of a view: the Event Details record of a record shown on the
// calendar, recurring records that are completed, a duration kept in step
// with start and end times, the calendar date, the view's search after a
// search control changed, and the defaults of new records.
#pragma once
#include "ictlevent.h"
#include "klvframe.h"

class AGeneralItemView;
class KLVAdvancedCheckBox;
class KLVControl;
class KLVEntryField;
class KLVItemComboBox;
class KLVViewWindow;

enum : unsigned long { RECURRING_QUESTION_MESSAGE = 5550 };

class KLVSpecialFieldHandler : public KLVBrowseHandler, public ISelectHandler {
public:
  explicit KLVSpecialFieldHandler(IWindow* viewWindow) { window = viewWindow; }
  // Watches the calendar person box: choosing a person reloads the day's list.
  void watchPersonBox(KLVItemComboBox* box);

  int beforeSave(KLVRec* record, int how) override;
  int afterSave(KLVRec* record, int how, int wasNew) override;
  int controlChanged(KLVEntryField* field) override;
  int recordShown(KLVRecView* view, KLVRecBrowse* browse, KLVRec* record) override;

  KLVEntryField* startTimeField = nullptr;
  KLVEntryField* endTimeField = nullptr;
  KLVEntryField* durationField = nullptr;
  KLVEntryField* calendarDateField = nullptr;
  KLVItemComboBox* calendarPersonBox = nullptr;
  KLVAdvancedCheckBox* showOnCalendarBox = nullptr;
  int searching = 0;
  KLVControl* contentsList = nullptr;   // found on first use

protected:
  bool selected(IControlEvent& event) override;

private:
  KLVRecView* view();
  void refreshContentsList();
};

// Gives the view window its special-field handler when one of the view's
// controls needs it (at the head of its chain); null when none does.
KLVSpecialFieldHandler* AttachSpecialFieldHandler(AGeneralItemView* view, KLVViewWindow* window);
