// Record tables: the bytes of .db and .dbv files, loading, types without loading,
// the read-only 10-byte layout, damaged slots, and records taken into use by
// several users.
#include <gtest/gtest.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include "klvprog.h"
#include "klvproginit.h"
#include "rectest.h"
#include "testing.h"

using namespace IndexTest;
using namespace RecTest;
using Bytes = std::vector<unsigned char>;

namespace {

// Joins the parts end to end, so an expected file image can be written as header, slots and
// leftovers in file order.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Low byte first whatever the host's byte order: 0x01020304 gives 4, 3, 2, 1.
Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// One .db slot of a variable-length table: 1 status byte, then type, offset and length of 4 bytes
// each, 13 in all. Offset and length locate the body in the .dbv file.
Bytes slot13(uint8_t status, uint32_t type, uint32_t offset, uint32_t length) {
  return cat({{status}, le32(type), le32(offset), le32(length)});
}
// Both files begin with these four bytes, so slot 1 and the first body both start at offset 4.
const Bytes kHeader = {1, 0, 0, 0};

// Gives each test its own directory and a three-field definition built around a VarRec prototype.
// No table is opened here, because the tests differ in how they create or damage the files first.
// TearDown deletes whatever def then points to, so a test may replace it.
class Tables : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::clearShownMessages();
    prototype = new VarRec(nullptr, nullptr);
    def = makeDefinition(prototype, 40);
  }
  void TearDown() override { delete def; }
  std::string db() const { return dir.file("item.db"); }
  std::string dbv() const { return dir.file("item.dbv"); }

  ScratchDir dir;
  VarRec* prototype = nullptr;
  KLVRecDef* def = nullptr;
};

}  // namespace

