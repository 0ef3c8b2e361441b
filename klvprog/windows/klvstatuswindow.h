// KLVStatusWindow: the small modeless "please wait" window shown while a long
// operation (a command file, an upgrade, adding modules) runs on the caller's
// thread. Every member is inline so that each library showing one carries the
// same behaviour; the caller creates it, may change its text, and deletes it.
// A job that makes records counts them here: the window then says how far the
// job is, and the caller reads the counts for its done message.
#pragma once
#include <chrono>
#include "iapp.h"
#include "ihandler.h"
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
    jobText = textControl->text();
    keepOpen.handleEventsFor(this);
    KLVWindow::centerWindow(this);
    show();
    refresh();
  }

  ~KLVStatusWindow() override { keepOpen.stopHandlingEventsFor(this); }

  // A progress text tells of work done: what is held back of it is finished first.
  void setText(const KLVString& text) {
    KLVPrompt::beforeTelling();
    textControl->setText(text);
    textControl->refresh();
  }

  // How many records the job will make, 0 while that is not known.
  void expectRecords(unsigned long total) { recordsExpected = total; }

  // A record the job made (saved) or could not save (refused). The window's
  // text becomes the job's text and the count (progressText) and is drawn at
  // once; at most every quarter second, so that counting costs the job next
  // to nothing.
  void recordDone(bool saved) {
    ++(saved ? recordsAdded : recordsRefused);
    const auto now = std::chrono::steady_clock::now();
    if (recordsAdded + recordsRefused > 1 && now - shownAt < std::chrono::milliseconds(250)) return;
    shownAt = now;
    setText(progressText());
    IApplication::processMsgsButInput();
  }

  // The job's text and how far it is: "...   1234 of 20000", or "...   1234
  // records" while the number expected is not known (the window's one line
  // has no room for both).
  KLVString progressText() const {
    const unsigned long done = recordsAdded + recordsRefused;
    const KLVString text = jobText + "   " + IString(done);
    if (recordsExpected) return text + " of " + IString(recordsExpected);
    return text + (done == 1 ? " record" : " records");
  }

  KLVLabelText* textControl;   // deleted with the window
  KLVString jobText;           // the text the window was made with
  unsigned long recordsExpected = 0;
  unsigned long recordsAdded = 0;
  unsigned long recordsRefused = 0;

private:
  // The window goes with its job, which draws it while it runs: its close
  // button does nothing.
  class KeepOpen : public ICommandHandler {
  protected:
    int systemCommand(ICommandEvent& event) override { return event.commandId() == ICommandEvent::sysClose; }
  };

  std::chrono::steady_clock::time_point shownAt{};
  KeepOpen keepOpen;
};
