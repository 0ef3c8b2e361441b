// The command-file runner: registration, the run, and the cleaning up after it.
#include "klvrexxrun.h"

#include <pthread.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include "iapp.h"
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "iexcept.h"
#include "imsgbox.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvrexxfunctions.h"
#include "klvrexxglobals.h"

#define REXX_ENTRY(Name) {#Name, reinterpret_cast<RexxFunctionHandler*>(Name)}

const RexxFunctionEntry RexxFunctionTable[68] = {
    REXX_ENTRY(SetHeaderLine),
    REXX_ENTRY(MakeOutputLine),
    REXX_ENTRY(SetRexxVariables),
    REXX_ENTRY(SetRexxVariablesFromRec),
    REXX_ENTRY(SetRecFromRexxVariables),
    REXX_ENTRY(GetTypeGivenName),
    REXX_ENTRY(SetDefaultType),
    REXX_ENTRY(SetDefaultDelimiter),
    REXX_ENTRY(SetDefaultQuoteChar),
    REXX_ENTRY(GetRec),
    REXX_ENTRY(AddRec),
    REXX_ENTRY(SaveRec),
    REXX_ENTRY(GetSubRec),
    REXX_ENTRY(GetField),
    REXX_ENTRY(SetField),
    REXX_ENTRY(SetSubRecField),
    REXX_ENTRY(CopyField),
    REXX_ENTRY(SetInputDb),
    REXX_ENTRY(SetOutputDb),
    REXX_ENTRY(GetRecType),
    REXX_ENTRY(SetRecType),
    REXX_ENTRY(MergeFolders),
    REXX_ENTRY(ShiftFolderSubItems),
    REXX_ENTRY(NumRecs),
    REXX_ENTRY(NumSystemRecs),
    REXX_ENTRY(GetDurationFromString),
    REXX_ENTRY(CopyRecData),
    REXX_ENTRY(CopyRecArray),
    REXX_ENTRY(ConvertStringToDefineableComboBox),
    REXX_ENTRY(InitRecMap),
    REXX_ENTRY(AddRecMapping),
    REXX_ENTRY(ConvertRecNumsUsingRecMap),
    REXX_ENTRY(SetSkipListForRecMap),
    REXX_ENTRY(ConvertRecsToNewType),
    REXX_ENTRY(InitRecTypeMap),
    REXX_ENTRY(AddRecTypeMapping),
    REXX_ENTRY(ConvertRecTypesUsingMap),
    REXX_ENTRY(IsRecDeleted),
    REXX_ENTRY(MarkRecDeleted),
    REXX_ENTRY(AddLink),
    REXX_ENTRY(DisplayMessage),
    REXX_ENTRY(DeleteIconFromFolder),
    REXX_ENTRY(ChangeFolderIconFunctionRecNum),
    REXX_ENTRY(SetNewDef),
    REXX_ENTRY(AddFieldDef),
    REXX_ENTRY(SetNewView),
    REXX_ENTRY(AddControlDef),
    REXX_ENTRY(LoadRequiredItems),
    REXX_ENTRY(LoadControlTypes),
    REXX_ENTRY(LoadFieldTypes),
    REXX_ENTRY(LoadSpecialIds),
    REXX_ENTRY(LoadFunctionIds),
    REXX_ENTRY(LoadIconNums),
    REXX_ENTRY(LoadCommands),
    REXX_ENTRY(LoadSearchCommands),
    REXX_ENTRY(LoadOptions),
    REXX_ENTRY(SetAutoLinkAndScaling),
    REXX_ENTRY(CalculateDuration),
    REXX_ENTRY(SetControlFunctionOptions),
    REXX_ENTRY(SetControlPrintCheckBoxOptions),
    REXX_ENTRY(SetControlFontInfo),
    REXX_ENTRY(AddControlColumnInfo),
    REXX_ENTRY(AddFolderIcon),
    REXX_ENTRY(SetFolderIconFunctionOptions),
    REXX_ENTRY(SetNewIndex),
    REXX_ENTRY(AddIndexField),
    REXX_ENTRY(SetNewReport),
    REXX_ENTRY(AddControlValue),
};

