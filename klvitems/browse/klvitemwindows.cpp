// The item window launchers and the entries of the item windows.
#include "klvitemwindows.h"
#include "klvwindowties.h"

#include "browse.h"
#include "item.h"
#include "klvbrowsehooks.h"
#include "klvdefs.h"
#include "klvitembrowse.h"
#include "klvlinkswindow.h"
#include "klvprintwindow.h"
#include "klvprogram.h"
#include "klvwindowentries.h"

namespace {
// Each launcher ORs its constant into the caller's flags, so a caller can add bits but cannot
// switch one of these off.
constexpr unsigned int kShowViewFlags = 0x23271;
constexpr unsigned int kViewItemFlags = 0x21261;
constexpr unsigned int kBrowseItemsFlags = 0x14241;
constexpr unsigned int kBrowseSubItemsFlags = 0x21241;

// The worker common to the launchers: the window, the handler, the modal run,
// the record handed back and the views deleted. failIfNoWindow: 10015 without
// a platform window (the show window).
int RunItemWindow(unsigned long windowId, const char* title, KLVRec*& rec, KLVBrowseHandler* handler,
                  KLVRecView* view, KLVSearch* search, unsigned int flags, KLVRecView* parentView,
                  int useParentOwner, bool failIfNoWindow) {
  // The window id is passed twice, as the frame's resource id and, cast to unsigned int, as the
  // menu id.
  KLVItemBrowse* window =
      CreateItemBrowseWindow(IResourceId(windowId), IWindow::desktopWindow(), ItemWindowOwner(parentView, useParentOwner),
                             ItemWindowRect(), ItemWindowStyle(), title, rec, flags, static_cast<unsigned int>(windowId),
                             view, search, parentView);
  if (failIfNoWindow && !window->isValid()) {
    // The handler has not been added to the window at this point, so it has to be deleted
    // separately.
    delete handler;
    window->viewList.removeAllViews();
    delete window;
    return RC_ABORTED;
  }
  // Added ahead of showItem and the modal run, so that the handler is already in place when the
  // first record is shown here.
  if (handler) window->addHandler(handler);
  if (window->browseFlags & KLVBROWSE_CLIENT_CANVAS) window->showItem(window->curRec, nullptr);
  window->showModally();
  // rec is a reference: the caller gets the record the window ended on, which need not be the one
  // passed in, and must release that one. It can be null.
  rec = window->curRec;
  // The record goes back to the caller: the window must not end its use.
  window->curRec = nullptr;
  if (rec) KLVRecPresenter::of(rec).endBrowsing(rec);
  window->viewList.removeAllViews();
  delete window;
  return 0;
}

// What the wrappers do with the record the window handed back.
void ReleaseRecord(KLVRec* rec, bool always) {
  // Example with always false: a sub-record with recNum 7 is left to its array, while one with
  // recNum 0 is deleted, as is a record that is no sub-record. With always true the sub-record
  // test is skipped.
  if (!rec) return;
  if (!always && rec->isSubRec() && rec->recNum != 0) return;   // it belongs to its array
  delete rec;
}

// Null for a null record and also for a definition that is not a KLVItemDef, so callers must test
// the result.
KLVItemDef* DefOf(KLVRec* rec) { return rec ? dynamic_cast<KLVItemDef*>(rec->recDef) : nullptr; }

// ---- Entries in the forms the callers use ----
int EntryViewItem(KLVModule* m, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* h, KLVRecView* view,
                  unsigned int style, KLVRecView* parent, int disable, int autoReturn) {
  // The unsigned long recNum selects the overload that reads by record number. There disable
  // arrives as useParentOwner and autoReturn as extra, which makes the window close on save.
  return ViewItem(m, def, recNum, h, view, style, parent, disable, autoReturn);
}
int EntryBrowseItems(KLVModule* m, KLVItemDef* def, KLVRecView* view, int cmd, KLVBrowseHandler* h, KLVSearch* s,
                     unsigned int style, KLVRecView* parent, int disable) {
  // The cast to ItemCmd matters: it selects the overload that reads by command and not the one
  // that reads by record number. disable becomes useParentOwner.
  return BrowseItems(m, def, view, static_cast<ItemCmd>(cmd), h, s, style, parent, disable);
}
int EntryBrowseSubItems(KLVModule* m, KLVRecArray* array, int cmd, KLVBrowseHandler* h, KLVSearch* s,
                        unsigned int style, KLVRecView* parent, int disable) {
  return BrowseSubItems(m, array, static_cast<ItemCmd>(cmd), h, s, style, parent, disable);
}
int SubItemsFromList(KLVModule* m, KLVRecArray* array, int cmd, unsigned long recNum, KLVBrowseHandler* h,
                     KLVSearch* s, unsigned int flags, KLVRecView* owner, int ownedByView) {
  // A new item goes by command even when a record number is given. Otherwise a nonzero number wins
  // over the command: cmd other than newItem with recNum 12 opens record 12, and with recNum 0 the
  // command decides.
  if (cmd == newItem || recNum == 0) return BrowseSubItems(m, array, static_cast<ItemCmd>(cmd), h, s, flags, owner, ownedByView);
  return BrowseSubItems(m, array, recNum, h, s, flags, owner, ownedByView);
}
int EntryShowView(KLVModule* m, unsigned long type, unsigned int flags, KLVRecView* parent, int disable) {
  return ShowView(m, type, flags, parent, disable);
}
KLVControl* EntryFindSpecialControl(KLVRecView* view, int id) {
  auto* item = dynamic_cast<AGeneralItemView*>(view);
  // A view of another class has no special controls to search, so it gives null just as a null
  // view does.
  return item ? item->findSpecialControl(id) : nullptr;
}
}  // namespace

