#include "icontainer.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <memory>

#include "iprivate.h"

using namespace IPrivate;

namespace IDragPrivate {
void containerBorn(const IContainer* c);
void containerGone(const IContainer* c);
}  // namespace IDragPrivate

namespace {

QListWidget* listOf(const IContainer* c) { return static_cast<QListWidget*>(c->widget()); }

QString qs(const IString& s) { return QString::fromUtf8(s.c_str(), static_cast<int>(s.length())); }

ICnrObj* objOf(QListWidgetItem* item) {
  return item ? reinterpret_cast<ICnrObj*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The list's own placing of one item, which the toolkit keeps to its views.
class IconList : public QListWidget {
public:
  using QListWidget::QListWidget;
  using QListView::rectForIndex;
  using QListView::setPositionForIndex;
  IContainer* container = nullptr;

protected:
  // With a provider the container's own drag data travels, also within the list.
  void startDrag(Qt::DropActions actions) override {
    IDMProvider* provider = container->dragProvider();
    if (!provider) return QListWidget::startDrag(actions);
    ICnrObj* obj = objOf(currentItem());
    std::string data = container->dragData(obj);
    if (data.empty()) return;
    std::vector<IDMItem> items;
    IDragData::decode(data, items);
    unsigned operations = provider->supportedOperations(items);
    Qt::DropActions allowed;
    if (operations & dmCopy) allowed |= Qt::CopyAction;
    if (operations & dmMove) allowed |= Qt::MoveAction;
    if (!allowed) return;
    auto* mime = new QMimeData;
    mime->setData(IDragData::mimeType(), QByteArray::fromStdString(data));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (QListWidgetItem* item = currentItem()) drag->setPixmap(item->icon().pixmap(iconSize()));
    drag->exec(allowed, (operations & dmMove) ? Qt::MoveAction : Qt::CopyAction);
  }
  void dragEnterEvent(QDragEnterEvent* e) override { judge(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { judge(e); }
  void dropEvent(QDropEvent* e) override {
    IDMProvider* provider = container->dragProvider();
    if (!provider) return QListWidget::dropEvent(e);
    std::vector<IDMItem> items;
    if (!IDragData::decode(e->mimeData()->data(IDragData::mimeType()).toStdString(), items) || items.empty()) {
      e->ignore();
      return;
    }
    QPoint p = e->position().toPoint();
    IPoint at(p.x(), viewport()->height() - p.y());
    unsigned operation = e->dropAction() == Qt::MoveAction ? dmMove : dmCopy;
    if (provider->drop(container, items, container->objectUnder(at), at, operation)) {
      e->setDropAction(operation == dmMove ? Qt::MoveAction : Qt::CopyAction);
      e->accept();
    } else {
      e->ignore();
    }
  }

private:
  void judge(QDragMoveEvent* e) {
    IDMProvider* provider = container->dragProvider();
    if (!provider) {
      if (e->type() == QEvent::DragEnter) QListWidget::dragEnterEvent(static_cast<QDragEnterEvent*>(e));
      else QListWidget::dragMoveEvent(e);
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
IconList* iconsOf(const IContainer* c) { return static_cast<IconList*>(c->widget()); }
constexpr int iconPixels = 32;

// Ctrl+Home and Ctrl+End report the very ends.
class EndKeys : public QObject {
public:
  explicit EndKeys(IContainer* c) : QObject(c->widget()), c_(c) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!(k->modifiers() & Qt::ControlModifier)) return false;
    if (k->key() == Qt::Key_Home) c_->reportDelta(IContainer::atTop);
    else if (k->key() == Qt::Key_End) c_->reportDelta(IContainer::atBottom);
    else return false;
    return true;
  }
private:
  IContainer* c_;
};

}  // namespace

IContainer::IContainer(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* list = new IconList(containerOf(parent));
  list->container = this;
  IDragPrivate::containerBorn(this);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  createControl(list, id, parent, owner, rect, style);
  QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, [this] { checkDelta(); });
  list->installEventFilter(new EndKeys(this));
  QObject::connect(list, &QListWidget::itemActivated, list, [this](QListWidgetItem* item) {
    if (ICnrObj* obj = objOf(item); obj && opened) opened(obj);
  });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QWidget::customContextMenuRequested, list, [this, list](const QPoint& p) {
    if (!popUpRequested) return;
    QPoint at = list->viewport()->mapFrom(list, p);
    popUpRequested(objOf(list->itemAt(at)), IPoint(at.x(), list->viewport()->height() - at.y()));
  });
}

void IContainer::setIconView(bool on) {
  QListWidget* list = listOf(this);
  list->setViewMode(on ? QListView::IconMode : QListView::ListMode);
  list->setMovement(on ? QListView::Free : QListView::Static);
  list->setIconSize(QSize(iconPixels, iconPixels));
  list->setGridSize(on ? QSize(iconPixels * 4, iconPixels * 2 + 8) : QSize());
  list->setWordWrap(on);
  list->setResizeMode(QListView::Adjust);
}

void IContainer::setDragProvider(IDMProvider* provider) {
  dragProvider_ = provider;
  QListWidget* list = listOf(this);
  if (!provider) return;
  list->setDragEnabled(true);
  list->setAcceptDrops(true);
  list->setDragDropMode(QAbstractItemView::DragDrop);
}

void IContainer::setObjectIcon(ICnrObj* obj, const IBitmapHandle& icon) {
  long at = positionOf(obj);
  if (at >= 0) listOf(this)->item(static_cast<int>(at))->setIcon(QIcon(pixmapOf(icon)));
}

void IContainer::setObjectPosition(ICnrObj* obj, const IPoint& position) {
  long at = positionOf(obj);
  if (at < 0) return;
  IconList* list = iconsOf(this);
  QModelIndex index = list->model()->index(static_cast<int>(at), 0);
  int height = list->rectForIndex(index).height();
  list->setPositionForIndex(
      QPoint(static_cast<int>(position.x()), list->viewport()->height() - static_cast<int>(position.y()) - height),
      index);
}

IPoint IContainer::objectPosition(const ICnrObj* obj) const {
  long at = positionOf(obj);
  if (at < 0) return IPoint();
  IconList* list = iconsOf(this);
  QRect r = list->rectForIndex(list->model()->index(static_cast<int>(at), 0));
  return IPoint(r.x(), list->viewport()->height() - r.y() - r.height());
}

void IContainer::arrangeIcons() { listOf(this)->doItemsLayout(); }

void IContainer::editObjectText(ICnrObj* obj, std::function<void(const IString&)> done) {
  long at = positionOf(obj);
  if (at < 0) return;
  QListWidget* list = listOf(this);
  QListWidgetItem* item = list->item(static_cast<int>(at));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(list, &QListWidget::itemChanged, list, [item, done, connection](QListWidgetItem* changed) {
    if (changed != item) return;
    QObject::disconnect(*connection);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (done) done(IString(item->text().toStdString()));
  });
  list->editItem(item);
}

std::string IContainer::dragData(ICnrObj* obj) {
  if (!dragProvider_ || !obj || positionOf(obj) < 0) return {};
  std::vector<IDMItem> items = dragProvider_->sourceItems(this, obj);
  return items.empty() ? std::string() : IDragData::encode(items);
}

ICnrObj* IContainer::objectUnder(const IPoint& point) const {
  QListWidget* list = listOf(this);
  return objOf(list->itemAt(QPoint(static_cast<int>(point.x()), list->viewport()->height() - static_cast<int>(point.y()))));
}

IContainer::~IContainer() {
  IDragPrivate::containerGone(this);
  if (widget()) deleteAllObjects();
}

void IContainer::addObject(ICnrObj* obj, bool atFront) {
  auto* item = new QListWidgetItem(qs(obj->text()));
  item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(obj)));
  if (atFront)
    listOf(this)->insertItem(0, item);
  else
    listOf(this)->addItem(item);
}

