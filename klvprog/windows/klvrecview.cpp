// Record views: the control table, the view window inside a browse window,
// and showing, reading back and comparing a record through the table.
#include <map>
#include <memory>
#include "iguicolor.h"
#include "iviewport.h"
#include "iwindowext.h"
#include "klvctlvalue.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvsearch.h"
#include "recedit.h"

// Keeps a table of controls, counted from 1 with the count in entry 0, and moves values between
// those controls and a record's fields. createViewWindow ties the view to a browse window and has
// the controls made; after that showItem fills them, while loadItemFromDisplay and hasItemChanged
// walk the same table to read them back or compare them. A field number of 0 marks a control that
// deals with the record as a whole. finishViewing ends the tie and drops the window and the table,
// so a view must be given a new window before it can show anything again.
KLVRecView* (*KLVRecView::loadItemViewFPtr)(unsigned long, KLVRecDef*) = nullptr;

int KLVRecViewObserver::afterShow(int) { return 0; }
int KLVRecViewObserver::beforeShow() { return 0; }
int KLVRecViewObserver::viewWindowCreated(KLVViewWindow*) { return 0; }
int KLVRecViewObserver::viewWindowEvent(KLVViewWindow*) { return 0; }

KLVRecView::KLVRecView(unsigned long windowId, KLVModule* module, KLVRecDef* recDef)
    : windowId(windowId), module(module), recDef(recDef) {}

// The module, the record definition and the observer are not deleted here, so they belong to
// others. advancedSearch is released only here: it outlives finishViewing.
KLVRecView::~KLVRecView() {
  delete viewWindow;
  viewWindow = nullptr;
  RamControl(0, RAM_FREE, reinterpret_cast<void**>(&controlInfo), 0);
  delete advancedSearch;
}

// Any earlier table is dropped first, even for n = 0. Room is taken for n + 1 entries: with n = 3
// the controls use 1 to 3 and entry 0 holds the 3.
int KLVRecView::initControlInfo(int n) {
  RamControl(0, RAM_FREE, reinterpret_cast<void**>(&controlInfo), 0);
  if (n <= 0) return 0;
  if (RamControl(0, RAM_ALLOCATE, reinterpret_cast<void**>(&controlInfo),
                 static_cast<unsigned int>((n + 1) * sizeof(KLVControlInfo))) != 0)
    return 0;
  controlInfo[0].controlId = n;
  return 0;
}

int KLVRecView::setupControlInfo(int n) {
  if (n <= 0) {
    RamControl(0, RAM_FREE, reinterpret_cast<void**>(&controlInfo), 0);
    return 0;
  }
  if (!controlInfo) return initControlInfo(n);
  // The old count has to be read before entry 0 is rewritten below. Growing from 3 to 5 clears
  // entries 4 and 5 and keeps 1 to 3; shrinking clears none.
  int old = numControls();
  if (RamControl(0, RAM_RESIZE, reinterpret_cast<void**>(&controlInfo),
                 static_cast<unsigned int>((n + 1) * sizeof(KLVControlInfo))) != 0)
    return 0;
  // The entries that the table gained start empty.
  for (int i = old + 1; i <= n; ++i) controlInfo[i] = KLVControlInfo{};
  controlInfo[0] = KLVControlInfo{};
  controlInfo[0].controlId = n;
  return 0;
}

int KLVRecView::setControlInfo(int num, KLVControl* control, int controlType, int controlId, int fieldNum,
                               unsigned int options, unsigned long extra) {
  KLVControlInfo* d = descriptor(num);
  // A number without a descriptor leaves the table as it was, and the result is 0 all the same.
  if (!d) return 0;
  *d = KLVControlInfo{control, controlType, controlId, static_cast<unsigned long>(static_cast<unsigned int>(fieldNum)),
                      options, extra};
  return 0;
}

