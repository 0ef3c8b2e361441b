// The save road: index bytes after a few saves, records appended and rewritten,
// read-only records and refusing hooks, the stored copy read under the save's
// locks, and the questions on lock conflicts.
#include <gtest/gtest.h>
#include "db2test.h"
#include "klvprog.h"

using namespace Db2Test;
using IndexTest::readAll;
using IndexTest::ScratchDir;
using RecTest::VarRec;
using Bytes = std::vector<unsigned char>;

namespace {

Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
void put(Bytes& out, size_t at, const Bytes& part) {
  if (out.size() < at + part.size()) out.resize(at + part.size(), 0);
  std::copy(part.begin(), part.end(), out.begin() + long(at));
}

const std::string kConflict =
    "Unable to update the record.  It is being used by another user.  Select RETRY to try again or CANCEL if you "
    "don't want to update the record at this point.";

class Saving : public ::testing::Test {
protected:
  void SetUp() override { ITesting::clearShownMessages(); }
  void TearDown() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    KLVFileTesting::setLockWaits(0, 0);
  }
  ScratchDir dir;
};

// Records what the save road tells its hooks.
class Hook : public KLVSaveHook {
public:
  Hook(int before, std::vector<std::string>* log) : before_(before), log_(log) {}
  int beforeSave(KLVRec*, int) override {
    log_->push_back("before");
    return before_;
  }
  int afterSave(KLVRec* rec, KLVRec* previous, int) override {
    auto* p = static_cast<VarRec*>(previous);
    log_->push_back("after " + std::to_string(rec->recNum) + " was " +
                    (p ? std::to_string(p->number().value) : std::string("none")));
    return 0;
  }

private:
  int before_;
  std::vector<std::string>* log_;
};

}  // namespace

TEST_F(Saving, IndexBytesAfterAFewSaves) {
  Table t(dir);
  ASSERT_EQ(t.open(), RC_OK);
  auto a = t.make(30, "a"), b = t.make(10, "b"), c = t.make(20, "c");
  for (auto* r : {a.get(), b.get(), c.get()}) ASSERT_EQ(r->save(), RC_OK);
  EXPECT_EQ(t.db->numRecs(), 3u);
  EXPECT_EQ(c->recNum, 3u);
  a->number().value = 5;     // key changes
  b->text() = "longer b";    // body grows, key stays
  ASSERT_EQ(a->save(), RC_OK);
  ASSERT_EQ(b->save(), RC_OK);
  EXPECT_EQ(t.db->numRecs(), 3u);

  // Header: version 1, root and first leaf the block at 16, no free block; one
  // leaf of three 12-byte entries {slot, key, slot} in key order, no neighbours.
  Bytes want;
  put(want, 0, le32(1));
  put(want, 4, le32(16));
  put(want, 8, le32(16));
  put(want, 12, le32(0));
  put(want, 16, {0x00, 3, 0});
  const uint32_t s1 = 4, s2 = 17, s3 = 30;
  const std::pair<uint32_t, uint32_t> entries[] = {{5, s1}, {10, s2}, {20, s3}};
  for (size_t i = 0; i < 3; ++i) {
    Bytes e = le32(entries[i].second);
    for (uint8_t x : be32(entries[i].first)) e.push_back(x);
    for (uint8_t x : be32(entries[i].second)) e.push_back(x);
    put(want, 16 + 3 + i * 12, e);
  }
  put(want, 16 + 4088, le32(0));
  put(want, 16 + 4092, le32(0));
  EXPECT_EQ(readAll(t.names[0]), want);

  // Bodies: a kept its place (same length), b moved to the end (it grew).
  EXPECT_EQ(KLVSlot::offset(a->slotImage), 4u);
  EXPECT_EQ(KLVSlot::offset(b->slotImage), readAll(dir.file("item.dbv")).size() - KLVSlot::length(b->slotImage));
}

