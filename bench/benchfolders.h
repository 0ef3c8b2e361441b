// The data directory the module benchmarks start from.
#pragma once
#include <cstdlib>
#include "datadir_fixture.h"
#include "folder.h"
#include "impexp.h"
#include "item.h"
#include "klvrexxglobals.h"

// A new data directory with the built-in folders (empty) and a run state of
// the script functions that lives as long as it.
struct FoldersDir {
  itemstest::DataDir dir;
  RexxGlobals globals{nullptr, nullptr};
  RexxGlobals* g = &globals;

  FoldersDir() {
    globals.module = dir.module;
    globals.program = &dir.program;
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
    for (unsigned long n = mainFolderNum; n <= jumpListFolderNum; ++n) {
      KLVItem* folder = dir.def(FOLDER_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
      folder->recNum = n;
      if (folder->save() != RC_OK) std::abort();
      delete folder;
    }
  }
};
