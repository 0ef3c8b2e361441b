// The Help menu's entries that are not help panels.
#include "klvprog.h"
#include "klvprogram.h"
#include "klvwinsvc.h"

void HelpTutorial() {
  KLVProgram* program = KLVGetProgram();
  KLVMsg::userMsg("No tutorial is currently available.", KLVStyle::failure, program ? program->getMainWindow() : nullptr);
}

void HelpProductInfo() {
  if (KLVProgram* program = KLVGetProgram()) program->showProductInfo(0);
}
