// The item select list: construction by list kind, columns, loading and the
// list's own commands.
#include "select.h"

#include <algorithm>
#include <memory>
#include <string>

#include "browse.h"
#include "calendar.h"
#include "folder.h"
#include "klveventlist.h"
#include "imenu.h"
#include "item.h"
#include "klvfoldername.h"
#include "ithread.h"
#include "klvitemsearch.h"
#include "klvlink.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvwindowentries.h"
#include "viewitem.h"

namespace {

// The cast is unchecked, so callers pass only types whose definition is a KLVItemDef. A null
// definition stays null, and each caller tests for it.
KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// The window whose show flag says whether the item window is going to be shown.
// On the main thread only: it walks the windows above the list.
KLVDialog* ItemWindowOf(KLVItemSelectList* list) {
  KLVRecView* view = list->view();
  // The view usually knows its browse window directly. The walk up the parents serves a list with
  // no view, such as a standalone one, or a view without a window.
  if (view && view->browse) return view->browse;
  for (IWindow* w = list->parent(); w; w = w->parent())
    if (auto* browse = dynamic_cast<KLVRecBrowse*>(w)) return browse;
  return nullptr;
}

// A view definition that binds the list to a field it cannot show.
void IllegalFieldType(const char* operation) {
  // The operation completes the method name in the text: "setValue" gives
  // "KLVItemSelectList::setValue".
  KLVMsg::userMsg(KLVString("Illegal Field Type in KLVItemSelectList::") + operation, KLVStyle::failure, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------

void KLVLoadingInfoWatcher::watch(IWindow* window, IWindow** target) {
  // The earlier watch ends first, because the assignments below overwrite the window that
  // stopWatching has to detach from. A null window is recorded but gets no handler.
  stopWatching();
  done = 0;
  watched = window;
  pointer = target;
  if (window) handleEventsFor(window);
}

void KLVLoadingInfoWatcher::stopWatching() {
  // After destroy() there is nothing to detach from: done is 1 and watched is null. Calling this
  // twice is harmless for the same reason.
  if (watched && !done) stopHandlingEventsFor(watched);
  watched = nullptr;
}

// Runs when the watched window goes. Clearing the owner's pointer makes the next reload() look the
// control up again instead of using a dead window.
void KLVLoadingInfoWatcher::destroy() {
  done = 1;
  if (pointer) *pointer = nullptr;
  watched = nullptr;
}

KLVSelectListLaunchers& SelectListLaunchers() {
  // Created on the first call and shared by every list. It is returned by reference, so launchers
  // installed through it are seen by later calls.
  static KLVSelectListLaunchers launchers;
  return launchers;
}

// ---------------------------------------------------------------------------

KLVItemSelectList::KLVItemSelectList(KLVRecDef* recDef, unsigned long id, IWindow* parent, IRectangle rect,
                                     unsigned int options, unsigned long itemType, unsigned int listKind,
                                     KLVRecArray* columnDefs, unsigned long subRecType)
    : KLVRecContainer(id, parent, rect, options, true),
      recDef(recDef),
      itemType(itemType),
      subRecType(subRecType),
      listKind(listKind),
      columnDefs(columnDefs) {
  setDynamicLoading(0, 0, 0, 0);
  // Without a record definition the prototype is null, and fillItemsWithSubRecords then lists no
  // rows.
  prototype = recDef ? recDef->prototypeRec : nullptr;
  // Reads listKind, itemType, subRecType and columnDefs, which the initialiser list has already
  // set.
  initView();
  // Both handler bases are attached by name: the first brings commands to command(), the second
  // brings keys to virtualKeyPress().
  ICommandHandler::handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
  // Chooses the search the list starts with. The folder tree gets one for its item type, a
  // business list one for the opener's business, and links and day events get none because their
  // rows come from recordArray and the calendar loaders.
  switch (listKind) {
    case SELECT_KIND_CONTENTS:
      setSearch(new KLVItemSearch(0, itemType, "", nullptr, 0));
      setDragProvider(&dragProvider);
      break;
    case SELECT_KIND_CONTENTS_LIST:
      // Sets the option whatever the control definition says, so that reload() always goes through
      // refreshFromSearch for this kind.
      flags |= SELECT_SEARCH_FROM_CONTROLS;
      break;
    case SELECT_KIND_BUSINESS:
      businessOfOpener();
      break;
    case SELECT_KIND_LINKS:
    case SELECT_KIND_DAY_EVENTS:
      setDragProvider(&dragProvider);
      break;
    default:
      // With the borrow option set, itemType is not a fallback: if the window has no search to
      // lend, the list starts without one.
      if (flags & SELECT_BORROW_SEARCH) {
        KLVRecView* v = view();
        if (v && v->browse && v->browse->search) {
          borrowSearch(v->browse->search);
          searchBorrowed = 1;
        }
      } else if (itemType != 0) {
        setSearch(new KLVItemSearch(0, itemType, "", nullptr, 0));
      }
      break;
  }
  opened = [this](ICnrObj* obj) {
    if (auto* row = dynamic_cast<KLVSelectListObject*>(obj)) row->open(this);
  };
  popUpRequested = [this](ICnrObj* obj, const IPoint& at) { showPopUpMenu(obj, at); };
}

KLVItemSelectList::~KLVItemSelectList() {
  // The loader runs this list's fills: it ends before the list's parts go.
  watcher.stopWatching();
  destroy();
  menu_.reset();
}

KLVRecView* KLVItemSelectList::view() {
  if (standalone) return nullptr;
  if (IThread::isMainThread()) return KLVViewOfWindow(this);
  // The loader's fills ask too: the windows above the list are looked at on
  // their own thread, where none of them is half destroyed while it looks.
  KLVRecView* found = nullptr;
  // The result is read straight after the call, so this relies on onWindow having run the lambda
  // before it returns.
  onWindow([&] { found = KLVViewOfWindow(this); });
  return found;
}

// Empties the list, then rebuilds its columns and layout. Rows are removed under the same lock
// that addRow, removeRow and ownLoad take.
void KLVItemSelectList::initView() {
  onWindow([&] {
    IResourceLock hold(lock);
    deleteAllObjects();
  });
  setUpColumns();
  setTreeLayout(isTreeList());
}

int KLVItemSelectList::stopHandling() {
  setTreeLayout(true);
  return 0;
}

// Old columns are deleted first, so the method can run again without doubling them. columnsMade
// ends as the number actually added.
void KLVItemSelectList::setUpColumns() {
  deleteColumns();
  columnsMade = 0;
  const bool fillable = listKind != SELECT_KIND_LINKS && listKind != SELECT_KIND_CONTENTS &&
                        listKind != SELECT_KIND_CONTENTS_LIST && listKind != SELECT_KIND_DAY_EVENTS;
  // Columns are derived only when the view definition has a column array and that array is empty.
  // With a null array there is nowhere to keep them.
  if (columnDefs && columnDefs->numItems == 0 && itemType != 0 && fillable) {
    // Columns for fields 1 to 6 of the type, kept in the view definition in
    // memory only.
    KLVItemDef* defs = Def(ITEMDEF_ITEM_TYPE);
    // The type's record is needed only while its field names are read, and it is freed at the end
    // of this block.
    std::unique_ptr<KLVItem> rec(defs ? defs->getItem(itemType, nullptr, 0, 0) : nullptr);
    if (auto* type = dynamic_cast<AItemDefItem*>(rec.get())) {
      for (int n = 1; n <= type->fieldDefs.numItems && n <= SELECT_LIST_MAX_COLUMNS; ++n) {
        auto* field = static_cast<AFieldDefSubItem*>(type->fieldDefs.item(n));
        auto* column = dynamic_cast<AFieldColumnInfoSubItem*>(columnDefs->getItem(::newItem, nullptr));
        if (!column) break;
        column->title = field->name;
        // The width is the length of the field's name: a field called "Pages" gets 5.
        column->width.value = static_cast<int32_t>(field->name.length());
        column->fieldNum.value = n;
        column->save();
      }
    }
  }
  // The count is read again because the block above may just have added columns.
  if (!columnDefs || columnDefs->numItems == 0) return;   // the single text column
  const int n = std::min<int>(columnDefs->numItems, SELECT_LIST_MAX_COLUMNS);
  for (int p = 1; p <= n; ++p) {
    auto* column = dynamic_cast<AFieldColumnInfoSubItem*>(columnDefs->item(p));
    // The last column of a contents list gets only the horizontal line; other columns get both.
    const unsigned separators = listKind == SELECT_KIND_CONTENTS_LIST && p == columnDefs->numItems
                                    ? IContainer::horizontalSeparator
                                    : IContainer::verticalSeparator | IContainer::horizontalSeparator;
    // A definition of another class still gets a column, with an empty title, so that column p
    // keeps matching definition p.
    addColumn(column ? IString(column->title.std()) : IString(), static_cast<unsigned long>(p), separators);
    ++columnsMade;
  }
}

// ---------------------------------------------------------------------------

void KLVItemSelectList::cancelWindow(const char* message) {
  KLVMsg::userMsg(message, KLVStyle::notice, this);
  // loadItems tests this flag: once it is 0, a load returns SELECT_RC_WINDOW_CANCELLED and fills
  // nothing. If no item window is found, only the message appears.
  onWindow([&] {
    if (KLVDialog* window = ItemWindowOf(this)) window->showFlag = 0;
  });
}

// Goes from this list's view to the view that opened it, finds the business name box there and
// turns its choice into a search. Each missing link ends in a message and a cancelled window.
void KLVItemSelectList::businessOfOpener() {
  KLVRecView* v = view();
  KLVRecView* opener = v ? v->parentView() : nullptr;
  auto* openerView = dynamic_cast<AGeneralItemView*>(opener);
  auto* combo = openerView ? dynamic_cast<KLVComboBox*>(openerView->findSpecialControl(SELECT_BUSINESS_NAME_CONTROL)) : nullptr;
  if (!combo) {
    cancelWindow("No corresponding business was found for this select list.");
    return;
  }
  unsigned long business = 0;
  const unsigned long selected = combo->selection();
  // The chosen entry counts only while the text still matches it, ignoring case. If "Acme" is
  // chosen and the user types on to "Acme West", business stays 0 and the window is cancelled.
  if (selected != IBaseListControl::notFound && IString::lowerCase(combo->text()) == IString::lowerCase(combo->itemText(selected)))
    combo->getValue(business);
  if (business == 0) {
    cancelWindow(
        "No business record is selected.  Select an existing business record before attempting to show it's "
        "addresses.");
    return;
  }
  // The search carries the business's record number alone; the item type is passed as 0.
  setSearch(new KLVItemSearch(0, 0, "", nullptr, business));
}

// ---------------------------------------------------------------------------

KLVCnrObj* KLVItemSelectList::addRecord(KLVRec* item, int atFront) {
  if (!widget()) return nullptr;
  auto* row = new KLVSelectListObject(item, this);
  addObject(row, atFront != 0);
  return row;
}

void KLVItemSelectList::addRow(KLVSelectListObject* row, KLVSelectListObject* parentRow) {
  // Noted here, on the filling thread, because the set belongs to that thread; only the insertion
  // below moves to the window's thread. Rows without a record number are not noted.
  if (row->recNum) shownRecNums_.insert(row->recNum);
  onWindow([&] {
    IResourceLock hold(lock);
    addObject(row, parentRow, false);
  });
}

// The record's number stays in shownRecNums_ until the next ownLoad clears the set.
void KLVItemSelectList::removeRow(KLVSelectListObject* row) {
  onWindow([&] {
    IResourceLock hold(lock);
    deleteObject(row);
  });
}

int KLVItemSelectList::hasChildRows(ICnrObj* row) { return childCount(row) != 0 ? 1 : 0; }

void KLVItemSelectList::release(KLVRec* rec) {
  // A sub-record that has a record number is left alone; any other record is deleted. Null is
  // accepted.
  if (rec && !(rec->isSubRec() && rec->recNum != 0)) delete rec;
}

int KLVItemSelectList::loadItems(int command, unsigned long recNum, int force) {
  if (!standalone) {
    // Asked by the loader: the item window is looked at on the main thread.
    bool cancelled = false;
    // A window cancelled by cancelWindow is noticed here, before any row is touched. A standalone
    // list has no window and skips the test.
    onWindow([&] {
      KLVDialog* window = ItemWindowOf(this);
      cancelled = window && window->showFlag == 0;
    });
    if (cancelled) return SELECT_RC_WINDOW_CANCELLED;
  }
  // The list kind is tested before subRecType, so a links list fills its links even when a
  // sub-record type is set. A business list falls through to the tests below.
  switch (listKind) {
    case SELECT_KIND_VIEWS:
      return ownLoad(&KLVItemSelectList::fillViews);
    case SELECT_KIND_CONTENTS:
      return ownLoad(&KLVItemSelectList::fillFolderTree);
    case SELECT_KIND_LINKS:
    case SELECT_KIND_DAY_EVENTS:
      return ownLoad(&KLVItemSelectList::fillLinks);
    default:
      break;
  }
  if (subRecType != 0) return ownLoad(&KLVItemSelectList::fillItemsWithSubRecords);
  // Only this path uses command, recNum and force; the list's own fills always load everything.
  return KLVRecContainer::loadItems(command, recNum, force);
}

// Frame shared by the list's own fills: clear the rows, run the fill on the calling thread, then
// show the result. It returns 0 even if the fill was stopped halfway.
int KLVItemSelectList::ownLoad(void (KLVItemSelectList::*fill)()) {
  struct Wait {
    // Tied to the scope, so the wait pointer is taken off however the function is left.
    Wait() { KLVRecContainer::waitPointer(true); }
    ~Wait() { KLVRecContainer::waitPointer(false); }
  } wait;
  dynamicLoading = 0;
  onWindow([&] {
    IResourceLock hold(lock);
    if (queryDelta()) setQueryDelta(0);
    // Refreshing stays off during the fill and comes back once at the end, so the list is not
    // redrawn for each row.
    setRefreshOn(false);
    deleteAllObjects();
  });
  // Cleared before the fill, because showsRecord() must answer for the rows of this fill and not
  // for those just deleted.
  shownRecNums_.clear();
  (this->*fill)();
  onWindow([&] {
    // The window may have gone while the fill ran; then there is nothing to refresh.
    if (!widget()) return;
    setRefreshOn(true);
    refresh();
  });
  return 0;
}

void KLVItemSelectList::fillViews() {
  KLVRecView* v = view();
  KLVRec* shown = v ? v->curRec() : nullptr;
  // The record shown in the view stands for an item type, and its record number is the type whose
  // views are listed. Without a record the type is 0.
  const unsigned long type = shown ? shown->recNum : 0;
  KLVItemDef* viewDef = Def(VIEW_ITEM_TYPE);
  if (!viewDef) return;
  // Passes each view record of the type to the callback. The record held is handed back to getItem
  // to get the next, so only the last one is left to delete: null at the natural end, a real
  // record when the fill was stopped.
  auto walk = [&](auto&& each) {
    KLVItem* rec = viewDef->getItem(::firstItem, nullptr, nullptr, 1, 0);
    while (rec && !shouldStop()) {
      auto* viewRec = dynamic_cast<AItemViewItem*>(rec);
      if (viewRec && static_cast<unsigned long>(viewRec->recDefNum.value) == type) each(viewRec);
      rec = viewDef->getItem(::nextItem, rec, nullptr, 1, 0);
    }
    delete rec;
  };
  size_t count = 0;
  // The first pass only counts, so that the rows can be reserved in one piece.
  walk([&](AItemViewItem*) { ++count; });
  std::vector<KLVSelectListObject*> rows;
  rows.reserve(count);
  walk([&](AItemViewItem* viewRec) {
    // The count from the first pass is the limit: a view added between the two passes is left out.
    if (rows.size() < count) rows.push_back(new KLVSelectListObject(viewRec, this));
  });
  // All rows go over in a single trip to the window's thread instead of one trip each.
  onWindow([&] {
    IResourceLock hold(lock);
    for (KLVSelectListObject* row : rows) addObject(row, nullptr, false);
  });
}

void KLVItemSelectList::fillFolderTree() {
  loadFolderTree(itemType, mainFolderNum, "Main Folder", nullptr, 1);
  if (shouldStop()) return;
  // A list of folders ends with the tree itself, opened at the data folder. For other types, the
  // records filed in no folder follow.
  if (itemType == FOLDER_ITEM_TYPE) {
    onWindow([&] {
      for (unsigned long i = 0; i < objectCount(); ++i) {
        // The data folder's row, wherever it lies.
        std::vector<ICnrObj*> pending{objectAt(i)};
        // Depth-first search with an explicit stack: a row is taken off, tested, and its children
        // are pushed. The return leaves only the lambda, at the first match.
        while (!pending.empty()) {
          ICnrObj* row = pending.back();
          pending.pop_back();
          if (static_cast<KLVCnrObj*>(row)->recNum == dataFolderNum) {
            expand(row);
            setCursor(row);
            return;
          }
          for (unsigned long c = 0; c < childCount(row); ++c) pending.push_back(childAt(row, c));
        }
      }
    });
    return;
  }
  loadUncategorizedItems();
}

void KLVItemSelectList::fillLinks() {
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
  // Positions count from 1. A missing link array or general definition gives no link rows, but a
  // day events list still goes on to its events below.
  for (int i = 1; recordArray && general && i <= recordArray->numItems && !shouldStop(); ++i) {
    KLVRec* link = recordArray->item(i);
    if (!link || (link->flags & RECFLAG_DELETED)) continue;
    // Empty or non-numeric text gives 0, which is not looked up and is reported like a record that
    // cannot be found.
    const unsigned long n = std::strtoul(link->getField(LINK_RECNUM_FIELD, 0, 0).c_str(), nullptr, 10);
    KLVItem* rec = n ? general->getItem(n, nullptr, 0, 0) : nullptr;
    if (!rec) {
      KLVMsg::userMsg(KLVString("Data is inconsistent.  A link points to record #") +
                          KLVString(std::to_string(n)) +
                          " but that record can not be found (it may be deleted).  The record will not be shown in "
                          "this list.  To fix, undelete the linked record.",
                      KLVStyle::failure, nullptr);
      continue;
    }
    // With an item type the list is flat and holds only records of that type. Without one, each
    // record goes under the heading of its type.
    if (itemType != 0) {
      if (rec->recType() == itemType) addRow(new KLVSelectListObject(rec, this), nullptr);
    } else {
      KLVSelectListObject* heading = findLinkTypeHeading(rec->recDef);
      addRow(new KLVSelectListObject(rec, this), heading);
    }
    // The record may be deleted here, so the row must already have taken what it needs from it.
    release(rec);
  }
  if (listKind == SELECT_KIND_DAY_EVENTS && !shouldStop()) fillDayEvents();
}

void KLVItemSelectList::fillDayEvents() {
  auto* v = dynamic_cast<AGeneralItemView*>(view());
  // The display name already ends in " View".
  if (v && v->viewItem && KLVFunctionOptions::getRecName(v->viewItem, 0) == KLVString("Reminder View")) {
    // Starts as an empty date and is then set to the system's current date.
    KLVDate today(static_cast<unsigned short>(KLVDate::emptyCode));
    today.initToSystemDate();
    LoadReminderSelectList(this, today);
    // The reminders are seen at once: each group opens expanded.
    if (!shouldStop()) expandTopRows();
    return;
  }
  auto* dateField = v ? dynamic_cast<KLVEntryField*>(v->findSpecialControl(calendarDateControlId)) : nullptr;
  if (!dateField) {
    KLVMsg::userMsg(
        "This view does not have a date control with the special control id 'calendarDateControlId'.  The list "
        "can not be loaded.",
        KLVStyle::failure, nullptr);
    return;
  }
  KLVDate date(static_cast<unsigned short>(KLVDate::emptyCode));
  // The control is read on the window's thread, as this fill may be running on the loader's.
  onWindow([&] { dateField->getValue(date); });
  // Stays 0 when the view has no person box, which means no restriction to one person.
  unsigned long person = 0;
  if (auto* combo = dynamic_cast<KLVComboBox*>(v->findSpecialControl(calendarPersonControlId)))
    onWindow([&] { combo->getValue(person); });
  LoadDailyEventSelectList(this, date, static_cast<int>(person));
}

void KLVItemSelectList::fillItemsWithSubRecords() {
  // Lists each record of the search with its sub-records of type subRecType beneath it. Without a
  // prototype the loop never starts.
  KLVRec* rec = prototype ? prototype->newRec(LOAD_FIRST, 0, nullptr, 0, getSearch(), 0) : nullptr;
  while (rec && !shouldStop()) {
    auto* row = new KLVSelectListObject(rec, this);
    addRow(row, nullptr);
    for (int f = 1; f <= rec->numFields() && !shouldStop(); ++f) {
      KLVFieldInfo* info = rec->getFieldInfo(static_cast<unsigned long>(f));
      if (!info || info->type != FIELD_TYPE_ARRAY) continue;
      auto* array = static_cast<KLVRecArray*>(rec->fieldData(static_cast<unsigned long>(f)));
      // A record may hold several arrays; only those whose definition has the wanted sub-record
      // type give rows.
      if (!array || !array->recDef || array->recDef->recType != subRecType) continue;
      for (int i = 1; i <= array->numItems && !shouldStop(); ++i)
        addRow(new KLVSelectListObject(array->item(i), this), row);
    }
    // The current record is passed in to get the next one, so its sub-rows have to be built before
    // this step.
    rec = prototype->newRec(LOAD_NEXT, 0, rec, 0x2000000, getSearch(), 0);
  }
  // Not null only when the loop was stopped early.
  delete rec;
  expandTopRows();
}

void KLVItemSelectList::expandTopRows() {
  onWindow([&] {
    for (unsigned long i = 0; i < objectCount(); ++i) expand(objectAt(i));
  });
}

// ---------------------------------------------------------------------------

int KLVItemSelectList::refreshFromSearch(int force) {
  auto make = SelectListLaunchers().searchFromFindView;
  KLVRecView* v = view();
  // Null when no launcher is installed, when the list has no view, or when the view has no search
  // controls. This method owns the result until it is passed on.
  KLVSearch* fresh = make && v ? make(v, 0) : nullptr;
  if (!force) {
    bool same;
    {
      // The loader can replace the list's search, so the comparison is made while holding the
      // request section.
      std::lock_guard<std::mutex> section(requestSection());
      auto* a = dynamic_cast<KLVItemSearch*>(fresh);
      auto* b = dynamic_cast<KLVItemSearch*>(getSearch());
      // Two searches are compared by content. Without a new one, nothing has changed only if the
      // list has no search either.
      same = fresh ? (a && b && a->isSameSearch(b)) : getSearch() == nullptr;
    }
    if (same) {
      delete fresh;
      return 0;
    }
  }
  if (flags & KLVCNR_BACKGROUND) {
    backgroundLoadItems(LOAD_FIRST, 0, 1, fresh);
  } else {
    // A forced refresh without a new search keeps the present one and loads again.
    if (fresh) setSearch(fresh);
    loadItems(LOAD_FIRST, 0, 1);
  }
  return 0;
}

void KLVItemSelectList::reload() {
  if (flags & SELECT_SEARCH_FROM_CONTROLS) {
    // The progress window is looked up once and remembered; the watcher clears the pointer when
    // that window goes, which makes this run again.
    if (!titleWindow) {
      auto* v = dynamic_cast<AGeneralItemView*>(view());
      KLVControl* info = v ? v->findSpecialControl(SELECT_LOADING_INFO_CONTROL) : nullptr;
      if (IWindow* w = info ? info->controlWindow() : nullptr) {
        titleWindow = w;
        watcher.watch(w, &titleWindow);
      }
    }
    // Forced, because a reload has to show changed records even when the search controls are the
    // same.
    refreshFromSearch(1);
    return;
  }
  if (flags & KLVCNR_BACKGROUND) backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
  else loadItems(LOAD_FIRST, 0, 0);
}

// ---------------------------------------------------------------------------

int KLVItemSelectList::setGeneralValue(void* value, int fieldType) {
  // An array value becomes the list's source and is loaded at once.
  if (fieldType == FIELD_TYPE_ARRAY) {
    recordArray = static_cast<KLVRecArray*>(value);
    if (flags & KLVCNR_BACKGROUND) backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
    else loadItems(LOAD_FIRST, 0, 0);
    return 0;
  }
  if (fieldType == 0) {
    auto* item = dynamic_cast<KLVItem*>(static_cast<KLVRec*>(value));
    // The list only points at the record's own links, so the record must outlive that use. Unless
    // the reload option is set, the rows stay as they are.
    if (item && (listKind == SELECT_KIND_LINKS || listKind == SELECT_KIND_DAY_EVENTS))
      recordArray = &item->linkList;
    if (flags & SELECT_RELOAD_WITH_RECORD) reload();
    return 0;
  }
  IllegalFieldType("setValue");
  return 0;
}

// The list writes nothing back to the record; only the field type is checked.
// hasGeneralValueChanged likewise never reports a change.
int KLVItemSelectList::getGeneralValue(void*, int fieldType) {
  if (fieldType != 0 && fieldType != FIELD_TYPE_ARRAY) IllegalFieldType("getValue");
  return 0;
}

int KLVItemSelectList::hasGeneralValueChanged(void*, int fieldType) {
  if (fieldType != 0 && fieldType != FIELD_TYPE_ARRAY) IllegalFieldType("hasValueChanged");
  return 0;
}

KLVItem* KLVItemSelectList::getViewItem(unsigned long position) {
  KLVItemDef* viewDef = Def(VIEW_ITEM_TYPE);
  if (!viewDef) return nullptr;
  KLVItem* rec = viewDef->getItem(::firstItem, nullptr, nullptr, 1, 0);
  // Position 3 takes two steps from the first record. A position past the end gives null.
  for (unsigned long step = 1; rec && step < position; ++step) rec = viewDef->getItem(::nextItem, rec, nullptr, 1, 0);
  return rec;
}

// ---------------------------------------------------------------------------

int KLVItemSelectList::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case SELECT_CMD_DELETE_LINK:
      deleteSelectedLink();
      return 1;
    case SELECT_CMD_EDIT_TEXT:
      editText();
      return 1;
    case SELECT_CMD_RELOAD:
      reload();
      // Returns 0, as for an unknown command, although the reload has been started.
      return 0;
    default:
      return 0;
  }
}

bool KLVItemSelectList::virtualKeyPress(IKeyboardEvent& event) {
  const bool links = listKind == SELECT_KIND_LINKS || listKind == SELECT_KIND_DAY_EVENTS;
  // Only Delete without Ctrl, Alt or Shift counts, and only in lists of links; other keys are
  // passed on.
  if (!links || event.virtualKey() != IKeyboardEvent::deleteKey || event.isCtrlDown() || event.isAltDown() ||
      event.isShiftDown())
    return false;
  deleteSelectedLink();
  return true;
}

int KLVItemSelectList::deleteSelectedLink() {
  auto* row = dynamic_cast<KLVSelectListObject*>(cursoredObject());
  // The cursor can rest on a row that is not selected; such a row is not deleted.
  if (row && !isSelected(row)) row = nullptr;
  if (!row) return 0;
  // A row without a record number stands for no link, so the user hears a warning and the row
  // stays.
  if (row->recNum == 0) {
    IWindow::alarm(IWindow::warning);
    return 0;
  }
  if (auto* links = dynamic_cast<KLVLinkList*>(recordArray)) UpdateLinkFlagGivenRecNum(links, row->recNum, 1);
  // Taken before the row is deleted, since the row cannot be asked for its parent afterwards.
  auto* parentRow = dynamic_cast<KLVSelectListObject*>(parentObject(row));
  deleteObject(row);
  // A heading left without rows goes too.
  if (parentRow && !hasChildRows(parentRow)) deleteObject(parentRow);
  return 0;
}

void KLVItemSelectList::editText() {
  auto* row = dynamic_cast<KLVSelectListObject*>(cursoredObject());
  if (row && !isSelected(row)) row = nullptr;
  if (!row) return;
  DoEntryWindow(0, new KLVFolderNameDialog(FOLDER_NAME_DIALOG, this, row, this));
}

void KLVItemSelectList::showPopUpMenu(ICnrObj* over, const IPoint& at) {
  const bool links = listKind == SELECT_KIND_LINKS || listKind == SELECT_KIND_DAY_EVENTS;
  if (over) {
    // The menu's commands act on the row that has the cursor and is selected, so the row under the
    // pointer is made that row first.
    setCursor(over);
    setSelected(over);
  }
  // Kept in a member so that the menu outlives this call; the next pop-up replaces it.
  menu_ = std::make_unique<IPopUpMenu>(IResourceId(links ? SELECT_MENU_DELETE_LINK : SELECT_MENU_EDIT_TEXT), this);
  // The links' menu opens with its first item selected: Enter chooses it.
  menu_->show(at, links);
}
