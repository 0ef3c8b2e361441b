// The data directory the module benchmarks start from.
#pragma once
#include <cstdlib>
#include "datadir_fixture.h"
#include "folder.h"
#include "item.h"
#include "klvrexxglobals.h"

// A new data directory with the built-in folders (empty) and a run state of
// the script functions that lives as long as it.
struct FoldersDir {
  itemstest::DataDir dir;
  RexxGlobals globals{nullptr, nullptr};
