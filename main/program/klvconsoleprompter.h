// The prompter of the command-line tools: nobody is there to press a button,
// so each message goes to standard error under the tool's name and the tool
// goes on with the answer that changes nothing.
#pragma once
#include <string>
#include "klvprompt.h"

class KLVConsolePrompter : public KLVPrompter {
public:
  explicit KLVConsolePrompter(std::string tool) : tool_(std::move(tool)) {}
  // Puts back the prompter that install replaced.
  ~KLVConsolePrompter() override;
  // Takes the place of the prompter in place, which it keeps.
  void install();
  // A notice is OK; a question is answered Cancel, No or Ignore, whichever
  // it offers, so that it neither loops nor does what nobody chose.
  int ask(const IString& text, KLVPromptStyle style, IWindow* owner) override;
  // Ends the tool with the code.
  void endProgram(int exitCode) override;

private:
  std::string tool_;
  KLVPrompter* previous_ = nullptr;
};
