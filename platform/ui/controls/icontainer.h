// IContainer: a window of objects shown as a list of texts (or icons). A
// container made as a rows view shows its objects as rows, rows under rows,
// in text columns with headings. The container owns its objects, and never
// frees one while a callback of it runs (see KeepObjects). Like every window
// it is used on the main thread only.
#pragma once
#include <functional>
#include <memory>
#include "ibitmap.h"
#include "icontrol.h"
#include "idragdrop.h"
#include "iguard.h"

class ICnrObj : public IGuarded {
public:
  ICnrObj() = default;
  virtual ~ICnrObj() = default;
  ICnrObj(const ICnrObj&) = delete;
  ICnrObj& operator=(const ICnrObj&) = delete;
  virtual IString text() const { return iconText; }
  // The text of column text number n (1 and up) of a rows view.
  virtual IString columnText(unsigned long) const { return IString(); }
  IString iconText;
};

class IContainer : public IControl {
public:
  // Where the user scrolled: within the query delta of either end of the
  // objects, or to the very top or bottom (Ctrl+Home, Ctrl+End).
  enum DeltaPlace { nearBottom, nearTop, atTop, atBottom };

  IContainer(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
             const Style& style = visible | tabStop, bool rowsView = false);
  ~IContainer() override;

  // Counts, positions and ranges below are of the top-level objects.
  void addObject(ICnrObj* obj, bool atFront = false);
  // Under parent (null: at the top level); a list view puts it at the top level.
  void addObject(ICnrObj* obj, ICnrObj* parent, bool atFront);
  // Takes the object out without deleting it; the objects under it are deleted.
  void removeObject(ICnrObj* obj);
  // Takes the object out (when held) and deletes it, with the objects under it.
  void deleteObject(ICnrObj* obj);
  // Takes the objects at positions first to last (from 0) out and deletes them.
  void deleteObjects(unsigned long first, unsigned long last);
  void deleteAllObjects();
  unsigned long objectCount() const;
  ICnrObj* objectAt(unsigned long position) const;   // null beyond the end
  long positionOf(const ICnrObj* obj) const;          // -1 when not held at the top level
  // Held at any level.
  bool holds(const ICnrObj* obj) const;

  // Rows view: the object a row is under (null at the top level), the rows
  // directly under one (parent null: the top level), and unfolding a row.
  bool isRowsView() const { return rows_ != nullptr; }
  ICnrObj* parentObject(const ICnrObj* obj) const;
  unsigned long childCount(const ICnrObj* parent) const;
  ICnrObj* childAt(const ICnrObj* parent, unsigned long position) const;
  void expand(ICnrObj* obj);
  bool isExpanded(const ICnrObj* obj) const;
  // Tree layout: rows under rows behind unfold marks; off: plain lines.
  void setTreeLayout(bool on);
  // Columns: each shows the object's text (textNumber 0) or its column text
  // textNumber, under the heading, with separator lines (bits below). Without
  // columns one column shows the text.
  enum : unsigned { verticalSeparator = 1, horizontalSeparator = 2 };
  void addColumn(const IString& heading, unsigned long textNumber, unsigned separators);
  unsigned long columnCount() const;
  IString columnHeading(unsigned long column) const;   // from 0
  void deleteColumns();
  // In-use emphasis: a row (or icon) marked while its object is being worked on.
  void setInUse(ICnrObj* obj, bool on);
  bool isInUse(const ICnrObj* obj) const;
  // Shows the object's text again.
  void refreshObject(ICnrObj* obj);

  void setSelected(ICnrObj* obj);
  bool isSelected(const ICnrObj* obj) const;
  void setCursor(ICnrObj* obj);   // the current object, scrolled into view
  ICnrObj* cursoredObject() const;

  // Redrawing off and on; refresh repaints.
  void setRefreshOn(bool on);
  void refresh();
  // Scrolls by rows (negative: up).
  void scrollVertically(long rows);

