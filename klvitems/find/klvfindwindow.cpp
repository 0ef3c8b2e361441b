// The find window and its launchers.
#include "klvfindwindow.h"
#include <algorithm>
#include <cctype>
#include <string>
#include "browse.h"
#include "folder.h"
#include "function.h"
#include "ihelp.h"
#include "imenu.h"
#include "item.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvsearchcontrols.h"
#include "klvsearchitem.h"
#include "klvwindowentries.h"

namespace {
enum : unsigned long {
  cmdOk = 1,
  cmdQuit = 2,
  cmdHelpGeneral = 1302,
  cmdHelpButton = 1404,
  cmdFocusFirst = 1901,
  resultsListTypeView = 26,
  resultsListType = 25,
  findRecNumType = 29,
  runIconOptionsCode = 5559,
};
constexpr int loadFirstCommand = 67;
constexpr int setAdvancedSearchFunctionId = 32;

KLVItemDef* Def(unsigned long type) {
  return KLVRecDef::isItemDefSet(type) ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
}

IFrameWindow::Style FindFrameStyle() {
  return IFrameWindow::defaultStyle() & ~IFrameWindow::shellPosition & ~IFrameWindow::minimizeButton;
}

// The last record of a window that closed, unless its array owns it.
void DeleteLastRecord(KLVRec* rec) {
  // A sub-record with a number is left alone because its array holds it; one still numbered 0 was
  // never stored and is deleted here like other records. A use still held on the record is given
  // back before the delete.
  if (!rec || ((rec->ramFlags & RECFLAG_SUBREC) && rec->recNum != 0)) return;
  if (rec->isInUse()) rec->unuse();
  delete rec;
}

// A search walks an index when it has one to walk.
bool WalksIndex(KLVItemSearch* search) { return search && search->indexNum != 0; }

KLVRecBrowse* PlainBrowseItemsWindow(KLVModule*, IWindow* owner, const IRectangle& rect, KLVRec* rec,
                                     unsigned int options, KLVRecView* view, KLVSearch* search,
                                     KLVRecView* parentView) {
  return new KLVRecBrowse(IResourceId(BROWSE_ITEMS_WINDOW_ID), IWindow::desktopWindow(), owner, rect,
                          FindFrameStyle(), "Browse Items", rec, options, 0, view, search, parentView);
}

// FindItem is overloaded, so this wrapper fixes the form that takes a record number and gives the
// findItem entry a plain function to point to.
int FindItemEntry(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler,
                  KLVRecView* view, unsigned int options, int templateMode, KLVRecView* parentView,
                  int ownerIsParentView, int advanced) {
  return FindItem(module, def, recNum, handler, view, options, templateMode, parentView, ownerIsParentView, advanced);
}
}  // namespace

KLVFindWindowEntries& FindWindowEntries() {
  static KLVFindWindowEntries entries;
  return entries;
}

namespace {
// A stored search that OK gave to the parent view belongs to its advanced search now.
bool KeptByParent(KLVRec* rec, KLVRecView* parentView) {
  // Only the addresses are compared. The FindItem forms that fetch their own record ask this
  // before deleting it, because after OK the parent view's search may still point to it.
  auto* search = parentView ? dynamic_cast<KLVItemSearch*>(parentView->advancedSearch) : nullptr;
  return search && search->advancedSearchItem == rec;
}
}  // namespace

void KLVFindInit() {
  ItemWindowEntries().findItem = FindItemEntry;
  ItemWindowEntries().setAdvancedSearch = SetAdvancedSearch;
}

IWindow* FindWindowOwner(KLVRecView* parentView, int ownerIsParentView) {
  if (ownerIsParentView && parentView && parentView->browse) return parentView->browse;
  KLVProgram* program = KLVGetProgram();
  IWindow* main = program ? program->getMainWindow() : nullptr;
  if (!main) return nullptr;
  IWindow* owner = main->owner();
  return owner ? owner : main;
}

