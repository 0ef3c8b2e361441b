// A transfer from another item database into a data directory, killed with
// SIGKILL in the middle of its run or after it was done, into a directory that
// has the records' type already or takes a copy of it: every record it made is
// whole, of the type it belongs to here, with every value the other database
// holds, they are the first records of the file in order, all of them once it
// was done, and the database verifies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "impexp_fixture.h"
#include "killedrun_fixture.h"
#include "transfersource_fixture.h"
#include "klvbulkwrites.h"
#include "klvtransfer.h"

namespace {

using namespace impexptest;
namespace fs = std::filesystem;

constexpr int kBooks = 10000;
const char* const kFiles[] = {"books.db", "books.dbv", "books.dbi"};

// Every value of the record as text.
std::vector<std::string> ValuesOf(KLVItem* rec) {
  std::vector<std::string> out;
  for (int f = 1; f <= rec->numFields(); ++f) out.push_back(rec->getField(f, 0, 0).std());
  return out;
}

// The type "Book" of the run state's data directory; its number.
unsigned long DefineBook(RexxGlobals* g) {
  SetNewDef(g, "Book", I(0), "", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Title");
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Author");
  AddFieldDef(g, I(FIELD_TYPE_INT), I(0), I(0), I(0), "Pages");
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Note");
  return SaveRec(g, "");
}

// Books exported from a data directory of their own into books.db in folder;
// the values of each as stored there, in the order they were made.
std::vector<std::vector<std::string>> ExportBooks(const std::string& folder) {
  std::vector<std::vector<std::string>> values;
  DataDir dir;
  RunState state(dir);
  RexxGlobals* g = state.g();
  MakeRequiredDatabase(dir);
  // Numbers of this database only: the copies take others.
  for (int i = 0; i < 7; ++i) AddReserved(dir);
  const unsigned long book = DefineBook(g);
  EXPECT_NE(book, 0u);
  {
    KLVBulkWrites bulk;
    for (int i = 1; i <= kBooks; ++i) {
      const std::string n = std::to_string(i);
      GetRecByNum(g, 0, book, 0);
      SetField(g, 1, ("The Book of " + n).c_str(), "", "");
      SetField(g, 2, ("Writer " + std::to_string(i % 701)).c_str(), "", "");
      SetField(g, 3, std::to_string(100 + i % 900).c_str(), "", "");
      SetField(g, 4, i % 5 ? ("a note, " + n).c_str() : "", "", "");
      EXPECT_NE(SaveRec(g, ""), 0u);
    }
  }
  for (unsigned long n = 1; n <= dir.db->numRecs(); ++n) {
    unsigned long type = 0;
    if (dynamic_cast<KLVVDb*>(dir.db)->getTypeWithoutLoading(n, type) != RC_OK || type != book) continue;
    std::unique_ptr<KLVItem> rec(dir.general->getItem(n, nullptr, 0, 0));
    EXPECT_TRUE(rec) << n;
    if (rec) values.push_back(ValuesOf(rec.get()));
  }
  EXPECT_EQ(ExportToDbFile(dir.module, "books.db", static_cast<int>(book), 1, 0, 1), RC_OK);
  for (const char* file : kFiles) fs::copy_file(file, folder + "/" + file);
  return values;
}

}  // namespace

// Started by the test below: imports books.db of the data directory with its
// definitions and records, then notes "done" and waits to be killed.
TEST(KilledTransfer, DISABLED_Worker) {
  const std::string directory = EnvOr("KLV_TRANSFER_DIR");
  ASSERT_FALSE(directory.empty());
  ITesting::setMessageResponder(ITesting::answerDefault);
  DataDir dir(directory, true);
  ASSERT_EQ(ImportFromDbFile(dir.module, "books.db", 0, 0, 1, 0, 1), RC_OK);
  std::ofstream(directory + "/done.txt") << "done\n";
  for (;;) pause();
}

TEST(KilledTransfer, EveryRecordMadeIsWholeOfItsTypeHereAndAllOfThemOnceItWasDone) {
  ITesting::setMessageResponder(ITesting::answerDefault);
  std::string tmpl = (fs::temp_directory_path() / "klvkilledtransfer-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string exported = tmpl;
  const std::vector<std::vector<std::string>> books = ExportBooks(exported);
  ASSERT_EQ(books.size(), static_cast<size_t>(kBooks));

  const struct {
    const char* name;
    bool typeHere;    // the directory has Book already
    bool untilDone;
  } cases[] = {
      {"a copy of the type, killed in the middle", false, false},
      {"a copy of the type, killed after it was done", false, true},
      {"the type there already, killed in the middle", true, false},
      {"the type there already, killed after it was done", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ITesting::clearShownMessages();
    std::string path;
    unsigned long before = 0;
    {
      DataDir dir("", true);
      dir.keep = true;
      path = dir.path;
      // Numbers that differ from the other database's.
      while (dir.db->numRecs() < 59) AddReserved(dir);
      if (c.typeHere) {
        RunState state(dir);
        EXPECT_NE(DefineBook(state.g()), 0u);
      }
      before = dir.db->numRecs();
    }
    for (const char* file : kFiles) fs::copy_file(exported + "/" + file, path + "/" + file);
    const pid_t pid = StartWorker("KilledTransfer.DISABLED_Worker", {{"KLV_TRANSFER_DIR", path}});
    ASSERT_NE(pid, 0);
    const std::string itemDb = path + "/item.db";
    const uintmax_t empty = SizeOf(itemDb);
    if (c.untilDone) {
      EXPECT_TRUE(WaitFor([&] { return fs::exists(path + "/done.txt"); }, std::chrono::seconds(120)));
    } else {
      // A tenth of the records are in the file: the transfer is under way.
      EXPECT_TRUE(WaitFor([&] { return SizeOf(itemDb) > empty + kBooks / 10 * KLVVDB_SLOT_SIZE; },
                          std::chrono::seconds(120)));
    }
    KillWorker(pid);
    if (HasFatalFailure()) return;

    {
      DataDir dir(path);
      const unsigned long book = KLVItemDef::getDefType("Book");
      ASSERT_NE(book, 0u);
      if (c.typeHere) EXPECT_LE(book, before);
      else EXPECT_EQ(book, before + 1);
      auto* table = dynamic_cast<KLVVDb*>(dir.db);
      ASSERT_NE(table, nullptr);
      size_t made = 0;
      for (unsigned long n = before + 1; n <= dir.db->numRecs(); ++n) {
        unsigned long type = 0;
        ASSERT_EQ(table->getTypeWithoutLoading(n, type), RC_OK) << n;
        // The copied definition comes first, before any of its records.
        if (n == book) {
          EXPECT_EQ(type, ITEMDEF_ITEM_TYPE);
          continue;
        }
        ASSERT_EQ(type, book) << "record " << n << " after " << made << " books";
        std::unique_ptr<KLVItem> rec(dir.general->getItem(n, nullptr, 0, 0));
        ASSERT_TRUE(rec) << n;
        ASSERT_LT(made, books.size()) << n;
        ASSERT_EQ(ValuesOf(rec.get()), books[made]) << "record " << n << " is not book " << made + 1;
        ++made;
      }
      if (c.untilDone) {
        EXPECT_EQ(made, books.size());
      } else {
        EXPECT_GT(made, 0u);
        EXPECT_LT(made, books.size());
      }
      std::printf("[ figures  ] %s: %zu of %d books transferred\n", c.name, made, kBooks);
      EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, dir.db, dir.general->prototypeRec, 0), RC_OK);
    }
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::error_code ec;
  fs::remove_all(exported, ec);
}
