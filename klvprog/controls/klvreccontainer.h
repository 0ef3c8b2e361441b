// Record containers: the records a search finds, shown as container objects.
// Small searches load whole; with dynamic loading a block around the asked-for
// place is loaded, further blocks as the user scrolls near either end, and the
// oldest objects are dropped beyond a maximum. Loading may run on a loader
// thread; the loader fetches records itself but hands every change of the
// window to the main thread. A request while it runs replaces the pending one.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include "controls.h"
#include "icontainer.h"
#include "iresource.h"
#include "klvbackground.h"
#include "klvhandlers.h"

class KLVRec;
class KLVSearch;

// Navigation commands of the loads.
enum : int {
  LOAD_FIRST = 67,
  LOAD_NEXT = 68,
  LOAD_PREVIOUS = 69,
  LOAD_LAST = 70,
  LOAD_AROUND_RECNUM = 72,
  LOAD_AT_POSITION = 73,   // a block at a row of the whole list (from 0), given as the record number
};

// Flags of a container.
constexpr unsigned long KLVCNR_BACKGROUND = 0x10;      // loads run on the loader thread
constexpr unsigned long KLVCNR_WAIT_FIRST = 0x40;      // a background request waits for its first record
constexpr unsigned long KLVCNR_DYNAMIC_LOAD = 0x80;    // dynamic loading with the program-wide values

constexpr unsigned long KLVCNR_MOVE_CURSOR = 1257;     // custom command after a load

// A container object that shows one record.
class KLVCnrObj : public ICnrObj {
public:
  explicit KLVCnrObj(unsigned long recNum = 0) : recNum(static_cast<std::uint32_t>(recNum)) {}
  // Shows the record's changed values.
  virtual void refreshFromRec(KLVRec*) {}
  std::uint32_t recNum;
  std::uint32_t keyNum = 0;   // key under which the record's index entry was found
};

class KLVContainer : public IContainer, public KLVControl {
public:
  // rowsView: rows under rows in text columns (IContainer).
  KLVContainer(unsigned long id, IWindow* parent, const IRectangle& rect, unsigned long flags, bool rowsView = false);
  IWindow* controlWindow() override { return this; }

  // The first selected row, rows under rows included.
  ICnrObj* getFirstSelected();
  int getFirstSelected(ICnrObj*& obj);
  int getFirstSelected(ICnrObj*& obj, unsigned long& pos);   // from pos on
  KLVCnrObj* getObjectGivenRecNum(unsigned long recNum);
  KLVCnrObj* getObjectAndOffsetGivenRecNum(unsigned long recNum, unsigned long& offset);   // 1-based
  // Removes and deletes the objects at first to last inclusive; nothing when
  // first > last or last is 0xFFFFFFFF.
  int deleteRangeOfObjects(unsigned long first, unsigned long last);

  IWindow* titleWindow = nullptr;   // shows "  Loading...." while a background load runs
  unsigned long flags;
  IPrivateResource lock;            // each insertion by the loader, and customCommand
};

class KLVRecContainer : public KLVContainer {
public:
  using ObjectFactory = std::function<KLVCnrObj*(KLVRec*)>;

  KLVRecContainer(unsigned long id, IWindow* parent, const IRectangle& rect, unsigned long flags,
                  bool rowsView = false);
  // Stops and joins the loader, then deletes the searches.
  ~KLVRecContainer() override;

  // With a container: its four values, each 0 replaced by the program-wide
  // default. Without one: each non-zero value becomes the new default.
  static void setDynamicLoadingValues(unsigned long initial, unsigned long further, unsigned long delta,
                                      unsigned long maxKept, KLVRecContainer* container);
  // An initial block of 0xFFFFFFFF switches dynamic loading off.
  void setDynamicLoading(unsigned long initial, unsigned long further, unsigned long delta, unsigned long maxKept);

