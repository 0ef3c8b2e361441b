// ISlider: a horizontal slider whose arm rests on one of a number of ticks
// (0 to ticks - 1), shown with a tick scale; the change handler hears every
// move of the arm, by the user or by moveArmToTick.
#pragma once
#include <functional>
#include "icontrol.h"

class ISlider : public IControl {
public:
  ISlider(unsigned long id, IWindow* parent, IWindow* owner, unsigned long ticks,
          const IRectangle& rect = IRectangle(), const Style& style = visible | tabStop);

  unsigned long numberOfTicks() const;
  unsigned long armTickOffset() const;
  ISlider& moveArmToTick(unsigned long tick);

  // Null detaches the handler.
  using ChangeHandler = std::function<void(ISlider& slider)>;
  ISlider& setChangeHandler(ChangeHandler handler);

private:
  ChangeHandler handler_;
};
