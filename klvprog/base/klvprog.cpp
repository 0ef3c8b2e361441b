// Library state of the core library.
#include "klvprog.h"

namespace {
// Written once on the main thread before other threads start; only read afterwards.
KLVProgram* programPtr = nullptr;
}

KLVProgram* KLVGetProgram() { return programPtr; }

void KLVSetProgram(KLVProgram* program) { programPtr = program; }