IRectangle FindWindowRect() {
  const ISize desktop = IWindow::desktopWindow()->size();
  const ISize size(600, 400);
  return IRectangle(IPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2), size);
}

KLVFindWindow::KLVFindWindow(unsigned long id, IWindow* owner, const char* title, KLVRec* rec, unsigned int options,
                             KLVRecView* view, KLVRecView* parent)
    : KLVRecBrowse(IResourceId(id), IWindow::desktopWindow(), owner, FindWindowRect(), FindFrameStyle(), title, rec,
                   options, static_cast<unsigned int>(id), view, nullptr, parent) {
  // A new window has no browse target, so stepping starts switched off; FindItem and
  // startBrowseItems turn it on once there is a window to step.
  enableStepping(false);
  if (menuBar) jumpList.startHandling(this, menuBar);
}

KLVFindWindow::~KLVFindWindow() {
  jumpList.stopHandling(this);
  dropSearch();
}

void KLVFindWindow::enableStepping(bool on) {
  if (buttonBar) {
    for (IGraphicPushButton* b : {buttonBar->next, buttonBar->previous})
      if (b) {
        if (on) b->show();
        else b->hide();
      }
  }
  if (menuBar) {
    menuBar->enableItem(KLVCMD_NEXT, on);
    menuBar->enableItem(KLVCMD_PREVIOUS, on);
  }
}

void KLVFindWindow::dropSearch() {
  if (!itemSearch) return;
  // The current record belongs to the window's caller, not to the search, so the link between them
  // is cut before the search is deleted.
  if (itemSearch->advancedSearchItem == curRec) itemSearch->advancedSearchItem = nullptr;
  delete itemSearch;
  itemSearch = nullptr;
}

// The criteria come from the first source that applies: the view's own advanced search, then the
// form's record in template mode, then a search item, and last the controls of a find view. In
// template mode and for a search item the existing search stays while nothing was changed and
// force is 0, which keeps its index position for Next and Previous; the other two sources build a
// search on each call.
int KLVFindWindow::makeSearch(int force) {
  KLVRecView* view = currentView();
  KLVRec* rec = curRec;
  if (!view || !rec) return 0;
  auto* advancedSearch = dynamic_cast<KLVItemSearch*>(view->advancedSearch);
  // An advanced search without its stored item fails the assertion and falls through to the form's
  // own criteria.
  if (advancedSearch && pmassertContinue(advancedSearch->advancedSearchItem != nullptr) == 0) {
    KLVItemSearch* made = MakeSearchFromSearchItem(advancedSearch->advancedSearchItem);
    // The stored item goes on belonging to the view's advanced search, so the search made from it
    // here must not hold it too.
    made->advancedSearchItem = nullptr;
    if (made != itemSearch) dropSearch();
    itemSearch = made;
    return 0;
  }
  const bool changed = KLVRecPresenter::of(rec).hasRecChanged(rec, this) != 0;
  if (templateMode) {
    if (changed || force) {
      KLVRecPresenter::of(rec).loadRecFromDisplay(rec, this);
      rec->ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
      dropSearch();
      itemSearch = new KLVItemSearch(0, rec->recType(), "", rec, 0);
      itemSearch->setBestIndex(nullptr);
    } else if (!itemSearch) {
      itemSearch = new KLVItemSearch(0, rec->recType(), "", nullptr, 0);
    }
    return 0;
  }
  if (rec->recType() == SEARCH_ITEM_TYPE) {
    if (changed || force || !itemSearch) {
      KLVRecPresenter::of(rec).loadRecFromDisplay(rec, this);
      rec->ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
      dropSearch();
      itemSearch = MakeSearchFromSearchItem(rec);
    }
    return 0;
  }
  dropSearch();
  itemSearch = MakeSearchFromFindView(dynamic_cast<AGeneralItemView*>(view), 0);
  return 0;
}

