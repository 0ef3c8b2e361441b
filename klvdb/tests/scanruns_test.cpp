// Walks in record order, and walks of an index through neighbouring records,
// read slots and bodies in runs that stay on the thread from one newRec to the
// next. A walk that goes on after another user changed
// the table (a body rewritten in place or moved, a slot marked deleted, a type
// changed without a save, records appended), in either direction, hands out
// what the files hold now; walks of two tables on one thread, and a walk
// started while another one makes its record, keep to their own bytes; a
// search's test of the stored bytes passes over only records that cannot
// match, also when the bytes it tests are written meanwhile. On a table open
// for one user the runs hold from one newRec to the next until this process
// changes the table, from any thread or in a write batch; a shared table's walk
// inside a write batch sees what the batch holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "db2test.h"
#include "klvwritebatch.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

struct Got {
  unsigned long recNum;
  std::string text;
  long type;
  bool operator==(const Got&) const = default;
  friend void PrintTo(const Got& g, std::ostream* os) {
    *os << g.recNum << " \"" << g.text.substr(0, 12) << "\"/" << g.text.size() << " type " << g.type;
  }
};
Got gotOf(KLVRec* r) {
  auto* v = static_cast<RecTest::VarRec*>(r);
  return {r->recNum, v->text().std(), long(v->recordType.value)};
}

// A walk in record order, one newRec at a time.
class Walker {
public:
  Walker(Table& t, KLVDbSearch& search) : t_(t), search_(search) {}
  ~Walker() { delete rec_; }
  // The next record in that direction (DBCMD_FIRST / DBCMD_LAST start); false at the end.
  bool step(int cmd) {
    const bool start = cmd == DBCMD_FIRST || cmd == DBCMD_LAST;
    rec_ = t_.prototype->newRec(cmd, 0, start ? nullptr : rec_, start ? 0u : unsigned(DBFLAG_DELETE_PASSED), &search_, 0);
    if (rec_) got.push_back(gotOf(rec_));
    return rec_ != nullptr;
  }
  void toEnd(int cmd) {
    while (step(cmd)) {
    }
  }
  std::vector<Got> got;

private:
  Table& t_;
  KLVDbSearch& search_;
  KLVRec* rec_ = nullptr;
};

std::string textOf(int n) { return "first " + std::to_string(n) + " " + std::string(size_t(n) * 10, 'x'); }

// Record n gets the number key(n): the number index's order.
int sameNumber(int n) { return n; }
void fill(Table& w, int count, int (*key)(int) = sameNumber) {
  for (int32_t n = 1; n <= count; ++n) ASSERT_EQ(w.make(key(n), textOf(n))->save(), RC_OK);
}

// What a fresh user (nothing kept) walks in that direction.
std::vector<Got> freshWalk(const ScratchDir& dir, int first, int next, int index) {
  auto fresh = openShared(dir);
  OrderSearch order(index);
  Walker w(*fresh, order);
  if (w.step(first)) w.toEnd(next);
  return w.got;
}

struct Change {
  const char* what;
  void (*run)(Table&);
};
// Each change is to records the walk has not reached yet, from either end.
const Change kChanges[] = {
    {"a body rewritten in place",
     [](Table& w) {
       rewrite(w, 20, "short");
       rewrite(w, 6, "also short");
     }},
    {"a body moved to the end",
     [](Table& w) {
       rewrite(w, 21, std::string(3000, 'g'));
       rewrite(w, 5, std::string(3000, 'h'));
     }},
    {"a slot marked deleted",
     [](Table& w) {
       rewrite(w, 22, "gone", true);
       rewrite(w, 4, "gone too", true);
     }},
    {"a type changed without a save",
     [](Table& w) {
       ASSERT_EQ(w.db->saveTypeOnly(23, 77), RC_OK);
       ASSERT_EQ(w.db->saveTypeOnly(3, 78), RC_OK);
     }},
    {"300 records appended",
     [](Table& w) {
       for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(w.make(5000 + i, "new " + std::to_string(i))->save(), RC_OK);
     }},
};

using Writer = void (*)(const ScratchDir&, void (*)(Table&));
void inThisProcess(const ScratchDir& dir, void (*change)(Table&)) {
  auto w = openShared(dir);
  change(*w);
}
void inAnotherProcess(const ScratchDir& dir, void (*change)(Table&)) {
  inChildProcess([&] { inThisProcess(dir, change); });
}

