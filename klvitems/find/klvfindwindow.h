// The find window: a record whose view holds search criteria (a find form).
// First and Last open a Browse Items window on a match, or move the window the
// search was started from; all matches go into a list or into the folder of
// search results. In its advanced mode the window edits a stored search and
// gives it to the calling view as that view's advanced search.
#pragma once
#include "klvitemwindows.h"
#include "klvjumplist.h"
#include "recedit.h"

class KLVBrowseHandler;
class KLVItemDef;
class KLVItemSearch;
class KLVModule;

// The Browse Items window is the item browse window, made elsewhere; unset, a
// plain record browse window serves.
struct KLVFindWindowEntries {
  KLVRecBrowse* (*makeBrowseItemsWindow)(KLVModule* module, IWindow* owner, const IRectangle& rect, KLVRec* rec,
                                         unsigned int options, KLVRecView* view, KLVSearch* search,
                                         KLVRecView* parentView) = nullptr;
};
KLVFindWindowEntries& FindWindowEntries();

// Ids and option bits of the find window's two modes.
enum : unsigned long {
  FIND_WINDOW_ID = 5118,
  ADVANCED_SEARCH_WINDOW_ID = 5154,
  FIND_WINDOW_OPTIONS = 0x21A71,
  ADVANCED_SEARCH_OPTIONS = 0x2A1271,
  BROWSE_ITEMS_OPTIONS = 0x14241,
  SHOW_WINDOW_OPTIONS = 0x23271,
};

class KLVFindWindow : public KLVRecBrowse {
public:
  KLVFindWindow(unsigned long id, IWindow* owner, const char* title, KLVRec* rec, unsigned int options,
                KLVRecView* view, KLVRecView* parentView);
  ~KLVFindWindow() override;

  int startBrowseItems(KLVModule* module, KLVItemDef* def, KLVRecView* view, ItemCmd cmd, KLVBrowseHandler* handler,
                       KLVSearch* search, unsigned int options, KLVRecView* parentView);
  // The window's search for the current view and record (force: taken afresh). 0.
  int makeSearch(int force);
  int findMatch(int command);
  int findAllShowInList();
  int findAllShowInFolder();
  void showHelp();
  // Next and Previous are offered only while there is a browse target.
  void enableStepping(bool on);

  int32_t findResultsControlNum = 0;
  int32_t templateMode = 0;
  int32_t advanced = 0;
  KLVRecBrowse* browseTarget = nullptr;
  KLVItemSearch* itemSearch = nullptr;   // owned
  KLVJumpListHandler jumpList;

protected:
  int command(ICommandEvent& event) override;

private:
  void dropSearch();
  int ok();
  void clearSearch();
  void focusFirstControl();
};

// The owner of the windows a find window opens for a caller: the parent view's
// window when asked for and given, else the main window's owner (or the main window).
IWindow* FindWindowOwner(KLVRecView* parentView, int ownerIsParentView);
// 600 by 400 pixels, centred on the desktop.
IRectangle FindWindowRect();

// Runs the find window on rec (the caller's): 0, or -10006 after Quit.
int FindItem(KLVModule* module, KLVRec* rec, KLVBrowseHandler* handler, KLVRecView* view, unsigned int options,
             int templateMode, KLVRecView* parentView, int ownerIsParentView, int advanced);
// On the record the command and search give (deleted afterwards).
int FindItem(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
             KLVRecView* view, unsigned int options, int templateMode, KLVRecView* parentView, int ownerIsParentView,
             int advanced);
// On record recNum (0: a new blank record), deleted afterwards; -10006 when it cannot be read.
int FindItem(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler, KLVRecView* view,
             unsigned int options, int templateMode, KLVRecView* parentView, int ownerIsParentView, int advanced);

// Installs the find window's entry; called at the items library's start-up.
void KLVFindInit();

class KLVControl;
// Set Advanced Search from a view: the find window edits the view's stored
// search (a new one the first time); confirmed, the button control shows by a
// final "+" whether the view holds an advanced search, and the view's contents
// list loads afresh. 0.
int SetAdvancedSearch(KLVRecView* view, KLVControl* control);
