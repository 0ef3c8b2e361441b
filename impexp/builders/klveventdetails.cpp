// The Event Details type: when something happens and how it reminds. The
// calendar code reads these fields by number and type.
#include "klvmodulenums.h"
#include "klvmodules.h"

// The definition and the view have to stay the first two steps, because the table refers to them
// by position as Rec(1) and Rec(2), and each names the other before both exist.
ModuleTable EventDetailsTable() {
  const Ref def = Rec(1), view = Rec(2), personType = Arg(0);
  // The second argument of a control is the number of the field it edits, counted from 1 in the
  // definition below; labels and group boxes have 0. A combo box's height includes its open list,
  // so its y lies far below its label: the first frequency box reaches 137 + 100 = 237, next to a
  // label ending at 217 + 15 = 232. To lengthen a list, lower y by the same amount.
  std::vector<ControlSpec> controls{
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, 103, 296, 90, 15, "Date:")
          .named("Date")
          .withAdd2(INIT_CONTROL_TO_PARENT_OR_SYSTEM),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 260, 296, 80, 15, "Time:")
          .named("Time")
          .withAdd2(INIT_CONTROL_BASED_ON_PARENT_VIEW),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 361, 297, 47, 15, "Person:"),
      ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 3, 416, 257, 130, 60)
          .named("Person")
          .withOpt(8)
          .withAdd1(personType)
          .withAdd2(INIT_CONTROL_BASED_ON_PARENT_VIEW),
      ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 47, 167, 499, 100, "Recurs"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 74, 217, 68, 15, "Frequency:"),
      ControlSpec(CONTROL_TYPE_COMBOBOX, 4, 148, 137, 100, 100)
          .withValues({"Never", "Daily", "Weekly", "Monthly", "Yearly"}),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 5, 153, 183, 90, 15, "Starting Date:").named("Starting Date"),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 6, 372, 183, 90, 15, "Ending Date:").named("Ending Date"),
      ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 47, 45, 499, 100, "Remind"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 74, 64, 65, 15, "Frequency:"),
      ControlSpec(CONTROL_TYPE_COMBOBOX, 7, 145, 2, 160, 80)
          .withValues({"Never", "Once", "Every 5 minutes", "Every 15 minutes", "Every 30 minutes", "Every hour",
                       "Every 2 hours", "Every 6 hours", "Every day", "Every week", "Every 2 weeks", "Every month",
                       "Every 6 months"}),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 8, 457, 64, 60, 15, "Advance Warning:").named("Advance Warning"),
  };
  // Fields 4 and 7 are integers although their combo boxes offer words, so the record keeps a
  // number and not the text. Since other code reads the fields by number, a new field belongs at
  // the end of the list. The two icons pass their target in different places: viewItemFunction
  // takes the definition second, designViewFunction takes the view fifth.
  return {"Event Details",
          {},
          {
              {DefSpec{"Event Details", view, "schedule.ico", makeDataStringUsingEventDetailsOnlyFunction,
                       {{FIELD_TYPE_DATE, "Date"},
                        {FIELD_TYPE_TIME, "Time"},
                        {FIELD_TYPE_INT, "Person"},
                        {FIELD_TYPE_INT, "Frequency"},
                        {FIELD_TYPE_DATE, "Starting Date"},
                        {FIELD_TYPE_DATE, "Ending Date"},
                        {FIELD_TYPE_INT, "Warning Frequency"},
                        {FIELD_TYPE_STRING, "Advance Warning"}}}},
              {ViewSpec{"Event Details", 593, 364, def, std::move(controls)}},
              // The calendar walks the events through this quick list.
              {IndexSpec{"Event", def, 1, {}}},
              {IconSpec{newItemSubItemsFolderNum, "Event Details", "", 1, 0, {viewItemFunction, def, 0, 0, 0, 0, 0, 0}}},
              {IconSpec{designSubItemsFolderNum, "Event Details", "schedule.ico", 0, 0,
                        {designViewFunction, 0, 0, 0, view, 0, 0, 0}}},
          }};
}

// personType is the first element of the argument list, which makes it the Arg(0) that the Person
// combo box uses.
int BuildEventDetails(RexxGlobals* g, int32_t personType) { return BuildModule(g, EventDetailsTable(), {personType}); }
