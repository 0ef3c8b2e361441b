// The design browse window: palette, rulers, status tool bar, the commands of
// the designer and the showing of a view record through a design view.
#include "klvdesignbrowse.h"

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

const unsigned long DesignPaletteButtons[17] = {17103, 17104, 17106, 17107, 17108, 17109, 17110, 17111, 17113,
                                                17114, 17118, 17135, 17136, 17137, 17138, 17139, 17140};
const std::vector<unsigned long> DesignNormalSet = {17103, 17104, 17108, 17106, 17114, 17107,
                                                    17110, 17111, 17113, 17109, 17139, 17140};
const std::vector<unsigned long> DesignSearchSet = {17103, 17135, 17136, 17137, 17138, 17109, 17113, 17139, 17140};

bool IsPaletteTool(unsigned long id) { return (id >= 17103 && id <= 17117) || (id >= 17135 && id <= 17141); }

namespace {
const ADesignToolControl kToolControls[] = {
    {17103, CONTROL_TYPE_TEXT, "Text", 0, 0, 0, 0, 0},
    {17104, CONTROL_TYPE_ENTRY_FIELD, "", 2, 0, 0, 0, 0},
    {17106, CONTROL_TYPE_COMBOBOX, "", 1, 0, 0, 0, 0},
    {17107, CONTROL_TYPE_CHECKBOX, "Check", 1, 0, 0, 0, 0},
    {17108, CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, "", 2, 0, 0, 0, 0},
    {17109, CONTROL_TYPE_PUSHBUTTON, "Push", 0, 0, 0, 0, 0},
    {17110, CONTROL_TYPE_RADIOBUTTONGROUP, "Radio", 1, 0, 0, 0, 0},
    {17111, CONTROL_TYPE_SUBITEMLIST, "SubItemList", 0, 0, 0, 0, 0},
    {17113, CONTROL_TYPE_GROUPBOX, "Title", 0, 0, 0, 0, 0},
    {17114, CONTROL_TYPE_DEFINEABLE_COMBOBOX, "", 1, 0, 0, 0, 0},
    {17117, CONTROL_TYPE_ITEM_SELECTLIST, "", 0, 1, 0, 0, 3},
    {17135, CONTROL_TYPE_SEARCH_FIELD, "", 0, 1, 2, 0, 0},
    {17136, CONTROL_TYPE_SEARCH_COMBOBOX, "", 1, 0, 0, 0, 0},
    {17137, CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, "", 0, 0, 0, 0, 0},
    {17138, CONTROL_TYPE_SEARCH_CHECKBOX, "SearchCheck", 0, 2, 1, 3, 0},
    {17139, CONTROL_TYPE_GRAPHIC_PUSHBUTTON, "", 0, 0, 17139, 70, 0},
    {17140, CONTROL_TYPE_BITMAP, "default.ico", 0, 0, 0, 0, 0},
    {17141, CONTROL_TYPE_PRINT_CHECKBOX, "PrintCheck", 1, 0, 0, 0, 0},
};

KLVInt I(long v) { return KLVInt(static_cast<int32_t>(v), 32, 1, 0); }

constexpr unsigned long kHelpCommands[] = {1202, 1302, 1404};
}  // namespace

const ADesignToolControl* FindToolControl(unsigned long tool) {
  for (const ADesignToolControl& row : kToolControls)
    if (row.tool == tool) return &row;
  return nullptr;
}

int (*ADesignBrowse::SaveContentsViewFPtr)(ADesignBrowse*, AItemViewItem*) = nullptr;
int (*ADesignBrowse::OpenControlSettingsFPtr)(ADesignBrowse*, ADesignView*, KLVRec*, IWindow*) = nullptr;
int (*ADesignBrowse::DeleteSelectedFPtr)(ADesignBrowse*, ADesignView*) = nullptr;