// Follows one record through a growing, an equal and a shrinking body, then compares both files
// byte by byte. "Ann" packs to 4 + 4 + 2 = 10 bytes at offset 4. "Anne" needs 11 and goes to the
// end, offset 14. "Anna" also needs 11 and "Al" only 9, so both overwrite that place.
TEST_F(Tables, VariableLengthBodiesMoveOnlyWhenTheyGrow) {
  {
    KLVVDb table(db().c_str(), KLVFile::openCreate);
    EXPECT_EQ(readAll(db()), kHeader);
    EXPECT_EQ(readAll(dbv()), kHeader);
    EXPECT_EQ(table.numRecs(), 0u);
    EXPECT_EQ(table.flags & KLVDB_FLAG_VARIABLE, KLVDB_FLAG_VARIABLE);

    VarRec a(def, &table);
    a.number().value = 0x01020304;
    a.text() = "Ann";
    a.small().value = 5;
    a.recordType.value = 200;
    ASSERT_EQ(store(a, nullptr), RC_OK);
    EXPECT_EQ(a.recNum, 1u);

    VarRec empty(nullptr, &table);   // no stored fields: an empty body
    empty.recordType.value = 3;
    ASSERT_EQ(store(empty, nullptr), RC_OK);
    EXPECT_EQ(empty.recNum, 2u);

    for (const char* text : {"Anne", "Anna", "Al"}) {   // grows by one, same length, shrinks
      // Loaded anew in each round, because its slot image tells store() where the body lies now
      // and how much room it has.
      VarRec stored(def, &table);
      ASSERT_EQ(stored.load(1), RC_OK);
      a.text() = text;
      ASSERT_EQ(store(a, &stored), RC_OK);
    }
    a.markDeleted();
    EXPECT_EQ(readAll(db())[4], 0) << "the mark reaches the file only with the next save";
    VarRec stored(def, &table);
    ASSERT_EQ(stored.load(1), RC_OK);
    // The body is the same length as before, so it stays at 14 and only the status byte of the
    // slot changes, from 0 to 1.
    ASSERT_EQ(store(a, &stored), RC_OK);
    EXPECT_EQ(table.numRecs(), 2u);
  }
  const Bytes ann = {4, 3, 2, 1, 'A', 'n', 'n', 0, 5, 0};
  // "Al" covers 9 of the 11 bytes "Anna" used; the last two remain in the file, and the slot's
  // length of 9 keeps them out of the record.
  const Bytes al = {4, 3, 2, 1, 'A', 'l', 0, 5, 0, /* left of "Anna" */ 5, 0};
  EXPECT_EQ(readAll(db()), cat({kHeader, slot13(1, 200, 14, 9), slot13(0, 3, 0, 0)}));
  EXPECT_EQ(readAll(dbv()), cat({kHeader, ann, al}));

  // A second table object on the same files, so the values below come from disk and not from the
  // records above.
  KLVVDb table(db().c_str(), KLVFile::openReadWrite);
  VarRec r(def, &table);
  ASSERT_EQ(r.load(1), RC_OK);
  EXPECT_EQ(r.number().value, 0x01020304);
  EXPECT_EQ(r.text(), "Al");
  EXPECT_EQ(r.small().value, 5);
  EXPECT_EQ(r.flags, RECFLAG_DELETED) << "load does not look at the deleted bit";
  EXPECT_EQ(r.recordType.value, 200);
  ASSERT_EQ(r.load(2), RC_OK);   // an empty body: every field at its default
  EXPECT_EQ(r.number().value, 0);
  // 7 is the default makeDefinition gives field 3; the other fields start at zero or empty.
  EXPECT_EQ(r.small().value, 7);
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(r.recordType.value, 3);
  EXPECT_EQ(r.load(3), RC_BAD_RECNUM);
  // A refused load leaves the record as it was, still number 2.
  EXPECT_EQ(r.recNum, 2u);
  // Set to something other than the default, so that the next load is seen to reset it: record
  // number 0 stands for a new, empty record and loads without error.
  r.number().value = 9;
  ASSERT_EQ(r.load(0), RC_OK);
  EXPECT_EQ(r.recNum, 0u);
  EXPECT_EQ(r.number().value, 0);
  EXPECT_EQ(r.small().value, 7);

  ASSERT_EQ(r.load(1), RC_OK);
  std::unique_ptr<KLVRec> copy(r.copyRec(0));
  auto* c = dynamic_cast<VarRec*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->flags, RECFLAG_DELETED);
  EXPECT_EQ(c->recordType.value, 200);
  EXPECT_EQ(c->text(), "Al");
}

TEST_F(Tables, TypesWithoutLoading) {
  // 4 header bytes, two slots of 13 and 3 stray bytes: (33 - 4) / 13 gives 2 whole slots.
  writeAll(db(), cat({kHeader, slot13(0, 200, 0, 0), slot13(0, 0x12345678, 0, 0), {9, 9, 9}}));
  writeAll(dbv(), kHeader);
  KLVVDb table(db().c_str(), KLVFile::openReadWrite);
  EXPECT_EQ(table.numRecs(), 2u) << "a partial slot at the end is not counted";
  struct Case { unsigned long recNum; int rc; unsigned long type; };
  for (Case c : {Case{0, RC_BAD_RECNUM, 0}, Case{1, RC_OK, 200}, Case{2, RC_OK, 0x12345678}, Case{3, RC_BAD_RECNUM, 0}}) {
    // Starts at a value no case expects, which shows that a refused call sets the type to 0
    // instead of leaving it alone.
    unsigned long type = 99;
    EXPECT_EQ(table.getTypeWithoutLoading(c.recNum, type), c.rc) << c.recNum;
    EXPECT_EQ(type, c.type) << c.recNum;
  }
  EXPECT_EQ(table.saveTypeOnly(0, 5), RC_BAD_RECNUM);
  EXPECT_EQ(table.saveTypeOnly(3, 5), RC_BAD_RECNUM);
  ASSERT_EQ(table.saveTypeOnly(1, 0xABCDEF01), RC_OK);
  // Only the four type bytes of slot 1 differ; the status, the other slot and the stray tail are
  // untouched.
  EXPECT_EQ(readAll(db()), cat({kHeader, slot13(0, 0xABCDEF01, 0, 0), slot13(0, 0x12345678, 0, 0), {9, 9, 9}}));
}

