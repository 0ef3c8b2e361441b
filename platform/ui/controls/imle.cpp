/*
 * Puts a multi-line edit on top of QPlainTextEdit. Every constructor ends in prepare(), which
 * makes Tab move the focus and hooks a length check to the widget's textChanged signal. The limit
 * is kept as a property of the widget, not of this object, so several objects on one widget share
 * it.
 */
#include "imle.h"

#include <QPlainTextEdit>
#include "iexcept.h"
#include "iprivate.h"

using namespace IPrivate;

namespace {
QPlainTextEdit* mle(const IWindow* w) { return w ? qobject_cast<QPlainTextEdit*>(w->widget()) : nullptr; }
}

IMultiLineEdit::IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                               const Style& style) {
  auto* e = new QPlainTextEdit(containerOf(parent));
  createControl(e, id, parent, owner, rect, style);
  e->setReadOnly(style.has(readOnly));
  e->setLineWrapMode(style.has(wordWrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  prepare();
}

IMultiLineEdit::IMultiLineEdit(unsigned long id, IWindow* parent) : IControl(id, parent) {
  if (!mle(this)) throw IInvalidParameter(IString("Window ") + IString(id) + " is no multi-line edit");
  prepare();
}

IMultiLineEdit::IMultiLineEdit(IWindow* existing) : IControl(existing ? existing->widget() : nullptr) {
  if (!mle(this)) throw IInvalidParameter("The window is no multi-line edit");
  prepare();
}

// Runs for each object made on the widget, so call enableTabs after that. The mark on the widget
// keeps a second object from connecting the length check twice.
void IMultiLineEdit::prepare() {
  QPlainTextEdit* e = mle(this);
  e->setTabChangesFocus(true);
  if (e->property("klvLimitWatched").toBool()) return;
  e->setProperty("klvLimitWatched", true);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [e] {
    unsigned long limit_ = e->property("klvLimit").toULongLong();
    if (!limit_) return;
    QString t = e->toPlainText();
    if (static_cast<unsigned long>(t.size()) <= limit_) return;
    QTextCursor cur = e->textCursor();
    int pos = cur.position();
    // Setting the text fires textChanged again; the inner call finds the length within the limit
    // and returns. The cursor also jumps to the start, so it is put back: with limit 5, text
    // abcdefg and the cursor at 7, abcde remains and the cursor goes to 5.
    e->setPlainText(t.left(static_cast<int>(limit_)));
    cur = e->textCursor();
    cur.setPosition(std::min(pos, static_cast<int>(limit_)));
    e->setTextCursor(cur);
  });
}

IString IMultiLineEdit::text() const {
  QPlainTextEdit* e = mle(this);
  return e ? IString(e->toPlainText().toUtf8().toStdString()) : IString();
}

IWindow& IMultiLineEdit::setText(const IString& text) {
  if (QPlainTextEdit* e = mle(this)) {
    QString t = QString::fromUtf8(text.c_str());
    t.replace("\r\n", "\n");
    e->setPlainText(t);
  }
  return *this;
}

IMultiLineEdit& IMultiLineEdit::setLimit(unsigned long n) {
  if (QPlainTextEdit* e = mle(this)) {
    // Stored first, so the length check that setPlainText fires already sees the new limit.
    e->setProperty("klvLimit", QVariant::fromValue<qulonglong>(n));
    if (n && static_cast<unsigned long>(e->toPlainText().size()) > n) e->setPlainText(e->toPlainText().left(static_cast<int>(n)));
  }
  return *this;
}

unsigned long IMultiLineEdit::limit() const {
  QPlainTextEdit* e = mle(this);
  return e ? e->property("klvLimit").toULongLong() : 0;
}

bool IMultiLineEdit::isReadOnly() const {
  QPlainTextEdit* e = mle(this);
  return e && e->isReadOnly();
}


IMultiLineEdit& IMultiLineEdit::enableTabs(bool on) {
  if (QPlainTextEdit* e = mle(this)) e->setTabChangesFocus(!on);
  return *this;
}
