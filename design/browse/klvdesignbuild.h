// What sets the two designers apart (the form designer's library and the
// report designer's each define it once): the library whose resources they
// show, the resolution of their lengths, the custom code that changes the
// units, the help panels, the width of the status line, the controls
// they show and the class of their window.
#pragma once

class ADesignBrowse;
class AItemViewItem;
class IRectangle;
class IResourceId;
class IWindow;
class IWindowStyle;
class KLVModule;
class KLVRec;
class KLVRecView;
class KLVSearch;

// Makes the designer's window of its own class, with the arguments of
// ADesignBrowse's constructor.
using ADesignBrowseMaker = ADesignBrowse* (*)(KLVModule* module, const IResourceId& frameId, IWindow* parent,
                                              IWindow* owner, const IRectangle& rect, const IWindowStyle& style,
                                              const char* title, KLVRec* record, unsigned int browseFlags,
                                              unsigned int menuId, KLVRecView* view, KLVSearch* search);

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
  ADesignBrowseMaker newWindow = nullptr;
};
extern const ADesignBuild DesignBuild;
