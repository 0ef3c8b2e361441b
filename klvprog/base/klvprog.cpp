// Library state and start-up of the core library.
#include "klvprog.h"

#include "ireslib.h"
#include "klvfile.h"
#include "klvhelp.h"
#include "klvprogram.h"

namespace {
// Written once on the main thread before other threads start; only read afterwards.
KLVProgram* programPtr = nullptr;
constexpr unsigned long titleStringId = 1051;
}

KLVProgram* KLVGetProgram() { return programPtr; }

int KLVProgInit(KLVProgram* program, int startHelp) {
  programPtr = program;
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
