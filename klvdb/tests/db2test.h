// Test support for index control, navigation and the save road: a table of the
// test record type with indexes on its number field, keys read back from an
// index, and a search of a given order.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "indextest.h"
#include "klvindexctl.h"
#include "rectest.h"
#include "testing.h"

extern char** environ;

namespace Db2Test {

using IndexTest::Key;

// Compares entries of the IndexTest layout: key, then (unless role bit 0 says
// otherwise) the tie-breaker.
inline int compareKeys(int role, const INDEX_ENTRY_E* a, const INDEX_ENTRY_E* b) {
  return IndexTest::compareKeys(role, a->entryBytes, b->entryBytes);
}

// Key function of an index over a whole table (no range): keyOf gives a
// record's key number keyNum, or the key function's result when it has none.
template <int (*keyOf)(RecTest::VarRec* rec, int keyNum, uint32_t& key)>
int tableKey(int role, int command, KLVDb*, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
             KLVDbSearch*, int keyNum) {
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      auto* r = static_cast<RecTest::VarRec*>(rec);
      uint32_t key = 0;
      if (int rc = keyOf(r, keyNum, key)) return rc;
      IndexTest::putKey(a->entryBytes, tag->entryLen, {key, static_cast<uint32_t>(r->slotOffset())});
      return RC_OK;
    }
    case INDEXCMD_COMPARE:
      return compareKeys(role, a, b);
    case INDEXCMD_INRANGE:
    case INDEXCMD_STOPKEY:
      return RC_OK;
    default:
      return RC_NOT_FOUND;   // no start key
  }
}

inline int numberOf(RecTest::VarRec* rec, int keyNum, uint32_t& key) {
  if (keyNum != 1) return RC_NOT_FOUND;
  key = static_cast<uint32_t>(rec->number().value);
  return RC_OK;
}
// Key of a record in the number index: its number field, tie-broken by its slot.
constexpr KLVIndexKeyFn numberKey = tableKey<numberOf>;

inline int smallOf(RecTest::VarRec* rec, int keyNum, uint32_t& key) {
  if (keyNum != 1) return RC_NOT_FOUND;
  key = static_cast<uint32_t>(rec->small().value);
  return RC_OK;
}
// Key of a record in an index of many equal keys: its small field.
constexpr KLVIndexKeyFn smallKey = tableKey<smallOf>;

// A search in the order of one index, or (index 0) in record-number order.
class OrderSearch : public KLVDbSearch {
public:
  explicit OrderSearch(int index) : KLVDbSearch(index) {}
  int hasStopKey() override { return 0; }
};

// A variable-length table of the test record type ("item.db" in a directory)
// with `indexes` indexes on the number field, "n1.dbi", "n2.dbi" ...
class Table {
public:
  explicit Table(const IndexTest::ScratchDir& dir, int indexes = 1,
                 KLVFile::openModes mode = KLVFile::openCreate, KLVIndexKeyFn keyFn = numberKey)
      : Table(dir.file(""), indexes, mode, keyFn) {}
  // directory ends with "/". A table named other than "item" (its data file
  // base.db) has index files of its own beside the others'.
  Table(const std::string& directory, int indexes, KLVFile::openModes mode, KLVIndexKeyFn keyFn = numberKey,
        const std::string& base = "item") {
    prototype = new RecTest::VarRec(nullptr, nullptr);
    def = RecTest::makeDefinition(prototype, 40);
    db = std::make_unique<KLVVDb>((directory + base + ".db").c_str(), mode);
    prototype->db = db.get();
    const std::string indexBase = base == "item" ? "n" : base + ".n";
    for (int i = 0; i < indexes; ++i) {
      names.push_back(directory + indexBase + std::to_string(i + 1) + ".dbi");
      displayNames.push_back("Number " + std::to_string(i + 1));
    }
    for (int i = 0; i < indexes; ++i) {
      INDEX_TAG& tag = db->indexTags[i];
      tag.fileName = names[i].c_str();
      tag.name = displayNames[i].c_str();
      tag.entryLen = 12;
      tag.keyFn = keyFn;
    }
    db->numIndexes = indexes;
  }
  ~Table() {
    db.reset();
    delete def;
  }
  int open() { return IndexControl(0, INDEXCMD_OPEN, db.get(), prototype, 0); }

