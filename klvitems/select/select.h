// The item select list: a record container in an item view that lists the
// records of a search, the links of the shown record (grouped by type), the
// folder tree with the items filed in it, the views of an item type, a business
// with its sub-records, or a day's events and reminders. What it lists is the
// special control id of its control definition (the list kind).
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>
#include "ihandler.h"
#include "imenu.h"
#include "klvhandlers.h"
#include "klvreccontainer.h"
#include "klvselectdrag.h"
#include "klvselectrows.h"

class KLVItem;
class KLVItemSearch;
class KLVModule;
class KLVRecArray;
class KLVRecDef;
class KLVRecView;
class KLVBrowseHandler;

// List kinds: the special control ids that choose what a list shows.
enum : unsigned int {
  SELECT_KIND_LINKS = 1,
  SELECT_KIND_CONTENTS = 2,          // folder tree
  SELECT_KIND_CONTENTS_LIST = 3,     // search from the view's search controls
  SELECT_KIND_VIEWS = 5,
  SELECT_KIND_BUSINESS = 47,         // the opener's business and its sub-records
  SELECT_KIND_DAY_EVENTS = 48,
};

// Controls of a view that lists look for (special control ids).
enum : int {
  SELECT_LOADING_INFO_CONTROL = 42,
  SELECT_BUSINESS_NAME_CONTROL = 46,
};

// Option bits (control-definition field 10) read by the list.
enum : unsigned int {
  SELECT_RELOAD_WITH_RECORD = 0x01,
  SELECT_BORROW_SEARCH = 0x02,
  SELECT_BROWSE_WITH_SEARCH = 0x04,
  SELECT_BRING_BACK_SAVED = 0x08,
  SELECT_SEARCH_FROM_CONTROLS = 0x20,
};

enum : unsigned long {
  SELECT_CMD_DELETE_LINK = 1210,
  SELECT_CMD_EDIT_TEXT = 5392,
  SELECT_CMD_RELOAD = 5393,
  SELECT_MENU_EDIT_TEXT = 5390,
  SELECT_MENU_DELETE_LINK = 5391,
  SELECT_RC_WINDOW_CANCELLED = 10015,
  SELECT_UNCATEGORIZED_LIMIT = 50,   // the group ends once it holds more than this
};

// Watches the window that shows the load progress; clears the list's pointer
// to it when it goes.
class KLVLoadingInfoWatcher : public KLVDestroyHandler {
public:
  void watch(IWindow* window, IWindow** pointer);
  void stopWatching();
  void destroy() override;
  int done = 0;
  IWindow* watched = nullptr;
  IWindow** pointer = nullptr;
};

class KLVItemSelectList;
class KLVDate;

// The day view's list: the headings "Events" and "Reminders", then a row for
// each event on the date, else for each one that warns on it (person not 0:
// that person's events and those of no person). Does not clear the list. 0.
int LoadDailyEventSelectList(KLVItemSelectList* list, KLVDate& date, int person);
// The reminder view's list: "Current Reminders" and "Other Active Reminders";
// the date becomes the reminders-last-shown date. Does not clear the list. 0.
int LoadReminderSelectList(KLVItemSelectList* list, KLVDate& date);

class KLVItemSelectList : public KLVRecContainer, public ICommandHandler, public IKeyboardHandler {
public:
  KLVItemSelectList(KLVRecDef* recDef, unsigned long id, IWindow* parent, IRectangle rect, unsigned int options,
                    unsigned long itemType, unsigned int listKind, KLVRecArray* columnDefs, unsigned long subRecType);
  ~KLVItemSelectList() override;

  void initView();
  void setUpColumns();

  // Fills the list for its kind: 10015 without loading when its item window
  // was cancelled, else 0 or the block loader's result.
  int loadItems(int command, unsigned long recNum, int force) override;
  // Rebuilds the search from the view's search controls; reloads when it
  // differs (always with force). 0.
  int refreshFromSearch(int force);
  // A record row for the item (null when the window is gone).
  KLVCnrObj* addRecord(KLVRec* item, int atFront) override;

  int setGeneralValue(void* value, int fieldType) override;
  int getGeneralValue(void* value, int fieldType) override;
  int hasGeneralValueChanged(void* value, int fieldType) override;