// Tables of the older layout: 10-byte slots with an 8-bit type, read only.
TEST_F(Tables, TenByteSlotsAreWidenedWhenRead) {
  const Bytes body = {4, 3, 2, 1, 'B', 0, 6, 0};
  writeAll(db(), cat({kHeader, {0, 0xC8}, le32(4), le32(8), {4, 7}, le32(0), le32(0)}));
  writeAll(dbv(), cat({kHeader, body}));
  KLVVDb table(db().c_str(), KLVFile::openReadWrite);
  // Must be set before anything counts or reads slots: the 20 bytes after the header are two slots
  // of 10, but would count as one slot of 13.
  table.recSize = KLVVDB_OLD_SLOT_SIZE;
  table.uses8BitTypes = 1;
  EXPECT_EQ(table.numRecs(), 2u);
  unsigned char image[13];
  ASSERT_EQ(table.readSlot(1, image), RC_OK);
  // Callers get the 13-byte form whatever the file holds: the single type byte 0xC8 becomes the
  // 32-bit value 200, while status, offset and length are carried over.
  EXPECT_EQ(Bytes(image, image + 13), slot13(0, 200, 4, 8));
  VarRec r(def, &table);
  ASSERT_EQ(r.load(1), RC_OK);
  EXPECT_EQ(r.recordType.value, 200);
  EXPECT_EQ(r.text(), "B");
  EXPECT_EQ(r.small().value, 6);
  ASSERT_EQ(r.load(2), RC_OK);
  // The status byte arrives whole, including bits other than the deleted one.
  EXPECT_EQ(r.flags, 4);
  EXPECT_EQ(r.recordType.value, 7);
  ASSERT_EQ(table.saveTypeOnly(1, 0x1FF), RC_OK);   // only the low byte is stored
  // 0x1FF is cut to 0xFF, and the offset right behind the one-byte type is not overwritten.
  EXPECT_EQ(readAll(db()), cat({kHeader, {0, 0xFF}, le32(4), le32(8), {4, 7}, le32(0), le32(0)}));
}

TEST_F(Tables, FixedSlotsHoldTheFlagByteAndTheFieldsZeroFilled) {
  // The definition from SetUp is built for VarRec, so it is replaced by one with a FixedRec
  // prototype; TearDown deletes the new one.
  delete def;
  auto* fixedProto = new FixedRec(nullptr, nullptr);
  def = makeDefinition(fixedProto, 41);
  {
    // 12 is the size of a whole slot, flag byte included, which leaves 11 bytes for the fields.
    KLVDb table(db().c_str(), 12, KLVFile::openCreate);
    EXPECT_EQ(readAll(db()), kHeader);
    EXPECT_EQ(table.numRecs(), 0u);
    FixedRec a(def, &table);
    a.number().value = 0x01020304;
    a.text() = "Ann";
    a.small().value = 5;
    ASSERT_EQ(store(a), RC_OK);
    EXPECT_EQ(a.recNum, 1u);
    FixedRec b(def, &table);
    b.text() = "Annabelle";   // packs to 17 bytes: only 12 are stored
    b.markDeleted();
    ASSERT_EQ(store(b), RC_OK);
    EXPECT_EQ(b.recNum, 2u);
  }
  // The first record packs to 1 + 4 + 4 + 2 = 11 bytes and gets one zero as filler. The second is
  // cut after "Annabel", losing the end of the text and all of field 3.
  Bytes want = cat({kHeader, {0, 4, 3, 2, 1, 'A', 'n', 'n', 0, 5, 0, 0}, {1, 0, 0, 0, 0, 'A', 'n', 'n', 'a', 'b', 'e', 'l'}});
  EXPECT_EQ(readAll(db()), want);

  want.insert(want.end(), 6, 0xEE);   // half a slot more
  writeAll(db(), want);
  KLVDb table(db().c_str(), 12, KLVFile::openReadWrite);
  EXPECT_EQ(table.numRecs(), 2u);
  FixedRec r(def, &table);
  EXPECT_EQ(r.numRecs(), 2u);
  ASSERT_EQ(r.load(1), RC_OK);
  EXPECT_EQ(r.recNum, 1u);
  EXPECT_EQ(r.number().value, 0x01020304);
  EXPECT_EQ(r.text(), "Ann");
  EXPECT_EQ(r.small().value, 5);
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(r.load(3), RC_BAD_RECNUM);
  ASSERT_EQ(r.load(0), RC_OK);
  EXPECT_EQ(r.recNum, 0u);
  EXPECT_EQ(r.small().value, 7);
  r.markDeleted();
  EXPECT_EQ(r.flags, RECFLAG_DELETED);
  // Marking a record deleted changes memory only; no slot was written.
  EXPECT_EQ(readAll(db()), want);
}

