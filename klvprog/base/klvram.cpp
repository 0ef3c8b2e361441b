// The memory service. Blocks come from the process heap, so any library may free a
// block that another one allocated.
#include <cstdlib>
#include "klvprog.h"

namespace {
constexpr unsigned long outOfMemoryStringId = 1105;

int outOfMemory() {
  KLVMsg::userMsg(outOfMemoryStringId, KLVStyle::failure, nullptr);
  return RC_NO_MEMORY;
}
}

int RamControl(unsigned int /*options*/, unsigned int command, void** pointer, unsigned int size) {
  switch (command) {
    case RAM_ALLOCATE:
      *pointer = std::calloc(size, 1);
      if (!*pointer) return outOfMemory();
      return RC_OK;
    case RAM_FREE:
      if (!*pointer) return RC_FREE_NULL;
      std::free(*pointer);
      *pointer = nullptr;
      return RC_OK;
    case RAM_RESIZE: {
      if (!*pointer) return RamControl(0, RAM_ALLOCATE, pointer, size);
      // realloc to 0 bytes may free the block and answer null; keep a 1-byte block instead.
      void* grown = std::realloc(*pointer, size ? size : 1);
      // A failed resize keeps the old block: the caller still owns it and may free it.
      if (!grown) return outOfMemory();
      *pointer = grown;
      return RC_OK;
    }
    default:
      return RC_OK;
  }
}