TEST_F(Saving, ReadOnlyRecordsAndRefusingHooksWriteNothing) {
  KLVFileTesting::setLockWaits(50, 10);
  Table t(dir, 1, KLVFile::openSharedCreate);
  ASSERT_EQ(t.open(), RC_OK);
  auto a = t.make(1, "a");
  ASSERT_EQ(a->save(), RC_OK);
  const Bytes db = readAll(dir.file("item.db")), dbv = readAll(dir.file("item.dbv")), dbi = readAll(t.names[0]);
  auto unchanged = [&] {
    return readAll(dir.file("item.db")) == db && readAll(dir.file("item.dbv")) == dbv &&
           readAll(t.names[0]) == dbi;
  };

  a->number().value = 2;
  a->ramFlags |= RECFLAG_READONLY;
  EXPECT_EQ(a->save(), RC_SAVE_REFUSED);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"Unable to save the record.  This record is marked as READ ONLY.  "
                                                   "It will not be saved."});
  EXPECT_TRUE(unchanged());
  a->ramFlags &= static_cast<unsigned short>(~RECFLAG_READONLY);

  // A refusing hook stops the save before any lock: another user holding the
  // index does not matter.
  std::vector<std::string> log;
  a->saveHooks = new Hook(RC_SAVE_REFUSED, &log);
  ITesting::clearShownMessages();
  KLVFile other;
  ASSERT_EQ(other.open(t.names[0].c_str(), KLVFile::openSharedReadWrite), RC_OK);
  ASSERT_EQ(other.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
  EXPECT_EQ(a->save(), RC_SAVE_REFUSED);
  EXPECT_TRUE(ITesting::shownMessages().empty());
  EXPECT_TRUE(unchanged());
  other.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  other.close();

  // Accepting hooks hear afterwards of the copy that was replaced (none for a
  // new record).
  delete a->saveHooks;
  a->saveHooks = new Hook(RC_OK, &log);
  log.clear();
  ASSERT_EQ(a->save(), RC_OK);
  auto b = t.make(3, "new");
  b->saveHooks = new Hook(RC_OK, &log);
  ASSERT_EQ(b->save(), RC_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after 1 was 1", "before", "after 2 was none"}));
  EXPECT_EQ(a->ramFlags & RECFLAG_CHANGED, 0);
  EXPECT_EQ(t.get(1)->number().value, 2);
}

TEST_F(Saving, TheStoredCopyIsReadEvenWhenMarkedDeleted) {
  Table t(dir);
  ASSERT_EQ(t.open(), RC_OK);
  auto a = t.make(10, "a");
  ASSERT_EQ(a->save(), RC_OK);
  a->deleteAndSave();
  EXPECT_EQ(t.keys(0), (std::vector<Key>{{10, Table::slot(1)}}));

  // Undeleted with a new key: the deleted copy's entry goes.
  a->flags &= static_cast<unsigned char>(~RECFLAG_DELETED);
  a->number().value = 20;
  ASSERT_EQ(a->save(), RC_OK);
  EXPECT_EQ(t.keys(0), (std::vector<Key>{{20, Table::slot(1)}}));

  // A rebuild leaves a deleted record out; undeleted with the same key it comes back.
  a->deleteAndSave();
  ASSERT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, t.db.get(), t.prototype, 0), RC_OK);
  EXPECT_TRUE(t.keys(0).empty());
  a->undeleteAndSave();
  EXPECT_EQ(t.keys(0), (std::vector<Key>{{20, Table::slot(1)}}));
}

