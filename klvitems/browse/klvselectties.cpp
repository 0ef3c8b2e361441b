// The select lists' ties to the item windows and the find views' searches:
// opening rows browses through the launchers, search controls and the find
// window reload contents lists and the links window refreshes a list of links.
#include "browse.h"
#include "controls.h"
#include "folder.h"
#include "item.h"
#include "klvbrowsehooks.h"
#include "klvitemsearch.h"
#include "klvitemwindows.h"
#include "klvsearchcontrols.h"
#include "klvsearchitem.h"
#include "select.h"
#include "viewitem.h"

namespace {

// Gives null for a null control as well as for one that is no KLVItemSelectList, so callers need
// test the result alone.
KLVItemSelectList* List(KLVControl* control) { return dynamic_cast<KLVItemSelectList*>(control); }

// The definition comes from the record's own type; a null rec, or a type without an item
// definition, gives RC_FAILED before any browsing starts.
int BrowseRecord(KLVModule* module, KLVRec*& rec, KLVBrowseHandler* handler, KLVSearch* search, unsigned int flags,
                 KLVRecView* parentView, int useParentOwner) {
  auto* def = rec ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(rec->recType(), 0)) : nullptr;
  if (!def) return RC_FAILED;
  return BrowseItems(module, def, rec, handler, search, flags, parentView, useParentOwner, nullptr);
}

int BrowseRecNum(KLVModule* module, unsigned long recNum, KLVBrowseHandler* handler, KLVSearch* search,
                 unsigned int flags, KLVRecView* parentView, int useParentOwner) {
  return BrowseItems(module, recNum, handler, search, flags, parentView, useParentOwner);
}

void SetLoadingInfo(KLVControl* control, KLVControl* loadingInfo) {
  KLVItemSelectList* list = List(control);
  IWindow* info = loadingInfo ? loadingInfo->controlWindow() : nullptr;
  // Without a loading control, or without its window, the list keeps the title window it had.
  if (!list || !info) return;
  list->titleWindow = info;
  // The watcher is handed the address of titleWindow, so it works on the very member the list
  // reads.
  list->watcher.watch(info, &list->titleWindow);
}

void RefreshContents(KLVControl* control, int force) {
  if (KLVItemSelectList* list = List(control)) list->refreshFromSearch(force);
}

void LoadFromSearch(KLVControl* control, KLVSearch* search, int command) {
  KLVItemSelectList* list = List(control);
  if (!list) return;
  // The search has to be in place before loadItems, which is passed none.
  list->borrowSearch(search);
  list->loadItems(command, 0, 1);
}

// Reloads only a list of kind SELECT_KIND_LINKS; KLVCNR_BACKGROUND in its flags chooses between
// the two ways of loading.
void ReloadLinks(KLVControl* control) {
  KLVItemSelectList* list = List(control);
  if (!list || list->listKind != SELECT_KIND_LINKS) return;
  if (list->flags & KLVCNR_BACKGROUND) list->backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
  else list->loadItems(LOAD_FIRST, 0, 0);
}

// The Categorize window's folders: the folder tree, loading outside any view.
KLVRecContainer* MakeFolderList(IWindow* parent, unsigned long id) {
  auto* list = new KLVItemSelectList(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0), id, parent, IRectangle(), 0,
                                     FOLDER_ITEM_TYPE, SELECT_KIND_CONTENTS, nullptr, 0);
  list->standalone = 1;
  // The list object is deleted along with its window, so the caller must not delete the pointer it
  // gets.
  list->setAutoDeleteObject(true);
  return list;
}

void RefreshFromView(KLVControl* control, KLVRecView*, KLVControl* loadingInfo) {
  // The title window is set first, so that the refresh after it already has one.
  SetLoadingInfo(control, loadingInfo);
  RefreshContents(control, 0);
}

}  // namespace

// Fills the shared tables through which other code reaches these functions without knowing
// KLVItemSelectList. KLVSpecialFieldHandler::refreshContentsList, for one, does nothing while
// refreshFromSearch is null.
void KLVSelectTiesInit() {
  KLVSelectListLaunchers& l = SelectListLaunchers();
  l.browseRecord = BrowseRecord;
  l.browseRecNum = BrowseRecNum;
  l.searchFromFindView = [](KLVRecView* view, unsigned long recType) -> KLVSearch* {
    return MakeSearchFromAnyFindView(view, recType);
  };
  KLVContentsListEntries& c = ContentsListEntries();
  c.setLoadingInfo = SetLoadingInfo;
  c.refreshFromSearch = RefreshContents;
  c.loadFromSearch = LoadFromSearch;
  KLVBrowseHooks& b = BrowseHooks();
  b.reloadLinkList = ReloadLinks;
  b.refreshFromSearch = RefreshFromView;
  b.makeFolderList = MakeFolderList;
}