  // The view record at a 1-based position of the views (0 and 1: the first).
  KLVItem* getViewItem(unsigned long position);
  // The tree layout, as the form designer shows lists. 0.
  int stopHandling();

  // Rows.
  int loadFolderTree(unsigned long itemType, unsigned long folderRecNum, const KLVString& name,
                     KLVSelectListObject* parentRow, int root);
  int loadUncategorizedItems();
  KLVSelectListObject* findLinkTypeHeading(KLVRecDef* def);
  int deleteSelectedLink();
  int hasChildRows(ICnrObj* row);
  void showPopUpMenu(ICnrObj* over, const IPoint& at);
  // Command 5392: the selected row's text in the Folder Name dialog (modal).
  void editText();
  // Adds a row under parent (null: the top level) from whichever thread fills.
  void addRow(KLVSelectListObject* row, KLVSelectListObject* parent);
  void removeRow(KLVSelectListObject* row);
  // The view of the window the list is in (null in a standalone list).
  KLVRecView* view();
  // Asked between two steps of a fill.
  bool stopLoading() const { return shouldStop(); }
  // A saved record's row, nested ones too. 0.
  int updateRecInContainer(KLVRec* rec) override;
  // The first row (at any level) of that record, or null.
  KLVSelectListObject* findRow(unsigned long recNum);
  // Rows under rows, filled whole by the list's own loaders.
  bool isTreeList() const {
    return listKind == SELECT_KIND_LINKS || listKind == SELECT_KIND_CONTENTS || listKind == SELECT_KIND_VIEWS ||
           listKind == SELECT_KIND_DAY_EVENTS || subRecType != 0;
  }
  // Any row (nested ones too) that stands for the record (a fill's thread).
  bool showsRecord(unsigned long recNum) const { return shownRecNums_.count(recNum) != 0; }

  KLVRecDef* recDef;
  unsigned long itemType;
  unsigned long subRecType;
  unsigned int listKind;
  int standalone = 0;
  KLVRecArray* columnDefs;
  KLVRecArray* recordArray = nullptr;
  int columnsMade = 0;
  KLVSelectListProvider dragProvider;
  KLVLoadingInfoWatcher watcher;
  int searchBorrowed = 0;

protected:
  int command(ICommandEvent& event) override;
  // Delete on a selected link deletes it, as the pop-up menu's Delete Link does.
  bool virtualKeyPress(IKeyboardEvent& event) override;

private:
  void businessOfOpener();
  void cancelWindow(const char* message);
  int ownLoad(void (KLVItemSelectList::*fill)());
  void fillViews();
  void fillFolderTree();
  void fillLinks();
  void fillDayEvents();
  // Expands the rows of the top level (on the window's thread).
  void expandTopRows();
  void fillItemsWithSubRecords();
  void reload();
  void release(KLVRec* rec);
  void noteShown(KLVSelectListObject* row);

  std::unordered_set<unsigned long> shownRecNums_;   // the filling thread only
  std::vector<unsigned long> folderPath_;
  std::unique_ptr<IPopUpMenu> menu_;   // the last pop-up menu shown            // the folders the tree walk is in
};

// Opening rows: the windows the list cannot reach otherwise. The item window
// launchers install them; while one is missing that open does nothing.
struct KLVSelectListLaunchers {
  // BrowseItems on a given record (its own definition), starting at it.
  int (*browseRecord)(KLVModule*, KLVRec*& rec, KLVBrowseHandler*, KLVSearch*, unsigned int flags,
                      KLVRecView* parentView, int useParentOwner) = nullptr;
  // BrowseItems by record number through the general definition.
  int (*browseRecNum)(KLVModule*, unsigned long recNum, KLVBrowseHandler*, KLVSearch*, unsigned int flags,
                      KLVRecView* parentView, int useParentOwner) = nullptr;
  // The search built from a find view's search controls (record type 0: the
  // view's), owned by the caller; null when the view has none.
  KLVSearch* (*searchFromFindView)(KLVRecView* view, unsigned long recType) = nullptr;
};
KLVSelectListLaunchers& SelectListLaunchers();

// Installs the select list in item views and its entry of the item windows. 0.
int KLVSelectInit();
