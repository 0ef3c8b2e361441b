#include "icontainer.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>

#include "iprivate.h"

using namespace IPrivate;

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
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  createControl(list, id, parent, owner, rect, style);
  QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, [this] { checkDelta(); });
  list->installEventFilter(new EndKeys(this));
  QObject::connect(list, &QListWidget::itemActivated, list, [this](QListWidgetItem* item) {
    if (ICnrObj* obj = objOf(item); obj && opened) opened(obj);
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

IContainer::~IContainer() {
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
