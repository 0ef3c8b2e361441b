// Saving views and reports.
#include "viewitem.h"

int AItemViewItem::save() { return KLVItem::save(); }
