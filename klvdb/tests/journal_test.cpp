// The journal's locks and marks. Who keeps whom out: a save holds every index
// of its table exclusively and takes no lock of the journal's own, so a table
// that closes (and empties the journal) must wait for those index locks; a
// table without indexes still serialises its saves through the journal's lock.
// Which block is made: on a local file system a save marks it in the table's
// change counter, believed only while the system that wrote it runs.
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include "db2test.h"
#include "klvchange.h"
#include "klvjournal.h"
#include "klvwritebatch.h"
#include "threadreadcalls.h"

using namespace Db2Test;

namespace {

class JournalLock : public ::testing::Test {
protected:
  void SetUp() override { KLVFileTesting::setLockWaits(100, 10); }
  void TearDown() override {
    KLVFileTesting::setLockWaits(0, 0);
    KLVJournalTesting::setBootId("");
  }
};

// The journal's header: the end of its last block (bytes 12-15).
uint32_t JournalEnd(const IndexTest::FastDir& dir) {
  const std::vector<unsigned char> bytes = IndexTest::readAll(dir.path + "item.dbj");
  return bytes.size() < 16 ? 0 : IndexGet32(bytes.data() + 12);
}

// The blocks of the journal's generation from byte 64 on, as far as they
// chain (each a whole "KLVJ" block within the file), with the names of the
// files each one changes; and the header's end and last block.
struct Chain {
  std::vector<uint32_t> at;
  std::vector<std::vector<std::string>> names;
  uint32_t end = 0, last = 0, reached = 0;
};
Chain JournalChain(const IndexTest::FastDir& dir) {
  Chain c;
  const std::vector<unsigned char> j = IndexTest::readAll(dir.path + "item.dbj");
  if (j.size() < 64) return c;
  c.end = IndexGet32(j.data() + 12);
  c.last = IndexGet32(j.data() + 16);
  uint32_t at = 64;
  while (at < c.end && at + 24 <= j.size() && std::memcmp(j.data() + at, "KLVJ", 4) == 0) {
    const uint32_t length = IndexGet32(j.data() + at + 12);
    if (at + 24 + length > j.size()) break;
    std::vector<std::string> names;
    for (uint32_t p = at + 24; p + 11 <= at + 24 + length;) {
      const size_t bytes = IndexGet32(j.data() + p + 5), name = j[p + 9] | (size_t(j[p + 10]) << 8);
      names.emplace_back(j.begin() + p + 11, j.begin() + p + 11 + name);
      p += uint32_t(11 + name + bytes);
    }
    c.at.push_back(at);
    c.names.push_back(std::move(names));
    at += 24 + length;
  }
  c.reached = at;
  return c;
}

// The journal holds blocks chained one after the other up to where its header
// ends, the last of them the one the header names.
void ExpectWholeChain(const IndexTest::FastDir& dir, size_t blocks) {
  const Chain c = JournalChain(dir);
  EXPECT_EQ(c.at.size(), blocks);
  EXPECT_EQ(c.reached, c.end);
  ASSERT_FALSE(c.at.empty());
  EXPECT_EQ(c.at.back(), c.last);
}

// Rewrites the first n bytes of a file with the bytes it holds (a change that
// leaves the table as it is).
void RewriteStart(KLVFile& file, unsigned long n) {
  std::vector<unsigned char> bytes(n);
  ASSERT_EQ(file.readBlock(0, n, bytes.data()), RC_OK);
  ASSERT_EQ(file.writeBlock(0, n, bytes.data()), RC_OK);
}

// Another thread holds every index of the table as a save does between its
// note and its commit, until released.
class SaveInTheMiddle {
public:
  explicit SaveInTheMiddle(KLVDb* db) : thread_([this, db] {
    const int rc = LockAllIndexes(0, db, 0);
    {
      std::lock_guard<std::mutex> g(mutex_);
      locked_ = rc == RC_OK ? 1 : -1;
    }
    changed_.notify_all();
    std::unique_lock<std::mutex> g(mutex_);
    changed_.wait(g, [this] { return released_; });
    if (rc == RC_OK) UnlockAllIndexes(0, db);
  }) {}
  ~SaveInTheMiddle() { release(); }
  bool locked() {
    std::unique_lock<std::mutex> g(mutex_);
    changed_.wait(g, [this] { return locked_ != 0; });
    return locked_ == 1;
  }
  void release() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int locked_ = 0;
  bool released_ = false;
  std::thread thread_;
};

TEST_F(JournalLock, ATableClosingWhileAnotherUserSavesLeavesTheJournalAlone) {
  IndexTest::FastDir dir;
  auto saver = openShared(dir);
  for (int32_t n = 1; n <= 5; ++n) ASSERT_EQ(saver->make(n, "saved")->save(), RC_OK);
  const uint32_t end = JournalEnd(dir);
  ASSERT_GT(end, 64u) << "the saves are in the journal";

  {
    auto closer = openShared(dir);
    SaveInTheMiddle save(saver->db.get());
    ASSERT_TRUE(save.locked());
    closer.reset();
    EXPECT_EQ(JournalEnd(dir), end) << "emptied under a save";
  }
  // With nobody saving the last user to close empties it.
  auto closer = openShared(dir);
  closer.reset();
  EXPECT_EQ(JournalEnd(dir), 64u);
  // The saves are all there for the user who stayed.
  for (unsigned long n = 1; n <= 5; ++n) {
    auto rec = saver->get(n, 0);
    ASSERT_TRUE(rec) << n;
    EXPECT_EQ(rec->number().value, int32_t(n));
  }
}

// Two users saving records of a table without indexes at the same time (other
// records each, so that no slot lock keeps them apart): each save's block is
// whole in the journal, one after the other, and the journal's end is the end
// of the last one.
TEST_F(JournalLock, SavesIntoATableWithoutIndexesTakeTurnsInTheJournal) {
  IndexTest::FastDir dir;
  Table a(dir.path, 0, KLVFile::openSharedCreate), b(dir.path, 0, KLVFile::openSharedCreate);
  constexpr unsigned long kEach = 150;
  for (unsigned long n = 1; n <= 2 * kEach; ++n) ASSERT_EQ(a.make(int32_t(n), "first")->save(), RC_OK);
  const uint32_t before = IndexGet32(IndexTest::readAll(dir.path + "item.dbj").data() + 12);
  std::atomic<int> failed{0};
  auto run = [&](Table& t, unsigned long from) {
    for (unsigned long n = from; n < from + kEach; ++n) {
      auto rec = t.get(n, 0);
      if (!rec) {
        ++failed;
        continue;
      }
      rec->text() = "again";
      if (rec->save() != RC_OK) ++failed;
    }
  };
  std::thread first(run, std::ref(a), 1), second(run, std::ref(b), kEach + 1);
  first.join();
  second.join();
  EXPECT_EQ(failed.load(), 0);
  for (unsigned long n = 1; n <= 2 * kEach; ++n) EXPECT_EQ(a.get(n, 0)->text().std(), "again") << n;

  const std::vector<unsigned char> journal = IndexTest::readAll(dir.path + "item.dbj");
  ASSERT_GE(journal.size(), 64u);
  const uint32_t end = IndexGet32(journal.data() + 12), last = IndexGet32(journal.data() + 16);
  int blocks = 0;
  uint32_t at = before, lastSeen = 0;
  while (at < end && at + 24 <= journal.size()) {
    ASSERT_EQ(std::string(journal.begin() + at, journal.begin() + at + 4), "KLVJ") << "block " << blocks;
    lastSeen = at;
    at += 24 + IndexGet32(journal.data() + at + 12);
    ++blocks;
  }
  EXPECT_EQ(at, end);
  EXPECT_EQ(lastSeen, last);
  EXPECT_EQ(blocks, 2 * kEach);
}

// A save's block is marked made in the counter, not in the journal, so the next
// user repairs nothing; the mark is believed only for that block, and only
// until the system starts again (the counter is not flushed, the files' last
// writes may be lost).
TEST_F(JournalLock, ASaveMadeIsMarkedInTheCounterAndBelievedUntilTheSystemStartsAgain) {
  IndexTest::FastDir dir;
  auto saver = openShared(dir);
  ASSERT_TRUE(saver->db->changes.isMapped()) << "tmpfs is a local file system";
  for (int32_t n = 1; n <= 3; ++n) ASSERT_EQ(saver->make(n, "saved")->save(), RC_OK);
  const std::vector<unsigned char> journal = IndexTest::readAll(dir.path + "item.dbj");
  ASSERT_GE(journal.size(), 64u);
  const uint32_t last = IndexGet32(journal.data() + 16);
  ASSERT_GT(last, 0u);
  ASSERT_LT(last + 8, journal.size());
  EXPECT_EQ(journal[last + 8], 0) << "the journal was not written for the mark";
  EXPECT_FALSE(JournalNeedsRepair(saver->db.get()));

  KLVJournalTesting::setBootId("a later start of the system");
  EXPECT_TRUE(JournalNeedsRepair(saver->db.get())) << "after a restart every block is made again";
  KLVJournalTesting::setBootId("");
  std::uint64_t mark = 0;
  ASSERT_TRUE(saver->db->changes.read(KLVDB_JOURNAL_MADE_SLOT, mark));
  ASSERT_TRUE(saver->db->changes.store(KLVDB_JOURNAL_MADE_SLOT, mark + 1));
  EXPECT_TRUE(JournalNeedsRepair(saver->db.get())) << "a mark of another block";
  ASSERT_TRUE(saver->db->changes.store(KLVDB_JOURNAL_MADE_SLOT, mark));
  EXPECT_FALSE(JournalNeedsRepair(saver->db.get()));

  // Another user who opens the table rebuilds nothing.
  ITesting::clearShownMessages();
  auto other = openShared(dir);
  EXPECT_EQ(other->keys(0).size(), 3u);
  EXPECT_TRUE(shownTexts().empty()) << shownTexts().front();
}

// A journal asks for a repair after a restart of the system unless it holds no
// block: its header's end is its own size and it names no last block. Any other
// header of an earlier start is repaired from, also one whose end or last block
// alone says there is a block.
TEST_F(JournalLock, AfterARestartOnlyAJournalWithoutABlockAsksForNoRepair) {
  IndexTest::FastDir dir;
  auto saver = openShared(dir);
  ASSERT_EQ(saver->make(1, "saved")->save(), RC_OK);
  const std::vector<unsigned char> journal = IndexTest::readAll(dir.path + "item.dbj");
  ASSERT_GE(journal.size(), 64u);
  const uint32_t end = IndexGet32(journal.data() + 12), last = IndexGet32(journal.data() + 16);
  ASSERT_GT(end, 64u);
  ASSERT_GT(last, 0u);
  const int fd = ::open((dir.path + "item.dbj").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The header's end and last block, written where other users read them.
  auto setHeader = [&](uint32_t e, uint32_t l) {
    unsigned char bytes[8];
    IndexPut32(bytes, e);
    IndexPut32(bytes + 4, l);
    return ::pwrite(fd, bytes, sizeof bytes, 12) == ssize_t(sizeof bytes);
  };
  struct Case {
    uint32_t end, last;
    bool asks;
  } cases[] = {{64, 0, false}, {end, 0, true}, {64, last, true}, {end, last, true}};
  KLVJournalTesting::setBootId("a later start of the system");
  for (const Case& c : cases) {
    ASSERT_TRUE(setHeader(c.end, c.last));
    EXPECT_EQ(JournalNeedsRepair(saver->db.get()), c.asks) << "end " << c.end << ", last " << c.last;
  }
  KLVJournalTesting::setBootId("");
  ASSERT_TRUE(setHeader(64, 0));
  EXPECT_FALSE(JournalNeedsRepair(saver->db.get())) << "an empty journal of this start";
  ASSERT_TRUE(setHeader(end, last));
  EXPECT_FALSE(JournalNeedsRepair(saver->db.get())) << "its block is marked made";
  ::close(fd);
}

// Where the journal lies in memory its header is read and stored in the mapping
// of its first page once the file holds one, as the open found it: a journal
// made at the open takes its first header through the file, one that held a
// header at the open takes none, so that a user's first save writes no more
// than the next one.
TEST_F(JournalLock, TheJournalsHeaderIsStoredInItsMappingOnceTheFileHoldsOne) {
  IndexTest::FastDir dir;
  auto writes = [](Table& t, int32_t n) {
    const long before = KLVFileTesting::writesSoFar();
    EXPECT_EQ(t.make(n, "saved")->save(), RC_OK);
    return KLVFileTesting::writesSoFar() - before;
  };
  ITesting::clearShownMessages();
  auto maker = openShared(dir);
  ASSERT_TRUE(maker->db->changes.isMapped()) << "tmpfs is a local file system";
  writes(*maker, 1);
  writes(*maker, 2);
  auto other = openShared(dir);
  const long firstSave = writes(*other, 3);
  EXPECT_EQ(firstSave, writes(*other, 4)) << "a header found at the open is stored in the mapping";
  EXPECT_EQ(JournalEnd(dir), IndexGet32(IndexTest::readAll(dir.path + "item.dbj").data() + 12));
  EXPECT_FALSE(JournalNeedsRepair(other->db.get()));
  EXPECT_TRUE(shownTexts().empty()) << shownTexts().front();
}

// A new generation starts at the journal's start and the file keeps its
// length: a block that lands where the file was written before is stored into
// the journal's mapping, one write fewer than a block beyond, which is written.
// Both reach the file: every block is in the chain, which ends where the
// header says, and another user reads the saves.
TEST_F(JournalLock, ABlockWhereTheFileWasWrittenBeforeIsStoredInTheMapping) {
  IndexTest::FastDir dir;
  {
    auto first = openShared(dir);
    for (int32_t n = 1; n <= 4; ++n) ASSERT_EQ(first->make(n, "first " + std::to_string(n))->save(), RC_OK);
  }
  const size_t length = IndexTest::readAll(dir.path + "item.dbj").size();
  ASSERT_GT(length, 64u);
  ASSERT_EQ(JournalEnd(dir), 64u) << "the last user's close starts a new generation";
  auto user = openShared(dir);
  ASSERT_TRUE(user->db->changes.isMapped()) << "tmpfs is a local file system";
  auto writes = [&](int32_t n, const std::string& text) {
    auto rec = user->get(unsigned(n));
    if (!rec) return -1L;
    rec->text() = text.c_str();
    const long before = KLVFileTesting::writesSoFar();
    EXPECT_EQ(rec->save(), RC_OK);
    return KLVFileTesting::writesSoFar() - before;
  };
  ASSERT_GE(writes(1, "second 1"), 0);
  ASSERT_LT(JournalEnd(dir), length);
  const long stored = writes(2, "second 2");
  int saves = 2;
  while (JournalEnd(dir) < length) {
    const int n = 1 + saves % 4;
    ++saves;
    ASSERT_GE(writes(n, "again " + std::to_string(saves)), 0);
  }
  const long appended = writes(3, "beyond");
  ++saves;
  EXPECT_EQ(stored + 1, appended) << "the stored block takes no write";
  EXPECT_GT(IndexTest::readAll(dir.path + "item.dbj").size(), length);
  const Chain c = JournalChain(dir);
  EXPECT_EQ(c.at.size(), size_t(saves));
  EXPECT_EQ(c.reached, c.end);
  auto other = openShared(dir);
  EXPECT_EQ(other->get(2)->text().std(), "second 2");
  EXPECT_EQ(other->get(3)->text().std(), "beyond");
  EXPECT_FALSE(JournalNeedsRepair(other->db.get()));
}

// A table's close flushes its files and starts a new generation; the bodies
// go through the body file's own descriptor. Here the file's name stands for
// nothing an open gets through (a link to itself), so a flush by the name
// fails and the journal would keep its blocks: by either road of the close.
TEST_F(JournalLock, TheCloseFlushesTheBodiesThroughTheOpenBodyFile) {
  for (const bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed ? "table destroyed" : "files closed");
    IndexTest::FastDir dir;
    auto user = openShared(dir);
    ASSERT_EQ(user->make(1, "first")->save(), RC_OK);
    ASSERT_GT(JournalEnd(dir), 64u);
    const std::string body = dir.path + "item.dbv";
    ASSERT_EQ(::unlink(body.c_str()), 0);
    ASSERT_EQ(::symlink("item.dbv", body.c_str()), 0);
    if (destroyed) user.reset();
    else ASSERT_EQ(user->db->closeFiles(), RC_OK);
    EXPECT_EQ(JournalEnd(dir), 64u) << "the close started a new generation";
  }
}

// A save whose block would take the journal past its most starts a new
// generation first; its block, the first of that generation, must carry it,
// or a repair from the journal (which goes through the blocks of the header's
// generation) would not find the save.
TEST_F(JournalLock, TheBlockOfASaveThatStartsANewGenerationCarriesIt) {
  IndexTest::FastDir dir;
  auto user = openShared(dir);
  const std::string text(20000, 'x');
  auto generation = [&] {
    const std::vector<unsigned char> j = IndexTest::readAll(dir.path + "item.dbj");
    return j.size() < 64 ? 0u : IndexGet32(j.data() + 8);
  };
  ASSERT_EQ(user->make(1, text)->save(), RC_OK);
  const uint32_t first = generation();
  bool restarted = false;
  for (int32_t n = 2; n <= 200 && !restarted; ++n) {
    ASSERT_EQ(user->make(n, text + std::to_string(n))->save(), RC_OK);
    restarted = generation() != first;
  }
  ASSERT_TRUE(restarted) << "a megabyte of saves starts a new generation";
  const std::vector<unsigned char> j = IndexTest::readAll(dir.path + "item.dbj");
  ASSERT_EQ(IndexGet32(j.data() + 16), 64u) << "the save's block is the first of the new generation";
  ASSERT_GE(j.size(), 64u + 24u);
  EXPECT_EQ(std::memcmp(j.data() + 64, "KLVJ", 4), 0);
  EXPECT_EQ(IndexGet32(j.data() + 64 + 4), generation());
  ExpectWholeChain(dir, 1);
}

// Whether this process maps the file at path (as /proc/self/maps names it).
bool MapsFile(const std::string& path) {
  const std::string name = std::filesystem::canonical(path).string();
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  bool found = false;
  char line[4096];
  while (!found && std::fgets(line, sizeof line, maps)) {
    std::string_view l(line);
    while (!l.empty() && l.back() == '\n') l.remove_suffix(1);
    found = l.size() >= name.size() && l.substr(l.size() - name.size()) == name;
  }
  std::fclose(maps);
  return found;
}

// A user that only reads the table reads the journal's header at the open
// (whether it asks for a repair) and maps none of it; its first save maps it.
TEST_F(JournalLock, AUserThatOnlyReadsMapsNothingOfTheJournal) {
  IndexTest::FastDir dir;
  {
    auto maker = openShared(dir);
    ASSERT_EQ(maker->make(1, "first")->save(), RC_OK);
  }
  auto user = openShared(dir);
  EXPECT_FALSE(JournalNeedsRepair(user->db.get()));
  ASSERT_TRUE(user->get(1));
  EXPECT_FALSE(MapsFile(dir.path + "item.dbj"));
  ASSERT_EQ(user->make(2, "second")->save(), RC_OK);
  EXPECT_TRUE(MapsFile(dir.path + "item.dbj"));
  EXPECT_EQ(JournalEnd(dir), JournalChain(dir).reached);
}

// Files erased and made again under the same table: its saves go to the new
// journal, not to the mapping of the one erased.
TEST_F(JournalLock, AJournalErasedAndMadeAgainTakesTheSavesAfter) {
  IndexTest::FastDir dir;
  auto t = openShared(dir);
  ASSERT_EQ(t->make(1, "before")->save(), RC_OK);
  ASSERT_EQ(t->db->eraseFiles(), RC_OK);
  ASSERT_EQ(t->db->openFiles(t->prototype), RC_OK);
  ASSERT_EQ(t->make(1, "after")->save(), RC_OK);
  ASSERT_EQ(t->make(2, "next")->save(), RC_OK);
  const Chain c = JournalChain(dir);
  EXPECT_EQ(c.at.size(), 2u);
  EXPECT_EQ(c.end, c.reached) << "the header ends where the new journal's blocks do";
  EXPECT_FALSE(JournalNeedsRepair(t->db.get()));
}

// A user that reads the journal's header through pages kept of the file (as
// copies of the program without the header in memory do) sees each save's
// header: the counter tells it that what it kept was changed.
TEST_F(JournalLock, AUserThatKeepsPagesOfTheJournalReadsTheHeaderOfEachSave) {
  IndexTest::FastDir dir;
  auto saver = openShared(dir);
  ASSERT_EQ(saver->make(1, "first")->save(), RC_OK);
  KLVChangeCounter counter;
  ASSERT_TRUE(counter.open(dir.path + "item.dbc", true));
  KLVFile journal;
  journal.keepPages(&counter, KLVDB_JOURNAL_COUNTER_SLOT);
  ASSERT_FALSE(IsError(journal.open((dir.path + "item.dbj").c_str(), KLVFile::openSharedReadWrite)));
  auto end = [&] {
    unsigned char header[64];
    return journal.readBlock(0, sizeof header, header) == RC_OK ? IndexGet32(header + 12) : 0;
  };
  for (int32_t n = 2; n <= 4; ++n) {
    const uint32_t before = end();
    ASSERT_EQ(before, JournalEnd(dir));
    ASSERT_EQ(saver->make(n, "next")->save(), RC_OK);
    EXPECT_GT(JournalEnd(dir), before);
    EXPECT_EQ(end(), JournalEnd(dir)) << "save " << n;
  }
  journal.close();
}

// A table open for one user has no other writer of its journal: a save learns
// that the block before it was made from this process, with no read of the
// journal, and marks its own block made in the file. A block a user gone in the
// middle of a save left to be made is still found by the next user.
TEST_F(JournalLock, AUserAloneKnowsTheBlocksItMadeWithoutReadingThemBack) {
  IndexTest::FastDir dir;
  std::vector<unsigned char> cutShort;
  {
    Table alone(dir.path, 1, KLVFile::openCreate);
    ASSERT_EQ(alone.open(), RC_OK);
    ASSERT_FALSE(alone.db->changes.isMapped());
    ASSERT_EQ(alone.make(1, "first")->save(), RC_OK);
    // A look at the count is itself counted by the next one.
    const long first = ThreadReadCalls(), before = ThreadReadCalls(), look = before - first;
    ASSERT_GE(first, 0);
    for (int32_t n = 2; n <= 5; ++n) ASSERT_EQ(alone.make(n, "next")->save(), RC_OK);
    EXPECT_EQ(ThreadReadCalls() - before, look) << "the saves read the journal";
    const Chain c = JournalChain(dir);
    ASSERT_EQ(c.at.size(), 5u);
    cutShort = IndexTest::readAll(dir.path + "item.dbj");
    for (uint32_t at : c.at) EXPECT_EQ(cutShort[at + 8], 1) << "block at " << at << " is not marked made";
    EXPECT_FALSE(JournalNeedsRepair(alone.db.get()));
    // The journal as a save cut short before its block was made leaves it.
    cutShort[c.last + 8] = 0;
  }
  const int fd = ::open((dir.path + "item.dbj").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, cutShort.data(), cutShort.size(), 0), ssize_t(cutShort.size()));
  ::close(fd);
  Table next(dir.path, 1, KLVFile::openCreate);
  EXPECT_TRUE(JournalNeedsRepair(next.db.get())) << "the next user repairs from the block left to be made";
}

