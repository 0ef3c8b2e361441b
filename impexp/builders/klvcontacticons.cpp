// The contacts module's icons in the built-in folders.
#include "klvcontacts.h"
#include "klvmodulenums.h"

namespace contacts {

// Builds one list of icon descriptions and turns each into a step, in the same order. An icon has
// a folder, a text, a picture that may be empty and a function spec for what it opens; small
// lambdas fill the specs for designing a view, designing a report and showing a print window. The
// list grows in four parts, fixed entries, report sheets, print windows and closing entries: 13 +
// 17 + 8 + 9 = 47 steps.
std::vector<Step> ContactIcons() {
  const Ref T = Rec(individualDef), B = Rec(businessDef), contents = Rec(contentsDef);
  const FnSpec showContents{showDialogFunction, contents, 0, 0, 0, 0, 0, 0};
  // The function spec is positional: designing a view puts the view's number in the fifth slot,
  // while designReport below puts the report's in the fourth.
  auto design = [](int view) { return FnSpec{designViewFunction, 0, 0, 0, Rec(view), 0, 0, 0}; };
  auto designReport = [](int report) { return FnSpec{designReportFunction, 0, 0, Rec(report), 0, 0, 0, 0}; };
  // Slot two is the window's definition, slot seven the report it is given and slot eight the item
  // type to print.
  auto printWindow = [](int def, int report, Ref printed) {
    return FnSpec{showPrintWindowFunction, Rec(def), 0, 0, 0, 0, Rec(report), printed};
  };
  std::vector<IconSpec> icons{
      {mainFolderNum, "Fernwick", "contacts.ico", 0, 0, showContents},
      {newItemFolderNum, "Individual", "", 1, 0, {viewItemFunction, T, 0, 0, 0, 0, 0, 0}},
      {newItemFolderNum, "Business", "", 1, 0, {viewItemFunction, B, 0, 0, 0, 0, 0, 0}},
      {newItemSubItemsFolderNum, "Code Type", "", 1, 0, {viewItemFunction, Rec(codeTypeDef), 0, 0, 0, 0, 0, 0}},
      {designFolderNum, "Individual", "individ.ico", 0, 0, design(individualView)},
      {designFolderNum, "Business", "business.ico", 0, 0, design(businessView)},
      {designSearchWindowsFolderNum, "Contacts Table Of Contents", "contacts.ico", 0, 0, design(contentsView)},
      {designSubItemsFolderNum, "Code Type", "", 0, 0, design(codeTypeView)},
      {designSubItemsFolderNum, "Address", "", 0, 0, design(addressView)},
      {designSubItemsFolderNum, "Phone", "", 0, 0, design(phoneView)},
      {designSubItemsFolderNum, "Codes", "", 0, 0, design(codeView)},
      {designReportsFolderNum, "Individual Listing Report", "report.ico", 0, 0, designReport(individualListingReport)},
      {designReportsFolderNum, "Business Listing Report", "report.ico", 0, 0, designReport(businessListingReport)},
  };
  // The label sheets by stock number; the icons of 5920 and 5662 change
  // places, and 5932's drops "Clear".
  const std::pair<const char*, int> sheets[] = {
      {"Standard Envelope Report", 0},
      {"Shipping Label Report", 1},
      {"Avery 4144 Address Label Report", 2},
      {"Avery 5160 Address Label Report", 3},
      {"Avery 5161 Address Label Report", 4},
      {"Avery 5162 Address Label Report", 5},
      {"Avery 5260 Address Label Report", 6},
      {"Avery 5261 Address Label Report", 7},
      {"Avery 5262 Address Label Report", 8},
      {"Avery 5920 Address Label Report", 10},
      {"Avery 5662 Clear Address Label Report", 9},
      {"Avery 5922 Address Label Report", 11},
      {"Avery 5932 Address Label Report", 12},
      {"Avery 5960 Address Label Report", 13},
      {"Avery 5961 Address Label Report", 14},
      {"Avery 5962 Address Label Report", 15},
      {"Dennison Label 37-100 Report", 16},
  };
  // k is an offset from standardEnvelopeReport, so the report numbers must run without gaps: Avery
  // 5160 has 3 and opens standardEnvelopeReport + 3. The icons follow the array's order, not the
  // offsets, so a row can move as long as it keeps its own number.
  for (const auto& [text, k] : sheets)
    icons.push_back({designReportsFolderNum, text, "report.ico", 0, 0, designReport(standardEnvelopeReport + k)});
  const struct { const char* text; const char* file; int view; } printWindows[] = {
      {"Individual Listing Print Window", "individ.ico", individualListingView},
      {"Business Listing Print Window", "business.ico", businessListingView},
      {"Envelope Print Window", "individ.ico", printEnvelopeView},
      {"Multiple Envelopes for Individuals Print Window", "individ.ico", printEnvelopesView},
      {"Label Print Window", "individ.ico", printLabelView},
      {"Multiple Labels for Individuals Print Window", "individ.ico", printLabelsView},
      {"Multiple Envelopes for Businesses Print Window", "business.ico", businessEnvelopesView},
      {"Multiple Labels for Businesses Print Window", "business.ico", businessLabelsView},
  };
  // These icons open the windows for design; the reports folder icons in rest show them for
  // printing, and there the single Envelope and Label windows have no entry.
  for (const auto& w : printWindows)
    icons.push_back({designPrintWindowsFolderNum, w.text, w.file, 0, 0, design(w.view)});
  // Envelopes for individuals and for businesses start from the same standardEnvelopeReport, and
  // labels from the same shippingLabelReport; the window definition and the item type tell them
  // apart. The two data folder icons open a folder as an item of FOLDER_ITEM_TYPE.
  const IconSpec rest[] = {
      {reportsFolderNum, "Individual Listing Report", "report.ico", 0, 0,
       printWindow(individualListingDef, individualListingReport, T)},
      {reportsFolderNum, "Business Listing Report", "report.ico", 0, 0,
       printWindow(businessListingDef, businessListingReport, B)},
      {reportsFolderNum, "Envelopes for Individuals Report", "report.ico", 0, 0,
       printWindow(printEnvelopesDef, standardEnvelopeReport, T)},
      {reportsFolderNum, "Labels for Individuals Report", "report.ico", 0, 0,
       printWindow(printLabelsDef, shippingLabelReport, T)},
      {reportsFolderNum, "Envelopes for Businesses Report", "report.ico", 0, 0,
       printWindow(businessEnvelopesDef, standardEnvelopeReport, B)},
      {reportsFolderNum, "Labels for Businesses Report", "report.ico", 0, 0,
       printWindow(businessLabelsDef, shippingLabelReport, B)},
      {dataFolderNum, "Individuals", "individ.ico", 0, 0,
       {viewItemFunction, FOLDER_ITEM_TYPE, 0, Rec(individualFolder), 0, 0, 0, 0}},
      {dataFolderNum, "Businesses", "business.ico", 0, 0,
       {viewItemFunction, FOLDER_ITEM_TYPE, 0, Rec(businessFolder), 0, 0, 0, 0}},
      {jumpListFolderNum, "Fernwick", "contacts.ico", 0, 0, showContents},
  };
  icons.insert(icons.end(), std::begin(rest), std::end(rest));

  std::vector<Step> steps;
  // Each icon is moved into its step, which leaves the icons list spent; nothing may read it after
  // this loop.
  for (IconSpec& icon : icons) steps.push_back({std::move(icon)});
  return steps;
}

}  // namespace contacts
