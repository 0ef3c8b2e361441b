// Record windows: a record view binds the controls of one form layout to the
// fields of a record type and moves values between a record and its controls;
// the record browse window shows one record at a time through its views, with
// a button bar, and saves, deletes, copies and navigates it.
#pragma once
#include "controls.h"
#include "icanvas.h"
#include "klvframe.h"
#include "klvhandlers.h"
#include "klvrec.h"
#include "klvrecpresenter.h"

class KLVSearch;
class KLVModule;
class KLVRecBrowse;
class KLVBrowseButtonBar;
class IViewPort;

// One entry of a view's control table: a control and the field it shows.
// Entry 0 of a table is its header: controlId holds the number of controls.
struct KLVControlInfo {
  KLVControl* control;
  int controlType;           // CONTROL_TYPE_ value
  int controlId;             // the control's window id in the view window
  unsigned long fieldNum;    // 0 unbound; RECFLAGS_FIELDNUM, RAMFLAGS_FIELDNUM or a field of the definition
  unsigned int options;      // bit 0 on an unbound check box: it reads the whole record
  unsigned long extra;       // kept for the control's owner
};

// Told around each record a view shows; derived views set one.
class KLVRecViewObserver {
public:
  virtual ~KLVRecViewObserver() = default;
  virtual int afterShow(int value);
  virtual int beforeShow();
  virtual int viewWindowCreated(KLVViewWindow* window);
  virtual int viewWindowEvent(KLVViewWindow* window);
};

class KLVRecView {
public:
  KLVRecView(unsigned long windowId, KLVModule* module, KLVRecDef* recDef);
  virtual ~KLVRecView();
  KLVRecView(const KLVRecView&) = delete;
  KLVRecView& operator=(const KLVRecView&) = delete;

  // Makes the view window inside the browse window; 0.
  virtual int createViewWindow(KLVRecBrowse* browse);
  // Makes the controls in the view window and fills the control table.
  virtual int initControls(KLVViewWindow* window) = 0;
  // Called before the view window is deleted; 0.
  virtual int finishControls();
  // The record's values into the controls (fieldsOnly: no title, information
  // text or focus); back into the record; whether the controls show other values.
  virtual int showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly);
  virtual int setSubTitleForItem(KLVRecBrowse* browse, KLVRec* rec);
  virtual int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec);
  virtual int hasItemChanged(KLVRecBrowse* browse, KLVRec* rec);

  // A fresh table of n controls (0: none); all 0.
  int initControlInfo(int n);
  // n controls, keeping the entries already set (0: none); 0.
  int setupControlInfo(int n);
  // Fills entry num (1 to n).
  int setControlInfo(int num, KLVControl* control, int controlType, int controlId, int fieldNum, unsigned int options,
                     unsigned long extra);
  // Wraps the control controlId of a dialog template in parent (a text, entry
  // field or multi-line edit) and fills entry num.
  int setRamControlInfo(int num, int controlType, int controlId, IWindow* parent, int labelId, int fieldTypeOrKind,
                        int fieldNum, int tag, int limit, unsigned int options, unsigned long extra);
  KLVControlInfo* findControlDescriptor(KLVControl* control);
  // The number of the first entry bound to the field, 0 when none.
  int findControlNumForField(int fieldNum);
  int numControls() const { return controlInfo ? controlInfo[0].controlId : 0; }
  KLVControlInfo* descriptor(int num) { return num >= 1 && num <= numControls() ? &controlInfo[num] : nullptr; }

  // The view of the window that opened the browse window, and its record
  // (the view must be in use by a browse window).
  KLVRecView* parentView();
  KLVRec* curRec();
  // Ends the view's use by its browse window: the view window and the table go.
  int finishViewing();

  // A new view of the definition by view number, through the loader the items
  // library installs; "Unable to get ItemView" and null when there is none.
  static KLVRecView* getItemView(unsigned long viewNumber, KLVRecDef* def);
  static KLVRecView* (*loadItemViewFPtr)(unsigned long viewNumber, KLVRecDef* def);

  unsigned long windowId;
  KLVRecBrowse* browse = nullptr;
  KLVViewWindow* viewWindow = nullptr;       // owned
  KLVModule* module;
  KLVControlInfo* controlInfo = nullptr;     // owned; entries 0 to n
  int templateFlag = 1;                      // 0: the view window is built without a dialog template
  KLVRecViewObserver* observer = nullptr;
  KLVRecDef* recDef;
  unsigned long viewFlags = 0;               // bit 0: built from a view definition
  KLVSearch* advancedSearch = nullptr;       // owned; while set the view's search controls are ignored
};

