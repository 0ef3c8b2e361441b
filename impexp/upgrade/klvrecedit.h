// Looking records of the item database up by name for the module builders and
// the data upgrade.
#pragma once
#include <cstdint>
#include "klvstring.h"

// The record number of the first item definition (1), view (3) or report (9)
// named so, case ignored; definitions already loaded are asked first. 0 when
// there is none: silent in modes 0 and 3, otherwise after a message.
unsigned long FindRecNum(KLVString name, int recType, int mode);
// Whether record viewNum is a view of definition def named so, case ignored:
// what a builder checks before it stores a rebuilt view over that record.
bool IsNamedViewOf(int32_t viewNum, int32_t def, const char* name);
