#include "klvdesignwindow.h"

#include "klvdesignbrowse.h"
#include "klvmodule.h"

namespace {
constexpr long kWidth = 600, kHeight = 400;
}  // namespace

ADesignBrowse* MakeDesignWindow(KLVModule* module, KLVRec* rec, unsigned int flags, KLVSearch* search,
                                const char* title, unsigned int menuId) {
  const ISize screen = IWindow::screenSize();
  const IRectangle rect(IPoint((screen.width() - kWidth) / 2, (screen.height() - kHeight) / 2), ISize(kWidth, kHeight));
  IFrameWindow::Style style = IFrameWindow::defaultStyle() | IFrameWindow::menuBar;
  // The rectangle is centred already: the window is not centred again.
  return new ADesignBrowse(module, IResourceId(DESIGN_FRAME_ID), nullptr, module ? module->ownerWindow : nullptr,
                           rect, style, title, rec, flags | KLVWIN_NO_CENTER, menuId, nullptr, search);
}

int RunDesignWindow(ADesignBrowse* window) {
  window->showItem(window->curRec, nullptr);
  window->setFocus();
  window->showModally();
  delete window;
  return 0;
}
