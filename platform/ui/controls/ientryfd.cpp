/*
 * Drives a QLineEdit as an entry field: limit, alignment, selection, cursor and a width fitted to
 * sample texts. Methods fetch the line edit through edit(), and without one the setters do nothing
 * and the getters return a default. The sample texts are kept in a dynamic property of the widget,
 * where fitFixedForm, widestFixedForm and the FixedFormFitter event filter read them, so fitting
 * also works without the IEntryField object.
 */
#include "ientryfd.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include "iexcept.h"
#include "iprivate.h"

using namespace IPrivate;

namespace {
QLineEdit* edit(const IWindow* w) { return w ? qobject_cast<QLineEdit*>(w->widget()) : nullptr; }

constexpr const char* kFixedForm = "klvFixedForm";

// The field's width that shows the text whole: what its contents lack beside
// the text (frame, margins, the cursor after the last character).
int widthShowing(const QLineEdit* e, const QString& text) {
  // Adds only what is lacking to the present width. At width 80 with room 70, a text 90 wide needs
  // 91 with the cursor, giving 80 + 21 = 101; a text that fits gives 80 back.
  const int room = fixedFormRoom(e);
  const int need = e->fontMetrics().horizontalAdvance(text) + 1;
  return e->width() + std::max(0, need - room);
}

// As widthShowing never returns less than the present width, the field can grow here but not
// shrink. With no sample texts the width stays 0 and nothing changes.
void fitFixedForm(QLineEdit* e) {
  int width = 0;
  for (const QString& text : e->property(kFixedForm).toStringList()) width = std::max(width, widthShowing(e, text));
  e->setMinimumWidth(std::max(e->minimumWidth(), width));
  if (e->width() < width) e->resize(width, e->height());
}

// Fits the field again when its font changes.
class FixedFormFitter : public QObject {
public:
  // The field owns the fitter, so it goes away together with the widget it filters.
  explicit FixedFormFitter(QLineEdit* e) : QObject(e) { e->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      if (auto* e = qobject_cast<QLineEdit*>(watched)) {
        // Drops the minimum set for the old font, which fitFixedForm would otherwise keep as a
        // lower bound.
        e->setMinimumWidth(0);
        fitFixedForm(e);
      }
    return false;
  }
};
}  // namespace

namespace IPrivate {
// The width left for text: the style's contents rectangle without text margins, less 2 pixels on
// each side. Contents 74 wide leave 70.
int fixedFormRoom(const QLineEdit* e) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->rect();
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
  constexpr int sideMargin = 2;   // the line edit keeps this much beside its text
  return r.width() - 2 * sideMargin;
}

QString widestFixedForm(const QLineEdit* e) {
  QString widest;
  // Starting below zero lets even a text of no width be chosen. Among equal widths the first wins,
  // and without texts the result is empty.
  int most = -1;
  for (const QString& text : e->property(kFixedForm).toStringList())
    if (int w = e->fontMetrics().horizontalAdvance(text); w > most) {
      most = w;
      widest = text;
    }
  return widest;
}
}  // namespace IPrivate

IEntryField& IEntryField::fitValuesLike(const std::vector<IString>& widest) {
  QLineEdit* e = edit(this);
  if (!e) return *this;
  QStringList texts;
  for (const IString& t : widest) texts << QString::fromUtf8(t.c_str());
  // The property doubles as the sign that a fitter is installed, so it must be tested before it is
  // set below; otherwise no fitter would be made. Later calls only replace the texts.
  if (!e->property(kFixedForm).isValid()) new FixedFormFitter(e);
  e->setProperty(kFixedForm, texts);
  e->setMinimumWidth(0);
  fitFixedForm(e);
  return *this;
}

IEntryField::IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* e = new QLineEdit(containerOf(parent));
  // Marked ahead of createControl, which already sizes and adopts the widget.
  ensureRecord(e)->framedField = true;
  createControl(e, id, parent, owner, rect, style);
  e->setReadOnly(style.has(readOnly));
  if (style.has(unreadable)) e->setEchoMode(QLineEdit::Password);
  // rightAlign wins if both bits are set; with neither, the line edit keeps its own alignment.
  if (style.has(rightAlign)) setAlignment(right);
  else if (style.has(centerAlign)) setAlignment(center);
}

// The base class finds the window by id; this checks that it is a line edit and throws otherwise,
// so no object with the wrong widget comes into being.
IEntryField::IEntryField(unsigned long id, IWindow* parent) : IControl(id, parent) {
  if (!edit(this)) throw IInvalidParameter(IString("Window ") + IString(id) + " is no entry field");
}

IEntryField& IEntryField::setLimit(unsigned long n) {
  // Capped before the cast to int, so a huge value cannot turn negative: 40000 becomes 32767.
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
    // Qt replaces both directions at once, so the vertical centring has to be given again each
    // time.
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
    // Both ends are clipped first and then put in order. In a text of 5, the range 8 to 2 becomes
    // 5 and 2, then 2 to 5, selecting three characters. Positions are QString's UTF-16 units.
    long lo = std::clamp(r.lower, 0L, n), hi = std::clamp(r.upper, 0L, n);
    if (hi < lo) std::swap(lo, hi);
    e->setSelection(static_cast<int>(lo), static_cast<int>(hi - lo));
  }
  return *this;
}

IRange IEntryField::selectedRange() const {
  QLineEdit* e = edit(this);
  if (!e) return IRange();
  // Qt reports a selection start of -1 when nothing is selected, so this case is handled before it
  // is read.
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
  // Clipped as a long before narrowing, so a large position lands at the end of the text rather
  // than wrapping.
  if (QLineEdit* e = edit(this)) e->setCursorPosition(static_cast<int>(std::clamp(p, 0L, static_cast<long>(e->text().size()))));
  return *this;
}

IEntryField* IEntryField::wrap(QWidget* w) { return qobject_cast<QLineEdit*>(w) ? new IEntryField(w) : nullptr; }
