// Running function options: the functions a folder icon reaches without the
// item windows. Other functions report themselves unknown until their windows
// exist.
#include "folder.h"
#include "function.h"
#include "iexcept.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {
IWindow* OwnerOf(KLVControl* control) {
  IWindow* window = control ? control->controlWindow() : nullptr;
  return window ? window->frameWindow() : nullptr;
}
}  // namespace

// The result is 0 on each path, so it tells the caller nothing about success. A case either
// returns once its work is started or breaks out to the unknown-function message below the switch.
int KLVFunctionOptions::executeFunction(KLVRecView*, KLVControl* control, AFolderIcon* icon) {
  try {
    switch (functionId.value) {
      case viewItemFunction:
        if (icon) {
          auto* container = dynamic_cast<AFolderContainer*>(control);
          if (itemType.value == static_cast<int32_t>(FOLDER_ITEM_TYPE))
            icon->showFolder(container, 0, nullptr);
          else
            icon->showItem(container);
          return 0;
        }
        // Without an icon there is nothing to open, so this choice ends in the unknown-function
        // message too.
        break;
      case internalCommandFunction: {
        KLVProgram* program = KLVGetProgram();
        // The command is posted, not sent, so the main window handles it later from its queue.
        // With no program or main window, nothing is posted and no message appears.
        if (IWindow* mainWindow = program ? program->getMainWindow() : nullptr)
          mainWindow->postEvent(IEvent::command, static_cast<unsigned long>(command.value), 0);
        return 0;
      }
      default:
        break;
    }
    KLVMsg::userMsg("Unknown function", KLVStyle::failure, OwnerOf(control));
  } catch (const IException&) {
    KLVMsg::userMsg("A program exception occurred.  This function will be canceled.", KLVStyle::failure,
                    IWindow::desktopWindow());
  }
  return 0;
}
