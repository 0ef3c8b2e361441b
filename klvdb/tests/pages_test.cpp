// Slots and bodies kept in memory by one user of a shared table while another
// user (another open file description, or another process) changes them: a body
// rewritten in place, a body moved to the end, a slot marked deleted, records
// appended and the data file cut short are each seen at the reader's next
// operation, whether it reads by number or walks the table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <map>
#include "db2test.h"
#include "klvchange.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

struct Stored {
  int32_t number;
  std::string text;
  bool deleted;
  bool operator==(const Stored&) const = default;
  friend void PrintTo(const Stored& s, std::ostream* os) {
    *os << s.number << " \"" << s.text.substr(0, 12) << "\"/" << s.text.size() << (s.deleted ? " deleted" : "");
  }
};
using View = std::map<unsigned long, Stored>;

// Every record read by number, and the walk in record-number order (which
// skips deleted records), checked against each other.
View readByNumber(Table& t) {
  View out;
  for (unsigned long r = 1; r <= t.db->numRecs(); ++r) {
    auto rec = t.get(r);
    EXPECT_TRUE(rec) << r;
    if (rec) out[r] = {rec->number().value, rec->text().std(), (rec->flags & RECFLAG_DELETED) != 0};
  }
  return out;
}
View walked(Table& t) {
  View out;
  OrderSearch order(0);
  for (KLVRec* r = t.prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &order, 0); r;
       r = t.prototype->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &order, 0)) {
    auto* v = static_cast<RecTest::VarRec*>(r);
    out[r->recNum] = {v->number().value, v->text().std(), false};
  }
  return out;
}
View notDeleted(View all) {
  std::erase_if(all, [](const auto& e) { return e.second.deleted; });
  return all;
}

// The changes, each made by a writer given as a fresh table, and what it
// leaves in the view.
struct Change {
  const char* what;
  void (*run)(Table&);
  void (*expect)(View&);
};
const char kGone[] = "gone";   // record 9's text as it is marked deleted
const std::vector<Change> kChanges = {
    {"a body rewritten in place", [](Table& w) { rewrite(w, 7, "short"); },
     [](View& v) { v[7].text = "short"; }},
    {"a body moved to the end", [](Table& w) { rewrite(w, 8, std::string(3000, 'g')); },
     [](View& v) { v[8].text = std::string(3000, 'g'); }},
    {"a slot marked deleted", [](Table& w) { rewrite(w, 9, kGone, true); },
     [](View& v) { v[9] = {v[9].number, kGone, true}; }},
    {"300 records appended",
     [](Table& w) {
       for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(w.make(5000 + i, "new " + std::to_string(i))->save(), RC_OK);
     },
     [](View& v) {
       const unsigned long first = v.size() + 1;
       for (int32_t i = 0; i < 300; ++i) v[first + i] = {5000 + i, "new " + std::to_string(i), false};
     }},
};

using Run = std::function<void(const ScratchDir&, void (*)(Table&))>;

void readerSeesEachChange(const Run& run) {
  ScratchDir dir;
  auto reader = openShared(dir);
  run(dir, [](Table& w) {
    for (int32_t n = 1; n <= 40; ++n) ASSERT_EQ(w.make(n, "first " + std::string(n * 10, 'x'))->save(), RC_OK);
  });
  View want = readByNumber(*reader);
  ASSERT_EQ(want.size(), 40u);
  EXPECT_EQ(walked(*reader), notDeleted(want));
  const long before = KLVFileTesting::readsSoFar();
  EXPECT_EQ(readByNumber(*reader), want);
  EXPECT_EQ(walked(*reader), notDeleted(want));
  EXPECT_EQ(KLVFileTesting::readsSoFar(), before) << "the slots and bodies were read from the kept pages";

  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.what);
    run(dir, c.run);
    c.expect(want);
    EXPECT_EQ(readByNumber(*reader), want);
    EXPECT_EQ(walked(*reader), notDeleted(want));
  }
}

void inThisProcess(const ScratchDir& dir, void (*change)(Table&)) {
  auto w = openShared(dir);
  change(*w);
}

void inAnotherProcess(const ScratchDir& dir, void (*change)(Table&)) {
  inChildProcess([&] { inThisProcess(dir, change); });
}

}  // namespace

TEST(RecordPages, ChangesThroughAnotherOpenFileAreSeenAtOnce) { readerSeesEachChange(inThisProcess); }

TEST(RecordPages, ChangesOfAnotherProcessAreSeenAtOnce) { readerSeesEachChange(inAnotherProcess); }

