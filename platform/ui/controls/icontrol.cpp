/*
 * Wraps Qt labels and buttons as toolkit controls. Each creating constructor builds the Qt widget
 * inside containerOf(parent) and hands it to createControl, which stores id, style and owner in
 * the widget's WindowRecord and applies size, focus and visibility. The control's own settings
 * follow, because the setters reach the widget through widget(). The setters cast that widget
 * again on each call, so an object without a matching widget skips the widget change. The wrap
 * functions put a control object round an existing widget and return null for one of the wrong
 * class.
 */
#include "icontrol.h"

#include <QLabel>
#include <QPushButton>
#include "iapp.h"
#include "iprivate.h"

using namespace IPrivate;

namespace IPrivate {
// Null and the desktop window both give no Qt parent, so the new widget starts as a top-level one.
QWidget* containerOf(IWindow* parent) {
  if (!parent || parent == IWindow::desktopWindow()) return nullptr;
  return parent->widget();
}

// The button is also the connection's context, so the connection ends with it. The record is read
// at click time, not here, so the id and owner in force at the click are used.
void connectPushButton(QAbstractButton* b) {
  QObject::connect(b, &QAbstractButton::clicked, b, [b] {
    WindowRecord* r = recordOf(b);
    if (!r) return;
    unsigned long target = r->ownerHandle;
    // Runs only without an owner handle: the nearest ancestor whose record has a non-zero handle
    // gets the command. If none is found, nothing is posted.
    for (QWidget* p = b->parentWidget(); !target && p; p = p->parentWidget())
      if (WindowRecord* pr = recordOf(p)) target = pr->handle;
    if (target) postCommand(target, r->id, ICommandEvent::pushButtonSource);
  });
}
}  // namespace IPrivate

