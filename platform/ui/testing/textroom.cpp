// The test interface's measure of texts against the room their widgets give:
// each text in the font its widget draws with, against the area the widget's
// style leaves for it.
#include "textroom.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include "iprivate.h"
#include "iwindow.h"

namespace {
// The text as drawn: without the mnemonic marks.
QString shownText(const QString& qtText) {
  QString out;
  for (int i = 0; i < qtText.size(); ++i) {
    // The mark is dropped and the character after it is taken as it stands, so "Save && E&xit"
    // comes out as "Save & Exit". A lone "&" at the very end marks nothing and is kept.
    if (qtText[i] == '&' && i + 1 < qtText.size()) ++i;
    out += qtText[i];
  }
  return out;
}

// The property "klvText", where a label has it, wins over the label's own text and marks the
// mnemonic with "~". Only the first "~" goes, and only if a character follows it: "~Name ~" gives
// "Name ~". Without the property a plain-text label is taken literally, "&" included.
QString labelText(const QLabel* l) {
  QVariant v = l->property("klvText");
  if (!v.isValid()) return l->textFormat() == Qt::PlainText ? l->text() : shownText(l->text());
  QString t = v.toString();
  int mark = t.indexOf('~');
  if (mark >= 0 && mark + 1 < t.size()) t.remove(mark, 1);
  return t;
}

// Width and height of the text's lines, single-line unless wrapped to width.
QSize lineExtent(const QFontMetrics& fm, const QString& text) {
  QStringList lines = text.split('\n');
  int w = 0;
  for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
  // The first line takes the font's height, each further one a line spacing: with 16 and 18, three
  // lines need 16 + 2 * 18 = 52. An empty text still counts as one line.
  return QSize(w, fm.height() + (static_cast<int>(lines.size()) - 1) * fm.lineSpacing());
}

// The search ends with the widget's own window, so a field in a dialog that a combo box owns does
// not count as part of that box.
bool insideCompound(const QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
    if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return true;
  return false;
}

IString is(const QString& s) { return IString(s.toUtf8().constData()); }

// A control above the widget (a later sibling) that paints over part of the
// text: fields, lists, push buttons and the like fill their area.
QWidget* coveringSibling(QWidget* w, const QRect& drawn, QWidget* top) {
  QWidget* parent = w->parentWidget();
  if (!parent || drawn.isEmpty()) return nullptr;
  // The drawn rectangle is in the widget's own coordinates, a sibling's geometry() in the
  // parent's; the shift makes the two comparable.
  const QRect at = drawn.translated(w->pos());
  const QObjectList& siblings = parent->children();
  for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
    auto* s = qobject_cast<QWidget*>(siblings[i]);
    if (!s || s->isWindow() || !s->isVisibleTo(top) || !s->geometry().intersects(at)) continue;
    if (qobject_cast<QLineEdit*>(s) || qobject_cast<QComboBox*>(s) || qobject_cast<QPushButton*>(s) ||
        qobject_cast<QAbstractScrollArea*>(s) || qobject_cast<QAbstractSpinBox*>(s))
      return s;
  }
  return nullptr;
}

struct Measure {
  const char* kind = nullptr;
  QString text;
  QSize needed, room;
  bool measureWidth = true;
  QRect drawn;   // where a label's or a check box's text lies, in the widget
};

// Returns false for a widget with no text to judge or of a kind not handled here. m may then be
// half filled and must not be used.
bool measure(QWidget* w, Measure& m) {
  QFontMetrics fm(w->font());
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (!l->pixmap().isNull()) return false;
    m.kind = "STATIC";
    m.text = labelText(l);
    if (m.text.trimmed().isEmpty()) return false;
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    m.room = r.size();
    if (l->wordWrap()) {
      // The rectangle has the label's width but ample height, so the result tells how tall the
      // wrapped text becomes. The width is then held to the label's: a single word too long to
      // wrap is not reported for width, and a wrapped label is judged by its height.
      m.needed = fm.boundingRect(QRect(0, 0, r.width(), 100000), Qt::TextWordWrap | l->alignment(), m.text).size();
      m.needed.setWidth(std::min(m.needed.width(), r.width()));
    } else {
      m.needed = lineExtent(fm, m.text);
    }
    // The size is first limited to the room, so the rectangle stays inside the label even when the
    // text does not fit. In a room of 100 x 20, a text of 40 x 16 aligned right and centred
    // vertically lies at (60, 2).
    m.drawn = QStyle::alignedRect(l->layoutDirection(), l->alignment(), m.needed.boundedTo(r.size()), r);
    return true;
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    m.kind = "BUTTON";
    m.text = shownText(b->text());
    if (m.text.isEmpty() && b->icon().isNull()) return false;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    m.room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).size();
    // A button that paints its face only shows no text.
    const bool faceOnly = b->findChild<QObject*>("klvFaceOnly", Qt::FindDirectChildrenOnly) != nullptr;
    QSize text = m.text.isEmpty() || faceOnly ? QSize() : lineExtent(fm, m.text);
    QSize icon = b->icon().isNull() ? QSize() : b->iconSize();
    m.needed = QSize(text.width() + icon.width() + (text.width() && icon.width() ? 4 : 0),
                     std::max(text.height(), icon.height()));
    return true;
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    auto* b = static_cast<QAbstractButton*>(w);
    bool check = qobject_cast<QCheckBox*>(w) != nullptr;
    m.kind = check ? "CHECKBOX" : "RADIOBUTTON";
    m.text = shownText(b->text());
    if (m.text.isEmpty()) return false;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect r =
        b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
    m.room = r.size();
    m.needed = lineExtent(fm, m.text);
    // In a right-to-left layout alignedRect() mirrors AlignLeft, so the text is then taken to lie
    // at the right edge.
    m.drawn = QStyle::alignedRect(b->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, m.needed.boundedTo(r.size()), r);
    return true;
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    m.kind = "GROUPBOX";
    m.text = shownText(g->title());
    if (m.text.isEmpty()) return false;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // QRect::right() is left + width - 1, hence the + 1. The room stops at the box's edge when the
    // label's rectangle runs past it: a label from 8 to 127 in a box 100 wide has min(128, 100) -
    // 8 = 92.
    m.room = QSize(std::max(0, std::min(label.right() + 1, g->width()) - label.left()), label.height());
    m.needed = lineExtent(fm, m.text);
    return true;
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (insideCompound(e)) return false;
    m.kind = "ENTRYFIELD";
    m.text = e->text();
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    m.room = r.size();
    m.needed = QSize(0, fm.height());
    // A free text scrolls sideways; a value of a fixed form (a date, an
    // amount) is shown whole, with the cursor after it.
    m.measureWidth = !IPrivate::widestFixedForm(e).isEmpty();
    if (m.measureWidth) {
      // The width now comes from fixedFormRoom() instead of the style's rectangle, and the need
      // includes one pixel for the cursor. cutValues() compares the same two figures, so a change
      // here belongs there too.
      m.room.setWidth(IPrivate::fixedFormRoom(e));
      m.needed.setWidth(fm.horizontalAdvance(e->text()) + 1);
    }
    return true;
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    m.kind = "COMBOBOX";
    m.text = c->currentText();
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    if (c->isEditable() && c->lineEdit()) r = c->lineEdit()->geometry();
    m.room = r.size();
    m.needed = QSize(0, fm.height());
    m.measureWidth = false;
    return true;
  }
  return false;
}
}  // namespace

