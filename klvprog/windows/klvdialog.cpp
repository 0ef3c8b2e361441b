// Dialogs, entry windows and view windows.
#include "iexcept.h"
#include "imenu.h"
#include "klvframe.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvwinsvc.h"
#include "profile.h"
#include "toolbar.h"

namespace {
constexpr unsigned long sharedEntryAccelerators = 1201;

enum : unsigned long {
  cmdOk = 1, cmdCancel = 2
};

// Null when there is no program object; callers then leave the window colours alone.
KLVProfileOptions* programOptions() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getOptions() : nullptr;
}
}  // namespace

KLVDialog::KLVDialog(unsigned long id, IWindow* owner, unsigned int flags, unsigned int menuId)
    : KLVFrameWindow(IResourceId(id), owner), flags(flags) {
  finishConstruction(menuId);
}

KLVDialog::KLVDialog(const IResourceId& resourceId, IWindow* owner, unsigned int flags, unsigned int menuId)
    : KLVFrameWindow(resourceId, owner), flags(flags) {
  finishConstruction(menuId);
}

KLVDialog::KLVDialog(const IResourceId& resourceId, IWindow* parent, IWindow* owner, unsigned int flags,
                     unsigned int menuId)
    : KLVFrameWindow(resourceId, parent, owner), flags(flags) {
  finishConstruction(menuId);
}

KLVDialog::KLVDialog(const IResourceId& resourceId, IWindow* parent, IWindow* owner, const IRectangle rect,
                     const IFrameWindow::Style& style, const char* title, unsigned int flags, unsigned int menuId)
    : KLVFrameWindow(resourceId.id(), parent, owner, rect, style, title), flags(flags) {
  finishConstruction(menuId);
}

// The common end of the four constructors. It runs before the constructor body of a derived class,
// so a derived window sets initialFocusWindow in its own body, after the reset here.
void KLVDialog::finishConstruction(unsigned int menuId) {
  ICommandHandler::handleEventsFor(this);
  KLVDestroyHandler::handleEventsFor(this);
  handlers = nullptr;
  initialFocusWindow = nullptr;
  if (!(flags & KLVWIN_NO_CENTER)) KLVWindow::centerWindow(this);
  // Measured before the bars are added, so the window is centred a second time only if they
  // changed its size.
  ISize before = size();
  if (menuId) menuBar = new IMenuBar(IResourceId(menuId), this);
  toolBar = setToolBar(flags);
  // The menu bar and tool bar make the frame grow: centred means centred as it is now.
  if (!(flags & KLVWIN_NO_CENTER) && !(size() == before)) KLVWindow::centerWindow(this);
  if (!(flags & KLVWIN_NO_COLORS))
    if (KLVProfileOptions* options = programOptions()) options->setWindowColor(this);
  constructed = 1;
}

// stopped keeps the teardown from running twice. Because this is a destructor, destroy() here is
// the KLVDialog version even if a derived class has its own.
KLVDialog::~KLVDialog() {
  if (!stopped) {
    KLVDestroyHandler::stopHandlingEventsFor(this);
    destroy();
    stopped = 1;
  }
}

int KLVDialog::save(unsigned int) { return 0; }

// The dialog takes ownership: destroy deletes the handler, so it must come from new. The link is
// stored in the handler itself, so one handler can belong to only one dialog. New handlers go to
// the front and are asked first.
void KLVDialog::addHandler(KLVBrowseHandler* handler) {
  if (!handler) return;
  handler->next = handlers;
  handlers = handler;
}

// The first handler that returns nonzero ends the round, and those added before it are not asked.
int KLVDialog::fieldChanged(KLVEntryField* field) {
  for (KLVBrowseHandler* h = handlers; h; h = h->next)
    if (h->controlChanged(field)) return 1;
  return 0;
}

int KLVDialog::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case cmdOk:
    case cmdCancel:
      dismiss(event.commandId());
      return 1;
    default:
      return HelpMenuCommand(event.commandId());
  }
}

int KLVDialog::systemCommand(ICommandEvent& event) {
  // The command is posted, not handled on the spot, so it arrives later through command() of the
  // actual window class. Returning 1 marks the close as handled, which keeps the default close
  // from running as well.
  if (event.commandId() != ICommandEvent::sysClose) return 0;
  // Close in the system menu is Quit: the window's own quit handling decides.
  postEvent(IEvent::command, IEventData(cmdCancel), IEventData(ICommandEvent::otherSource));
  return 1;
}

// Commands are cut off first so that none reaches a half-dismantled dialog, and the colours are
// saved while the window can still be asked for them.
void KLVDialog::destroy() {
  ICommandHandler::stopHandlingEventsFor(this);
  if (!(flags & KLVWIN_NO_COLORS)) {
    if (KLVProfileOptions* options = programOptions()) {
      try {
        options->saveWindowColor(this);
      } catch (const IException&) {
        // Saving the colours must not fail the destruction.
      }
    }
  }
  while (handlers) {
    KLVBrowseHandler* h = handlers;
    // The link must be taken before the delete, since it lives in the handler being deleted. The
    // loop leaves handlers null.
    handlers = h->next;
    delete h;
  }
  delete menuBar;
  menuBar = nullptr;
}

KLVEntryWindow::KLVEntryWindow(unsigned long id, IWindow* owner, void* data, unsigned int flags, unsigned int menuId)
    : KLVDialog(id, owner, flags, menuId), data(data) {
  installAccelerators();
}

