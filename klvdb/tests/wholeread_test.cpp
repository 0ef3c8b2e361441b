// What a reader reads while another user saves belongs to one state of the
// table: a record read by number, also when the save rewrites the body in
// place between the reader's read of the slot and of the body, or when a
// writer ended in the middle of its writes and left the table's write mark up;
// and the record a walk hands out when the save came while the walk read
// without locks.
#include <gtest/gtest.h>
#include "db2test.h"
#include "klvchange.h"

using namespace Db2Test;

namespace {

using ScratchDir = IndexTest::FastDir;

// Record 1 stored with a long text; the reader has read it once (its slot and
// body are kept).
struct TwoUsers {
  ScratchDir dir;
  std::unique_ptr<Table> reader = openShared(dir), writer = openShared(dir);
  const std::string longText = std::string(200, 'L');
  TwoUsers() {
    // A refused lock is told at once.
    KLVFileTesting::setLockWaits(20, 20);
    EXPECT_EQ(writer->make(1, longText)->save(), RC_OK);
    auto first = reader->get(1);
    EXPECT_TRUE(first && first->text().std() == longText);
  }
  ~TwoUsers() {
    KLVDbTesting::betweenSlotAndBody(nullptr);
    KLVFileTesting::setLockWaits(0, 0);
  }
  // The writer's save of record 1, shorter (so in place) and marked deleted.
  void rewriteShortAndDeleted() {
    auto rec = writer->get(1);
    ASSERT_TRUE(rec);
    rec->text() = "gone";
    rec->flags |= RECFLAG_DELETED;
    ASSERT_EQ(rec->save(), RC_OK);
  }
  // Whether another user could take record 1's slot exclusively just now.
  bool slotFree() {
    KLVFile& f = writer->db->file;
    const unsigned long at = writer->db->slotOffset(1);
    if (f.lockBlock(at, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0) != RC_OK)
      return false;
    f.lockBlock(at, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    return true;
  }
};

struct Seen {
  std::string text;
  bool deleted;
  bool operator==(const Seen&) const = default;
  friend void PrintTo(const Seen& s, std::ostream* os) {
    *os << '"' << s.text.substr(0, 8) << "\"/" << s.text.size() << (s.deleted ? " deleted" : "");
  }
};

Seen seen(Table& t, unsigned long r, bool throughLoad) {
  std::unique_ptr<RecTest::VarRec> rec;
  if (throughLoad) {
    rec = t.make(0, "");
    if (rec->load(r) != RC_OK) return {"<unreadable>", false};
  } else {
    rec = t.get(r);
    if (!rec) return {"<unreadable>", false};
  }
  return {rec->text().std(), (rec->flags & RECFLAG_DELETED) != 0};
}

TEST(WholeRead, ASaveBetweenTheReadsOfSlotAndBodyIsSeenWhole) {
  for (bool throughLoad : {false, true}) {
    SCOPED_TRACE(throughLoad ? "load" : "newRec by number");
    TwoUsers users;
    bool ran = false;
    KLVDbTesting::betweenSlotAndBody([&] {
      ran = true;
      users.rewriteShortAndDeleted();
    });
    // Before the mend: the old slot (not deleted, 200 bytes long) with the
    // new body written over the start of the old one.
    EXPECT_EQ(seen(*users.reader, 1, throughLoad), (Seen{"gone", true}));
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen(*users.reader, 1, throughLoad), (Seen{"gone", true}));
  }
}

TEST(WholeRead, AWriterGoneInTheMiddleOfItsWritesLeavesReadsLockedUntilTheNextSave) {
  TwoUsers users;
  // A writer that marked its run of writes and ended before it was done.
  KLVChangeCounter gone;
  ASSERT_TRUE(gone.open(users.dir.path + "item.dbc", true));
  ASSERT_TRUE(gone.isMapped());
  ASSERT_NE(gone.beginWrites(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITERS_SLOT, false), 0u);
  std::uint64_t stamp = 0;
  EXPECT_FALSE(users.reader->db->writesQuiet(stamp));

  // The reader then holds the slot while it reads both, and reads them right.
  bool freeBetween = true;
  KLVDbTesting::betweenSlotAndBody([&] { freeBetween = users.slotFree(); });
  EXPECT_EQ(seen(*users.reader, 1, false), (Seen{users.longText, false}));
  EXPECT_FALSE(freeBetween) << "the reader holds the slot between its reads";
  EXPECT_TRUE(users.slotFree()) << "and gives it up";

  // The next save marks a whole run: reads take no locks again.
  users.rewriteShortAndDeleted();
  EXPECT_TRUE(users.reader->db->writesQuiet(stamp));
  KLVDbTesting::betweenSlotAndBody([&] { freeBetween = users.slotFree(); });
  EXPECT_EQ(seen(*users.reader, 1, false), (Seen{"gone", true}));
  EXPECT_TRUE(freeBetween);
}

// The reader's own save came last; then another process saves the record (in
// place, or grown to the end of the body file, marked deleted or not). The
// reader's next read by number, load, or load for change sees that save whole:
// its own write mark does not stand for the other's, and the slot, no longer
// kept, comes from the file.
TEST(WholeRead, AnotherProcessSaveAfterTheReaderOwnIsSeenAtTheNextRead) {
  struct Case {
    const char* name;
    std::string text;
    bool deleted;
    bool between;   // the other process saves between the reader's reads of slot and body
  };
  const Case cases[] = {
      {"in place", "short", false, false},
      {"grown", std::string(400, 'G'), false, false},
      {"in place, deleted", "gone", true, false},
      {"between the reads, in place", "mid", true, true},
      {"between the reads, grown", std::string(300, 'M'), false, true},
  };
  for (const Case& c : cases)
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(std::string(c.name) + (way == 0 ? ", by number" : way == 1 ? ", load" : ", for change"));
      ScratchDir dir;
      auto reader = openShared(dir);
      ASSERT_EQ(reader->make(1, std::string(200, 'L'))->save(), RC_OK);
      rewrite(*reader, 1, std::string(200, 'O'));   // the reader's own save, the last one so far
      const auto otherSaves = [&] {
        inChildProcess([&] {
          auto other = openShared(dir);
          rewrite(*other, 1, c.text, c.deleted);
        });
      };
      bool ran = false;
      if (c.between) {
        KLVDbTesting::betweenSlotAndBody([&] {
          ran = true;
          otherSaves();
        });
      } else {
        otherSaves();
      }
      std::unique_ptr<RecTest::VarRec> rec;
      if (way == 1) {
        rec = reader->make(0, "");
        ASSERT_EQ(rec->load(1), RC_OK);
      } else {
        rec = reader->get(1, way == 2 ? DBFLAG_ALLOW_DELETED | DBFLAG_USE : unsigned(DBFLAG_ALLOW_DELETED));
        ASSERT_TRUE(rec);
      }
      KLVDbTesting::betweenSlotAndBody(nullptr);
      EXPECT_EQ(ran, c.between);
      EXPECT_EQ((Seen{rec->text().std(), (rec->flags & RECFLAG_DELETED) != 0}), (Seen{c.text, c.deleted}));
      if (way == 2) {
        EXPECT_TRUE(rec->isInUse());
      }
    }
}

