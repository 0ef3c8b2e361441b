// The standard records of a module.
#include "klvstdmodule.h"

#include "klvmodulenums.h"

// Turns the values of a module into steps of its table: definitions, windows, a folder, an index,
// a report and icons. AddStandardRecords drives the work, taking its contents window from
// ContentsView and its output controls from OutputDeviceControls, while the other functions are
// building blocks for the modules themselves. References are positions worked out from RecordCount
// before anything is appended, so the pushes must follow in exactly the order of those numbers.
// The functions keep no state between calls; what they add lives in the table or in the vectors
// they return.
ControlSpec ActiveBox(int x, int y) {
  return ControlSpec(CONTROL_TYPE_CHECKBOX, RECFLAGS_FIELDNUM, x, y, 100, 15, "Active")
      .withOpt(CONTROL_OPTIONS_NEGATE)
      .withAdd1(RECFLAG_INACTIVE);
}

// Coordinates grow upwards from the bottom of the window. With the default values the list spans
// 19 to 247, its heading starts at 253 and the search box spans 275 to 333, inside a height of
// 350.
ViewSpec ContentsView(const StandardValues& v, Ref contentsDef) {
  const Ref T = v.mainType;
  const Box& sb = v.searchBox;
  std::vector<ControlSpec> contents{ControlSpec(CONTROL_TYPE_GROUPBOX, 0, sb.x, sb.y, sb.w, sb.h, "Search For"),
                                    ControlSpec(CONTROL_TYPE_BITMAP, 0, v.bitmapX, v.bitmapY, 32, 32, v.bitmap)};
  contents.insert(contents.end(), v.search.begin(), v.search.end());
  const int bx = v.buttonX, by = v.buttonY;
  // Falls back for each button on its own, so a short buttonYs moves just the first ones. By
  // default the four stand at 190, 135, 80 and 25, which leaves 10 between buttons 45 high.
  auto buttonY = [&](int k) { return k < static_cast<int>(v.buttonYs.size()) ? v.buttonYs[k] : by - 55 * k; };
  contents.push_back(ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, v.advancedX, v.advancedY, 126, 26, "Ad~vanced Search")
                         .withOpt(3)
                         .withSpecial(advancedSearchControlId)
                         .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}));
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, buttonY(0), 150, 45)
                         .withAdd1(IDB_AddEntry)
                         .withAdd2('A')
                         .withFn({viewItemFunction, T, newItem, 0, 0, 7, 0, 0}));
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, buttonY(1), 150, 45)
                         .withAdd1(IDB_BrowseEntries)
                         .withAdd2('B')
                         .withFn({browseItemsFunction, T, firstOrNewItem, 0, 0, 3, 0, 0}));
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, buttonY(2), 150, 45)
                         .withAdd1(IDB_FindEntry)
                         .withAdd2('F')
                         .withFn({findItemFromTemplateFunction, T, newItem, 0, 0, 0, 0, 0}));
  // Takes no type, unlike the three buttons above, since it opens the folder of reports and not
  // items of the main type.
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, buttonY(3), 150, 45)
                         .withOpt(1)
                         .withAdd1(IDB_ReportsEntry)
                         .withAdd2('R')
                         .withFn({showReportsFolderFunction, 0, 0, 0, 0, 0, 0, 0}));
  // A width of 0 marks the heading's box as not given, so setting only its x and y has no effect.
  // The default list gives a heading at 170, 253 that is 434 wide.
  const Box& l = v.list;
  // The list's heading: where given, else 6 above the list and as wide.
  const Box label = v.listLabel.w ? v.listLabel : Box{l.x, l.y + l.h + 6, l.w, 15};
  contents.push_back(ControlSpec(CONTROL_TYPE_TEXT, 0, label.x, label.y, label.w, label.h, "Table of Contents:")
                         .withSpecial(loadingInfoControlId));
  // The columns pair field numbers of the main type with their headings, so they have to be kept
  // in step with its definition.
  contents.push_back(ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, l.x, l.y, l.w, l.h)
                         .withOpt(25)
                         .withAdd1(T)
                         .withSpecial(contentsListControlId)
                         .withColumns(v.columns));
  return ViewSpec{v.contentsName, 620, v.windowHeight, contentsDef, std::move(contents)};
}

// Fits only a type whose field 1 refers to a person and whose field 2 is a date, because those
// numbers are fixed here. The given date itself is included.
std::vector<ControlSpec> PersonAndDateSearch(Ref type, Ref personType) {
  return {ControlSpec(CONTROL_TYPE_TEXT, 0, 91, 291, 47, 16, "Person:"),
          ControlSpec(CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, 0, 140, 248, 140, 62)
              .withOpt(1)
              .withAdd1(personType)
              .withFn(SearchFn(type, Equal, 1)),
          ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 348, 291, 98, 15, "Date:")
              .withOpt(2)
              .withAdd1(FIELD_TYPE_DATE)
              .withFn(SearchFn(type, GreaterOrEqual, 2))};
}