// Another process saves the record between this one's load and its save: the
// save replaces the other's entries, not those of what it loaded, and a hook
// hears of the other's copy. Whether the index says which fields its keys
// read (then only those of the copy are decoded) changes nothing of that.
TEST_F(Saving, TheStoredCopyIsWhatAnotherProcessSavedSinceTheLoad) {
  struct Case {
    int keyFieldsUpTo;
    bool hook;
    bool otherDeletes;
  };
  const Case cases[] = {{-1, false, false}, {1, false, false}, {1, true, false},
                        {1, false, true},   {-1, true, true},  {1, true, true}};
  class CopyLog : public KLVSaveHook {
  public:
    explicit CopyLog(std::string* seen) : seen_(seen) {}
    int beforeSave(KLVRec*, int) override { return 0; }
    int afterSave(KLVRec*, KLVRec* previous, int) override {
      auto* p = static_cast<VarRec*>(previous);
      *seen_ = p ? std::to_string(p->number().value) + " " + p->text().std() + " " + std::to_string(p->small().value) +
                       ((p->flags & RECFLAG_DELETED) ? " deleted" : "")
                 : "none";
      return 0;
    }

  private:
    std::string* seen_;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fields " << c.keyFieldsUpTo << " hook " << c.hook << " deletes "
                                    << c.otherDeletes);
    ScratchDir here;
    Table t(here, 1, KLVFile::openSharedCreate);
    // The number index's keys read field 1.
    t.db->indexTags[0].keyFieldsUpTo = c.keyFieldsUpTo;
    ASSERT_EQ(t.open(), RC_OK);
    auto first = t.make(10, "first, of some length");
    first->small().value = 3;
    ASSERT_EQ(first->save(), RC_OK);
    ASSERT_EQ(t.make(20, "second")->save(), RC_OK);
    auto mine = t.get(1);
    ASSERT_TRUE(mine);

    inChildProcess([&] {
      Table other(here.file(""), 1, KLVFile::openSharedReadWrite);
      ASSERT_EQ(other.open(), RC_OK);
      auto rec = other.get(1);
      ASSERT_TRUE(rec);
      rec->number().value = 30;
      rec->text() = "by the other process, longer than the first";
      rec->small().value = 4;
      if (c.otherDeletes) rec->flags |= RECFLAG_DELETED;
      ASSERT_EQ(rec->save(), RC_OK);
    });

    std::string seen;
    if (c.hook) mine->saveHooks = new CopyLog(&seen);
    mine->number().value = 40;
    mine->text() = "mine";
    ASSERT_EQ(mine->save(), RC_OK);
    if (c.hook) {
      EXPECT_EQ(seen, std::string("30 by the other process, longer than the first 4") +
                          (c.otherDeletes ? " deleted" : ""));
    }
    EXPECT_EQ(t.keys(0), (std::vector<Key>{{20, Table::slot(2)}, {40, Table::slot(1)}}));
    EXPECT_EQ(t.get(1)->text().std(), "mine");
    EXPECT_EQ(t.get(1)->small().value, 3);
    EXPECT_EQ(t.get(2)->text().std(), "second");
  }
}

namespace {
// Key builds of the indexes, counted.
int keyBuilds = 0;
template <KLVIndexKeyFn keyFn>
int CountedKey(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
               KLVDbSearch* search, int keyNum) {
  if (command == INDEXCMD_BUILDKEY) ++keyBuilds;
  return keyFn(role, command, db, tag, rec, a, b, search, keyNum);
}
constexpr KLVIndexKeyFn CountedNumberKey = CountedKey<numberKey>;
constexpr KLVIndexKeyFn CountedSmallKey = CountedKey<smallKey>;

// A key read from the text field: its bytes, folded.
int textOf(VarRec* rec, int keyNum, uint32_t& key) {
  if (keyNum != 1) return RC_NOT_FOUND;
  key = 7;
  for (char c : rec->text().std()) key = key * 31 + static_cast<unsigned char>(c);
  return RC_OK;
}
constexpr KLVIndexKeyFn CountedTextKey = CountedKey<tableKey<textOf>>;
}  // namespace

