// A prompter of the test's own in place of the message boxes for the life of the
// object: it records what was asked and whether the program was to end, and
// ends nothing, so a test sees what the lower floors hand back.
#pragma once
#include <string>
#include <vector>
#include "klvprompt.h"

namespace prompttest {

class RecordingPrompter final : public KLVPrompter {
public:
  struct Asked {
    std::string text;
    unsigned long style;
  };
  explicit RecordingPrompter(int answer) : answer_(answer), before_(KLVPrompt::install(this)) {}
  ~RecordingPrompter() override { KLVPrompt::install(before_); }
  RecordingPrompter(const RecordingPrompter&) = delete;
  RecordingPrompter& operator=(const RecordingPrompter&) = delete;

  int ask(const IString& text, KLVPromptStyle style, IWindow*) override {
    asked.push_back({text.std(), style.asUnsignedLong()});
    return answer_;
  }
  void endProgram(int exitCode) override { endCodes.push_back(exitCode); }

  std::vector<Asked> asked;
  std::vector<int> endCodes;

private:
  int answer_;
  KLVPrompter* before_;
};

}  // namespace prompttest
