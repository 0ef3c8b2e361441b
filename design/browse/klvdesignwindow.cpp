/*
 * Creates the designer's window centred on the desktop and later runs it as a modal dialog. The
 * two steps are separate so that a caller gets the window before it is shown. Running it loads the
 * current record first, because the fit to the view's size needs the view window which that record
 * brings.
 */
#include "klvdesignwindow.h"

#include <algorithm>

#include "klvdesignbrowse.h"
#include "klvdesignview.h"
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
  return DesignBuild.newWindow(module, IResourceId(DESIGN_FRAME_ID), nullptr, module ? module->ownerWindow : nullptr,
                               rect, style, title, rec, flags | KLVWIN_NO_CENTER, menuId, nullptr, search);
}

namespace {
// The window grows to show the whole view it designs, up to the screen, and
// stays centred where it was.
void FitDesignedView(ADesignBrowse* window) {
  ADesignView* view = window->designView();
  if (!view || !view->viewWindow || !window->clientViewPort) return;
  const ISize need = view->viewWindow->size(), has = window->clientViewPort->size();
  // Only missing space counts, so a window already larger than its view is not shrunk.
  const long growW = std::max(0L, need.width() - has.width()), growH = std::max(0L, need.height() - has.height());
  if (growW == 0 && growH == 0) return;
  const IRectangle screen = window->maximizeRect(), was = window->rect();
  const ISize size(std::min(screen.width(), was.width() + growW), std::min(screen.height(), was.height() + growH));
  const IPoint centre = was.center();
  // The size was capped at the screen's above, so the upper limit of each clamp is not below the
  // lower one. On a screen starting at 0, a 900 wide window centred at x 100 would start at -350
  // and is put at 0.
  long left = std::clamp(centre.x() - size.width() / 2, screen.left(), screen.right() - size.width());
  long bottom = std::clamp(centre.y() - size.height() / 2, screen.bottom(), screen.top() - size.height());
  window->moveSizeTo(IRectangle(IPoint(left, bottom), size));
}
}  // namespace

int RunDesignWindow(ADesignBrowse* window) {
  window->showItem(window->curRec, nullptr);
  FitDesignedView(window);
  window->setFocus();
  window->showModally();
  delete window;
  return 0;
}
