/*
 * Shows ICnrObj objects in a Qt view: a list widget for lists and icons, or a tree widget with
 * columns when rows_ is set, which is why many methods have two branches. An item carries its
 * object's address under Qt::UserRole, and a rows view also maps objects back to their items.
 * Deleted objects pass through kept_->letGo(), which parks them while a KeepObjects lives, so that
 * a callback may delete what its caller still uses. View and container can each end first;
 * ContainerView and the shared kept_ settle who lets the objects go. Callers' points count from
 * the bottom, Qt's from the top.
 */
#include "icontainer.h"

#include <type_traits>
#include <utility>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "iprivate.h"

using namespace IPrivate;

// What a container lets go of while a keeper lives waits here.
struct IContainer::KeepObjects::Kept {
  // The number of living keepers, nested ones included; letGo() deletes at once only at 0.
  int depth = 0;
  // Set by the container's destructor. Code that ran a callback reads it here, because the
  // container's own members may be gone by then.
  bool containerGone = false;
  // Objects already out of the view but not deleted yet, in the order they were let go.
  std::vector<ICnrObj*> parked;
  // Frees the object now, or once the last keeper ends.
  void letGo(ICnrObj* obj) {
    if (!obj) return;
    if (!depth) {
      delete obj;
      return;
    }
    obj->dropGuards();
    parked.push_back(obj);
  }
};

IContainer::KeepObjects::KeepObjects(const IContainer& container) : KeepObjects(container.kept_) {}

// The shared pointer keeps this state alive beyond the container, so a keeper may end after it.
IContainer::KeepObjects::KeepObjects(std::shared_ptr<Kept> kept) : kept_(std::move(kept)) { ++kept_->depth; }

IContainer::KeepObjects::~KeepObjects() {
  // With two keepers nested, the inner one brings depth from 2 to 1 and returns; the outer one
  // reaches 0 and frees what was parked.
  if (--kept_->depth) return;
  // Freeing one may start another keeper (an object's own end): take them all first.
  std::vector<ICnrObj*> parked;
  parked.swap(kept_->parked);
  for (ICnrObj* obj : parked) delete obj;
}

namespace IDragPrivate {
void containerBorn(const IContainer* c);
void containerGone(const IContainer* c);
// Runs the drag of the data with the operations that operationsFor allows for its items.
void execDrag(QWidget* source, const std::string& data,
              const std::function<unsigned(const std::vector<IDMItem>&)>& operationsFor, const QPixmap& pixmap);
}  // namespace IDragPrivate

namespace {

// The casts are unchecked: listOf fits only while rows_ is null, treeOf only while it is set.
// viewOf fits both kinds.
QListWidget* listOf(const IContainer* c) { return static_cast<QListWidget*>(c->widget()); }
QTreeWidget* treeOf(const IContainer* c) { return static_cast<QTreeWidget*>(c->widget()); }
QAbstractItemView* viewOf(const IContainer* c) { return static_cast<QAbstractItemView*>(c->widget()); }

QString qs(const IString& s) { return QString::fromUtf8(s.c_str(), static_cast<int>(s.length())); }

ICnrObj* objOf(QListWidgetItem* item) {
  return item ? reinterpret_cast<ICnrObj*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}
ICnrObj* objOf(QTreeWidgetItem* item) {
  return item ? reinterpret_cast<ICnrObj*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}
// The address is stored in column 0 only, so an index in another column is first moved there.
ICnrObj* objOf(const QModelIndex& index) {
  return index.isValid() ? reinterpret_cast<ICnrObj*>(index.siblingAtColumn(0).data(Qt::UserRole).value<quintptr>())
                         : nullptr;
}

// In a list this brush is itself the mark: isInUse() looks only whether the background has a
// pattern.
const QBrush& inUseBrush() {
  static const QBrush brush(QColor(0, 0, 0, 70), Qt::BDiagPattern);
  return brush;
}

// The view's way back to its container object, which forgets it when it goes first.
struct ContainerView {
  // Null once the container has ended; the view's destructor then has nothing to let go.
  IContainer* container = nullptr;
  std::shared_ptr<IContainer::KeepObjects::Kept> kept;
};

// The container's own drag data travels through its provider, also within it.
template <class View>
class DragView : public View, public ContainerView {
public:
  using View::View;
  // Gone with its parent window while the container object lives on (already
  // parted from this view): the objects go with the rows that hold them.
  ~DragView() override {
    if (!std::exchange(container, nullptr)) return;
    if constexpr (std::is_base_of_v<QListWidget, View>) {
      for (int i = 0; i < this->count(); ++i) kept->letGo(objOf(this->item(i)));
    } else {
      // Children go before their parent, down to the deepest row.
      std::function<void(QTreeWidgetItem*)> drop = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) drop(item->child(i));
        kept->letGo(objOf(item));
      };
      for (int i = 0; i < this->topLevelItemCount(); ++i) drop(this->topLevelItem(i));
    }
  }

