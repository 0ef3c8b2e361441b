// KLVPrompt: how the engine and the file layer tell the user something or ask
// a question without knowing who answers. The window floor installs the message
// boxes when the library loads; a test may put its own prompter in their place.
#pragma once
#include <concepts>
#include "istring.h"

class IWindow;

// Buttons, icon, default button and frame of a prompt, combined with |. The bits
// are the message boxes' own, so a style or an answer means the same on both sides.
class KLVPromptStyle {
public:
  constexpr KLVPromptStyle() = default;
  constexpr explicit KLVPromptStyle(unsigned long bits) : bits_(bits) {}
  // A window layer's style of the same bits, as the upper floors write theirs.
  template <class S>
    requires requires(const S& s) {
      { s.asUnsignedLong() } -> std::convertible_to<unsigned long>;
    }
  constexpr KLVPromptStyle(const S& style) : bits_(style.asUnsignedLong()) {}
  constexpr unsigned long asUnsignedLong() const { return bits_; }
  friend constexpr KLVPromptStyle operator|(KLVPromptStyle a, KLVPromptStyle b) {
    return KLVPromptStyle(a.bits_ | b.bits_);
  }
  friend constexpr bool operator==(KLVPromptStyle a, KLVPromptStyle b) { return a.bits_ == b.bits_; }

private:
  unsigned long bits_ = 0;
};

// The asker: a notice is a prompt with one button, a question returns the answer.
class KLVPrompter {
public:
  virtual ~KLVPrompter() = default;
  // Shows text over owner (null: the window the user works in); the button pressed.
  virtual int ask(const IString& text, KLVPromptStyle style, IWindow* owner) = 0;
  // An answer or a fault leaves the program unable to go on: the program's layer
  // ends it. A prompter that returns hands the caller back its failure.
  virtual void endProgram(int exitCode) = 0;
  // The program is busy: the wait pointer, and the pointer it replaces.
  virtual unsigned long showWait() { return 0; }
  // Busy no more: back to the pointer showWait replaced.
  virtual void endWait(unsigned long saved) { (void)saved; }
};

namespace KLVPrompt {
// The answers.
enum Answer { unknown = 0, ok = 1, cancel = 2, abort = 3, retry = 4, ignore = 5, yes = 6, no = 7, enter = 9 };

// Buttons (one of them).
constexpr KLVPromptStyle okButton{0x0000};
constexpr KLVPromptStyle okCancelButton{0x0001};
constexpr KLVPromptStyle retryCancelButton{0x0002};
constexpr KLVPromptStyle abortRetryIgnoreButton{0x0003};
constexpr KLVPromptStyle yesNoButton{0x0004};
constexpr KLVPromptStyle yesNoCancelButton{0x0005};
// Icons (one of them).
constexpr KLVPromptStyle noIcon{0x0000};
constexpr KLVPromptStyle queryIcon{0x0010};
constexpr KLVPromptStyle warningIcon{0x0020};
constexpr KLVPromptStyle informationIcon{0x0030};
constexpr KLVPromptStyle errorIcon{0x0040};
// Frame.
constexpr KLVPromptStyle moveable{0x4000};

// Puts prompter in place (null: nobody answers) and returns the one it replaces.
KLVPrompter* install(KLVPrompter* prompter);
// Asks the prompter in place; unknown when there is none.
int ask(const IString& text, KLVPromptStyle style, IWindow* owner = nullptr);
// Has the prompter in place end the program; returns when it does not.
void endProgram(int exitCode);
// Called on the thread before every prompt, whoever answers it, and before a
// progress text (beforeTelling): work held back for later is finished before
// the user is told of it or waited for (the engine's batches of saves). Null:
// none. Returns the one it replaces.
using BeforeTelling = void (*)();
BeforeTelling setBeforeTelling(BeforeTelling before);
void beforeTelling();
// The prompter's showWait and endWait (0 and nothing when there is none).
unsigned long showWait();
void endWait(unsigned long saved);
}  // namespace KLVPrompt