ADesignBrowse::ADesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent, IWindow* owner,
                             const IRectangle& rect, const IFrameWindow::Style& style, const char* title,
                             KLVRec* record, unsigned int flags, unsigned int menuId, KLVRecView* view,
                             KLVSearch* search)
    : KLVRecBrowse(frameId, parent, owner, rect, style, title, record, flags, menuId, view, search, nullptr),
      module(module) {
  surfaceHandler = NewDesignSurfaceFPtr ? NewDesignSurfaceFPtr(this) : nullptr;
  if (!surfaceHandler) surfaceHandler = new ADesignSurfaceHandler(this);
  flyText = new IFlyText(DESIGN_FLY_TEXT_ID, this);
  flyOverHandler = new IFlyOverHelpHandler(flyText, 100, 100);
  newControlRect = IRectangle();

  horizontalRuler = new IRuler(DESIGN_HORIZONTAL_RULER_ID, this, this, 10, 0, IRectangle(),
                               IRuler::visible | IRuler::horizontal);
  verticalRuler = new IRuler(DESIGN_VERTICAL_RULER_ID, this, this, 10, 0, IRectangle(),
                             IRuler::visible | IRuler::vertical);

  paletteToolBar = new IToolBar(DESIGN_PALETTE_TOOLBAR_ID, this);
  toolBar13133 = new IToolBar(DESIGN_EMPTY_TOOLBAR_ID, paletteToolBar, true);
  statusToolBar = new IToolBar(DESIGN_STATUS_TOOLBAR_ID, paletteToolBar, true);
  for (size_t i = 0; i < 17; ++i)
    paletteButtons[i] = new IToolBarButton(DesignPaletteButtons[i], paletteToolBar, paletteToolBar);

  choosePaletteSet();
  paletteToolBar->addAsLast(paletteButton(DESIGN_CMD_RECORD_DEFINITION), true);
  createStatusLine();
  statusToolBar->addAsLast(statusArea, true);
  flyOverHandler->handleEventsFor(paletteToolBar);

  horizontalRulerThickness = static_cast<long>(KLVSystemInfo::scaleValue(30, 0, 0));
  verticalRulerThickness = static_cast<long>(KLVSystemInfo::scaleValue(30, 1, 0));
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
  if (ADesignView* view = designView(); view && view->viewWindow) {
    surfaceHandler->stopMouseFor(view->viewWindow);
    surfaceHandler->stopKeysFor(view->viewWindow);
  }
  jumpListHandler.stopHandling(this);
  scrollPart.stopHandlingEventsFor(clientViewPort);
  flyOverHandler->stopHandlingEventsFor(paletteToolBar);
  for (int i = 16; i >= 0; --i) delete paletteButtons[i];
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

IToolBarButton* ADesignBrowse::paletteButton(unsigned long id) const {
  for (size_t i = 0; i < 17; ++i)
    if (DesignPaletteButtons[i] == id) return paletteButtons[i];
  return nullptr;
}

ADesignView* ADesignBrowse::designView() { return dynamic_cast<ADesignView*>(currentView()); }

void ADesignBrowse::setUpPaletteSet(bool search) {
  flyOverHandler->stopHandlingEventsFor(paletteToolBar);
  for (unsigned long id : search ? DesignNormalSet : DesignSearchSet) paletteToolBar->remove(paletteButton(id));
  const std::vector<unsigned long>& set = search ? DesignSearchSet : DesignNormalSet;
  // Each goes to the front: the last of the set first, so that they stand in order.
  for (auto it = set.rbegin(); it != set.rend(); ++it)
    paletteToolBar->addAsFirst(paletteButton(*it), *it == 17140);
  flyOverHandler->handleEventsFor(paletteToolBar);
  searchPaletteShown = search ? 1 : 0;
}

int ADesignBrowse::choosePaletteSet() {
  auto* view = dynamic_cast<AItemViewItem*>(curRec);
  const bool search = view && view->options.value != 0;
  // The first set up: neither set is on the bar yet.
  if (!paletteToolBar->contains(paletteButton(17103))) {
    setUpPaletteSet(search);
    return 1;
  }
  if ((searchPaletteShown == 1) == search) return 0;
  setUpPaletteSet(search);
  return 1;
}

int ADesignBrowse::setDesignWindowRect(long x1, long y1, long x2, long y2) {
  const IRectangle r(x1, y1, x2, y2);
  if (ADesignView* view = designView(); view && view->viewWindow) view->viewWindow->moveSizeTo(r);
  if (clientViewPort) clientViewPort->setViewWindowSize(r.size());
  return 0;
}

void ADesignBrowse::attachViewHandlers(ADesignView* view) {
  if (!view || !view->viewWindow) return;
  surfaceHandler->handleMouseFor(view->viewWindow);
  surfaceHandler->handleKeysFor(view->viewWindow);
  if (clientViewPort) {
    if (!scrollPart.isHandling(clientViewPort)) scrollPart.handleEventsFor(clientViewPort);
    surfaceHandler->handleMouseFor(clientViewPort->horizontalScrollBar());
    surfaceHandler->handleMouseFor(clientViewPort->verticalScrollBar());
  }
}

void ADesignBrowse::suspendResizeHandling(bool suspend) { resizeSuspended += suspend ? 1 : -1; }

int ADesignBrowse::updateRulers() {
  if (ADesignView* view = designView()) {
    view->updateHorizontalRuler(horizontalRuler, view->unitMode);
    view->updateVerticalRuler(verticalRuler, view->unitMode);
  }
  return 0;
}

bool ADesignBrowse::ResizePart::windowResize(IResizeEvent&) {
  if (browse->resizeSuspended <= 0) browse->updateSelectionStatus();
  return false;
}

bool ADesignBrowse::ScrollPart::moved() {
  browse->updateRulers();
  return false;
}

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
    if (old->viewWindow) {
      surfaceHandler->stopMouseFor(old->viewWindow);
      surfaceHandler->stopKeysFor(old->viewWindow);
    }
    viewList.removeAllViews();
  }
  if (viewList.findItem(shown) == nullptr) viewList.addItem(shown);
  viewList.curPos = 1;
  if (shown->browse && shown->browse != this) shown->finishViewing();
  if (!shown->viewWindow) shown->createViewWindow(this);
  if (shown->viewWindow) shown->viewWindow->show();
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

