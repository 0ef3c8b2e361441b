// Making and running a designer's window as its entries do.
#pragma once

class ADesignBrowse;
class KLVModule;
class KLVRec;
class KLVSearch;

// The window on rec (not shown): 600 x 400 centred on the desktop, owned by
// the module's owner window, with the title, browse flags, menu and search.
ADesignBrowse* MakeDesignWindow(KLVModule* module, KLVRec* rec, unsigned int flags, KLVSearch* search,
                                const char* title, unsigned int menuId);
// Shows the window's record, runs the window modally and deletes it (the
// window's view owns the record and deletes it with the window). 0.
int RunDesignWindow(ADesignBrowse* window);