  // Icon view: objects shown as icons above their texts, placed freely, with
  // positions in the container's coordinates (lower left origin, the icon's
  // lower left corner).
  void setIconView(bool on);
  void setObjectIcon(ICnrObj* obj, const IBitmapHandle& icon);
  void setObjectPosition(ICnrObj* obj, const IPoint& position);
  IPoint objectPosition(const ICnrObj* obj) const;
  // Places every object in rows from the top left.
  void arrangeIcons();
  // Called on the main thread when the user opens an object (double click, Enter).
  std::function<void(ICnrObj*)> opened;
  // Called when the user asks for a pop-up menu (the object under the pointer
  // or null, the point in lower-left coordinates).
  std::function<void(ICnrObj*, const IPoint&)> popUpRequested;
  // Starts editing the object's text in place; done gets the text the user
  // finished with.
  void editObjectText(ICnrObj* obj, std::function<void(const IString&)> done);

  // Drag and drop through the provider (not owned; null: icons only move
  // within the container).
  void setDragProvider(IDMProvider* provider);
  IDMProvider* dragProvider() const { return dragProvider_; }
  // The data a drag of obj carries (empty: the provider starts no drag).
  std::string dragData(ICnrObj* obj);
  // The object shown at a point of the container (lower-left coordinates), or null.
  ICnrObj* objectUnder(const IPoint& point) const;

  // Rows from either end of the objects within which the user's scrolling is
  // reported (0: none). The scroll bar's thumb let go at its very bottom or top
  // reports that end.
  void setQueryDelta(unsigned long rows);
  unsigned long queryDelta() const { return delta_; }
  // Called on the main thread when the user comes near an end.
  std::function<void(DeltaPlace)> deltaReached;
  // The same report as the user's scrolling makes it.
  void reportDelta(DeltaPlace place);

  // The whole list that the objects are a run of: count rows in all, the
  // first object at row firstAt (from 0). While the count is more than the
  // objects, the vertical scroll bar describes the whole list; 0 leaves it to
  // the objects. A rows view of top-level rows only.
  void setWholeList(unsigned long count, unsigned long firstAt);
  // The count given, or 0 while the scroll bar describes the objects.
  unsigned long wholeListCount() const;
  unsigned long wholeListFirst() const;
  // Shows the row of the whole list (from 0) at the top, when it is held.
  void scrollToPosition(unsigned long position);
  // Called on the main thread when the user moves the whole list's scroll bar
  // to rows that are not held: the row (from 0) wanted at the top.
  std::function<void(unsigned long)> positionReached;
  struct WholeList;

  // While one lives, the container frees none of its objects: those it lets
  // go meanwhile (deleted, reloaded, or the container itself destroyed) are
  // freed when the last one ends, and their guards read null at once. Every
  // callback of the container runs inside one; code that goes on with an
  // object after a call that may reload or close holds one of its own.
  class KeepObjects {
  public:
    explicit KeepObjects(const IContainer& container);
    struct Kept;
    explicit KeepObjects(std::shared_ptr<Kept> kept);
    ~KeepObjects();
    KeepObjects(const KeepObjects&) = delete;
    KeepObjects& operator=(const KeepObjects&) = delete;
  private:
    std::shared_ptr<Kept> kept_;
  };

  struct Rows;

private:
  void checkDelta();
  // Whether the user holds a vertical scroll bar's thumb: the place is told
  // when it is let go.
  bool thumbHeld() const;
  void dropWholeList();
  void openedObject(ICnrObj* obj);
  void popUpAsked(ICnrObj* obj, const IPoint& at);
  std::shared_ptr<KeepObjects::Kept> kept_;
  Rows* rows_ = nullptr;
  IDMProvider* dragProvider_ = nullptr;
  unsigned long delta_ = 0;
  bool inReport_ = false;
  WholeList* whole_ = nullptr;
};
