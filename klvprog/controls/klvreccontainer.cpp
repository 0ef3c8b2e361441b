/*
 * Fills a list window with the records a search finds, either whole or as a sliding block of a
 * longer list. Scroll callbacks and direct requests end in loadItems, which fetches records
 * through the prototype, turns them into rows in load and trims the far end; followWholeList then
 * works out where the held block lies in the whole list. With background loading the request
 * passes through one slot guarded by requestSection, and the loader thread takes it from there.
 * The loader reaches the window only through onWindow, which does nothing once windowGone_ is set.
 * destroy must run before the members and overrides used by the loader go away.
 */
#include "klvreccontainer.h"
#include <functional>

#include <mutex>

#include "iapp.h"
#include "ipointer.h"
#include "ithread.h"
#include "klvdefs.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvrec.h"
#include "klvsearch.h"

namespace {

// Passed with a current record, which fetch then takes over: callers do not touch or delete that
// record afterwards, even when null comes back.
constexpr unsigned int NEXT_DELETES_CURRENT = 0x2000000;
constexpr unsigned long OBJECTS_SHOWN_ONE_BY_ONE = 40;
// Also serves as "no limit" for load and as the initial block that switches dynamic loading off.
constexpr unsigned long NOT_FOUND = 0xFFFFFFFF;

// Program-wide dynamic-loading defaults.
std::atomic<unsigned long> defaultInitial{100}, defaultFurther{20}, defaultDelta{20}, defaultMaxKept{1000};

// Only the first of nested raises saves the pointer; a second one would save the wait pointer
// itself, and the last lowerWait would then restore that.
void raiseWait() {
  if (KLVProgram* p = KLVGetProgram())
    if (p->raiseWaitCount() == 1) {
      p->setSavedPointer(IPointer::current());
      IPointer::showWait();
    }
}

void lowerWait() {
  if (KLVProgram* p = KLVGetProgram())
    if (p->lowerWaitCount() <= 0) IPointer::restore(p->getSavedPointer());
}

}  // namespace

std::mutex& KLVRecContainer::requestSection() {
  static std::mutex m;
  return m;
}

void KLVRecContainer::waitPointer(bool on) {
  if (on) raiseWait();
  else lowerWait();
}

// ---------------------------------------------------------------------------

KLVContainer::KLVContainer(unsigned long id, IWindow* parent, const IRectangle& rect, unsigned long flags,
                           bool rowsView)
    : IContainer(id, parent, parent, rect, visible | tabStop, rowsView), flags(flags) {
  setAutoDeleteObject(true);
}

// Null when nothing is selected.
ICnrObj* KLVContainer::getFirstSelected() {
  ICnrObj* obj = nullptr;
  getFirstSelected(obj);
  return obj;
}

// Walks depth first and tests a row before the rows under it, so a selected parent wins over its
// selected child. A null parent stands for the top level.
int KLVContainer::getFirstSelected(ICnrObj*& obj) {
  // Rows under rows count too, in the order they are shown.
  std::function<ICnrObj*(ICnrObj*)> walk = [&](ICnrObj* parent) -> ICnrObj* {
    const unsigned long n = childCount(parent);
    for (unsigned long i = 0; i < n; ++i) {
      ICnrObj* row = childAt(parent, i);
      if (!row) continue;
      if (isSelected(row)) return row;
      if (ICnrObj* below = walk(row)) return below;
    }
    return nullptr;
  };
  obj = walk(nullptr);
  return obj ? 0 : RC_FAILED;
}

// Looks at objectAt rows only, not at rows under rows. The row at pos is tested too, so a caller
// stepping through a selection passes the last pos plus 1. When nothing is found, pos becomes the
// row count.
int KLVContainer::getFirstSelected(ICnrObj*& obj, unsigned long& pos) {
  unsigned long n = objectCount();
  for (unsigned long i = pos; i < n; ++i)
    if (isSelected(objectAt(i))) {
      obj = objectAt(i);
      pos = i;
      return 0;
    }
  obj = nullptr;
  pos = n;
  return RC_FAILED;
}