// The views of a browse window; owns them.
class KLVRecViewArray : public KLVPtrArray {
public:
  KLVRecViewArray() : KLVPtrArray(0, 0) {}
  ~KLVRecViewArray() override;
  int destroyItem(void* item) override;
  int pack(KLVPackBuffer&, int) override { return 0; }
  int unpack(KLVPackBuffer&, int) override { return 0; }
  KLVRecView* view(int position) { return position >= 1 && position <= numItems ? static_cast<KLVRecView*>(pointers()[position - 1]) : nullptr; }
  KLVRecView* current() { return view(curPos); }
  // Finishes and deletes every view.
  void removeAllViews() { destroyAllItems(); }
};

// Window flags of the record browse window (with the dialog's bits 0 to 3).
enum : unsigned int {
  KLVBROWSE_CLOSE_ON_SAVE = 0x10,
  KLVBROWSE_NO_NAVIGATION = 0x20,
  KLVBROWSE_BUTTON_BAR = 0x40,
  KLVBROWSE_INFO_AREA = 0x80,
  KLVBROWSE_PRINT = 0x100,
  KLVBROWSE_CLIENT_CANVAS = 0x200,
  KLVBROWSE_SAVE_TAKES_VALUES = 0x400,
  KLVBROWSE_FIND_SET = 0x800,
  KLVBROWSE_FIT_EACH_VIEW = 0x1000,
  KLVBROWSE_CLOSE_AT_ONCE = 0x2000,
  KLVBROWSE_SAVE_TO_FOLDER = 0x4000,
  KLVBROWSE_PRINT_SET = 0x8000,
  KLVBROWSE_FIT_FIRST_VIEW = 0x10000,
  KLVBROWSE_NO_ACCELERATORS = 0x20000,
  KLVBROWSE_NO_ADVANCED = 0x40000,
  KLVBROWSE_NO_TITLE = 0x80000,
  KLVBROWSE_FIND_FIRST_ONLY = 0x100000,
  KLVBROWSE_NO_INFO_TEXT = 0x200000,
  KLVBROWSE_CALENDAR_DAY = 0x400000,
};

// Argument bit of KLVRecBrowse::save: no fresh record after saving a new one.
// KLVSAVE_UNDELETE: the user undeletes the record shown, even one that
// another window deleted meanwhile.
enum : unsigned int { KLVSAVE_NO_FRESH_RECORD = 0x8000, KLVSAVE_UNDELETE = 0x4000 };

// Commands of the record windows.
enum : unsigned long {
  KLVCMD_SAVE = 1,
  KLVCMD_QUIT = 2,
  KLVCMD_PRINT = 1203,
  KLVCMD_DELETE = 1210,
  KLVCMD_SEARCH_RECORD = 1219,
  KLVCMD_INFO_TEXT = 1223,
  KLVCMD_APPEND = 1227,
  KLVCMD_FIRST = 1228,
  KLVCMD_NEXT = 1229,
  KLVCMD_PREVIOUS = 1230,
  KLVCMD_LAST = 1231,
  KLVCMD_SAVE_TO_FOLDER = 1236,
  KLVCMD_PRINT_TO_SCREEN = 1237,
  KLVCMD_LIST = 1238,
  KLVCMD_FOLDER = 1239,
  KLVCMD_CTRL_S = 1258,
  KLVCMD_CTRL_S_DONE = 1259,
  KLVCMD_COPY = 1309,
  KLVCMD_ADVANCED = 1310,
  KLVCMD_ABORT = 1311,
  KLVCMD_NEXT_DAY = 1601,
  KLVCMD_PREVIOUS_DAY = 1602,
  KLVCMD_NEXT_MONTH = 1605,
  KLVCMD_PREVIOUS_MONTH = 1606,
};

class KLVRecBrowse : public KLVDialog {
public:
  static constexpr unsigned long buttonBarId = 62;
  static constexpr unsigned long infoTextId = 1223;
  static constexpr unsigned long clientCanvasId = 0x8009;

