/*
 * Maps the ticks onto the value range of a QSlider, which holds the position, and passes its
 * valueChanged signal on to one handler.
 */
#include "islider.h"

#include <QSlider>
#include "iprivate.h"

ISlider::ISlider(unsigned long id, IWindow* parent, IWindow* owner, unsigned long ticks, const IRectangle& rect,
                 const Style& style) {
  auto* s = new QSlider(Qt::Horizontal, IPrivate::containerOf(parent));
  s->setRange(0, ticks > 0 ? static_cast<int>(ticks) - 1 : 0);
  s->setTickPosition(QSlider::TicksBelow);
  s->setTickInterval(1);
  s->setPageStep(1);
  s->setSingleStep(1);
  // handler_ is read at each change, so it can be replaced or detached at any time.
  QObject::connect(s, &QSlider::valueChanged, s, [this](int) {
    if (handler_) handler_(*this);
  });
  createControl(s, id, parent, owner, rect, style);
}

unsigned long ISlider::numberOfTicks() const {
  auto* s = static_cast<QSlider*>(widget());
  return static_cast<unsigned long>(s->maximum() + 1);
}

unsigned long ISlider::armTickOffset() const { return static_cast<unsigned long>(static_cast<QSlider*>(widget())->value()); }

// QSlider cuts the value to its range: with 10 ticks, 12 moves the arm to 9. Moving to the present
// tick calls no handler.
ISlider& ISlider::moveArmToTick(unsigned long tick) {
  static_cast<QSlider*>(widget())->setValue(static_cast<int>(tick));
  return *this;
}

ISlider& ISlider::setChangeHandler(ChangeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}
