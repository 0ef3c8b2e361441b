// The contacts module's reports: the two listings, and the envelope and label
// sheets over the Address type, so that a contact prints its default address.
#include "klvcontacts.h"
#include "klvmodulenums.h"
#include "klvstdmodule.h"

namespace contacts {

namespace {
// The array argument lands in add1. For the sub-list bands it is the number of the listed record's
// field that holds the entries, and other bands leave it 0. The title is the one argument that
// says which kind of band this is, so "Report Body" or "SubList" is not free text.
ControlSpec Section(int x, int y, int w, int h, const char* title, int options = 0, Ref array = 0) {
  return ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, x, y, w, h, title).withOpt(options).withAdd1(array);
}
// A line is bound to a numbered field or, with field 0, to a special id such as phoneDisplay or
// pageNumber. The heading goes into the second text, so the first text is not what labels the
// value.
ControlSpec Shown(int field, int x, int y, int w, const char* text, int options = 0, const char* heading = "",
                  int special = 0) {
  return ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, field, x, y, w, 15, text)
      .withOpt(options)
      .withText2(heading)
      .withSpecial(special);
}
// The sub-list of the linked actions: one band per action.
ControlSpec ActionsSubList() {
  // The actions are not held in a field of the contact, so this band passes no array and names the
  // item type instead. ActionType is Arg(0), known only when the module is built.
  ControlSpec band = Section(20, 105, 700, 50, "SubList", 1);
  band.recType = ActionType;
  return band;
}

struct Listing {
  const char* name;
  const char* title;
  Ref recordType;
  ControlSpec nameLine;
  std::vector<ControlSpec> details;   // after the id line
  // The phone line is fixed at y 273 and the address band covers 210 to 250, so phonesY has to
  // stay between 250 and 270. At 270 the 40 high band just touches the report body, which starts
  // at 310.
  int phonesY, phonesField, addressesField, codesField;
  const char* codesHeading;
  // The continuation band starts at y 65 and the actions band at 105, so 40 is the largest height
  // that does not overlap. The note line at 70 needs at least 20.
  int continuationH, noteField;
};

// Builds the list in three runs: the header and the body's fixed lines, the caller's detail lines,
// then the sub-lists, note and page header. Both listings share this shape and differ in the
// values of Listing.
Step ListingReport(const Listing& l) {
  std::vector<ControlSpec> c{
      Section(100, 470, 500, 120, "Report Header"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 200, 510, 380, 50, l.title).withFont("Times New Roman Bold Italic", 24),
      Section(15, 310, 600, 150, "Report Body", 1),
      l.nameLine,
      Shown(1, 433, 420, 46, "Id", DONT_PRINT_IF_NOT_SET, "Id:"),
  };
  // The details go in here so that they still follow the "Report Body" section that encloses them
  // and come before the first sub-list.
  c.insert(c.end(), l.details.begin(), l.details.end());
  const ControlSpec rest[] = {
      Section(20, l.phonesY, 500, 40, "SubList", 1, l.phonesField),
      Shown(0, 95, 273, 300, "Phone", 0, "Phone -", phoneDisplay),
      Section(20, 210, 500, 40, "SubList", 1, l.addressesField),
      Shown(0, 95, 223, 300, "Address", 0, "Address -", addressDisplay),
      Section(20, 160, 500, 40, "SubList", 1, l.codesField),
      Shown(1, 95, 173, 300, "Code", 0, l.codesHeading),
      ActionsSubList(),
      Shown(3, 95, 128, 64, "Date", 0, "Action:"),
      Shown(1, 250, 128, 175, "Action"),
      Shown(7, 450, 128, 235, "Summary"),
      Shown(8, 136, 110, 400, "Note", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET),
      Section(20, 65, 500, l.continuationH, "Report Body - Continuation", 1),
      Shown(l.noteField, 95, 70, 300, "Notes", IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET, "Notes:"),
      Section(20, 5, 760, 57, "Page Header"),
      Shown(0, 637, 25, 56, "Page#", 0, "Page #", pageNumber),
  };
  c.insert(c.end(), std::begin(rest), std::end(rest));
  // A report belongs to no window definition, so that slot is 0 and the record type it prints is
  // the last value.
  return {ViewSpec{l.name, 800, 610, 0, std::move(c), true, l.recordType}};
}

// One address block per record; a grid when across or down is above 1.
struct AddressReport {
  const char* name;
  int width, height;
  Box body;
  int across, down;
  // Uses the same coordinates as body, not an offset into it. The 3 by 10 sheets have a body
  // spanning x 18 to 276 and a block spanning 21 to 255.
  Box block;
};

