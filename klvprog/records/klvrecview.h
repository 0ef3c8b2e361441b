// The record windows as the record layer sees them. Definitions only hand these
// objects on (a definition names the factory of its view); the window classes
// themselves are defined with the record windows.
#pragma once

class KLVModule;
class KLVRecDef;
class KLVRecView;     // one form layout of a record type
class KLVViewWindow;  // the window of one view inside a record window

// Makes the view of a record type: (view module, view id, the definition, view flag).
using KLVViewFactory = KLVRecView* (*)(KLVModule* viewModule, int viewId, KLVRecDef* def, int viewFlag);