KLVBrowseHooks& BrowseHooks() {
  // Built on the first call and shared from then on. The reference lets other code install its
  // functions here, and readers test a hook for null before calling it.
  static KLVBrowseHooks hooks;
  return hooks;
}

IFrameWindow::Style ItemWindowStyle() {
  return IFrameWindow::defaultStyle() & ~(IFrameWindow::minimizeButton | IFrameWindow::maximizeButton);
}

IRectangle ItemWindowRect() { return IRectangle(IPoint(0, 0), ISize(600, 400)); }

IWindow* ItemWindowOwner(KLVRecView* parentView, int useParentOwner) {
  // The parent's browse window is preferred, then its view window. A parent view with neither
  // falls through to the program's main window, and without a program the owner is null.
  if (useParentOwner && parentView) {
    if (parentView->browse) return parentView->browse;
    if (parentView->viewWindow) return parentView->viewWindow;
  }
  KLVProgram* program = KLVItemsProgram();
  return program ? program->getMainWindow() : nullptr;
}

KLVItemBrowse* CreateItemBrowseWindow(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                      const IFrameWindow::Style& style, const char* title, KLVRec* rec,
                                      unsigned int flags, unsigned int windowId, KLVRecView* view, KLVSearch* search,
                                      KLVRecView* parentView) {
  // The caller owns the new window; RunItemWindow deletes it once the modal run is over.
  return new KLVItemBrowse(id, parent, owner, rect, style, title, rec, flags, windowId, view, search, parentView);
}

int ShowView(KLVItemDef*, KLVRec*& rec, unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  // Tested before any window is built, because RunItemWindow expects a record to show. No view,
  // search or handler is passed on, and this is the one launcher that reports a missing platform
  // window.
  if (!rec) return RC_NOTHING_TO_DO;
  return RunItemWindow(SHOW_WINDOW_ID, "Show Window", rec, nullptr, nullptr, nullptr, flags | kShowViewFlags,
                       parentView, useParentOwner, true);
}

