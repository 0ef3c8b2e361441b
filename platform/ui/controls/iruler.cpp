/*
 * Draws a scale of ticks with a QWidget that holds no tick data: on each repaint it asks its
 * IRuler for the count and for the position, length and text of the ticks. The setters change the
 * data in IRuler and then request a repaint. Index 0 of scales_ serves a horizontal ruler and
 * index 1 a vertical one; the text and length calls concern the one that is drawn.
 */
#include "iruler.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include "iprivate.h"

using namespace IPrivate;

namespace {
class RulerWidget : public QWidget {
public:
  RulerWidget(QWidget* parent, IRuler* ruler) : QWidget(parent), ruler(ruler) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    setPalette(p);
  }
  QSize sizeHint() const override { return minimumSize().isEmpty() ? QSize(20, 20) : minimumSize(); }
  IRuler* ruler;

protected:
  void paintEvent(QPaintEvent*) override {
    if (!ruler) return;
    QPainter painter(this);
    QFont f = font();
    f.setPointSize(7);
    painter.setFont(f);
    QFontMetrics metrics(f);
    painter.setPen(QColor(0, 0, 0));
    const bool vertical = ruler->isVertical();
    const unsigned long count = ruler->tickCount(ruler->drawnScale());
    const int w = width(), h = height();
    if (vertical) painter.drawLine(w - 1, 0, w - 1, h);
    else painter.drawLine(0, h - 1, w, h - 1);
    for (unsigned long i = 0; i < count; ++i) {
      IPoint at = ruler->tickPosition(i);
      const int length = static_cast<int>(ruler->tickLength(i));
      const QString text = QString::fromStdString(ruler->tickText(i).std());
      if (vertical) {
        // Tick positions count upward from the bottom, while Qt counts downward from the top: with
        // a height of 100, a position of 30 is drawn at 69.
        const int y = h - 1 - static_cast<int>(at.y());
        // Ticks a little beyond the edge are still drawn, since a label may reach into view when
        // its tick does not.
        if (y < -20 || y > h + 20) continue;
        painter.drawLine(w - 1 - length, y, w - 1, y);
        if (!text.isEmpty()) {
          const int tw = metrics.horizontalAdvance(text);
          // Right-aligns the text against the tick: width 40, length 10 and a text width of 15 put
          // its start at 12. A wide text starts no further left than 1.
          painter.drawText(std::max(1, w - 3 - length - tw), y + metrics.ascent() / 2, text);
        }
      } else {
        const int x = static_cast<int>(at.x());
        if (x < -40 || x > w + 40) continue;
        painter.drawLine(x, h - 1 - length, x, h - 1);
        if (!text.isEmpty()) painter.drawText(x + 2, std::max(metrics.ascent(), h - 1 - length), text);
      }
    }
  }
};
}  // namespace

// Only the scale that will be drawn gets ticks; the other has none until setTicks. With the
// default spacing of 0 all ticks fall on one spot.
IRuler::IRuler(unsigned long id, IWindow* parent, IWindow* owner, unsigned long ticks, unsigned long spacing,
               const IRectangle& rect, const Style& style) {
  auto* w = new RulerWidget(containerOf(parent), this);
  w->setFocusPolicy(Qt::NoFocus);
  // The orientation is read while the control is made.
  scales_[style.has(vertical) ? 1 : 0].count = ticks;
  scales_[style.has(vertical) ? 1 : 0].spacing = spacing;
  scales_[style.has(vertical) ? 1 : 0].ticks.resize(ticks);
  createControl(w, id, parent, owner, rect, style);
}

bool IRuler::isVertical() const { return hasStyle(vertical); }

IRuler& IRuler::setTicks(Scale scale, unsigned long count, unsigned long spacing) {
  ScaleData& s = scales_[scale == scale2 ? 1 : 0];
  s.count = count;
  s.spacing = spacing;
  // Drops all texts and lengths of that scale, so set these after setTicks. The vector stays as
  // long as count, which keeps the range checks below in step with tickCount.
  s.ticks.assign(count, Tick());
  if (widget()) widget()->update();
  return *this;
}

unsigned long IRuler::tickCount(Scale scale) const { return scales_[scale == scale2 ? 1 : 0].count; }
unsigned long IRuler::tickSpacing(Scale scale) const { return scales_[scale == scale2 ? 1 : 0].spacing; }

IRuler& IRuler::setTickText(unsigned long tick, const IString& text) {
  if (tick < drawn().ticks.size()) drawn().ticks[tick].text = text;
  if (widget()) widget()->update();
  return *this;
}

IString IRuler::tickText(unsigned long tick) const {
  return tick < drawn().ticks.size() ? drawn().ticks[tick].text : IString();
}

IRuler& IRuler::setTickLength(unsigned long tick, unsigned long length) {
  if (tick < drawn().ticks.size()) drawn().ticks[tick].length = length;
  if (widget()) widget()->update();
  return *this;
}

unsigned long IRuler::tickLength(unsigned long tick) const {
  return tick < drawn().ticks.size() ? drawn().ticks[tick].length : 0;
}

// The tick is not checked against the count. With the shaft at (10, 0) and a spacing of 25, tick 3
// of a horizontal ruler lies at (85, 0).
IPoint IRuler::tickPosition(unsigned long tick) const {
  const long step = static_cast<long>(tick * drawn().spacing);
  return isVertical() ? IPoint(shaft_.x(), shaft_.y() + step) : IPoint(shaft_.x() + step, shaft_.y());
}

IRuler& IRuler::moveShaftTo(const IPoint& position) {
  shaft_ = position;
  if (widget()) widget()->update();
  return *this;
}

IPoint IRuler::shaftPosition() const { return shaft_; }
ISize IRuler::shaftSize() const { return size(); }
ISize IRuler::armSize() const { return ISize(); }
