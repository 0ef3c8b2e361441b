/*
 * Keeps a list of rectangles on a see-through child widget and paints them over the window. The
 * list belongs to that overlay and not to IOutlineSpace, so objects made for the same window share
 * it, and outlines stay after the object that drew them is gone.
 */
#include "ioutline.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include "iwindow.h"

namespace {
// Overlay has no Q_OBJECT macro, so to findChild it is just a QWidget, and this name is what
// singles it out.
constexpr const char* overlayName = "klvOutlineOverlay";

// A child that covers its parent, lets the mouse through and paints the
// outlines above the parent's other children.
class Overlay : public QWidget {
public:
  explicit Overlay(QWidget* parent) : QWidget(parent) {
    setObjectName(overlayName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }
  std::vector<IRectangle> rects;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPen pen(QColor(204, 204, 204));
    pen.setStyle(Qt::DotLine);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const int h = height();
    for (const IRectangle& r : rects) {
      // Flips y for Qt: in a widget 100 high, a bottom of 20 is drawn at 80.
      const QPoint c0(r.left(), h - r.bottom()), c1(r.left(), h - r.top()), c2(r.right(), h - r.top()),
          c3(r.right(), h - r.bottom());
      const QPoint corners[] = {c0, c1, c2, c3};
      p.drawPolygon(corners, 4);
    }
  }
};

Overlay* overlayOf(QWidget* w, bool make) {
  if (!w) return nullptr;
  auto* o = w->findChild<Overlay*>(overlayName, Qt::FindDirectChildrenOnly);
  // The new overlay is a Qt child of the window's widget and is deleted with it.
  if (!o && make) o = new Overlay(w);
  return o;
}

bool sameRect(const IRectangle& a, const IRectangle& b) {
  return a.left() == b.left() && a.bottom() == b.bottom() && a.right() == b.right() && a.top() == b.top();
}
}  // namespace

IOutlineSpace::IOutlineSpace(IWindow* window) : handle_(window ? window->handle() : 0) {}

IOutlineSpace::~IOutlineSpace() = default;

IOutlineSpace& IOutlineSpace::drawRectangle(const IRectangle& rect) {
  IWindow* w = IWindow::windowWithHandle(handle_);
  Overlay* o = overlayOf(w ? w->widget() : nullptr, true);
  if (!o) return *this;
  auto it = std::find_if(o->rects.begin(), o->rects.end(), [&](const IRectangle& r) { return sameRect(r, rect); });
  if (it != o->rects.end()) o->rects.erase(it);
  else o->rects.push_back(rect);
  // The parent may have changed size or gained children since the last call, so the overlay is
  // fitted and raised again.
  o->setGeometry(o->parentWidget()->rect());
  o->raise();
  o->setVisible(!o->rects.empty());
  o->update();
  return *this;
}

std::vector<IRectangle> IOutlineSpace::shownOn(const IWindow* window) {
  // Asking for the outlines does not create an overlay.
  Overlay* o = overlayOf(window ? window->widget() : nullptr, false);
  return o ? o->rects : std::vector<IRectangle>{};
}