protected:
  void startDrag(Qt::DropActions actions) override {
    IDMProvider* provider = container->dragProvider();
    if (!provider) return View::startDrag(actions);
    // A drag runs its own event loop, and a drop or a callback in it may delete the dragged
    // object; the keeper holds it until the drag is over.
    IContainer::KeepObjects keep(kept);
    QModelIndex current = this->currentIndex();
    std::string data = container->dragData(objOf(current));
    // Empty when no object is under the cursor or the provider offers no items: no drag starts.
    if (data.empty()) return;
    QIcon icon = current.siblingAtColumn(0).data(Qt::DecorationRole).template value<QIcon>();
    IDragPrivate::execDrag(
        this, data, [provider](const std::vector<IDMItem>& items) { return provider->supportedOperations(items); },
        icon.isNull() ? QPixmap() : icon.pixmap(this->iconSize()));
  }
  void dragEnterEvent(QDragEnterEvent* e) override { judge(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { judge(e); }
  void dropEvent(QDropEvent* e) override {
    IDMProvider* provider = container->dragProvider();
    if (!provider) return View::dropEvent(e);
    std::vector<IDMItem> items;
    if (!IDragData::decode(e->mimeData()->data(IDragData::mimeType()).toStdString(), items) || items.empty()) {
      e->ignore();
      return;
    }
    QPoint p = e->position().toPoint();
    // Turns the point's height round: in a viewport 200 high, y 30 from the top is 170 from the
    // bottom.
    IPoint at(p.x(), this->viewport()->height() - p.y());
    // Whatever is not a move is passed on as a copy.
    unsigned operation = e->dropAction() == Qt::MoveAction ? dmMove : dmCopy;
    // The provider may delete objects of this container during the drop, the one under the pointer
    // included.
    IContainer::KeepObjects keep(kept);
    if (provider->drop(container, items, container->objectUnder(at), at, operation)) {
      e->setDropAction(operation == dmMove ? Qt::MoveAction : Qt::CopyAction);
      e->accept();
    } else {
      e->ignore();
    }
  }

private:
  // Serves both entering and moving, since Qt's enter event derives from the move event. Without a
  // provider each must go back to its own base handler, hence the test of the type.
  void judge(QDragMoveEvent* e) {
    IDMProvider* provider = container->dragProvider();
    if (!provider) {
      if (e->type() == QEvent::DragEnter) View::dragEnterEvent(static_cast<QDragEnterEvent*>(e));
      else View::dragMoveEvent(e);
      return;
    }
    std::vector<IDMItem> items;
    if (IDragData::decode(e->mimeData()->data(IDragData::mimeType()).toStdString(), items) && !items.empty() &&
        provider->allowsDrop(container, items))
      e->acceptProposedAction();
    else
      e->ignore();
  }
};

// The list's own placing of one item, which the toolkit keeps to its views.
class IconList : public DragView<QListWidget> {
public:
  using DragView<QListWidget>::DragView;
  using QListView::rectForIndex;
  using QListView::setPositionForIndex;
};

// Separator lines at the right and bottom edges of the cells of a column.
class SeparatorDelegate : public QStyledItemDelegate {
public:
  // Holds the column list by reference, so columns added later are drawn with their lines without
  // a new delegate.
  SeparatorDelegate(QObject* parent, const std::vector<unsigned>& separators)
      : QStyledItemDelegate(parent), separators_(separators) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    size_t column = static_cast<size_t>(index.column());
    // A column past the list has no lines. The two bits are tested apart, so a cell can have both.
    unsigned bits = column < separators_.size() ? separators_[column] : 0;
    if (!bits) return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect& r = option.rect;
    if (bits & IContainer::verticalSeparator) painter->drawLine(r.topRight(), r.bottomRight());
    if (bits & IContainer::horizontalSeparator) painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }

private:
  const std::vector<unsigned>& separators_;
};

