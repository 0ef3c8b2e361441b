// The design browse window: palette, rulers, status tool bar, the commands of
// the designer and the showing of a view record through a design view.
#include "klvdesignbrowse.h"

#include <utility>

#include <algorithm>
#include "icanvas.h"
#include "iflytext.h"
#include "ihelp.h"
#include "imenu.h"
#include "iruler.h"
#include "itoolbar.h"
#include "iwindowext.h"
#include "klvhelpname.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvunits.h"

namespace {
KLVInt I(long v) { return KLVInt(static_cast<int32_t>(v), 32, 1, 0); }

constexpr unsigned long kHelpCommands[] = {1202, 1302, 1404};
}  // namespace

// Null means that the tool has no control to make. paletteCommand uses this to choose between
// createControl and the base command.
const ADesignToolControl* FindToolControl(unsigned long tool) {
  for (const ADesignToolControl& row : DesignToolControls)
    if (row.tool == tool) return &row;
  return nullptr;
}

int (*ADesignBrowse::SaveContentsViewFPtr)(ADesignBrowse*, AItemViewItem*) = nullptr;
// Null until set from outside. customCommand tests this and the delete function below before
// calling, and reports the command as handled either way.
int (*ADesignBrowse::OpenControlSettingsFPtr)(ADesignBrowse*, ADesignView*, KLVRec*, IWindow*) = nullptr;
int (*ADesignBrowse::DeleteSelectedFPtr)(ADesignBrowse*, ADesignView*) = nullptr;

ADesignBrowse::ADesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent, IWindow* owner,
                             const IRectangle& rect, const IFrameWindow::Style& style, const char* title,
                             KLVRec* record, unsigned int flags, unsigned int menuId, KLVRecView* view,
                             KLVSearch* search)
    : KLVRecBrowse(frameId, parent, owner, rect, style, title, record, flags, menuId, view, search, nullptr),
      module(module) {
  // The factory may be unset or may return null; the standard handler then steps in, so the rest
  // of the class uses surfaceHandler without a test.
  surfaceHandler = NewDesignSurfaceFPtr ? NewDesignSurfaceFPtr(this) : nullptr;
  if (!surfaceHandler) surfaceHandler = new ADesignSurfaceHandler(this);
  flyText = new IFlyText(DESIGN_FLY_TEXT_ID, this);
  flyOverHandler = new IFlyOverHelpHandler(flyText, 100, 100);
  newControlRect = IRectangle();

  horizontalRuler = new IRuler(DESIGN_HORIZONTAL_RULER_ID, this, this, 10, 0, IRectangle(),
                               IRuler::visible | IRuler::horizontal);
  verticalRuler = new IRuler(DESIGN_VERTICAL_RULER_ID, this, this, 10, 0, IRectangle(),
                             IRuler::visible | IRuler::vertical);

  // The palette bar comes first because the other two bars and the buttons are constructed with
  // it.
  paletteToolBar = new IToolBar(DESIGN_PALETTE_TOOLBAR_ID, this);
  toolBar13133 = new IToolBar(DESIGN_EMPTY_TOOLBAR_ID, paletteToolBar, true);
  statusToolBar = new IToolBar(DESIGN_STATUS_TOOLBAR_ID, paletteToolBar, true);
  for (unsigned long id : DesignPaletteButtons)
    paletteButtons.push_back(new IToolBarButton(id, paletteToolBar, paletteToolBar));
}

