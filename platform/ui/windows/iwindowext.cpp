/*
 * Works on the Qt widgets behind the window objects: finding frames, handling fonts, ordering and
 * laying out rows, painting buttons and placing children. The services that take a window fetch
 * its widget first; without one they change nothing and answer null or 0. Face-only painting hangs
 * on the button as an event filter, so the button's text stays untouched.
 */
#include "iwindowext.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidget>
#include "iframe.h"
#include "iprivate.h"

using namespace IPrivate;

IFrameWindow* INearestFrame(const IWindow* window) {
  for (QWidget* w = window ? window->widget() : nullptr; w; w = w->parentWidget())
    if (IFrameWindow* f = frameOf(w)) return f;
  return nullptr;
}

long IAverageCharWidth(const IWindow& window) {
  QWidget* w = window.widget();
  return w ? QFontMetrics(w->font()).averageCharWidth() : 0;
}

void ISetFontPointSize(IWindow& window, int points) {
  if (QWidget* w = window.widget()) {
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
    adoptChild(w->parentWidget(), nullptr);
  }
}

void IMoveBehind(IWindow& window, IWindow* behind) {
  QWidget* w = window.widget();
  QWidget* p = w ? w->parentWidget() : nullptr;
  auto* row = p ? qobject_cast<QBoxLayout*>(p->layout()) : nullptr;
  if (!row || row->indexOf(w) < 0) return;
  // Removed before the index is read, because removal shifts the rest: moving A behind B in A B C
  // finds B at 0 and inserts at 1, giving B A C. A behind window outside this row leaves at 0, the
  // front.
  row->removeWidget(w);
  int at = 0;
  if (behind && behind->widget()) {
    int b = row->indexOf(behind->widget());
    if (b >= 0) at = b + 1;
  }
  row->insertWidget(at, w);
}

void IUpdateLayout(IWindow& window) {
  QWidget* w = window.widget();
  if (!w) return;
  if (QWidget* top = w->window(); top && top->layout()) top->layout()->activate();
  // The walk follows parentWidget past a top-level window to its owner, so layouts there are
  // activated too.
  for (QWidget* p = w; p; p = p->parentWidget())
    if (p->layout()) p->layout()->activate();
}

namespace {
class FaceOnlyPainter : public QObject {
public:
  explicit FaceOnlyPainter(QPushButton* b) : QObject(b) { setObjectName("klvFaceOnly"); }
protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* b = qobject_cast<QPushButton*>(watched);
    if (!b || event->type() != QEvent::Paint) return false;
    QStylePainter p(b);
    QStyleOptionButton option;
    option.initFrom(b);
    option.features = b->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    if (b->isDown()) option.state |= QStyle::State_Sunken;
    else option.state |= QStyle::State_Raised;
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    p.drawControl(QStyle::CE_PushButton, option);
    // True keeps the paint event from the button, whose own painting would add the text;
    // option.text was left empty for the same reason.
    return true;
  }
};
}  // namespace

void IPrivate::showFaceOnly(QPushButton* b) {
  // The class declares no meta-object of its own, so the object name is what identifies a filter
  // already installed.
  if (!b || b->findChild<FaceOnlyPainter*>("klvFaceOnly", Qt::FindDirectChildrenOnly)) return;
  b->installEventFilter(new FaceOnlyPainter(b));
}

void IPrivate::faceOnlyForLetter(QPushButton* b) {
  // A lone mnemonic letter beside a picture names its key, not the button.
  const QString t = b ? b->text() : QString();
  if (!b->icon().isNull() && t.size() == 2 && t[0] == '&' && t[1] != '&') showFaceOnly(b);
}

void IShowFaceOnly(IWindow& button) { IPrivate::showFaceOnly(qobject_cast<QPushButton*>(button.widget())); }

void IKeepChildrenAsDesigned(IWindow& parent) {
  QWidget* p = parent.widget();
  if (!p) return;
  ensureRecord(p)->childrenAsDesigned = true;
  for (QWidget* child : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    WindowRecord* r = recordOf(child);
    // Null margins mean nothing was grown, so the child already stands as designed.
    if (!r || r->grownMargins.isNull()) continue;
    const QRect designed = designedGeometry(child);
    child->setGeometry(shownGeometry(child, designed));
  }
}