// Numbers whose order in the index takes a walk 12 or 29 records on at each
// step (41 is prime: each number once).
int keysApart(int n) { return (n * 17) % 41; }

// Numbers whose order in the index takes records 21-40 and 1-20 by turns
// (21, 1, 22, 2, ...): a walk that goes on in two places of the table, each
// far from the other.
int twoPlaces(int n) { return n > 20 ? 2 * (n - 20) - 1 : 2 * n; }

// The walks: in record order, and through the number index, once in record
// order and once jumping about the table.
struct WalkOrder {
  const char* what;
  int index;
  int (*key)(int);
};
const WalkOrder kOrders[] = {
    {"in record order", 0, sameNumber},
    {"through an index in record order", 1, sameNumber},
    {"through an index that jumps", 1, keysApart},
};
// A walk through the index in two places by turns, each with a slot run of its own.
const WalkOrder kTwoPlaces = {"through an index in two places by turns", 1, twoPlaces};

// Each walk order, change and direction, in a new directory. The walk in two
// places runs in a child process: the tables it opens stay out of this
// process's later tests.
template <class Case>
void forEachCase(Case run) {
  auto cases = [&](const WalkOrder& o) {
    for (const Change& c : kChanges) {
      for (const bool forward : {true, false}) {
        SCOPED_TRACE(std::string(o.what) + ", " + c.what + (forward ? ", forward" : ", backward"));
        ScratchDir dir;
        run(dir, o, c, forward ? DBCMD_FIRST : DBCMD_LAST, forward ? DBCMD_NEXT : DBCMD_PREV);
      }
    }
  };
  for (const WalkOrder& o : kOrders) cases(o);
  inChildProcess([&] { cases(kTwoPlaces); });
}

// Starts walk and takes it ten records on: its runs then hold what is ahead.
void walkTen(Walker& walk, int first, int next) {
  ASSERT_TRUE(walk.step(first));
  for (int i = 1; i < 10; ++i) ASSERT_TRUE(walk.step(next));
}

// What walk handed out after its first `before` records is what a fresh walk
// from the same start hands out after the last of them.
void expectGoesOnAsFresh(const Walker& walk, size_t before, std::vector<Got> fresh) {
  ASSERT_GE(walk.got.size(), before);
  const unsigned long last = walk.got[before - 1].recNum;
  auto at = std::find_if(fresh.begin(), fresh.end(), [&](const Got& g) { return g.recNum == last; });
  ASSERT_NE(at, fresh.end());
  fresh.erase(fresh.begin(), at + 1);
  EXPECT_EQ(std::vector<Got>(walk.got.begin() + long(before), walk.got.end()), fresh);
}

// The reader walks part of the way, the change comes, and the walk goes on to
// the end.
void walkGoesOnAfterEachChange(Writer writer) {
  forEachCase([&](const ScratchDir& dir, const WalkOrder& o, const Change& c, int first, int next) {
    {
      auto w = openShared(dir);
      fill(*w, 40, o.key);
    }
    auto reader = openShared(dir);
    OrderSearch order(o.index);
    Walker walk(*reader, order);
    walkTen(walk, first, next);
    const size_t before = walk.got.size();
    writer(dir, c.run);
    walk.toEnd(next);
    expectGoesOnAsFresh(walk, before, freshWalk(dir, first, next, o.index));
  });
}

// A table open for one user changes only through its own open: from the
// walking thread, from another thread, or by saves into a write batch of the
// walking thread, inside which the walk goes on (and sees them).
enum class OwnWriter { thisThread, anotherThread, batch };

// What a thread that walked nothing yet walks of t in that direction.
std::vector<Got> freshWalkOnAnotherThread(Table& t, int first, int next, int index) {
  std::vector<Got> got;
  std::thread([&] {
    OrderSearch order(index);
    Walker w(t, order);
    if (w.step(first)) w.toEnd(next);
    got = w.got;
  }).join();
  return got;
}