// Fits every view that is not a rows view: the constructor makes an IconList for those.
IconList* iconsOf(const IContainer* c) { return static_cast<IconList*>(c->widget()); }
constexpr int iconPixels = 32;

// Ctrl+Home and Ctrl+End report the very ends.
class EndKeys : public QObject {
public:
  // The view is the parent of this filter and frees it.
  explicit EndKeys(IContainer* c) : QObject(c->widget()), c_(c) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!(k->modifiers() & Qt::ControlModifier)) return false;
    if (k->key() == Qt::Key_Home) c_->reportDelta(IContainer::atTop);
    else if (k->key() == Qt::Key_End) c_->reportDelta(IContainer::atBottom);
    else return false;
    // The key is used up, so the view does not move its own cursor for it.
    return true;
  }
private:
  IContainer* c_;
};

// Enter on a row opens it and is used up there.
class OpenKey : public QObject {
public:
  explicit OpenKey(IContainer* c) : QObject(c->widget()), view_(static_cast<QAbstractItemView*>(c->widget())) {}
  bool eventFilter(QObject*, QEvent* e) override { return openRowOnEnter(view_, e); }
private:
  QAbstractItemView* view_;
};

}  // namespace

// The rows of a rows view: each object's row, the columns and the marked rows.
struct IContainer::Rows {
  // Holds rows of all levels, nested ones too; the objects are found by address and not owned
  // here.
  std::unordered_map<const ICnrObj*, QTreeWidgetItem*> items;
  // This list, headings and separators run side by side with one entry for each column, so they
  // must change together. Number 0 stands for the object's text(), others for columnText().
  std::vector<unsigned long> textNumbers{0};
  std::vector<IString> headings{IString()};
  std::vector<unsigned> separators{0};
  bool ownColumns = false;   // the default text column was replaced
  std::set<const ICnrObj*> inUse;

  // Null and unknown objects both give null; addObject() relies on that to put a row without a
  // parent at the top level.
  QTreeWidgetItem* item(const ICnrObj* obj) const {
    auto it = obj ? items.find(obj) : items.end();
    return it == items.end() ? nullptr : it->second;
  }
  // With text numbers {0, 3}, column 0 gets text() and column 1 gets columnText(3).
  void show(QTreeWidgetItem* item, const ICnrObj* obj) const {
    for (size_t c = 0; c < textNumbers.size(); ++c)
      item->setText(static_cast<int>(c), qs(textNumbers[c] ? obj->columnText(textNumbers[c]) : obj->text()));
  }
  // Forgets the row of obj and lets its object go.
  void drop(ICnrObj* obj, KeepObjects::Kept& kept) {
    // The entries go first, since letGo() may delete the object at once. The tree item itself is
    // left to the caller.
    items.erase(obj);
    inUse.erase(obj);
    kept.letGo(obj);
  }
  // The same for the rows under item.
  void dropChildren(QTreeWidgetItem* item, KeepObjects::Kept& kept) {
    // Works from the deepest rows up and must run before the parent item is deleted, because that
    // deletes the child items from which the objects are read.
    for (int i = 0; i < item->childCount(); ++i) {
      QTreeWidgetItem* child = item->child(i);
      dropChildren(child, kept);
      drop(objOf(child), kept);
    }
  }
};

IContainer::IContainer(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style,
                       bool rowsView)
    : kept_(std::make_shared<KeepObjects::Kept>()) {
  if (rowsView) {
    rows_ = new Rows;
    auto* tree = new DragView<QTreeWidget>(containerOf(parent));
    // The way back is set before createControl, so the view is complete when it is first put to
    // use.
    tree->container = this;
    tree->kept = kept_;
    IDragPrivate::containerBorn(this);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setItemDelegate(new SeparatorDelegate(tree, rows_->separators));
    tree->header()->setStretchLastSection(true);
    createControl(tree, id, parent, owner, rect, style);
    // The view is the context of these connections, so they end with it.
    QObject::connect(tree->verticalScrollBar(), &QScrollBar::valueChanged, tree, [this] { checkDelta(); });
    tree->installEventFilter(new EndKeys(this));
    // Qt asks the filter installed last first, so OpenKey sees a key before EndKeys does.
    tree->installEventFilter(new OpenKey(this));
    QObject::connect(tree, &QTreeWidget::itemActivated, tree,
                     [this](QTreeWidgetItem* item, int) { openedObject(objOf(item)); });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the point in its viewport's coordinates already.
    QObject::connect(tree, &QWidget::customContextMenuRequested, tree, [this, tree](const QPoint& p) {
      // itemAt needs the viewport's point, but the callback gets one measured from the bottom of
      // the whole control, headings included: in a tree 300 high, y 40 becomes 260.
      const QPoint at = tree->viewport()->mapTo(tree, p);
      popUpAsked(objOf(tree->itemAt(p)), IPoint(at.x(), tree->height() - at.y()));
    });
    return;
  }
  auto* list = new IconList(containerOf(parent));
  list->container = this;
  list->kept = kept_;
  IDragPrivate::containerBorn(this);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  createControl(list, id, parent, owner, rect, style);
  QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, [this] { checkDelta(); });
  list->installEventFilter(new EndKeys(this));
  list->installEventFilter(new OpenKey(this));
  QObject::connect(list, &QListWidget::itemActivated, list,
                   [this](QListWidgetItem* item) { openedObject(objOf(item)); });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  // The same change of coordinates as for the tree above.
  QObject::connect(list, &QWidget::customContextMenuRequested, list, [this, list](const QPoint& p) {
    const QPoint at = list->viewport()->mapTo(list, p);
    popUpAsked(objOf(list->itemAt(p)), IPoint(at.x(), list->height() - at.y()));
  });
}

