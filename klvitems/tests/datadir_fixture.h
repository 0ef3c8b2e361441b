// A data directory for tests of the items library: made from nothing (or
// reopened), the current directory while it lives, opened with the system
// definitions in the program's start-up order.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "item.h"
#include "klvitemwindows.h"
#include "klvlink.h"
#include "klvuser.h"
#include "viewitem.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace itemstest {

class TestProgram : public KLVProgram {
public:
  int showProductInfo(int) override { return 0; }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Hex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// A data directory, the current directory while it lives, opened like the
// program's start-up does: system definitions in start-up order (those that
// neither the open nor a list needs are built at their first use), then the
// indexes; multi-user, the files shared with other users' copies.
class DataDir {
public:
  explicit DataDir(const std::string& existing = "", bool multiUser = false) {
    program.setMultiUser(multiUser);
    if (existing.empty()) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "klvitems-XXXXXX").string();
      path = mkdtemp(tmpl.data());
      owned = true;
    } else {
      path = existing;
    }
    // The directory to go back to, held open: no name to build and copy.
    oldDir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
    KLVDbInit(&program);
    module = new KLVModule(&program, nullptr, "");
    KLVItemsInit(&program, module);
    KLVRecDef::initItemDefList(31, nullptr);
    KLVRecDef::setItemDefList(LINK_ITEM_TYPE, ConstructLinkSubItemDef(module, LINK_ITEM_TYPE));
    general = ConstructGeneralItemDef(module, GENERAL_ITEM_TYPE, nullptr, 1);
    KLVRecDef::setItemDefList(GENERAL_ITEM_TYPE, general);
    db = general->db;
    KLVRecDef::setItemDefList(ITEMDEF_ITEM_TYPE, ConstructMasterItemDef(module, ITEMDEF_ITEM_TYPE, db, 0));
    DeferItemViewItemDef(module, VIEW_ITEM_TYPE, db);
    DeferReservedItemDef(module, RESERVED_ITEM_TYPE, db);
    DeferReportItemDef(module, REPORT_ITEM_TYPE, db);
    KLVRecDef::setItemDefList(INDEX_ITEM_TYPE, ConstructIndexItemDef(module, INDEX_ITEM_TYPE, db));
    DeferUserItemDef(module, USER_ITEM_TYPE, db);
    IndexControl(0, INDEXCMD_OPEN, db, general->prototypeRec, 0);
    // A new data directory holds the records that the system types' numbers
    // reserve and the built-in folders (1 to 50) before any user record.
    if (db->numRecs() == 0) {
      for (int i = 1; i <= 50; ++i) {
        KLVItem* rec = def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
        rec->save();
        delete rec;
      }
    }
    OpenItemIndexes(db);
  }
  ~DataDir() {
    KLVUserItem::getUserInfo(nullptr, 1);  // log off, as the program's shut-down does
    // As the program's shut-down: the sub-record definitions of the array fields first.
    // Every system type a test may have added too (folders, searches, modules).
    for (unsigned long type : {GENERAL_ITEM_TYPE, ITEMDEF_ITEM_TYPE, VIEW_ITEM_TYPE, FOLDER_ITEM_TYPE, RESERVED_ITEM_TYPE,
                               REPORT_ITEM_TYPE, SEARCH_ITEM_TYPE, INDEX_ITEM_TYPE, MODULE_ITEM_TYPE, USER_ITEM_TYPE})
      if (KLVRecDef* built = KLVRecDef::builtItemDef(type)) built->deleteAnySubRecDefs();
    KLVRecDef::finishDefList();
    delete module;
    if (oldDir < 0 || ::fchdir(oldDir) != 0) ADD_FAILURE() << "cannot go back to the directory the test started in";
    if (oldDir >= 0) ::close(oldDir);
    std::error_code ec;
    if (owned && !keep) std::filesystem::remove_all(path, ec);
  }
  // An item type's definition; a sub-record type's (links, addresses) is no item definition.
  KLVItemDef* def(unsigned long type) { return static_cast<KLVItemDef*>(anyDef(type)); }
  KLVRecDef* anyDef(unsigned long type) { return KLVRecDef::getItemDef(type, 0); }

  TestProgram program;
  KLVModule* module = nullptr;
  KLVItemDef* general = nullptr;
  KLVDb* db = nullptr;
  std::string path;
  int oldDir = -1;
  bool owned = false;
  bool keep = false;
};

// A user type by its definition record: fields (type, name) in order, and the
// data-string function id of field 5 (0: the default); its record number.
inline unsigned long DefineType(DataDir& dir, const char* name,
                                const std::vector<std::pair<int, const char*>>& fields, int dataStringId = 0) {
  auto* rec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  rec->name = name;
  rec->dataStringFunctionId.value = dataStringId;
  for (auto& [type, field] : fields) {
    auto* f = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
    f->fieldType.value = type;
    f->name = field;
  }
  EXPECT_EQ(rec->save(), RC_OK);
  unsigned long type = rec->recNum;
  delete rec;
  return type;
}

// A user type "Book": 1 record type, 2 title, 3 pages.
inline unsigned long DefineBookType(DataDir& dir) {
  return DefineType(dir, "Book", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Title"}, {FIELD_TYPE_INT, "Pages"}});
}

inline AIndexItem* MakeIndexRecord(DataDir& dir, const char* name, unsigned long type, std::vector<int> fieldNums,
                            int quickList) {
  auto* rec = static_cast<AIndexItem*>(dir.def(INDEX_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  rec->name = name;
  rec->recType.value = static_cast<int32_t>(type);
  rec->isQuickList.value = quickList;
  for (int n : fieldNums) static_cast<AIndexFieldSubItem*>(rec->fields.addItem(nullptr))->fieldNum.value = n;
  EXPECT_EQ(rec->save(), RC_OK);
  return rec;
}

}  // namespace itemstest
