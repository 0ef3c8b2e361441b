// Start of the program's online help.
#include "klvhelp.h"

#include "iexcept.h"
#include "ihelp.h"
#include "klvdefs.h"
#include "klvcmdline.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {
// Room for a program path of 255 bytes with its new extension.
constexpr size_t nameBufferSize = 512;
}

int InitHelp(IHelpWindow*& helpWindow) {
  helpWindow = nullptr;
  KLVProgram* program = KLVGetProgram();
  IHelpWindow* window = nullptr;
  try {
    window = new IHelpWindow(IResourceId(KLV_HELP_TABLE_ID), program ? program->getOwnerWindow() : nullptr);
    window->setAutoDeleteObject(true);
    helpWindow = window;

    char name[nameBufferSize] = {};
    // The buffer starts zeroed and the copy leaves its last byte alone, so the path is ended
    // whatever its length.
    if (program) program->getProgramPath().std().copy(name, nameBufferSize - 1);
    // With a null out, both calls work on name in place: the first changes the extension, the
    // second puts the path found over a bare name.
    FormatFileName(0, FILENAME_REPLACE_EXTENSION, name, nullptr, ".HLP");
    if (FormatFileName(0, FILENAME_SEARCH_PATH, name, nullptr, "PATH") == RC_OPEN_FAILED) {
      KLVMsg::userMsg("Unable to find Help File.", KLVStyle::failure, program ? program->getMainWindow() : nullptr);
      // The window stays in helpWindow here, unlike in the failure below.
      return RC_OPEN_FAILED;
    }
    window->addLibraries(IString("\"") + name + "\"");
    window->setTitle(IString("Help for ") + (program ? program->getTitle().std() : std::string()));
  } catch (const IException&) {
    delete window;
    // helpWindow may already hold the window just deleted, so it must be cleared. The result is
    // still RC_OK, so a caller has to test the pointer.
    helpWindow = nullptr;
    KLVMsg::userMsg(
        "Unable to initialize help.  The file 'quorvale.hlp' can not be found.  Online help will not be available.",
        KLVStyle::failure, IWindow::desktopWindow());
  }
  return RC_OK;
}
