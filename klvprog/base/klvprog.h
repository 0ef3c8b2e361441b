// Process-wide services of the core library: the program object, user
// messages, the owner of message boxes, assertions and memory. None of them
// throws.
#pragma once
#include <cstdint>
#include "imsgbox.h"
#include "istring.h"
#include "klvdefs.h"
#include "klvstring.h"

class KLVProgram;
class IWindow;

// The program object given to KLVProgInit, or null before start-up.
KLVProgram* KLVGetProgram();
// Set by KLVProgInit.
void KLVSetProgram(KLVProgram* program);

struct KLVMsg {
  static int userMsg(unsigned long stringId, IMessageBox::Style style, IWindow* owner = nullptr);
  static int userMsg(IString text, IMessageBox::Style style, IWindow* owner = nullptr);
  static int userMsg(const KLVString& text, IMessageBox::Style style, IWindow* owner = nullptr) {
    return userMsg(IString(text), style, owner);
  }
  static int userMsg(const KLVString& text, IWindow* owner, IMessageBox::Style style) {
    return userMsg(IString(text), style, owner);
  }
  static int userMsg(const char* text, IMessageBox::Style style, IWindow* owner = nullptr) {
    return userMsg(IString(text), style, owner);
  }
};

// Message-box styles used throughout the system.
namespace KLVStyle {
constexpr IMessageBox::Style failure = IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::moveable;
constexpr IMessageBox::Style notice = IMessageBox::okButton | IMessageBox::informationIcon | IMessageBox::moveable;
constexpr IMessageBox::Style question = IMessageBox::yesNoButton | IMessageBox::queryIcon | IMessageBox::moveable;
constexpr IMessageBox::Style questionCancel =
    IMessageBox::yesNoCancelButton | IMessageBox::queryIcon | IMessageBox::moveable;
}

IWindow* GetCurWindow();

int pmassertFunction(int line, const char* file, const char* expression, const char* message, int canContinue);

// pmassert: a check that may not continue; pmassertContinue: the user may go on.
#define pmassert(expr) \
  ((expr) ? 0 : pmassertFunction(__LINE__, __FILE_NAME__, #expr, nullptr, 0))
#define pmassertContinue(expr) \
  ((expr) ? 0 : pmassertFunction(__LINE__, __FILE_NAME__, #expr, nullptr, 1))

int RamControl(unsigned int options, unsigned int command, void** pointer, unsigned int size);
enum : unsigned int { RAM_ALLOCATE = 1, RAM_FREE = 2, RAM_RESIZE = 3 };
