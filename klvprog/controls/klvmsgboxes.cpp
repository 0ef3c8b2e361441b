// The message boxes and the wait pointer as the program's prompter. Installed when the library loads,
// so every program and test that links it asks the user through them (and the
// platform's test responders answer them).
#include <cstdlib>
#include "iapp.h"
#include "iexcept.h"
#include "imsgbox.h"
#include "ipointer.h"
#include "iwindow.h"
#include "klvmsgboxes.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvprompt.h"

IWindow* GetCurWindow() {
  KLVProgram* program = KLVGetProgram();
  if (!program) return IWindow::desktopWindow();
  IWindow* current = IWindow::desktopWindow();
  // Windows are asked about on the main thread only; the caller waits.
  IApplication::runOnMainThread([&] {
    try {
      IWindow* owner = program->getOwnerWindow();
      if (!owner) return;
      IWindow* active = IWindow::activeWindow();
      current = active ? active : owner;
    } catch (const IException&) {
      current = IWindow::desktopWindow();
    }
  });
  return current;
}

namespace {
// A message addressed to nobody or to the main window goes over the window the user works in.
IWindow* resolveOwner(IWindow* owner) {
  KLVProgram* program = KLVGetProgram();
  if (!owner || (program && owner == program->getMainWindow())) return GetCurWindow();
  return owner;
}

class MessageBoxes final : public KLVPrompter {
public:
  int ask(const IString& text, KLVPromptStyle style, IWindow* owner) override {
    IMessageBox box(resolveOwner(owner));
    return box.show(text, IMessageBox::Style(style.asUnsignedLong()));
  }
  // A failure code, so that whatever started the program does not read the end as success.
  void endProgram(int exitCode) override { std::exit(exitCode); }
  unsigned long showWait() override {
    unsigned long saved = IPointer::current();
    IPointer::showWait();
    return saved;
  }
  void endWait(unsigned long saved) override { IPointer::restore(saved); }
};

// Never destroyed: a thread may still ask while the process ends.
[[maybe_unused]] const bool installed = (KLVPrompt::install(new MessageBoxes), true);
}  // namespace
