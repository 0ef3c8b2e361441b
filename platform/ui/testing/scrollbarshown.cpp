#include "scrollbarshown.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include "iwindow.h"
#include "testing.h"

namespace ITesting {

bool verticalScrollBar(IWindow& window, ScrollBarShown& shown) {
  QWidget* w = window.widget();
  if (!w) return false;
  QApplication::processEvents();
  for (QScrollBar* bar : w->findChildren<QScrollBar*>()) {
    if (bar->orientation() != Qt::Vertical || !bar->isVisible()) continue;
    // The bar a click reaches: the deepest widget at its middle is it or in it.
    const QPoint middle = bar->mapTo(w, bar->rect().center());
    QWidget* hit = w->childAt(middle);
    if (!hit || (hit != bar && !bar->isAncestorOf(hit))) continue;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    auto inWindow = [&](QStyle::SubControl part) {
      const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
      const QPoint topLeft = bar->mapTo(w, r.topLeft());
      // Lower-left coordinates: rows from the window's bottom.
      return IRectangle(topLeft.x(), w->height() - (topLeft.y() + r.height()), topLeft.x() + r.width(),
                        w->height() - topLeft.y());
    };
    shown.minimum = bar->minimum();
    shown.maximum = bar->maximum();
    shown.value = bar->value();
    shown.pageStep = bar->pageStep();
    shown.groove = inWindow(QStyle::SC_ScrollBarGroove);
    shown.thumb = inWindow(QStyle::SC_ScrollBarSlider);
    return true;
  }
  return false;
}

bool dragVerticalThumb(IWindow& window, double share) {
  ScrollBarShown bar;
  if (!verticalScrollBar(window, bar)) return false;
  const long x = (bar.thumb.left() + bar.thumb.right()) / 2;
  const long from = (bar.thumb.bottom() + bar.thumb.top()) / 2;
  // The thumb's middle runs from half a thumb below the groove's top to half
  // a thumb above its bottom; the ends are moved to just past the groove.
  const long half = bar.thumb.height() / 2;
  const long top = bar.groove.top() - half, bottom = bar.groove.bottom() + half;
  const long to = share >= 1   ? bar.groove.bottom() - 1
                  : share <= 0 ? bar.groove.top() + 1
                               : top - static_cast<long>(static_cast<double>(top - bottom) * share);
  mouse(window, MouseStep::press, IPoint(x, from));
  constexpr int steps = 8;
  for (int i = 1; i <= steps; ++i) mouse(window, MouseStep::move, IPoint(x, from + (to - from) * i / steps));
  mouse(window, MouseStep::release, IPoint(x, to));
  return true;
}

}  // namespace ITesting
