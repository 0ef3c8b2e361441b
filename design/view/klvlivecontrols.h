// Pictures of views on the design surface.
#pragma once
#include "ibitmap.h"
#include "klvstring.h"

// The picture a bitmap or graphic push button names by file: read only from
// the icon folder (a bare file name); anything else, or a file that is missing
// or holds no picture, gives the empty bitmap after one message.
IBitmapHandle DesignBitmapFile(const KLVString& fileName);
// Whether the name is a bare file name (no folder part, no "..").
bool IsBareIconFileName(const KLVString& fileName);
