// The Help menu's commands and its entries that are not help panels.
#include "ihelp.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvwinsvc.h"

// Sends a Help menu command to the help window, the tutorial message or the product information,
// and answers 1 when the id was one of its own and 0 otherwise. Without a program object the
// tutorial message has no owner window and the other two do nothing.
void HelpTutorial() {
  KLVProgram* program = KLVGetProgram();
  KLVMsg::userMsg("No tutorial is currently available.", KLVStyle::failure, program ? program->getMainWindow() : nullptr);
}

void HelpProductInfo() {
  if (KLVProgram* program = KLVGetProgram()) program->showProductInfo(0);
}

namespace {
enum : unsigned long {
  cmdUsingHelp = 1301, cmdGeneralHelp = 1302, cmdKeysHelp = 1303, cmdHelpIndex = 1304, cmdTutorial = 1305,
  cmdProductInfo = 1306, cmdHelpContents = 1307, cmdToolBarHelp = 1404
};
}

int HelpMenuCommand(unsigned long id, const std::function<void()>& generalHelp) {
  switch (id) {
    case cmdGeneralHelp:
    case cmdToolBarHelp:
      // The caller's own general help comes first for both ids. Without it they fall through and
      // end in the last arm of the conditional, the general panel.
      if (generalHelp) {
        generalHelp();
        return 1;
      }
      [[fallthrough]];
    case cmdUsingHelp:
    case cmdKeysHelp:
    case cmdHelpIndex:
    case cmdHelpContents: {
      KLVProgram* program = KLVGetProgram();
      if (IHelpWindow* help = program ? program->getHelpWindow() : nullptr)
        help->showHelp(id == cmdUsingHelp      ? IHelpWindow::usingHelp
                       : id == cmdKeysHelp     ? IHelpWindow::keys
                       : id == cmdHelpIndex    ? IHelpWindow::index
                       : id == cmdHelpContents ? IHelpWindow::contents
                                               : IHelpWindow::general);
      // The command counts as handled even when there is no help window to show.
      return 1;
    }
    case cmdTutorial:
      HelpTutorial();
      return 1;
    case cmdProductInfo:
      HelpProductInfo();
      return 1;
    default:
      return 0;
  }
}