KLVCnrObj* KLVContainer::getObjectGivenRecNum(unsigned long recNum) {
  unsigned long offset = 0;
  return getObjectAndOffsetGivenRecNum(recNum, offset);
}

// Linear search. With 5 rows, a match at index 2 gives offset 3; a miss gives offset 5, the same
// as a match on the last row, so only the null result tells a miss.
KLVCnrObj* KLVContainer::getObjectAndOffsetGivenRecNum(unsigned long recNum, unsigned long& offset) {
  unsigned long n = objectCount();
  for (unsigned long i = 0; i < n; ++i) {
    auto* obj = static_cast<KLVCnrObj*>(objectAt(i));
    if (obj->recNum == recNum) {
      offset = i + 1;
      return obj;
    }
  }
  offset = n;
  return nullptr;
}

int KLVContainer::deleteRangeOfObjects(unsigned long first, unsigned long last) {
  if (first > last || last == NOT_FOUND) return 0;
  deleteObjects(first, last);
  return 0;
}

// ---------------------------------------------------------------------------

KLVRecContainer::KLVRecContainer(unsigned long id, IWindow* parent, const IRectangle& rect, unsigned long flags,
                                 bool rowsView)
    : KLVContainer(id, parent, rect, flags, rowsView) {
  // Both handlers and both callbacks hold this object's address, so they must not be called after
  // it is gone.
  msgHandler_.handleEventsFor(this);
  goneHandler_.handleEventsFor(this);
  deltaReached = [this](DeltaPlace place) { deltaReachedAt(place); };
  positionReached = [this](unsigned long row) { positionReachedAt(row); };
  if (flags & KLVCNR_DYNAMIC_LOAD) setDynamicLoading(0, 0, 0, 0);
}

// The loader has to be joined before pendingSearch_ is deleted, because the loader takes that
// search over while it runs.
KLVRecContainer::~KLVRecContainer() {
  destroy();
  delete pendingSearch_;
  pendingSearch_ = nullptr;
}

// Reached from the window's destroy handler, from subclass destructors and from the base
// destructor, so later calls return at once. windowGone_ is set before the wait: it ends the
// loader's loops and turns its posted closures into no-ops. The search is deleted only after the
// join, since fetch uses it on the loader thread.
void KLVRecContainer::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  windowGone_ = true;
  loader_.waitFor(1);
  replaceSearch(nullptr);
}

// Passing the search already held keeps it alive, but makes it owned even if it was borrowed
// before.
void KLVRecContainer::replaceSearch(KLVSearch* search) {
  if (search != search_ && !searchBorrowed_) delete search_;
  search_ = search;
  searchBorrowed_ = false;
}

void KLVRecContainer::setSearch(KLVSearch* search) { replaceSearch(search); }

void KLVRecContainer::borrowSearch(KLVSearch* search) {
  replaceSearch(search);
  // Set after replaceSearch, which clears the mark. Null counts as not borrowed.
  searchBorrowed_ = search != nullptr;
}

void KLVRecContainer::setDynamicLoadingValues(unsigned long initial, unsigned long further, unsigned long delta,
                                              unsigned long maxKept, KLVRecContainer* container) {
  if (container) {
    container->initialBlock = initial ? initial : defaultInitial.load();
    container->furtherBlock = further ? further : defaultFurther.load();
    container->delta = delta ? delta : defaultDelta.load();
    container->maxKept = maxKept ? maxKept : defaultMaxKept.load();
    return;
  }
  if (initial) defaultInitial = initial;
  if (further) defaultFurther = further;
  if (delta) defaultDelta = delta;
  if (maxKept) defaultMaxKept = maxKept;
}

void KLVRecContainer::setDynamicLoading(unsigned long initial, unsigned long further, unsigned long delta,
                                        unsigned long maxKept) {
  // Scroll notices stay off while the values change, and come back only when dynamic loading ends
  // up on.
  setQueryDelta(0);
  setDynamicLoadingValues(initial, further, delta, maxKept, this);
  // The values above are stored in this case too; loadItems ignores them while dynamicLoading is
  // 0.
  if (initial == NOT_FOUND) {
    dynamicLoading = 0;
    return;
  }
  dynamicLoading = 1;
  setQueryDelta(this->delta);
}