// Brings the search up to date, then either moves the browse target or, without one, opens a
// Browse Items window on the match. Only First and Last can open it, since Next and Previous need
// a shown record to start from.
int KLVFindWindow::findMatch(int command) {
  makeSearch(0);
  if (!itemSearch) {
    IWindow::alarm();
    return 0;
  }
  // A search pinned to one record has no next or previous, so the command becomes First. With
  // pinnedRecNum 42 and no browse target, Next therefore goes on to open the window and does not
  // reach the message below.
  if (itemSearch->pinnedRecNum != 0) command = KLVCMD_FIRST;
  if (browseTarget) {
    // The target may have moved since the last search, so the index position is set to the record
    // it shows before stepping; otherwise Next could go on from an older place.
    if ((command == KLVCMD_NEXT || command == KLVCMD_PREVIOUS) && WalksIndex(itemSearch))
      if (auto* shown = dynamic_cast<KLVDbRec*>(browseTarget->curRec)) itemSearch->setCurIndexEntryFromRec(shown, 0);
    browseTarget->changeCurRec(command, itemSearch);
  } else if (command == KLVCMD_FIRST || command == KLVCMD_LAST) {
    KLVItemDef* def = curRec ? dynamic_cast<KLVItemDef*>(curRec->recDef) : nullptr;
    if (def)
      startBrowseItems(def->module, def, nullptr, command == KLVCMD_FIRST ? firstItem : lastItem, nullptr, itemSearch,
                       0, nullptr);
  } else {
    KLVMsg::userMsg("You must select First or Last before perfoming Prev or Next.", KLVStyle::notice, this);
    return 0;
  }
  // Posted, not called, so the focus moves only after the present command has been handled.
  postEvent(IEvent::command, IEventData(cmdFocusFirst));
  return 0;
}

int KLVFindWindow::startBrowseItems(KLVModule* module, KLVItemDef* def, KLVRecView* view, ItemCmd cmd,
                                    KLVBrowseHandler* handler, KLVSearch* search, unsigned int options,
                                    KLVRecView* parent) {
  KLVItem* found = def ? def->getItem(cmd, nullptr, search, 0, 1) : nullptr;
  if (!found) {
    IWindow::alarm();
    return 0;
  }
  enableStepping(true);
  // The new window gets its own search of the same record type but without a criteria record, so
  // it does not share itemSearch's position. It starts at the found record when it walks an index,
  // and it has to outlive the window.
  KLVItemSearch* second = nullptr;
  auto* given = dynamic_cast<KLVItemSearch*>(search);
  if (given && given->recType != 0) {
    second = new KLVItemSearch(0, given->recType, "", nullptr, 0);
    if (WalksIndex(second)) second->setCurIndexEntryFromRec(found, 0);
  }
  auto make = FindWindowEntries().makeBrowseItemsWindow;
  if (!make) make = PlainBrowseItemsWindow;
  KLVRecBrowse* window = make(module, FindWindowOwner(parentView, 1), FindWindowRect(), found,
                              options | BROWSE_ITEMS_OPTIONS, view, second, parent);
  // While the window runs modally, browseTarget lets findMatch move it instead of opening another.
  // It is cleared before the window is deleted, so that no later command uses a dead pointer.
  browseTarget = window;
  if (handler) window->addHandler(handler);
  window->showItem(found, nullptr);
  window->showModally();
  browseTarget = nullptr;
  // The user may have stepped on, so the record to delete is the one shown last, not always the
  // one found. It is read from the window before that goes, and deleted only after the views and
  // the window that used it.
  KLVRec* last = window->curRec;
  window->viewList.removeAllViews();
  delete window;
  delete second;
  DeleteLastRecord(last);
  enableStepping(false);
  return 0;
}

