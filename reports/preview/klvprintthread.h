// Printing a report on paper: the job runs on a thread of its own while the
// calling thread shows the "Printing" dialog, whose Cancel asks the job to stop.
#pragma once
#include "klvframe.h"

class AItemReport;
class KLVLabelText;
class KLVModule;
class KLVPrinter;
class IResourceLibrary;

// The resources of the reports library: those of the module's library when it
// is loaded, else the program's user resource library.
const IResourceLibrary& ReportResources(KLVModule* module);

// The program's wait pointer, nested: on shows it, off restores the pointer
// saved by the outermost on.
void ReportWaitPointer(bool on);

// Returns when printing has ended. Always 0. A job on the PDF queue without
// a file first asks the user for one (a cancel prints nothing), and says at the
// end where it wrote.
int PrintReportInThread(KLVModule* module, AItemReport* report, KLVPrinter* printer, const char* jobTitle);
// The body of the printing thread: what the report's print gave.
int ReportPrintThread(AItemReport* report);

class AReportPrintDialog : public KLVEntryWindow {
public:
  // Owned by the module's owner window unless an owner is given; becomes the
  // report's progress dialog.
  AReportPrintDialog(KLVModule* module, AItemReport* report, IWindow* owner = nullptr);
  ~AReportPrintDialog() override;
  int save(unsigned int) override { return 0; }

  AItemReport* report;
  KLVLabelText* text;   // deleted with the window

protected:
  int command(ICommandEvent& event) override;
};
