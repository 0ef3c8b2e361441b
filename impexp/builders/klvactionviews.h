// The two views that put actions on the calendar, shared by the To Do module
// and by the builder that gives an existing Action type its event details.
#pragma once
#include "klvbuildkit.h"

struct ActionViewRefs {
  Ref action;         // the "Action" definition
  Ref actionTypes;    // the "Action Type" definition
  Ref personType;
  Ref individualType;
  Ref businessType;
  Ref eventDetailsType;
  Ref eventList;      // the view "Action Event Details List"
};

// The event details a record of definition def links to, with a button adding
// one (the notes' and the actions' lists).
ViewSpec EventDetailsListView(const char* name, Ref def, Ref eventDetailsType);
// The window an action is entered in; with calendar, its "Show on Calendar"
// box and "~Event Details" button.
ViewSpec ActionView(const ActionViewRefs& r, bool calendar);
