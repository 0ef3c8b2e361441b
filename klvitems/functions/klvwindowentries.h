// The windows that function options open and other parts of the program build
// (record, browse, find and print windows, the links window, the controls of
// item views). Each part sets its entries when it starts; the dispatcher calls
// them. A null entry: the function says it is not available in this version.
#pragma once

class IWindow;
class KLVBrowseHandler;
class KLVControl;
class KLVItemDef;
class KLVModule;
class KLVRec;
class KLVRecArray;
class KLVRecView;
class KLVSearch;

struct KLVItemWindowEntries {
  // ViewItem by record number, and on a given record.
  int (*viewItem)(KLVModule*, KLVItemDef*, unsigned long recNum, KLVBrowseHandler*, KLVRecView* view,
                  unsigned int style, KLVRecView* parentView, int disableParent, int autoReturn) = nullptr;
  int (*viewRecord)(KLVModule*, KLVRec*& rec, KLVBrowseHandler*, KLVRecView* view, unsigned int style,
                    KLVRecView* parentView, int disableParent, int autoReturn) = nullptr;
  // BrowseItems (the form with the view before the command) and BrowseSubItems.
  int (*browseItems)(KLVModule*, KLVItemDef*, KLVRecView* view, int cmd, KLVBrowseHandler*, KLVSearch*,
                     unsigned int style, KLVRecView* parentView, int disableParent) = nullptr;
  int (*browseSubItems)(KLVModule*, KLVRecArray*, int cmd, KLVBrowseHandler*, KLVSearch*, unsigned int style,
                        KLVRecView* parentView, int disableParent) = nullptr;
  // ShowView on a new record of the type: the "Show Window".
  int (*showView)(KLVModule*, unsigned long itemType, unsigned int flags, KLVRecView* parentView,
                  int disableParent) = nullptr;
  // FindItem on the stored search record recNum: -10006 when cancelled.
  int (*findItem)(KLVModule*, KLVItemDef*, unsigned long recNum, KLVBrowseHandler*, KLVRecView* view,
                  unsigned int options, int flag, KLVRecView* parentView, int disableParent, int extra) = nullptr;
  // ShowPrintWindow on a print record.
  int (*showPrintWindow)(KLVModule*, KLVRec* rec, KLVBrowseHandler*, KLVRecView* view, unsigned int style,
                         unsigned long viewToShow, unsigned long reportNum, unsigned int options,
                         KLVRecView* parentView, int disableParent) = nullptr;
  // PrintReportFunction: the report printed over the view's search.
  int (*printReport)(IWindow* owner, KLVRecView* view, unsigned long reportNum, unsigned int options,
                     unsigned long itemType, KLVRecView* parentView) = nullptr;
  int (*showLinksWindow)(KLVRecView* view) = nullptr;
  // The control of the view whose definition carries the special control id, or null.
  KLVControl* (*findSpecialControl)(KLVRecView* view, int specialControlId) = nullptr;
  // A handler that updates the view's first select list for each record saved; null when it has none.
  KLVBrowseHandler* (*selectListHandler)(KLVRecView* view) = nullptr;
  // Set Advanced Search on the view, from the control (a push button) or none.
  int (*setAdvancedSearch)(KLVRecView* view, KLVControl* control) = nullptr;
};

KLVItemWindowEntries& ItemWindowEntries();
