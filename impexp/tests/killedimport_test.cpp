// A delimited import through the shipped command file, killed with SIGKILL in
// the middle of its run or after it said it was done: every record it made is
// whole, they are the first lines of the file in order (none half there, none
// skipped), all of them once it was done, and the database verifies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "impexp_fixture.h"
#include "killedrun_fixture.h"

namespace {

using namespace impexptest;

constexpr int kLines = 4000;

// This test program again, running only the worker, with the data directory
// and the type in its environment; 0 when it cannot be started.
pid_t StartImport(const std::string& directory, unsigned long type) {
  return StartWorker("KilledImport.DISABLED_Worker",
                     {{"KLV_IMPORT_DIR", directory}, {"KLV_IMPORT_TYPE", std::to_string(type)}});
}

}  // namespace

// Started by the test below: imports people.txt of the data directory into
// the type through the shipped file, then notes "done" and waits to be killed.
TEST(KilledImport, DISABLED_Worker) {
  const std::string directory = EnvOr("KLV_IMPORT_DIR");
  ASSERT_FALSE(directory.empty());
  ITesting::setMessageResponder(ITesting::answerDefault);
  DataDir dir(directory, true);
  std::vector<KLVString> args = {"", "", EnvOr("KLV_IMPORT_TYPE").c_str()};
  std::vector<KLVString*> pointers;
  for (KLVString& a : args) pointers.push_back(&a);
  ASSERT_EQ(RunKLVCommandFile(dir.module, nullptr, nullptr, ShippedCommandFolder() + "/RXASCIN.CMD", "people.txt", 3,
                              pointers.data(), nullptr),
            RC_OK);
  std::ofstream(directory + "/done.txt") << "done\n";
  for (;;) pause();
}

TEST(KilledImport, EveryRecordMadeIsWholeAndAllOfThemOnceItWasDone) {
  for (bool untilDone : {false, true}) {
    SCOPED_TRACE(untilDone ? "killed after it was done" : "killed in the middle");
    ITesting::clearShownMessages();
    ITesting::setMessageResponder(ITesting::answerDefault);
    std::string path;
    unsigned long person = 0;
    unsigned long before = 0;
    {
      DataDir dir("", true);
      dir.keep = true;
      path = dir.path;
      RexxGlobals globals(nullptr, nullptr);
      globals.module = dir.module;
      globals.program = &dir.program;
      person = DefinePersonType(&globals, "Phone");
      before = dir.db->numRecs();
      std::ofstream people("people.txt", std::ios::binary);
      people << "Last Name,First Name,Zip Code\r\n";
      for (int i = 1; i <= kLines; ++i) people << "Name" << i << ",First" << i << "," << 10000 + i << "\r\n";
    }
    const pid_t pid = StartImport(path, person);
    ASSERT_NE(pid, 0);
    const std::string itemDb = path + "/item.db";
    const uintmax_t empty = SizeOf(itemDb);
    if (untilDone) {
      EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(path + "/done.txt"); }, std::chrono::seconds(120)));
    } else {
      // Some batches are in the file: the import is under way.
      EXPECT_TRUE(WaitFor([&] { return SizeOf(itemDb) > empty + 300 * 13; }, std::chrono::seconds(120)));
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    KillWorker(pid);
    if (HasFatalFailure()) return;

    {
      DataDir dir(path);
      int next = 1;
      bool wholeAll = true;
      for (unsigned long n = before + 1; n <= dir.db->numRecs(); ++n) {
        std::unique_ptr<KLVItem> rec(dir.general->getItem(n, nullptr, 0, 0));
        ASSERT_TRUE(rec) << n;
        if (rec->recType() != person) continue;
        const std::string i = std::to_string(next);
        const bool whole = rec->getField(LAST_NAME, 0, 0).std() == "Name" + i &&
                           rec->getField(FIRST_NAME, 0, 0).std() == "First" + i &&
                           rec->getField(ZIP_CODE, 0, 0).std() == std::to_string(10000 + next);
        if (!whole) {
          ADD_FAILURE() << "record " << n << " is not line " << next << ": " << rec->getField(LAST_NAME, 0, 0).std();
          wholeAll = false;
          break;
        }
        ++next;
      }
      const int made = next - 1;
      EXPECT_TRUE(wholeAll);
      if (untilDone) EXPECT_EQ(made, kLines);
      else EXPECT_GT(made, 0);
      std::printf("[ figures  ] %s: %d of %d lines imported\n", untilDone ? "done" : "killed", made, kLines);
      EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, dir.db, dir.general->prototypeRec, 0), RC_OK);
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
}