// The callbacks run on copies: the container (and its callbacks) may go meanwhile.
void IContainer::openedObject(ICnrObj* obj) {
  if (!obj || !opened) return;
  // The object stays valid until the callback returns, even when the callback deletes it.
  KeepObjects keep(*this);
  auto callback = opened;
  callback(obj);
}

void IContainer::popUpAsked(ICnrObj* obj, const IPoint& at) {
  // Unlike in openedObject(), obj may be null here: the request came from a place without an
  // object.
  if (!popUpRequested) return;
  KeepObjects keep(*this);
  auto callback = popUpRequested;
  callback(obj, at);
}

void IContainer::setIconView(bool on) {
  if (rows_) return;
  QListWidget* list = listOf(this);
  list->setViewMode(on ? QListView::IconMode : QListView::ListMode);
  list->setMovement(on ? QListView::Free : QListView::Static);
  list->setIconSize(QSize(iconPixels, iconPixels));
  // An icon's cell is 32 * 4 = 128 wide and 32 * 2 + 8 = 72 high, which leaves room for the text;
  // an invalid size turns the grid off for the plain list.
  list->setGridSize(on ? QSize(iconPixels * 4, iconPixels * 2 + 8) : QSize());
  list->setWordWrap(on);
  list->setResizeMode(QListView::Adjust);
}

void IContainer::setDragProvider(IDMProvider* provider) {
  dragProvider_ = provider;
  QAbstractItemView* view = viewOf(this);
  // Without a provider the view's drag settings stay as they are, and its handlers use Qt's own
  // behaviour.
  if (!provider) return;
  view->setDragEnabled(true);
  view->setAcceptDrops(true);
  view->setDragDropMode(QAbstractItemView::DragDrop);
}

void IContainer::setObjectIcon(ICnrObj* obj, const IBitmapHandle& icon) {
  if (rows_) {
    if (QTreeWidgetItem* item = rows_->item(obj)) item->setIcon(0, QIcon(pixmapOf(icon)));
    return;
  }
  long at = positionOf(obj);
  if (at >= 0) listOf(this)->item(static_cast<int>(at))->setIcon(QIcon(pixmapOf(icon)));
}

void IContainer::setObjectPosition(ICnrObj* obj, const IPoint& position) {
  // Rows have no free place, so a rows view is treated like an unknown object.
  long at = rows_ ? -1 : positionOf(obj);
  if (at < 0) return;
  IconList* list = iconsOf(this);
  QModelIndex index = list->model()->index(static_cast<int>(at), 0);
  // The position names the lower edge of the icon, Qt wants the upper one. In a viewport 400 high,
  // y 10 with a height of 72 gives 400 - 10 - 72 = 318.
  int height = list->rectForIndex(index).height();
  list->setPositionForIndex(
      QPoint(static_cast<int>(position.x()), list->viewport()->height() - static_cast<int>(position.y()) - height),
      index);
}

// The reverse of setObjectPosition(): an upper edge at 318 and a height of 72 in a viewport 400
// high give 10 again. Rows views and unknown objects give a default point.
IPoint IContainer::objectPosition(const ICnrObj* obj) const {
  long at = rows_ ? -1 : positionOf(obj);
  if (at < 0) return IPoint();
  IconList* list = iconsOf(this);
  QRect r = list->rectForIndex(list->model()->index(static_cast<int>(at), 0));
  return IPoint(r.x(), list->viewport()->height() - r.y() - r.height());
}

