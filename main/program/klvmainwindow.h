// AMainWindow: the folder window of the main folder, the only window with the
// program's menu bar. It carries the program's menu commands, refuses them
// until the start-up thread has shown the main folder, and owns the orderly
// shut-down. AMainFrame: the invisible frame that owns it and the messages.
#pragma once
#include <atomic>
#include "folder.h"
#include "iframe.h"
#include "klvbackground.h"
#include "klvjumplist.h"

class IMenuBar;
class KLVProductInfo;

class AMainFrame : public IFrameWindow {
public:
  AMainFrame();
};

// Hides the program's other frame windows (show 0) or shows again those it hid
// (show 1); the main window and the owner frame are left alone.
void MinMaxAllFrames(int show);

class AMainWindow : public AFolderWindow {
public:
  AMainWindow(AMainFrame* ownerFrame, AFolderIcon* mainFolderIcon);
  ~AMainWindow() override;

  // The start-up thread's routine (startup/klvstartup.cpp): 0. The thread
  // gives back its lock-file slot as it ends.
  int startUp();
  // Starts the start-up thread.
  void startStartUpThread();
  // Waits (dispatching messages) until the start-up thread has ended.
  void waitForStartUp();

  void setLogo(KLVProductInfo* logo);
  KLVProductInfo* logo() const { return logo_; }
  // Stops the work, saves the main folder and the options, closes both frames
  // and ends the message loop.
  void shutDown();
  // The start-up failed: the logo ends, both frames close, the loop ends.
  void failStartUp();

  int argc = 0;
  char** argv = nullptr;
  AMainFrame* ownerFrame;
  std::atomic<int> starting{1};
  std::atomic<int> startUpFailed{0};
  IMenuBar* menu = nullptr;   // deleted with the window
  // The status line under the icons: the text of the menu item under the pointer.
  class IStaticText* infoArea = nullptr;   // goes with the window
  KLVJumpListHandler jumpList;

protected:
  int command(ICommandEvent& event) override;
  int systemCommand(ICommandEvent& event) override;

private:
  // Minimising the main window hides the other frames; maximising or
  // restoring shows them again. The main window itself is left to the platform.
  class AMinMaxHandler : public KLVMinMaxHandler {
  public:
    int minimize(IEvent&) override;
    int maximize(IEvent&) override;
    int restore(IEvent&) override;
  };
  // Clears the logo pointer when the logo window goes.
  class ALogoDestroyHandler : public KLVDestroyHandler {
  public:
    explicit ALogoDestroyHandler(AMainWindow* window) : window_(window) {}
    void destroy() override;
  private:
    AMainWindow* window_;
  };
  // Closes the owner frame and this window and ends the message loop.
  void closeFrames();
  // The commands of a program part that this version does not have yet.
  void notAvailable();
  // The records of the definition in a browse window, newest first.
  void browseInMaintenanceMode(KLVItemDef* def);
  // Binds a design or report library and calls its entry with the command.
  void callDesigner(const char* library, const char* entryName, bool withViews);

  KLVProductInfo* logo_ = nullptr;
  ALogoDestroyHandler logoHandler_{this};
  KLVBackgroundThread startUpThread_;
  AMinMaxHandler minMax_;
  bool shutDown_ = false;
};