int KLVRecView::setRamControlInfo(int num, int controlType, int controlId, IWindow* parent, int labelId,
                                  int fieldTypeOrKind, int fieldNum, int tag, int limit, unsigned int options,
                                  unsigned long extra) {
  KLVControl* control = nullptr;
  unsigned long id = static_cast<unsigned long>(controlId);
  switch (controlType) {
    case CONTROL_TYPE_TEXT: control = new KLVLabelText(id, parent, 1); break;
    case CONTROL_TYPE_ENTRY_FIELD:
      control = new KLVEntryField(id, parent, static_cast<unsigned long>(labelId),
                                  static_cast<unsigned int>(fieldTypeOrKind), tag, limit);
      break;
    case CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD:
      control = new KLVMultiLineEntryField(id, parent, static_cast<unsigned long>(labelId),
                                           static_cast<unsigned int>(fieldTypeOrKind), limit);
      break;
    default: break;
  }
  // Only the three types above are made here. Controls of other types have to be built by the
  // caller and entered through setControlInfo.
  pmassert(control != nullptr);
  return setControlInfo(num, control, controlType, controlId, fieldNum, options, extra);
}

// The result points into the table, so it must not be kept across setupControlInfo or
// finishViewing, which may move or free the entries.
KLVControlInfo* KLVRecView::findControlDescriptor(KLVControl* control) {
  for (int i = 1; i <= numControls(); ++i)
    if (controlInfo[i].control == control) return &controlInfo[i];
  return nullptr;
}

// The number is widened by way of unsigned int, just as setControlInfo stores it, so that a
// negative one still matches where unsigned long is the wider type. 0 means not found, as entry 0
// is no control.
int KLVRecView::findControlNumForField(int fieldNum) {
  for (int i = 1; i <= numControls(); ++i)
    if (controlInfo[i].fieldNum == static_cast<unsigned long>(static_cast<unsigned int>(fieldNum))) return i;
  return 0;
}

KLVRecView* KLVRecView::parentView() {
  pmassert(browse != nullptr);
  return browse ? browse->parentView : nullptr;
}

KLVRec* KLVRecView::curRec() {
  pmassert(browse != nullptr);
  return browse ? browse->curRec : nullptr;
}

// The loader pointer starts as null and must be set before views can be had. Without it, or when
// it finds no view, the user is told and null comes back, which the caller has to expect.
KLVRecView* KLVRecView::getItemView(unsigned long viewNumber, KLVRecDef* def) {
  KLVRecView* view = loadItemViewFPtr ? loadItemViewFPtr(viewNumber, def) : nullptr;
  if (!view) KLVMsg::userMsg("Unable to get ItemView", KLVStyle::failure, nullptr);
  return view;
}

namespace {
// The resource library of a view's module when the module is loaded and has
// resources, else the program's user resource library.
const IResourceLibrary& templateLibrary(KLVModule* module) {
  if (!module || !module->isLoaded || module->libraryName.isEmpty()) return IResourceLibrary::user();
  // One library object is kept for each name until the program ends, so the returned reference
  // stays good after the call. An object that failed to load is kept too, and the user library is
  // given in its place.
  static std::map<std::string, std::unique_ptr<IResourceLibrary>> libraries;
  auto& lib = libraries[module->libraryName.std()];
  if (!lib) lib = std::make_unique<IResourceLibrary>(module->libraryName);
  return lib->isLoaded() ? *lib : IResourceLibrary::user();
}
}  // namespace