Step AddressReportStep(const AddressReport& r, bool pageHeader) {
  std::vector<ControlSpec> c;
  if (pageHeader) c.push_back(Section(15, 343, 384, 48, "Page Header"));
  // In this band add1 and add2 carry the columns and rows, where a sub-list band would carry its
  // field number in add1. The envelope passes 0 for both.
  c.push_back(Section(r.body.x, r.body.y, r.body.w, r.body.h, "Report Body").withAdd1(r.across).withAdd2(r.down));
  c.push_back(ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 0, r.block.x, r.block.y, r.block.w, r.block.h, "Address Text")
                  .withSpecial(addressTextBlock)
                  .withFont("Times New Roman", 12));
  return {ViewSpec{r.name, r.width, r.height, 0, std::move(c), true, Rec(addressDef)}};
}
}  // namespace

// The numbers at the end follow the order of Listing: phones at y 260 from field 13, addresses
// from field 12, codes from field 14, a continuation 35 high and the notes from field 15. The name
// comes from a special id, not from a single field.
Step IndividualListingReport() {
  return ListingReport(
      {"Individual Listing", "Individual Listing Report", Rec(individualDef),
       Shown(0, 65, 420, 361, "Name", 0, "", individualName).withFont("Times New Roman Bold", 10),
       {Shown(8, 65, 395, 65, "Business Name", DONT_PRINT_IF_NOT_SET, "Business Name:"),
        Shown(9, 65, 370, 103, "Department", DONT_PRINT_IF_NOT_SET, "Department:"),
        Shown(10, 65, 345, 140, "Job Title", DONT_PRINT_IF_NOT_SET, "Job Title:"),
        Shown(11, 65, 320, 178, "Description", DONT_PRINT_IF_NOT_SET, "Description:")},
       260, 13, 12, 14, "Code:", 35, 15});
}

// The business name is simply field 2. The description keeps its place at y 320, and phonesY can
// be 270 as the band then ends exactly at the body's lower edge.
Step BusinessListingReport() {
  return ListingReport({"Business Listing", "Business Listing Report", Rec(businessDef),
                        Shown(2, 65, 420, 361, "Name").withFont("Times New Roman Bold", 10),
                        {Shown(3, 65, 320, 178, "Description", DONT_PRINT_IF_NOT_SET, "Description:")},
                        270, 5, 4, 6, "Codes:", 40, 7});
}

std::vector<Step> AddressReportSteps() {
  // Four layouts recur under several stock numbers.
  const Box b3x10{18, 64, 258, 94}, a3x10{21, 73, 234, 73};
  const Box b2x10{26, 160, 387, 94}, a2x10{30, 165, 379, 75};
  const Box b2x7{14, 108, 393, 125}, a2x7{18, 115, 383, 69};
  const Box bClear{0, 29, 400, 126}, aClear{5, 43, 359, 62};
  // The row order is the record order: the envelope is record 55, the shipping label 56 and the
  // last row 71, which is lastRecord. A row added or moved shifts the numbers the enum in
  // klvcontacts.h gives out.
  const AddressReport reports[] = {
      {"Standard Envelope", 753, 424, {135, 115, 562, 272}, 0, 0, {425, 144, 247, 62}},
      {"Shipping Label", 518, 415, {13, 23, 388, 314}, 2, 3, {137, 38, 236, 100}},
      {"Avery 4144 Address Label", 549, 277, {14, 54, 245, 94}, 3, 10, {22, 61, 229, 67}},
      {"Avery 5160 Address Laser Label", 709, 371, b3x10, 3, 10, a3x10},
      {"Avery 5161 Address Laser Label", 709, 371, b2x10, 2, 10, a2x10},
      {"Avery 5162 Address Laser Label", 709, 371, b2x7, 2, 7, a2x7},
      {"Avery 5260 Address Laser Label", 709, 371, b3x10, 3, 10, a3x10},
      {"Avery 5261 Address Laser Label", 709, 371, b2x10, 2, 10, a2x10},
      {"Avery 5262 Address Laser Label", 709, 371, b2x7, 2, 7, a2x7},
      {"Avery 5662 Clear Address Laser Label", 583, 226, bClear, 2, 7, aClear},
      {"Avery 5920 Address Laser Label", 709, 371, b3x10, 3, 10, a3x10},
      {"Avery 5922 Address Laser Label", 709, 371, b2x7, 2, 7, a2x7},
      {"Avery 5932 Clear Address Laser Label", 583, 226, bClear, 2, 7, aClear},
      {"Avery 5960 Address Laser Label", 709, 371, b3x10, 3, 10, a3x10},
      {"Avery 5961 Address Laser Label", 709, 371, b2x10, 2, 10, a2x10},
      {"Avery 5962 Address Laser Label", 709, 371, b2x7, 2, 7, a2x7},
      {"Dennison Label 37-100", 549, 265, {7, 48, 262, 93}, 3, 9, {17, 53, 243, 26}},
  };
  std::vector<Step> steps;
  // The size is read before the new step is added, so it equals 1 for the second row alone. The
  // shipping label thus gets the page header, at y 343, just above its body, which ends at 23 +
  // 314 = 337.
  for (const AddressReport& r : reports) steps.push_back(AddressReportStep(r, steps.size() == 1));
  return steps;
}

}  // namespace contacts