// An index whose key reads the text field, the last it names: a save whose
// stored text is the packed one leaves it alone, any other text updates it,
// also one that only goes on past the stored one's end.
TEST_F(Saving, AnIndexOnATextFieldFollowsEveryOtherTextAndOnlyThat) {
  const char* const texts[] = {"first text", "first text, longer", "first tex", "first tixt", "", "first text"};
  Table t(dir, 1, KLVFile::openCreate, CountedTextKey);
  t.db->indexTags[0].keyFields = {2};
  t.db->indexTags[0].keyFieldsUpTo = 2;
  ASSERT_EQ(t.open(), RC_OK);
  for (auto [number, text] : {std::pair{10, "first text"}, std::pair{20, "second"}}) {
    auto rec = t.make(number, text);
    rec->recordType.value = static_cast<int32_t>(rec->recType());
    ASSERT_EQ(rec->save(), RC_OK);
  }
  std::string stored = "first text";
  for (const char* text : texts) {
    SCOPED_TRACE(std::string("\"") + stored + "\" saved as \"" + text + "\"");
    auto rec = t.get(1);
    ASSERT_TRUE(rec);
    rec->text() = text;
    keyBuilds = 0;
    ASSERT_EQ(rec->save(), RC_OK);
    EXPECT_EQ(keyBuilds > 0, stored != text);
    stored = text;
    uint32_t first = 0, second = 0;
    ASSERT_EQ(textOf(t.get(1).get(), 1, first), RC_OK);
    ASSERT_EQ(textOf(t.get(2).get(), 1, second), RC_OK);
    std::vector<Key> expected{{first, Table::slot(1)}, {second, Table::slot(2)}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(t.keys(0), expected);
  }
}

// When the index says its keys read field 1 only, a save whose stored slot has
// its type and status and whose stored body starts with the packed field 1
// leaves the index without building a key; every other save updates it. Both
// tables end with the bytes of a table whose saves always compare the keys.
TEST_F(Saving, AnIndexWhoseKeyFieldsAreStoredAsPackedIsLeftAlone) {
  struct Step {
    const char* what;
    int32_t number;
    const char* text;
    int32_t small;
    bool deleted;
    bool builds;   // by the table whose index names its key fields
  };
  const Step steps[] = {
      {"a later field, longer", 10, "longer than the first text", 3, false, false},
      {"the key field", 20, "longer than the first text", 3, false, true},
      {"nothing", 20, "longer than the first text", 3, false, false},
      {"later fields, shorter", 20, "short", 9, false, false},
      {"deleted", 20, "short", 9, true, true},
      // A copy marked deleted may have lost its entry in a rebuild.
      {"a later field of a deleted one", 20, "other", 9, true, true},
      {"undeleted", 20, "other", 9, false, true},
      {"the key back", 10, "other", 9, false, true},
  };
  ScratchDir named, unnamed;
  Table kept(named, 1, KLVFile::openCreate, CountedNumberKey), compared(unnamed, 1, KLVFile::openCreate,
                                                                         CountedNumberKey);
  kept.db->indexTags[0].keyFieldsUpTo = 1;
  ASSERT_EQ(compared.db->indexTags[0].keyFieldsUpTo, -1);
  for (Table* t : {&kept, &compared}) {
    ASSERT_EQ(t->open(), RC_OK);
    // Slots that name the records' type, as items' do.
    for (auto [number, text] : {std::pair{10, "first"}, std::pair{15, "second"}}) {
      auto rec = t->make(number, text);
      rec->recordType.value = static_cast<int32_t>(rec->recType());
      ASSERT_EQ(rec->save(), RC_OK);
    }
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (Table* t : {&kept, &compared}) {
      auto rec = t->get(1);
      ASSERT_TRUE(rec);
      rec->number().value = step.number;
      rec->text() = step.text;
      rec->small().value = step.small;
      if (step.deleted) rec->flags |= RECFLAG_DELETED;
      else rec->flags &= static_cast<unsigned char>(~RECFLAG_DELETED);
      keyBuilds = 0;
      ASSERT_EQ(rec->save(), RC_OK);
      EXPECT_EQ(keyBuilds > 0, t == &compared || step.builds);
      auto back = t->get(1);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->text().std(), step.text);
      EXPECT_EQ(back->small().value, step.small);
    }
    EXPECT_EQ(kept.keys(0), compared.keys(0));
    for (const char* file : {"item.db", "item.dbv", "n1.dbi", "item.dbj"})
      EXPECT_EQ(readAll(named.file(file)), readAll(unnamed.file(file))) << file;
  }
  EXPECT_EQ(kept.keys(0), (std::vector<Key>{{10, Table::slot(1)}, {15, Table::slot(2)}}));
}

