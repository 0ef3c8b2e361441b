// Window services: the clipboard, accelerator tables, and the Help menu's
// entries that are not help panels.
#pragma once
#include "istring.h"

class IWindow;

int ClipboardControl(unsigned int options, unsigned int operation, IString text);
int AcceleratorTableControl(unsigned int options, unsigned int operation, IWindow* window, unsigned short tableId);

// Help menu entries that are not help panels: "No tutorial is currently
// available.", and the product-information window (not as the logo).
void HelpTutorial();
void HelpProductInfo();
