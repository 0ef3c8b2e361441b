// What the item benchmarks share (itembench.cpp): an item walk and SQLite's
// statements run to their end.
#pragma once
#include <sqlite3.h>
#include "klvitemsearch.h"

// The items a search hands out, at most limit (-1: all), each handed back for
// the next one.
long WalkItems(KLVItemDef* def, KLVItemSearch& search, long limit = -1);
// Runs sql; a failure ends the benchmark.
void SqliteExec(sqlite3* db, const char* sql);
// Rows of a statement, every column read; the statement is reset.
long SqliteRows(sqlite3_stmt* s, long limit = -1);