// Indexes that name the fields their keys read are left alone by a save whose
// stored bytes of those fields are the packed ones, also when a field before
// the last of them changed; a change of any named field, or one the stored body
// ends before, updates them. Either way the files end as those of a table whose
// saves always compare the keys, and another process reads the new record.
TEST_F(Saving, IndexesNamingTheirKeyFieldsAreLeftAloneUnlessOneOfThemChanged) {
  struct Case {
    const char* what;
    std::vector<int> numberFields, smallFields;   // what the two indexes name
    bool shortBody;                               // stored before the definition had field 3
    int32_t number;
    const char* text;
    int32_t small;
    bool builds;
  };
  // Stored first: 10, "first text", 3 (the short body: no field 3, read as 7).
  const Case cases[] = {
      {"the field between the key fields, longer", {1}, {3}, false, 10, "first text, longer", 3, false},
      {"the field between the key fields, shorter", {1}, {3}, false, 10, "first", 3, false},
      {"nothing", {1}, {2, 3}, false, 10, "first text", 3, false},
      {"the first key field", {1}, {3}, false, 11, "first text", 3, true},
      {"the last key field", {1}, {3}, false, 10, "first text", 4, true},
      {"the last key field, all three named", {1, 2}, {3}, false, 10, "first text", 5, true},
      {"a middle key field, longer", {1}, {2, 3}, false, 10, "first text, longer", 3, true},
      {"a middle key field, shorter", {1}, {2, 3}, false, 10, "first", 3, true},
      {"a middle key field, same length", {3, 1}, {2}, false, 10, "first tixt", 3, true},
      {"a key field the stored body lacks", {1}, {3}, true, 10, "first text", 7, true},
      {"a field before it, with a key field the body lacks", {1}, {3}, true, 10, "first", 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir named, unnamed;
    Table kept(named, 2, KLVFile::openSharedCreate, CountedNumberKey),
        compared(unnamed, 2, KLVFile::openSharedCreate, CountedNumberKey);
    for (Table* t : {&kept, &compared}) t->db->indexTags[1].keyFn = CountedSmallKey;
    kept.db->indexTags[0].keyFields = c.numberFields;
    kept.db->indexTags[1].keyFields = c.smallFields;
    for (int i = 0; i < 2; ++i) {
      const std::vector<int>& f = kept.db->indexTags[i].keyFields;
      kept.db->indexTags[i].keyFieldsUpTo = *std::max_element(f.begin(), f.end());
    }
    for (Table* t : {&kept, &compared}) {
      ASSERT_EQ(t->open(), RC_OK);
      if (c.shortBody) {
        // Written by a definition of the first two fields only, its indexes made after.
        auto* shortPrototype = new VarRec(nullptr, nullptr);
        std::unique_ptr<KLVRecDef> shortDef(new KLVRecDef(nullptr, 40, shortPrototype, 2, 0, "", "Short"));
        shortDef->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "Number", 0);
        shortDef->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "Text", 0);
        shortDef->finishInit(0);
        VarRec old(shortDef.get(), t->db.get());
        old.number().value = 10;
        old.text() = "first text";
        old.recordType.value = 40;
        ASSERT_EQ(RecTest::store(old, nullptr), RC_OK);
        ASSERT_EQ(IndexControl(0, INDEXCMD_REBUILDALL, t->db.get(), t->prototype, 0), RC_OK);
      } else {
        auto rec = t->make(10, "first text");
        rec->small().value = 3;
        rec->recordType.value = static_cast<int32_t>(rec->recType());
        ASSERT_EQ(rec->save(), RC_OK);
      }
      auto second = t->make(20, "second");
      second->small().value = 9;
      second->recordType.value = static_cast<int32_t>(second->recType());
      ASSERT_EQ(second->save(), RC_OK);
    }
    for (Table* t : {&kept, &compared}) {
      auto rec = t->get(1);
      ASSERT_TRUE(rec);
      rec->number().value = c.number;
      rec->text() = c.text;
      rec->small().value = c.small;
      keyBuilds = 0;
      ASSERT_EQ(rec->save(), RC_OK);
      EXPECT_EQ(keyBuilds > 0, t == &compared || c.builds);
    }
    const std::vector<Key> numbers{{uint32_t(c.number), Table::slot(1)}, {20, Table::slot(2)}};
    std::vector<Key> smalls{{uint32_t(c.small), Table::slot(1)}, {9, Table::slot(2)}};
    std::sort(smalls.begin(), smalls.end());
    EXPECT_EQ(kept.keys(0), numbers);
    EXPECT_EQ(kept.keys(1), smalls);
    for (const char* file : {"item.db", "item.dbv", "n1.dbi", "n2.dbi", "item.dbj"})
      EXPECT_EQ(readAll(named.file(file)), readAll(unnamed.file(file))) << file;
    inChildProcess([&] {
      Table other(named.file(""), 2, KLVFile::openSharedReadWrite);
      other.db->indexTags[1].keyFn = smallKey;
      ASSERT_EQ(other.open(), RC_OK);
      auto rec = other.get(1);
      ASSERT_TRUE(rec);
      EXPECT_EQ(rec->number().value, c.number);
      EXPECT_EQ(rec->text().std(), c.text);
      EXPECT_EQ(rec->small().value, c.small);
      EXPECT_EQ(other.keys(0), numbers);
      EXPECT_EQ(other.keys(1), smalls);
    });
  }
}