namespace {
const char* const defaultEnvironment = "Quorvale";
const char* const outputExit = "QuorvaleOutput";
const char* const initExit = "QuorvaleInit";
std::atomic<bool> running{false};

// Registrations live with the calling thread's interpreter in Regina, so they
// are made, used and removed on that thread. false: one was refused.
bool Register(const RexxFunctionEntry& f) { return RexxRegisterFunctionExe(f.name, f.entry) == RXFUNC_OK; }
bool RegisterFirst() { return Register(RexxFunctionTable[0]); }

bool RegisterTheRest() {
  for (size_t i = 1; i < std::size(RexxFunctionTable); ++i)
    if (RexxFunctionTable[i].entry && !Register(RexxFunctionTable[i])) return false;
  return true;
}

bool DeregisterAll() {
  bool ok = true;
  for (const RexxFunctionEntry& f : RexxFunctionTable)
    if (f.entry && RexxDeregisterFunction(f.name) != RXFUNC_OK) ok = false;
  return ok;
}

// The environment of command statements: a function called as a statement
// ("SetNewDef(...);") hands its empty result over, which is no command. No
// other text is run.
APIRET APIENTRY QuorvaleCommand(PRXSTRING command, PUSHORT flags, PRXSTRING rc) {
  const bool empty = command->strlength == 0 ||
                     std::string_view(command->strptr, command->strlength).find_first_not_of(' ') ==
                         std::string_view::npos;
  if (RexxRunStopped()) HaltRexxRun();
  *flags = empty ? RXSUBCOM_OK : RXSUBCOM_ERROR;
  rc->strptr[0] = empty ? '0' : '1';
  rc->strlength = 1;
  return 0;
}

// The SAY output of a stopped run is dropped (see RexxRun::stopped); any other
// output and every run that goes on are left to the interpreter.
LONG APIENTRY QuorvaleOutput(LONG function, LONG subfunction, PEXIT) {
  if (function != RXSIO || subfunction != RXSIOSAY || !RexxRunStopped()) return RXEXIT_NOT_HANDLED;
  HaltRexxRun();
  return RXEXIT_HANDLED;
}

// A signal that ends the program halts the file at its next clause, also in a
// loop of its own that calls none of our functions. Regina halts only the
// interpreter of the thread that asks, so the handler of the ending signals
// sends haltSignal to the thread that runs the file, whose handler asks there.
// It asks only between the start of the file and its end, while the
// interpreter's state is whole and the request only marks it.
std::atomic<bool> interpreting{false};
std::atomic<bool> threadKnown{false};
pthread_t scriptThread{};

int HaltSignal() {
  static const int s = SIGRTMIN + 7;
  return s;
}

void HaltHere(int) {
  const int saved = errno;
  if (interpreting.load() && pthread_equal(pthread_self(), scriptThread)) RexxSetHalt(getpid(), 0);
  errno = saved;
}

void WakeScript() {
  if (threadKnown.load()) pthread_kill(scriptThread, HaltSignal());
}

// For one run: the file's thread is woken by the ending signals. Afterwards the
// signal is ignored (one sent just before may still arrive) and the library,
// unloaded after the file, is named by no handler.
class HaltOnEndSignals {
public:
  HaltOnEndSignals() {
    scriptThread = pthread_self();
    threadKnown = true;
    struct sigaction sa{};
    sa.sa_handler = HaltHere;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(HaltSignal(), &sa, nullptr);
    IApplication::setEndSignalNotice(WakeScript);
  }
  ~HaltOnEndSignals() {
    IApplication::setEndSignalNotice(nullptr);
    interpreting = false;
    threadKnown = false;
    struct sigaction sa{};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(HaltSignal(), &sa, nullptr);
  }
  HaltOnEndSignals(const HaltOnEndSignals&) = delete;
  HaltOnEndSignals& operator=(const HaltOnEndSignals&) = delete;
};

// The interpreter starts the file: the handlers of the signals that end the
// program are the program's again (the interpreter set its own meanwhile), and
// a signal from now on halts the file; one that came before halts it at once.
// At the file's end it no longer does.
LONG APIENTRY QuorvaleInit(LONG function, LONG, PEXIT) {
  if (function == RXINI) {
    IApplication::restoreEndSignals();
    interpreting = true;
    if (IApplication::endSignalled()) HaltRexxRun();
  } else if (function == RXTER) {
    interpreting = false;
  }
  return RXEXIT_NOT_HANDLED;
}

// Regina's RexxStart refuses the whole list (RX_START_BADP, nothing runs) if it
// names an exit it does not serve: only RXSIO, RXINI, RXTER, RXCMD, RXFNC and
// RXENV; there is no RXHLT or RXTRC (so a halt is asked for, see WakeScript).
bool RegisterOutputExit() {
  RexxDeregisterExit(outputExit, nullptr);
  return RexxRegisterExitExe(outputExit, QuorvaleOutput, nullptr) == RXEXIT_OK;
}

bool RegisterInitExit() {
  RexxDeregisterExit(initExit, nullptr);
  return RexxRegisterExitExe(initExit, QuorvaleInit, nullptr) == RXEXIT_OK;
}

// The state of a run is gone; the exit and the functions are removed. true when
// every function was.
bool DeregisterRun() {
  RexxRun::globals = nullptr;
  RexxRun::stopped = false;
  RexxDeregisterExit(outputExit, nullptr);
  RexxDeregisterExit(initExit, nullptr);
  return DeregisterAll();
}

// Regina sets handlers of its own for SIGINT, SIGTERM and SIGHUP when a thread's
// interpreter starts and leaves them set: the program would then no longer end
// when asked to, and would jump into unmapped code once the interpreter's
// library is unloaded. Between runs they are the program's.
class ProgramSignals {
public:
  ProgramSignals() {
    for (size_t i = 0; i < std::size(kept); ++i) sigaction(kept[i], nullptr, &saved[i]);
  }
  ~ProgramSignals() {
    for (size_t i = 0; i < std::size(kept); ++i) sigaction(kept[i], &saved[i], nullptr);
  }
  ProgramSignals(const ProgramSignals&) = delete;
  ProgramSignals& operator=(const ProgramSignals&) = delete;

private:
  static constexpr int kept[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved[std::size(kept)]{};
};

void Fail(const char* text, IWindow* owner) { KLVMsg::userMsg(text, KLVStyle::failure, owner); }

// Ends the run's state; true when every registration was removed.
bool EndRun(const char* environment) {
  RexxDeregisterSubcom(environment, nullptr);
  bool removed = DeregisterRun();
  // The thread's interpreter goes with the run, so nothing of it outlives the
  // library, which KLVOOX01 unloads after each file.
  ReginaCleanup();
  return removed;
}

int RunFile(KLVModule* module, KLVStatusWindow* statusWindow, IWindow* owner, const KLVString& fileName,
            const KLVString& firstArg, int NumArgs, KLVString** args, KLVSearch* search) {
  KLVProgram* program = module ? module->program : nullptr;
  if (!ScriptCheck(NumArgs >= 0 && NumArgs < 10, __LINE__, "KLVREXX", "NumArgs < 10")) return RC_FAILED;
  for (int i = 0; i < NumArgs; ++i)
    if (!ScriptCheck(args && args[i], __LINE__, "KLVREXX", "args[i] != NULL")) return RC_FAILED;

  KLVString title = program ? program->getTitle() : KLVString();
  const std::string environment = title.isEmpty() ? std::string(defaultEnvironment) : title.std();

  // The interpreter, started by the first registration, refuses unknown names
  // as commands: the core library put that option into the environment at load.
  // Only a refusal of the first name asks: the names may be left over from a
  // run that never ended.
  if (!RegisterFirst()) {
    int answer = KLVMsg::userMsg(
        "Unable to register the Rexx functions. They may already be registered.  Select OK to continue without "
        "registering or Cancel to abort.",
        IMessageBox::okCancelButton | IMessageBox::warningIcon | IMessageBox::moveable, owner);
    if (answer != IMessageBox::ok) return RC_ABORTED;
    for (const RexxFunctionEntry& f : RexxFunctionTable)
      if (f.entry) RexxDeregisterFunction(f.name);
    RegisterFirst();
  }
  if (!RegisterTheRest()) {
    ScriptCheck(false, __LINE__, "KLVREXX", "rc == 0");
    EndRun(environment.c_str());
    return RC_FAILED;
  }
  RexxRegisterSubcomExe(environment.c_str(), reinterpret_cast<RexxSubcomHandler*>(QuorvaleCommand), nullptr);
  // The interpreter set its handlers of the ending signals when it started.
  IApplication::restoreEndSignals();
  RXSYSEXIT exits[] = {{const_cast<char*>(outputExit), RXSIO},
                       {const_cast<char*>(initExit), RXINI},
                       {const_cast<char*>(initExit), RXTER},
                       {nullptr, RXENDLST}};
  const bool withExit = RegisterOutputExit() && RegisterInitExit();

  RXSTRING argv[10] = {};
  std::vector<KLVString> texts{firstArg};
  for (int i = 0; i < NumArgs; ++i) texts.push_back(*args[i]);
  for (size_t i = 0; i < texts.size(); ++i) {
    argv[i].strptr = const_cast<char*>(texts[i].c_str());
    argv[i].strlength = texts[i].length();
  }

  int result = RC_OK;
  {
    auto globals = std::make_unique<RexxGlobals>(owner, search);
    globals->module = module;
    globals->program = program;
    globals->status = statusWindow;
    RexxRun::globals = globals.get();
    RexxRun::failed = false;
    RexxRun::stopped = false;
    const KLVString path = RexxCommandPath(fileName);
    short fileResult = 0;
    RXSTRING returned{0, nullptr};
    long rc = 0;
    {
      HaltOnEndSignals halting;
      rc = RexxStart(static_cast<long>(texts.size()), argv, path.c_str(), nullptr, environment.c_str(), RXSUBROUTINE,
                     withExit ? exits : nullptr, &fileResult, &returned);
    }
    if (returned.strptr) RexxFreeMemory(returned.strptr);
    RexxRun::globals = nullptr;
    globals.reset();
    // Ended by a signal: the program closes without a word.
    if ((rc != 0 || RexxRun::failed) && !IApplication::endSignalled()) {
      Fail("An error occurred when processing the command file.", owner);
      result = RC_FAILED;
    }
  }
  if (!EndRun(environment.c_str())) {
    ScriptCheck(false, __LINE__, "KLVREXX", "rc == 0");
    result = RC_FAILED;
  }
  return result;
}
}  // namespace

KLVString RexxCommandPath(const KLVString& fileName) {
  std::string path = fileName.std();
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path[0] != '/') path = (std::filesystem::current_path() / path).string();
  return KLVString(path);
}

int CallRexxFile(KLVModule* module, KLVStatusWindow* statusWindow, IWindow* owner, KLVString fileName,
                 KLVString firstArg, int NumArgs, KLVString** args, KLVSearch* search) {
  // The functions and the run's state are one for the process: a second run,
  // nested in a message box of the first or from another thread, would take
  // the first one's state over.
  if (running.exchange(true)) {
    Fail("A command file is already running.  Wait until it has ended and try again.", owner);
    return RC_FAILED;
  }
  int result = RC_FAILED;
  ProgramSignals signals;
  try {
    result = RunFile(module, statusWindow, owner, fileName, firstArg, NumArgs, args, search);
  } catch (const IException&) {
    DeregisterRun();
    ReginaCleanup();
    KLVMsg::userMsg("A program exception occurred.  This function will be canceled.", KLVStyle::failure, nullptr);
    result = RC_FAILED;
  }
  running = false;
  return result;
}
