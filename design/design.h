// KLVOOD01, the form designer: edits "Item View" records (record type 3) on a
// design surface of live controls with rulers, a palette and a status line,
// and saves them with their folder icons. Loaded by name; entered only through
// the exported entries below.
#pragma once
#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvmodule.h"
#include "klvsaveview.h"
#include "klvunits.h"

class KLVItemDef;
enum ItemCmd : int;

// Opens the designer modally on the view record that cmd picks among all
// views (7: the last, or a new one). Always 0.
int BrowseViews(KLVModule* module, KLVItemDef* viewDef, ItemCmd cmd);
// Opens the designer on view record viewRecNum, without navigation; the
// window closes after a save. Always 0.
int DesignView(KLVModule* module, KLVItemDef* viewDef, unsigned long viewRecNum);

// The designer window as the entries make it (not shown): on rec, with the
// browse flags and the search; the caller runs and deletes it.
ADesignBrowse* NewDesignWindow(KLVModule* module, KLVRec* rec, unsigned int flags, KLVSearch* search);

enum : unsigned int {
  DESIGN_BROWSE_FLAGS = 0x249,   // button bar, client canvas
  DESIGN_SINGLE_FLAGS = 0x279,   // the same, one record, no navigation
};
