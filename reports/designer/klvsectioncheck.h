// What a saved report holds that will not print whole.
#pragma once
#include <string>
#include <vector>

class AItemViewItem;
class IWindow;

// One line for each text or display field not wholly inside a section.
std::vector<std::string> ControlsOutsideSections(AItemViewItem* report);
// Tells those lines in a notice owned by owner; nothing when there are none.
void TellControlsOutsideSections(AItemViewItem* report, IWindow* owner);
