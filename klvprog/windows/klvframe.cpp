// Frame windows with the program icon and their tool bar, browse-handler
// defaults, and window placement.
#include "klvframe.h"

#include "iexcept.h"
#include "iguicolor.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "toolbar.h"

namespace {
// Sets the program icon on each new frame, and builds a tool bar only when setToolBar is called,
// whose result the caller keeps. The browse-handler defaults all answer 0, which lets a save, a
// chain walk or a display carry on, so a subclass overrides just the moments it needs. The
// placement functions count upwards from the bottom edge: a stored rectangle is first shrunk, then
// tested for visibility, and only then applied, with centring as the fallback.
constexpr unsigned long programIconId = 300;
constexpr unsigned long helpButtonId = 1404;
constexpr unsigned long popUpButtonId = 1403;
}

KLVFrameWindow::KLVFrameWindow(const IResourceId& dialogTemplate, IWindow* owner)
    : IFrameWindow(dialogTemplate, nullptr, owner) {
  setProgramIcon();
}

KLVFrameWindow::KLVFrameWindow(const IResourceId& dialogTemplate, IWindow* parent, IWindow* owner)
    : IFrameWindow(dialogTemplate, parent, owner) {
  setProgramIcon();
}

KLVFrameWindow::KLVFrameWindow(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                               const IFrameWindow::Style& style, const char* title)
    : IFrameWindow(id, parent, owner, rect, style, title) {
  setProgramIcon();
}

void KLVFrameWindow::setProgramIcon() {
  try {
    setIcon(IResourceId(programIconId));
  } catch (const IAccessError&) {
    // A resource library without the program icon leaves the platform's.
  }
}

KLVFrameToolBar* KLVFrameWindow::setToolBar(unsigned int flags) {
  // Without a program object the tool bar setting cannot be asked, and the flags alone decide.
  KLVProgram* program = KLVGetProgram();
  if (program && !program->getToolBarFlag()) return nullptr;
  // Just the two button bits count, so KLVWIN_NO_COLORS alone gives null and not an empty bar.
  if (!(flags & (KLVWIN_HELP_BUTTON | KLVWIN_POPUP_BUTTON))) return nullptr;
  auto* bar = new KLVFrameToolBar(this, 1);
  bar->setBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
  if (flags & KLVWIN_HELP_BUTTON) bar->addButton(helpButtonId, 0);
  if (flags & KLVWIN_POPUP_BUTTON) bar->addButton(popUpButtonId, 0);
  bar->setMargin(ISize(0, 0));
  bar->setPad(ISize(0, 0));
  return bar;
}

int KLVBrowseHandler::beforeSave(KLVRec*, int) { return 0; }
int KLVBrowseHandler::afterSave(KLVRec*, int, int) { return 0; }
int KLVBrowseHandler::controlChanged(KLVEntryField*) { return 0; }
int KLVBrowseHandler::recordShown(KLVRecView*, KLVRecBrowse*, KLVRec*) { return 0; }

unsigned long KLVWindow::windowWithFocus() { return IWindow::focusWindowHandle(); }

int KLVWindow::getScreenSize(long& height, long& width) {
  ISize s = IWindow::screenSize();
  height = s.height();
  width = s.width();
  return 0;
}

int KLVWindow::getPixelsPerMeter(long& vertical, long& horizontal) {
  ISize p = IWindow::pixelsPerMeter();
  vertical = p.height();
  horizontal = p.width();
  return 0;
}

void KLVWindow::centerWindow(IWindow* window) {
  if (!window || !window->isValid()) return;
  // The window moves by the distance between the two centres, so its size stays as it is: with
  // centres at x 500 and x 300 it goes 200 to the right.
  IPoint desktop = IRectangle(IWindow::screenSize()).center();
  IPoint own = window->rect().center();
  window->moveTo(window->position() + (desktop - own));
}

ISize KLVWindow::getTextSize(IWindow* window, const KLVString text) {
  return window ? window->textExtent(text) : IWindow::desktopWindow()->textExtent(text);
}

int SetAndVerifyWindowSizeAndPos(IFrameWindow* frame, IRectangle rect, int shrink, int verify, int center) {
  if (!frame) return 0;
  IRectangle screen = frame->maximizeRect();
  // Shrinking keeps the left and bottom edges and pulls in the right and top ones.
  if (shrink) {
    if (rect.width() > screen.width())
      rect = IRectangle(rect.left(), rect.bottom(), rect.left() + screen.width(), rect.top());
    if (rect.height() > screen.height())
      rect = IRectangle(rect.left(), rect.bottom(), rect.right(), rect.bottom() + screen.height());
  }
  if (verify) {
    // The title strip along the top edge must touch the screen somewhere.
    long stripLeft = rect.left() + 30, stripBottom = rect.top() - 13;
    // The strip is inset by 30 on both sides and one unit high. On a screen that ends at x 1024, a
    // frame starting at x 1000 has its strip start at 1030, so it counts as off the screen and is
    // centred.
    long stripRight = rect.right() - 30, stripTop = rect.top() - 12;
    bool overlaps = screen.right() > stripLeft && screen.top() > stripBottom && stripRight > screen.left() &&
                    stripTop > screen.bottom();
    if (!overlaps) center = 1;
  }
  // This test follows the shrinking, so an oversized frame with the screen's origin ends up here
  // too. It needs another restore rectangle, because rect itself is the whole screen.
  if (rect == screen) {
    frame->maximize();
    frame->setRestoreRect(IFrameWindow::nextShellRect());
  } else {
    frame->moveSizeTo(rect);
    // centerWindow reads the frame's present rectangle, so the new size must be in place first.
    if (center) KLVWindow::centerWindow(frame);
  }
  return 0;
}
