// The print windows of individuals and businesses: an item definition whose
// unnamed integer fields hold the window's choices, and its view. Reports are
// chosen in the envelope and label lists, the printer in the output-device
// list; the multiple windows and the listings search like the listing window.
#include "klvcontacts.h"
#include "klvmodulenums.h"
#include "klvstdmodule.h"

namespace contacts {

namespace {
// Builds the windows in which a user picks what to print and on which device, each as a definition
// followed by its view. Small helpers make single controls, larger ones make the blocks for
// searching, envelopes, labels and listings, and the two public functions combine them. The
// envelope and label blocks number their fields from 1, while search controls bind to no window
// field, so a search block can be joined to either without renumbering.
ControlSpec Text(int x, int y, int w, int h, const char* text) {
  return ControlSpec(CONTROL_TYPE_TEXT, 0, x, y, w, h, text);
}
// The control itself has field number 0: field is the one searched in the records of type, such as
// 5 for an individual's last name, not a field of the window.
ControlSpec Search(int x, int y, int w, const char* heading, Ref type, int field) {
  return ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, x, y, w, 15, heading)
      .withAdd1(FIELD_TYPE_STRING)
      .withFn(SearchFn(type, StartsWith, field));
}
ControlSpec AdvancedSearch(int y) {
  return ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 461, y, 126, 26, "Ad~vanced Search")
      .withOpt(DONT_RESET_FOCUS)
      .withSpecial(advancedSearch)
      .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0});
}
ControlSpec JobProperties(int x, int y, int w, int h) {
  return ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, x, y, w, h, "Job Properties")
      .withFn({setJobPropertiesFunction, 0, 0, 0, 0, 0, 0, 0});
}
// The box names what may be printed by type and field and is not bound to a field of the window,
// whose single integer holds the output device. Actions passes field 0, naming the type without
// one of its fields.
ControlSpec PrintBox(int x, int y, int w, const char* text, Ref type, int field) {
  return ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, x, y, w, 15, text)
      .withFieldType(FIELD_TYPE_INT)
      .withPrintBox({type, field, 0, 0});
}
// The count must equal the highest field number the window uses: 2 for envelopes (report, device),
// 4 for labels (report, across, down, device) and 1 for listings (device). The parentheses ask for
// count copies of one unnamed field.
std::vector<FieldSpec> IntFields(int count) { return std::vector<FieldSpec>(count, {FIELD_TYPE_INT, ""}); }

// "Output Device:" with its list and "Job Properties"; y: the text's YPos.
std::vector<ControlSpec> OutputDeviceControls(int field, int y) {
  // Everything hangs from y, measured upward: with y 62 the list starts at 10 and reaches 80,
  // close to the top of its text at 78, and the button spans 55 to 86.
  return {Text(30, y, 92, 16, "Output Device:"),
          ControlSpec(CONTROL_TYPE_COMBOBOX, field, 139, y - 52, 161, 70)
              .withOpt(IS_PRINTER_COMBOBOX)
              .withSpecial(outputDevice),
          JobProperties(315, y - 7, 103, 31)};
}

// The search part of the individuals' multiple windows and listing.
std::vector<ControlSpec> IndividualSearchControls() {
  const Ref T = Rec(individualDef);
  return {ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 10, 250, 591, 96, "Search For"),
          ControlSpec(CONTROL_TYPE_BITMAP, 0, 20, 283, 32, 32, "individ.ico"),
          Search(173, 302, 234, "Last Name:", T, 5),
          Search(500, 302, 77, "First Name:", T, 3),
          Search(173, 267, 90, "Id:", T, 1),
          AdvancedSearch(262)};
}

// The businesses' windows place the group box and the bitmap apart.
std::vector<ControlSpec> BusinessSearchControls(int groupX, int groupH, int bitmapX, int bitmapY) {
  const Ref B = Rec(businessDef);
  // The multiple windows pass 10, 70, 20, 291 and the listing 9, 58, 14, 283; the search fields
  // stay in one place in both.
  return {ControlSpec(CONTROL_TYPE_GROUPBOX, 0, groupX, 275, 591, groupH, "Search For"),
          ControlSpec(CONTROL_TYPE_BITMAP, 0, bitmapX, bitmapY, 32, 32, "business.ico"),
          Search(173, 291, 155, "Business Name:", B, 2),
          Search(363, 291, 80, "Id:", B, 1),
          AdvancedSearch(287)};
}

// The envelope type and output device; envelopeW: the report list's width.
std::vector<ControlSpec> EnvelopeControls(int envelopeW) {
  std::vector<ControlSpec> c{Text(36, 155, 98, 15, "Envelope Type:"),
                             ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 139, 86, envelopeW, 87)
                                 .withOpt(IS_ENVELOPE_REPORT_COMBOBOX)
                                 .withSpecial(reportList)};
  for (ControlSpec& o : OutputDeviceControls(2, 62)) c.push_back(std::move(o));
  return c;
}
// The label type, the first label and the output device.
std::vector<ControlSpec> LabelControls(int labelW) {
  std::vector<ControlSpec> c{
      Text(35, 186, 81, 15, "Label Type:"),
      ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 119, 117, labelW, 87).withOpt(IS_LABEL_REPORT_COMBOBOX).withSpecial(reportList),
      Text(31, 148, 137, 15, "Label To Start With:"),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 2, 139, 126, 40, 15, "Across:")
          .withSpecial(firstAcross)
          .withFieldType(FIELD_TYPE_INT),
      ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 3, 258, 126, 40, 15, "Down:")
          .withSpecial(firstDown)
          .withFieldType(FIELD_TYPE_INT)};
  // Across and Down take fields 2 and 3, so the device gets 4 here, where the envelope windows
  // give it 2.
  for (ControlSpec& o : OutputDeviceControls(4, 82)) c.push_back(std::move(o));
  return c;
}
// A listing window: its search part, the parts it may print and the output
// device.
std::vector<ControlSpec> ListingControls(std::vector<ControlSpec> c, Box group, std::vector<ControlSpec> boxes) {
  c.push_back(ControlSpec(CONTROL_TYPE_GROUPBOX, 0, group.x, group.y, group.w, group.h, "Optional Fields To Print"));
  c.insert(c.end(), boxes.begin(), boxes.end());
  // These controls differ from OutputDeviceControls in position and size, and the list has an
  // integer field type, so a change to one set does not reach the other.
  c.push_back(Text(44, 68, 91, 15, "Output Device:"));
  c.push_back(ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 146, 16, 159, 68)
                  .withOpt(IS_PRINTER_COMBOBOX)
                  .withSpecial(outputDevice)
                  .withFieldType(FIELD_TYPE_INT));
  c.push_back(JobProperties(327, 62, 125, 25));
  return c;
}
// No positions are adjusted, so the parts must not overlap: the label controls reach up to 117 +
// 87 = 204, while the search boxes start at 250 for individuals and 275 for businesses.
std::vector<ControlSpec> Joined(std::vector<ControlSpec> a, const std::vector<ControlSpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
}  // namespace

