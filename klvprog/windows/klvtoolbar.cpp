// The frame tool bar.
#include "toolbar.h"

#include "icontrol.h"
#include "iflytext.h"
#include "iframe.h"
#include "klvprog.h"

namespace {
constexpr unsigned long flyOverDelay = 100;
}

KLVFrameToolBar::KLVFrameToolBar(IWindow* frame, int compactFlag)
    : ISetCanvas(toolBarId, frame, frame), compact(compactFlag) {
  flyText = new IFlyText(flyTextId, frame);
  flyOverHelp = new IFlyOverHelpHandler(flyText, flyOverDelay, flyOverDelay);
  setBackgroundColor(IColor(IColor::paleGray));
  // Only a real frame window takes the bar as an extension above its client; with another kind of
  // window this step is skipped.
  if (auto* f = dynamic_cast<IFrameWindow*>(frame)) f->addExtension(this, IFrameWindow::aboveClient, IFrameWindow::none);
  setAutoDeleteObject();
  flyOverHelp->handleEventsFor(this);
}

// The handler works with flyText, so it is detached and deleted before the text goes.
KLVFrameToolBar::~KLVFrameToolBar() {
  flyOverHelp->stopHandlingEventsFor(this);
  delete flyOverHelp;
  delete flyText;
}

IGraphicPushButton* KLVFrameToolBar::addButton(unsigned long id, int AddAsFirst) {
  // A nonzero AddAsFirst only raises the assertion; it does not change how the button is made.
  if (AddAsFirst) pmassertFunction(__LINE__, "toolbar", "AddAsFirst == FALSE", nullptr, 0);
  auto* button = new IGraphicPushButton(id, this, this, IResourceId(id));
  button->setAutoDeleteObject();
  return button;
}
