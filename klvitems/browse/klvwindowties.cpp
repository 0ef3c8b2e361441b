// The find window browses its results in an item browse window, and printing
// searches by what a find view's controls say.
#include "klvwindowties.h"

#include "browse.h"
#include "klvbrowsehooks.h"
#include "klvfindwindow.h"
#include "klvitembrowse.h"
#include "klvitemwindows.h"
#include "klvsearchitem.h"

namespace {
KLVRecBrowse* ItemBrowseForFind(KLVModule*, IWindow* owner, const IRectangle& rect, KLVRec* rec,
                                unsigned int options, KLVRecView* view, KLVSearch* search, KLVRecView* parentView) {
  return CreateItemBrowseWindow(IResourceId(BROWSE_ITEMS_WINDOW_ID), IWindow::desktopWindow(), owner, rect,
                                ItemWindowStyle(), "Browse Items", rec, options, BROWSE_ITEMS_WINDOW_ID, view,
                                search, parentView);
}
}  // namespace

int KLVWindowTiesInit() {
  FindWindowEntries().makeBrowseItemsWindow = ItemBrowseForFind;
  BrowseHooks().makeSearchFromFindView = MakeSearchFromAnyFindView;
  return 0;
}
