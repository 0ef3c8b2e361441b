// Start-up of the database engine.
#include <atomic>
#include "klvvdb.h"

namespace {
std::atomic<KLVProgram*> program{nullptr};
}

int KLVDbInit(KLVProgram* p) {
  program = p;
  return RC_OK;
}

KLVProgram* KLVDbProgram() { return program; }