// Slots name bodies that are not there: the load fails with a read failure and
// allocates nothing for the length the slot claims.
TEST_F(Tables, SlotsNamingBodiesOutsideTheBodyFileGiveReadFailures) {
  const Bytes body = {4, 3, 2, 1, 'A', 0, 5, 0};   // 8 bytes at offset 4: .dbv is 12 long
  struct Case { const char* name; uint32_t offset, length; int rc; };
  // With a 12-byte body file, 4 + 8 just fits and 5 + 8 = 13 does not. 0xFFFFFFFF + 5 would wrap
  // to 4 in 32 bits and look valid, so the bounds must hold without wrapping. An empty body reads
  // nothing, so its offset does not matter. A length of 2 lies inside the file but ends within the
  // 4-byte number.
  const Case cases[] = {
      {"the body exactly", 4, 8, RC_OK},
      {"one byte past the end", 5, 8, RC_READ_FAILED},
      {"length near 4 GB", 4, 0xFFFFFFF0u, RC_READ_FAILED},
      {"offset near 4 GB", 0xFFFFFFFFu, 5, RC_READ_FAILED},
      {"offset past the end, empty body", 0xFFFFFFFFu, 0, RC_OK},
      {"body ends inside a field", 4, 2, RC_READ_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ITesting::clearShownMessages();
    writeAll(db(), cat({kHeader, slot13(0, 1, c.offset, c.length)}));
    writeAll(dbv(), cat({kHeader, body}));
    KLVVDb table(db().c_str(), KLVFile::openReadWrite);
    VarRec r(def, &table);
    EXPECT_EQ(r.load(1), c.rc);
    // Neither a good nor a failed load may change or extend the body file.
    EXPECT_EQ(readAll(dbv()), cat({kHeader, body}));
  }
}

// The files vanish while the table is closed, so openFiles has to create them again and write the
// header that the constructor wrote the first time.
TEST_F(Tables, ReopenedFilesFoundMissingGetTheirHeaders) {
  KLVVDb table(db().c_str(), KLVFile::openCreate);
  table.closeFiles();
  std::remove(db().c_str());
  std::remove(dbv().c_str());
  table.openFiles(prototype);
  EXPECT_EQ(readAll(db()), kHeader);
  EXPECT_EQ(readAll(dbv()), kHeader);
}

// Erasing goes on past an index file that cannot be erased, which is reported.
TEST_F(Tables, ErasingATableReportsAnIndexFileThatStays) {
  const std::string stuck = dir.file("stuck.dbi"), other = dir.file("other.dbi");
  std::filesystem::create_directory(stuck);   // a directory with a file in it cannot be removed
  writeAll(stuck + "/x", {1});
  writeAll(other, {1});
  {
    KLVVDb table(db().c_str(), KLVFile::openCreate);
    // The index that cannot be erased comes first, so the disappearance of the second one proves
    // that the loop went on after the failure.
    table.indexTags[0].fileName = stuck.c_str();
    table.indexTags[1].fileName = other.c_str();
    table.numIndexes = 2;
    // The failure shows up only as a message; the result is still RC_OK.
    EXPECT_EQ(table.eraseFiles(), RC_OK);
    // The names were put in by hand and no index was opened, so the table is destroyed with none
    // counted.
    table.numIndexes = 0;
  }
  EXPECT_FALSE(std::filesystem::exists(db()));
  EXPECT_FALSE(std::filesystem::exists(dbv()));
  EXPECT_FALSE(std::filesystem::exists(other));
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.std(), "Unable to delete index file '" + stuck +
                                     "'.  Data may not be consistent.  To recover: Exit program, Erase *.DBI "
                                     "from data directory, and restart program.");
  EXPECT_EQ(shown[0].owner, nullptr);
}

