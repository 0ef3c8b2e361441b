// The program object's out-of-line members.
#include "klvprogram.h"

#include "iwindow.h"

KLVProgram::KLVProgram() { setOS(0); }

KLVProgram::~KLVProgram() = default;

IWindow* KLVProgram::getOwnerWindow() const {
  if (!mainWindow_) return nullptr;
  IWindow* owner = mainWindow_->owner();
  return owner ? owner : mainWindow_;
}

// The limit counts bytes, not characters: a 300-byte text keeps 255 bytes, or fewer when a
// character would straddle the limit.
KLVString KLVProgram::cut(const IString& text) {
  return KLVString(text.c_str(), IText::cutLength(text.std(), maxTextLength));
}
