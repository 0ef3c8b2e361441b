// Item windows: every record window of an item shows it through a view stored
// as data, a view record (type 3) whose array holds one control definition per
// control. LoadItemView turns view number N into an AGeneralItemView, whose
// initControls builds the controls in the view window and binds them to the
// record's fields through the control table.
#pragma once
#include "klvcategorize.h"
#include "klvitemcombo.h"
#include "klvsubitemlist.h"
#include "klvviewcontrols.h"
#include "recedit.h"
#include "viewitem.h"

// Special control ids that building a view looks at.
enum : int {
  startTimeControlId = 6,
  endTimeControlId = 7,
  durationControlId = 8,
  dataStringControlId = 25,
  frequencyControlId = 30,
  calendarDateControlId = 49,
  showRemindersControlId = 54,
  calendarPersonControlId = 55,
};

enum : unsigned long {
  ITEMVIEW_WINDOW_ID = 6658,     // the help table's id of the view windows of items
  ITEMVIEW_FIRST_WINDOW_ID = 5800,
  KLVVIEW_FROM_DEFINITION = 0x1,  // view flag: built from a view record
  KLVCMD_FIND_ITEM_FOLDER = 5111,
};

class AGeneralItemView : public KLVRecView {
public:
  AGeneralItemView(KLVModule* module, unsigned long windowId, KLVRecDef* recDef);
  ~AGeneralItemView() override;

  // One control per control definition, in the view record's order. 0.
  int initControls(KLVViewWindow* window) override;
  int finishControls() override { return 0; }

  // The control of the first definition with that special control id; null when none.
  KLVControl* findSpecialControl(int specialId);
  // The first sub-item list of that sub-item type; null when none.
  KLVSubItemList* findSubItemList(unsigned long subItemType);
  // The first control of the type (and, unless fieldType is 0, bound to a field of that type).
  KLVControl* findFirstControlGivenType(int controlType, int fieldType);

  AItemViewItem* viewItem = nullptr;   // owned
  // Drags the shown record out of the view window.
  KLVRecDragItemProvider dragProvider;

private:
  // The control for one definition, or null for a type that has none here.
  KLVControl* makeControl(AControlDefSubItem* def, unsigned long descriptorId, unsigned long& windowId,
                          KLVViewWindow* window);
  KLVControl* makeComboBox(AControlDefSubItem* def, unsigned long windowId, const IRectangle& rect,
                           KLVViewWindow* window);
  KLVControl* makeCheckBox(AControlDefSubItem* def, unsigned long windowId, const IRectangle& rect,
                           KLVViewWindow* window);
  AControlDefSubItem* definition(int pos);
  KLVControl* controlAt(int pos);
};

// The control of a select-list definition (control type 16), installed by the
// select lists at start-up; while none is installed such a control is left out.
using KLVSelectListFactory = KLVControl* (*)(AGeneralItemView* view, AControlDefSubItem* def, unsigned long windowId,
                                             const IRectangle& rect, KLVViewWindow* window);
extern KLVSelectListFactory SelectListFactoryFPtr;

// The view loader installed as KLVRecView::loadItemViewFPtr: a new view of view
// record viewNumber (the caller owns it), or null when there is none.
KLVRecView* LoadItemView(unsigned long viewNumber, KLVRecDef* recDef);

// Gives an item window its tool bar (help, pop-up menu, find folder). 0.
int CreateItemToolBar(KLVRecBrowse* window);