// While nobody writes the table, a slot that is not kept is read without a
// lock of its own: another user's exclusive hold on it outside a run of
// writes (the first step of taking a record into use, or of a save before it
// locks the indexes) keeps no reader waiting, and what it reads is the record.
TEST(WholeRead, AColdSlotIsReadWithoutWaitingForAHoldOutsideARunOfWrites) {
  TwoUsers users;
  rewrite(*users.writer, 1, "changed");   // the reader's kept slot is void now
  KLVFile& f = users.writer->db->file;
  const unsigned long at = users.writer->db->slotOffset(1);
  ASSERT_EQ(f.lockBlock(at, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
  std::uint64_t stamp = 0;
  EXPECT_TRUE(users.reader->db->writesQuiet(stamp));
  // A read that waited for the hold would end in a question: Cancel.
  int questions = 0;
  ITesting::setMessageResponder([&](const ITesting::ShownMessage&) {
    ++questions;
    return IMessageBox::cancel;
  });
  const unsigned long waits = KLVFile::threadLockWaits();
  EXPECT_EQ(seen(*users.reader, 1, false), (Seen{"changed", false}));
  EXPECT_EQ(seen(*users.reader, 1, true), (Seen{"changed", false}));
  EXPECT_EQ(KLVFile::threadLockWaits(), waits);
  EXPECT_EQ(questions, 0);
  ITesting::setMessageResponder(ITesting::answerDefault);
  f.lockBlock(at, KLVVDB_SLOT_SIZE, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
}

// A walk's search whose test of a record runs `during` once.
class SaveDuringTheTest : public OrderSearch {
public:
  using OrderSearch::OrderSearch;
  std::function<void()> during;
  int compareToRec(KLVRec*, void*) override {
    if (during) std::exchange(during, nullptr)();
    return RC_OK;
  }
};

struct Row {
  unsigned long recNum;
  int32_t number;
  std::string text;
  bool operator==(const Row&) const = default;
  friend void PrintTo(const Row& r, std::ostream* os) { *os << r.recNum << ":" << r.number << " \"" << r.text << '"'; }
};

TEST(WholeRead, AWalkHandsOutWhatASaveDuringItsReadsLeft) {
  ScratchDir dir;
  auto reader = openShared(dir), writer = openShared(dir);
  for (int32_t n : {10, 20, 30}) ASSERT_EQ(writer->make(n, "text " + std::to_string(n))->save(), RC_OK);
  auto change = [&](int32_t number, const char* text) {
    auto rec = writer->get(1);
    ASSERT_TRUE(rec);
    rec->number().value = number;
    rec->text() = text;
    ASSERT_EQ(rec->save(), RC_OK);
  };
  auto walk = [&](SaveDuringTheTest& search) {
    std::vector<Row> rows;
    for (KLVRec* r = reader->prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &search, 0); r && rows.size() < 10;
         r = reader->prototype->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &search, 0)) {
      auto* v = static_cast<RecTest::VarRec*>(r);
      rows.push_back({r->recNum, v->number().value, v->text().std()});
    }
    return rows;
  };

  // In index order: record 1 moves from the first place to the last while
  // the walk reads it; the walk never hands it out twice.
  SaveDuringTheTest byNumber(1);
  byNumber.during = [&] { change(100, "moved"); };
  EXPECT_EQ(walk(byNumber), (std::vector<Row>{{2, 20, "text 20"}, {3, 30, "text 30"}, {1, 100, "moved"}}));
  // In record order: record 1's body is rewritten in place.
  SaveDuringTheTest inOrder(0);
  inOrder.during = [&] { change(7, "short"); };
  EXPECT_EQ(walk(inOrder), (std::vector<Row>{{1, 7, "short"}, {2, 20, "text 20"}, {3, 30, "text 30"}}));
}

}  // namespace
