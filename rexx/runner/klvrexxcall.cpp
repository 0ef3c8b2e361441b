// The argument, result and variable conventions of the registered functions.
#include "klvrexxcall.h"

#include <cstring>
#include <unistd.h>
#include "iapp.h"
#include "iexcept.h"
#include "imsgbox.h"
#include "klvbulkwrites.h"
#include "klvprog.h"
#include "klvrexxglobals.h"

RexxGlobals* RexxRun::globals = nullptr;
bool RexxRun::failed = false;
bool RexxRun::stopped = false;

// Regina halts the interpreter of the calling thread; the ids are not read.
void HaltRexxRun() { RexxSetHalt(static_cast<LONG>(getpid()), 0); }

bool RexxRunStopped() {
  // The program is asked to end (a signal): the run ends at this step.
  if (IApplication::endSignalled()) RexxRun::stopped = true;
  return RexxRun::stopped;
}

bool RexxCall::has(ULONG k) const { return k >= 1 && k <= argc && argv && argv[k - 1].strptr != nullptr; }

KLVString RexxCall::arg(ULONG k) const {
  if (!has(k)) return KLVString();
  const RXSTRING& a = argv[k - 1];
  return KLVString(a.strptr, strnlen(a.strptr, a.strlength));
}

bool RexxCall::isNumberText(const KLVString& text) {
  return text.std().find_first_not_of("0123456789.-+") == std::string::npos;
}

long RexxCall::numberValue(const KLVString& text) { return DecimalValue(text); }

KLVString RexxCall::ordinal(ULONG k) {
  static const char* const first[] = {"1st", "2nd", "3rd"};
  return k >= 1 && k <= 3 ? KLVString(first[k - 1]) : KLVString(std::to_string(k) + "th");
}

bool RexxCall::number(ULONG k, long& value) const {
  KLVString text = arg(k);
  if (!isNumberText(text)) {
    KLVMsg::userMsg(KLVString("The ") + ordinal(k) + " argument to " + name + " ('" + text +
                        "') is not a valid number.",
                    KLVStyle::failure, nullptr);
    return false;
  }
  value = numberValue(text);
  return true;
}

void RexxCall::set(const KLVString& text) {
  const size_t n = text.length();
  // The interpreter's own buffer holds 256 bytes; a longer result gets one of
  // its own, which the interpreter frees.
  if (n >= capacity || !result->strptr) {
    auto* buffer = static_cast<char*>(RexxAllocateMemory(n + 1));
    if (!buffer) throw IOutOfMemory("The result of " + std::string(name) + " does not fit in memory.");
    if (allocated) RexxFreeMemory(result->strptr);
    result->strptr = buffer;
    allocated = true;
    capacity = n + 1;
  }
  std::memcpy(result->strptr, text.c_str(), n);
  result->strptr[n] = '\0';
  result->strlength = n;
}

void RexxCall::set(unsigned long value) { set(KLVString(std::to_string(value))); }

APIRET RunRexxFunction(const char* name, const RexxRule& rule, ULONG argc, PRXSTRING argv, PRXSTRING result,
                       APIRET (*body)(RexxCall&, RexxGlobals&)) {
  RexxCall call(name, argc, argv, result);
  if (RexxRunStopped()) {
    HaltRexxRun();
    return REXX_REFUSED;
  }
  // A batch of the run's saves held too long is made safe between two calls.
  KLVBulkWrites::flushIfDue();
  RexxGlobals* globals = RexxRun::globals;
  if (!globals || argc < rule.fewest || (rule.exact && argc != rule.fewest)) return REXX_REFUSED;
  if (rule.limited)
    for (ULONG k = 1; k <= rule.reads && k <= argc; ++k)
      if (call.has(k) && argv[k - 1].strlength >= MAX_REXX_STRING) return REXX_REFUSED;
  try {
    call.set(KLVString());
    return body(call, *globals);
  } catch (const IException&) {
  } catch (const std::exception&) {
  }
  // Nothing may unwind through the interpreter's frames.
  RexxRun::failed = true;
  // The refusal alone ends a file without traps; the halt also ends one whose
  // SYNTAX trap would take the refusal.
  if (RexxRun::stopped) HaltRexxRun();
  return REXX_REFUSED;
}

KLVString GetRexxVariable(const char* name) {
  SHVBLOCK block{};
  block.shvcode = RXSHV_SYFET;
  block.shvname.strptr = const_cast<char*>(name);
  block.shvname.strlength = std::strlen(name);
  // A null value lets the interpreter allocate room for the whole value.
  block.shvvalue.strptr = nullptr;
  block.shvvalue.strlength = 0;
  ULONG rc = RexxVariablePool(&block);
  KLVString value;
  if (block.shvvalue.strptr) {
    if (block.shvret == RXSHV_OK) value = KLVString(block.shvvalue.strptr, block.shvvalue.strlength);
    RexxFreeMemory(block.shvvalue.strptr);
  }
  if (rc == RXSHV_OK && block.shvret == RXSHV_OK) return value;
  int answer = KLVMsg::userMsg(KLVString("The Rexx Variable ") + name + " is not known.  Continue?",
                               KLVStyle::question, nullptr);
  if (answer != IMessageBox::yes) {
    RexxRun::stopped = true;
    throw IInvalidRequest(KLVString("The Rexx Variable ") + name + " is not known.");
  }
  return KLVString();
}

int SetRexxVariable(const char* name, const char* value) {
  SHVBLOCK block{};
  block.shvcode = RXSHV_SYSET;
  block.shvname.strptr = const_cast<char*>(name);
  block.shvname.strlength = std::strlen(name);
  block.shvvalue.strptr = const_cast<char*>(value);
  block.shvvalue.strlength = std::strlen(value);
  ULONG rc = RexxVariablePool(&block);
  if ((rc & ~static_cast<ULONG>(RXSHV_NEWV)) != 0 || (block.shvret & ~RXSHV_NEWV) != 0)
    KLVMsg::userMsg(KLVString("The Rexx variable '") + name + "' can not be set.  It may not be a valid format.",
                    KLVStyle::failure, nullptr);
  return 0;
}
