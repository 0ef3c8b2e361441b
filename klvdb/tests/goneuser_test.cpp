// A user that ends in the middle of a save (killed at any of its writes) while
// another user has the table open: the other user's next save finds the gone
// user's note, repairs the table from it and takes the note away; its indexes
// then hold exactly the stored records.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <set>
#include <thread>
#include "db2test.h"

using namespace Db2Test;

namespace {

std::multiset<uint32_t> indexedNumbers(Table& t) {
  std::multiset<uint32_t> out;
  for (const IndexTest::Key& k : t.keys(0)) out.insert(k.key);
  return out;
}
std::multiset<uint32_t> storedNumbers(Table& t) {
  std::multiset<uint32_t> out;
  for (unsigned long n = 1; n <= t.db->numRecs(); ++n)
    if (auto rec = t.get(n, 0)) out.insert(static_cast<uint32_t>(rec->number().value));
  return out;
}

TEST(GoneUsers, ASaveCutShortIsRepairedByTheNextSaveOfAUserWhoHadTheTableOpen) {
  IndexTest::FastDir dir;
  auto stays = openShared(dir);
  // The staying user saves on threads of their own: a note file belongs to a
  // thread, and a child made by fork must not take the main thread's for its own.
  auto save = [&](int32_t number, const char* text) {
    int rc = RC_FAILED;
    std::thread([&] { rc = stays->make(number, text)->save(); }).join();
    return rc;
  };
  for (int32_t n = 1; n <= 30; ++n) ASSERT_EQ(save(n * 10, "first"), RC_OK);

  int kills = 0, notesLeft = 0;
  for (long at = 1; at < 60; ++at) {
    SCOPED_TRACE("killed at write " + std::to_string(at));
    pid_t pid = fork();
    if (pid == 0) {
      auto gone = openShared(dir);
      KLVFileTesting::crashAtWrite(at);
      auto rec = gone->get(unsigned(1 + at % 30));
      if (rec) {
        rec->number().value += 1000;
        rec->save();
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;   // the save got through: every write was tried
    ASSERT_EQ(WEXITSTATUS(status), KLVFileTesting::kCrashExitCode);
    ++kills;
    for (uintmax_t notes : notesOf(dir, pid)) notesLeft += notes > 0;

    ASSERT_EQ(save(int32_t(5000 + at), "after"), RC_OK);
    EXPECT_EQ(indexedNumbers(*stays), storedNumbers(*stays));
    for (uintmax_t notes : notesOf(dir, pid)) EXPECT_EQ(notes, 0u) << "the gone user's note was taken care of";
  }
  EXPECT_GT(kills, 5) << kills;
  EXPECT_GT(notesLeft, 0) << "some users ended with their note written";
}

// A user's saves after its first note and take back their notes in place: the
// file that the other users read names the save under way when its user is
// killed in the middle of the save's writes, and nothing once a save has
// returned.
TEST(GoneUsers, ANoteOfALaterSaveIsInTheFileWhenItsUserIsKilled) {
  IndexTest::FastDir dir;
  for (int earlier : {1, 3}) {
    SCOPED_TRACE(std::to_string(earlier) + " saves before");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      ::close(fds[0]);
      auto gone = openShared(dir);
      bool ok = true;
      for (int k = 0; k < earlier; ++k) ok = ok && gone->make(k, "before")->save() == RC_OK;
      // Every save so far took its note back.
      for (uintmax_t notes : notesOf(dir, ::getpid())) ok = ok && notes == 0;
      char answer = ok ? 'y' : 'n';
      if (::write(fds[1], &answer, 1) != 1) _exit(1);
      KLVFileTesting::crashAtWrite(2);
      gone->make(99, "cut short")->save();
      _exit(0);
    }
    ::close(fds[1]);
    char answer = 0;
    ASSERT_EQ(::read(fds[0], &answer, 1), 1);
    ::close(fds[0]);
    EXPECT_EQ(answer, 'y') << "a save that returned left its note";
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), KLVFileTesting::kCrashExitCode);
    const std::vector<uintmax_t> notes = notesOf(dir, pid);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], 1u) << "the note of the save cut short";

    auto stays = openShared(dir);
    std::thread([&] { EXPECT_EQ(stays->make(500 + earlier, "after")->save(), RC_OK); }).join();
    EXPECT_EQ(indexedNumbers(*stays), storedNumbers(*stays));
    for (uintmax_t left : notesOf(dir, pid)) EXPECT_EQ(left, 0u) << "the gone user's note was taken care of";
  }
}

}  // namespace