  // Makes the object for the record and adds it; derived containers may refuse
  // a record by returning null. Runs on the main thread.
  virtual KLVCnrObj* addRecord(KLVRec* rec, int atFront);
  // 1 when there was nothing to load, else 0.
  virtual int loadItems(int command, unsigned long recNum, int force);
  virtual void loadHook() {}
  // The same request on the loader thread; newSearch (owned from now) replaces
  // the search when the request starts. 0.
  virtual int backgroundLoadItems(int command, unsigned long recNum, int force, KLVSearch* newSearch);
  // A saved record's row: removed when the record is deleted or left the
  // search, refreshed, or added when missing. 0.
  virtual int updateRecInContainer(KLVRec* rec);
  int customCommand(unsigned long command, unsigned long kind);
  int deltaReachedAt(DeltaPlace place);
  // The user moved the whole list's scroll bar to a row not held.
  int positionReachedAt(unsigned long row);
  // The window goes: stop the loader and wait for it. A subclass whose overrides
  // the loader uses calls this first in its own destructor.
  void destroy();

  // The owned search (replaced searches are deleted).
  void setSearch(KLVSearch* search);
  // A search that stays its owner's: never deleted by the container, until a
  // search of its own replaces it.
  void borrowSearch(KLVSearch* search);
  KLVSearch* getSearch() const { return search_; }
  bool isLoading() const { return loaderRunning_; }
  // A load asked for while the loader runs: the running fill stops at its next
  // step and the loader takes the new request.
  bool restartRequested() const { return restart_; }
  // The loader thread was asked to stop (or the window went).
  bool stopRequested() const { return loader_.stopRequested != 0 || windowGone_; }
  // Set once the first record of the latest load is shown.
  bool firstRecordShown() const { return firstRecShown_; }

  KLVRec* prototype = nullptr;   // fetches the records (owner's)
  ObjectFactory objectFactory;
  int dynamicLoading = 0;
  unsigned long initialBlock = 100, furtherBlock = 20, delta = 20, maxKept = 1000;

protected:
  // The wait pointer through the program's nesting counter, on and off.
  static void waitPointer(bool on);
  // The process-wide section that guards the request fields of every container.
  static std::mutex& requestSection();
  // Runs fn on the window's thread (at once when called there).
  void onWindow(const std::function<void()>& fn);
  // Either of the two above: every loop of a fill ends at it.
  bool shouldStop() const;

private:
  class MsgHandler : public KLVCustomMsgHandler {
  public:
    explicit MsgHandler(KLVRecContainer* c) : c_(c) {}
    int customCommand(unsigned long p1, unsigned long p2) override { return c_->customCommand(p1, p2); }
  private:
    KLVRecContainer* c_;
  };
  class GoneHandler : public KLVDestroyHandler {
  public:
    explicit GoneHandler(KLVRecContainer* c) : c_(c) {}
    void destroy() override { c_->destroy(); }
  private:
    KLVRecContainer* c_;
  };

  KLVRec* fetch(int command, unsigned long recNum, KLVRec* current, unsigned int options);
  unsigned long load(KLVRec* rec, unsigned long limit, int step, bool atFront);
  void loaderBody();

  void replaceSearch(KLVSearch* search);
  // The whole list after a load by command, where the search knows its count:
  // its count and the place of the first object held (the loader's state).
  void followWholeList(int command, unsigned long addedAtFront, unsigned long droppedAtFront);

  KLVSearch* search_ = nullptr;
  bool searchBorrowed_ = false;
  MsgHandler msgHandler_{this};
  GoneHandler goneHandler_{this};
  KLVBackgroundThread loader_;
  // Whether there was a title window when the loader was started (set before
  // it starts: the loader itself never reads titleWindow).
  bool titleAtStart_ = false;
  bool destroyed_ = false;
  // Request state, under the process-wide section.
  std::atomic<bool> loaderRunning_{false};
  std::atomic<bool> restart_{false};
  std::atomic<bool> firstRecShown_{false};
  std::atomic<bool> windowGone_{false};
  bool requestPending_ = false;
  int requestCommand_ = 0;
  unsigned long requestRecNum_ = 0;
  int requestForce_ = 0;
  KLVSearch* pendingSearch_ = nullptr;
  // The whole list as the loads left it: its count (-1 unknown) and the row
  // of the first object held.
  long wholeCount_ = -1;
  unsigned long wholeFirst_ = 0;
};
