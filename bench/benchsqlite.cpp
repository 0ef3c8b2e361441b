/*
 * Keeps four prepared statements for repeated edits: begin opens the transaction, the caller uses
 * read and update in between, and commit runs update, checks that one row changed and ends the
 * transaction.
 */
#include "benchsqlite.h"
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
    std::abort();
  }
  return s;
}
void StepDone(sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) std::abort();
  sqlite3_reset(s);
}
}  // namespace

SqliteEdit::SqliteEdit(sqlite3* db, const char* readSql, const char* updateSql)
    : read(Prepare(db, readSql)), update(Prepare(db, updateSql)), db_(db), begin_(Prepare(db, "BEGIN IMMEDIATE")),
      commit_(Prepare(db, "COMMIT")) {}

void SqliteEdit::begin() { StepDone(begin_); }

void SqliteEdit::commit() {
  if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(db_) != 1) std::abort();
  sqlite3_reset(update);
  StepDone(commit_);
}

void SqliteEdit::finish() {
  // Nulling each pointer lets the destructor call finish again, since sqlite3_finalize does
  // nothing on null.
  for (sqlite3_stmt** s : {&read, &update, &begin_, &commit_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}