namespace {

// A thread that stays alive between jobs, so that its locks outlast one call.
class User {
public:
  User() : thread_([this] { loop(); }) {}
  // Sets the flag under the mutex, so the thread cannot miss it between testing its condition and
  // going to sleep. Jobs already queued still run before the join returns.
  ~User() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // Runs fn on this user's thread while the main thread answers message boxes.
  int run(std::function<int()> fn) {
    // A packaged_task can only be moved, while std::function needs something it can copy, hence
    // the shared pointer.
    auto task = std::make_shared<std::packaged_task<int()>>(std::move(fn));
    auto result = task->get_future();
    {
      std::lock_guard<std::mutex> g(m_);
      jobs_.push_back([task] { (*task)(); });
    }
    cv_.notify_all();
    while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) IApplication::processMsgs();
    // Also rethrows here, on the main thread, whatever fn threw.
    return result.get();
  }

private:
  void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return stop_ || !jobs_.empty(); });
        // Leaves only when the queue is empty, which after the wait means that stop_ is set.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs without the mutex, so a job that takes long or waits for an answer does not block the
      // queue.
      job();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  // Declared last because the thread starts in the constructor and uses the members above at once;
  // they must exist by then.
  std::thread thread_;
};

// Adds a program object and a table opened for sharing that already holds record 1. The users in
// these tests are threads working on this one table object, and each lock belongs to the thread
// that took it.
class Users : public Tables {
protected:
  void SetUp() override {
    Tables::SetUp();
    previous = KLVGetProgram();
    KLVProgInit(&program, 0);
    program.setUseLockFile(0);
    KLVDbInit(&program);
    KLVFileTesting::setLockWaits(20, 10);
    {
      // A local table that hides the member of the same name; it is closed at the end of the
      // block, before the files are opened again for sharing.
      KLVVDb table(db().c_str(), KLVFile::openCreate);
      VarRec r(def, &table);
      r.text() = "shared";
      ASSERT_EQ(store(r, nullptr), RC_OK);
    }
    table = std::make_unique<KLVVDb>(db().c_str(), KLVFile::openSharedReadWrite);
  }
  // Undoes SetUp in reverse: the table closes while the program is still installed, then the
  // previous program returns, and the base deletes the definition last.
  void TearDown() override {
    table.reset();
    ITesting::setMessageResponder(ITesting::answerDefault);
    KLVFileTesting::setLockWaits(0, 0);
    KLVDbInit(nullptr);
    KLVProgInit(previous, 0);
    Tables::TearDown();
  }
  // Whether the calling thread can lock record 1's slot exclusively (then it lets go).
  int slotFree() {
    unsigned long at = table->slotOffset(1);
    int rc = table->file.lockBlock(at, 13, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0);
    // Releases the probe's own lock, so asking does not change the answer for the next caller.
    if (rc == RC_OK) table->file.lockBlock(at, 13, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 0);
    return rc;
  }
  // Compares only the start of each text. The count runs from SetUp on, since nothing in these
  // tests clears the messages, so the expected numbers are totals.
  size_t inUseMessages() {
    size_t n = 0;
    for (const auto& m : ITesting::shownMessages())
      if (m.text.std().rfind("Unable to use the record.  It is being used by another user.", 0) == 0) ++n;
    return n;
  }