void IContainer::arrangeIcons() {
  if (!rows_) listOf(this)->doItemsLayout();
}

void IContainer::editObjectText(ICnrObj* obj, std::function<void(const IString&)> done) {
  if (rows_) {
    QTreeWidgetItem* item = rows_->item(obj);
    if (!item) return;
    QTreeWidget* tree = treeOf(this);
    // Done before the connect below, because a change of flags also emits itemChanged and would be
    // taken for the finished edit.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The callback has to cut its own connection, which is known only after connect has returned;
    // the shared pointer lets it read the value later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(tree, &QTreeWidget::itemChanged, tree,
                                   [item, done, connection, kept = kept_](QTreeWidgetItem* changed, int) {
                                     if (changed != item) return;
                                     // Cut before the flags are put back: that change emits
                                     // itemChanged again and would call done a second time.
                                     QObject::disconnect(*connection);
                                     item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                                     // Made from the captured state and not from the container,
                                     // which the callback does not hold.
                                     KeepObjects keep(kept);
                                     if (done) done(IString(item->text(0).toStdString()));
                                   });
    tree->editItem(item, 0);
    return;
  }
  long at = positionOf(obj);
  if (at < 0) return;
  QListWidget* list = listOf(this);
  QListWidgetItem* item = list->item(static_cast<int>(at));
  // The same order as for rows: flags, connect, edit, and in the callback disconnect before flags.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(
      list, &QListWidget::itemChanged, list, [item, done, connection, kept = kept_](QListWidgetItem* changed) {
        if (changed != item) return;
        QObject::disconnect(*connection);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        KeepObjects keep(kept);
        if (done) done(IString(item->text().toStdString()));
      });
  list->editItem(item);
}

std::string IContainer::dragData(ICnrObj* obj) {
  // An object that has left the container is refused here, before the provider sees it. An empty
  // result means that there is nothing to drag.
  if (!dragProvider_ || !obj || !holds(obj)) return {};
  std::vector<IDMItem> items = dragProvider_->sourceItems(this, obj);
  return items.empty() ? std::string() : IDragData::encode(items);
}

ICnrObj* IContainer::objectUnder(const IPoint& point) const {
  QAbstractItemView* view = viewOf(this);
  // The point comes measured from the bottom of the viewport and is turned round for Qt.
  const QPoint at(static_cast<int>(point.x()), view->viewport()->height() - static_cast<int>(point.y()));
  // Rows above or below the port (under the headings) are not shown there.
  if (rows_ && (at.y() < 0 || at.y() >= view->viewport()->height())) return nullptr;
  return objOf(view->indexAt(at));
}

IContainer::~IContainer() {
  IDragPrivate::containerGone(this);
  // Set before the objects go, so that whatever their end sets off can already see it.
  kept_->containerGone = true;
  // Needs both the view and rows_, so it comes before either is given up. Without a widget the
  // view went first and its destructor has let the objects go.
  if (widget()) deleteAllObjects();
  // Parts the view from this object, so that the view's destructor does not reach back into it.
  if (auto* view = dynamic_cast<ContainerView*>(widget())) view->container = nullptr;
  delete rows_;
  dropWholeList();
}

void IContainer::addObject(ICnrObj* obj, bool atFront) { addObject(obj, nullptr, atFront); }

// A list has no levels and ignores parent. An object may be in the container only once, as the map
// of a rows view holds one item for each object.
void IContainer::addObject(ICnrObj* obj, ICnrObj* parent, bool atFront) {
  if (rows_) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(obj)));
    // The texts are set before the item joins the tree, so no itemChanged is emitted for them.
    rows_->show(item, obj);
    // Null for no parent and also for one that has no row here; both put the object at the top
    // level.
    QTreeWidgetItem* under = rows_->item(parent);
    QTreeWidget* tree = treeOf(this);
    if (under) {
      if (atFront) under->insertChild(0, item);
      else under->addChild(item);
    } else if (atFront) {
      tree->insertTopLevelItem(0, item);
    } else {
      tree->addTopLevelItem(item);
    }
    rows_->items[obj] = item;
    return;
  }
  auto* item = new QListWidgetItem(qs(obj->text()));
  item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(obj)));
  QListWidget* list = listOf(this);
  if (atFront)
    list->insertItem(0, item);
  else
    list->addItem(item);
  // Icons that arrive while the keyboard is here: the first is the cursor,
  // so that the first arrow key moves on from it.
  if (list->hasFocus() && !list->currentIndex().isValid())
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Takes the object out without deleting it, so it is the caller's again. Objects in rows under it
// are let go, however, since their rows vanish with this one.
void IContainer::removeObject(ICnrObj* obj) {
  if (rows_) {
    QTreeWidgetItem* item = rows_->item(obj);
    if (!item) return;
    // Must come before the item is deleted, which takes its child items along.
    rows_->dropChildren(item, *kept_);
    rows_->items.erase(obj);
    rows_->inUse.erase(obj);
    delete item;
    return;
  }
  long at = positionOf(obj);
  // takeItem hands the item over to the caller, who has to delete it; the object is not touched.
  if (at >= 0) delete listOf(this)->takeItem(static_cast<int>(at));
}

