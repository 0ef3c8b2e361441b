// What the transfer tests make their databases with: records that only take
// numbers, the required database that an export starts from, and a run state
// of the script functions for a data directory.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include "impexp_fixture.h"

namespace impexptest {

inline void AddReserved(DataDir& dir) {
  std::unique_ptr<KLVItem> rec(dir.def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  ASSERT_EQ(rec->save(), RC_OK);
}

// The directory's first 56 records, the records every item database begins
// with, copied as the required database into its system folder.
inline void MakeRequiredDatabase(DataDir& dir) {
  while (dir.db->numRecs() < 56) AddReserved(dir);
  std::filesystem::create_directory("system");
  for (const char* ext : {"db", "dbv", "dbi"})
    std::filesystem::copy_file(std::string("item.") + ext, std::string("system/required.") + ext,
                               std::filesystem::copy_options::overwrite_existing);
}

// A run state of the script functions on the directory, as the command-file
// dispatch makes one.
struct RunState {
  explicit RunState(DataDir& dir) : globals(nullptr, nullptr) {
    globals.module = dir.module;
    globals.program = &dir.program;
  }
  RexxGlobals* g() { return &globals; }
  RexxGlobals globals;
};

}  // namespace impexptest