void oneUserWalkGoesOnAfterEachChange(OwnWriter writer) {
  forEachCase([&](const ScratchDir& dir, const WalkOrder& o, const Change& c, int first, int next) {
    Table t(dir.path, 1, KLVFile::openCreate);
    ASSERT_EQ(t.open(), RC_OK);
    fill(t, 40, o.key);
    OrderSearch order(o.index);
    Walker walk(t, order);
    walkTen(walk, first, next);
    const size_t before = walk.got.size();
    std::optional<KLVWriteBatch> batch;
    if (writer == OwnWriter::batch) batch.emplace();
    if (writer == OwnWriter::anotherThread) std::thread([&] { c.run(t); }).join();
    else c.run(t);
    walk.toEnd(next);
    if (batch) {
      batch->stop();
      ASSERT_FALSE(batch->changes().empty());
      for (size_t i = 0; i < batch->changes().size(); ++i) ASSERT_EQ(batch->apply(i), RC_OK);
      batch.reset();
    }
    expectGoesOnAsFresh(walk, before, freshWalkOnAnotherThread(t, first, next, o.index));
  });
}

// test, given a new table of one index, in each open mode.
template <class Test>
void inEachMode(Test test) {
  for (const auto mode : {KLVFile::openSharedCreate, KLVFile::openCreate}) {
    SCOPED_TRACE(mode == KLVFile::openCreate ? "one user" : "shared");
    ScratchDir dir;
    Table t(dir.path, 1, mode);
    ASSERT_EQ(t.open(), RC_OK);
    test(t);
  }
}

}  // namespace

TEST(ScanRuns, AWalkGoingOnAfterAChangeThroughAnotherOpenFileSeesIt) { walkGoesOnAfterEachChange(inThisProcess); }

TEST(ScanRuns, AWalkGoingOnAfterAChangeOfAnotherProcessSeesIt) { walkGoesOnAfterEachChange(inAnotherProcess); }

TEST(ScanRuns, AOneUserWalkGoingOnAfterAChangeOfItsOwnThreadSeesIt) {
  oneUserWalkGoesOnAfterEachChange(OwnWriter::thisThread);
}

TEST(ScanRuns, AOneUserWalkGoingOnAfterAChangeOfAnotherThreadSeesIt) {
  oneUserWalkGoesOnAfterEachChange(OwnWriter::anotherThread);
}

TEST(ScanRuns, AOneUserWalkGoingOnInsideAWriteBatchSeesTheChangesItHolds) {
  oneUserWalkGoesOnAfterEachChange(OwnWriter::batch);
}

namespace {

// Writes to one file of the table that no run of writes marks (the table's
// indexes are not held), as a repair or an older copy of the program may
// make: only the file's change counter tells of them.
const Change kBareWrites[] = {
    {"a body changed through the body file alone",
     [](Table& w) {
       for (const unsigned long r : {20UL, 6UL}) {
         unsigned char image[KLVVDB_SLOT_SIZE];
         ASSERT_EQ(w.db->readSlot(r, image), RC_OK);
         std::vector<unsigned char> body(KLVSlot::length(image));
         ASSERT_EQ(w.db->bodyFile.readBlock(KLVSlot::offset(image), body.size(), body.data()), RC_OK);
         // The last of the text's x's becomes a y: the same length, in place.
         auto x = std::find(body.rbegin(), body.rend(), 'x');
         ASSERT_NE(x, body.rend());
         *x = 'y';
         ASSERT_EQ(w.db->bodyFile.writeBlock(KLVSlot::offset(image), body.size(), body.data()), RC_OK);
       }
     }},
    {"a slot marked deleted through the data file alone",
     [](Table& w) {
       for (const unsigned long r : {22UL, 4UL}) {
         const unsigned char status = RECFLAG_DELETED;
         ASSERT_EQ(w.db->file.writeBlock(w.db->slotOffset(r), 1, &status), RC_OK);
       }
     }},
};

// A writer opened before the walk starts (an open may itself be a run of
// writes), which makes its write when told to: on this thread, or in a
// process of its own that waits for the word through a pipe.
void writeWhenTold(const ScratchDir& dir, bool apart, void (*change)(Table&), const std::function<void()>& meanwhile) {
  if (!apart) {
    auto w = openShared(dir);
    meanwhile();
    change(*w);
    return;
  }
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    auto w = openShared(dir);
    char c = 1;
    if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) _exit(2);
    change(*w);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  // The word is given, or the pipe closed, on every road: the child never waits for good.
  char c = 0;
  const bool started = ::read(ready[0], &c, 1) == 1;
  EXPECT_TRUE(started);
  if (started) meanwhile();
  EXPECT_EQ(::write(go[1], &c, 1), 1);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

// A walk that goes on after such a write sees it: the runs read under an
// earlier step are checked against the counters again under each later one.
TEST(ScanRuns, AWalkGoingOnAfterAWriteOutsideARunOfWritesSeesIt) {
  for (const bool apart : {false, true})
  for (const WalkOrder& o : kOrders)
  for (const Change& c : kBareWrites)
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(std::string(apart ? "another process, " : "this process, ") + o.what + ", " + c.what +
                 (forward ? ", forward" : ", backward"));
    const int first = forward ? DBCMD_FIRST : DBCMD_LAST, next = forward ? DBCMD_NEXT : DBCMD_PREV;
    ScratchDir dir;
    {
      auto w = openShared(dir);
      fill(*w, 40, o.key);
    }
    const std::vector<Got> unchanged = freshWalk(dir, first, next, o.index);
    auto reader = openShared(dir);
    OrderSearch order(o.index);
    Walker walk(*reader, order);
    writeWhenTold(dir, apart, c.run, [&] { walkTen(walk, first, next); });
    const size_t before = walk.got.size();
    ASSERT_EQ(before, 10u);
    walk.toEnd(next);
    const std::vector<Got> fresh = freshWalk(dir, first, next, o.index);
    ASSERT_NE(fresh, unchanged) << "the write changes what a walk hands out";
    expectGoesOnAsFresh(walk, before, fresh);
  }
}

