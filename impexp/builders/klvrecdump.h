// A stable text form of the records of the item database for review and
// comparison: one line per stored field, sub-records (fields, controls,
// icons) field by field under their record's line.
#pragma once
#include <ostream>

// Records from to to (0: the last), read without linking or scaling; 0, or
// 10012 when the item database is not open.
int DumpRecords(unsigned long from, unsigned long to, std::ostream& out);
