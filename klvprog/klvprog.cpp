// Library state of the core library.
#include "klvprog.h"

namespace {
KLVProgram* programPtr = nullptr;
}

KLVProgram* KLVGetProgram() { return programPtr; }
