/*
 * Adapts Qt's combination box and list widget to one item interface that counts from 0. The shared
 * operations find out on each call which of the two widgets lies underneath, through combo() and
 * list(), and do nothing or answer with 0, empty text or notFound when it is neither. Items,
 * texts, handles and selection live in the Qt widget, not in these objects. The combination box
 * also gives its inner line edit an id and a window object, which prepare() sets up and
 * editField() looks up.
 */
#include "ilistctl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include "iexcept.h"
#include "iprivate.h"

using namespace IPrivate;

namespace {
constexpr int handleRole = Qt::UserRole + 1;

QComboBox* combo(const IWindow* w) { return w ? qobject_cast<QComboBox*>(w->widget()) : nullptr; }
QListWidget* list(const IWindow* w) { return w ? qobject_cast<QListWidget*>(w->widget()) : nullptr; }

QString qs(const IString& s) { return QString::fromUtf8(s.c_str()); }
IString is(const QString& s) { return IString(s.toUtf8().toStdString()); }

// The view points into the byte array and copies nothing, so the array must outlive it. In
// compareText the temporaries last until the call has returned.
std::string_view bytes(const QByteArray& utf8) { return std::string_view(utf8.constData(), size_t(utf8.size())); }

// Letters compared without regard to case (ASCII letters only), then by bytes.
int compareText(const QString& a, const QString& b) { return IText::compareNoCase(bytes(a.toUtf8()), bytes(b.toUtf8())); }

// The whole text (exact) or its beginning, compared as compareText does.
bool matchesText(const QString& text, const QString& prefix, bool exact) {
  const QByteArray t = text.toUtf8(), p = prefix.toUtf8();
  return exact ? IText::compareNoCase(bytes(t), bytes(p)) == 0 : IText::beginsNoCase(bytes(t), bytes(p));
}
}  // namespace

// Gives 0 without a matching widget, so the index checks in the other methods then refuse every
// index and their loops never touch a null pointer.
unsigned long IBaseListControl::count() const {
  if (QComboBox* c = combo(this)) return c->count();
  if (QListWidget* l = list(this)) return l->count();
  return 0;
}

IString IBaseListControl::itemText(unsigned long i) const {
  if (QComboBox* c = combo(this)) return i < count() ? is(c->itemText(static_cast<int>(i))) : IString();
  if (QListWidget* l = list(this)) return i < count() ? is(l->item(static_cast<int>(i))->text()) : IString();
  return IString();
}

IBaseListControl& IBaseListControl::setItemText(unsigned long i, const IString& text) {
  if (i >= count()) return *this;
  if (QComboBox* c = combo(this)) {
    c->setItemText(static_cast<int>(i), qs(text));
  } else if (QListWidget* l = list(this)) {
    l->item(static_cast<int>(i))->setText(qs(text));
  }
  return *this;
}

// An item whose handle was never set holds an invalid QVariant under handleRole, which converts to
// 0.
unsigned long IBaseListControl::itemHandle(unsigned long i) const {
  if (i >= count()) return 0;
  if (QComboBox* c = combo(this)) return c->itemData(static_cast<int>(i), handleRole).toULongLong();
  if (QListWidget* l = list(this)) return l->item(static_cast<int>(i))->data(handleRole).toULongLong();
  return 0;
}

IBaseListControl& IBaseListControl::setItemHandle(unsigned long i, unsigned long h) {
  if (i >= count()) return *this;
  QVariant v = QVariant::fromValue<qulonglong>(h);
  if (QComboBox* c = combo(this)) c->setItemData(static_cast<int>(i), v, handleRole);
  else if (QListWidget* l = list(this)) l->item(static_cast<int>(i))->setData(handleRole, v);
  return *this;
}