// Two tables with the same record numbers, walked by turns on one thread, in
// both modes.
TEST(ScanRuns, WalksOfTwoTablesByTurnsHandOutTheirOwnRecords) {
  for (const auto mode : {KLVFile::openSharedCreate, KLVFile::openCreate}) {
    SCOPED_TRACE(mode == KLVFile::openCreate ? "one user" : "shared");
    ScratchDir a, b;
    Table ta(a.path, 1, mode), tb(b.path, 1, mode);
    ASSERT_EQ(ta.open(), RC_OK);
    ASSERT_EQ(tb.open(), RC_OK);
    fill(ta, 60);
    for (int32_t n = 1; n <= 60; ++n) ASSERT_EQ(tb.make(n, "other " + std::to_string(n))->save(), RC_OK);
    OrderSearch oa(0), ob(0);
    Walker wa(ta, oa), wb(tb, ob);
    ASSERT_TRUE(wa.step(DBCMD_FIRST));
    ASSERT_TRUE(wb.step(DBCMD_FIRST));
    while (wa.step(DBCMD_NEXT) && wb.step(DBCMD_NEXT)) {
    }
    ASSERT_EQ(wa.got.size(), 60u);
    ASSERT_EQ(wb.got.size(), 60u);
    for (int n = 1; n <= 60; ++n) {
      EXPECT_EQ(wa.got[size_t(n - 1)].text, textOf(n));
      EXPECT_EQ(wb.got[size_t(n - 1)].text, "other " + std::to_string(n));
    }
  }
}

namespace {

// A record class whose making walks another table to its end, as a class
// that looks something up in another table while it is made might.
class LookingUpRec : public RecTest::VarRec {
public:
  LookingUpRec(KLVRecDef* def, KLVDb* table, Table* other) : VarRec(def, table), other_(other) {}
  KLVRec* makeRecordOfType(unsigned long, unsigned int) override {
    OrderSearch order(0);
    Walker inner(*other_, order);
    if (inner.step(DBCMD_FIRST)) inner.toEnd(DBCMD_NEXT);
    walked += inner.got.size();
    return new VarRec(recDef, db);
  }
  size_t walked = 0;

private:
  Table* other_;
};

}  // namespace

TEST(ScanRuns, AWalkStartedWhileAnotherMakesItsRecordLeavesTheOthersBytesAlone) {
  ScratchDir a, b;
  auto ta = openShared(a), tb = openShared(b);
  fill(*ta, 30);
  for (int32_t n = 1; n <= 30; ++n)
    ASSERT_EQ(tb->make(n, std::string(size_t(n) * 300, char('a' + n % 26)))->save(), RC_OK);
  LookingUpRec looking(ta->def, ta->db.get(), tb.get());
  OrderSearch order(0);
  std::vector<Got> got;
  for (KLVRec* r = looking.newRec(DBCMD_FIRST, 0, nullptr, 0, &order, 0); r;
       r = looking.newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &order, 0))
    got.push_back(gotOf(r));
  ASSERT_EQ(got.size(), 30u);
  EXPECT_EQ(looking.walked, 30u * 30u);
  for (int n = 1; n <= 30; ++n) EXPECT_EQ(got[size_t(n - 1)].text, textOf(n)) << n;
}