// The counter's slot changes in one step only from the value expected, so a
// writer that finds another user's value there knows its kept pages are old.
TEST(RecordPages, ReplaceFailsWhenAnotherUserRaisedTheSlot) {
  ScratchDir dir;
  KLVChangeCounter mine, theirs;
  ASSERT_TRUE(mine.open(dir.path + "t.dbc", true));
  ASSERT_TRUE(theirs.open(dir.path + "t.dbc", true));
  ASSERT_TRUE(mine.isMapped()) << "tmpfs is a local file system";
  std::uint64_t seen = mine.raise(3), now = 0;
  ASSERT_NE(seen, 0u);
  ASSERT_TRUE(theirs.read(3, now));
  EXPECT_EQ(now, seen) << "both users map the same slots";
  const std::uint64_t next = mine.replace(3, seen);
  EXPECT_NE(next, 0u);
  EXPECT_NE(next, seen);
  ASSERT_NE(theirs.raise(3), 0u);
  EXPECT_EQ(mine.replace(3, next), 0u) << "the slot holds the other user's value";
  ASSERT_TRUE(mine.read(3, now));
  EXPECT_NE(now, next);
}

// A user who appends records keeps the ends of the files its saves wrote:
// what it saved reads back from memory, byte for byte, and another user's
// changes there are seen at its next read.
TEST(RecordPages, AWriterKeepsWhatItAppendedAndSeesWhatOthersChangeThere) {
  ScratchDir dir;
  auto writer = openShared(dir);
  View want;
  auto save = [&](int32_t n) {
    const std::string text = "appended " + std::string(size_t(n % 7), char('a' + n % 26));
    ASSERT_EQ(writer->make(n, text)->save(), RC_OK);
    want[unsigned(n)] = {n, text, false};
  };
  // The first pages of the files (the journal's too) are kept from here on.
  save(1);
  save(2);
  EXPECT_EQ(readByNumber(*writer), want);
  // 60 small records: every slot and body lies in those pages.
  const long before = KLVFileTesting::readsSoFar();
  for (int32_t n = 3; n <= 60; ++n) {
    save(n);
    auto rec = writer->get(unsigned(n));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->text().std(), want[unsigned(n)].text);
  }
  EXPECT_EQ(KLVFileTesting::readsSoFar(), before) << "read from the pages its own writes grew";
  EXPECT_EQ(readByNumber(*writer), want);

  inChildProcess([&] {
    auto other = openShared(dir);
    rewrite(*other, 60, "changed");
    ASSERT_EQ(other->make(61, "theirs")->save(), RC_OK);
  });
  want[60].text = "changed";
  want[61] = {61, "theirs", false};
  EXPECT_EQ(readByNumber(*writer), want);
}

namespace {

// Records whose bodies fill most of a page each, so that every one lies in
// pages of its own; read from the end backwards, never in the file's order.
constexpr int32_t kBigRecords = 120;
std::string bigText(int32_t n, char c = 'b') { return std::to_string(n) + std::string(3000, c); }

// File reads of one record read by number.
long readsOf(Table& t, unsigned long r, const std::string& text) {
  const long before = KLVFileTesting::readsSoFar();
  auto rec = t.get(r);
  EXPECT_TRUE(rec) << r;
  if (rec) {
    EXPECT_EQ(rec->text().std(), text) << r;
  }
  return KLVFileTesting::readsSoFar() - before;
}

// Reads many other records (far more than the rooms kept for pages on trial).
void readOthers(Table& t, unsigned long except) {
  for (unsigned long r = kBigRecords; r > kBigRecords / 2; --r)
    if (r != except) readsOf(t, r, bigText(int32_t(r)));
}

}  // namespace

// A record loaded at random is kept in memory for a while (a load and the save
// after it read it once), given up when many other records were read, and
// kept for good when it is read again after that; what another process
// changes meanwhile is seen at the next read whichever way it was kept.
TEST(RecordPages, ARecordReadAtRandomIsKeptForAWhileAndForGoodWhenReadAgain) {
  ScratchDir dir;
  {
    auto w = openShared(dir);
    for (int32_t n = 1; n <= kBigRecords; ++n) ASSERT_EQ(w->make(n, bigText(n))->save(), RC_OK);
  }
  auto reader = openShared(dir);
  const unsigned long r = 20;
  EXPECT_GT(readsOf(*reader, r, bigText(20)), 0) << "the first read";
  EXPECT_EQ(readsOf(*reader, r, bigText(20)), 0) << "read again at once: kept";
  readOthers(*reader, r);
  EXPECT_GT(readsOf(*reader, r, bigText(20)), 0) << "given up after many other records";
  readOthers(*reader, r);
  EXPECT_EQ(readsOf(*reader, r, bigText(20)), 0) << "read again after being given up: kept for good";

  // Another process rewrites the record kept for good and one kept on trial.
  const unsigned long onTrial = kBigRecords / 2 + 1;
  EXPECT_EQ(readsOf(*reader, onTrial, bigText(int32_t(onTrial))), 0) << "among the last records read";
  inChildProcess([&] {
    auto other = openShared(dir);
    rewrite(*other, r, bigText(20, 'c'));
    rewrite(*other, onTrial, bigText(int32_t(onTrial), 'c'));
  });
  readsOf(*reader, r, bigText(20, 'c'));
  readsOf(*reader, onTrial, bigText(int32_t(onTrial), 'c'));
  EXPECT_EQ(readsOf(*reader, r, bigText(20, 'c')), 0) << "the new body kept";
}