// Matches go into the view's own results list when FindItem noted such a control, else into a
// separate modal window that lists them. The search stays owned by this window in both cases.
int KLVFindWindow::findAllShowInList() {
  makeSearch(0);
  if (!itemSearch) return 0;
  KLVRecView* view = currentView();
  if (findResultsControlNum >= 1) {
    KLVControlInfo* info = view ? view->descriptor(findResultsControlNum) : nullptr;
    if (!info || pmassertContinue(info->controlType == CONTROL_TYPE_ITEM_SELECTLIST) != 0) return 0;
    if (auto load = ContentsListEntries().loadFromSearch) load(info->control, itemSearch, loadFirstCommand);
    return 0;
  }
  // The results list's definition is read from its record on first use.
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(resultsListType, 0));
  KLVRecView* results = def ? KLVRecView::getItemView(resultsListTypeView, def) : nullptr;
  KLVItem* rec = results ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  if (!rec) {
    delete results;
    return 10005;
  }
  results->advancedSearch = itemSearch;   // the window keeps owning it
  // The results list borrows the search of the window it is shown in.
  auto* window = new KLVRecBrowse(IResourceId(ADVANCED_SEARCH_WINDOW_ID), IWindow::desktopWindow(), this,
                                  FindWindowRect(), FindFrameStyle(), "Show Window", rec, SHOW_WINDOW_OPTIONS,
                                  ADVANCED_SEARCH_WINDOW_ID, results, itemSearch, view);
  window->showItem(rec, nullptr);
  window->showModally();
  // The search was only lent to the view, so it is taken back before the view is removed.
  results->advancedSearch = nullptr;
  KLVRec* last = window->curRec;
  window->viewList.removeAllViews();
  delete window;
  DeleteLastRecord(last);
  return 0;
}

// Refills the one folder of search results: its old icons are dropped, matches get icons that open
// them, and the folder is saved after the last one, before the main window is asked to open it.
int KLVFindWindow::findAllShowInFolder() {
  makeSearch(0);
  KLVItemDef* folderDef = Def(FOLDER_ITEM_TYPE);
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
  if (!itemSearch || !folderDef || !general) return 0;
  auto* folder = dynamic_cast<AFolder*>(folderDef->getItem(searchResultsFolderNum, nullptr, 0, 0));
  if (!folder || folder->recType() != FOLDER_ITEM_TYPE) {
    delete folder;
    KLVMsg::userMsg("The folder of search results cannot be read.  Database may be corrupt.", KLVStyle::failure,
                    this);
    return 0;
  }
  folder->icons.destroyAll();
  // The folder's icon count is one byte: matches past the 255th are counted, not filed.
  int filed = 0;
  unsigned long leftOut = 0;
  // With 300 matches, 255 are filed and the loop runs on only to count the other 45 for the
  // message.
  for (KLVItem* rec = general->getItem(firstItem, nullptr, itemSearch, 0, 0); rec;) {
    if (filed < MAX_FOLDER_ICONS) {
      if (AFolderSubItem* icon = folder->addFolderIcon(newItem, rec->titleString(1), "", 0, 0)) {
        icon->setFunctionOptions(viewItemFunction, static_cast<int>(rec->recType()), 0, static_cast<int>(rec->recNum),
                                 0, 0, 0, 0);
        ++filed;
      }
    } else {
      ++leftOut;
    }
    KLVItem* next = general->getItem(nextItem, rec, itemSearch, 0, 0);
    delete rec;
    rec = next;
  }
  folder->save();
  delete folder;
  if (leftOut > 0)
    KLVMsg::userMsg(KLVString("A folder holds at most 255 icons: ") + KLVString(std::to_string(leftOut)) +
                        " further matches were left out of \"Find Results\".",
                    KLVStyle::notice, this);
  KLVProgram* program = KLVGetProgram();
  if (IWindow* main = program ? program->getMainWindow() : nullptr) {
    // The message is handled after this function has returned, so the icon is made on the heap and
    // its address travels with the message; nothing here deletes it.
    auto* icon = new AFolderIcon("Find Results", "", 0, 0, 0);
    icon->functionOptions =
        KLVFunctionOptions(viewItemFunction, FOLDER_ITEM_TYPE, 0, searchResultsFolderNum, 0, 0, 0, 0);
    main->postEvent(KLVCustomMsgHandler::customMessage, IEventData(runIconOptionsCode), IEventData(icon));
  }
  return 0;
}

