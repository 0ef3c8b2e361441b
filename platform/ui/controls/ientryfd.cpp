#include "ientryfd.h"

#include <QLineEdit>
#include "iexcept.h"
#include "iprivate.h"

using namespace IPrivate;

namespace {
QLineEdit* edit(const IWindow* w) { return w ? qobject_cast<QLineEdit*>(w->widget()) : nullptr; }
}

IEntryField::IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* e = new QLineEdit(containerOf(parent));
  ensureRecord(e)->framedField = true;
  createControl(e, id, parent, owner, rect, style);
  e->setReadOnly(style.has(readOnly));
  if (style.has(unreadable)) e->setEchoMode(QLineEdit::Password);
  if (style.has(rightAlign)) setAlignment(right);
  else if (style.has(centerAlign)) setAlignment(center);
}

IEntryField::IEntryField(unsigned long id, IWindow* parent) : IControl(id, parent) {
  if (!edit(this)) throw IInvalidParameter(IString("Window ") + IString(id) + " is no entry field");
}

IEntryField& IEntryField::setLimit(unsigned long n) {
  if (QLineEdit* e = edit(this)) e->setMaxLength(static_cast<int>(n > 32767 ? 32767 : n));
  return *this;
}

unsigned long IEntryField::limit() const {
  QLineEdit* e = edit(this);
  return e ? static_cast<unsigned long>(e->maxLength()) : 0;
}

IEntryField& IEntryField::setAlignment(Alignment a) {
  if (QLineEdit* e = edit(this)) {
    Qt::Alignment h = a == right ? Qt::AlignRight : a == center ? Qt::AlignHCenter : Qt::AlignLeft;
    e->setAlignment(h | Qt::AlignVCenter);
  }
  return *this;
}

IEntryField::Alignment IEntryField::alignment() const {
  QLineEdit* e = edit(this);
  if (!e) return left;
  Qt::Alignment a = e->alignment();
  return (a & Qt::AlignRight) ? right : (a & Qt::AlignHCenter) ? center : left;
}

bool IEntryField::isReadOnly() const {
  QLineEdit* e = edit(this);
  return e && e->isReadOnly();
}

IEntryField& IEntryField::selectRange(const IRange& r) {
  if (QLineEdit* e = edit(this)) {
    long n = e->text().size();
    long lo = std::clamp(r.lower, 0L, n), hi = std::clamp(r.upper, 0L, n);
    if (hi < lo) std::swap(lo, hi);
    e->setSelection(static_cast<int>(lo), static_cast<int>(hi - lo));
  }
  return *this;
}

IRange IEntryField::selectedRange() const {
  QLineEdit* e = edit(this);
  if (!e) return IRange();
  if (!e->hasSelectedText()) return IRange(e->cursorPosition(), e->cursorPosition());
  long start = e->selectionStart();
  return IRange(start, start + e->selectedText().size());
}

bool IEntryField::hasSelectedText() const {
  QLineEdit* e = edit(this);
  return e && e->hasSelectedText();
}

long IEntryField::cursorPosition() const {
  QLineEdit* e = edit(this);
  return e ? e->cursorPosition() : 0;
}

IEntryField& IEntryField::setCursorPosition(long p) {
  if (QLineEdit* e = edit(this)) e->setCursorPosition(static_cast<int>(std::clamp(p, 0L, static_cast<long>(e->text().size()))));
  return *this;
}

IEntryField* IEntryField::wrap(QWidget* w) { return qobject_cast<QLineEdit*>(w) ? new IEntryField(w) : nullptr; }