std::vector<Step> IndividualPrintSteps() {
  const Ref T = Rec(individualDef);
  // Twelve boxes stand in four columns and three rows. Fields 2 to 6, the parts of the name, have
  // no box, so the user gets no choice about them.
  std::vector<ControlSpec> listing = ListingControls(
      IndividualSearchControls(), {35, 124, 537, 110},
      {PrintBox(60, 189, 39, "Id", T, 1), PrintBox(60, 162, 95, "Description", T, 11),
       PrintBox(60, 136, 115, "Informal Name", T, 7), PrintBox(185, 189, 116, "Business Name", T, 8),
       PrintBox(185, 162, 109, "Department", T, 9), PrintBox(185, 136, 102, "Job Title", T, 10),
       PrintBox(330, 189, 85, "Addresses", T, 12), PrintBox(330, 162, 92, "Phones", T, 13),
       PrintBox(330, 136, 92, "Codes", T, 14), PrintBox(465, 189, 60, "Notes", T, 15),
       PrintBox(465, 162, 70, "Actions", ActionType, 0), PrintBox(465, 136, 97, "Action Notes", ActionType, 8)});

  // Only the multiple windows and the listing carry the search part; the single envelope and label
  // windows hold just the report and device blocks, and so need less height, 203 and 234 instead
  // of 350.
  return {
      {DefSpec{"Print Envelope", Rec(printEnvelopeView), "", 0, IntFields(2)}},
      {ViewSpec{"Print Envelope", 440, 203, Rec(printEnvelopeDef), EnvelopeControls(161)}},
      {DefSpec{"Print Multiple Envelopes For Individuals", Rec(printEnvelopesView), "", 0, IntFields(2)}},
      {ViewSpec{"Print Multiple Envelopes", 620, 350, Rec(printEnvelopesDef),
                Joined(IndividualSearchControls(), EnvelopeControls(214))}},
      {DefSpec{"Print Label", Rec(printLabelView), "", 0, IntFields(4)}},
      {ViewSpec{"Print Label", 440, 234, Rec(printLabelDef), LabelControls(234)}},
      {DefSpec{"Print Multiple Labels for Individuals", Rec(printLabelsView), "", 0, IntFields(4)}},
      {ViewSpec{"Print Multiple Labels for Individuals", 620, 350, Rec(printLabelsDef),
                Joined(IndividualSearchControls(), LabelControls(251))}},
      {DefSpec{"Individual Listing", Rec(individualListingView), "", 0, IntFields(1)}},
      {ViewSpec{"Individual Listing", 620, 355, Rec(individualListingDef), std::move(listing)}},
  };
}

std::vector<Step> BusinessPrintSteps() {
  const Ref B = Rec(businessDef);
  // Field numbers are the business's own: Notes is 7 here but 15 for individuals. Field 2, the
  // business name, has no box.
  std::vector<ControlSpec> listing = ListingControls(
      BusinessSearchControls(9, 58, 14, 283), {40, 149, 520, 110},
      {PrintBox(60, 214, 39, "Id", B, 1), PrintBox(60, 187, 95, "Description", B, 3),
       PrintBox(180, 214, 85, "Addresses", B, 4), PrintBox(180, 187, 70, "Phones", B, 5),
       PrintBox(330, 214, 70, "Codes", B, 6), PrintBox(330, 187, 70, "Notes", B, 7),
       PrintBox(460, 214, 70, "Actions", ActionType, 0), PrintBox(460, 187, 97, "Action Notes", ActionType, 8)});

  return {
      {DefSpec{"Print Multiple Envelopes For Businesses", Rec(businessEnvelopesView), "", 0, IntFields(2)}},
      {ViewSpec{"Print Multiple Envelopes for Businesses", 620, 355, Rec(businessEnvelopesDef),
                Joined(BusinessSearchControls(10, 70, 20, 291), EnvelopeControls(214))}},
      {DefSpec{"Print Multiple Labels for Business", Rec(businessLabelsView), "", 0, IntFields(4)}},
      {ViewSpec{"Print Multiple Labels for Businesses", 620, 355, Rec(businessLabelsDef),
                Joined(BusinessSearchControls(10, 70, 20, 291), LabelControls(251))}},
      {DefSpec{"Business Listing", Rec(businessListingView), "", 0, IntFields(1)}},
      {ViewSpec{"Business Listing", 620, 355, Rec(businessListingDef), std::move(listing)}},
  };
}

}  // namespace contacts
