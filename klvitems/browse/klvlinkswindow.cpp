/*
 * Handles making and editing links between records. The links window stays open beside the item
 * windows; its first button takes the record from CurRecordWindow, adds a link to the record of
 * the view it was opened from and has that view's link list reloaded. The details window works
 * directly on one link inside the current record's list and writes to it only when confirmed. A
 * link's own record view holds a single field, the linked record's number.
 */
#include "klvlinkswindow.h"

#include <string>
#include "controls.h"
#include "item.h"
#include "klvbrowsehooks.h"
#include "klvdefs.h"
#include "klvitembrowse.h"
#include "klvlink.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "recedit.h"

namespace {
constexpr unsigned long kTickMs = 1000;
}

ALinksWindow::ALinksWindow(IWindow* owner, KLVRecView* linkView, unsigned long dialogId)
    : IFrameWindow(IResourceId(dialogId), IWindow::desktopWindow(), owner), view(linkView) {
  ICommandHandler::handleEventsFor(this);
  ticker_.startHandling(this, kTickMs);
  const ISize screen = IWindow::screenSize();
  // Puts the window against the right edge: a screen 1024 wide and a window 300 wide give x = 724.
  moveTo(IPoint(screen.width() - size().width(), 0));
  show();
}

// The ticker keeps a plain pointer to this window, so the timer must stop before the window goes.
ALinksWindow::~ALinksWindow() { ticker_.stopHandling(this); }

int ALinksWindow::Ticker::timerExpired(IEvent&) {
  // The small window stays above the item windows the user browses meanwhile.
  window_->refresh();
  return 1;
}

int ALinksWindow::linkShownRecord() {
  KLVItemBrowse* shown = CurRecordWindow();
  if (!shown) {
    KLVMsg::userMsg("Unable to link record, no valid record to link is showing", KLVStyle::failure, this);
    return RC_NOTHING_TO_DO;
  }
  KLVRec* rec = shown->curRec;
  // pmassert is true when its condition fails, so a missing record ends the call here.
  if (pmassert(rec != nullptr)) return RC_NOTHING_TO_DO;
  KLVMsg::userMsg(KLVString("Linked to Rec# ") + KLVString(std::to_string(rec->recNum)), KLVStyle::notice, this);
  auto* item = dynamic_cast<KLVItem*>(view && view->browse ? view->curRec() : nullptr);
  if (item) item->addLink(rec->recNum, 1, "", 0);
  if (!view) return 0;
  // Control descriptors count from 1. Only the first select list is reloaded, and only if the hook
  // is installed.
  for (int i = 1; i <= view->numControls(); ++i) {
    KLVControlInfo* info = view->descriptor(i);
    if (info && info->controlType == CONTROL_TYPE_ITEM_SELECTLIST) {
      if (auto reload = BrowseHooks().reloadLinkList) reload(info->control);
      break;
    }
  }
  return 0;
}

int ALinksWindow::command(ICommandEvent& event) {
  switch (event.commandId()) {
    // Counts as handled even when nothing could be linked.
    case 1: linkShownRecord(); return 1;
    case 2: close(); return 1;
    default: return 0;
  }
}

ALinksWindow* ShowLinksWindow(KLVRecView* view) {
  KLVProgram* program = KLVItemsProgram();
  auto* window = new ALinksWindow(program ? program->getMainWindow() : nullptr, view, LINKS_WINDOW_ID);
  // The window object goes with its window when the user closes it.
  window->setAutoDeleteObject(true);
  return window;
}

int ShowLinksWindowEntry(KLVRecView* view) {
  ShowLinksWindow(view);
  return 0;
}

ALinkDetailsWindow::ALinkDetailsWindow(unsigned long dialogId, IWindow* owner, KLVRecView* linkView,
                                       unsigned long linkedRecNum)
    : KLVEntryWindow(dialogId, owner, nullptr, 1, 0), view(linkView), curRec(linkView ? linkView->curRec() : nullptr),
      link(nullptr), relationshipField(nullptr) {
  auto* item = dynamic_cast<KLVItem*>(curRec);
  // The link stays the property of the item's list and must not be deleted here; it is null if the
  // record is no KLVItem or has no such link.
  link = item ? item->linkList.findLink(linkedRecNum) : nullptr;
  pmassert(link != nullptr);
  relationshipField = new KLVEntryField(LINK_RELATIONSHIP_FIELD_ID, this, LINK_RELATIONSHIP_LABEL_ID,
                                        FIELD_TYPE_STRING, 0, 0);
  if (link) relationshipField->setValue(link->relationship);
  initialFocusWindow = relationshipField;
}

int ALinkDetailsWindow::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case 1:
      // Without a link, confirming just closes the window.
      if (link) {
        relationshipField->getValue(link->relationship);
        link->save();
      }
      dismiss(1);
      return 1;
    case 2:
      dismiss(2);
      return 1;
    default:
      return KLVDialog::command(event);
  }
}

int ALinkView::initControls(KLVViewWindow* window) {
  linkedRecNumField = new KLVEntryField(LINK_RECNUM_FIELD_ID, window, LINK_RECNUM_LABEL_ID, FIELD_TYPE_INT, 0, 0);
  window->initialFocusWindow = linkedRecNumField;
  // Room for one control is set up first, then slot 1 is filled.
  initControlInfo(1);
  setControlInfo(1, linkedRecNumField, CONTROL_TYPE_ENTRY_FIELD, LINK_RECNUM_FIELD_ID, LINK_RECNUM_FIELD, 0, 0);
  return 0;
}

KLVRecView* MakeLinkView(KLVModule* module, int, KLVRecDef* def, int) { return new ALinkView(module, def); }