// Second stage of setup, separate from the constructor. It uses the rulers, tool bars and surface
// handler made there, so it can only run on a fully constructed window.
void ADesignBrowse::finishFrame(const IRectangle& rect) {
  createStatusLine();
  statusToolBar->addAsLast(statusArea, true);
  flyOverHandler->handleEventsFor(paletteToolBar);

  horizontalRulerThickness = static_cast<long>(KLVSystemInfo::scaleValue(30, 0, 0));
  verticalRulerThickness = static_cast<long>(KLVSystemInfo::scaleValue(30, 1, 0));
  // Each ruler fixes only its thickness: height for the horizontal one, width for the vertical
  // one. The 0 leaves the length to the frame.
  horizontalRuler->setMinimumSize(ISize(0, horizontalRulerThickness));
  verticalRuler->setMinimumSize(ISize(verticalRulerThickness, 0));
  addExtension(horizontalRuler, IFrameWindow::aboveClient, IFrameWindow::none);
  addExtension(verticalRuler, IFrameWindow::leftOfClient, IFrameWindow::none);

  surfaceHandler->stopMouseFor(horizontalRuler);
  surfaceHandler->stopKeysFor(horizontalRuler);
  surfaceHandler->stopMouseFor(verticalRuler);
  surfaceHandler->stopKeysFor(verticalRuler);
  if (buttonBar) surfaceHandler->handleKeysFor(buttonBar);

  resizePart.handleEventsFor(this);
  jumpListHandler.startHandling(this, menuBar);
  messagePart.handleEventsFor(this);
  addHandler(new ADesignBrowseHandler(this));
  // The tool bars and rulers made the frame grow: it takes its rectangle again.
  moveSizeTo(rect);
}

ADesignBrowse::~ADesignBrowse() {
  // The surface handler is deleted below, so it is first taken off the view's window, which would
  // otherwise still refer to it if it lives longer.
  if (ADesignView* view = designView(); view && view->viewWindow) {
    surfaceHandler->stopMouseFor(view->viewWindow);
    surfaceHandler->stopKeysFor(view->viewWindow);
  }
  jumpListHandler.stopHandling(this);
  scrollPart.stopHandlingEventsFor(clientViewPort);
  clientResizePart.stopHandlingEventsFor(clientViewPort);
  flyOverHandler->stopHandlingEventsFor(paletteToolBar);
  // Parts go before what they were constructed with: the buttons and the two other bars before the
  // palette bar, and the fly-over handler before its fly text.
  for (auto it = paletteButtons.rbegin(); it != paletteButtons.rend(); ++it) delete *it;
  // Views that go after this may still show a position: the lines are gone by then.
  delete std::exchange(statusUpper, nullptr);
  delete std::exchange(statusLower, nullptr);
  delete statusArea;
  delete statusToolBar;
  delete toolBar13133;
  delete paletteToolBar;
  delete verticalRuler;
  delete horizontalRuler;
  delete flyOverHandler;
  delete flyText;
  delete surfaceHandler;
  surfaceHandler = nullptr;
}

// Relies on the constructor adding buttons in the order of DesignPaletteButtons, so that both
// share one index. An unknown id gives null.
IToolBarButton* ADesignBrowse::paletteButton(unsigned long id) const {
  for (size_t i = 0; i < paletteButtons.size(); ++i)
    if (DesignPaletteButtons[i] == id) return paletteButtons[i];
  return nullptr;
}

// Null when there is no current view or it is of another class, so callers have to test the
// result.
ADesignView* ADesignBrowse::designView() { return dynamic_cast<ADesignView*>(currentView()); }

int ADesignBrowse::setDesignWindowRect(long x1, long y1, long x2, long y2) {
  const IRectangle r(x1, y1, x2, y2);
  // The window takes the whole rectangle but the view port only its size; both are set here so
  // that they agree.
  if (ADesignView* view = designView(); view && view->viewWindow) view->viewWindow->moveSizeTo(r);
  if (clientViewPort) clientViewPort->setViewWindowSize(r.size());
  return 0;
}

void ADesignBrowse::attachViewHandlers(ADesignView* view) {
  if (!view || !view->viewWindow) return;
  surfaceHandler->handleMouseFor(view->viewWindow);
  surfaceHandler->handleKeysFor(view->viewWindow);
  if (clientViewPort) {
    // Can be called again for another view in the same view port. The test of scrollPart stands
    // for both handlers, so the two must be attached and detached together, as the destructor
    // does.
    if (!scrollPart.isHandling(clientViewPort)) {
      scrollPart.handleEventsFor(clientViewPort);
      clientResizePart.handleEventsFor(clientViewPort);
    }
    surfaceHandler->handleMouseFor(clientViewPort->horizontalScrollBar());
    surfaceHandler->handleMouseFor(clientViewPort->verticalScrollBar());
  }
}

// A count and not a flag, so calls can nest: after two suspends and one resume it is 1 and the
// resize handlers still hold back. Each suspend needs its own resume.
void ADesignBrowse::suspendResizeHandling(bool suspend) { resizeSuspended += suspend ? 1 : -1; }