KLVCnrObj* KLVRecContainer::addRecord(KLVRec* rec, int atFront) {
  KLVCnrObj* obj = objectFactory ? objectFactory(rec) : nullptr;
  pmassert(obj != nullptr);
  if (obj) addObject(obj, atFront != 0);
  return obj;
}

// Each fetch reads search_ anew, so the search may be replaced between loads but not during one.
// Without a prototype the list simply looks empty.
KLVRec* KLVRecContainer::fetch(int command, unsigned long recNum, KLVRec* current, unsigned int options) {
  return prototype ? prototype->newRec(command, recNum, current, options, search_, 0) : nullptr;
}

// A closure the loader posted may run while the window is being destroyed (the
// destroy waits for the loader and dispatches messages meanwhile): by then the
// title window and the rows may be gone, so nothing is touched.
void KLVRecContainer::onWindow(const std::function<void()>& fn) {
  // Callers capture locals by reference and read them right afterwards, so they rely on this call
  // waiting for fn. If fn is skipped, those locals keep their starting values.
  IApplication::runOnMainThread([&] {
    if (!windowGone_) fn();
  });
}

bool KLVRecContainer::shouldStop() const { return restart_ || loader_.stopRequested || windowGone_; }

// Adds rec and the records after it (step 68) or before it (step 69) until
// limit records are added; the number added.
unsigned long KLVRecContainer::load(KLVRec* rec, unsigned long limit, int step, bool atFront) {
  // Takes ownership of rec. The limit is tested after adding, so a record that is passed in gets
  // added even with a limit of 0. Loading backwards needs atFront: records 9, 8, 7, each put in
  // front, end up as 7, 8, 9.
  bool onLoader = !IThread::isMainThread();
  unsigned long added = 0;
  bool redrawOff = false;
  while (rec) {
    if (windowGone_) break;
    onWindow([&] {
      IResourceLock hold(lock);
      addRecord(rec, atFront);
      // added is raised only after the insertion, so this is true while the 40th row goes in. Up
      // to there the user sees rows arrive one by one; later ones are added without redrawing.
      if (onLoader && added + 1 == OBJECTS_SHOWN_ONE_BY_ONE) {
        setRefreshOn(false);
        redrawOff = true;
      }
    });
    // Counts records, including one for which addRecord made no row.
    ++added;
    // Releases a caller waiting in backgroundLoadItems.
    firstRecShown_ = true;
    if (added >= limit || shouldStop()) break;
    rec = fetch(step, 0, rec, NEXT_DELETES_CURRENT);
    if (!rec) return added;
  }
  // Reached when the loop breaks off with a record not handed on to fetch, so it is still owned
  // here.
  delete rec;
  if (redrawOff) onWindow([&] { setRefreshOn(true); });
  return added;
}