void IControl::createControl(QWidget* w, unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                             const Style& style) {
  setWidget(w, true);
  WindowRecord* r = recordOf(w);
  r->id = id;
  // These two states are kept out of the stored style, since they are applied to the widget itself
  // by setEnabled and setVisible below.
  r->style = style.asUnsignedLong() & ~(visible.asUnsignedLong() | disabled.asUnsignedLong());
  // Zero makes a push button's click search its parent widgets for the target instead.
  r->ownerHandle = owner && owner->widget() ? owner->handle() : 0;
  // A widget that refuses focus goes on refusing it. Others without tabStop can still take focus
  // by a click.
  if (w->focusPolicy() != Qt::NoFocus) w->setFocusPolicy(style.has(tabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  if (style.has(disabled)) w->setEnabled(false);
  if (!rect.isEmpty()) moveSizeTo(rect);
  adoptChild(parent ? parent->widget() : nullptr, w);
  // Visibility comes last, so the widget does not appear before it is sized, enabled or disabled,
  // and adopted.
  w->setVisible(style.has(visible));
}

// Keeps the style bit and the Qt focus policy in step; changing one alone would let the record and
// the keyboard behaviour disagree.
IControl& IControl::enableTabStop(bool on) {
  if (WindowRecord* r = recordOf(widget())) {
    r->style = on ? (r->style | tabStop.asUnsignedLong()) : (r->style & ~tabStop.asUnsignedLong());
    if (widget()->focusPolicy() != Qt::NoFocus) widget()->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
  }
  return *this;
}

bool IControl::isTabStop() const { return hasStyle(tabStop); }

// Only the record's style bit changes; no Qt property is set here.
IControl& IControl::enableGroup(bool on) {
  if (WindowRecord* r = recordOf(widget()))
    r->style = on ? (r->style | group.asUnsignedLong()) : (r->style & ~group.asUnsignedLong());
  return *this;
}

bool IControl::isGroup() const { return hasStyle(group); }

IStaticText::IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* l = new QLabel(containerOf(parent));
  createControl(l, id, parent, owner, rect, style);
  Alignment a = centerLeft;
  bool c = style.has(center), rt = style.has(right);
  // When several bits are set, bottom wins over vCenter and center over right; with no vertical
  // bit the text goes to the top. So vCenter with right gives centerRight, and right alone gives
  // topRight.
  if (style.has(bottom)) a = c ? bottomCenter : rt ? bottomRight : bottomLeft;
  else if (style.has(vCenter)) a = c ? centerCenter : rt ? centerRight : centerLeft;
  else a = c ? topCenter : rt ? topRight : topLeft;
  setAlignment(a);
  l->setWordWrap(style.has(wordBreak));
}

IStaticText& IStaticText::setAlignment(Alignment a) {
  // Indexed by the enum value, so the order must match what alignment() computes, row * 3 +
  // column. Entry 5 is row 1, column 2: centred vertically, at the right.
  static const Qt::Alignment map[] = {
      Qt::AlignTop | Qt::AlignLeft,     Qt::AlignTop | Qt::AlignHCenter,     Qt::AlignTop | Qt::AlignRight,
      Qt::AlignVCenter | Qt::AlignLeft, Qt::AlignVCenter | Qt::AlignHCenter, Qt::AlignVCenter | Qt::AlignRight,
      Qt::AlignBottom | Qt::AlignLeft,  Qt::AlignBottom | Qt::AlignHCenter,  Qt::AlignBottom | Qt::AlignRight};
  if (auto* l = qobject_cast<QLabel*>(widget())) l->setAlignment(map[a]);
  return *this;
}

// Turns Qt's flags back into a row and a column: bottom and right give 2 * 3 + 2 = 8, the last
// table entry. Flags other than those tested count as top or left.
IStaticText::Alignment IStaticText::alignment() const {
  auto* l = qobject_cast<QLabel*>(widget());
  if (!l) return topLeft;
  Qt::Alignment a = l->alignment();
  int col = (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : 0;
  int row = (a & Qt::AlignVCenter) ? 1 : (a & Qt::AlignBottom) ? 2 : 0;
  return static_cast<Alignment>(row * 3 + col);
}

IStaticText* IStaticText::wrap(QWidget* w) { return qobject_cast<QLabel*>(w) ? new IStaticText(w) : nullptr; }

IButton& IButton::click() {
  if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
  return *this;
}

IButton* IButton::wrap(QWidget* w) {
  // Tested first because a QPushButton is also a QAbstractButton and would otherwise get a plain
  // IButton.
  if (qobject_cast<QPushButton*>(w)) return IPushButton::wrap(w);
  return qobject_cast<QAbstractButton*>(w) ? new IButton(w) : nullptr;
}

IPushButton::IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* b = new QPushButton(containerOf(parent));
  // In a QDialog, Qt makes push buttons auto-default, and the focused one would then take over the
  // Enter key from the marked default.
  b->setAutoDefault(false);
  createControl(b, id, parent, owner, rect, style);
  connectPushButton(b);
  if (style.has(defaultButton)) enableDefault();
}

// Switching on first clears the mark from every other push button in the same top-level window,
// nested ones included. Switching off marks no other button in its place.
IPushButton& IPushButton::enableDefault(bool on) {
  auto* b = qobject_cast<QPushButton*>(widget());
  if (!b) return *this;
  if (on) {
    // Outside a Qt dialog the default mark is not exclusive by itself.
    for (QPushButton* other : b->window()->findChildren<QPushButton*>())
      if (other != b && other->isDefault()) other->setDefault(false);
  }
  b->setDefault(on);
  return *this;
}

bool IPushButton::isDefault() const {
  auto* b = qobject_cast<QPushButton*>(widget());
  return b && b->isDefault();
}

IPushButton* IPushButton::wrap(QWidget* w) { return qobject_cast<QPushButton*>(w) ? new IPushButton(w) : nullptr; }

IGraphicPushButton::IGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IResourceId& bitmap,
                                       const IRectangle& rect, const Style& style)
    : IPushButton(id, parent, owner, rect, style) {
  // Runs after the base constructor has applied rect, so the size fixed by the graphic replaces
  // the one given there.
  setGraphic(IBitmapHandle::fromResource(bitmap));
}

IGraphicPushButton::IGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                                       const IRectangle& rect, const Style& style)
    : IPushButton(id, parent, owner, rect, style) {
  setGraphic(bitmap);
}

IGraphicPushButton& IGraphicPushButton::setGraphic(const IBitmapHandle& bitmap) {
  graphic_ = bitmap;
  if (auto* b = qobject_cast<QPushButton*>(widget())) {
    QPixmap p = pixmapOf(bitmap);
    b->setIcon(QIcon(p));
    b->setIconSize(p.size());
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A face and a thin border: the button's minimum size.
    b->setFixedSize(p.width() + 8, p.height() + 8);
    faceOnlyForLetter(b);
    adoptChild(b->parentWidget(), nullptr);
  }
  return *this;
}
