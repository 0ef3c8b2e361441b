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
  // More departures: the height of the contents and print windows, the
  // contents window's search part and list, how much lower the print window's
  // output-device controls stand, the report's height, header and body, and
  // icons added right after the new-item icon and after the design icon of
  // the contents window.
  int windowHeight = 350;
  Box searchBox{9, 275, 591, 58};
  int bitmapX = 14;
  int bitmapY = 283;
  int advancedY = 287;
  int listLabelY = 253;
  Box list{170, 19, 434, 228};
  int outputDeviceDrop = 0;
  int reportHeight = 560;
  int reportHeaderY = 420;
  int titleY = 460;
  int bodyWidth = 600;
  int bodyHeight = 150;
  std::vector<IconSpec> moreTemplateIcons;
  std::vector<IconSpec> moreContentsDesignIcons;
};

// Appends the seven records and the icons; the records are numbered after
// those already in the table.
void AddStandardRecords(ModuleTable& table, const StandardValues& v);