// On the main thread the wait pointer is up for the whole call; on the loader thread loaderBody
// has already raised it. The early returns are covered by the destructors of the two local
// structs.
int KLVRecContainer::loadItems(int command, unsigned long recNum, int force) {
  bool onLoader = !IThread::isMainThread();
  struct WaitPointer {
    bool on;
    explicit WaitPointer(bool on) : on(on) { if (on) raiseWait(); }
    ~WaitPointer() { if (on) lowerWait(); }
  } wait(!onLoader);

  auto clearAll = [&] {
    onWindow([&] {
      IResourceLock hold(lock);
      deleteAllObjects();
    });
  };

  // Without dynamic loading the command and record number do not matter: the list is emptied and
  // read from its first record to the end.
  if (!dynamicLoading) {
    onWindow([&] { setRefreshOn(false); });
    clearAll();
    KLVRec* rec = fetch(LOAD_FIRST, 0, nullptr, 0);
    load(rec, NOT_FOUND, LOAD_NEXT, false);
    // Set even if no record came, or a caller waiting for the first row would wait until the
    // loader ends.
    firstRecShown_ = true;
    wholeCount_ = -1;
    if (!windowGone_)
      onWindow([&] {
        setWholeList(0, 0);
        setRefreshOn(true);
        refresh();
      });
    return 0;
  }

  // The record numbers at both ends of the held block: they tell whether an end is held already,
  // and are where the next block continues. 0 means no rows.
  unsigned long firstLoaded = 0, lastLoaded = 0;
  onWindow([&] {
    if (unsigned long n = objectCount()) {
      firstLoaded = static_cast<KLVCnrObj*>(objectAt(0))->recNum;
      lastLoaded = static_cast<KLVCnrObj*>(objectAt(n - 1))->recNum;
    }
  });
  // A loader whose window went while it started read nothing above: there is
  // nothing to load into, and no block to go on from.
  if (windowGone_) return 0;
  if (!onLoader) onWindow([&] { setRefreshOn(false); });
  struct RedrawOn {
    KLVRecContainer* c;
    bool on;
    ~RedrawOn() {
      if (on && !c->windowGone_) {
        c->setRefreshOn(true);
        c->refresh();
      }
    }
  } redraw{this, !onLoader};

  // The number dropped at the front.
  auto trim = [&](bool fromFront) -> unsigned long {
    // With 1010 rows and maxKept 1000 the excess is 10: rows 0 to 9 go from the front, or rows
    // 1000 to 1009 from the back. Only a drop at the front is reported, since only that moves the
    // first held row.
    unsigned long dropped = 0;
    onWindow([&] {
      IResourceLock hold(lock);
      unsigned long n = objectCount();
      if (n <= maxKept) return;
      unsigned long excess = n - maxKept;
      if (fromFront) dropped = excess;
      if (onLoader) setRefreshOn(false);
      if (fromFront)
        deleteRangeOfObjects(0, excess - 1);
      else
        deleteRangeOfObjects(maxKept, maxKept + excess - 1);
      if (onLoader) setRefreshOn(true);
    });
    return dropped;
  };
  unsigned long addedAtFront = 0, droppedAtFront = 0;

  KLVRec* rec = nullptr;
  switch (command) {
    case LOAD_FIRST:
    case LOAD_LAST:
      rec = fetch(command, 0, nullptr, 0);
      if (!rec) {
        clearAll();
        return 1;
      }
      if (!force && rec->recNum == (command == LOAD_FIRST ? firstLoaded : lastLoaded)) {
        delete rec;
        // Held already: that end is shown (the last row current, as after its load).
        if (command == LOAD_LAST)
          IWindow::postEvent(handle(), KLVCustomMsgHandler::customMessage, KLVCNR_MOVE_CURSOR, 4);
        else
          onWindow([&] { scrollVertically(-static_cast<long>(objectCount())); });
        return 1;
      }
      // Emptied only after the fetch has found a record, so the old rows stay visible until there
      // is something to replace them.
      clearAll();
      if (command == LOAD_FIRST)
        load(rec, initialBlock, LOAD_NEXT, false);
      else
        load(rec, initialBlock, LOAD_PREVIOUS, true);
      break;
    case LOAD_NEXT:
    case LOAD_PREVIOUS: {
      bool next = command == LOAD_NEXT;
      unsigned long from = next ? lastLoaded : firstLoaded;
      if (next)
        pmassert(from != 0);
      else
        pmassert(from != 0);
      if (!from) return 1;
      // The end row keeps only its record number, so the record is fetched again and then stepped
      // over, being in the list already. If it can no longer be fetched, nothing is loaded.
      rec = fetch(LOAD_AROUND_RECNUM, from, nullptr, 0);
      if (rec) rec = fetch(command, 0, rec, NEXT_DELETES_CURRENT);
      if (!rec) return 1;
      const unsigned long added = load(rec, furtherBlock, command, !next);
      if (!next) addedAtFront = added;
      // Trims the end opposite to the one that grew.
      droppedAtFront = trim(next);
      break;
    }
    case LOAD_AT_POSITION: {
      // From a little above the row asked for, which the view then shows at
      // its top: the rows around it are held whichever way the user goes on.
      const unsigned long start = recNum > initialBlock / 4 ? recNum - initialBlock / 4 : 0;
      // Row 500 with an initial block of 100 starts at 475, so rows 475 to 574 are held. The start
      // is reached by stepping through every record before it, so the time grows with the row
      // number.
      rec = fetch(LOAD_FIRST, 0, nullptr, 0);
      for (unsigned long skipped = 0; rec && skipped < start && !shouldStop(); ++skipped)
        rec = fetch(LOAD_NEXT, 0, rec, NEXT_DELETES_CURRENT);
      // Stopping here leaves the old rows in place, as nothing has been cleared yet.
      if (shouldStop()) {
        delete rec;
        return 0;
      }
      clearAll();
      if (!rec) {
        // Fewer rows than the list had: its last ones.
        rec = fetch(LOAD_LAST, 0, nullptr, 0);
        if (!rec) return 1;
        load(rec, initialBlock, LOAD_PREVIOUS, true);
        // From here on this counts as a load of the last block: followWholeList places it at the
        // end, the last row becomes current, and the scroll to recNum is left out.
        command = LOAD_LAST;
        break;
      }
      load(rec, initialBlock, LOAD_NEXT, false);
      // Set here because followWholeList leaves the place alone for this command.
      wholeFirst_ = start;
      break;
    }
    default:
      pmassert(command == LOAD_AROUND_RECNUM);
      [[fallthrough]];
    case LOAD_AROUND_RECNUM: {
      rec = fetch(LOAD_AROUND_RECNUM, recNum, nullptr, 0);
      if (!rec) {
        // The record is gone (another user deleted it, or it no longer fits):
        // the list starts at its first record instead.
        rec = fetch(LOAD_FIRST, 0, nullptr, 0);
        clearAll();
        if (!rec) return 1;
        load(rec, initialBlock, LOAD_NEXT, false);
        break;
      }
      clearAll();
      // The asked-for record is the first one added and counts in this half. With an initial block
      // of 100, up to 50 rows end at it; if only 10 exist up to there, the second half may add 90.
      unsigned long added = load(rec, initialBlock / 2, LOAD_PREVIOUS, true);
      if (!shouldStop() && added < initialBlock) {
        // The first load used up the record, so it is fetched again to step on from it.
        rec = fetch(LOAD_AROUND_RECNUM, recNum, nullptr, 0);
        if (rec) rec = fetch(LOAD_NEXT, 0, rec, NEXT_DELETES_CURRENT);
        if (rec) load(rec, initialBlock - added, LOAD_NEXT, false);
      }
      break;
    }
  }

  firstRecShown_ = true;
  if (windowGone_) return 0;
  followWholeList(command, addedAtFront, droppedAtFront);
  onWindow([&] {
    // An unknown count is passed as 0. This comes before scrollToPosition, which takes a row of
    // the whole list.
    setWholeList(wholeCount_ > 0 ? static_cast<unsigned long>(wholeCount_) : 0, wholeFirst_);
    if (command == LOAD_AT_POSITION) scrollToPosition(recNum);
  });
  bool empty = false;
  onWindow([&] { empty = objectCount() == 0; });
  if (empty) {
    KLVMsg::userMsg("No records matching current search criteria were found.", KLVStyle::notice, parent());
    return 0;
  }
  if (command == LOAD_LAST) {
    onWindow([&] { scrollVertically(100); });
    IWindow::postEvent(handle(), KLVCustomMsgHandler::customMessage, KLVCNR_MOVE_CURSOR, 4);
  }
  return 0;
}