void KLVFindWindow::showHelp() {
  KLVProgram* program = KLVGetProgram();
  IHelpWindow* help = program ? program->getHelpWindow() : nullptr;
  if (!help) return;
  if (!curRec || !curRec->recDef) {
    help->showHelp(IHelpWindow::general);
    return;
  }
  const KLVString& typeName = curRec->recDef->typeName;
  std::string panel = "Find Record Button";
  // The three types with a panel of their own are recognised without regard to case, but the panel
  // keeps the type name's spelling less its spaces: "Find RecNum" gives FindRecNum. Other types
  // get FindRecordButton.
  for (const char* own : {"SearchItem", "Find RecNum", "Find Free Text"})
    if (SameNoCase(typeName, own)) panel = typeName.std();
  panel.erase(std::remove(panel.begin(), panel.end(), ' '), panel.end());
  help->showPanel(IString(panel));
}

void KLVFindWindow::focusFirstControl() {
  KLVRecView* view = currentView();
  KLVControlInfo* first = view ? view->descriptor(1) : nullptr;
  if (IWindow* window = first && first->control ? first->control->controlWindow() : nullptr) window->setFocus();
}

void KLVFindWindow::clearSearch() {
  auto* item = dynamic_cast<ASearchItem*>(curRec);
  auto* view = dynamic_cast<ASearchItemView*>(currentView());
  // Only a search item shown in its own view can be cleared; for other forms the command does
  // nothing. itemSearch is left as it is until the next makeSearch.
  if (!item || !view) return;
  item->allOf.destroyAll();
  item->oneOf.destroyAll();
  item->ramFlags |= RECFLAG_CHANGED;
  view->showItem(this, item, 1);
}

int KLVFindWindow::ok() {
  // Only a window opened from a view has one to give the search to.
  if (!parentView) return 1;
  pmassertContinue(itemSearch == nullptr);
  // OK must give what is on the form now, so an older search is dropped and a new one forced.
  dropSearch();
  makeSearch(1);
  auto* previous = dynamic_cast<KLVItemSearch*>(parentView->advancedSearch);
  if (parentView->advancedSearch && parentView->advancedSearch != itemSearch) {
    // SetAdvancedSearch opens the window on the stored item of the old search, so the old and the
    // new search can share one record. The link is cut in the old search so that deleting it
    // leaves the record to the new one.
    if (previous && previous->advancedSearchItem &&
        (previous->advancedSearchItem == curRec ||
         (itemSearch && previous->advancedSearchItem == itemSearch->advancedSearchItem)))
      previous->advancedSearchItem = nullptr;
    delete parentView->advancedSearch;
  }
  parentView->advancedSearch = nullptr;
  // A form without conditions means no advanced search: with 0 and 0 the parent view is left with
  // none, while 2 and 1 make 3 and the search is handed over.
  if (itemSearch && itemSearch->allConditions.numItems + itemSearch->anyConditions.numItems > 0) {
    parentView->advancedSearch = itemSearch;
  } else if (itemSearch) {
    itemSearch->advancedSearchItem = nullptr;
    delete itemSearch;
  }
  itemSearch = nullptr;
  dismiss(1);
  return 1;
}