namespace {
// A table of one index whose keys read field 1 and say so, records 1 (10,
// "first") and 2 (20, "second"), open for several users in dir.
std::unique_ptr<Table> KeyFieldTable(const std::string& dir, KLVFile::openModes mode) {
  auto t = std::make_unique<Table>(dir, 1, mode);
  t->db->indexTags[0].keyFields = {1};
  t->db->indexTags[0].keyFieldsUpTo = 1;
  EXPECT_EQ(t->open(), RC_OK);
  return t;
}
// Saves rec with a longer text of its own; whether the save read the stored
// record again rather than taking its load's bytes.
bool SaveReadsAgain(VarRec& rec) {
  rec.text() = "mine, longer than the first";
  bool readAgain = false;
  KLVDbTesting::betweenSlotAndBody([&] { readAgain = true; });
  EXPECT_EQ(rec.save(), RC_OK);
  KLVDbTesting::betweenSlotAndBody(nullptr);
  return readAgain;
}
// Record 1 as SaveReadsAgain saved it with key 10, record 2 with key 20 and
// that text, and the index holding just those keys, here and as another
// process reads them.
void ExpectMineSaved(Table& t, const std::string& dir, const std::string& second) {
  const std::vector<Key> keys{{10, Table::slot(1)}, {20, Table::slot(2)}};
  EXPECT_EQ(t.keys(0), keys);
  inChildProcess([&] {
    auto other = KeyFieldTable(dir, KLVFile::openSharedReadWrite);
    EXPECT_EQ(other->get(1)->text().std(), "mine, longer than the first");
    EXPECT_EQ(other->get(2)->text().std(), second);
    EXPECT_EQ(other->keys(0), keys);
    EXPECT_EQ(storedKeys(*other), keys);
  });
}
void SaveFirstTwo(Table& t) {
  for (auto [number, text] : {std::pair{10, "first"}, std::pair{20, "second"}}) {
    auto rec = t.make(number, text);
    rec->recordType.value = static_cast<int32_t>(rec->recType());
    ASSERT_EQ(rec->save(), RC_OK);
  }
}
}  // namespace

// A record loaded for use is saved from the bytes its load read (it is not
// read again) only while nobody has written the table since the load: a save
// of another record in between, by another thread or process, has the save
// read it again; another user's save of the same record is refused while it
// is in use and changes nothing. The record and its index end right either
// way, as another process reads them.
TEST_F(Saving, ARecordInUseIsSavedFromItsLoadsBytesWhileNobodyWroteTheTable) {
  enum Between { kNothing, kOtherRecordThread, kOtherRecordProcess, kSameRecordThread, kSameRecordProcess };
  struct Case {
    const char* what;
    Between between;
    bool readAgain;
  };
  const Case cases[] = {
      {"nothing", kNothing, false},
      {"another thread saved record 2", kOtherRecordThread, true},
      {"another process saved record 2", kOtherRecordProcess, true},
      {"another thread's save of record 1 refused", kSameRecordThread, false},
      {"another process's save of record 1 refused", kSameRecordProcess, false},
  };
  KLVFileTesting::setLockWaits(50, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir here;
    auto t = KeyFieldTable(here.file(""), KLVFile::openSharedCreate);
    SaveFirstTwo(*t);
    auto mine = t->get(1, DBFLAG_USE);
    ASSERT_TRUE(mine);
    ASSERT_TRUE(mine->isInUse());
    auto saveOfOne = [](Table& in) {
      // The lock's own question first (ignore), then the save's (cancel).
      ITesting::queueResponses({IMessageBox::ignore, IMessageBox::cancel});
      auto rec = in.get(1);
      rec->number().value = 99;
      rec->text() = "not saved";
      return rec->save();
    };
    std::string second = "second";
    switch (c.between) {
      case kNothing: break;
      case kOtherRecordThread:
        second = "by another thread";
        EXPECT_EQ(RecTest::onOtherThread([&] {
                    rewrite(*t, 2, second);
                    return 0;
                  }),
                  0);
        break;
      case kOtherRecordProcess:
        second = "by another process";
        inChildProcess([&] { rewrite(*KeyFieldTable(here.file(""), KLVFile::openSharedReadWrite), 2, second); });
        break;
      case kSameRecordThread:
        EXPECT_EQ(RecTest::onOtherThread([&] { return saveOfOne(*t); }), RC_LOCK_REFUSED);
        break;
      case kSameRecordProcess:
        inChildProcess([&] {
          EXPECT_EQ(saveOfOne(*KeyFieldTable(here.file(""), KLVFile::openSharedReadWrite)), RC_LOCK_REFUSED);
        });
        break;
    }
    EXPECT_EQ(SaveReadsAgain(*mine), c.readAgain);
    mine.reset();
    ExpectMineSaved(*t, here.file(""), second);
  }
}

