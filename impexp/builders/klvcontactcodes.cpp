// Code types classify contacts; a code is a sub-record naming one code type.
#include "klvcontacts.h"
#include "klvmodulenums.h"

namespace contacts {

// Describes two small record types that work as a pair: a lookup type with its own window and
// index, and a sub-record whose first field holds the record number of one lookup entry. The combo
// box in the second window lists the first type, so the codeTypeDef reference ties both functions
// together.
std::vector<Step> CodeTypeSteps() {
  const Ref def = Rec(codeTypeDef);
  // Controls bind by field number, not by label: field 2 is Description in the definition but
  // appears as Note: in the window.
  return {
      {DefSpec{"Code Type", Rec(codeTypeView), "", 0,
               {{FIELD_TYPE_STRING, "Code", iconTextFieldId}, {FIELD_TYPE_STRING, "Description"}}}},
      {ViewSpec{"Code Type", 400, 110, def,
                {ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, 50, 50, 100, 15, "Code:")
                     .withFieldType(FIELD_TYPE_STRING)
                     .withFieldSpecial(iconTextFieldId),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 50, 20, 240, 15, "Note:").withFieldType(FIELD_TYPE_STRING),
                 // Bound to the record's flags: set while the code type is not inactive.
                 ControlSpec(CONTROL_TYPE_CHECKBOX, RECFLAGS_FIELDNUM, 170, 80, 100, 15, "Active")
                     .withOpt(CONTROL_OPTIONS_NEGATE)
                     .withAdd1(RECFLAG_INACTIVE)}}},
      {IndexSpec{"CodeType", def, 1, {}}},
  };
}

std::vector<Step> CodeSteps() {
  // No index or folder follows: codes are reached as sub-records, through the array field of
  // individuals and businesses.
  return {
      {DefSpec{"Code", Rec(codeView), "", 0,
               {{FIELD_TYPE_RECNUM, "Code"}, {FIELD_TYPE_STRING, "Note", iconTextFieldId}}}},
      {ViewSpec{"Code", 350, 150, Rec(codeDef),
                {ControlSpec(CONTROL_TYPE_TEXT, 0, 30, 78, 40, 15, "Code:"),
                 ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 70, 10, 200, 85)
                     .withAdd1(Rec(codeTypeDef))
                     .withFieldType(FIELD_TYPE_RECNUM),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 70, 35, 240, 15, "Note:")
                     .withFieldType(FIELD_TYPE_STRING)
                     .withFieldSpecial(iconTextFieldId)}}},
  };
}

}  // namespace contacts
