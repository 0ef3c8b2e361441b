// The core library's shared definitions live in klvdefs.h.
#include "klvdefs.h"