void KLVRecContainer::followWholeList(int command, unsigned long addedAtFront, unsigned long droppedAtFront) {
  unsigned long held = 0, firstHeld = 0;
  onWindow([&] {
    held = objectCount();
    if (held) firstHeld = static_cast<KLVCnrObj*>(objectAt(0))->recNum;
  });
  switch (command) {
    // With the first held row at 100, going on and dropping 20 gives 120; going back and adding 20
    // gives 80. The sum is compared before subtracting because the values are unsigned; the place
    // stops at 0.
    case LOAD_NEXT:
    case LOAD_PREVIOUS:
      // The same list, a run further on or back.
      wholeFirst_ = wholeFirst_ + droppedAtFront >= addedAtFront ? wholeFirst_ + droppedAtFront - addedAtFront : 0;
      return;
    default:
      break;
  }
  wholeCount_ = search_ ? search_->knownCount(prototype) : -1;
  if (wholeCount_ < 0 || static_cast<unsigned long>(wholeCount_) <= held) return;
  if (command == LOAD_FIRST) {
    wholeFirst_ = 0;
  } else if (command == LOAD_LAST) {
    // With 1000 rows in all and 100 held, the first held row is 900.
    wholeFirst_ = static_cast<unsigned long>(wholeCount_) - held;
  } else if (command == LOAD_AROUND_RECNUM) {
    // The run's place: the records before its first one.
    unsigned long before = 0;
    KLVRec* rec = fetch(LOAD_FIRST, 0, nullptr, 0);
    // Steps from the first record to the first held one, counting on the way. The known count
    // bounds the walk in case that record no longer turns up.
    while (rec && rec->recNum != firstHeld && before < static_cast<unsigned long>(wholeCount_) && !shouldStop()) {
      ++before;
      rec = fetch(LOAD_NEXT, 0, rec, NEXT_DELETES_CURRENT);
    }
    // Without a place for the block the count is of no use, so it goes back to unknown.
    if (!rec || rec->recNum != firstHeld) wholeCount_ = -1;
    delete rec;
    wholeFirst_ = before;
  }
}