int ADesignBrowse::updateRulers() {
  if (ADesignView* view = designView()) {
    view->updateHorizontalRuler(horizontalRuler, view->unitMode);
    view->updateVerticalRuler(verticalRuler, view->unitMode);
  }
  return 0;
}

// Returning false lets the event go on to other handlers; this part only refreshes the status.
bool ADesignBrowse::ResizePart::windowResize(IResizeEvent&) {
  if (browse->resizeSuspended <= 0) browse->updateSelectionStatus();
  return false;
}

bool ADesignBrowse::ClientResizePart::windowResize(IResizeEvent&) {
  ADesignView* view = browse->designView();
  if (browse->resizeSuspended > 0 || !view || !view->viewWindow) return false;
  // The layout comes first, so that the rulers are updated from the new arrangement and not from
  // the one before the resize.
  view->layoutDesignWindow();
  browse->updateRulers();
  return false;
}

bool ADesignBrowse::ScrollPart::moved() {
  browse->updateRulers();
  return false;
}

// Shows the record in the given design view, or in a new one if the view is missing or of another
// class. Painting is off from disableUpdate until the controls are shown, so nothing in between
// may return early without turning it on again.
int ADesignBrowse::showItem(KLVRec* rec, KLVRecView* view) {
  auto* record = dynamic_cast<AItemViewItem*>(rec);
  if (!record || !record->recDef) return RC_NOTHING_TO_DO;
  IWindow* painted = clientViewPort ? static_cast<IWindow*>(clientViewPort) : static_cast<IWindow*>(this);
  painted->disableUpdate();
  ADesignView* old = designView();
  auto* shown = dynamic_cast<ADesignView*>(view);
  if (!shown) {
    shown = new ADesignView(record->recDef->module, DESIGN_VIEW_WINDOW_ID, record->recDef);
    shown->viewItem = record;
  }
  if (old && old != shown) {
    // The old record may be gone already (navigation replaces it): never touched again.
    old->viewItem = nullptr;
    // The handlers come off before removeAllViews, after which the old view is no longer touched.
    if (old->viewWindow) {
      surfaceHandler->stopMouseFor(old->viewWindow);
      surfaceHandler->stopKeysFor(old->viewWindow);
    }
    viewList.removeAllViews();
  }
  // The same view may be shown again for another record; the search keeps it from entering the
  // list twice.
  if (viewList.findItem(shown) == nullptr) viewList.addItem(shown);
  viewList.curPos = 1;
  // A view still tied to another browse window is finished there first. Only then is its window
  // tested, and created under this one if there is none.
  if (shown->browse && shown->browse != this) shown->finishViewing();
  if (!shown->viewWindow) shown->createViewWindow(this);
  // The controls on the surface keep the sizes the view gives them (and that
  // are stored back): none follows the window's size as it would in use.
  if (clientViewPort) clientViewPort->setGrowingWindow(nullptr);
  if (shown->viewWindow) shown->viewWindow->show();
  // Each showing starts in this unit, even if the view was switched to another one before. The
  // tick grid and rulers below are set up with the same unit so that they match.
  shown->unitMode = DESIGN_UNITS_LOENGLISH;
  surfaceHandler->reset();
  // The client's size is measured below: the frame is laid out first.
  IUpdateLayout(*this);
  shown->createViewFrame();
  shown->rebuildSelectionList();
  shown->attachSurfaceHandlers();
  shown->sizeDesignWindow();
  shown->setupTickGrid(DESIGN_UNITS_LOENGLISH);
  shown->layoutDesignWindow();
  shown->updateHorizontalRuler(horizontalRuler, DESIGN_UNITS_LOENGLISH);
  shown->updateVerticalRuler(verticalRuler, DESIGN_UNITS_LOENGLISH);
  const int rc = shown->showItem(this, record, 0);
  painted->enableUpdate();
  updateSelectionStatus();
  return rc;
}

