// KLVOOT01, the reports library: prints "Report" records over the records of
// an item search or for the current record of a data view, on a printer
// through a printing thread or in a screen preview. Loaded by name; entered
// only through the exported entries below.
#pragma once
#include "klvitemreport.h"
#include "klvmodule.h"

class KLVPrinter;
class KLVItemSearch;
class KLVRecView;

// Bracket every use of the library; they keep no state. Always 0.
int InitReports(KLVModule* module);
int FinishReports();

// Prints report record reportNum (flags bit 0: in the screen preview; bit 1:
// the current record of dataView only) and returns when printing has ended.
// Always 0.
int PrintItemReport(KLVModule* module, unsigned long reportNum, KLVPrinter* printer, KLVItemSearch* search,
                    unsigned int flags, KLVRecView* optionsView, KLVRecView* dataView);

// The index slot (from 1) of the item database's open index whose Index record
// has that number; 0 when none.
int FindIndexNumGivenRecNum(KLVDb* db, unsigned long indexRecNum);

// The report record read with stored coordinates; null with a notice when it
// cannot be read.
AReportViewItem* ReadReportRecord(unsigned long reportNum);