  std::unique_ptr<RecTest::VarRec> make(int32_t number, const std::string& text) {
    auto rec = std::make_unique<RecTest::VarRec>(def, db.get());
    rec->number().value = number;
    rec->text() = text.c_str();
    return rec;
  }
  // A stored record, or null.
  std::unique_ptr<RecTest::VarRec> get(unsigned long recNum, unsigned int flags = DBFLAG_ALLOW_DELETED) {
    return std::unique_ptr<RecTest::VarRec>(static_cast<RecTest::VarRec*>(
        prototype->newRec(DBCMD_RECNUM, recNum, nullptr, flags | DBFLAG_KEEP_POSITION, nullptr, 0)));
  }
  // The keys of index i (0-based) in index order.
  std::vector<Key> keys(int i) {
    std::vector<Key> out;
    INDEX_TAG* tag = &db->indexTags[i];
    INDEX_ENTRY_E cur{};
    int rc = IndexEntryControl(1, DBCMD_FIRST, db.get(), tag, nullptr, &cur, nullptr, nullptr);
    while (rc == RC_FOUND && out.size() < 100000) {
      out.push_back(IndexTest::getKey(cur.entryBytes));
      rc = IndexEntryControl(1, DBCMD_NEXT, db.get(), tag, nullptr, &cur, nullptr, nullptr);
    }
    return out;
  }
  static uint32_t slot(unsigned long recNum) { return IndexTest::slot(static_cast<uint32_t>(recNum)); }

  RecTest::VarRec* prototype = nullptr;
  KLVRecDef* def = nullptr;
  std::unique_ptr<KLVVDb> db;
  std::vector<std::string> names, displayNames;
};

// The keys the table's number index should hold, found without it: number
// field and slot of each record, in index order.
inline std::vector<Key> storedKeys(Table& t) {
  std::vector<Key> out;
  for (unsigned long r = 1; r <= t.db->numRecs(); ++r) out.push_back({uint32_t(t.get(r)->number().value), Table::slot(r)});
  std::sort(out.begin(), out.end());
  return out;
}

// Records 1 to count of a new table, the ones the users of a round share:
// "shared i", small field i % 7.
inline void makeSharedRecords(Table& t, int count) {
  for (int i = 1; i <= count; ++i) {
    auto rec = t.make(i, "shared " + std::to_string(i));
    rec->small().value = i % 7;
    ASSERT_EQ(rec->save(), RC_OK);
  }
}

// A table of one index opened for several users in dir.
inline std::unique_ptr<Table> openShared(const IndexTest::FastDir& dir) {
  auto t = std::make_unique<Table>(dir.path, 1, KLVFile::openSharedCreate);
  EXPECT_EQ(t->open(), RC_OK);
  return t;
}

// A table of `indexes` indexes opened for several users in dir.
inline std::unique_ptr<Table> openSharedWithIndexes(const IndexTest::FastDir& dir, int indexes) {
  auto t = std::make_unique<Table>(dir.path, indexes, KLVFile::openSharedCreate);
  EXPECT_EQ(t->open(), RC_OK);
  return t;
}

// Records 1 to n stored by a thread of their own (no thread here is left with
// a note file of its saves, which a child made by fork would share).
inline void storeRecords(Table& t, int n) {
  std::thread([&] {
    for (int i = 1; i <= n; ++i) ASSERT_EQ(t.make(i, "record " + std::to_string(i))->save(), RC_OK);
  }).join();
}

// A save hook that runs `during` once, in the middle of the save: the record's
// slot and every index are still held, and the run of writes is still marked.
class DuringSave : public KLVSaveHook {
public:
  explicit DuringSave(std::function<void()> during) : during_(std::move(during)) {}
  int beforeSave(KLVRec*, int) override { return RC_OK; }
  int afterSave(KLVRec*, KLVRec*, int) override {
    if (during_) std::exchange(during_, nullptr)();
    return RC_OK;
  }

private:
  std::function<void()> during_;
};

// Saves record r of w again with that text (and marked deleted).
inline void rewrite(Table& w, unsigned long r, const std::string& text, bool deleted = false) {
  auto rec = w.get(r);
  ASSERT_TRUE(rec);
  rec->text() = text.c_str();
  if (deleted) rec->flags |= RECFLAG_DELETED;
  ASSERT_EQ(rec->save(), RC_OK);
}

// Runs work in a child process made by fork and expects it to end without a
// failure of its own.
inline void inChildProcess(const std::function<void()>& work) {
  pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// For every save note file of process pid in the directory, how many notes it
// holds (records of 516 bytes that name a table; a note taken back names none).
inline std::vector<uintmax_t> notesOf(const IndexTest::FastDir& dir, pid_t pid) {
  std::vector<uintmax_t> counts;
  const std::string prefix = "save." + std::to_string(pid) + ".";
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      const std::vector<unsigned char> bytes = IndexTest::readAll(entry.path().string());
      uintmax_t named = 0;
      for (size_t at = 0; at + 516 <= bytes.size(); at += 516) named += bytes[at + 4] != 0;
      counts.push_back(named);
    }
  return counts;
}

// The texts of the message boxes shown since the last clear.
inline std::vector<std::string> shownTexts() {
  std::vector<std::string> out;
  for (const auto& m : ITesting::shownMessages()) out.push_back(m.text.std());
  return out;
}

// Starts this test program again in a process of its own that runs only the
// disabled test named (a worker), with the extra environment; 0 when it cannot.
inline pid_t StartWorker(const std::string& test, const std::vector<std::string>& extraEnvironment) {
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 0;
  self[len] = 0;
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.push_back(*e);
  envs.insert(envs.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self, filter.data(), disabled.data(), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

}  // namespace Db2Test