// A record taken alone by its number, not for use, is saved from the bytes
// its load read only while nobody has written the table since: another
// thread's or process's save of the same record in between (which nothing
// keeps out) changes its key, and the save must read the record again to
// take that key out of the index. A record a walk read is read again.
TEST_F(Saving, ARecordTakenAloneIsSavedFromItsLoadsBytesWhileNobodyWroteTheTable) {
  enum Between { kNothing, kSameRecordThread, kSameRecordProcess, kWalk };
  struct Case {
    const char* what;
    Between between;
    bool readAgain;
  };
  const Case cases[] = {
      {"nothing", kNothing, false},
      {"another thread saved record 1 with another key", kSameRecordThread, true},
      {"another process saved record 1 with another key", kSameRecordProcess, true},
      {"the record came from a walk", kWalk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir here;
    auto t = KeyFieldTable(here.file(""), KLVFile::openSharedCreate);
    SaveFirstTwo(*t);
    std::unique_ptr<VarRec> mine;
    if (c.between == kWalk) {
      KLVRec* first = t->prototype->newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_POSITION, nullptr, 0);
      ASSERT_TRUE(first);
      mine.reset(static_cast<VarRec*>(first));
      ASSERT_EQ(mine->recNum, 1u);
    } else {
      mine = t->get(1, 0);
    }
    ASSERT_TRUE(mine);
    ASSERT_FALSE(mine->isInUse());
    auto keyChange = [](Table& in) {
      auto rec = in.get(1);
      ASSERT_TRUE(rec);
      rec->number().value = 99;
      rec->text() = "by the other user";
      ASSERT_EQ(rec->save(), RC_OK);
    };
    switch (c.between) {
      case kNothing:
      case kWalk: break;
      case kSameRecordThread:
        EXPECT_EQ(RecTest::onOtherThread([&] {
                    keyChange(*t);
                    return 0;
                  }),
                  0);
        break;
      case kSameRecordProcess:
        inChildProcess([&] { keyChange(*KeyFieldTable(here.file(""), KLVFile::openSharedReadWrite)); });
        break;
    }
    // The loaded key (10) again: only the stored copy tells that 99 must go.
    EXPECT_EQ(SaveReadsAgain(*mine), c.readAgain);
    mine.reset();
    EXPECT_EQ(storedKeys(*t), (std::vector<Key>{{10, Table::slot(1)}, {20, Table::slot(2)}}));
    ExpectMineSaved(*t, here.file(""), "second");
  }
}