// Two users (processes) saving in turn: each save reads the header anew under
// its locks, so its block follows the other user's last one, and no block is
// written over. Every save's block is in the chain, which ends where the
// header says.
TEST_F(JournalLock, UsersSavingInTurnEachPutTheirBlockAfterTheOthers) {
  IndexTest::FastDir dir;
  auto a = openShared(dir);
  for (int32_t n = 1; n <= 2; ++n) ASSERT_EQ(a->make(n, "first")->save(), RC_OK);
  const size_t before = JournalChain(dir).at.size();
  constexpr int kRounds = 3;
  for (int round = 1; round <= kRounds; ++round) {
    rewrite(*a, 1, "a " + std::to_string(round));
    // Not closed: the last user to close a table empties the journal.
    inChildProcess([&] { rewrite(*openShared(dir).release(), 2, "b " + std::to_string(round)); });
  }
  ExpectWholeChain(dir, before + 2 * kRounds);
  EXPECT_EQ(a->get(1)->text().std(), "a 3");
  EXPECT_EQ(a->get(2)->text().std(), "b 3");
}

// Two openings of the table in one thread saving in turn, and a user in
// another process between them: what a save learnt of the header at its own
// commit never stands for the header another one wrote since, so each block
// follows the one before it, whoever wrote that.
TEST_F(JournalLock, SavesOfTwoOpeningsAndAnotherUserInTurnEachFollowTheLastBlock) {
  IndexTest::FastDir dir;
  auto a = openShared(dir);
  auto b = openShared(dir);
  for (int32_t n = 1; n <= 3; ++n) ASSERT_EQ(a->make(n, "first")->save(), RC_OK);
  const size_t before = JournalChain(dir).at.size();
  constexpr int kRounds = 3;
  for (int round = 1; round <= kRounds; ++round) {
    rewrite(*a, 1, "a " + std::to_string(round));
    rewrite(*a, 1, "a again " + std::to_string(round));
    rewrite(*b, 2, "b " + std::to_string(round));
    rewrite(*a, 1, "a last " + std::to_string(round));
    inChildProcess([&] { rewrite(*openShared(dir).release(), 3, "c " + std::to_string(round)); });
  }
  ExpectWholeChain(dir, before + 5 * kRounds);
  EXPECT_FALSE(JournalNeedsRepair(a->db.get()));
  EXPECT_EQ(b->get(1)->text().std(), "a last 3");
  EXPECT_EQ(a->get(2)->text().std(), "b 3");
  EXPECT_EQ(a->get(3)->text().std(), "c 3");
}