int ViewItem(KLVModule*, KLVRec*& rec, KLVBrowseHandler* handler, KLVRecView* view, unsigned int flags,
             KLVRecView* parentView, int useParentOwner, int extra) {
  if (!rec) {
    delete handler;
    return RC_NOTHING_TO_DO;
  }
  const bool sub = rec->isSubRec();
  // The tests below look at the caller's flags and not at the combined value, so bits from
  // kViewItemFlags cannot influence them.
  unsigned int all = flags | kViewItemFlags;
  if (extra) all |= KLVBROWSE_CLOSE_ON_SAVE;
  // A whole record gets the calendar day bit unless the caller asked for
  // KLVBROWSE_SAVE_TAKES_VALUES; a sub-record never gets it here.
  if (!sub && !(flags & KLVBROWSE_SAVE_TAKES_VALUES)) all |= KLVBROWSE_CALENDAR_DAY;
  return RunItemWindow(sub ? VIEW_SUBITEM_WINDOW_ID : VIEW_ITEM_WINDOW_ID, "View Item", rec, handler, view, nullptr,
                       all, parentView, useParentOwner, false);
}

int BrowseItems(KLVModule*, KLVItemDef* def, KLVRec*& rec, KLVBrowseHandler* handler, KLVSearch* search,
                unsigned int flags, KLVRecView* parentView, int useParentOwner, KLVRecView* view) {
  if (!rec) {
    // With no window to take them over, the handler and the view would be lost, so both are
    // deleted here. Callers must not use either afterwards.
    delete handler;
    delete view;
    return RC_NOTHING_TO_DO;
  }
  // A caller may leave out the definition; the record's own then supplies the default search.
  if (!def) def = DefOf(rec);
  if (!search && def) {
    search = def->defaultSearch;
    // An indexed default search is moved to the entry of the record being opened, so that browsing
    // goes on from that record. This happens only when the caller passed no search and the record
    // is a KLVDbRec.
    if (def->defaultSearch && def->defaultSearch->usesIndex())
      if (auto* dbRec = dynamic_cast<KLVDbRec*>(rec)) def->defaultSearch->setCurIndexEntryFromRec(dbRec, 1);
  }
  return RunItemWindow(BROWSE_ITEMS_WINDOW_ID, "Browse Items", rec, handler, view, search, flags | kBrowseItemsFlags,
                       parentView, useParentOwner, false);
}

int BrowseSubItems(KLVModule*, KLVRecArray*, KLVRec*& rec, KLVBrowseHandler* handler, KLVSearch* search,
                   unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  // No default search is filled in for sub-records: a null search reaches the window as null.
  if (!rec) {
    delete handler;
    return RC_NOTHING_TO_DO;
  }
  return RunItemWindow(BROWSE_SUBITEMS_WINDOW_ID, "Browse SubItems", rec, handler, nullptr, search,
                       flags | kBrowseSubItemsFlags, parentView, useParentOwner, false);
}

int ShowView(KLVModule*, unsigned long type, unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  // The view is shown on a new item made for the purpose. An unknown type, or a definition of
  // another class, leaves rec null and ends in RC_NOTHING_TO_DO.
  KLVRec* rec = def ? def->getItem(newItem, nullptr, nullptr, 1, 0) : nullptr;
  if (!rec) return RC_NOTHING_TO_DO;
  const int rc = ShowView(def, rec, flags, parentView, useParentOwner);
  // rec may have been replaced during the run, so the release works on the value handed back.
  ReleaseRecord(rec, false);
  return rc;
}

int ViewItem(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
             KLVRecView* view, unsigned int flags, KLVRecView* parentView, int useParentOwner, int extra) {
  // A null definition needs no error path of its own: the null record makes the next call delete
  // the handler and return RC_NOTHING_TO_DO.
  KLVRec* rec = def ? def->getItem(cmd, nullptr, search, 1, 1) : nullptr;
  const int rc = ViewItem(module, rec, handler, view, flags, parentView, useParentOwner, extra);
  ReleaseRecord(rec, false);
  return rc;
}

int ViewItem(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler, KLVRecView* view,
             unsigned int flags, KLVRecView* parentView, int useParentOwner, int extra) {
  KLVRec* rec = def ? def->getItem(recNum, nullptr, 1, 1) : nullptr;
  const int rc = ViewItem(module, rec, handler, view, flags, parentView, useParentOwner, extra);
  ReleaseRecord(rec, false);
  return rc;
}