// Another process's save of record 1 that changes its key is ended at each of
// its writes; this process had the table open and loads record 1 for use after
// that. What the gone save left is repaired either by another process's save
// of record 2 before this one saves, or by this save's own begin. This save,
// which changes the key again, leaves the index holding exactly the stored
// records' keys, and the record as saved here.
TEST_F(Saving, ARecordInUseLoadedBeforeAGoneUsersSaveWasRepairedIsSavedRight) {
  int crashes = 0;
  for (bool repairedByAnother : {true, false}) {
    for (long at = 1;; ++at) {
      SCOPED_TRACE(testing::Message() << "write " << at << (repairedByAnother ? ", repaired by another" : ""));
      ScratchDir here;
      auto t = KeyFieldTable(here.file(""), KLVFile::openSharedCreate);
      SaveFirstTwo(*t);
      const pid_t pid = fork();
      if (pid == 0) {
        auto other = KeyFieldTable(here.file(""), KLVFile::openSharedReadWrite);
        auto rec = other->get(1);
        rec->number().value = 30;
        rec->text() = "by the gone user, longer than the first";
        KLVFileTesting::crashAtWrite(at);
        const int rc = rec->save();
        _exit(rc == RC_OK ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      const bool crashed = WEXITSTATUS(status) == KLVFileTesting::kCrashExitCode;
      ASSERT_TRUE(crashed || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
      auto mine = t->get(1, DBFLAG_USE);
      ASSERT_TRUE(mine);
      if (repairedByAnother) inChildProcess([&] { rewrite(*KeyFieldTable(here.file(""), KLVFile::openSharedReadWrite), 2, "repairs"); });
      mine->number().value = 40;
      mine->text() = "mine";
      ASSERT_EQ(mine->save(), RC_OK);
      mine.reset();
      EXPECT_EQ(t->get(1)->number().value, 40);
      EXPECT_EQ(t->get(1)->text().std(), "mine");
      EXPECT_EQ(t->keys(0), storedKeys(*t));
      EXPECT_EQ(t->keys(0), (std::vector<Key>{{20, Table::slot(2)}, {40, Table::slot(1)}}));
      if (!crashed) break;
      ++crashes;
    }
  }
  EXPECT_GT(crashes, 4);
}

TEST_F(Saving, ANewRecordInUseEndsItsFirstSaveHoldingItsSlot) {
  KLVFileTesting::setLockWaits(50, 10);
  Table t(dir, 1, KLVFile::openSharedCreate);
  ASSERT_EQ(t.open(), RC_OK);
  auto a = t.make(1, "a");
  ASSERT_EQ(a->use(), RC_OK);   // only marked: it has no slot yet
  ASSERT_EQ(a->save(), RC_OK);
  EXPECT_EQ(a->recNum, 1u);
  EXPECT_TRUE(a->isInUse());
  ITesting::queueResponses({IMessageBox::cancel});
  int other = RecTest::onOtherThread([&] {
    VarRec mine(t.def, t.db.get());
    mine.load(1);
    return mine.use();
  });
  EXPECT_EQ(other, RC_LOCK_REFUSED);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);   // message 1130
  a->unuse();
}

TEST_F(Saving, ConflictsAskToRetryOrCancel) {
  KLVFileTesting::setLockWaits(50, 10);
  Table t(dir, 1, KLVFile::openSharedCreate);
  ASSERT_EQ(t.open(), RC_OK);
  auto a = t.make(1, "a");
  ASSERT_EQ(a->save(), RC_OK);
  KLVFile other;
  ASSERT_EQ(other.open(dir.file("item.db").c_str(), KLVFile::openSharedReadWrite), RC_OK);

  {  // A record in use: its own question at once; Retry asks again, Cancel gives up.
    ASSERT_EQ(a->use(), RC_OK);
    ASSERT_EQ(other.lockBlock(4, 13, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
    ITesting::queueResponses({IMessageBox::retry, IMessageBox::cancel});
    a->number().value = 2;
    EXPECT_EQ(a->save(), RC_LOCK_REFUSED);
    EXPECT_EQ(shownTexts(), std::vector<std::string>(2, kConflict));
    other.lockBlock(4, 13, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
    a->unuse();
  }
  {  // A new record: the lock's own question first, then ours; nothing stays locked.
    ITesting::clearShownMessages();
    unsigned long end = 0;
    ASSERT_EQ(other.lockBlock(KLVFILE_END, 13, KLVFile::exclusiveLock, &end, KLVFile::lockCommand, 0), RC_OK);
    ITesting::queueResponses({IMessageBox::ignore, IMessageBox::cancel});
    EXPECT_EQ(t.make(3, "b")->save(), RC_LOCK_REFUSED);
    std::vector<std::string> texts = shownTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Unable to load record.  Another process has it in use.");
    EXPECT_EQ(texts[1], kConflict);
    other.lockBlock(end, 13, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    EXPECT_EQ(other.lockBlock(end, 13, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
    other.lockBlock(end, 13, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  }
  {  // Mode 0 locks nothing.
    EXPECT_EQ(LockRec(t.db.get(), a.get(), 0), RC_OK);
    EXPECT_EQ(other.lockBlock(4, 13, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0), RC_OK);
    other.lockBlock(4, 13, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  }
  other.close();
  EXPECT_EQ(t.get(1)->number().value, 1);
}