int ADesignBrowse::createControl() {
  auto* view = dynamic_cast<AItemViewItem*>(curRec);
  const ADesignToolControl* row = FindToolControl(surfaceHandler->lastToolId);
  ADesignView* design = designView();
  if (!view || !row || !design) return 0;
  const IRectangle r = newControlRect;
  view->setSubItem(newItem, I(row->controlType), "", I(r.left()), I(r.bottom()), I(r.width()), I(r.height()), I(0),
                   row->text, I(row->options), I(row->info1), I(row->info2), I(row->special), I(row->fieldType),
                   I(0), I(0), I(0), "", "", I(0));
  view->ramFlags |= RECFLAG_CHANGED;
  design->updateControl(design->viewWindow, static_cast<unsigned long>(view->controls.numItems));
  return 1;
}

int ADesignBrowse::command(ICommandEvent& event) {
  const unsigned long id = event.commandId();
  if (IsPaletteTool(id)) {
    surfaceHandler->armTool(id);
    return KLVRecBrowse::command(event);
  }
  if (id == DESIGN_CMD_CREATE_CONTROL) {
    if (!FindToolControl(surfaceHandler->lastToolId)) return KLVRecBrowse::command(event);
    return createControl();
  }
  switch (id) {
    case DESIGN_CMD_RECORD_DEFINITION: {
      auto* view = dynamic_cast<AItemViewItem*>(curRec);
      // A type not stored yet has no record to open.
      if (!view || view->recDefNum.value <= 0) {
        IWindow::alarm(IWindow::warning);
        return 1;
      }
      KLVFunctionOptions options(designDefinitionFunction, 0, 0, view->recDefNum.value, 0, 0, 0, 0);
      options.executeFunction(designView(), nullptr, nullptr);
      return 1;
    }
    case KLVCMD_SAVE:
    case KLVCMD_CTRL_S_DONE:
      if (curRec && curRec->recNum != 0) return KLVRecBrowse::command(event);
      return saveView();
    case DESIGN_CMD_SHOW_SAVE_DIALOG:
      return saveView();
    case DESIGN_CMD_CHOOSE_PALETTE:
      choosePaletteSet();
      return 1;
    default:
      break;
  }
  if (std::find(std::begin(kHelpCommands), std::end(kHelpCommands), id) != std::end(kHelpCommands)) {
    showHelp();
    return 1;
  }
  return KLVRecBrowse::command(event);
}

int ADesignBrowse::customCommand(unsigned long code, unsigned long parameter) {
  ADesignView* view = designView();
  switch (code) {
    case DESIGN_MSG_UNIT_MODE:
      if (!view) return 1;
      view->unitMode = static_cast<int>(parameter);
      view->setupTickGrid(view->unitMode);
      view->updateHorizontalRuler(horizontalRuler, view->unitMode);
      view->updateVerticalRuler(verticalRuler, view->unitMode);
      updateSelectionStatus();
      return 1;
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

int ADesignBrowse::showHelp() {
  KLVProgram* program = KLVGetProgram();
  IHelpWindow* help = program ? program->getHelpWindow() : nullptr;
  if (!help) return 0;
  KLVRecView* view = currentView();
  if (!curRec || !curRec->recDef || !view) {
    help->showHelp(IHelpWindow::general);
    return 0;
  }
  if (view->windowId == DESIGN_VIEW_WINDOW_ID) help->showPanel(DESIGN_HELP_VIEW);
  else if (view->windowId == DESIGN_VIEW_SETTINGS_WINDOW_ID) help->showPanel(DESIGN_HELP_VIEW_SETTINGS);
  else help->showPanel(IString(HelpPanelName("General Item Help").std()));
  return 0;
}
