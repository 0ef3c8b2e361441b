// The design view: shows a view record as live controls, one for each control
// definition, at the stored positions, with their texts and captions. The
// controls show no data and run nothing; the surface handler picks, moves and
// sizes their windows. The view also keeps the surface's bookkeeping: the
// selection list, the view frame and margins, the unit in force and the tick
// grid of the rulers.
#pragma once
#include <utility>
#include "browse.h"
#include "klvselection.h"

class ADesignBrowse;
class IRuler;
class KLVInt;

enum : unsigned long {
  DESIGN_VIEW_WINDOW_ID = 6658,
  DESIGN_VIEW_FRAME_ID = 5249,
  DESIGN_FIRST_WINDOW_ID = 5800,
  DESIGN_RECREATED_WINDOW_ID = 5900,
};

// The parts of a compound control that getControlPartWindow returns.
enum class ADesignPart { pushButton, heading };

class ADesignView : public AGeneralItemView {
public:
  ADesignView(KLVModule* module, unsigned long windowId, KLVRecDef* viewDef);
  ~ADesignView() override;

  int initControls(KLVViewWindow* viewWindow) override;
  int finishControls() override { return 0; }
  int showItem(KLVRecBrowse* browse, KLVRec* rec, int flag) override;
  int setSubTitleForItem(KLVRecBrowse* browse, KLVRec* rec) override;
  int loadItemFromDisplay(KLVRecBrowse*, KLVRec*) override { return 0; }
  int hasItemChanged(KLVRecBrowse* browse, KLVRec* rec) override;
  // Makes the control of definition n again (1-based) after it changed or was added. 0.
  virtual int updateControl(KLVDialog* viewWindow, unsigned long n);

  // The view record shown and its definitions.
  AItemViewItem* viewRecord() const;
  // What a display field without a text of its own shows: the name of the
  // field it prints, or an empty text.
  KLVString shownFieldName(AControlDefSubItem* def) const;
  AControlDefSubItem* controlDef(int n) const;
  int numControlDefs() const;
  ADesignBrowse* designBrowse() const;
  // The design window: the view's window, child of the scrolled client.
  IWindow* designWindow() const;

  // ---- Selection list and control windows ----
  int rebuildSelectionList();
  int addControlToSelection(ADesignSelectionList& list, IWindow* window);
  int attachSurfaceHandlers();
  ADesignSelectionEntry* findSelectionEntry(IWindow* window);
  IWindow* findWindowInGroup(ADesignSelectionList& list, IWindow* mainWindow);
  IWindow* findPartnerWindow(IWindow* mainWindow);
  ADesignSelectionEntry* getSoleSelectedEntry(ADesignSelectionList& list);
  int isSelectionEmpty(int skipFirst);
  int isWindowSelected(ADesignSelectionList& list, IWindow* window);
  ADesignSelectionEntry* nextInGroup(ADesignSelectionList& list, IWindow* window);
  ADesignSelectionEntry* previousInGroup(ADesignSelectionList& list, IWindow* window);
  int removeFromSelection(ADesignSelectionList& list, IWindow* window);
  int removeControlFromSelection(ADesignSelectionList& list, IWindow* mainWindow);
  IWindow* getControlPartWindow(IWindow* window, ADesignPart part);
  IWindow* findControlWindow(IWindow* window, const IPoint& point);
  IWindow* findFrameControlAtPoint(const IPoint& point);
  int getControlTypeForWindow(IWindow* window, KLVInt& result);
  unsigned long findControlIndexForWindow(IWindow* window);
  int deleteControlWindow(IWindow* window);
  int moveControlWindow(IWindow* window);
  int setControlDefNumberText(AControlDefSubItem* definition, int number);
  // The main window of descriptor i's control; null when it has none.
  IWindow* mainWindowOf(int i);
  // Takes the control's entries out of the list and destroys its windows
  // (headings and push buttons are windows of their own). 0.
  int destroyControlWindows(IWindow* mainWindow, KLVControl* control);

  // ---- Geometry ----
  int createViewFrame();
  int sizeDesignWindow();
  int layoutDesignWindow();
  int refreshSelectionFrame();
  IPoint getViewFrameAnchor();
  IPoint getViewFrameOrigin();
  IPoint getViewFrameOffset();
  int moveSurfaceWindows(long dx, long dy);
  int offsetControlDefs(long dx, long dy);
  IRectangle getControlsBoundingRect();
  IRectangle getDesignAreaRect();
  int sizeSelectedToContent();
  // The view frame's rectangle read from its window into viewFrameRect.
  IRectangle readViewFrameRect();

  // ---- Tick grid and rulers ----
  int setupTickGrid(int unitMode);
  // The same for a screen of that size.
  int setupTickGridForScreen(int unitMode, const ISize& screen);
  std::pair<int, int> computeTickCounts(int unitMode);
  std::pair<int, int> computeTickPixels();
  int updateHorizontalRuler(IRuler* ruler, int unitMode);
  int updateVerticalRuler(IRuler* ruler, int unitMode);
  struct TickRange {
    int first, last, zero;
  };
  TickRange getHorizontalTickRange(IRuler* ruler);
  TickRange getVerticalTickRange(IRuler* ruler);
  int labelHorizontalRuler(IRuler* ruler, int unitMode);
  int labelVerticalRuler(IRuler* ruler, int unitMode);
  int getHorizontalDesignOffset();
  int getVerticalDesignOffset();
  int getRulerScrollBarOffset();

  ADesignSelectionList selectionList;
  ISize lowerLeftMargin{30, 30};
  ISize upperRightMargin{30, 30};
  KLVGroupBoxControl* viewFrame = nullptr;   // goes with the design window
  IRectangle viewFrameRect;
  int unitMode = 20;
  ISize screenSize;
  double unitsPerPixelX = 0, unitsPerPixelY = 0;
  int tickCountX = 0, tickCountY = 0;
  int tickPixelsX = 0, tickPixelsY = 0;
  long pixelsPerMeterV = 0, pixelsPerMeterH = 0;

private:
  // The live control of definition def with window id id (a compound control's
  // second window takes id and the control id + 1; counter advances the ids).
  KLVControl* makeLiveControl(AControlDefSubItem* def, unsigned long& counter, bool recreated,
                              KLVViewWindow* window);
  void fillDescriptor(int i, KLVControl* control, AControlDefSubItem* def, unsigned long controlId);
};

// Control types shown as live search combo boxes, stored as 23 in the table.
bool IsDesignComboType(int controlType);
// Whether a control type has a second window (heading or push button) that
// takes an id of its own.
bool HasDesignSecondWindow(int controlType);
