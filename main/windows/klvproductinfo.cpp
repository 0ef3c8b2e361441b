// The product-information window and the start-up logo.
#include "klvproductinfo.h"
#include "ibuttons.h"
#include "iresid.h"

namespace {
constexpr unsigned long kProductInfoId = 1350;
constexpr unsigned long kLogoPictureId = 1351;
}  // namespace

KLVProductInfo::KLVProductInfo(IWindow* owner, int asLogo)
    : KLVDialog(kProductInfoId, owner, KLVWIN_NO_COLORS, 0) {
  setAutoDeleteObject(true);
  logoPicture = new IBitmapControl(kLogoPictureId, this, this, IResourceId(kLogoPictureId));
  logoPicture->setAutoDeleteObject(true);
  KLVWindow::centerWindow(this);
  // A quarter of the picture's height above the middle of the dialog, centred across it.
  ISize picture = logoPicture->minimumSize();
  IWindow* canvas = client() ? client() : this;
  ISize frame = canvas->size();
  long x = frame.width() / 2 - picture.width() / 2;
  // y grows upward, so adding a quarter of the height raises the picture: on a canvas 400 high
  // with a picture 100 high, y = 200 + 25 - 50 = 175, which puts its middle at 225.
  long y = frame.height() / 2 + picture.height() / 4 - picture.height() / 2;
  logoPicture->moveSizeTo(IRectangle(IPoint(x, y), picture));
  if (asLogo) {
    timer_.startHandling(this, static_cast<unsigned long>(displaySeconds) * 1000);
    timerRunning_ = true;
  }
}

int KLVProductInfo::DisplayTimer::timerExpired(IEvent&) {
  window_->timerFired = 1;
  window_->closeWhenDone();
  return 1;
}

void KLVProductInfo::startUpEnded() {
  startUpHasEnded = 1;
  closeWhenDone();
}

void KLVProductInfo::closeWhenDone() {
  // The timer and startUpEnded() both lead here, in either order; whichever comes last closes the
  // logo, unless a command has closed it sooner.
  if (closing_ || !timerFired || !startUpHasEnded) return;
  closing_ = true;
  if (timerRunning_) timer_.stopHandling(this);
  timerRunning_ = false;
  close();
}

int KLVProductInfo::command(ICommandEvent&) {
  // A command closes the window at once, without waiting for the timer or for start-up; destroy()
  // then stops a timer that still runs.
  if (!closing_) {
    closing_ = true;
    close();
  }
  return 1;
}

void KLVProductInfo::destroy() {
  if (timerRunning_) timer_.stopHandling(this);
  timerRunning_ = false;
  KLVDialog::destroy();
}
