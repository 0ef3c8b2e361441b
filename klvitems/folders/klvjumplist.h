// The jump list and the start-up folder: two built-in folders whose icons are
// actions. The Jump menu lists the jump list's icons, the Window menu the
// program's open windows. Actions always run on the main window's thread: each
// is posted to it as a copy of its options (message 4097, code 5551).
#pragma once
#include "ihandler.h"
#include "klvstring.h"

class IMenu;
class IFrameWindow;

class KLVJumpListHandler : public ICommandHandler, public IMenuHandler {
public:
  // Serves the window whose menu bar carries the submenus 5600 and 5700.
  void startHandling(IFrameWindow* window, IMenu* menuBar);
  void stopHandling(IFrameWindow* window);

protected:
  int command(ICommandEvent& event) override;
  bool menuShowing(unsigned long submenuId) override;

private:
  IMenu* menuBar_ = nullptr;   // not owned
};

// Runs the jump-list icon of that text (any case; quotes around it are
// dropped), or brings its open window forward. 0; 10005 for an empty name;
// 10004 when no icon has it.
int ExecuteJumpListAction(KLVString name);
// Posts every icon of the start-up folder to the main window, in order. 0.
int ExecuteStartupFolderActions();
