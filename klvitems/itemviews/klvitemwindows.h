// The item window launchers: each gets its record (by number, by navigation
// command, or given), runs a modal item window on it, hands back the record the
// window showed last and cleans up. 0 after the window closed, 10005 without a
// record, 10015 when a show window could not be made.
#pragma once
#include "iframe.h"
#include "klvrec.h"

class KLVBrowseHandler;
class KLVItemBrowse;
class KLVItemDef;
class KLVModule;
class KLVProgram;
class KLVRecArray;
class KLVRecView;
class KLVSearch;

enum : unsigned long {
  SHOW_WINDOW_ID = 5154,
  VIEW_ITEM_WINDOW_ID = 5152,
  VIEW_SUBITEM_WINDOW_ID = 5153,
  BROWSE_ITEMS_WINDOW_ID = 5116,
  BROWSE_SUBITEMS_WINDOW_ID = 5117,
};

// The frame style of item windows: sizable, without minimise and maximise buttons.
IFrameWindow::Style ItemWindowStyle();
// 600 by 400, centred on the desktop.
IRectangle ItemWindowRect();
// The owner of a launched window: the parent view's window when asked and given, else the main window.
IWindow* ItemWindowOwner(KLVRecView* parentView, int useParentOwner);

KLVItemBrowse* CreateItemBrowseWindow(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                      const IFrameWindow::Style& style, const char* title, KLVRec* rec,
                                      unsigned int flags, unsigned int windowId, KLVRecView* view, KLVSearch* search,
                                      KLVRecView* parentView);

// Workers, on a given record.
int ShowView(KLVItemDef* def, KLVRec*& rec, unsigned int flags, KLVRecView* parentView, int useParentOwner);
int ViewItem(KLVModule* module, KLVRec*& rec, KLVBrowseHandler* handler, KLVRecView* view, unsigned int flags,
             KLVRecView* parentView, int useParentOwner, int extra);
int BrowseItems(KLVModule* module, KLVItemDef* def, KLVRec*& rec, KLVBrowseHandler* handler, KLVSearch* search,
                unsigned int flags, KLVRecView* parentView, int useParentOwner, KLVRecView* view);
int BrowseSubItems(KLVModule* module, KLVRecArray* array, KLVRec*& rec, KLVBrowseHandler* handler, KLVSearch* search,
                   unsigned int flags, KLVRecView* parentView, int useParentOwner);

// Wrappers: they get the record and delete it afterwards (a numbered sub-record
// stays with its array).
int ShowView(KLVModule* module, unsigned long type, unsigned int flags, KLVRecView* parentView, int useParentOwner);
int ViewItem(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
             KLVRecView* view, unsigned int flags, KLVRecView* parentView, int useParentOwner, int extra);
int ViewItem(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler, KLVRecView* view,
             unsigned int flags, KLVRecView* parentView, int useParentOwner, int extra);
int BrowseItems(KLVModule* module, unsigned long recNum, KLVBrowseHandler* handler, KLVSearch* search,
                unsigned int flags, KLVRecView* parentView, int useParentOwner);
int BrowseItems(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler,
                KLVSearch* search, unsigned int flags, KLVRecView* parentView, int useParentOwner);
int BrowseItems(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
                unsigned int flags, KLVRecView* parentView, int useParentOwner, KLVRecView* view);
int BrowseItems(KLVModule* module, KLVItemDef* def, KLVRecView* view, ItemCmd cmd, KLVBrowseHandler* handler,
                KLVSearch* search, unsigned int flags, KLVRecView* parentView, int useParentOwner);
int BrowseSubItems(KLVModule* module, KLVRecArray* array, unsigned long recNum, KLVBrowseHandler* handler,
                   KLVSearch* search, unsigned int flags, KLVRecView* parentView, int useParentOwner);
int BrowseSubItems(KLVModule* module, KLVRecArray* array, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
                   unsigned int flags, KLVRecView* parentView, int useParentOwner);

// Installs the launchers and the item windows' entries; the items library's
// start-up calls it. 0.
int KLVItemWindowsInit();

// The items library's start-up: installs the definition and view loaders, keeps
// the program and the module, makes the system information and starts the
// find, item and select windows. 0.
int KLVItemsInit(KLVProgram* program, KLVModule* module);