int KLVRecView::createViewWindow(KLVRecBrowse* browseWindow) {
  // Set before anything else, because parentView and curRec depend on it and may be needed while
  // the controls are made.
  browse = browseWindow;
  IWindow* parent = browse->clientCanvas ? static_cast<IWindow*>(browse->clientCanvas) : static_cast<IWindow*>(browse);
  if (templateFlag) {
    viewWindow = new KLVViewWindow(this, IResourceId(windowId, templateLibrary(module)), parent, parent,
                                   KLVWIN_NO_CENTER, 0);
  } else {
    viewWindow = new KLVViewWindow(this, IResourceId(windowId), parent, parent, IRectangle(), IFrameWindow::Style(),
                                   "", KLVWIN_NO_CENTER, 0);
    viewWindow->moveTo(IPoint(0, 0));
  }
  viewWindow->setBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
  viewWindow->mnemonicHandler.startHandling(viewWindow, browse->buttonBar, nullptr, 1);
  viewWindow->mnemonicHandler.handleEventsFor(viewWindow);
  // The controls must be in the table before the search for the main list further down.
  initControls(viewWindow);

  unsigned int& flags = browse->browseFlags;
  bool fit = (flags & KLVBROWSE_FIT_EACH_VIEW) != 0;
  // Fitting to the first view happens once: the flag is cleared in both flag words, so later views
  // leave the size alone. When each view is to be fitted, this branch is skipped and the flag
  // stays.
  if (!fit && (flags & KLVBROWSE_FIT_FIRST_VIEW)) {
    fit = true;
    flags &= ~KLVBROWSE_FIT_FIRST_VIEW;
    browse->flags &= ~KLVBROWSE_FIT_FIRST_VIEW;
  }
  if (fit) {
    // The frame whose client area has the view window's size, centred on the
    // centre of the present client area.
    IUpdateLayout(*browse);
    IWindow* client = browse->client();
    IRectangle frame = browse->rect();
    IRectangle inner = client ? client->rect() : IRectangle(frame.size());
    // What the frame needs around its client area: a frame of 640 by 480 with a client of 620 by
    // 420 gives 20 by 60.
    ISize decoration(frame.width() - inner.width(), frame.height() - inner.height());
    // The client rectangle is relative to the frame, hence the added frame origin. With the
    // frame's left at 100 and the client from 10 to 630, the centre is at 100 + 320 = 420.
    IPoint centre(frame.left() + (inner.left() + inner.right()) / 2, frame.bottom() + (inner.bottom() + inner.top()) / 2);
    ISize view = viewWindow->size();
    IRectangle clientRect(IPoint(centre.x() - view.width() / 2, centre.y() - view.height() / 2), view);
    // Steps back from the client to the frame. A view 400 wide centred on 420 starts at 220, so
    // the frame starts at 220 - 10 = 210 and is 400 + 20 = 420 wide.
    IRectangle fitted(IPoint(clientRect.left() - inner.left(), clientRect.bottom() - inner.bottom()),
                      ISize(view.width() + decoration.width(), view.height() + decoration.height()));
    SetAndVerifyWindowSizeAndPos(browse, fitted, 1, 1, 0);
    IUpdateLayout(*browse);
    if (browse->buttonBar) browse->buttonBar->adjustButtonSize();
  }
  // The view's first select list is the window's main list: it follows the
  // window's size beyond the view's own.
  if (browse->clientViewPort) {
    IWindow* mainList = nullptr;
    for (int i = 1; i <= numControls() && !mainList; ++i)
      if (controlInfo[i].control && controlInfo[i].controlType == CONTROL_TYPE_ITEM_SELECTLIST)
        mainList = controlInfo[i].control->controlWindow();
    // Called with null as well when the view has no select list.
    browse->clientViewPort->setGrowingWindow(mainList);
  }
  // Told last, when the window has its controls and its final size.
  if (observer) observer->viewWindowCreated(viewWindow);
  return 0;
}

int KLVRecView::finishControls() { return 0; }

int KLVRecView::finishViewing() {
  if (viewWindow) {
    // Runs while the window still exists, so that the controls can still be reached.
    finishControls();
    delete viewWindow;
    viewWindow = nullptr;
  }
  browse = nullptr;
  RamControl(0, RAM_FREE, reinterpret_cast<void**>(&controlInfo), 0);
  return 0;
}

int KLVRecView::setSubTitleForItem(KLVRecBrowse* browseWindow, KLVRec* rec) {
  if (rec && rec->recDef && browseWindow && !(browseWindow->browseFlags & KLVBROWSE_NO_TITLE))
    browseWindow->setViewTitle(rec->recDef->typeName);
  return 0;
}

