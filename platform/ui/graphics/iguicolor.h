// IGUIColor: the window system's colours for parts of windows.
#pragma once
#include "icolor.h"

class IGUIColor : public IColor {
public:
  enum SystemColor {
    dialogBgnd, windowBgnd, windowText, windowStaticText, buttonMiddle, buttonLight, buttonDark,
    highlightBgnd, highlightText, menuBgnd, menuText, entryFieldBgnd
  };
  IGUIColor(SystemColor which);
  SystemColor systemColor() const { return which_; }
private:
  SystemColor which_;
};
