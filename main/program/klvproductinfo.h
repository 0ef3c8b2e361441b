// KLVProductInfo: the "Product Information" dialog, shown as the start-up logo
// (it stays up at least four seconds and until start-up has ended) or as the
// ordinary window of the Help menu. It deletes itself when it closes.
#pragma once
#include <atomic>
#include "klvframe.h"

class IBitmapControl;

class KLVProductInfo : public KLVDialog {
public:
  KLVProductInfo(IWindow* owner, int asLogo);

  // Start-up has ended (main thread): the logo closes now when its timer has
  // fired, else at the timer's next expiry.
  void startUpEnded();

  IBitmapControl* logoPicture = nullptr;   // deleted with the window
  int displaySeconds = 4;
  std::atomic<int> startUpHasEnded{0};
  std::atomic<int> timerFired{0};

protected:
  int command(ICommandEvent& event) override;
  int save(unsigned int) override { return 0; }
  void destroy() override;

private:
  class DisplayTimer : public KLVTimerHandler {
  public:
    explicit DisplayTimer(KLVProductInfo* window) : window_(window) {}
    int timerExpired(IEvent& event) override;
  private:
    KLVProductInfo* window_;
  };
  // Closes the window once both events happened (main thread).
  void closeWhenDone();

  DisplayTimer timer_{this};
  bool timerRunning_ = false;
  bool closing_ = false;
};
