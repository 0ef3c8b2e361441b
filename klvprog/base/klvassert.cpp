// The assertion report: shows where a check failed and has the program ended unless
// the user may and does choose to go on.
#include <cerrno>
#include <cstdio>
#include <string>
#include "klvprog.h"

namespace {
// The report is cut to what a 256-byte buffer holds.
constexpr size_t maxReportLength = 255;

std::string formatReport(const char* firstLine, int line, const char* file, unsigned long lastError,
                         const char* expression) {
  const char* pattern = "%s\nLine %d\nFile %s\nLast Error 0x%08lX\nExpression %s\n";
  int needed = std::snprintf(nullptr, 0, pattern, firstLine, line, file, lastError, expression);
  if (needed < 0) return firstLine;
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, firstLine, line, file, lastError, expression);
  text.resize(static_cast<size_t>(needed));
  text.resize(IText::cutLength(text, maxReportLength));
  return text;
}
}

int pmassertFunction(int line, const char* file, const char* expression, const char* message, int canContinue) {
  const char* firstLine = message ? message
                          : canContinue ? "Assertion Error.  Continue?"
                                        : "Assertion Error.  Program will abort.";
  // The calling thread's last system error stands in for the window system's.
  unsigned long lastError = KLVGetProgram() ? static_cast<unsigned long>(errno) : 0;
  std::string report = formatReport(firstLine, line, file, lastError, expression);
  KLVPromptStyle style = canContinue ? KLVPrompt::yesNoButton | KLVPrompt::informationIcon
                                         : KLVPrompt::okButton | KLVPrompt::errorIcon;
  if (KLVMsg::userMsg(IString(report), style, nullptr) == KLVPrompt::yes) return 0;
  // The program's own layer ends it; a prompter that lets it go on gets the failure back.
  KLVPrompt::endProgram(1);
  return 1;
}
