/*
 * Grabs the parent twice, with the window as it stands and with it hidden, and turns the bounding
 * box of the differing pixels into the parent's lower-left coordinates.
 */
#include "drawnrect.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include "iprivate.h"
#include "iwindow.h"

namespace ITesting {
IRectangle drawnRect(IWindow& window) {
  QWidget* w = window.widget();
  QWidget* parent = w ? w->parentWidget() : nullptr;
  if (!parent) return IRectangle();
  QApplication::processEvents();
  const bool shown = w->isVisible();
  const QImage with = parent->grab().toImage();
  w->setVisible(false);
  const QImage without = parent->grab().toImage();
  w->setVisible(shown);
  if (with.size() != without.size()) return IRectangle();
  // Grabs are in device pixels; the rectangle is in the parent's own.
  const double ratio = with.devicePixelRatio() > 0 ? with.devicePixelRatio() : 1.0;
  QRect ink;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) ink |= QRect(x, y, 1, 1);
  if (ink.isNull()) return IRectangle();
  // QRect's right and bottom are inclusive, hence the + 1 before the division and the - 1 after:
  // at ratio 2, device columns 10 to 19 become 5 to 9.
  const QRect logical(QPoint(static_cast<int>(ink.left() / ratio), static_cast<int>(ink.top() / ratio)),
                      QPoint(static_cast<int>((ink.right() + 1) / ratio) - 1, static_cast<int>((ink.bottom() + 1) / ratio) - 1));
  return IPrivate::fromQt(logical, parent->height());
}
}  // namespace ITesting