void IContainer::deleteObject(ICnrObj* obj) {
  if (!obj) return;
  // Out of the view first, so that no item is left with the address of a deleted object.
  removeObject(obj);
  kept_->letGo(obj);
}

// Both positions are included and count top-level rows. An end that is too large is cut: with 5
// objects, 3 to 9 deletes 4 and then 3.
void IContainer::deleteObjects(unsigned long first, unsigned long last) {
  unsigned long count = objectCount();
  if (first > last || first >= count) return;
  if (last >= count) last = count - 1;
  if (rows_) {
    QTreeWidget* tree = treeOf(this);
    // Runs backwards, so taking one item does not shift those still to come. The test before the
    // step also makes first = 0 work with an unsigned counter: for 0 to 1 the body sees 1, then 0,
    // and stops.
    for (unsigned long i = last + 1; i-- > first;) {
      QTreeWidgetItem* item = tree->takeTopLevelItem(static_cast<int>(i));
      // The rows below go first, then the row's own object, and only then the item from which both
      // are read.
      rows_->dropChildren(item, *kept_);
      rows_->drop(objOf(item), *kept_);
      delete item;
    }
    return;
  }
  QListWidget* list = listOf(this);
  for (unsigned long i = last + 1; i-- > first;) {
    QListWidgetItem* item = list->takeItem(static_cast<int>(i));
    // The address is read out of the item, so the item is deleted after this.
    kept_->letGo(objOf(item));
    delete item;
  }
}

void IContainer::deleteAllObjects() {
  // An empty container is left out, as n - 1 would wrap round to a huge number.
  if (unsigned long n = objectCount()) deleteObjects(0, n - 1);
}

// Nested rows are not counted; childCount() gives those of one parent.
unsigned long IContainer::objectCount() const {
  return static_cast<unsigned long>(rows_ ? treeOf(this)->topLevelItemCount() : listOf(this)->count());
}

ICnrObj* IContainer::objectAt(unsigned long position) const {
  if (position >= objectCount()) return nullptr;
  return rows_ ? objOf(treeOf(this)->topLevelItem(static_cast<int>(position)))
               : objOf(listOf(this)->item(static_cast<int>(position)));
}

// A nested row has no position and gives -1 like an unknown object. A list is searched from its
// start, so the cost grows with its length.
long IContainer::positionOf(const ICnrObj* obj) const {
  if (rows_) {
    QTreeWidgetItem* item = rows_->item(obj);
    return item && !item->parent() ? treeOf(this)->indexOfTopLevelItem(item) : -1;
  }
  QListWidget* list = listOf(this);
  for (int i = 0; i < list->count(); ++i)
    if (objOf(list->item(i)) == obj) return i;
  return -1;
}

// In a rows view nested objects count too, although positionOf() gives -1 for them.
bool IContainer::holds(const ICnrObj* obj) const { return rows_ ? rows_->item(obj) != nullptr : positionOf(obj) >= 0; }

ICnrObj* IContainer::parentObject(const ICnrObj* obj) const {
  QTreeWidgetItem* item = rows_ ? rows_->item(obj) : nullptr;
  // A top-level row has no parent item, and objOf turns that into null.
  return item ? objOf(item->parent()) : nullptr;
}

unsigned long IContainer::childCount(const ICnrObj* parent) const {
  // A null parent stands for the top level, here and in childAt(), so a caller can walk the whole
  // tree with the same two calls.
  if (!parent) return objectCount();
  QTreeWidgetItem* item = rows_ ? rows_->item(parent) : nullptr;
  return item ? static_cast<unsigned long>(item->childCount()) : 0;
}

