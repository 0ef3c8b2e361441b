// What every registered REXX function shares: the state of the one run in
// progress, the reading of its arguments, the writing of its result, and the
// variables of the running command file.
#pragma once
#define INCL_RXARI
#define INCL_RXFUNC
#define INCL_RXSHV
#define INCL_RXSUBCOM
#define INCL_RXSYSEXIT
#include <rexxsaa.h>
#include "klvstring.h"

class RexxGlobals;

// The run in progress; every member is null between runs. Its module, program
// and status window travel in the run state.
struct RexxRun {
  static RexxGlobals* globals;
  // Set when a function met an exception or the user stopped at a variable
  // question: the run fails even when the script traps the error.
  static bool failed;
  // Set when the user stopped at a variable question: the file ends there.
  // Regina has no end that a script cannot trap, so the interpreter is halted
  // and, until the run is over, every call of our functions, every SAY and
  // every command is refused and halts it again: a SYNTAX, ERROR or FAILURE
  // trap is halted before its first clause, and a HALT trap (taken once) can
  // neither change records nor show a message nor SAY anything; only plain
  // REXX of its own (assignments, stream output) runs up to its first such call.
  static bool stopped;
};

// Raises HALT in the calling thread's interpreter at its next clause.
void HaltRexxRun();
// Whether the run is to end: stopped, or the program asked to end by a signal
// (which stops it from then on).
bool RexxRunStopped();

// A refused call: REXX error 40 ("Incorrect call to routine") ends the script.
constexpr APIRET REXX_REFUSED = 40;
// Arguments the limited functions read must be shorter than this.
constexpr size_t MAX_REXX_STRING = 4096;

class RexxCall {
public:
  RexxCall(const char* name, ULONG argc, PRXSTRING argv, PRXSTRING result)
      : name(name), argc(argc), argv(argv), result(result), capacity(result ? result->strlength : 0) {}

  // Argument k (from 1) is present when given and not omitted ("f(1,,3)").
  bool has(ULONG k) const;
  // Its text up to the first zero byte; empty when absent.
  KLVString arg(ULONG k) const;
  // Argument k as a number: the empty text and texts of "0123456789.-+" give
  // their leading integer; anything else shows the invalid-number message and
  // gives false (the caller then returns with an empty result).
  bool number(ULONG k, long& value) const;
  static bool isNumberText(const KLVString& text);
  static long numberValue(const KLVString& text);
  static KLVString ordinal(ULONG k);

  void set(const KLVString& text);
  void set(unsigned long value);

  const char* name;
  ULONG argc;
  PRXSTRING argv;
  PRXSTRING result;

private:
  size_t capacity;         // of the interpreter's own result buffer
  bool allocated = false;  // the result buffer is one of ours
};

// How one registered function takes its arguments.
struct RexxRule {
  ULONG fewest;    // fewer arguments are refused
  bool exact;      // only exactly `fewest` arguments are accepted
  ULONG reads;     // the arguments the function reads ...
  bool limited;    // ... must be shorter than MAX_REXX_STRING
};

// Runs body for a registered function: the checks of rule first, an empty
// result, and no exception leaving for the interpreter (one marks the run
// failed and refuses the call). body gives 0 or REXX_REFUSED.
APIRET RunRexxFunction(const char* name, const RexxRule& rule, ULONG argc, PRXSTRING argv, PRXSTRING result,
                       APIRET (*body)(RexxCall&, RexxGlobals&));

// The value of the running script's variable (symbolic name: a compound's tail
// is resolved). One that is not set asks whether to go on: Yes gives the empty
// text, No stops the run (RexxRun::stopped) and throws.
KLVString GetRexxVariable(const char* name);
// Sets the variable; a name the interpreter refuses is reported and passed over.
int SetRexxVariable(const char* name, const char* value);

#define REXX_FUNCTION(Name) APIRET APIENTRY Name(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result)
