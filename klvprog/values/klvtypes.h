// The value types of the core library: packing buffer, strings, integers,
// flags, dates, times, money, numbers, durations, arrays, module libraries and
// the text services.
#pragma once
#include "klvarrays.h"
#include "klvbitarray.h"
#include "klvclock.h"
#include "klvdate.h"
#include "klvduration.h"
#include "klvint.h"
#include "klvmodule.h"
#include "klvmoney.h"
#include "klvnumber.h"
#include "klvpack.h"
#include "klvstring.h"
#include "klvtextsvc.h"
#include "klvtime.h"
