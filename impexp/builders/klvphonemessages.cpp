// The Phone Messages module: messages for a person, with the caller and the
// company chosen from two lookup types of their own, and eight marks.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// Number 4 is missing because the first lookup type, Company, takes more than its definition: it
// fills 3 and 4, and Individual starts at 5. The values must follow the order of the steps and of
// the two AddLookupType calls in PhoneMessagesTable.
enum : int { messageDefRec = 1, messageViewRec = 2, companyDefRec = 3, individualDefRec = 5 };

// The marks share one left edge and height, so a caller gives just the field, the vertical place,
// the width and the text.
ControlSpec Mark(int field, int y, int w, const char* text) {
  return ControlSpec(CONTROL_TYPE_CHECKBOX, field, 405, y, w, 15, text);
}

// Name and heading may differ: field 1 has the name "To" but the heading "For:". The default
// option leaves an unset field out of the print; the message text passes the multi-line one
// instead.
ControlSpec Shown(int field, int x, int y, int w, const char* name, const char* heading,
                  int opt = DONT_PRINT_IF_NOT_SET) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, name).withOpt(opt).withText2(heading);
}
}  // namespace

// The Person type is not a record of this table. Arg(0) stands for it until
// BuildPhoneMessagesModule supplies the number, so the table can be made without knowing it.
ModuleTable PhoneMessagesTable() {
  const Ref T = Rec(messageDefRec), personType = Arg(0);
  ModuleTable table{"Phone Messages", {}, {}};
  // The position in this list is the field number used by the view, the search, the columns and
  // the report, so a field inserted in the middle shifts them. Four fields hold record numbers: To
  // (1) and Message Taker (8) point to a Person, From (2) to an Individual, and Company (3) to a
  // Company. The marks are the integer fields 9 to 16.
  table.steps.push_back({DefSpec{"Phone Message", Rec(messageViewRec), "phoneMsg.ico",
                                 makeDataStringFromFirstFourFieldsFunction,
                                 {{FIELD_TYPE_RECNUM, "To"},
                                  {FIELD_TYPE_RECNUM, "From"},
                                  {FIELD_TYPE_RECNUM, "Company"},
                                  {FIELD_TYPE_STRING, "Phone Number", iconTextFieldId},
                                  {FIELD_TYPE_STRING, "Message"},
                                  {FIELD_TYPE_DATE, "Date"},
                                  {FIELD_TYPE_TIME, "Time"},
                                  {FIELD_TYPE_RECNUM, "Message Taker"},
                                  {FIELD_TYPE_INT, "Call Back"},
                                  {FIELD_TYPE_INT, "Returned Your Call"},
                                  {FIELD_TYPE_INT, "Schedule Meeting"},
                                  {FIELD_TYPE_INT, "Will Call Again"},
                                  {FIELD_TYPE_INT, "Urgent"},
                                  {FIELD_TYPE_INT, "Read Message"},
                                  {FIELD_TYPE_INT, "Returned Call"},
                                  {FIELD_TYPE_INT, "Completed Action"}}}});
  // Rec(3) and Rec(5) are named here before their steps are added; that works because a Rec is a
  // place in the table and not yet a record number. Vertical positions count from the bottom, and
  // a combobox's height takes in its drop-down list: the "To" box reaches 210 + 100 = 310, level
  // with its heading at 293 + 15 = 308. Marks 9 to 13 lie within the "Message" group box, 14 to 16
  // within "Action".
  table.steps.push_back(
      {ViewSpec{"Phone Message", 620, 350, T,
                {ControlSpec(CONTROL_TYPE_TEXT, 0, 33, 293, 19, 15, "To:"),
                 ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 1, 64, 210, 140, 100).withAdd1(personType),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 18, 249, 36, 15, "From:"),
                 ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 2, 64, 186, 225, 79).withAdd1(Rec(individualDefRec)),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 4, 201, 59, 15, "Company:"),
                 ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 3, 64, 139, 310, 83, "CompanyName")
                     .withAdd1(Rec(companyDefRec)),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 4, 69, 165, 150, 15, "Phone:").withSpecial(phoneDialControlId),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 4, 129, 58, 15, "Message:"),
                 ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 5, 65, 67, 310, 76).withOpt(ALLOW_WORDWRAP),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 6, 69, 25, 84, 15, "Date:").withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE),
                 ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 7, 247, 25, 72, 15, "Time:").withAdd2(INIT_CONTROL_TO_SYSTEM_VALUE),
                 ControlSpec(CONTROL_TYPE_TEXT, 0, 338, 26, 100, 15, "Message Taker:"),
                 ControlSpec(CONTROL_TYPE_DEFINEABLE_COMBOBOX, 8, 445, 2, 140, 44, "MessageTaker").withAdd1(personType),
                 ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 395, 195, 155, 129, "Message"),
                 Mark(9, 291, 79, "Call Back"),
                 Mark(10, 270, 132, "Returned Your Call"),
                 Mark(11, 251, 127, "Schedule Meeting"),
                 Mark(12, 231, 122, "Will Call Again"),
                 Mark(13, 210, 63, "Urgent"),
                 ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 395, 97, 155, 85, "Action"),
                 Mark(14, 150, 107, "Read Message"),
                 Mark(15, 130, 101, "Returned Call"),
                 Mark(16, 111, 130, "Completed Action"),
                 ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 250, 162, 100, 20, "Dial ~Phone")
                     .withFn({autoDialerFunction, 0, 0, 0, 0, 0, 0, 0})}}});
  // Company has to come before Individual: the "From" and "Company" boxes of the view find their
  // types through the numbers 3 and 5, and swapped calls would make each box offer the other's
  // records.
  AddLookupType(table, {"Phone Company", "Company", "Company:", 410, 85, {85, 39, 304, 15}});
  AddLookupType(table, {"Phone Individual", "Individual", "Name:", 410, 85, {85, 39, 304, 15}});

  // The search starts from field 1, the person the message is for, which is also the index key.
  // Its box offers Person records, so it compares for equality, not for a beginning as a text
  // search does. The second condition looks at field 16. The columns are the first four fields, as
  // in the data string. No display field names a mark, 9 to 16, and there are no print boxes to
  // choose optional fields.
  StandardValues v{
      .title = "Phone Messages",
      .typeName = "Phone Message",
      .mainType = T,
      .mainView = Rec(messageViewRec),
      .contentsName = "Phone Messages Table of Contents",
      .contentsIconText = "Phone Messages Table Of Contents",
      .listingName = "Phone Message Listing",
      .reportName = "Phone Message Listing",
      .reportTitle = "Phone Message Listing Report",
      .printIconText = "Phone Messages Print Window",
      .bitmap = "phonemsg.ico",
      .iconFile = "phonemsg.ico",
      .iconNum = PhoneMsgIconNum,
      .indexName = "PhMsgTo",
      .indexKey = 1,
      // "Incomplete Only": checked, "Completed Action" must be 0 (the box is
      // negated, counts only while checked and searches when changed).
      .search = {ControlSpec(CONTROL_TYPE_TEXT, 0, 116, 291, 20, 16, "To:"),
                 ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 140, 248, 140, 62)
                     .withOpt(1)
                     .withAdd1(personType)
                     .withFn(SearchFn(T, Equal, 1)),
                 ControlSpec(CONTROL_TYPE_SEARCH_CHECKBOX, 0, 305, 291, 125, 15, "Incomplete Only")
                     .withOpt(2)
                     .withAdd1(1)
                     .withAdd2(3)
                     .withFn(SearchFn(T, Equal, 16))},
      .columns = {{1, "To"}, {2, "From"}, {3, "Company"}, {4, "Phone"}},
      .printBoxes = {},
      .bodyY = 160,
      .displayFields = {Shown(1, 65, 300, 300, "To", "For:"), Shown(2, 65, 275, 150, "From", "From:"),
                        Shown(3, 300, 275, 200, "Company", "Company:"),
                        Shown(4, 65, 250, 46, "Phone Number", "Phone:"), Shown(6, 65, 225, 65, "Date", "Date:"),
                        Shown(7, 225, 225, 65, "Time", "Time:"), Shown(8, 360, 225, 120, "Messge Taker", "Taken By:"),
                        Shown(5, 65, 200, 400, "Message", "Message:",
                              IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)},
      .bodyHeight = 190,
      .reportIconText = "Phone Messages Listing Report",
  };
  // Must follow the lookup types as well as the message steps, since the numbers 3 and 5 count on
  // nothing standing in between.
  AddStandardRecords(table, v);
  return table;
}

// The list's first value becomes Arg(0), which fills the "To" and "Message Taker" boxes and the
// search box. It must be the record number of the Person definition.
int BuildPhoneMessagesModule(RexxGlobals* g, int32_t personType) {
  return BuildModule(g, PhoneMessagesTable(), {personType});
}