namespace {

// Records whose text holds a digit: tested on the stored bytes first.
class DigitSearch : public OrderSearch {
public:
  explicit DigitSearch(char digit, bool onBytes, int index = 0)
      : OrderSearch(index), digit_(digit), onBytes_(onBytes) {}
  int compareToRec(KLVRec* rec, void*) override {
    ++decoded;
    return static_cast<RecTest::VarRec*>(rec)->text().std().find(digit_) != std::string::npos ? RC_OK : RC_NO_MATCH;
  }
  bool prepareStoredTest() override { return onBytes_; }
  bool mayMatchStored(KLVRec* navigating, unsigned long, unsigned int, const unsigned char* body,
                      unsigned long length) override {
    unsigned long at = 0, size = 0;
    return !navigating->storedField(body, length, 2, at, size) || std::memchr(body + at, digit_, size);
  }
  int decoded = 0;

private:
  char digit_;
  bool onBytes_;
};

}  // namespace

TEST(ScanRuns, ATestOfTheStoredBytesPassesOverOnlyRecordsThatCannotMatch) {
  inEachMode([](Table& t) {
    fill(t, 120);
    rewrite(t, 17, "7 but deleted", true);
    for (const auto& [first, next] : {std::pair{DBCMD_FIRST, DBCMD_NEXT}, std::pair{DBCMD_LAST, DBCMD_PREV}}) {
      DigitSearch plain('7', false), onBytes('7', true);
      Walker wp(t, plain), wb(t, onBytes);
      if (wp.step(first)) wp.toEnd(next);
      if (wb.step(first)) wb.toEnd(next);
      ASSERT_EQ(wp.got.size(), 20u);   // 7, 27 ... 67, 70-79, 87, 97, 107, 117: 17 is deleted
      EXPECT_EQ(wb.got, wp.got);
      EXPECT_EQ(plain.decoded, 119);
      EXPECT_EQ(onBytes.decoded, 20) << "only the records that hold a 7 are decoded";
    }
  });
}

namespace {

// Changes of another user to records ahead of a walk (from either end, in
// each order) that keeps only texts holding a 1 (1, 10-19, 21, 31 of 40):
// records it would pass over on their bytes come to match, and records it
// would keep no longer do. None is among the first two the walk hands out.
const Change kMatchChanges[] = {
    {"texts ahead come to hold a 1",
     [](Table& w) {
       rewrite(w, 25, "now 1");
       rewrite(w, 5, std::string(3000, '1'));
     }},
    {"texts ahead hold a 1 no more",
     [](Table& w) {
       rewrite(w, 18, "none");
       rewrite(w, 14, std::string(3000, 'n'));
     }},
    {"records ahead that hold a 1 deleted",
     [](Table& w) {
       rewrite(w, 16, "gone 1", true);
       rewrite(w, 13, "gone 1", true);
     }},
    {"300 records appended, some holding a 1",
     [](Table& w) {
       for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(w.make(5000 + i, "new " + std::to_string(i))->save(), RC_OK);
     }},
};

}  // namespace

// A walk whose search passes most records over on their stored bytes (through
// an index, many of them within one step) goes on after another user's change
// as a fresh walk with the same search does: a record's bytes are those of
// the table as the walk reaches it. So does a walk that decodes every record
// (through an index it copies each body alone out of the file's mapping).
TEST(ScanRuns, AWalkPassingRecordsOverOnTheirBytesSeesAnotherUsersChanges) {
  for (const bool onBytes : {true, false})
  for (const Writer writer : {inThisProcess, inAnotherProcess})
  for (const WalkOrder& o : kOrders)
  for (const Change& c : kMatchChanges) {
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(std::string(o.what) + ", " + c.what + (forward ? ", forward" : ", backward") +
                   (writer == inThisProcess ? ", this process" : ", another process") +
                   (onBytes ? ", on the bytes" : ", decoded"));
      const int first = forward ? DBCMD_FIRST : DBCMD_LAST, next = forward ? DBCMD_NEXT : DBCMD_PREV;
      ScratchDir dir;
      {
        auto w = openShared(dir);
        fill(*w, 40, o.key);
      }
      auto reader = openShared(dir);
      DigitSearch ones('1', onBytes, o.index);
      Walker walk(*reader, ones);
      ASSERT_TRUE(walk.step(first));
      ASSERT_TRUE(walk.step(next));
      writer(dir, c.run);
      walk.toEnd(next);
      auto fresh = openShared(dir);
      DigitSearch decoded('1', false, o.index);
      Walker again(*fresh, decoded);
      if (again.step(first)) again.toEnd(next);
      expectGoesOnAsFresh(walk, 2, again.got);
      if (onBytes) {
        EXPECT_LT(ones.decoded, decoded.decoded) << "the bytes spared decoding";
      }
    }
  }
}

