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
  try {
    IWindow* owner = program->getOwnerWindow();
    if (!owner) return IWindow::desktopWindow();
    // The active window is known to the main thread only.
    IWindow* active = nullptr;
    bool failed = false;
    IApplication::runOnMainThread([&] {
      try {
        active = IWindow::activeWindow();
      } catch (const IException&) {
        failed = true;
      }
    });
    if (failed) return IWindow::desktopWindow();
    return active ? active : owner;
  } catch (const IException&) {
    return IWindow::desktopWindow();
  }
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
