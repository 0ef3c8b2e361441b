// The print dialog: a record window whose view holds the report to print, the
// output device and the search controls that choose the records; its buttons
// print to the printer or to the screen. Printing loads the reports library
// for one call of its report entry.
#pragma once
#include "klvjumplist.h"
#include "klvrec.h"
#include "recedit.h"

class KLVBrowseHandler;
class KLVItemDef;
class KLVItemSearch;
class KLVModule;
class KLVPrinter;

enum : unsigned long {
  PRINT_WINDOW_ID = 5119,
  KLVCMD_CTRL_P = 5555,
  KLVCMD_CTRL_P_DONE = 5556,
  KLVCMD_CTRL_R = 5557,
  KLVCMD_CTRL_R_DONE = 5558,
};
enum : unsigned int { KLVPRINT_TO_SCREEN = 0x1, KLVPRINT_PARENT_DATA = 0x2 };
enum : int { reportListControlId = 15 };

class KLVPrintWindow : public KLVRecBrowse {
public:
  KLVPrintWindow(IWindow* owner, KLVRec* rec, unsigned int windowOptions, KLVRecView* view);
  ~KLVPrintWindow() override;

  unsigned long reportNum = 0;
  unsigned long recType = 0;
  unsigned int printOptions = 0;
  KLVRecView* parentView = nullptr;
  KLVJumpListHandler jumpListHandler;

protected:
  int command(ICommandEvent& event) override;

private:
  void print(bool toScreen);
  void showHelp();
  void focusThenPost(IWindow* button, unsigned long next);
  void afterFocus(IWindow* button, unsigned long next);
};

int ShowPrintWindow(KLVModule* module, KLVRec* rec, KLVBrowseHandler* handler, KLVRecView* view,
                    unsigned int windowOptions, unsigned long reportNum, unsigned long recType,
                    unsigned int printOptions, KLVRecView* parentView, int ownerIsParentView);
int ShowPrintWindow(KLVModule* module, KLVItemDef* def, ItemCmd cmd, KLVBrowseHandler* handler, KLVSearch* search,
                    KLVRecView* view, unsigned int windowOptions, unsigned long reportNum, unsigned long recType,
                    unsigned int printOptions, KLVRecView* parentView, int ownerIsParentView);
int ShowPrintWindow(KLVModule* module, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler* handler,
                    KLVRecView* view, unsigned int windowOptions, unsigned long reportNum, unsigned long recType,
                    unsigned int printOptions, KLVRecView* parentView, int ownerIsParentView);

// Prints report reportNum over the records the options view's search finds
// (all of recType without a view), with its output device and report list.
// Without an owner the options view's window owns what printing shows. 0.
int PrintReportFunction(IWindow* owner, KLVRecView* optionsView, unsigned long reportNum, unsigned int printOptions,
                        unsigned long recType, KLVRecView* parentView);

// The report entry of the reports library.
using KLVPrintItemReportEntry = int (*)(KLVModule* module, unsigned long reportNum, KLVPrinter* printer,
                                        KLVItemSearch* search, unsigned int options, KLVRecView* optionsView,
                                        KLVRecView* parentView);
// Loads the module's library and finds the entry by its exported name: 0, or
// 110022 after the library message (the library is then unloaded again).
int BindPrintItemReport(KLVModule& module, KLVPrintItemReportEntry& entry);
// The binding printing uses (BindPrintItemReport unless replaced).
extern int (*PrintItemReportBinder)(KLVModule& module, KLVPrintItemReportEntry& entry);
