// A library for the module tests, loaded by name like the program's plug-ins.
// Only its entries are exported, under their mangled names.
#include "klvmodule.h"

#define KLV_ENTRY(name) extern "C" __attribute__((visibility("default"))) int name(KLVModule*) __asm__(#name "__FP9KLVModule")

KLV_ENTRY(ConvertData);
KLV_ENTRY(EntryOwner);

// 7 when the module is loaded while the entry runs, as callers rely on.
int ConvertData(KLVModule* module) {
  bool loaded = module && module->isLoaded == 1 && module->library != nullptr;
  return loaded ? 7 : 1;
}

// Tells the test whether its owner window reached the entry.
int EntryOwner(KLVModule* module) { return module && module->ownerWindow ? 2 : 3; }
