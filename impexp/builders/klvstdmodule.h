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
  std::vector<IconSpec> moreDesignIcons{};
  // Further departures: the four buttons' y when they do not stand 55 apart,
  // the data-folder icon's text (else the title), the print window's search
  // controls as they stand (else those of the contents window, lower), the
  // height of the contents and print windows, the contents window's search
  // part and list, how much lower the print window's output-device controls
  // stand, the report's height, header and title boxes and body, the texts of
  // the report icons (else the report title), and icons added right after the
  // new-item icon and after the design icon of the contents window.
  std::vector<int> buttonYs{};
  const char* dataFolderText = nullptr;
  std::vector<ControlSpec> printSearch{};
  int windowHeight = 350;
  Box searchBox{9, 275, 591, 58};
  int bitmapX = 14;
  int bitmapY = 283;
  int advancedX = 461, advancedY = 287;
  int printAdvancedOptions = 1;
  Box listLabel{0, 0, 0, 0};   // none: 6 above the list, as wide
  Box list{170, 19, 434, 228};
  int outputDeviceDrop = 0;
  int reportHeight = 560;
  Box reportHeader{100, 420, 500, 120};
  Box reportTitleBox{0, 0, 0, 0};   // none: 100 in from and 40 above the header's corner
  int bodyX = 15, bodyWidth = 600;
  int bodyHeight = 150;
  std::vector<ControlSpec> beforeBody{};   // sections printed ahead of the body
  bool reportNamesType = true;
  const char* reportIconText = nullptr;
  std::vector<IconSpec> moreTemplateIcons{};
  std::vector<IconSpec> moreContentsDesignIcons{};
  // The auxiliary type's template and design icons (folders 38 and 44), after
  // those of folders 36 and 42; none without a name.
  const char* auxiliaryName = nullptr;
  Ref auxiliaryType = 0, auxiliaryView = 0;
};

// The "Active" check box of an auxiliary type's view: checked while the
// record's inactive flag is clear.
ControlSpec ActiveBox(int x, int y);

// The contents window of definition contentsDef: its search part, buttons,
// loading text and contents list.
ViewSpec ContentsView(const StandardValues& v, Ref contentsDef);
// A lookup type: a definition with one text field and its one-line view, in
// which an entry is typed; a quick list of the entries when quickList names
// one.
struct LookupValues {
  const char* name;
  const char* field;
  const char* heading;
  int width, height;
  Box entry;
  const char* quickList = nullptr;
};
void AddLookupType(ModuleTable& table, const LookupValues& v);
// The contents window's usual search part: "Person:" with its list of the
// persons of personType, searching field 1 of type at once, and "Date:" from
// which field 2 is listed, searching when left.
std::vector<ControlSpec> PersonAndDateSearch(Ref type, Ref personType);
// The output device with its label and its job-properties button, drop
// units lower than where they usually stand.
std::vector<ControlSpec> OutputDeviceControls(int drop = 0);

// Appends the seven records and the icons (the box of optional fields only
// when there are print check boxes); the records are numbered after
// those already in the table.
void AddStandardRecords(ModuleTable& table, const StandardValues& v);

// A report section box whose lines print packed one below the other, over
// the records of recType (0: the report's own).
ControlSpec Band(int x, int y, int w, int h, const char* text, Ref recType = 0);
