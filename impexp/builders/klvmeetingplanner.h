// The Meeting Planner's appointment records, for the module and for the
// upgrade that rebuilds an older appointment type in place.
#pragma once
#include "klvbuildkit.h"

// The "Appointment" item definition.
DefSpec AppointmentDef(Ref defaultView);
// The view that lists an appointment's Event Details.
ViewSpec AppointmentEventDetailsListView(Ref appointmentDef, Ref eventDetailsType);
// The appointment's own view, whose "~Event Details" shows listView for two
// or more linked events.
ViewSpec AppointmentView(Ref appointmentDef, Ref listView, Ref eventDetailsType, Ref personType);
// The design icon of the list view in the design folder of sub-item views.
IconSpec AppointmentListDesignIcon(Ref listView);