// What a block holds, one change of each of the table's files inside one hold
// of its indexes: its data and body files, not its index (rebuilt after a
// repair). A commit made inside the hold of another (a save inside a save's
// note) comes first in the journal, and the outer one's block after it.
TEST_F(JournalLock, ABlockHoldsTheDataAndBodyFilesAndACommitInsideAnotherComesBeforeIt) {
  IndexTest::FastDir dir;
  auto t = openShared(dir);
  ASSERT_EQ(t->make(1, "first")->save(), RC_OK);
  KLVDb* db = t->db.get();
  const size_t before = JournalChain(dir).at.size();
  struct Case {
    const char* what;
    KLVFile* file;
    unsigned long bytes;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"data file", &db->file, 16, {"item.db"}},
      {"body file", &t->db->bodyFile, 16, {"item.dbv"}},
      {"index file", &db->indexTags[0].file, 16, {}},
  };
  ASSERT_EQ(LockAllIndexes(0, db, 1), RC_OK);
  bool replayed = true;
  ASSERT_EQ(JournalBegin(db, replayed), RC_OK);
  EXPECT_FALSE(replayed);
  for (const Case& c : cases) {
    // Inside: begun and committed while the outer hold lasts.
    ASSERT_EQ(JournalBegin(db, replayed), RC_OK);
    KLVWriteBatch batch;
    RewriteStart(*c.file, c.bytes);
    EXPECT_EQ(JournalCommit(db, batch), RC_OK) << c.what;
    JournalEnd(db);
    const Chain chain = JournalChain(dir);
    ASSERT_FALSE(chain.names.empty());
    EXPECT_EQ(chain.names.back(), c.names) << c.what;
  }
  {
    KLVWriteBatch batch;
    RewriteStart(db->file, 16);
    EXPECT_EQ(JournalCommit(db, batch), RC_OK);
  }
  JournalEnd(db);
  UnlockAllIndexes(0, db);

  const Chain c = JournalChain(dir);
  EXPECT_EQ(c.at.size(), before + cases.size() + 1) << "a block written over";
  EXPECT_EQ(c.reached, c.end);
  ASSERT_FALSE(c.at.empty());
  EXPECT_EQ(c.at.back(), c.last);
  EXPECT_FALSE(JournalNeedsRepair(db));
  EXPECT_EQ(t->get(1)->text().std(), "first");
}

