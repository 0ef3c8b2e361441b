// The help of item windows: the program's help window and panel names.
#pragma once
#include "klvstring.h"

class IHelpWindow;

// The program's help window, or null when the program has none.
IHelpWindow* ItemsHelpWindow();
// Whether two texts are equal without regard to case.
bool SameTextNoCase(const KLVString& a, const KLVString& b);
// A help name as the name of its panel: without blanks.
KLVString HelpPanelName(const KLVString& name);
