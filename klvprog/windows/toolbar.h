// KLVFrameToolBar: the small tool bar of bitmap buttons with fly-over help that
// a frame carries when the program's tool-bar option is on. A pressed button
// sends its window id as a command to the frame; the id also names its bitmap
// and its fly-over text.
#pragma once
#include "icanvas.h"

class IFlyText;
class IFlyOverHelpHandler;
class IGraphicPushButton;

class KLVFrameToolBar : public ISetCanvas {
public:
  enum : unsigned long { toolBarId = 1500, flyTextId = 1600 };

  KLVFrameToolBar(IWindow* frame, int compact);
  ~KLVFrameToolBar() override;

  // Appends a button; buttons are only added at the right end (AddAsFirst must
  // be FALSE). The button goes with its window.
  IGraphicPushButton* addButton(unsigned long id, int AddAsFirst);

  int compact;
  IFlyText* flyText;
  IFlyOverHelpHandler* flyOverHelp;
};