// A thread's next batch takes the entries of its last one, with the rooms of
// their bytes: a shorter write in the place of a longer one, and a size change
// in the place of a write, hold their own change only, in the journal's block
// and in the file.
TEST_F(JournalLock, ABatchInThePlaceOfAnEarlierOneHoldsOnlyItsOwnChanges) {
  IndexTest::FastDir dir;
  auto t = openShared(dir);
  ASSERT_EQ(t->make(1, "first")->save(), RC_OK);
  KLVDb* db = t->db.get();
  KLVFile& body = t->db->bodyFile;
  unsigned long size = 0;
  ASSERT_EQ(body.setFilePos(KLVFILE_END, &size), RC_OK);
  const std::string longer(300, 'a'), next(200, 'b'), shorter(20, 'c');
  ASSERT_EQ(LockAllIndexes(0, db, 1), RC_OK);
  auto commit = [&](const std::function<void()>& writes) {
    bool replayed = true;
    ASSERT_EQ(JournalBegin(db, replayed), RC_OK);
    {
      KLVWriteBatch batch;
      writes();
      EXPECT_EQ(JournalCommit(db, batch), RC_OK);
    }
    JournalEnd(db);
  };
  commit([&] {
    ASSERT_EQ(body.writeBlock(size, longer.size(), longer.data()), RC_OK);
    ASSERT_EQ(body.writeBlock(size + longer.size(), next.size(), next.data()), RC_OK);
  });
  commit([&] {
    ASSERT_EQ(body.writeBlock(size, shorter.size(), shorter.data()), RC_OK);
    ASSERT_EQ(body.setFileSize(size + shorter.size()), RC_OK);
  });
  UnlockAllIndexes(0, db);

  unsigned long now = 0;
  ASSERT_EQ(body.setFilePos(KLVFILE_END, &now), RC_OK);
  EXPECT_EQ(now, size + shorter.size());
  std::string bytes(shorter.size(), '\0');
  ASSERT_EQ(body.readBlock(size, bytes.size(), bytes.data()), RC_OK);
  EXPECT_EQ(bytes, shorter);
  // The last block: the write (kind 0, its 20 bytes), then the size change
  // (kind 1, the new size, no bytes), each of the body file.
  const Chain c = JournalChain(dir);
  ASSERT_FALSE(c.at.empty());
  EXPECT_EQ(c.names.back(), (std::vector<std::string>{"item.dbv", "item.dbv"}));
  const std::vector<unsigned char> j = IndexTest::readAll(dir.path + "item.dbj");
  const std::string name = "item.dbv";
  const uint32_t first = c.at.back() + 24, second = first + 11 + uint32_t(name.size() + shorter.size());
  ASSERT_LE(second + 11 + name.size(), j.size());
  EXPECT_EQ(IndexGet32(j.data() + c.at.back() + 12), second + 11 + name.size() - first) << "the block's length";
  EXPECT_EQ(j[first], 0);
  EXPECT_EQ(IndexGet32(j.data() + first + 1), size);
  EXPECT_EQ(IndexGet32(j.data() + first + 5), shorter.size());
  EXPECT_EQ(std::string(j.begin() + first + 11 + name.size(), j.begin() + second), shorter);
  EXPECT_EQ(j[second], 1);
  EXPECT_EQ(IndexGet32(j.data() + second + 1), size + shorter.size());
  EXPECT_EQ(IndexGet32(j.data() + second + 5), 0u);
  EXPECT_FALSE(JournalNeedsRepair(db));
  EXPECT_EQ(t->get(1)->text().std(), "first");
}

}  // namespace