ICnrObj* IContainer::childAt(const ICnrObj* parent, unsigned long position) const {
  if (!parent) return objectAt(position);
  QTreeWidgetItem* item = rows_ ? rows_->item(parent) : nullptr;
  return item && position < static_cast<unsigned long>(item->childCount()) ? objOf(item->child(static_cast<int>(position)))
                                                                           : nullptr;
}

void IContainer::expand(ICnrObj* obj) {
  if (QTreeWidgetItem* item = rows_ ? rows_->item(obj) : nullptr) item->setExpanded(true);
}

bool IContainer::isExpanded(const ICnrObj* obj) const {
  QTreeWidgetItem* item = rows_ ? rows_->item(obj) : nullptr;
  return item && item->isExpanded();
}

// Switched off, the tree looks like a flat table: no indentation, no signs to open a row, and the
// user cannot expand one.
void IContainer::setTreeLayout(bool on) {
  if (!rows_) return;
  QTreeWidget* tree = treeOf(this);
  tree->setRootIsDecorated(on);
  tree->setItemsExpandable(on);
  tree->setIndentation(on ? 16 : 0);
}

void IContainer::addColumn(const IString& heading, unsigned long textNumber, unsigned separators) {
  if (!rows_) return;
  // The first column added replaces the default text column, later ones are appended. Adding text
  // numbers 0 and then 2 gives {0, 2}, not {0, 0, 2}.
  if (!rows_->ownColumns) {
    rows_->ownColumns = true;
    rows_->textNumbers.clear();
    rows_->headings.clear();
    rows_->separators.clear();
  }
  rows_->textNumbers.push_back(textNumber);
  rows_->headings.push_back(heading);
  rows_->separators.push_back(separators);
  QTreeWidget* tree = treeOf(this);
  QStringList labels;
  bool anyHeading = false;
  for (const IString& h : rows_->headings) {
    labels << qs(h);
    // One heading with text is enough to show the header line; with none it stays hidden.
    anyHeading = anyHeading || h.length() > 0;
  }
  tree->setColumnCount(static_cast<int>(rows_->headings.size()));
  tree->setHeaderLabels(labels);
  tree->setHeaderHidden(!anyHeading);
  // Rows that were there before have no text in the new column yet.
  for (auto& [obj, item] : rows_->items) rows_->show(item, obj);
}

unsigned long IContainer::columnCount() const {
  return rows_ ? static_cast<unsigned long>(rows_->textNumbers.size()) : 1;
}

IString IContainer::columnHeading(unsigned long column) const {
  return rows_ && column < rows_->headings.size() ? rows_->headings[column] : IString();
}

void IContainer::deleteColumns() {
  if (!rows_) return;
  // Back to the state of a new Rows: one text column that the next addColumn() replaces.
  rows_->ownColumns = false;
  rows_->textNumbers.assign(1, 0);
  rows_->headings.assign(1, IString());
  rows_->separators.assign(1, 0);
  QTreeWidget* tree = treeOf(this);
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  for (auto& [obj, item] : rows_->items) rows_->show(item, obj);
}

void IContainer::setInUse(ICnrObj* obj, bool on) {
  QBrush brush = on ? inUseBrush() : QBrush();
  if (rows_) {
    QTreeWidgetItem* item = rows_->item(obj);
    if (!item) return;
    // Only the columns there now are painted, while the set in rows_ remembers the mark itself.
    for (int c = 0; c < treeOf(this)->columnCount(); ++c) item->setBackground(c, brush);
    if (on) rows_->inUse.insert(obj);
    else rows_->inUse.erase(obj);
    return;
  }
  long at = positionOf(obj);
  if (at >= 0) listOf(this)->item(static_cast<int>(at))->setBackground(brush);
}

bool IContainer::isInUse(const ICnrObj* obj) const {
  if (rows_) return rows_->inUse.count(obj) != 0;
  long at = positionOf(obj);
  // A list keeps no set of marked objects; a background with a pattern is the mark.
  return at >= 0 && listOf(this)->item(static_cast<int>(at))->background().style() != Qt::NoBrush;
}

// Reads the object's text again; a changed object shows its old text until this is called.
void IContainer::refreshObject(ICnrObj* obj) {
  if (rows_) {
    if (QTreeWidgetItem* item = rows_->item(obj)) rows_->show(item, obj);
    return;
  }
  long at = positionOf(obj);
  if (at >= 0) listOf(this)->item(static_cast<int>(at))->setText(qs(obj->text()));
}