namespace {

// The same search, with one write by another open of the table made while it
// tests a record's bytes, after it read them: the last x of that record's text
// becomes want (the body file alone is written, in place, as a repair may).
class WrittenWhileTested : public DigitSearch {
public:
  WrittenWhileTested(char digit, int index, Table& writer, unsigned long recNum, char want)
      : DigitSearch(digit, true, index), writer_(writer), recNum_(recNum), want_(want) {}
  bool mayMatchStored(KLVRec* navigating, unsigned long type, unsigned int status, const unsigned char* body,
                      unsigned long length) override {
    const bool may = DigitSearch::mayMatchStored(navigating, type, status, body, length);
    const std::string mark = "first " + std::to_string(recNum_) + " ";
    if (!written && std::search(body, body + length, mark.begin(), mark.end()) != body + length) {
      written = true;
      unsigned char image[KLVVDB_SLOT_SIZE];
      EXPECT_EQ(writer_.db->readSlot(recNum_, image), RC_OK);
      std::vector<unsigned char> bytes(KLVSlot::length(image));
      EXPECT_EQ(writer_.db->bodyFile.readBlock(KLVSlot::offset(image), bytes.size(), bytes.data()), RC_OK);
      *std::find(bytes.rbegin(), bytes.rend(), 'x') = static_cast<unsigned char>(want_);
      EXPECT_EQ(writer_.db->bodyFile.writeBlock(KLVSlot::offset(image), bytes.size(), bytes.data()), RC_OK);
    }
    return may;
  }
  bool written = false;

private:
  Table& writer_;
  unsigned long recNum_;
  char want_;
};

// A record whose bytes another user writes while the search tests them is
// taken as the file holds it after the write, not as the test found it: a
// walk reading the bytes where they lie in the file checks them afterwards.
void expectWrittenWhileTestedTakenAsWritten() {
  for (const WalkOrder& o : {kOrders[0], kOrders[1]})
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(std::string(o.what) + (forward ? ", forward" : ", backward"));
    const int first = forward ? DBCMD_FIRST : DBCMD_LAST, next = forward ? DBCMD_NEXT : DBCMD_PREV;
    ScratchDir dir;
    auto writer = openShared(dir);
    fill(*writer, 40, o.key);
    auto reader = openShared(dir);
    WrittenWhileTested ones('1', o.index, *writer, 20, '1');
    Walker walk(*reader, ones);
    if (walk.step(first)) walk.toEnd(next);
    ASSERT_TRUE(ones.written);
    auto fresh = openShared(dir);
    DigitSearch decoded('1', false, o.index);
    Walker again(*fresh, decoded);
    if (again.step(first)) again.toEnd(next);
    ASSERT_TRUE(std::any_of(again.got.begin(), again.got.end(), [](const Got& g) { return g.recNum == 20; }));
    EXPECT_EQ(walk.got, again.got);
  }
}

}  // namespace

TEST(ScanRuns, ARecordWrittenWhileItsBytesAreTestedIsTakenAsWritten) { expectWrittenWhileTestedTakenAsWritten(); }

// The same after the thread saved into tables in more directories than the
// process has guarded mappings, each closed (and its directory gone) before
// the next: what their saves left must not keep the body file from being
// mapped and lent in place.
TEST(ScanRuns, ARecordWrittenWhileItsBytesAreTestedIsTakenAsWrittenAfterManyTablesCameAndWent) {
  for (int i = 0; i < 600; ++i) {
    ScratchDir dir;
    auto t = openShared(dir);
    ASSERT_EQ(t->make(i, textOf(1))->save(), RC_OK);
  }
  expectWrittenWhileTestedTakenAsWritten();
}

