// User messages: asked through the prompter in place.
#include "ireslib.h"
#include "klvprog.h"

int KLVMsg::userMsg(unsigned long stringId, KLVPromptStyle style, IWindow* owner) {
  return KLVPrompt::ask(IResourceLibrary::user().loadString(stringId), style, owner);
}

int KLVMsg::userMsg(IString text, KLVPromptStyle style, IWindow* owner) { return KLVPrompt::ask(text, style, owner); }
