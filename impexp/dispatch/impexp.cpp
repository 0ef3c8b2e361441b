// Command-file dispatch: a file runs as a REXX script when KLVOOW01 loads, else
// through the built-in equivalent of its name.
#include "impexp.h"

#include <cstring>
#include <functional>
#include <memory>
#include "idll.h"
#include "klvasciifile.h"
#include "klvbuiltinjobs.h"
#include "klvbulkwrites.h"
#include "klvcmdline.h"
#include "klvfile.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvrexxglobals.h"

namespace {
using CallRexxFileFunction = int (*)(KLVModule*, KLVStatusWindow*, IWindow*, KLVString, KLVString, int, KLVString**,
                                     KLVSearch*);
const char* const callRexxFileName =
    "CallRexxFile__FP9KLVModuleP15KLVStatusWindowP7IWindow9KLVStringT4iPP9KLVStringP9KLVSearch";

// Names that only ever run built-in: a file of that name put into a shared data
// directory would otherwise run at every start-up.
const char* const builtInOnlyNames[] = {"ADDMODULE.KLV", "UPV110.KLV"};
// The shipped command files, found in the program's own folder only.
const char* const shippedNames[] = {"RXASCIN.CMD", "RXASCOUT.CMD", "RXGMIN.CMD", "RXACTIN.CMD"};

template <size_t N>
bool IsOneOf(const KLVString& name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// The arguments of a run; one the list does not hold is empty.
struct RunArgs {
  RexxGlobals* globals;
  KLVStatusWindow* status;
  IWindow* owner;
  KLVString firstArg;
  int numArgs;
  KLVString** args;
  KLVString arg(int i) const { return i < numArgs && args && args[i] ? *args[i] : KLVString(); }
  int number(int i) const { return static_cast<int>(DecimalValue(arg(i))); }
};

// Runs the file through KLVOOW01: false when the library cannot be loaded.
bool RunAsRexx(KLVProgram* program, IWindow* owner, const KLVString& path, KLVStatusWindow* status,
               const KLVString& firstArg, int NumArgs, KLVString** args, KLVSearch* search, int& result) {
  KLVModule rexx(program, owner, "KLVOOW01");
  if (rexx.load() != RC_OK) return false;
  auto FPtr = KLVModule::as<CallRexxFileFunction>(rexx.entry(callRexxFileName));
  if (ScriptCheck(FPtr != NULL, __LINE__, "IMPEXP", "FPtr != NULL"))
    result = FPtr(&rexx, status, owner, path, firstArg, NumArgs, args, search);
  else
    result = RC_LIBRARY_NOT_LOADED;
  rexx.unload();
  return true;
}

struct BuiltIn {
  const char* name;
  std::function<int(const RunArgs&)> run;
};

const BuiltIn builtIns[] = {
    {"RXASCIN.CMD",
     [](const RunArgs& a) {
       return ImportAsciiFile(a.globals, a.status, a.firstArg, a.arg(0), a.arg(1), static_cast<unsigned long>(a.number(2)));
     }},
    {"RXASCOUT.CMD",
     [](const RunArgs& a) {
       return ExportAsciiFile(a.globals, a.status, a.firstArg, a.arg(0), a.arg(1), a.arg(2) == "QuoteFields",
                              a.arg(3) == "AddHeaderLine");
     }},
    {"RXGMIN.CMD", [](const RunArgs& a) { return ImportGoldMineFile(a.globals, a.firstArg); }},
    {"RXACTIN.CMD", [](const RunArgs& a) { return ImportActFiles(a.globals, a.firstArg, a.arg(0)); }},
    // The module addition and the upgrade show no record numbers.
    {"ADDMODULE.KLV",
     [](const RunArgs& a) {
       a.globals->status = nullptr;
       return AddBuiltInModules(a.globals, a.number(0), a.number(1));
     }},
    {"UPV110.KLV",
     [](const RunArgs& a) {
       a.globals->status = nullptr;
       return UpgradeDataToV110(a.globals, a.firstArg, a.status, a.number(0));
     }},
};

// A command file's saves are made in batches for its run (KLVBulkWrites); the
// run's result is a failure when the last batch could not be made safe.
class BulkRun {
public:
  int ended(int result) {
    const int rc = writes_.flush();
    return result == RC_OK && rc != RC_OK ? rc : result;
  }

private:
  KLVBulkWrites writes_;
};

int RunCommandFileByName(KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file,
                         KLVString firstArg, int NumArgs, KLVString** args, KLVSearch* search);

int FileNameOperation(KLVString& name, unsigned int operation, const char* extension) {
  char buffer[256] = {};
  if (name.length() >= sizeof buffer) return RC_FAILED;
  std::memcpy(buffer, name.c_str(), name.length());
  if (int rc = FormatFileName(0, operation, buffer, nullptr, extension)) return rc;
  name = buffer;
  return RC_OK;
}
}  // namespace

int AddDefaultFileExtension(KLVString& name, const char* extension) {
  return FileNameOperation(name, FILENAME_ADD_EXTENSION, extension);
}

int ReplaceFileExtension(KLVString& name, const char* extension) {
  return FileNameOperation(name, FILENAME_REPLACE_EXTENSION, extension);
}

KLVString ShippedCommandFolder() { return IDynamicLinkLibrary::libraryDirectory() + "/../cmd"; }

// The strings and dialogs of this library live in the user resource library
// with the program's own, so nothing needs switching while an entry runs.
int ProcessKLVRexxFile(KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file,
                       KLVString firstArg, int NumArgs, KLVString** args, KLVSearch* search) {
  BulkRun bulk;
  return bulk.ended(RunCommandFileByName(module, status, owner, file, firstArg, NumArgs, args, search));
}

namespace {
int RunCommandFileByName(KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file,
                         KLVString firstArg, int NumArgs, KLVString** args, KLVSearch* search) {
  KLVString name = file;
  if (IsOneOf(name, builtInOnlyNames))
    return RunBuiltInCommandFile(module, status, owner, name, firstArg, NumArgs, args, search);
  AddDefaultFileExtension(name, ".cmd");
  KLVString path = IsOneOf(name, shippedNames) ? ShippedCommandFolder() + "/" + name : name;
  int result = RC_OK;
  if (KLVFileName(path).doesFileExist() &&
      RunAsRexx(module ? module->program : nullptr, owner, path, status, firstArg, NumArgs, args, search, result))
    return result;
  return RunBuiltInCommandFile(module, status, owner, name, firstArg, NumArgs, args, search);
}
}  // namespace

int RunKLVCommandFile(KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file, KLVString firstArg,
                      int NumArgs, KLVString** args, KLVSearch* search) {
  BulkRun bulk;
  int result = RC_OK;
  if (RunAsRexx(module ? module->program : nullptr, owner, file, status, firstArg, NumArgs, args, search, result))
    return bulk.ended(result);
  return bulk.ended(RunBuiltInCommandFile(module, status, owner, file, firstArg, NumArgs, args, search));
}

int RunBuiltInCommandFile(KLVModule* module, KLVStatusWindow* status, IWindow* owner, KLVString file,
                          KLVString firstArg, int NumArgs, KLVString** args, KLVSearch* search) {
  if (!ScriptCheck(NumArgs < 10, __LINE__, "RXEQUIV", "NumArgs < 10")) return RC_FAILED;
  BulkRun bulk;

  // Each run has a state of its own, handed down to the job: a run nested in
  // another one (a builder inside a script) leaves the outer one's alone.
  auto globals = std::make_unique<RexxGlobals>(owner, search);
  globals->module = module;
  globals->program = module ? module->program : nullptr;
  globals->status = status;
  const RunArgs runArgs{globals.get(), status, owner, firstArg, NumArgs < 0 ? 0 : NumArgs, args};

  int result = RC_FAILED;
  const BuiltIn* match = nullptr;
  // A shipped command file named by its place (as the dialogs name it) runs
  // the built-in of its name when the REXX library is missing.
  const KLVString shippedFolder = ShippedCommandFolder() + "/";
  for (const BuiltIn& b : builtIns)
    if (file == b.name || (IsOneOf(b.name, shippedNames) && file == shippedFolder + b.name)) {
      match = &b;
      break;
    }
  if (match) {
    result = match->run(runArgs);
  } else if (KLVFileName(file).doesFileExist()) {
    KLVMsg::userMsg("IBM's Rexx dll was not found.  To use this option, you must have IBM's Rexx program installed.",
                    KLVStyle::failure, owner);
    result = RC_LIBRARY_NOT_LOADED;
  } else {
    KLVMsg::userMsg(KLVString("The Command File ('") + file + "') was not found.", KLVStyle::failure, owner);
    result = RC_FAILED;
  }

  globals.reset();
  return bulk.ended(result);
}