int BrowseItems(KLVModule* module, unsigned long recNum, KLVBrowseHandler* handler, KLVSearch* search,
                unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  // The record is read through the general item definition, since only its number is known. DefOf
  // then takes the definition from the record itself, and that one supplies the default search if
  // the caller gave none.
  KLVRec* rec = general ? general->getItem(recNum, search, 1, 1) : nullptr;
  const int rc = BrowseItems(module, DefOf(rec), rec, handler, search, flags, parentView, useParentOwner, nullptr);
  // Browsed records are released with always true, so even a sub-record with a number is deleted.
  ReleaseRecord(rec, true);
  return rc;
}

int BrowseItems(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler,
                KLVSearch* search, unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  // Filled in before the read so that the record is fetched through the same search the window
  // browses with. The overload called below then finds a search already set and skips its index
  // positioning.
  if (!search && def) search = def->defaultSearch;
  KLVRec* rec = def ? def->getItem(recNum, search, 1, 1) : nullptr;
  const int rc = BrowseItems(module, def, rec, handler, search, flags, parentView, useParentOwner, nullptr);
  ReleaseRecord(rec, true);
  return rc;
}

int BrowseItems(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
                unsigned int flags, KLVRecView* parentView, int useParentOwner, KLVRecView* view) {
  if (!search && def) search = def->defaultSearch;
  // The command is carried out relative to search, which is why the default had to be chosen
  // first.
  KLVRec* rec = def ? def->getItem(cmd, nullptr, search, 1, 1) : nullptr;
  const int rc = BrowseItems(module, def, rec, handler, search, flags, parentView, useParentOwner, view);
  ReleaseRecord(rec, true);
  return rc;
}

int BrowseItems(KLVModule* module, KLVItemDef* def, KLVRecView* view, ItemCmd cmd, KLVBrowseHandler* handler,
                KLVSearch* search, unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  // Only the argument order changes; the view still passes to the called overload, which deletes
  // it if no record is found.
  return BrowseItems(module, def, cmd, handler, search, flags, parentView, useParentOwner, view);
}

int BrowseSubItems(KLVModule* module, KLVRecArray* array, unsigned long recNum, KLVBrowseHandler* handler,
                   KLVSearch* search, unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  // The array hands out its own sub-record, so the release below keeps one that has a number and
  // deletes only one whose recNum is still 0.
  KLVRec* rec = array ? array->getItem(recNum, search) : nullptr;
  const int rc = BrowseSubItems(module, array, rec, handler, search, flags, parentView, useParentOwner);
  ReleaseRecord(rec, false);
  return rc;
}

int BrowseSubItems(KLVModule* module, KLVRecArray* array, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
                   unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  // As with a record number, a null array gives a null record, and the call below disposes of the
  // handler.
  KLVRec* rec = array ? array->getItem(cmd, search) : nullptr;
  const int rc = BrowseSubItems(module, array, rec, handler, search, flags, parentView, useParentOwner);
  ReleaseRecord(rec, false);
  return rc;
}

int KLVItemWindowsInit() {
  // Callers reach the launchers through these pointers, so this must run before any of them is
  // used; KLVItemsInit calls it at start-up.
  BrowseItemsFPtr = EntryBrowseItems;
  BrowseSubItemsFPtr = SubItemsFromList;
  KLVItemWindowEntries& e = ItemWindowEntries();
  e.viewItem = EntryViewItem;
  // ViewItem is overloaded; the type of the viewRecord pointer picks the form that is stored.
  e.viewRecord = ViewItem;
  e.browseItems = EntryBrowseItems;
  e.browseSubItems = EntryBrowseSubItems;
  e.showView = EntryShowView;
  e.showPrintWindow = ShowPrintWindow;
  e.printReport = PrintReportFunction;
  e.showLinksWindow = ShowLinksWindowEntry;
  e.findSpecialControl = EntryFindSpecialControl;
  KLVWindowTiesInit();
  return 0;
}