std::vector<ControlSpec> OutputDeviceControls(int drop) {
  // A positive drop is subtracted from the three y values alike and a negative one would raise
  // them. The combo box spans 16 to 84, so its top lines up with the label at 68 to 83.
  return {ControlSpec(CONTROL_TYPE_TEXT, 0, 44, 68 - drop, 91, 15, "Output Device:"),
          ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 146, 16 - drop, 159, 68)
              .withOpt(1)
              .withSpecial(outputDeviceControlId)
              .withFieldType(FIELD_TYPE_INT),
          ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 327, 62 - drop, 125, 25, "Job Properties")
              .withFn({setJobPropertiesFunction, 0, 0, 0, 0, 0, 0, 0})};
}

void AddLookupType(ModuleTable& table, const LookupValues& v) {
  // Read before the pushes, which change the count. With four records present the definition
  // becomes 5, the view 6 and the quick list, if there is one, 7; without it the next record added
  // takes 7.
  const int c = RecordCount(table);
  const Ref def = Rec(c + 1), view = Rec(c + 2);
  const Box& e = v.entry;
  table.steps.push_back({DefSpec{v.name, view, "", 0, {{FIELD_TYPE_STRING, v.field}}}});
  table.steps.push_back({ViewSpec{v.name, v.width, v.height, def,
                                  {ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, e.x, e.y, e.w, e.h, v.heading)
                                       .withFieldType(FIELD_TYPE_STRING)}}});
  // A quick list has no key fields and a 1 in third place, whereas the module index below has a 0
  // and one key.
  if (v.quickList) table.steps.push_back({IndexSpec{v.quickList, def, 1, {}}});
}

