// What sets the two designers apart (the form designer's library and the
// report designer's each define it once): the library whose resources they
// show, the resolution of their lengths, the custom code that changes the
// units, the help panels, the width of the status line, and the controls
// they show.
#pragma once

class AItemViewItem;
class IWindow;

struct ADesignBuild {
  const char* libraryName;
  unsigned long pixelsPerMeter;
  unsigned long unitModeMessage;
  unsigned long viewHelpPanel;           // the design view shown
  unsigned long viewSettingsHelpPanel;   // the view settings shown; 0: none
  long statusAreaWidth;                  // 0: wide enough for the status text
  bool notesControlsLeftOut;             // a notice for definitions it cannot show
  // The control type a definition is shown as; 0: none. Null: every type as it is.
  int (*shownControlType)(int controlType);
  // Texts stand in their boxes where the printer draws them: true for lines
  // that run down from the box's upper edge (a display field that wraps),
  // false for one line on its lower edge. Null: texts are centred in their boxes.
  bool (*printedFromTop)(int controlType, int options, int specialControlId) = nullptr;
  // After a save: tells the user of the record's controls that will not print
  // whole. Null: nothing to tell.
  void (*tellAfterSave)(AItemViewItem* record, IWindow* owner) = nullptr;
};
extern const ADesignBuild DesignBuild;