int KLVRecContainer::positionReachedAt(unsigned long row) {
  if (!dynamicLoading) return 1;
  if (flags & KLVCNR_BACKGROUND) {
    // Makes the call below return only once a first row is shown or the loader has ended. If a
    // loader is already running, the request is just left for it and there is no wait.
    flags |= KLVCNR_WAIT_FIRST;
    backgroundLoadItems(LOAD_AT_POSITION, row, 1, nullptr);
    flags &= ~KLVCNR_WAIT_FIRST;
  } else {
    loadItems(LOAD_AT_POSITION, row, 1);
  }
  return 1;
}

int KLVRecContainer::backgroundLoadItems(int command, unsigned long recNum, int force, KLVSearch* newSearch) {
  {
    std::lock_guard<std::mutex> section(requestSection());
    requestCommand_ = command;
    requestRecNum_ = recNum;
    requestForce_ = force;
    // The search of a request that was replaced before the loader took it has no other owner.
    if (pendingSearch_ != newSearch) delete pendingSearch_;
    pendingSearch_ = newSearch;
    requestPending_ = true;
    // Tested under the same lock under which the loader decides to end. Either the running loader
    // still sees this request, or loaderRunning_ is false and a new one is started; no request
    // falls between the two.
    if (loaderRunning_) {
      restart_ = true;
      return 0;
    }
    loaderRunning_ = true;
    firstRecShown_ = false;
  }
  // The previous loader clears loaderRunning_ before it restores the title and the pointer, so its
  // thread may still be finishing. It is joined before the next one starts.
  loader_.waitFor(1);
  titleAtStart_ = titleWindow != nullptr;
  loader_.start([this] { loaderBody(); });
  // Messages must be processed during this wait: the loader's insertions run on this thread, and
  // plain blocking would leave both waiting for each other. The loop also ends if the loader
  // finishes or the program is quitting.
  if (flags & KLVCNR_WAIT_FIRST)
    while (!firstRecShown_ && loaderRunning_ && !IApplication::isQuitRequested()) IApplication::waitAndProcessMsgs(20);
  return 0;
}

