// IGroupBox: a titled frame drawn around a group of controls.
#pragma once
#include "icontrol.h"

class IGroupBox : public IControl {
public:
  static Style defaultStyle() { return visible; }
  IGroupBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            const Style& style = defaultStyle());
};
