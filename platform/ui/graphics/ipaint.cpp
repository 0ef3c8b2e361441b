/*
 * Passes drawing calls to the QPainter in Data, turning lower-left coordinates into Qt's top-left
 * ones. The context does not own Data, which must outlive it. Boxes and text leave the painter's
 * state as it was, while setFont and setClipRectangle act on later calls.
 */
#include "ipaint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include "ifont.h"
#include "ipaintdata.h"

namespace {
QColor toQt(const IColor& c) { return QColor(c.redMix(), c.greenMix(), c.blueMix()); }
}  // namespace

IPaintContext::IPaintContext(Data* data) : d_(data) {}
IPaintContext::~IPaintContext() = default;

ISize IPaintContext::size() const { return ISize(d_->width, d_->height); }

// A lower-left rectangle as Qt's, in the painted window.
static QRect qtRect(const IPaintContext::Data* d, const IRectangle& r) {
  // Qt wants the top edge: in a window 100 high, a maxY of 70 becomes 30.
  return QRect(static_cast<int>(r.minX()), static_cast<int>(d->height - r.maxY()), static_cast<int>(r.width()),
               static_cast<int>(r.height()));
}

IPaintContext& IPaintContext::fillRectangle(const IRectangle& rect, const IColor& color) {
  d_->painter->fillRect(qtRect(d_, rect), toQt(color));
  return *this;
}

IPaintContext& IPaintContext::drawBox(const IRectangle& rect, const IColor& color) {
  QRect r = qtRect(d_, rect);
  if (r.width() <= 0 || r.height() <= 0) return *this;
  d_->painter->save();
  d_->painter->setPen(QPen(toQt(color), 1));
  d_->painter->setBrush(Qt::NoBrush);
  // With a pen one pixel wide, drawRect covers one pixel more than the width and height, so both
  // are reduced by 1 to stay inside.
  d_->painter->drawRect(r.adjusted(0, 0, -1, -1));
  d_->painter->restore();
  return *this;
}

IPaintContext& IPaintContext::drawText(const IPoint& baseline, const IString& text, const IColor& color) {
  d_->painter->save();
  d_->painter->setPen(toQt(color));
  d_->painter->drawText(QPoint(static_cast<int>(baseline.x()), static_cast<int>(d_->height - baseline.y())),
                        QString::fromUtf8(text.c_str()));
  d_->painter->restore();
  return *this;
}

ISize IPaintContext::textExtent(const IString& text) const {
  // Measures in the painter's present font, so setFont has to come first.
  QFontMetrics m(d_->painter->font());
  return ISize(m.horizontalAdvance(QString::fromUtf8(text.c_str())), m.height());
}

long IPaintContext::descender() const { return QFontMetrics(d_->painter->font()).descent(); }

IPaintContext& IPaintContext::setFont(const IString& faceName, unsigned long pointSize) {
  if (faceName.length() == 0) {
    d_->painter->setFont(d_->windowFont);
    return *this;
  }
  IString family, style;
  bool known = IFontDatabase::resolveFace(faceName, family, style);
  // A face that cannot be resolved goes to Qt under its own name, and Qt picks a substitute if it
  // has none.
  QFont font(QString::fromUtf8(known ? family.c_str() : faceName.c_str()));
  // Qt requires a point size above 0.
  font.setPointSize(static_cast<int>(pointSize));
  d_->painter->setFont(font);
  return *this;
}

IPaintContext& IPaintContext::setClipRectangle(const IRectangle& rect) {
  if (rect.width() <= 0 || rect.height() <= 0) d_->painter->setClipping(false);
  else d_->painter->setClipRect(qtRect(d_, rect));
  return *this;
}
