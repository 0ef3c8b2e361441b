// SQLite's road of a read-modify-write, as a careful program takes it: one
// transaction per edit, begun with the write lock (BEGIN IMMEDIATE, so that the
// read and the write belong to one state and no other writer comes between),
// every statement prepared once and kept.
#pragma once
#include <sqlite3.h>

class SqliteEdit {
public:
  // readSql: what the edit reads of the row; updateSql: its change.
  SqliteEdit(sqlite3* db, const char* readSql, const char* updateSql);
  ~SqliteEdit() { finish(); }
  SqliteEdit(const SqliteEdit&) = delete;
  SqliteEdit& operator=(const SqliteEdit&) = delete;
  // BEGIN IMMEDIATE; a failure ends the benchmark.
  void begin();
  // Runs the bound update (exactly one row changed), resets it and commits; a
  // failure ends the benchmark.
  void commit();
  // Finalizes the statements (before the database is closed).
  void finish();

  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* update = nullptr;

private:
  sqlite3* db_;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
};
