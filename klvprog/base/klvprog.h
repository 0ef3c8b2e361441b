// Process-wide services of the core library: the program object, user
// messages, assertions and memory. None of them throws.
#pragma once
#include <cstdint>
#include "istring.h"
#include "klvdefs.h"
#include "klvprompt.h"
#include "klvstring.h"

class KLVProgram;
class IWindow;

// The program object given to KLVProgInit, or null before start-up.
KLVProgram* KLVGetProgram();
// Set by KLVProgInit.
void KLVSetProgram(KLVProgram* program);

struct KLVMsg {
  static int userMsg(unsigned long stringId, KLVPromptStyle style, IWindow* owner = nullptr);
  static int userMsg(IString text, KLVPromptStyle style, IWindow* owner = nullptr);
  static int userMsg(const KLVString& text, KLVPromptStyle style, IWindow* owner = nullptr) {
    return userMsg(IString(text), style, owner);
  }
  static int userMsg(const KLVString& text, IWindow* owner, KLVPromptStyle style) {
    return userMsg(IString(text), style, owner);
  }
  static int userMsg(const char* text, KLVPromptStyle style, IWindow* owner = nullptr) {
    return userMsg(IString(text), style, owner);
  }
};

// Prompt styles used throughout the system.
namespace KLVStyle {
constexpr KLVPromptStyle failure = KLVPrompt::okButton | KLVPrompt::errorIcon | KLVPrompt::moveable;
constexpr KLVPromptStyle notice = KLVPrompt::okButton | KLVPrompt::informationIcon | KLVPrompt::moveable;
constexpr KLVPromptStyle question = KLVPrompt::yesNoButton | KLVPrompt::queryIcon | KLVPrompt::moveable;
constexpr KLVPromptStyle questionCancel = KLVPrompt::yesNoCancelButton | KLVPrompt::queryIcon | KLVPrompt::moveable;
}

int pmassertFunction(int line, const char* file, const char* expression, const char* message, int canContinue);

// pmassert: a check that may not continue; pmassertContinue: the user may go on.
#define pmassert(expr) \
  ((expr) ? 0 : pmassertFunction(__LINE__, __FILE_NAME__, #expr, nullptr, 0))
#define pmassertContinue(expr) \
  ((expr) ? 0 : pmassertFunction(__LINE__, __FILE_NAME__, #expr, nullptr, 1))

int RamControl(unsigned int options, unsigned int command, void** pointer, unsigned int size);
enum : unsigned int { RAM_ALLOCATE = 1, RAM_FREE = 2, RAM_RESIZE = 3 };
