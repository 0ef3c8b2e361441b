// KLVOOW01: runs a REXX command file on the item database through Regina,
// with the library's functions registered for the length of the run.
#pragma once
#include "klvrexxcall.h"
#include "klvstring.h"

class IWindow;
class KLVModule;
class KLVSearch;
class KLVStatusWindow;

// Export 1: runs the command file with firstArg and the NumArgs (0 to 9)
// further arguments args[0 .. NumArgs - 1] on the caller's thread: 0, 10012
// when the file failed (after a message), 10015 when the registration was
// refused and the user cancelled.
extern "C" __attribute__((visibility("default"))) int CallRexxFile(KLVModule* module, KLVStatusWindow* statusWindow,
                                                                  IWindow* owner, KLVString fileName,
                                                                  KLVString firstArg, int NumArgs, KLVString** args,
                                                                  KLVSearch* search)
    __asm__("CallRexxFile__FP9KLVModuleP15KLVStatusWindowP7IWindow9KLVStringT4iPP9KLVStringP9KLVSearch");

// The registered functions in registration order; a name whose function this
// library does not hold has no entry and is not registered.
struct RexxFunctionEntry {
  const char* name;
  RexxFunctionHandler* entry;
};
extern const RexxFunctionEntry RexxFunctionTable[68];

// The file the interpreter is given: Regina looks for a bare name on its macro
// path and PATH only, so a relative name is made absolute in the data directory
// (the current one), with "\" read as "/".
KLVString RexxCommandPath(const KLVString& fileName);
