// KLVStatusWindow: the small modeless "please wait" window shown while a long
// operation (a command file, an upgrade, adding modules) runs on the caller's
// thread. Every member is inline so that each library showing one carries the
// same behaviour; the caller creates it, may change its text, and deletes it.
#pragma once
#include "klvframe.h"
#include "controls.h"
#include "klvprompt.h"

class KLVStatusWindow : public KLVFrameWindow {
public:
  // Template windowId (1410) of the user resource library, owned by owner; a
  // non-empty text replaces the template's "Please wait while processing....".
  KLVStatusWindow(IWindow* owner, const KLVString& text, unsigned long windowId = 1410)
      : KLVFrameWindow(IResourceId(windowId), owner), textControl(new KLVLabelText(1411, this, 1)) {
    if (!text.isEmpty()) textControl->setText(text);
    KLVWindow::centerWindow(this);
    show();
    refresh();
  }

  // A progress text tells of work done: what is held back of it is finished first.
  void setText(const KLVString& text) {
    KLVPrompt::beforeTelling();
    textControl->setText(text);
    textControl->refresh();
  }

  KLVLabelText* textControl;   // deleted with the window
};
