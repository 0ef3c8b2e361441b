// Fernwick stored its texts in code page 850; the items hold UTF-8.
#pragma once
#include <string>
#include "klvstring.h"

std::string FwToUtf8(const std::string& cp850);
KLVString FwToUtf8(const KLVString& cp850);
