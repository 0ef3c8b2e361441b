// Test support of the import: a new item database holding the built-in
// modules (built once per test program, then copied for each test) as the
// current directory, a Fernwick directory beside it, message boxes recorded,
// and the profile and temporary folder of the test's own.
#pragma once
#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "datadir_fixture.h"
#include "folder.h"
#include "fwfixture.h"
#include "impexp.h"
#include "klvbuiltinjobs.h"
#include "klvdate.h"
#include "klvmodule.h"
#include "klvrexxglobals.h"

namespace FwImportTest {

namespace fs = std::filesystem;
using FwFixture::Bytes;
using FwFixture::Out;

// contacts.dbo with no label formats and the ten file types {name, program}.
inline void writeOptions(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& fileTypes) {
  Out o;
  o.u8(0).u8(static_cast<unsigned>(fileTypes.size()));
  for (auto& [name, program] : fileTypes) o.text(name).text(program);
  o.b.resize(836, 0);
  FwFixture::writeFile(dir + "/contacts.dbo", o.b);
}

// The names, sizes, times and bytes of everything under a directory.
struct Entry {
  uintmax_t size;
  long long mtime, ctime;
  unsigned mode;
  Bytes bytes;
  bool operator==(const Entry&) const = default;
};
inline std::map<std::string, Entry> snapshot(const std::string& dir) {
  std::map<std::string, Entry> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    out[e.path().string()] = {static_cast<uintmax_t>(st.st_size),
                              st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                              st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec, st.st_mode,
                              S_ISREG(st.st_mode) ? FwFixture::readFile(e.path().string()) : Bytes()};
  }
  return out;
}

inline void EnterFolderDefinition(itemstest::DataDir& dir) {
  KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                            ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
}

// The built-in modules in a new database, made once; each test gets a copy.
inline const std::string& TemplateDatabase() {
  static struct Made {
    std::string path;
    ~Made() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
  } made;
  std::string& path = made.path;
  if (path.empty()) {
    auto dir = std::make_unique<itemstest::DataDir>();
    dir->keep = true;
    EnterFolderDefinition(*dir);
    // The built-in folders, empty, in place of the reserved records.
    for (unsigned long n = mainFolderNum; n <= jumpListFolderNum; ++n) {
      std::unique_ptr<KLVItem> folder(dir->def(FOLDER_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
      folder->recNum = n;
      folder->save();
    }
    {
      RexxGlobals globals(nullptr, nullptr);
      RexxGlobals* g = &globals;
      globals.UpdateRexxRecSlots(nullptr, "Cur");
      ITesting::setMessageResponder(ITesting::answerDefault);
      ITesting::clearShownMessages();
      AddBuiltInModules(g, 0, 0);
      for (auto& m : ITesting::shownMessages()) ADD_FAILURE() << "building the modules: " << m.text.std();
    }
    path = dir->path;
    dir.reset();
    // The indexes of the modules are made by the first opening: done once here,
    // where what it says does not count.
    dir = std::make_unique<itemstest::DataDir>(path);
    dir.reset();
    ITesting::clearShownMessages();
  }
  return path;
}

class ImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "TMPDIR"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    const std::string& source = TemplateDatabase();
    fs::create_directories(scratch.file("db"));
    fs::copy(source, scratch.file("db"), fs::copy_options::recursive);
    fs::create_directories(scratch.file("fw"));
    fs::create_directories(scratch.file("tmp"));
    setenv("XDG_CONFIG_HOME", scratch.file("config").c_str(), 1);
    setenv("TMPDIR", scratch.file("tmp").c_str(), 1);
    fw = scratch.file("fw");
    dateFormat_ = KLVDate::defaultFormat();
    ITesting::clearShownMessages();
    ITesting::setMessageResponder(ITesting::answerDefault);
    openDatabase();
  }
  void TearDown() override {
    ITesting::setModalHook(nullptr);
    module.reset();
    dir.reset();
    KLVDate::setDefaultFormat(dateFormat_);
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    ITesting::clearShownMessages();
  }
  void openDatabase() {
    dir = std::make_unique<itemstest::DataDir>(scratch.file("db"));
    EnterFolderDefinition(*dir);
    module = std::make_unique<KLVModule>(&dir->program, nullptr, "KLVOOV01");
  }

  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : ITesting::shownMessages()) out.push_back(m.text.std());
    ITesting::clearShownMessages();
    return out;
  }
  unsigned long count() { return dir->db->numRecs(); }
  std::unique_ptr<KLVItem> item(unsigned long n) { return std::unique_ptr<KLVItem>(dir->general->getItem(n, nullptr, 0, 0)); }
  // The record numbers of the items of a type from record from on.
  std::vector<unsigned long> itemsOfType(unsigned long type, unsigned long from) {
    std::vector<unsigned long> out;
    for (unsigned long n = from; n <= count(); ++n)
      if (auto i = item(n); i && i->recType() == type) out.push_back(n);
    return out;
  }
  unsigned long type(const char* name) { return KLVItemDef::getDefType(name); }
  // What the import left in the temporary folder.
  std::vector<std::string> tmpEntries() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(scratch.file("tmp")))
      if (e.path().filename().string().rfind("quorvale-fernwick-", 0) == 0) out.push_back(e.path().filename().string());
    return out;
  }

  FwFixture::ScratchDir scratch;
  std::string fw;
  std::unique_ptr<itemstest::DataDir> dir;
  std::unique_ptr<KLVModule> module;

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  KLVDate::Formats dateFormat_{};
};

}  // namespace FwImportTest