void KLVRecContainer::loaderBody() {
  initLockThreadVariables(&loader_);
  raiseWait();
  // The title window is looked at on the main thread only: it may go (and the
  // watcher clear titleWindow there) while the load runs.
  IString title;
  bool titled = false;
  if (titleAtStart_) onWindow([&] {
    if (!titleWindow) return;
    titled = true;
    title = titleWindow->text();
    titleWindow->setText(title + "  Loading....");
  });
  while (true) {
    int command;
    unsigned long recNum;
    int force;
    {
      std::lock_guard<std::mutex> section(requestSection());
      // Ends the thread when there is no new request. A request that arrived during loadItems is
      // still pending here and gets another round.
      if (loader_.stopRequested || windowGone_ || !requestPending_) {
        loaderRunning_ = false;
        break;
      }
      command = requestCommand_;
      recNum = requestRecNum_;
      force = requestForce_;
      // Replaced between two loads and on the thread that fetches, so no fetch is using the old
      // search when it is deleted.
      if (pendingSearch_) {
        replaceSearch(pendingSearch_);
        pendingSearch_ = nullptr;
      }
      requestPending_ = false;
      // Cleared as the request is taken; left set, it would stop the new load after its first
      // record.
      restart_ = false;
      firstRecShown_ = false;
    }
    loadItems(command, recNum, force);
  }
  // Asked again on the main thread: the window may have gone while the call waited there.
  if (titled && !windowGone_) onWindow([&] { if (titleWindow) titleWindow->setText(title); });
  if (!windowGone_) onWindow([&] { if (!windowGone_) refresh(); });
  lowerWait();
  // shouldStop reads this as well, so a leftover stop would cut the next load short.
  loader_.stopRequested = 0;
}

// Coming near an end extends the block; reaching an end asks for the first or last block. These
// requests are not forced, so an end already held is only scrolled to, not reloaded.
int KLVRecContainer::deltaReachedAt(DeltaPlace place) {
  if (!dynamicLoading) return 1;
  int command = place == nearBottom ? LOAD_NEXT : place == nearTop ? LOAD_PREVIOUS : place == atTop ? LOAD_FIRST
                                                                                                    : LOAD_LAST;
  if (flags & KLVCNR_BACKGROUND) {
    // Jumps to an end wait for their first row; extending the block does not hold the user up.
    bool ends = command == LOAD_FIRST || command == LOAD_LAST;
    if (ends) flags |= KLVCNR_WAIT_FIRST;
    backgroundLoadItems(command, 0, 0, nullptr);
    if (ends) flags &= ~KLVCNR_WAIT_FIRST;
  } else {
    loadItems(command, 0, 0);
  }
  return 1;
}

// Kind 1 selects the first row, 6 also puts the cursor there and scrolls to the top, and 4 makes
// the last row current. Other kinds and an empty list change nothing but still count as handled,
// with 1.
int KLVRecContainer::customCommand(unsigned long command, unsigned long kind) {
  if (command != KLVCNR_MOVE_CURSOR) return 0;
  IResourceLock hold(lock);
  if (unsigned long n = objectCount()) {
    if (kind == 1) {
      setSelected(objectAt(0));
    } else if (kind == 6) {
      setCursor(objectAt(0));
      scrollVertically(-1000);
      setSelected(objectAt(0));
    } else if (kind == 4) {
      setCursor(objectAt(n - 1));
      setSelected(objectAt(n - 1));
    }
  }
  return 1;
}

// Changes the window directly, without onWindow, so it belongs on the main thread. The record is
// not deleted here. One that has no row and does not belong in the list is ignored.
int KLVRecContainer::updateRecInContainer(KLVRec* rec) {
  bool gone = (rec->flags & 0x01) || (search_ && search_->compareToRec(rec, nullptr) != 0);
  setRefreshOn(false);
  KLVCnrObj* obj = getObjectGivenRecNum(rec->recNum);
  // The whole list loses or gains the row too.
  const unsigned long whole = wholeListCount();
  if (obj && gone) {
    deleteObject(obj);
    // A count of 0 means no whole list is shown, so there is nothing to adjust. Otherwise 500
    // becomes 499, and the first held row keeps its place.
    if (whole) setWholeList(whole - 1, wholeListFirst());
  } else if (obj) {
    obj->refreshFromRec(rec);
    refreshObject(obj);
  } else if (!gone) {
    // A new row goes to the end of the held rows, wherever the search would order it.
    addRecord(rec, 0);
    if (whole) setWholeList(whole + 1, wholeListFirst());
  }
  setRefreshOn(true);
  refresh();
  return 0;
}
