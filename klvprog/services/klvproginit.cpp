// Start-up of the core library.
#include "klvproginit.h"

#include "ireslib.h"
#include "klvfile.h"
#include "klvhelp.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {
constexpr unsigned long titleStringId = 1051;
}

int KLVProgInit(KLVProgram* program, int startHelp) {
  KLVSetProgram(program);
  if (!program) return RC_OK;
  program->setTitle(IResourceLibrary::user().loadString(titleStringId));
  if (startHelp) {
    // A missing help file leaves the window without a library; the program runs on.
    IHelpWindow* help = nullptr;
    InitHelp(help);
    program->setHelpWindow(help);
  }
  program->setUseLockFile(KLVFile::shouldUseLockFile());
  return RC_OK;
}
