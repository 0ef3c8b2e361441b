// The Action view and the lists of a record's event details.
#include "klvactionviews.h"

#include "klvcalnums.h"

// The list and the button both take eventDetailsType, so the button adds records of the type the
// list is set up for. Def and eventDetailsType are references, turned into record numbers only
// when the view is played.
ViewSpec EventDetailsListView(const char* name, Ref def, Ref eventDetailsType) {
  return {name, 582, 330, def,
          {ControlSpec(CONTROL_TYPE_TEXT, 0, 30, 290, 144, 15, "Existing Event Details:"),
           ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 30, 60, 466, 228)
               .withOpt(SELECT_USES_AUTO_LOAD)
               .withAdd1(eventDetailsType)
               .withSpecial(linkListControlId),
           ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 30, 20, 146, 28, "~Add An Event")
               .withFn({addLinkToNewRecFunction, 0, 0, 0, 0, 0, eventDetailsType, 0})}};
}

// The references in r are resolved against the lists of the run that plays the view, so they must
// fit the table the view stands in: in ActionEventDetailsTable, Rec(1) is the event list because
// that list is the first record made.
ViewSpec ActionView(const ActionViewRefs& r, bool calendar) {
  std::vector<ControlSpec> controls{
      ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 0, 40, 325, 500, 15, "Contact's Name")
          .withAdd1(r.individualType)
          .withAdd2(r.businessType)
          .withSpecial(dataStringControlId),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 53, 282, 36, 15, "Type:"),
      ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 90, 222, 240, 80).withAdd1(r.actionTypes),
      ControlSpec(CONTROL_TYPE_CHECKBOX, 2, 355, 284, 83, 15, "Completed")
          .withAdd1(OPTIONSFLAG1)
          .withSpecial(completedControlId),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 3, 93, 239, 73, 15, "Date:")
          .named("Date")
          .withAdd2(INIT_CONTROL_TO_PARENT_OR_SYSTEM)
          .withSpecial(dateControlId),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 4, 219, 239, 68, 15, "Time:").named("Time"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 305, 240, 34, 15, "User:"),
      ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 6, 341, 142, 132, 115).withAdd1(r.personType),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 7, 93, 196, 476, 15, "Summary:"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 46, 163, 40, 15, "Notes:"),
      ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 8, 90, 10, 482, 169).withOpt(ALLOW_WORDWRAP),
  };
  // The references eventList and eventDetailsType are used only here, so a caller without calendar
  // may pass 0 for them.
  if (calendar) {
    controls.push_back(ControlSpec(CONTROL_TYPE_CHECKBOX, 0, 477, 284, 130, 15, "Show on Calendar")
                           .withAdd2(INIT_CONTROL_BASED_ON_PARENT_VIEW)
                           .withSpecial(showOnCalendarControlId));
    // The button names the list view by its planned record number, which holds only if that view
    // is really stored there.
    controls.push_back(ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 496, 256, 95, 24, "~Event Details")
                           .withFn({showEventDetailsFunction, 0, 0, 0, r.eventList, 0, r.eventDetailsType, 0}));
  }
  // The window has one size with and without the calendar controls. The widest of them ends at 477
  // + 130 = 607, within the width of 620.
  return {"Action", 620, 350, r.action, std::move(controls)};
}