// A walk of a shared table that goes on inside a write batch of its thread,
// after saves into the batch, sees what the batch holds: read from the file
// in place or from its runs, it would find the bytes before them.
TEST(ScanRuns, ASharedWalkGoingOnInsideAWriteBatchSeesTheChangesItHolds) {
  for (const bool onBytes : {false, true}) {
    SCOPED_TRACE(onBytes ? "tested on the bytes" : "decoded");
    ScratchDir dir;
    auto t = openShared(dir);
    fill(*t, 40);
    DigitSearch ones('1', onBytes);
    Walker walk(*t, ones);
    ASSERT_TRUE(walk.step(DBCMD_FIRST));
    ASSERT_TRUE(walk.step(DBCMD_NEXT));
    std::optional<KLVWriteBatch> batch(std::in_place);
    rewrite(*t, 25, "now 1");
    rewrite(*t, 14, "none");
    walk.toEnd(DBCMD_NEXT);
    std::vector<unsigned long> got;
    for (const Got& g : walk.got) got.push_back(g.recNum);
    batch->stop();
    ASSERT_FALSE(batch->changes().empty());
    for (size_t i = 0; i < batch->changes().size(); ++i) ASSERT_EQ(batch->apply(i), RC_OK);
    batch.reset();
    EXPECT_EQ(got, (std::vector<unsigned long>{1, 10, 11, 12, 13, 15, 16, 17, 18, 19, 21, 25, 31}));
  }
}

// Bodies saved again at the end of the body file lie far from the run of the
// others: each is read alone, and the run goes on serving the rest.
TEST(ScanRuns, BodiesSavedAgainAtTheEndAreReadAloneBesideTheRun) {
  inEachMode([](Table& t) {
    for (int32_t n = 1; n <= 200; ++n)
      ASSERT_EQ(t.make(n, "body " + std::to_string(n) + std::string(90, '.'))->save(), RC_OK);
    for (unsigned long r = 200; r >= 5; r -= 5)
      rewrite(t, r, "moved " + std::to_string(r) + std::string(2000 + r, 'm'));
    std::vector<Got> byNumber;
    for (unsigned long r = 1; r <= 200; ++r) {
      auto rec = t.get(r);
      ASSERT_TRUE(rec);
      byNumber.push_back(gotOf(rec.get()));
    }
    ASSERT_EQ(byNumber[4].text.substr(0, 8), "moved 5m");
    for (const bool forward : {true, false}) {
      OrderSearch order(0);
      Walker w(t, order);
      if (w.step(forward ? DBCMD_FIRST : DBCMD_LAST)) w.toEnd(forward ? DBCMD_NEXT : DBCMD_PREV);
      std::vector<Got> want = byNumber;
      if (!forward) std::reverse(want.begin(), want.end());
      EXPECT_EQ(w.got, want);
    }
  });
}

// A save taken back cuts the files to what they were, below a size the reader
// saw: a run that would reach beyond the end gives way to the body alone.
TEST(ScanRuns, FilesCutBelowASizeSeenAreStillWalkedToTheEnd) {
  ScratchDir dir;
  auto reader = openShared(dir), writer = openShared(dir);
  fill(*writer, 40);
  const std::vector<Got> before = freshWalk(dir, DBCMD_FIRST, DBCMD_NEXT, 0);
  ASSERT_EQ(before.size(), 40u);
  unsigned long bodyEnd = 0, dataEnd = 0;
  ASSERT_EQ(writer->db->bodyFile.setFilePos(KLVFILE_END, &bodyEnd), RC_OK);
  ASSERT_EQ(writer->db->file.setFilePos(KLVFILE_END, &dataEnd), RC_OK);
  ASSERT_EQ(writer->make(41, std::string(60000, 'z'))->save(), RC_OK);
  ASSERT_TRUE(reader->get(41)) << "the reader has seen the longer files";
  ASSERT_EQ(writer->db->bodyFile.setFileSize(bodyEnd), RC_OK);
  ASSERT_EQ(writer->db->file.setFileSize(dataEnd), RC_OK);
  for (const auto& [first, next] : {std::pair{DBCMD_FIRST, DBCMD_NEXT}, std::pair{DBCMD_LAST, DBCMD_PREV}}) {
    OrderSearch order(0);
    Walker w(*reader, order);
    if (w.step(first)) w.toEnd(next);
    std::vector<Got> want = before;
    if (first == DBCMD_LAST) std::reverse(want.begin(), want.end());
    EXPECT_EQ(w.got, want);
  }
}
