// The Print Report function run as its stored function option says.
#pragma once

class IWindow;
class KLVItemDef;
class KLVRecView;

// The print-window definition that the Reports folder offers for printing
// items of that type, with an output device and no report list; null when none.
KLVItemDef* PrintWindowForType(unsigned long printedType);

// Prints report reportNum: option 1 to the printer, 2 to the screen; any other
// option from a folder icon opens the print window of the type printed (the
// preview when there is none), from a view it is the print options as given.
void PrintReportAsSet(IWindow* owner, KLVRecView* view, unsigned long reportNum, int option, unsigned long itemType,
                      bool fromIcon);
