// The standard records of a module.
#include "klvstdmodule.h"

#include "klvmodulenums.h"

ControlSpec ActiveBox(int x, int y) {
  return ControlSpec(CONTROL_TYPE_CHECKBOX, RECFLAGS_FIELDNUM, x, y, 100, 15, "Active")
      .withOpt(CONTROL_OPTIONS_NEGATE)
      .withAdd1(RECFLAG_INACTIVE);
}

void AddStandardRecords(ModuleTable& table, const StandardValues& v) {
  const int c = RecordCount(table);
  const Ref T = v.mainType, contentsDef = Rec(c + 1), contentsView = Rec(c + 2), dataFolder = Rec(c + 3),
            listingDef = Rec(c + 5), printWindow = Rec(c + 6), report = Rec(c + 7);
  auto& s = table.steps;

  s.push_back({DefSpec{v.contentsName, contentsView, "", 0, {}}});

  const Box& g = v.searchBox;
  std::vector<ControlSpec> contents{ControlSpec(CONTROL_TYPE_GROUPBOX, 0, g.x, g.y, g.w, g.h, "Search For"),
                                    ControlSpec(CONTROL_TYPE_BITMAP, 0, 14, v.bitmapY, 32, 32, v.bitmap)};
  contents.insert(contents.end(), v.search.begin(), v.search.end());
  const int bx = v.buttonX, by = v.buttonY;
  contents.push_back(ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, v.advancedX, v.advancedY, 126, 26, "Ad~vanced Search")
                         .withOpt(3)
                         .withSpecial(advancedSearchControlId)
                         .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}));
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, by, 150, 45)
                         .withAdd1(IDB_AddEntry)
                         .withAdd2('A')
                         .withFn({viewItemFunction, T, newItem, 0, 0, 7, 0, 0}));
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, by - 55, 150, 45)
                         .withAdd1(IDB_BrowseEntries)
                         .withAdd2('B')
                         .withFn({browseItemsFunction, T, firstOrNewItem, 0, 0, 3, 0, 0}));
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, by - 110, 150, 45)
                         .withAdd1(IDB_FindEntry)
                         .withAdd2('F')
                         .withFn({findItemFromTemplateFunction, T, newItem, 0, 0, 0, 0, 0}));
  contents.push_back(ControlSpec(CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 0, bx, by - 165, 150, 45)
                         .withOpt(1)
                         .withAdd1(IDB_ReportsEntry)
                         .withAdd2('R')
                         .withFn({showReportsFolderFunction, 0, 0, 0, 0, 0, 0, 0}));
  const Box& l = v.listBox;
  contents.push_back(ControlSpec(CONTROL_TYPE_TEXT, 0, l.x, l.y + l.h + 6, l.w, 15, "Table of Contents:")
                         .withSpecial(loadingInfoControlId));
  contents.push_back(ControlSpec(CONTROL_TYPE_ITEM_SELECTLIST, 0, l.x, l.y, l.w, l.h)
                         .withOpt(25)
                         .withAdd1(T)
                         .withSpecial(contentsListControlId)
                         .withColumns(v.columns));
  s.push_back({ViewSpec{v.contentsName, 620, v.windowHeight, contentsDef, std::move(contents)}});

  s.push_back({FolderSpec{}});
  s.push_back({IndexSpec{v.indexName, T, 0, {v.indexKey}}});
  s.push_back({DefSpec{v.listingName, printWindow, "", 0, {{FIELD_TYPE_INT, ""}}}});

  // The search part of the contents window again, lower, searching only when
  // the window prints.
  const int drop = v.printSearchDrop;
  std::vector<ControlSpec> print{ControlSpec(CONTROL_TYPE_GROUPBOX, 0, g.x, g.y - drop, g.w, g.h, "Search For"),
                                 ControlSpec(CONTROL_TYPE_BITMAP, 0, 14, v.bitmapY - drop, 32, 32, v.bitmap)};
  for (ControlSpec control : v.search) {
    control.y -= drop;
    control.opt = 0;
    print.push_back(control);
  }
  print.push_back(ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, v.advancedX, v.advancedY - drop, 126, 26, "Ad~vanced Search")
                      .withOpt(v.printAdvancedOptions)
                      .withSpecial(advancedSearchControlId)
                      .withFn({setAdvancedSearchFunction, 0, 0, 0, 0, 0, 0, 0}));
  const Box& o = v.optionalFields;
  print.push_back(ControlSpec(CONTROL_TYPE_GROUPBOX, 0, o.x, o.y, o.w, o.h, "Optional Fields To Print"));
  print.insert(print.end(), v.printBoxes.begin(), v.printBoxes.end());
  print.push_back(ControlSpec(CONTROL_TYPE_TEXT, 0, 44, 68, 91, 15, "Output Device:"));
  print.push_back(ControlSpec(CONTROL_TYPE_COMBOBOX, 1, 146, 16, 159, 68)
                      .withOpt(1)
                      .withSpecial(outputDeviceControlId)
                      .withFieldType(FIELD_TYPE_INT));
  print.push_back(ControlSpec(CONTROL_TYPE_PUSHBUTTON, 0, 327, 62, 125, 25, "Job Properties")
                      .withFn({setJobPropertiesFunction, 0, 0, 0, 0, 0, 0, 0}));
  s.push_back({ViewSpec{v.listingName, 620, v.windowHeight, listingDef, std::move(print)}});

  const Box& h = v.reportHeader;
  std::vector<ControlSpec> r{
      ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, h.x, h.y, h.w, h.h, "Report Header"),
      ControlSpec(CONTROL_TYPE_TEXT, 0, h.x + 100, h.y + 40, 380, 50, v.reportTitle)
          .withFont("Times New Roman Bold Italic", 24)};
  r.insert(r.end(), v.beforeBody.begin(), v.beforeBody.end());
  r.push_back(ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, v.bodyX, v.bodyY, 600, v.bodyHeight, "Report Body").withOpt(1));
  r.insert(r.end(), v.displayFields.begin(), v.displayFields.end());
  r.push_back(ControlSpec(CONTROL_TYPE_SECTIONBOX, 0, 20, 33, 760, 57, "Page Header"));
  r.push_back(ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 0, 637, 53, 56, 15, "Page#")
                  .withSpecial(curPageNumberControlId)
                  .withText2("Page #"));
  s.push_back({ViewSpec{v.reportName, 800, v.reportHeight, 0, std::move(r), true, v.reportNamesType ? T : Ref(0)}});

  const FnSpec showContents{showDialogFunction, contentsDef, 0, 0, 0, 0, 0, 0};
  s.push_back({IconSpec{mainFolderNum, v.title, "", 0, v.iconNum, showContents}});
  s.push_back({IconSpec{newItemFolderNum, v.typeName, "", 1, 0, {viewItemFunction, T, 0, 0, 0, 0, 0, 0}}});
  if (v.auxiliaryName)
    s.push_back({IconSpec{newItemSubItemsFolderNum, v.auxiliaryName, "", 1, 0,
                          {viewItemFunction, v.auxiliaryType, 0, 0, 0, 0, 0, 0}}});
  s.push_back({IconSpec{designFolderNum, v.typeName, v.iconFile, 0, 0,
                        {designViewFunction, 0, 0, 0, v.mainView, 0, 0, 0}}});
  for (const IconSpec& icon : v.moreDesignIcons) s.push_back({icon});
  s.push_back({IconSpec{designSearchWindowsFolderNum, v.contentsIconText, v.iconFile, 0, 0,
                        {designViewFunction, 0, 0, 0, contentsView, 0, 0, 0}}});
  if (v.auxiliaryName)
    s.push_back({IconSpec{designSubItemsFolderNum, v.auxiliaryName, "", 0, 0,
                          {designViewFunction, 0, 0, 0, v.auxiliaryView, 0, 0, 0}}});
  s.push_back({IconSpec{designReportsFolderNum, v.reportTitle, "report.ico", 0, 0,
                        {designReportFunction, 0, 0, report, 0, 0, 0, 0}}});
  s.push_back({IconSpec{designPrintWindowsFolderNum, v.printIconText, v.iconFile, 0, 0,
                        {designViewFunction, 0, 0, 0, printWindow, 0, 0, 0}}});
  s.push_back({IconSpec{reportsFolderNum, v.reportTitle, "report.ico", 0, 0,
                        {showPrintWindowFunction, listingDef, 0, 0, 0, 0, report, T}}});
  s.push_back({IconSpec{dataFolderNum, v.title, v.iconFile, 0, 0,
                        {viewItemFunction, FOLDER_ITEM_TYPE, 0, dataFolder, 0, 0, 0, 0}}});
  s.push_back({IconSpec{jumpListFolderNum, v.title, "", 0, v.iconNum, showContents}});
}
