// The design browse window: a record browse window over all view records that
// shows the current one through a design view, with a palette of control
// tools, two rulers, a status line of the selection's position and size, and
// the Save View dialog, copying of views and the record hook of every save.
#pragma once
#include <memory>
#include <vector>
#include "ihandler.h"
#include "iviewport.h"
#include "klvdesignbuild.h"
#include "klvdesignsurface.h"
#include "klvdesignview.h"
#include "klvhandlers.h"
#include "klvjumplist.h"
#include "recedit.h"

class IFlyText;
class IFlyOverHelpHandler;
class IRuler;
class IToolBar;
class IToolBarButton;
class IStaticText;
class ICanvas;

enum : unsigned long {
  DESIGN_FRAME_ID = 5116,
  DESIGN_MENU_ID = 5159,
  DESIGN_HORIZONTAL_RULER_ID = 5250,
  DESIGN_VERTICAL_RULER_ID = 5251,
  DESIGN_PALETTE_TOOLBAR_ID = 17102,
  DESIGN_EMPTY_TOOLBAR_ID = 13133,
  DESIGN_STATUS_TOOLBAR_ID = 19119,
  DESIGN_FLY_TEXT_ID = 17133,
  DESIGN_STATUS_AREA_ID = 17130,
  DESIGN_STATUS_LOWER_ID = 19117,
  DESIGN_STATUS_UPPER_ID = 19118,
  // Commands.
  DESIGN_CMD_CREATE_CONTROL = 19120,
  DESIGN_CMD_RECORD_DEFINITION = 17118,
  DESIGN_CMD_SHOW_SAVE_DIALOG = 5552,
  DESIGN_CMD_CHOOSE_PALETTE = 5254,
  // Custom message codes.
  DESIGN_MSG_UNIT_MODE = 5253,
  DESIGN_MSG_OPEN_SETTINGS = 17120,
  DESIGN_MSG_DELETE_SELECTED = 17122,
  DESIGN_MSG_SIZE_TO_CONTENT = 17123,
  // Help panels.
  DESIGN_HELP_VIEW = 7000,
  DESIGN_HELP_VIEW_SETTINGS = 7020,
  DESIGN_VIEW_SETTINGS_WINDOW_ID = 5341,
};

// The palette (each designer's own): its tool buttons in the order they are
// made, what each tool creates, and the outline a click of it starts.
extern const std::vector<unsigned long> DesignPaletteButtons;
// The form designer's two sets of tools: for views and for search views.
extern const std::vector<unsigned long> DesignNormalSet;
extern const std::vector<unsigned long> DesignSearchSet;
// Whether a command id arms a palette tool.
bool IsPaletteTool(unsigned long id);

// The control definition a palette tool creates.
struct ADesignToolControl {
  unsigned long tool;
  int controlType;
  const char* text;
  int fieldType, options, info1, info2, special;
};
extern const std::vector<ADesignToolControl> DesignToolControls;
// The row of the tool; null for tools that create nothing.
const ADesignToolControl* FindToolControl(unsigned long tool);

// Half the width, and the extents below and above the pointer, of a new
// control's outline.
struct ADesignToolExtents {
  long half, below, above;
};
ADesignToolExtents FindToolExtents(unsigned long tool);

// What each designer does its own way (command, copyRec, setUpPalette,
// choosePaletteSet) its own class overrides: the form designer's
// AFormDesignBrowse and the report designer's AReportDesignBrowse.
class ADesignBrowse : public KLVRecBrowse {
public:
  ~ADesignBrowse() override;

  int copyRec() override = 0;
  int showItem(KLVRec* rec, KLVRecView* view) override;
  virtual int showHelp();

  int customCommand(unsigned long code, unsigned long parameter);
  int setDesignWindowRect(long x1, long y1, long x2, long y2);
  // Shows the set of tools the current view takes: 1 when the palette changed.
  virtual int choosePaletteSet() = 0;
  // Both rulers of the current view, in its unit. 0.
  int updateRulers();

  // Status line.
  int createStatusLine();
  int showPositionStatus(const IPoint& corner1, const IPoint& corner2);
  int updateSelectionStatus();
  // The two texts as shown: upper and lower line.
  IString statusUpperText() const;
  IString statusLowerText() const;

  // Save View and what follows a save. The command counts as handled: 1.
  int saveView();
  // The table of contents a saved view may generate (installed by its builder;
  // without one nothing is generated). 0.
  static int (*SaveContentsViewFPtr)(ADesignBrowse* browse, AItemViewItem* view);
  // The settings of a control (window: its main window; null: the view). 0.
  static int (*OpenControlSettingsFPtr)(ADesignBrowse* browse, ADesignView* view, KLVRec* rec, IWindow* window);
  // Deletes the selected controls of the view. 0.
  static int (*DeleteSelectedFPtr)(ADesignBrowse* browse, ADesignView* view);

