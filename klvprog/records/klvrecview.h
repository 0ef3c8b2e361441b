// The record windows as the record layer sees them. Records and definitions only
// hand these objects on (a record makes its own controls in a record window; a
// definition names the factory of its view); the window classes themselves are
// defined with the controls.
#pragma once

class KLVModule;
class KLVRecDef;
class KLVRecView;     // one form layout of a record type
class KLVRecBrowse;   // the record window that shows a record through its views
class KLVViewWindow;  // the window of one view inside a record window

// Makes the view of a record type: (view module, view id, the definition, view flag).
using KLVViewFactory = KLVRecView* (*)(KLVModule* viewModule, int viewId, KLVRecDef* def, int viewFlag);