// Adds a control of the last chosen tool at newControlRect, which has to be set beforehand.
// Returns 0 and changes nothing if the record, the tool's row or the design view is missing.
int ADesignBrowse::createControl() {
  auto* view = dynamic_cast<AItemViewItem*>(curRec);
  const ADesignToolControl* row = FindToolControl(surfaceHandler->lastToolId);
  ADesignView* design = designView();
  if (!view || !row || !design) return 0;
  const IRectangle r = newControlRect;
  // Position and size are stored, not two corners: a rectangle from 20, 30 to 120, 50 is kept as
  // 20, 30, 100, 20. The remaining values come from the tool's row or are left empty.
  view->setSubItem(newItem, I(row->controlType), "", I(r.left()), I(r.bottom()), I(r.width()), I(r.height()), I(0),
                   row->text, I(row->options), I(row->info1), I(row->info2), I(row->special), I(row->fieldType),
                   I(0), I(0), I(0), "", "", I(0));
  view->ramFlags |= RECFLAG_CHANGED;
  // The new item is the last one, so the count is also its number: with three controls before, it
  // is number 4.
  design->updateControl(design->viewWindow, static_cast<unsigned long>(view->controls.numItems));
  return 1;
}

// The result tells whether the command was taken, and rc is set only in that case. On false the
// caller has to deal with the command itself.
bool ADesignBrowse::paletteCommand(ICommandEvent& event, int& rc) {
  const unsigned long id = event.commandId();
  if (IsPaletteTool(id)) {
    // Only the next click on the surface makes the control.
    surfaceHandler->armTool(id);
    rc = KLVRecBrowse::command(event);
    return true;
  }
  if (id == DESIGN_CMD_CREATE_CONTROL) {
    // A last tool without a row in the control table leaves the command to the base class.
    rc = FindToolControl(surfaceHandler->lastToolId) ? createControl() : KLVRecBrowse::command(event);
    return true;
  }
  if (std::find(std::begin(kHelpCommands), std::end(kHelpCommands), id) != std::end(kHelpCommands)) {
    showHelp();
    rc = 1;
    return true;
  }
  return false;
}

int ADesignBrowse::customCommand(unsigned long code, unsigned long parameter) {
  ADesignView* view = designView();
  // Each designer answers its own unit code only.
  if (code == DesignBuild.unitModeMessage) {
    if (!view) return 1;
    // The unit is stored in the view first, because updateRulers reads it from there on later
    // scrolls and resizes.
    view->unitMode = static_cast<int>(parameter);
    view->setupTickGrid(view->unitMode);
    view->updateHorizontalRuler(horizontalRuler, view->unitMode);
    view->updateVerticalRuler(verticalRuler, view->unitMode);
    updateSelectionStatus();
    return 1;
  }
  switch (code) {
    // The parameter is a window handle here, and 0 means no window. The codes of this switch
    // return 1 even if the view or function is missing; 0 is kept for codes that are not known.
    case DESIGN_MSG_OPEN_SETTINGS:
      if (view && OpenControlSettingsFPtr)
        OpenControlSettingsFPtr(this, view, curRec, parameter ? IWindow::windowWithHandle(parameter) : nullptr);
      return 1;
    case DESIGN_MSG_DELETE_SELECTED:
      if (view && DeleteSelectedFPtr) DeleteSelectedFPtr(this, view);
      return 1;
    case DESIGN_MSG_SIZE_TO_CONTENT:
      if (view) view->sizeSelectedToContent();
      return 1;
    default:
      return 0;
  }
}

// Chooses the panel by the window id of the current view. Without a record, its definition or a
// view, the general help is shown. A settings panel number of 0 counts as not set, and that view
// then gets the "General Item Help" panel like other views.
int ADesignBrowse::showHelp() {
  KLVProgram* program = KLVGetProgram();
  IHelpWindow* help = program ? program->getHelpWindow() : nullptr;
  if (!help) return 0;
  KLVRecView* view = currentView();
  if (!curRec || !curRec->recDef || !view) {
    help->showHelp(IHelpWindow::general);
    return 0;
  }
  if (view->windowId == DESIGN_VIEW_WINDOW_ID) help->showPanel(DesignBuild.viewHelpPanel);
  else if (view->windowId == DESIGN_VIEW_SETTINGS_WINDOW_ID && DesignBuild.viewSettingsHelpPanel != 0)
    help->showPanel(DesignBuild.viewSettingsHelpPanel);
  else help->showPanel(IString(HelpPanelName("General Item Help").std()));
  return 0;
}