  TestProgram program;
  KLVProgram* previous = nullptr;
  std::unique_ptr<KLVVDb> table;
};

}  // namespace

TEST_F(Users, ASecondUserOfARecordIsAskedAndMayReadItOnly) {
  VarRec mine(def, table.get());
  ASSERT_EQ(mine.load(1), RC_OK);
  ASSERT_EQ(mine.use(), RC_OK);
  EXPECT_TRUE(mine.isInUse());
  EXPECT_EQ(inUseMessages(), 0u);

  User other;
  // Declared out here to outlive a single job, but created, used and destroyed on the other user's
  // thread, where its lock belongs.
  std::unique_ptr<VarRec> theirs;
  ASSERT_EQ(other.run([&] {
    theirs = std::make_unique<VarRec>(def, table.get());
    return theirs->load(1);
  }), RC_OK);

  // Queued before the job starts, because the box is answered while run() is still waiting for the
  // result.
  ITesting::queueResponses({IMessageBox::cancel});
  EXPECT_EQ(other.run([&] { return theirs->use(); }), RC_LOCK_REFUSED);
  EXPECT_EQ(inUseMessages(), 1u);

  ITesting::queueResponses({IMessageBox::no});
  EXPECT_EQ(other.run([&] { return theirs->use(); }), RC_OK);
  EXPECT_EQ(inUseMessages(), 2u);
  EXPECT_TRUE(theirs->ramFlags & RECFLAG_READONLY);
  EXPECT_FALSE(theirs->isInUse());

  // The read-only record holds no lock: once the first user lets go, the slot is free.
  ASSERT_EQ(mine.unuse(), RC_OK);
  EXPECT_FALSE(mine.isInUse());
  EXPECT_EQ(other.run([&] { return slotFree(); }), RC_OK);

  // Yes asks again; it succeeds once the first user has let go.
  theirs->ramFlags = 0;
  ASSERT_EQ(mine.use(), RC_OK);
  // The answer is given from inside run(), which processes messages on the main thread. The first
  // user's lock is therefore released by the thread that holds it, just before Yes makes the other
  // user try again.
  ITesting::setMessageResponder([&](const ITesting::ShownMessage&) {
    mine.unuse();   // on the main thread, the first user's own
    return IMessageBox::yes;
  });
  EXPECT_EQ(other.run([&] { return theirs->use(); }), RC_OK);
  ITesting::setMessageResponder(ITesting::answerDefault);
  // One question each for Cancel, No and Yes; the repeated attempt succeeded without another.
  EXPECT_EQ(inUseMessages(), 3u);
  EXPECT_TRUE(theirs->isInUse());
  EXPECT_EQ(slotFree(), RC_LOCK_REFUSED);

  // The other user's record lets go of its lock when it is destroyed.
  other.run([&] {
    theirs.reset();
    return 0;
  });
  EXPECT_EQ(slotFree(), RC_OK);
  EXPECT_EQ(mine.use(), RC_OK);
  EXPECT_EQ(inUseMessages(), 3u);
}

// A record that was never stored has number 0 and no slot, so use() has nothing to lock in the
// file and cannot conflict with anyone.
TEST_F(Users, ANewRecordIsOnlyMarkedInUse) {
  VarRec fresh(def, table.get());
  ASSERT_EQ(fresh.use(), RC_OK);
  EXPECT_TRUE(fresh.isInUse());
  User other;
  // Asked from a second thread, since the probe is meant to find locks held by someone else.
  EXPECT_EQ(other.run([&] { return slotFree(); }), RC_OK);
  ASSERT_EQ(fresh.unuse(), RC_OK);
  EXPECT_FALSE(fresh.isInUse());
  EXPECT_EQ(inUseMessages(), 0u);
}
