// The prompter in place, shared by every thread of the process.
#include "klvprompt.h"
#include <atomic>

namespace {
// Not owned here: install hands the replaced prompter back, and nothing in this layer deletes it.
std::atomic<KLVPrompter*> current{nullptr};
std::atomic<KLVPrompt::BeforeTelling> beforeTellingUser{nullptr};
}

KLVPrompter* KLVPrompt::install(KLVPrompter* prompter) { return current.exchange(prompter); }

KLVPrompt::BeforeTelling KLVPrompt::setBeforeTelling(BeforeTelling before) { return beforeTellingUser.exchange(before); }

void KLVPrompt::beforeTelling() {
  // One load serves both the test and the call, so another thread clearing the hook in between
  // cannot cause a call through null.
  if (BeforeTelling before = beforeTellingUser.load()) before();
}

int KLVPrompt::ask(const IString& text, KLVPromptStyle style, IWindow* owner) {
  // Runs before the prompter is read, so a prompter the hook installs answers this very prompt.
  beforeTelling();
  KLVPrompter* prompter = current.load();
  return prompter ? prompter->ask(text, style, owner) : unknown;
}

void KLVPrompt::endProgram(int exitCode) {
  if (KLVPrompter* prompter = current.load()) prompter->endProgram(exitCode);
}

unsigned long KLVPrompt::showWait() {
  KLVPrompter* prompter = current.load();
  return prompter ? prompter->showWait() : 0;
}

void KLVPrompt::endWait(unsigned long saved) {
  if (KLVPrompter* prompter = current.load()) prompter->endWait(saved);
}
