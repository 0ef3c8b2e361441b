// Test support: the Fernwick directories of fwfiles_fixture.h, and a test base
// that opens such a directory as a data set and releases it again.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "code.h"
#include "contdb.h"
#include "fwlink.h"
#include "fwfiles_fixture.h"
#include "ireslib.h"
#include "klvproginit.h"
#include "klvprogram.h"
#include "testing.h"

namespace FwFixture {

class TestProgram : public KLVProgram {
public:
  int showProductInfo(int) override { return 0; }
};

class ScratchDir {
public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "convfw-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) path_ = made;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A Fernwick directory opened as a data set: the class-wide state reset
// before, released after; message boxes recorded and answered by default.
class DataSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = KLVGetProgram();
    KLVProgInit(&program_, 0);
    KLVDbInit(&program_);
    // While the library works it is the user resource library, as when its entry runs.
    IResourceLibrary::setUserResourceLibrary("KLVOOV01");
    ITesting::clearShownMessages();
    ITesting::queueResponses({});
    ASSERT_EQ(SetFwDataDirectory(dir.path().c_str()), 0);
    resetAll();
  }
  void TearDown() override {
    releaseAll();
    ITesting::queueResponses({});
    IResourceLibrary::setUserResourceLibrary("KLVOOR01");
    KLVProgInit(previous_, 0);
  }
  static void resetAll() {
    ResetFwContactClassState();
    ResetFwCodeClassState();
    ResetFwActionClassState();
    ResetFwLinkClassState();
  }
  static void releaseAll() {
    ReleaseFwContactClassState();
    ReleaseFwCodeClassState(0);
    ReleaseFwActionClassState(0);
    ReleaseFwLinkClassState(0);
  }
  // A record of a table by number (deleted ones too), or null.
  template <class Rec>
  static std::unique_ptr<Rec> get(KLVRec& through, unsigned long recNum) {
    return std::unique_ptr<Rec>(static_cast<Rec*>(
        through.newRec(DBCMD_RECNUM, recNum, nullptr, DBFLAG_ALLOW_DELETED | DBFLAG_KEEP_POSITION | DBFLAG_KEEP_PASSED,
                       nullptr, 0)));
  }
  // The record numbers a navigation visits, first to last.
  static std::vector<unsigned long> walk(KLVRec& through, KLVSearch* search) {
    std::vector<unsigned long> out;
    KLVRec* r = through.newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_PASSED, search, 0);
    while (r && out.size() < 1000) {
      out.push_back(r->recNum);
      KLVRec* next = through.newRec(DBCMD_NEXT, 0, r, DBFLAG_KEEP_PASSED, search, 0);
      delete r;
      r = next;
    }
    delete r;
    return out;
  }
  // The entries of index i (0-based) of a table in index order.
  static std::vector<Bytes> entries(KLVDb* db, int i) {
    std::vector<Bytes> out;
    INDEX_TAG* tag = &db->indexTags[i];
    INDEX_ENTRY_E cur{};
    int rc = IndexEntryControl(1, DBCMD_FIRST, db, tag, nullptr, &cur, nullptr, nullptr);
    while (rc == RC_FOUND && out.size() < 1000) {
      out.emplace_back(cur.entryBytes, cur.entryBytes + tag->entryLen);
      rc = IndexEntryControl(1, DBCMD_NEXT, db, tag, nullptr, &cur, nullptr, nullptr);
    }
    return out;
  }
  static uint32_t contactSlot(unsigned long n) { return static_cast<uint32_t>(4 + (n - 1) * 10); }
  static std::vector<IString> messages() {
    std::vector<IString> out;
    for (auto& m : ITesting::shownMessages()) out.push_back(m.text);
    return out;
  }

  ScratchDir dir;
  TestProgram program_;
  KLVProgram* previous_ = nullptr;
};

}  // namespace FwFixture
