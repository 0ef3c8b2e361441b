/*
 * Answers a message from the button bits of its style alone, reading no input. Between install and
 * destruction the object stands in for the earlier prompter.
 */
#include "klvconsoleprompter.h"

#include <cstdlib>
#include <iostream>

namespace {
constexpr unsigned long kButtons = 0x000F;   // the bits that choose the buttons
}

KLVConsolePrompter::~KLVConsolePrompter() {
  if (previous_) KLVPrompt::install(previous_);
}

void KLVConsolePrompter::install() {
  KLVPrompter* replaced = KLVPrompt::install(this);
  // On a second install the replaced prompter is this object; keeping it would make the destructor
  // put itself back.
  if (replaced != this) previous_ = replaced;
}

int KLVConsolePrompter::ask(const IString& text, KLVPromptStyle style, IWindow*) {
  std::cerr << tool_ << ": " << text.std() << std::endl;
  // Other style bits are masked off, as the comparisons need an exact match.
  const KLVPromptStyle buttons(style.asUnsignedLong() & kButtons);
  if (buttons == KLVPrompt::okCancelButton || buttons == KLVPrompt::retryCancelButton ||
      buttons == KLVPrompt::yesNoCancelButton)
    return KLVPrompt::cancel;
  if (buttons == KLVPrompt::abortRetryIgnoreButton) return KLVPrompt::ignore;
  if (buttons == KLVPrompt::yesNoButton) return KLVPrompt::no;
  return KLVPrompt::ok;
}

void KLVConsolePrompter::endProgram(int exitCode) {
  std::cerr.flush();
  std::exit(exitCode);
}
