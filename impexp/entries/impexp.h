// KLVOOX01, definition scripting and import/export: every command file runs
// here, as a REXX script when the REXX library KLVOOW01 can run it, else
// through the built-in equivalent of the well-known command names.
#pragma once
#include "klvstring.h"

class IWindow;
class KLVModule;
class KLVSearch;
class KLVStatusWindow;

// Export 1: runs the command file (".cmd" added to a name without extension)
// with firstArg and the NumArgs further arguments args[0 .. NumArgs - 1]; the
// script's or the built-in equivalent's result.
extern "C" __attribute__((visibility("default"))) int ProcessKLVRexxFile(
    KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file, KLVString firstArg, int NumArgs,
    KLVString** args, KLVSearch* search)
    __asm__("ProcessKLVRexxFile__FP9KLVModuleP15KLVStatusWindowP7IWindow9KLVStringT4iPP9KLVStringP9KLVSearch");

// Runs a command file whose name the caller has completed and found, for the
// module the library was entered with.
int RunKLVCommandFile(KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file, KLVString firstArg,
                      int NumArgs, KLVString** args, KLVSearch* search);
// The built-in equivalents by exact (case-sensitive) name, in a fresh run state
// of the module.
int RunBuiltInCommandFile(KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file,
                          KLVString firstArg, int NumArgs, KLVString** args, KLVSearch* search);

// File-name operations on name in place: 0, or the operation's error with the
// name unchanged.
int AddDefaultFileExtension(KLVString& name, const char* extension);
int ReplaceFileExtension(KLVString& name, const char* extension);

// The program's own read-only folder of the shipped command files.
KLVString ShippedCommandFolder();