void AddStandardRecords(ModuleTable& table, const StandardValues& v) {
  // The numbers are fixed here and the seven pushes below must match them. With c = 4 they run
  // from 5 for the contents definition to 11 for the report.
  const int c = RecordCount(table);
  const Ref T = v.mainType, contentsDef = Rec(c + 1), contentsView = Rec(c + 2), dataFolder = Rec(c + 3),
            listingDef = Rec(c + 5), printWindow = Rec(c + 6), report = Rec(c + 7);
  auto& s = table.steps;

  s.push_back({DefSpec{v.contentsName, contentsView, "", 0, {}}});
  s.push_back({ContentsView(v, contentsDef)});
  s.push_back({FolderSpec{}});
  // Takes position c + 4, which has no name above because nothing here refers to it. Leaving it
  // out would make the three references after it point one record too far.
  s.push_back({IndexSpec{v.indexName, T, 0, {v.indexKey}}});
  // The single unnamed integer is field 1, the one the output-device combo box of the print window
  // is bound to.
  s.push_back({DefSpec{v.listingName, printWindow, "", 0, {{FIELD_TYPE_INT, ""}}}});

  // The search part of the contents window again, lower, searching only when
  // the window prints (a search check box keeps its sense).
  const int drop = v.printSearchDrop;
  const Box& sb = v.searchBox;
  std::vector<ControlSpec> print{ControlSpec(CONTROL_TYPE_GROUPBOX, 0, sb.x, sb.y - drop, sb.w, sb.h, "Search For"),
                                 ControlSpec(CONTROL_TYPE_BITMAP, 0, v.bitmapX, v.bitmapY - drop, 32, 32, v.bitmap)};
  // Controls given for the print window are taken as they stand, with neither the drop nor the
  // change of options. The group box, bitmap and advanced button around them are still lowered.
  if (!v.printSearch.empty()) {
    print.insert(print.end(), v.printSearch.begin(), v.printSearch.end());
  } else {
    // Works on copies, so the contents window's controls stay as they were. With the default drop
    // a field at 291 moves to 261.
    for (ControlSpec control : v.search) {
      control.y -= drop;
      if (control.type != CONTROL_TYPE_SEARCH_CHECKBOX) control.opt = 0;
      print.push_back(control);
    }
  }
  print.push_back(ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, v.advancedX, v.advancedY - drop, 126, 26, "Ad~vanced Search")
                      .withOpt(v.printAdvancedOptions)
                      .withSpecial(advancedSearchControlId)
                      .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}));
  if (!v.printBoxes.empty()) {
    const Box& o = v.optionalFields;
    print.push_back(ControlSpec(CONTROL_TYPE_GROUPBOX, 0, o.x, o.y, o.w, o.h, "Optional Fields To Print"));
    print.insert(print.end(), v.printBoxes.begin(), v.printBoxes.end());
  }
  // The returned vector lives until the loop ends, so its controls can be moved out of it.
  for (ControlSpec& control : OutputDeviceControls(v.outputDeviceDrop)) print.push_back(std::move(control));
  s.push_back({ViewSpec{v.listingName, 620, v.windowHeight, listingDef, std::move(print)}});

  // With the default header at 100, 420 the title lands at 200, 460. As with the list heading, a
  // width of 0 means not given.
  const Box& h = v.reportHeader;
  // The title: where given, else 100 in from and 40 above the header's corner.
  const Box t = v.reportTitleBox.w ? v.reportTitleBox : Box{h.x + 100, h.y + 40, 380, 50};
  std::vector<ControlSpec> r{
      ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, h.x, h.y, h.w, h.h, "Report Header"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, t.x, t.y, t.w, t.h, v.reportTitle).withFont("Times New Roman Bold Italic", 24)};
  // Sections go in from the top of the page down, and displayFields may bring section boxes of its
  // own after the body, as the Software module does for its disk labels.
  r.insert(r.end(), v.beforeBody.begin(), v.beforeBody.end());
  r.push_back(
      ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, v.bodyX, v.bodyY, v.bodyWidth, v.bodyHeight, "Report Body").withOpt(1));
  r.insert(r.end(), v.displayFields.begin(), v.displayFields.end());
  r.push_back(ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 20, 33, 760, 57, "Page Header"));
  r.push_back(ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 0, 637, 53, 56, 15, "Page#")
                  .withSpecial(curPageNumberControlId)
                  .withText2("Page #"));
  // A report belongs to no definition, so 0 stands where the windows name theirs. The last value
  // names the main type unless reportNamesType is off.
  s.push_back({ViewSpec{v.reportName, 800, v.reportHeight, 0, std::move(r), true, v.reportNamesType ? T : Ref(0)}});

  // Shared by the first and the last icon, so the main folder and the jump list open the same
  // contents window.
  const FnSpec showContents{showDialogFunction, contentsDef, 0, 0, 0, 0, 0, 0};
  const char* reportIcon = v.reportIconText ? v.reportIconText : v.reportTitle;
  s.push_back({IconSpec{mainFolderNum, v.title, "", 0, v.iconNum, showContents}});
  s.push_back({IconSpec{newItemFolderNum, v.typeName, "", 1, 0, {viewItemFunction, T, 0, 0, 0, 0, 0, 0}}});
  // The name alone decides whether the two auxiliary icons are added. The type and view default to
  // 0, so a caller that sets the name has to set both as well.
  if (v.auxiliaryName)
    s.push_back({IconSpec{newItemSubItemsFolderNum, v.auxiliaryName, "", 1, 0,
                          {viewItemFunction, v.auxiliaryType, 0, 0, 0, 0, 0, 0}}});
  for (const IconSpec& icon : v.moreTemplateIcons) s.push_back({icon});
  s.push_back({IconSpec{designFolderNum, v.typeName, v.iconFile, 0, 0,
                        {designViewFunction, 0, 0, 0, v.mainView, 0, 0, 0}}});
  for (const IconSpec& icon : v.moreDesignIcons) s.push_back({icon});
  s.push_back({IconSpec{designSearchWindowsFolderNum, v.contentsIconText, v.iconFile, 0, 0,
                        {designViewFunction, 0, 0, 0, contentsView, 0, 0, 0}}});
  if (v.auxiliaryName)
    s.push_back({IconSpec{designSubItemsFolderNum, v.auxiliaryName, "", 0, 0,
                          {designViewFunction, 0, 0, 0, v.auxiliaryView, 0, 0, 0}}});
  for (const IconSpec& icon : v.moreContentsDesignIcons) s.push_back({icon});
  s.push_back({IconSpec{designReportsFolderNum, reportIcon, "report.ico", 0, 0,
                        {designReportFunction, 0, 0, report, 0, 0, 0, 0}}});
  s.push_back({IconSpec{designPrintWindowsFolderNum, v.printIconText, v.iconFile, 0, 0,
                        {designViewFunction, 0, 0, 0, printWindow, 0, 0, 0}}});
  // Opens the print window through its listing definition and passes along the report and the type
  // to list, whereas the icon in the design folder opens the report's layout.
  s.push_back({IconSpec{reportsFolderNum, reportIcon, "report.ico", 0, 0,
                        {showPrintWindowFunction, listingDef, 0, 0, 0, 0, report, T}}});
  s.push_back({IconSpec{dataFolderNum, v.dataFolderText ? v.dataFolderText : v.title, v.iconFile, 0, 0,
                        {viewItemFunction, FOLDER_ITEM_TYPE, 0, dataFolder, 0, 0, 0, 0}}});
  s.push_back({IconSpec{jumpListFolderNum, v.title, "", 0, v.iconNum, showContents}});
}

ControlSpec Band(int x, int y, int w, int h, const char* text, Ref recType) {
  return ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, x, y, w, h, text).withOpt(1).withRecType(recType);
}
