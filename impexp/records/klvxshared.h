// What the REXX library KLVOOW01 links against: this library is built with
// hidden visibility, so only the names marked so leave it.
#pragma once
#define KLVX_SHARED __attribute__((visibility("default")))
