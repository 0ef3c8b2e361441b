// User messages and the choice of the window that owns a message box.
#include "iapp.h"
#include "iexcept.h"
#include "ireslib.h"
#include "iwindow.h"
#include "klvprog.h"
#include "klvprogram.h"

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
}

int KLVMsg::userMsg(unsigned long stringId, IMessageBox::Style style, IWindow* owner) {
  IMessageBox box(resolveOwner(owner));
  return box.show(IResourceLibrary::user().loadString(stringId), style);
}

int KLVMsg::userMsg(IString text, IMessageBox::Style style, IWindow* owner) {
  IMessageBox box(resolveOwner(owner));
  return box.show(text, style);
}