  // On the dialog template id.
  KLVRecBrowse(unsigned long id, KLVRec* rec, IWindow* owner, unsigned int flags, unsigned int menuId,
               KLVSearch* search, KLVRecView* parentView);
  // Built from scratch; with flags 0x200 a given view joins the view list.
  KLVRecBrowse(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle rect,
               const IFrameWindow::Style& style, const char* title, KLVRec* rec, unsigned int flags,
               unsigned int menuId, KLVRecView* view, KLVSearch* search, KLVRecView* parentView);
  ~KLVRecBrowse() override;

  // Saves the current record (how: KLVSAVE_NO_FRESH_RECORD); 0, -11002 (close),
  // -10006 (refused) or the record's save result.
  int save(unsigned int how) override;
  // Copies the current record into a new one (after asking to save it).
  virtual int copyRec();
  // Shows the record through the given view, or the one of its definition.
  virtual int showItem(KLVRec* rec, KLVRecView* view);

  int deleteRec();
  int changeCurRec(int command, KLVSearch* search);
  // Into the button bar's information text, else the status text 1223.
  int setInfoText(const char* text);
  KLVRecView* currentView() { return viewList.current(); }
  const KLVString& objectTitle() const { return objectTitle_; }
  // The view part of the title after the object part.
  void setViewTitle(const KLVString& viewPart);

  KLVRec* curRec;
  KLVMnemonicKeyHandler mnemonicHandler;
  unsigned int browseFlags;
  int hasButtonBar, hasInfoArea, hasClientCanvas, hasNavigation, saveCloses;
  KLVBrowseButtonBar* buttonBar = nullptr;
  IStaticText* infoArea = nullptr;
  ICanvas* clientCanvas = nullptr;         // what the views are made in
  IViewPort* clientViewPort = nullptr;     // the client: it scrolls clientCanvas
  KLVRecViewArray viewList;
  KLVSearch* search;
  KLVRecView* parentView;
  IStaticText* statusText = nullptr;

protected:
  int command(ICommandEvent& event) override;

private:
  void setUp(KLVRec* rec, KLVSearch* search, KLVRecView* view);
  int saveCommand();
  int closeCommand(int command);
  int appendToggle();
  // The record newRec gives for the navigation command becomes current; none: a beep.
  int moveTo(int nav, KLVSearch* search);
  void searchForRecord();
  void focusInitial();
  int askHandlers(KLVDialog* dialog, bool before, KLVRec* rec, int wasNew, bool& keepRecord, int& result);
  KLVString objectTitle_;
};

// Runs the window modally and deletes it. RecBrowse returns the window's last
// record when options bit 0 is set (the caller owns it), else deletes it.
KLVRec* RecBrowse(unsigned int options, KLVRecBrowse* browse);
int SubRecBrowse(unsigned int options, KLVRecBrowse* browse);

// The information text of a record: "New Record", "DELETED<#n>", "READONLY<#n>" or "Record #n".
KLVString KLVRecInfoText(const KLVRec* rec);

// The row of buttons of a record browse window; the flag word chooses the set.
class KLVBrowseButtonBar : public ISetCanvas {
public:
  KLVBrowseButtonBar(unsigned long id, IWindow* owner, unsigned long flags);
  ~KLVBrowseButtonBar() override;
  // Picks the face size that fits the bar's width; 0.
  int adjustButtonSize();

  IGraphicPushButton* first = nullptr;
  IGraphicPushButton* previous = nullptr;
  IGraphicPushButton* next = nullptr;
  IGraphicPushButton* last = nullptr;
  IGraphicPushButton* addEdit = nullptr;
  IGraphicPushButton* print = nullptr;
  IGraphicPushButton* save = nullptr;
  IGraphicPushButton* saveToFolder = nullptr;
  IGraphicPushButton* quit = nullptr;
  IGraphicPushButton* list = nullptr;
  IGraphicPushButton* folder = nullptr;
  IGraphicPushButton* printToScreen = nullptr;
  IGraphicPushButton* advanced = nullptr;
  IStaticText* info = nullptr;
  IWindow* owner;
  int32_t showNavigation;
  uint32_t flags;
  uint8_t buttonSize = 1;   // 0 small, 1 normal, 2 large

  // A button of the table of faces (bitmap ids by size level).
  struct Face;

private:
  IGraphicPushButton* makeButton(const Face& face, int level);
  void reface(int level);
  void setTabGroupStart();
};
