// The records that every module has, made from the module's values: the
// contents definition and window, an empty data folder, the module index, the
// listing definition with its print window, the listing report and the icons
// in the built-in folders.
#pragma once
#include "klvbuildkit.h"

struct Box {
  int x, y, w, h;
};

struct StandardValues {
  const char* title;              // icons in the main, data and jump-list folders
  const char* typeName;           // icons in the new-item and design folders
  Ref mainType;                   // the type the module lists, searches and prints
  Ref mainView;
  const char* contentsName;
  const char* contentsIconText;
  const char* listingName;
  const char* reportName;
  const char* reportTitle;
  const char* printIconText;
  const char* bitmap;             // of the contents and print windows
  const char* iconFile;           // of the folder icons
  int iconNum;                    // built-in icon of the main and jump-list folders
  const char* indexName;
  int indexKey;
  std::vector<ControlSpec> search;   // the contents window's search controls
  std::vector<ColumnSpec> columns;   // of its contents list
  std::vector<ControlSpec> printBoxes;
  int bodyY;                         // of the section "Report Body"
  std::vector<ControlSpec> displayFields;
  // Departures: the place of the graphic push buttons, how much lower the
  // print window's search part stands, its box of optional fields, and icons
  // added right after the design icon of the main view.
  int buttonX = 6;
  int buttonY = 190;
  int printSearchDrop = 30;
  Box optionalFields{174, 136, 190, 80};
  std::vector<IconSpec> moreDesignIcons;
  // Departures of the windows' search part and list (the print window's part
  // stands printSearchDrop lower), of the report's header and body, and a
  // report that names no record type.
  int windowHeight = 350;
  Box searchBox{9, 275, 591, 58};
  int bitmapY = 283;
  int advancedX = 461, advancedY = 287;
  int printAdvancedOptions = 1;
  Box listBox{170, 19, 434, 228};   // the list's heading stands 6 above it
  int reportHeight = 560;
  Box reportHeader{100, 420, 500, 120};
  int bodyX = 15, bodyHeight = 150;
  std::vector<ControlSpec> beforeBody;   // sections printed ahead of the body
  bool reportNamesType = true;
  // The auxiliary type's template and design icons (folders 38 and 44), after
  // those of folders 36 and 42; none without a name.
  const char* auxiliaryName = nullptr;
  Ref auxiliaryType = 0, auxiliaryView = 0;
};

// The "Active" check box of an auxiliary type's view: checked while the
// record's inactive flag is clear.
ControlSpec ActiveBox(int x, int y);

// Appends the seven records and the icons; the records are numbered after
// those already in the table.
void AddStandardRecords(ModuleTable& table, const StandardValues& v);
