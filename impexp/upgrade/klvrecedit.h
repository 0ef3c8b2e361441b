// Looking records of the item database up by name for the module builders and
// the data upgrade.
#pragma once
#include "klvstring.h"

// The record number of the first item definition (1), view (3) or report (9)
// named so, case ignored; definitions already loaded are asked first. 0 when
// there is none: silent in modes 0 and 3, otherwise after a message.
unsigned long FindRecNum(KLVString name, int recType, int mode);
