// An existing Action type put on the calendar: the list of an action's event
// details, the Action view rebuilt with its calendar controls, and the list's
// design icon.
#include "klvactionviews.h"
#include "klvcalnums.h"
#include "klvmodules.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"

namespace {
// The looked-up types, in look-up order.
const Ref actionTypes = Found(0), action = Found(1), individualType = Found(2), businessType = Found(3),
          eventDetailsType = Found(4);
}  // namespace

ModuleTable ActionEventDetailsTable(bool eventDetails) {
  ModuleTable t{"Action Event Details", {"Action Type", "Action", "Individual", "Business", "Event Details"}, {}};
  const Ref eventList = eventDetails ? Rec(1) : Ref(0);
  if (eventDetails) t.steps.push_back({EventDetailsListView("Action Event Details List", action, eventDetailsType)});
  t.steps.push_back(
      {ActionView({action, actionTypes, Arg(0), individualType, businessType, eventDetailsType, eventList}, eventDetails)});
  if (eventDetails)
    t.steps.push_back({IconSpec{designSubItemsFolderNum, "Action Event Details List", "todo.ico", 0, 0,
                                {designViewFunction, 0, 0, 0, eventList, 0, 0, 0}}});
  return t;
}

int BuildActionEventDetails(RexxGlobals* g, int32_t personType) {
  const auto n = static_cast<int32_t>(NumRecs(g, ""));
  std::vector<int32_t> found;
  for (const char* name : {"Action Type", "Action", "Individual", "Business", "Event Details"})
    found.push_back(static_cast<int32_t>(FindRecNum(g, name, 1, 3)));
  const int32_t a = found[1];
  if (!a) return RC_OK;
  // The Action view is expected right after its definition; any other record
  // there must not be written over.
  if (!IsNamedViewOf(a + 1, a, "Action")) {
    KLVMsg::userMsg("The view \"Action\" of the Action item type was not found.  The actions will not be given their "
                    "calendar controls.",
                    KLVStyle::notice, nullptr);
    return RC_OK;
  }
  const bool eventDetails = found[4] != 0;
  ModuleRun run(g);
  run.args = {personType};
  run.found = found;
  if (eventDetails) {
    run.numbers.push_back(n + 1);
    run.places.push_back(ModuleRun::New);
  }
  run.numbers.push_back(a + 1);
  run.places.push_back(ModuleRun::Over);
  return PlayModule(ActionEventDetailsTable(eventDetails), run);
}