int KLVFindWindow::command(ICommandEvent& event) {
  const unsigned long id = event.commandId();
  switch (id) {
    case cmdOk: return ok();
    case cmdQuit: dismiss(2); return 1;
    // Swallowed here, so that the record browse window's handling of them does not act on the
    // criteria record.
    case KLVCMD_DELETE: case KLVCMD_SEARCH_RECORD: case KLVCMD_INFO_TEXT: case KLVCMD_APPEND: return 1;
    case KLVCMD_FIRST: case KLVCMD_NEXT: case KLVCMD_PREVIOUS: case KLVCMD_LAST:
      findMatch(static_cast<int>(id));
      return 1;
    case KLVCMD_LIST: findAllShowInList(); return 1;
    case KLVCMD_FOLDER: findAllShowInFolder(); return 1;
    case cmdHelpGeneral: case cmdHelpButton: showHelp(); return 1;
    case KLVCMD_ADVANCED: {
      KLVFunctionOptions options(setAdvancedSearchFunctionId, 0, 0, 0, 0, 0, 0, 0);
      options.executeFunction(currentView(), nullptr, nullptr);
      return 1;
    }
    case cmdFocusFirst: focusFirstControl(); return 1;
    case KLVCMD_CLEAR_SEARCH: clearSearch(); return 1;
    default: return KLVRecBrowse::command(event);
  }
}

int FindItem(KLVModule*, KLVRec* rec, KLVBrowseHandler* handler, KLVRecView* view, unsigned int options,
             int templateMode, KLVRecView* parentView, int ownerIsParentView, int advanced) {
  if (!rec) return 0;
  const unsigned long id = advanced ? ADVANCED_SEARCH_WINDOW_ID : FIND_WINDOW_ID;
  const char* title = advanced ? "Set Advanced Search" : "Find Items";
  unsigned int bits = advanced ? ADVANCED_SEARCH_OPTIONS : FIND_WINDOW_OPTIONS;
  if (rec->recType() == SEARCH_ITEM_TYPE) bits |= KLVBROWSE_NO_ADVANCED;
  else if (rec->recType() == findRecNumType) bits |= KLVBROWSE_FIND_FIRST_ONLY;
  auto* window = new KLVFindWindow(id, FindWindowOwner(parentView, ownerIsParentView), title, rec, bits, view,
                                   parentView);
  window->templateMode = templateMode;
  window->advanced = advanced;
  // With option bit 1 the calling window itself is the target: First, Next and the like then move
  // it instead of opening a Browse Items window.
  if ((options & 1) && parentView && parentView->browse) {
    window->browseTarget = parentView->browse;
    window->enableStepping(true);
  }
  if (handler) window->addHandler(handler);
  window->showItem(rec, nullptr);
  // The first item list on the shown view becomes the place where findAllShowInList puts its
  // matches. If there is none, findResultsControlNum stays 0 and a separate window is used.
  if (!templateMode)
    if (KLVRecView* shown = window->currentView())
      for (int n = 1; n <= shown->numControls(); ++n)
        if (shown->descriptor(n)->controlType == CONTROL_TYPE_ITEM_SELECTLIST) {
          window->findResultsControlNum = n;
          break;
        }
  const unsigned long result = window->showModally();
  window->viewList.removeAllViews();
  delete window;
  return result == 2 ? -10006 : 0;
}

int FindItem(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
             KLVRecView* view, unsigned int options, int templateMode, KLVRecView* parentView, int ownerIsParentView,
             int advanced) {
  KLVItem* rec = def ? def->getItem(cmd, nullptr, search, 0, 1) : nullptr;
  if (!rec) return -10006;
  int rc = FindItem(module, rec, handler, view, options, templateMode, parentView, ownerIsParentView, advanced);
  if (!KeptByParent(rec, parentView)) DeleteLastRecord(rec);
  return rc;
}

int FindItem(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler, KLVRecView* view,
             unsigned int options, int templateMode, KLVRecView* parentView, int ownerIsParentView, int advanced) {
  if (!def) return -10006;
  KLVItem* rec = recNum == 0 ? def->getItem(newItem, nullptr, nullptr, 0, 0) : def->getItem(recNum, nullptr, 0, 0);
  if (!rec) return -10006;
  int rc = FindItem(module, rec, handler, view, options, templateMode, parentView, ownerIsParentView, advanced);
  if (!KeptByParent(rec, parentView)) DeleteLastRecord(rec);
  return rc;
}