KLVEntryWindow::KLVEntryWindow(const IResourceId& resourceId, IWindow* owner, void* data, unsigned int flags,
                               unsigned int menuId)
    : KLVDialog(resourceId, owner, flags, menuId), data(data) {
  installAccelerators();
}

KLVEntryWindow::KLVEntryWindow(const IResourceId& resourceId, IWindow* parent, IWindow* owner, void* data,
                               unsigned int flags, unsigned int menuId)
    : KLVDialog(resourceId, parent, owner, flags, menuId), data(data) {
  installAccelerators();
}

KLVEntryWindow::KLVEntryWindow(const IResourceId& resourceId, IWindow* parent, IWindow* owner, const IRectangle rect,
                               const IFrameWindow::Style& style, const char* title, void* data, unsigned int flags,
                               unsigned int menuId)
    : KLVDialog(resourceId, parent, owner, rect, style, title, flags, menuId), data(data) {
  installAccelerators();
}

void KLVEntryWindow::installAccelerators() {
  // The window's own keys (when it has a table) and then the shared ones.
  AcceleratorTableControl(0, 46, this, static_cast<unsigned short>(id()));
  AcceleratorTableControl(0, 47, this, sharedEntryAccelerators);
}

// Only places the focus; the window becomes visible in showModally, which DoEntryWindow calls
// next.
int KLVEntryWindow::display() {
  if (initialFocusWindow) initialFocusWindow->setFocus();
  return 0;
}

// OK runs in a fixed order: all beforeSave calls, save, all afterSave calls, then dismissal. One
// refusal stops it before anything is saved, and a nonzero result of save stops it before
// afterSave; in both cases the window stays open. Cancel skips the handlers altogether.
int KLVEntryWindow::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case cmdOk: {
      // data is an untyped pointer, so a handler may treat it as a record only in a window that
      // was built with one.
      KLVRec* passed = static_cast<KLVRec*>(data);
      for (KLVBrowseHandler* h = handlers; h; h = h->next)
        if (h->beforeSave(passed, 0) == RC_SAVE_REFUSED) return RC_SAVE_REFUSED;
      if (save(0)) return 1;
      for (KLVBrowseHandler* h = handlers; h; h = h->next) h->afterSave(passed, 0, 0);
      dismiss(cmdOk);
      return 1;
    }
    case cmdCancel:
      dismiss(cmdCancel);
      return 1;
    default:
      return KLVDialog::command(event);
  }
}

// Takes ownership of the window and deletes it once the modal loop has ended. The result is 0
// whichever button closed it, so a caller that needs the outcome must find it elsewhere, as the
// combo box does by refilling from its list.
int DoEntryWindow(unsigned int, KLVEntryWindow* window) {
  if (!window) return 0;
  window->display();
  window->showModally();
  delete window;
  return 0;
}

KLVViewWindow::KLVViewWindow(KLVRecView* view, unsigned long id, IWindow* owner, unsigned int flags,
                             unsigned int menuId)
    : KLVDialog(id, owner, flags, menuId), recView(view) {
  // The parameter id hides the method of that name, hence this->id(). View windows load only their
  // own key table, not the shared entry keys.
  AcceleratorTableControl(0, 46, this, static_cast<unsigned short>(this->id()));
}

KLVViewWindow::KLVViewWindow(KLVRecView* view, const IResourceId& resourceId, IWindow* owner, unsigned int flags,
                             unsigned int menuId)
    : KLVDialog(resourceId, owner, flags, menuId), recView(view) {
  AcceleratorTableControl(0, 46, this, static_cast<unsigned short>(id()));
}

KLVViewWindow::KLVViewWindow(KLVRecView* view, const IResourceId& resourceId, IWindow* parent, IWindow* owner,
                             unsigned int flags, unsigned int menuId)
    : KLVDialog(resourceId, parent, owner, flags, menuId), recView(view) {
  AcceleratorTableControl(0, 46, this, static_cast<unsigned short>(id()));
}

KLVViewWindow::KLVViewWindow(KLVRecView* view, const IResourceId& resourceId, IWindow* parent, IWindow* owner,
                             const IRectangle rect, const IFrameWindow::Style& style, const char* title,
                             unsigned int flags, unsigned int menuId)
    : KLVDialog(resourceId, parent, owner, rect, style, title, flags, menuId), recView(view) {
  AcceleratorTableControl(0, 46, this, static_cast<unsigned short>(id()));
}

// Replaces the KLVDialog handling, so OK and Cancel stay unhandled here and do not dismiss the
// view.
int KLVViewWindow::command(ICommandEvent&) { return 0; }

int KLVViewWindow::setViewWindowSize(int width, int height) {
  sizeTo(ISize(width, height));
  // The frame that shows the view: nudging its size makes it lay out again.
  IFrameWindow* shower = nullptr;
  // Climbs to the nearest ancestor that is a frame window and gives up at the desktop, so a view
  // without such a frame is only resized itself.
  for (IWindow* p = parent(); p && p != desktopWindow() && !shower; p = p->parent())
    shower = dynamic_cast<IFrameWindow*>(p);
  if (shower) {
    ISize s = shower->size();
    // A frame of 400 by 300 goes to 401 by 301 and straight back. Setting the same size alone
    // would change nothing and so cause no new layout.
    shower->sizeTo(ISize(s.width() + 1, s.height() + 1));
    shower->sizeTo(s);
  }
  return 0;
}
