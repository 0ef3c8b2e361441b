// The contacts table of contents: individuals and businesses listed with
// name, business and phone, narrowed while the user types, and the buttons
// that add, browse and find them.
#include "klvcontacts.h"
#include "klvmodulenums.h"

namespace contacts {

// Describes the window from which people and organisations are searched, opened, browsed and
// listed. One local helper builds the search fields and another the picture buttons, and the
// finished controls are moved into the view. The searches pass literal field numbers of the
// individual and business definitions, so the order of those field lists must not change without
// this window.
std::vector<Step> ContentsSteps() {
  const Ref T = Rec(individualDef), B = Rec(businessDef);
  // A search field with a second item type finds records of either type.
  auto search = [&](int x, int y, int w, const char* heading, int special, int field, Ref second, int secondField) {
    // The function spec carries the first type and, near its end, the field for each type. The
    // Business search tests field 8 of an individual or field 2 of a business, and Id tests field
    // 1 in both; Last Name and First pass 0 as the second type and so find individuals only.
    return ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, x, y, w, 15, heading)
        .withOpt(1)
        .withAdd1(FIELD_TYPE_STRING)
        .withSpecial(special)
        .withFn({0, T, StartsWith, second, 0, 0, field, secondField});
  };
  auto picture = [](int y, const char* file, char mnemonic, FnSpec fn) {
    // The heading holds a picture's file name, not text with a ~ mark, so the shortcut letter is
    // passed separately.
    return ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, 6, y, 150, 40, file).withAdd2(mnemonic).withFn(fn);
  };
  // Used by the buttons that open or browse records; the two find buttons pass 0 in that slot.
  const int keepParent = DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER;
  std::vector<ControlSpec> controls{
      ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 10, 290, 595, 63, "Search For"),
      ControlSpec(CONTROL_TYPE_BITMAP, 0, 20, 300, 32, 32, "contacts.ico"),
      search(142, 322, 192, "Last Name:", 0, 5, 0, 0),
      search(142, 299, 192, "Business:", searchContactBusinessName, 8, B, 2),
      search(383, 322, 83, "First:", 0, 3, 0, 0),
      search(383, 299, 83, "Id:", searchContactId, 1, B, 1),
      ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 475, 304, 122, 26, "Ad~vanced Search")
          .withOpt(DONT_RESET_FOCUS_AND_ADD_SEARCH_HANDLER)
          .withSpecial(advancedSearch)
          .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}),
      picture(249, "addind.bmp", 'A', {viewItemFunction, T, newItem, 0, 0, keepParent, 0, 0}),
      picture(207, "browind.bmp", 'B', {browseItemsFunction, T, firstOrNewItem, 0, 0, keepParent, 0, 0}),
      picture(165, "findind.bmp", 'F', {findItemFromTemplateFunction, T, newItem, 0, 0, 0, 0, 0}),
      picture(124, "addbus.bmp", 'A', {viewItemFunction, B, newItem, 0, 0, keepParent, 0, 0}),
      picture(83, "browbus.bmp", 'B', {browseItemsFunction, B, firstOrNewItem, 0, 0, keepParent, 0, 0}),
      picture(42, "findbus.bmp", 'F', {findItemFromTemplateFunction, B, newItem, 0, 0, 0, 0, 0}),
      picture(1, "", 'R', {showReportsFolderFunction, 0, 0, 0, 0, 0, 0, 0})
          .withOpt(DONT_RESET_FOCUS)
          .withAdd1(IDB_ReportsEntry),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 169, 273, 434, 15, "Table of Contents:").withSpecial(loadingInfo),
      ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, 170, 10, 434, 262)
          .withOpt(CONTENTS_LIST_OPTIONS)
          .withAdd1(T)
          .withSpecial(contentsListControlId)
          .withColumns({{0, "Name", individualDataString},
                        {0, "Business", businessNameDataString},
                        {0, "Phone", defaultPhoneDataString}}),
  };
  // Definition and view name each other by record number, so the two must be changed as a pair.
  return {
      {DefSpec{"Contacts Table of Contents", Rec(contentsView), "", 0,
               {{FIELD_TYPE_INT, ""}, {FIELD_TYPE_INT, ""}}}},
      {ViewSpec{"Contacts Contents", 620, 355, Rec(contentsDef), std::move(controls)}},
  };
}

}  // namespace contacts