// Changes the selection only and leaves the cursor where it is; setCursor() does the opposite. An
// object without a row changes nothing.
void IContainer::setSelected(ICnrObj* obj) {
  QAbstractItemView* view = viewOf(this);
  QModelIndex index;
  if (rows_) {
    if (QTreeWidgetItem* item = rows_->item(obj)) index = treeOf(this)->indexFromItem(item);
  } else if (long at = positionOf(obj); at >= 0) {
    index = listOf(this)->model()->index(static_cast<int>(at), 0);
  }
  if (!index.isValid()) return;
  // A list of single choice keeps one row selected.
  const bool single = view->selectionMode() == QAbstractItemView::SingleSelection;
  // The Rows flag selects the row across its columns; without it only the one cell of the index
  // would be taken.
  view->selectionModel()->select(index, (single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                                            QItemSelectionModel::Rows);
}

bool IContainer::isSelected(const ICnrObj* obj) const {
  if (rows_) {
    QTreeWidgetItem* item = rows_->item(obj);
    return item && item->isSelected();
  }
  long at = positionOf(obj);
  return at >= 0 && listOf(this)->item(static_cast<int>(at))->isSelected();
}

void IContainer::setCursor(ICnrObj* obj) {
  if (rows_) {
    QTreeWidgetItem* item = rows_->item(obj);
    if (!item) return;
    QTreeWidget* tree = treeOf(this);
    // NoUpdate moves the cursor and keeps the selection, which Qt would otherwise move along with
    // it.
    tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    tree->scrollToItem(item);
    return;
  }
  long at = positionOf(obj);
  if (at < 0) return;
  QListWidget* list = listOf(this);
  list->setCurrentRow(static_cast<int>(at), QItemSelectionModel::NoUpdate);
  list->scrollToItem(list->item(static_cast<int>(at)));
}

ICnrObj* IContainer::cursoredObject() const { return objOf(viewOf(this)->currentIndex()); }

void IContainer::setRefreshOn(bool on) { viewOf(this)->setUpdatesEnabled(on); }

// Only paints again what the items hold; changed object texts need refreshObject().
void IContainer::refresh() { viewOf(this)->viewport()->update(); }

void IContainer::scrollVertically(long rows) {
  QScrollBar* bar = viewOf(this)->verticalScrollBar();
  // The bar stops at its ends by itself, and a negative count goes up. A changed value also runs
  // checkDelta() through its signal.
  bar->setValue(bar->value() + static_cast<int>(rows));
}

void IContainer::reportDelta(DeltaPlace place) {
  // A load started from the report moves the scroll bar again.
  if (inReport_ || !deltaReached) return;
  KeepObjects keep(*this);
  // A local copy, because the member kept_ goes with the container if the callback deletes it.
  std::shared_ptr<KeepObjects::Kept> kept = kept_;
  // Copied too, so that the callback can replace or delete the container's own while it runs.
  auto callback = deltaReached;
  inReport_ = true;
  callback(place);
  // The flag is a member, so it may be written only while the container still lives.
  if (!kept->containerGone) inReport_ = false;
}

void IContainer::checkDelta() {
  // A delta of 0 turns the reports off, and none is made while the thumb is held.
  if (!delta_ || thumbHeld()) return;
  QAbstractItemView* view = viewOf(this);
  int count = static_cast<int>(objectCount());
  if (!count) return;
  // The rows at the two ends are looked up just inside the viewport's upper and lower edges.
  QModelIndex top = view->indexAt(QPoint(1, 1));
  QModelIndex bottom = view->indexAt(QPoint(1, view->viewport()->height() - 2));
  // Only top-level rows count; a nested row stands for its top-level row.
  while (top.parent().isValid()) top = top.parent();
  while (bottom.parent().isValid()) bottom = bottom.parent();
  int first = top.isValid() ? top.row() : 0;
  // No row at the lower edge means that the rows do not fill the view, so the last one is in
  // sight.
  int last = bottom.isValid() ? bottom.row() : count - 1;
  // With 100 rows and a delta of 10, a last visible row of 90 or more reports the bottom, and a
  // first one of 9 or less the top. When both hold, as in a short list, only the bottom is
  // reported.
  if (last >= count - static_cast<int>(delta_))
    reportDelta(nearBottom);
  else if (first < static_cast<int>(delta_))
    reportDelta(nearTop);
}