namespace ITesting {

// Signals are not blocked, so whatever is connected to a field's textChanged() runs. Hidden,
// disabled, read-only and password fields keep their state, as do those that already hold text.
void fillEmptyFields(IWindow& window, const IString& sample) {
  QWidget* top = window.widget();
  if (!top) return;
  QString text = QString::fromUtf8(sample.c_str());
  // A field made for values of a fixed form gets the widest of them.
  for (QLineEdit* e : top->findChildren<QLineEdit*>())
    if (e->isVisibleTo(top) && !e->isReadOnly() && e->isEnabled() && e->text().isEmpty() &&
        e->echoMode() == QLineEdit::Normal) {
      const QString widest = IPrivate::widestFixedForm(e);
      e->setText(widest.isEmpty() ? text : widest);
    }
}

std::vector<CutText> cutTexts(IWindow& window, unsigned long* measured) {
  std::vector<CutText> cut;
  if (measured) *measured = 0;
  QWidget* top = window.widget();
  if (!top) return cut;
  // Polishing gives the window and its children their style's fonts, which a window not yet shown
  // may still lack; the measures below depend on them.
  top->ensurePolished();
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(top) || w->width() <= 0 || w->height() <= 0) continue;
    Measure m;
    if (!measure(w, m)) continue;
    // Counts each text judged, cut or not, so that a caller can tell "nothing cut" from "nothing
    // measured".
    if (measured) ++*measured;
    bool wide = m.measureWidth && m.needed.width() > m.room.width();
    QWidget* cover = coveringSibling(w, m.drawn, top);
    if (!wide && m.needed.height() <= m.room.height() && !cover) continue;
    CutText c;
    // A covering widget without a window record has no id to give, so the largest unsigned long
    // stands for it.
    if (IPrivate::WindowRecord* cr = cover ? IPrivate::recordOf(cover) : nullptr) c.coveredBy = cr->id;
    else if (cover) c.coveredBy = static_cast<unsigned long>(-1);
    c.kind = m.kind;
    c.text = is(m.text);
    IPrivate::WindowRecord* r = IPrivate::recordOf(w);
    c.id = r ? r->id : 0;
    c.needed = ISize(m.measureWidth ? m.needed.width() : 0, m.needed.height());
    c.room = ISize(m.room.width(), m.room.height());
    cut.push_back(c);
  }
  return cut;
}

std::vector<CutText> cutValues(IWindow& field, const std::vector<IString>& values) {
  std::vector<CutText> cut;
  auto* e = qobject_cast<QLineEdit*>(field.widget());
  if (!e) return cut;
  e->ensurePolished();
  const QString kept = e->text();
  // The blocker lasts to the end of the function, so neither the trial values nor the final
  // setText(kept) emit the field's signals.
  const QSignalBlocker quiet(e);
  for (const IString& value : values) {
    e->setText(QString::fromUtf8(value.c_str()));
    // The text is read back because setText() may shorten a value, for instance to the field's
    // maximum length. A need equal to the room still fits: with a room of 60, 60 passes and 61 is
    // reported.
    const int need = e->fontMetrics().horizontalAdvance(e->text()) + 1, room = IPrivate::fixedFormRoom(e);
    if (need <= room) continue;
    CutText c;
    c.kind = "ENTRYFIELD";
    c.text = value;
    IPrivate::WindowRecord* r = IPrivate::recordOf(e);
    c.id = r ? r->id : 0;
    c.needed = ISize(need, e->fontMetrics().height());
    c.room = ISize(room, e->height());
    cut.push_back(c);
  }
  e->setText(kept);
  return cut;
}

}  // namespace ITesting
