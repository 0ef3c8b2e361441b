// Numbers of the engine's messages in the user resource library, and the filling
// of their placeholders.
#pragma once
#include <initializer_list>
#include <string>
#include "istring.h"

enum : unsigned long {
  DBSTR_RECORD_DELETED = 1124,          // Yes/No: show a deleted record anyway?
  DBSTR_RECORD_READ_ONLY = 1131,        // a read-only record is not saved
  DBSTR_SAVE_CONFLICT = 12101,          // Retry/Cancel: another user holds the record or an index
  DBSTR_REBUILD_ERASE_FAILED = 12102,   // %s index file name
  DBSTR_REBUILD_OPEN_FAILED = 12103,
  DBSTR_REBUILD_LOCK_FAILED = 12105,
  DBSTR_REBUILD_WRITE_FAILED = 12106,
  DBSTR_REBUILD_UPDATE_FAILED = 12107,
  DBSTR_VERIFY_MISSING = 12108,         // %ld record number, %s index name
  DBSTR_INDEX_REBUILT = 12110,          // %s index name
  DBSTR_VERIFY_DUPLICATE = 12111,       // %ld record number, %s index name
  DBSTR_VERIFY_ORDER = 12112,           // %ld record number, %s index name
  DBSTR_VERIFY_STALE = 12113,           // %ld record number, %s index name
  DBSTR_TABLE_HEADER_MISSING = 12114,   // %s file name
};

// The string with its placeholders ("%s", "%ld") replaced by the arguments in
// order. The arguments are never read as a format.
IString FormatDbMessage(unsigned long stringId, std::initializer_list<std::string> args);

// The same message shown to the user as a failure (OK button, error icon).
void ShowDbFailure(unsigned long stringId, std::initializer_list<std::string> args);

// The name an index goes by in the messages: its display name, else its file's name.
struct INDEX_TAG;
std::string IndexDisplayName(const INDEX_TAG& tag);
