// Window services: the clipboard, accelerator tables, and the Help menu's
// entries that are not help panels.
#pragma once
#include <functional>
#include "istring.h"

class IWindow;

int ClipboardControl(unsigned int options, unsigned int operation, IString text);
int AcceleratorTableControl(unsigned int options, unsigned int operation, IWindow* window, unsigned short tableId);

// Help menu entries that are not help panels: "No tutorial is currently
// available.", and the product-information window (not as the logo).
void HelpTutorial();
void HelpProductInfo();

// The Help menu's commands every window answers (1301 to 1307 and the tool
// bar's help button 1404): help of that kind in the program's help window (a
// program whose help was not started has none to show), the tutorial entry and
// product information. General and tool-bar help run generalHelp when it is
// given. 1 when the command was one of them, else 0.
int HelpMenuCommand(unsigned long commandId, const std::function<void()>& generalHelp = nullptr);