  ADesignView* designView();
  // The design view's handlers: surface parts on the design window, scroll
  // handling on the client view port and its scroll bars.
  void attachViewHandlers(ADesignView* view);
  // While suspended, resizing the window does not refresh the status line.
  void suspendResizeHandling(bool suspend);
  // Before a save: the design size into the record and every position made
  // relative to the view frame. 0.
  int prepareRecordForSave(KLVRec* rec);

  KLVModule* module;
  ADesignSurfaceHandler* surfaceHandler;   // owned
  IFlyText* flyText = nullptr;
  IFlyOverHelpHandler* flyOverHandler = nullptr;
  IRectangle newControlRect;
  IRuler* horizontalRuler = nullptr;
  IRuler* verticalRuler = nullptr;
  long horizontalRulerThickness = 30;
  long verticalRulerThickness = 30;
  int32_t searchPaletteShown = 0;
  IToolBar* paletteToolBar = nullptr;
  IToolBar* toolBar13133 = nullptr;
  IToolBar* statusToolBar = nullptr;
  std::vector<IToolBarButton*> paletteButtons;   // in the order of DesignPaletteButtons
  KLVJumpListHandler jumpListHandler;
  ICanvas* statusArea = nullptr;
  IStaticText* statusLower = nullptr;
  IStaticText* statusUpper = nullptr;

  IToolBarButton* paletteButton(unsigned long id) const;

protected:
  // Made by a designer's own class, whose constructor sets up the palette
  // and then calls finishFrame.
  ADesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent, IWindow* owner,
                const IRectangle& rect, const IFrameWindow::Style& style, const char* title, KLVRec* record,
                unsigned int browseFlags, unsigned int menuId, KLVRecView* view, KLVSearch* search);
  // The status line, the rulers and the handlers, after the palette; the frame
  // takes rect again.
  void finishFrame(const IRectangle& rect);

  int command(ICommandEvent& event) override = 0;
  // The palette's buttons on the tool bar, once at construction.
  virtual void setUpPalette() = 0;
  // Palette clicks, the new control of the armed tool and help: true when
  // the command was one of them (rc: its result).
  bool paletteCommand(ICommandEvent& event, int& rc);

private:
  class ResizePart : public IResizeHandler {
  public:
    explicit ResizePart(ADesignBrowse* b) : browse(b) {}
    bool windowResize(IResizeEvent& event) override;
    ADesignBrowse* browse;
  };
  // The client view port took another size (the frame was resized, maximised
  // or first laid out): the design window fills it again, the view frame
  // anchored at its upper left, and the rulers follow.
  class ClientResizePart : public IResizeHandler {
  public:
    explicit ClientResizePart(ADesignBrowse* b) : browse(b) {}
    bool windowResize(IResizeEvent& event) override;
    ADesignBrowse* browse;
  };
  class ScrollPart : public IScrollHandler {
  public:
    explicit ScrollPart(ADesignBrowse* b) : browse(b) {}
    bool lineUp(IScrollEvent&) override { return moved(); }
    bool lineDown(IScrollEvent&) override { return moved(); }
    bool lineLeft(IScrollEvent&) override { return moved(); }
    bool lineRight(IScrollEvent&) override { return moved(); }
    bool pageUp(IScrollEvent&) override { return moved(); }
    bool pageDown(IScrollEvent&) override { return moved(); }
    bool pageLeft(IScrollEvent&) override { return moved(); }
    bool pageRight(IScrollEvent&) override { return moved(); }
    bool scrollBoxTrack(IScrollEvent&) override { return moved(); }
    bool scrollBoxPosition(IScrollEvent&) override { return moved(); }
    bool scrollEnd(IScrollEvent&) override { return moved(); }
    bool moved();
    ADesignBrowse* browse;
  };
  class MessagePart : public KLVCustomMsgHandler {
  public:
    explicit MessagePart(ADesignBrowse* b) : browse(b) {}
    int customCommand(unsigned long code, unsigned long parameter) override {
      return browse->customCommand(code, parameter);
    }
    ADesignBrowse* browse;
  };

  int createControl();

  ResizePart resizePart{this};
  ClientResizePart clientResizePart{this};
  ScrollPart scrollPart{this};
  MessagePart messagePart{this};
  int resizeSuspended = 0;
};

// The maker of a designer's window of class Browse (its ADesignBuild's newWindow).
template <class Browse>
ADesignBrowse* NewDesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent, IWindow* owner,
                               const IRectangle& rect, const IWindowStyle& style, const char* title, KLVRec* record,
                               unsigned int browseFlags, unsigned int menuId, KLVRecView* view, KLVSearch* search) {
  return new Browse(module, frameId, parent, owner, rect, style, title, record, browseFlags, menuId, view, search);
}

// Record hook of the design browse window.
class ADesignBrowseHandler : public KLVBrowseHandler {
public:
  explicit ADesignBrowseHandler(ADesignBrowse* browse) : browse(browse) {}
  int beforeSave(KLVRec* record, int how) override;
  int afterSave(KLVRec* record, int how, int wasNew) override;
  ADesignBrowse* browse;
};