// An index past the end is cut to the count: in a list of 3 items, index 10 appends and 3 is
// returned.
unsigned long IBaseListControl::add(unsigned long index, const IString& text) {
  unsigned long n = count();
  if (index > n) index = n;
  if (QComboBox* c = combo(this)) {
    // Inserting before the current item must not change what the entry shows.
    // nor select the first item of an empty list.
    QString shown = c->isEditable() ? c->currentText() : QString();
    int before = c->currentIndex();
    // Listeners hear nothing of a current item or entry text that changes only for a moment.
    // blockSignals returns the former state, which is put back below, so signals a caller had
    // already blocked stay blocked.
    bool block = c->blockSignals(true);
    c->insertItem(static_cast<int>(index), qs(text));
    if (before < 0) c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(shown);
    c->blockSignals(block);
  } else if (QListWidget* l = list(this)) {
    bool block = l->blockSignals(true);
    l->insertItem(static_cast<int>(index), qs(text));
    l->blockSignals(block);
  } else {
    return notFound;
  }
  return index;
}

unsigned long IBaseListControl::addAsLast(const IString& text) { return add(count(), text); }
unsigned long IBaseListControl::addAsFirst(const IString& text) { return add(0, text); }

// The items must already be in this order, or the place found means nothing. An equal text moves
// lo past it: with a, B, c and the new text b, mid 1 holds B, so lo becomes 2; mid 2 holds c, so
// hi becomes 2, and b goes in at 2.
unsigned long IBaseListControl::addAscending(const IString& text) {
  QString t = qs(text);
  // Binary search for the first item that sorts after the text.
  unsigned long lo = 0, hi = count();
  QComboBox* c = combo(this);
  QListWidget* l = list(this);
  while (lo < hi) {
    unsigned long mid = lo + (hi - lo) / 2;
    QString m = c ? c->itemText(static_cast<int>(mid)) : l->item(static_cast<int>(mid))->text();
    if (compareText(m, t) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return add(lo, text);
}

// takeItem hands the list box item over to the caller, so it has to be deleted here. The items
// behind move up by one, so a loop that removes several should run from the end.
IBaseListControl& IBaseListControl::remove(unsigned long i) {
  if (i >= count()) return *this;
  if (QComboBox* c = combo(this)) c->removeItem(static_cast<int>(i));
  else if (QListWidget* l = list(this)) delete l->takeItem(static_cast<int>(i));
  return *this;
}

IBaseListControl& IBaseListControl::removeAll() {
  if (QComboBox* c = combo(this)) c->clear();
  else if (QListWidget* l = list(this)) l->clear();
  return *this;
}

// Passing the last hit plus 1 as start finds the next match: with matches at 2 and 5, start 3
// gives 5. A start at or past the count gives notFound.
unsigned long IBaseListControl::locateText(const IString& text, bool exact, unsigned long start) const {
  QString t = qs(text);
  QComboBox* c = combo(this);
  QListWidget* l = list(this);
  for (unsigned long i = start, n = count(); i < n; ++i) {
    QString s = c ? c->itemText(static_cast<int>(i)) : l->item(static_cast<int>(i))->text();
    if (matchesText(s, t, exact)) return i;
  }
  return notFound;
}

// The line edit exists only in an editable box, so that is settled before prepare() looks for it.
// prepare() also needs createControl to have run, because combo() asks for widget().
IComboBox::IComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* c = new QComboBox(containerOf(parent));
  c->setEditable(!style.has(readOnlyDropDownType));
  ensureRecord(c)->dropDownRect = true;
  createControl(c, id, parent, owner, rect, style);
  prepare();
}

IComboBox::IComboBox(unsigned long id, IWindow* parent) : IBaseListControl(id, parent) {
  if (!combo(this)) throw IInvalidParameter(IString("Window ") + IString(id) + " is no combination box");
  prepare();
}

void IComboBox::prepare() {
  QComboBox* c = combo(this);
  if (!c) return;
  // The program decides what typed text becomes: no completion, no new items.
  c->setInsertPolicy(QComboBox::NoInsert);
  if (QLineEdit* e = c->lineEdit()) {
    c->setCompleter(nullptr);
    WindowRecord* r = ensureRecord(e);
    r->id = editId;
    // Its entry-field object goes with the widget.
    if (!r->object) {
      IEntryField::wrap(e);
      if ((r = recordOf(e))) r->objectIsWrapper = true;
    }
  }
}

IString IComboBox::text() const {
  QComboBox* c = combo(this);
  return c ? is(c->currentText()) : IString();
}

IWindow& IComboBox::setText(const IString& text) {
  if (QComboBox* c = combo(this)) {
    if (c->isEditable()) c->setEditText(qs(text));
  }
  return *this;
}

// Counts above 32767 are cut before the cast, so 40000 becomes 32767. Without an entry part
// nothing happens.
IComboBox& IComboBox::setLimit(unsigned long n) {
  QComboBox* c = combo(this);
  if (c && c->lineEdit()) c->lineEdit()->setMaxLength(static_cast<int>(n > 32767 ? 32767 : n));
  return *this;
}

// Relies on the object that prepare() arranged for the line edit; the cast gives null if the
// window found there is of another class.
IEntryField* IComboBox::editField() const {
  QComboBox* c = combo(this);
  return c && c->lineEdit() ? dynamic_cast<IEntryField*>(windowFor(c->lineEdit())) : nullptr;
}

IComboBox& IComboBox::showList(bool on) {
  if (QComboBox* c = combo(this)) {
    if (on) c->showPopup();
    else c->hidePopup();
  }
  return *this;
}

bool IComboBox::isListShown() const {
  QComboBox* c = combo(this);
  return c && c->view() && c->view()->isVisible();
}

unsigned long IComboBox::selection() const {
  QComboBox* c = combo(this);
  return c && c->currentIndex() >= 0 ? static_cast<unsigned long>(c->currentIndex()) : notFound;
}

// notFound is above any real index, so handing it on from a failed locateText leaves the selection
// as it was.
IComboBox& IComboBox::select(unsigned long i) {
  QComboBox* c = combo(this);
  if (c && i < count()) c->setCurrentIndex(static_cast<int>(i));
  return *this;
}

IComboBox& IComboBox::deselectAll() {
  if (QComboBox* c = combo(this)) {
    c->setCurrentIndex(-1);
    // Typed text need not belong to an item, so the entry is emptied as well as the index.
    if (c->isEditable()) c->setEditText(QString());
  }
  return *this;
}

IComboBox* IComboBox::wrap(QWidget* w) { return qobject_cast<QComboBox*>(w) ? new IComboBox(w) : nullptr; }

IListBox::IListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* l = new QListWidget(containerOf(parent));
  l->setSelectionMode(style.has(multipleSelect) ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  createControl(l, id, parent, owner, rect, style);
}

IListBox::IListBox(unsigned long id, IWindow* parent) : IBaseListControl(id, parent) {
  if (!list(this)) throw IInvalidParameter(IString("Window ") + IString(id) + " is no list box");
}

// Takes the lowest selected index, whatever the order of selecting: with 4 and then 1 selected it
// is 1.
unsigned long IListBox::selection() const {
  QListWidget* l = list(this);
  if (!l) return notFound;
  for (int i = 0, n = l->count(); i < n; ++i)
    if (l->item(i)->isSelected()) return static_cast<unsigned long>(i);
  return notFound;
}

bool IListBox::isSelected(unsigned long i) const {
  QListWidget* l = list(this);
  return l && i < count() && l->item(static_cast<int>(i))->isSelected();
}

IListBox& IListBox::select(unsigned long i) {
  QListWidget* l = list(this);
  if (!l || i >= count()) return *this;
  if (l->selectionMode() != QAbstractItemView::MultiSelection) l->clearSelection();
  l->setCurrentRow(static_cast<int>(i));
  // Comes after setCurrentRow, which in multiple selection mode may toggle the item; this line
  // leaves it selected in either mode.
  l->item(static_cast<int>(i))->setSelected(true);
  return *this;
}

IListBox& IListBox::deselect(unsigned long i) {
  QListWidget* l = list(this);
  if (l && i < count()) l->item(static_cast<int>(i))->setSelected(false);
  return *this;
}

IListBox& IListBox::deselectAll() {
  if (QListWidget* l = list(this)) l->clearSelection();
  return *this;
}

IListBox* IListBox::wrap(QWidget* w) { return qobject_cast<QListWidget*>(w) ? new IListBox(w) : nullptr; }
