// A thread's save note file in a directory lasts while a table there that the
// process saved into is open: the close of the last one lets go of it (closed,
// unmapped and erased), for the closing thread at once and for any other
// thread at its next save; a save there after it makes a new one. A thread
// going through many directories so keeps no descriptor or mapping of theirs.
#include <gtest/gtest.h>
#include <unistd.h>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include "db2test.h"

using namespace Db2Test;

namespace {

size_t noteFiles(const IndexTest::FastDir& dir) { return notesOf(dir, ::getpid()).size(); }

size_t openDescriptors() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return size_t(std::distance(begin(fds), end(fds)));
}

// A thread that stays for the test and runs each piece of work it is given.
class Worker {
public:
  Worker() : thread_([this] { serve(); }) {}
  ~Worker() {
    run(nullptr);
    thread_.join();
  }
  // Runs work on the thread (null: the thread ends) and waits for it.
  void run(std::function<void()> work) {
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = std::move(work);
    given_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !given_; });
  }

private:
  void serve() {
    for (bool more = true; more;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return given_; });
      more = bool(work_);
      if (work_) work_();
      given_ = false;
      changed_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;
  bool given_ = false;
  std::thread thread_;
};

}  // namespace

TEST(NoteFiles, TheLastTableClosedInADirectoryLetsTheThreadsNoteFileGo) {
  IndexTest::FastDir dir;
  auto first = openShared(dir), second = openShared(dir), reader = openShared(dir);
  ASSERT_EQ(first->make(1, "one")->save(), RC_OK);
  ASSERT_EQ(second->make(2, "two")->save(), RC_OK);
  EXPECT_EQ(noteFiles(dir), 1u) << "one for the thread in the directory";
  first.reset();
  EXPECT_EQ(noteFiles(dir), 1u) << "a table saved into is open there still";
  ASSERT_EQ(second->make(3, "three")->save(), RC_OK);
  second.reset();
  EXPECT_EQ(noteFiles(dir), 0u) << "an open table that never saved keeps none";
  ASSERT_EQ(reader->make(4, "four")->save(), RC_OK);
  EXPECT_EQ(noteFiles(dir), 1u) << "made again by the next save";
  EXPECT_EQ(reader->db->numRecs(), 4u);
  // Files closed and opened again are a new start.
  ASSERT_EQ(reader->db->closeFiles(), RC_OK);
  EXPECT_EQ(noteFiles(dir), 0u);
  ASSERT_EQ(reader->db->openFiles(reader->prototype), RC_OK);
  ASSERT_EQ(reader->make(5, "five")->save(), RC_OK);
  EXPECT_EQ(noteFiles(dir), 1u);
  reader.reset();
  EXPECT_EQ(noteFiles(dir), 0u);
}

TEST(NoteFiles, AnotherThreadLetsGoOfItsNoteFileAtItsNextSave) {
  IndexTest::FastDir left, stays;
  auto gone = openShared(left), kept = openShared(stays);
  {
    Worker worker;
    worker.run([&] { ASSERT_EQ(gone->make(1, "one")->save(), RC_OK); });
    worker.run([&] { ASSERT_EQ(kept->make(1, "one")->save(), RC_OK); });
    gone.reset();
    EXPECT_EQ(noteFiles(left), 1u) << "the worker's, until its next save";
    worker.run([&] { ASSERT_EQ(kept->make(2, "two")->save(), RC_OK); });
    EXPECT_EQ(noteFiles(left), 0u);
    EXPECT_EQ(noteFiles(stays), 1u) << "its table is open still";
  }
  EXPECT_EQ(noteFiles(stays), 0u) << "the thread's end";
  EXPECT_EQ(kept->db->numRecs(), 2u);
}

TEST(NoteFiles, TablesComingAndGoingInManyDirectoriesLeaveNoDescriptorsOpen) {
  const size_t before = openDescriptors();
  for (int i = 0; i < 40; ++i) {
    IndexTest::FastDir dir;
    auto t = openShared(dir);
    ASSERT_EQ(t->make(i, "one")->save(), RC_OK);
  }
  EXPECT_EQ(openDescriptors(), before);
}

// The thread's note file takes the same name again in a later start of the
// table: a file left standing under it (a gone thread's of the same numbers)
// is emptied before the note is written into it, as a new one would be.
TEST(NoteFiles, AFileLeftUnderTheNotesNameIsEmptiedBeforeTheNote) {
  IndexTest::FastDir dir;
  std::string name;
  {
    auto t = openShared(dir);
    ASSERT_EQ(t->make(1, "one")->save(), RC_OK);
    const std::string prefix = "save." + std::to_string(::getpid()) + ".";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) name = entry.path().string();
  }
  ASSERT_FALSE(name.empty());
  ASSERT_FALSE(std::filesystem::exists(name)) << "erased with the table's close";
  // save.<process>.<thread>.<the process's start>.dbt, in decimal.
  const std::string part = std::filesystem::path(name).filename().string();
  const std::string thread = "save." + std::to_string(::getpid()) + "." + std::to_string(::gettid()) + ".";
  ASSERT_EQ(part.rfind(thread, 0), 0u) << part;
  const std::string start = part.substr(thread.size(), part.size() - thread.size() - 4);
  EXPECT_EQ(part.substr(part.size() - 4), ".dbt");
  EXPECT_FALSE(start.empty());
  EXPECT_EQ(start.find_first_not_of("0123456789"), std::string::npos) << part;
  EXPECT_NE(start[0], '0') << part;
  // Four records, each naming another table.
  std::vector<unsigned char> left(4 * 516, 0);
  for (size_t at = 0; at < left.size(); at += 516) left[at + 4] = 'x';
  IndexTest::writeAll(name, left);
  auto t = openShared(dir);
  ASSERT_EQ(t->make(2, "two")->save(), RC_OK);
  EXPECT_EQ(std::filesystem::file_size(name), 516u) << "one record, this save's, taken back";
  EXPECT_EQ(notesOf(dir, ::getpid()), std::vector<uintmax_t>{0});
  EXPECT_EQ(t->db->numRecs(), 2u);
}