// With fieldsOnly set, the title, the info text and the focus stay as they are and just the
// controls are refilled.
int KLVRecView::showItem(KLVRecBrowse* browseWindow, KLVRec* rec, int fieldsOnly) {
  if (!fieldsOnly) setSubTitleForItem(browseWindow, rec);
  // The handlers hear of the record before the controls are filled. The next link is read after
  // the call, so a handler must not delete itself in recordShown.
  if (viewWindow)
    for (KLVBrowseHandler* h = viewWindow->handlers; h; h = h->next) h->recordShown(this, browseWindow, rec);
  for (int i = 1; i <= numControls(); ++i) {
    KLVControlInfo& d = controlInfo[i];
    if (!d.control) continue;
    if (d.fieldNum == 0) {
      switch (d.controlType) {
        case CONTROL_TYPE_CHECKBOX:
        case CONTROL_TYPE_CUSTOM_MLE:
        case CONTROL_TYPE_ITEM_SELECTLIST:
        case CONTROL_TYPE_DISPLAY_FIELD:
          d.control->setGeneralValue(rec, 0);
          break;
        default:
          break;
      }
      continue;
    }
    int type = 0;
    // A field for which no value is found leaves its control showing what it had.
    if (void* value = KLVControlValue::fieldValue(rec, d.fieldNum, type))
      KLVControlValue::show(d.control, d.controlType, value, type, KLVControlValue::viewRules);
  }
  if (!fieldsOnly) {
    if (browseWindow) browseWindow->setInfoText(KLVRecInfoText(rec).c_str());
    if (viewWindow && viewWindow->initialFocusWindow) viewWindow->initialFocusWindow->setFocus();
  }
  return 0;
}

namespace {
// Select lists and display fields with field number 0 are shown but not read back. A checkbox
// counts only when the lowest option bit is set: options 3 qualifies, options 2 does not.
bool readsWholeRecord(const KLVControlInfo& d) {
  return (d.controlType == CONTROL_TYPE_CHECKBOX && (d.options & 1)) || d.controlType == CONTROL_TYPE_CUSTOM_MLE;
}
}  // namespace

int KLVRecView::loadItemFromDisplay(KLVRecBrowse*, KLVRec* rec) {
  for (int i = 1; i <= numControls(); ++i) {
    KLVControlInfo& d = controlInfo[i];
    if (!d.control) continue;
    if (d.fieldNum == 0) {
      if (readsWholeRecord(d)) d.control->getGeneralValue(rec, 0);
      continue;
    }
    int type = 0;
    if (void* value = KLVControlValue::fieldValue(rec, d.fieldNum, type))
      KLVControlValue::read(d.control, d.controlType, value, type, KLVControlValue::viewRules);
  }
  return 0;
}

int KLVRecView::hasItemChanged(KLVRecBrowse*, KLVRec* rec) {
  // A record already marked as changed needs no look at the controls.
  if (rec->ramFlags & RECFLAG_CHANGED) return 1;
  for (int i = 1; i <= numControls(); ++i) {
    KLVControlInfo& d = controlInfo[i];
    if (!d.control) continue;
    if (d.fieldNum == 0) {
      // The same test as in loadItemFromDisplay, so that just those controls count which would
      // also be read back.
      if (readsWholeRecord(d) && d.control->hasGeneralValueChanged(rec, 0)) return 1;
      continue;
    }
    int type = 0;
    void* value = KLVControlValue::fieldValue(rec, d.fieldNum, type);
    if (value && KLVControlValue::differs(d.control, d.controlType, value, type, KLVControlValue::viewRules)) return 1;
  }
  return 0;
}

KLVRecViewArray::~KLVRecViewArray() { destroyAllItems(); }

int KLVRecViewArray::destroyItem(void* item) {
  auto* view = static_cast<KLVRecView*>(item);
  if (view) {
    // Must come before the delete: the view's destructor does not call finishControls.
    view->finishViewing();
    delete view;
  }
  return 0;
}
