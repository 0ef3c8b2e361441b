// Library state and start-up of the core library.
#include "klvprog.h"

#include "ireslib.h"
#include "klvfile.h"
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
  // The help window arrives with the help services; until then there is none.
  (void)startHelp;
  program->setUseLockFile(KLVFile::shouldUseLockFile());
  return RC_OK;
}