void IContainer::removeObject(ICnrObj* obj) {
  long at = positionOf(obj);
  if (at >= 0) delete listOf(this)->takeItem(static_cast<int>(at));
}

void IContainer::deleteObjects(unsigned long first, unsigned long last) {
  QListWidget* list = listOf(this);
  unsigned long count = list->count();
  if (first > last || first >= count) return;
  if (last >= count) last = count - 1;
  for (unsigned long i = last + 1; i-- > first;) {
    QListWidgetItem* item = list->takeItem(static_cast<int>(i));
    delete objOf(item);
    delete item;
  }
}

void IContainer::deleteAllObjects() {
  if (unsigned long n = objectCount()) deleteObjects(0, n - 1);
}

unsigned long IContainer::objectCount() const { return static_cast<unsigned long>(listOf(this)->count()); }

ICnrObj* IContainer::objectAt(unsigned long position) const {
  return position < objectCount() ? objOf(listOf(this)->item(static_cast<int>(position))) : nullptr;
}

long IContainer::positionOf(const ICnrObj* obj) const {
  QListWidget* list = listOf(this);
  for (int i = 0; i < list->count(); ++i)
    if (objOf(list->item(i)) == obj) return i;
  return -1;
}

void IContainer::refreshObject(ICnrObj* obj) {
  long at = positionOf(obj);
  if (at >= 0) listOf(this)->item(static_cast<int>(at))->setText(qs(obj->text()));
}

void IContainer::setSelected(ICnrObj* obj) {
  long at = positionOf(obj);
  if (at >= 0) listOf(this)->item(static_cast<int>(at))->setSelected(true);
}

bool IContainer::isSelected(const ICnrObj* obj) const {
  long at = positionOf(obj);
  return at >= 0 && listOf(this)->item(static_cast<int>(at))->isSelected();
}

void IContainer::setCursor(ICnrObj* obj) {
  long at = positionOf(obj);
  if (at < 0) return;
  QListWidget* list = listOf(this);
  list->setCurrentRow(static_cast<int>(at), QItemSelectionModel::NoUpdate);
  list->scrollToItem(list->item(static_cast<int>(at)));
}

ICnrObj* IContainer::cursoredObject() const { return objOf(listOf(this)->currentItem()); }

void IContainer::setRefreshOn(bool on) { listOf(this)->setUpdatesEnabled(on); }

void IContainer::refresh() { listOf(this)->viewport()->update(); }

void IContainer::scrollVertically(long rows) {
  QScrollBar* bar = listOf(this)->verticalScrollBar();
  bar->setValue(bar->value() + static_cast<int>(rows));
}

void IContainer::reportDelta(DeltaPlace place) {
  // A load started from the report moves the scroll bar again.
  if (inReport_ || !deltaReached) return;
  inReport_ = true;
  deltaReached(place);
  inReport_ = false;
}

void IContainer::checkDelta() {
  if (!delta_) return;
  QListWidget* list = listOf(this);
  int count = list->count();
  if (!count) return;
  QModelIndex top = list->indexAt(QPoint(1, 1));
  QModelIndex bottom = list->indexAt(QPoint(1, list->viewport()->height() - 2));
  int first = top.isValid() ? top.row() : 0;
  int last = bottom.isValid() ? bottom.row() : count - 1;
  if (last >= count - static_cast<int>(delta_))
    reportDelta(nearBottom);
  else if (first < static_cast<int>(delta_))
    reportDelta(nearTop);
}
