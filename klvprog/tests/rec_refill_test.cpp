// A record read row after row into one object (reset to new, then unpacked)
// fills the sub-records it held again in place of making new ones. What it
// then holds must be exactly what a new object reading the same bytes holds,
// and a record read again without a reset must hold what it held when its
// arrays made every sub-record anew: the same flags, numbers, owners, default
// positions and values, whether the next row has more, fewer or no
// sub-records, ends early, or follows changes in memory (marks, deleted and
// purged sub-records, a sub-record saved into the array).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <typeinfo>
#include "rec_fixtures.h"

using namespace RecTest;

namespace {

constexpr unsigned long kOwner = 20, kSub = 21, kLeaf = 22, kStateful = 23;

// A sub-record class that may be filled again, counting the objects made.
class CountedSub : public KLVSubRec {
public:
  static inline int made = 0, live = 0;
  CountedSub() { ++made, ++live; }
  ~CountedSub() override { --live; }
  KLVRec* newEmptyRec() override { return new CountedSub; }
  bool refillsAsNew() const override { return typeid(*this) == typeid(CountedSub); }
};

// A derived class with state of its own that does not say it may be filled
// again: each read must make it anew.
class StatefulSub : public KLVSubRec {
public:
  static inline int made = 0;
  int extra = 0;
  StatefulSub() { ++made; }
  KLVRec* newEmptyRec() override { return new StatefulSub; }
};

KLVSubRecDef* makeSubDefOf(KLVSubRec* proto, unsigned long type, const std::vector<FieldSpec>& fields) {
  auto* def = new KLVSubRecDef(nullptr, type, proto, static_cast<int>(fields.size()), 0, "", "Sub");
  int n = 0;
  for (const FieldSpec& f : fields) def->setField(++n, nullptr, f.type, f.stored, f.options, f.value, 0, "", 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(type, def);
  return def;
}

std::string hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Everything of a record that anybody can see, sub-records included, one line
// per object.
void describe(KLVRec* rec, const KLVRecArray* owner, const std::string& at, std::vector<std::string>& out) {
  std::string line = at + " " + typeid(*rec).name() + " flags " + std::to_string(rec->flags) + " ram " +
                     std::to_string(rec->ramFlags) + " #" + std::to_string(rec->recNum) + " def " + hex(rec->recDef) +
                     " info " + hex(rec->fieldInfo) + " controls " + hex(rec->controlTable) + " hooks " +
                     hex(rec->saveHooks);
  if (auto* sub = dynamic_cast<KLVSubRec*>(rec)) line += sub->ownerArray == owner ? " in its array" : " elsewhere";
  if (auto* s = dynamic_cast<StatefulSub*>(rec)) line += " extra " + std::to_string(s->extra);
  out.push_back(line);
  for (int f = 1; f <= rec->numFields(); ++f) {
    void* data = rec->fieldData(static_cast<unsigned long>(f));
    const std::string here = at + "." + std::to_string(f);
    switch (rec->fieldInfo[f].type) {
      case FIELD_TYPE_INT: {
        auto* v = static_cast<KLVInt*>(data);
        out.push_back(here + " int " + std::to_string(v->value) + "/" + std::to_string(v->numBits) + "/" +
                      std::to_string(v->isSigned) + "/" + std::to_string(v->defaultValue) + " '" + v->text.std() +
                      "' " + std::to_string(v->textValue));
        break;
      }
      case FIELD_TYPE_STRING: out.push_back(here + " '" + static_cast<KLVString*>(data)->std() + "'"); break;
      case FIELD_TYPE_DATE: out.push_back(here + " date " + std::to_string(static_cast<KLVDate*>(data)->code)); break;
      case FIELD_TYPE_DURATION: {
        auto* d = static_cast<KLVDuration*>(data);
        out.push_back(here + " duration " + std::to_string(d->minutes) + " '" + d->text.std() + "' " +
                      std::to_string(d->textValue) + "/" + std::to_string(d->textFormat));
        break;
      }
      case FIELD_TYPE_ARRAY: {
        auto* array = static_cast<KLVRecArray*>(data);
        out.push_back(here + " array of " + std::to_string(array->numItems) + " default " +
                      std::to_string(array->defaultPos) + " keeps " + std::to_string(array->keepsDefault) +
                      (array->parentRec == rec ? " own" : " other") + " def " + hex(array->recDef.get()));
        for (int i = 1; i <= array->numItems; ++i)
          describe(array->item(i), array, here + "[" + std::to_string(i) + "]", out);
        break;
      }
      default: out.push_back(here + " type " + std::to_string(rec->fieldInfo[f].type)); break;
    }
  }
}

std::vector<std::string> seen(KLVRec& rec) {
  std::vector<std::string> out;
  describe(&rec, nullptr, "rec", out);
  return out;
}

// One stored row: the owner's values and its sub-records.
struct Sub {
  int number;
  const char* text;
  std::vector<const char*> leaves;
};
struct Row {
  const char* name;
  unsigned char flags;
  std::vector<Sub> subs;
  long defaultPos;
  std::vector<const char*> stateful;
  bool endsAfterSubs;   // written before the later fields existed
};

KLVRecControlTable someControls;

// What the user does to a record handed out before it is handed back.
enum class Change { none, marks, deleteFirst, purgeFirst, saveNew, statefulExtra };

class RecordRefill : public RecordTest {
protected:
  // The sub-records' fields; the last two are not written by the rows.
  static std::vector<FieldSpec> subFields() {
    return {{FIELD_TYPE_INT, 0, 5},        {FIELD_TYPE_STRING},
            {FIELD_TYPE_DATE},             {FIELD_TYPE_ARRAY, 0, kLeaf},
            {FIELD_TYPE_INT, FIELDINFO_OPTIONS_INT8, 3, 0},   // not stored
            {FIELD_TYPE_DURATION}};
  }

  void SetUp() override {
    RecordTest::SetUp();
    CountedSub::made = StatefulSub::made = 0;
    makeSubDefOf(new KLVSubRec, kLeaf, {{FIELD_TYPE_STRING}});
    makeSubDefOf(new CountedSub, kSub, subFields());
    makeSubDefOf(new StatefulSub, kStateful, {{FIELD_TYPE_STRING}});
    def = makeDef(kOwner, {{FIELD_TYPE_STRING},
                           {FIELD_TYPE_ARRAY, FIELDINFO_OPTIONS_USES_DEFAULTS, kSub},
                           {FIELD_TYPE_INT, FIELDINFO_OPTIONS_UINT16, 9},
                           {FIELD_TYPE_ARRAY, 0, kStateful}});
  }

  static KLVRecArray& array(KLVRec& rec, int field) { return *static_cast<KLVRecArray*>(rec.fieldData(field)); }

  Bytes bytesOf(const Row& row) {
    TestRec source(def);
    source.flags = row.flags;
    field<KLVString>(source, 1) = row.name;
    for (const Sub& s : row.subs) {
      KLVRec* sub = array(source, 2).getItem(newItem, nullptr);
      field<KLVInt>(*sub, 1).value = s.number;
      field<KLVString>(*sub, 2) = s.text;
      field<KLVDate>(*sub, 3).code = static_cast<unsigned short>(s.number + 100);
      field<KLVDuration>(*sub, 6).minutes = s.number * 7;
      for (const char* leaf : s.leaves) {
        KLVRec* l = array(*sub, 4).getItem(newItem, nullptr);
        field<KLVString>(*l, 1) = leaf;
        EXPECT_EQ(l->save(), RC_OK);
      }
      EXPECT_EQ(sub->save(), RC_OK);
    }
    array(source, 2).defaultPos = row.defaultPos;
    field<KLVInt>(source, 3).value = 77;
    for (const char* text : row.stateful) {
      KLVRec* sub = array(source, 4).getItem(newItem, nullptr);
      field<KLVString>(*sub, 1) = text;
      EXPECT_EQ(sub->save(), RC_OK);
    }
    Bytes bytes = packed(source, 1);
    if (row.endsAfterSubs) {
      KLVPackBuffer subs(0, 1024);
      array(source, 2).pack(subs, 1);
      bytes.resize(1 + std::strlen(row.name) + 1 + subs.curOffset);
    }
    return bytes;
  }

  static int read(KLVRec& rec, const Bytes& bytes) {
    ReadBuffer in(bytes);
    return rec.unpack(in.buffer, 1);
  }

  // The same change on each record handed out.
  static void change(KLVRec& rec, Change what) {
    KLVRecArray& subs = array(rec, 2);
    switch (what) {
      case Change::none: break;
      case Change::marks:
        rec.ramFlags |= RECFLAG_CHANGED;
        for (int i = 1; i <= subs.numItems; ++i) {
          subs.item(i)->ramFlags |= RECFLAG_CHANGED | RECFLAG_DEFAULT_ON_SAVE | RECFLAG_INUSE;
          subs.item(i)->controlTable = &someControls;
          field<KLVString>(*subs.item(i), 2) = "changed in memory";
          field<KLVInt>(*subs.item(i), 1).text = "changed";
          field<KLVInt>(*subs.item(i), 1).defaultValue = 1234;
          field<KLVInt>(*subs.item(i), 5).value = 55;   // not stored
          field<KLVDuration>(*subs.item(i), 6).minutes = 90;
          field<KLVDuration>(*subs.item(i), 6).text = "1:30";
        }
        break;
      case Change::deleteFirst:
        if (subs.numItems) subs.item(1)->markDeleted();
        break;
      case Change::purgeFirst:
        if (subs.numItems) subs.item(1)->markDeleted();
        subs.purgeDeleted();
        break;
      case Change::saveNew: {
        KLVRec* sub = subs.getItem(newItem, nullptr);
        ASSERT_NE(sub, nullptr);
        field<KLVString>(*sub, 2) = "saved after the read";
        KLVRec* leaf = array(*sub, 4).getItem(newItem, nullptr);
        ASSERT_NE(leaf, nullptr);
        field<KLVString>(*leaf, 1) = "its leaf";
        EXPECT_EQ(leaf->save(), RC_OK);
        sub->ramFlags |= RECFLAG_DEFAULT_ON_SAVE;
        EXPECT_EQ(sub->save(), RC_OK);
        break;
      }
      case Change::statefulExtra:
        for (int i = 1; i <= array(rec, 4).numItems; ++i) static_cast<StatefulSub*>(array(rec, 4).item(i))->extra = 42;
        break;
    }
  }

  KLVRecDef* def = nullptr;
};

const Row kRows[] = {
    {"two", 0, {{1, "one", {"a", "b"}}, {2, "two", {}}}, 2, {"s1"}, false},
    {"three", RECFLAG_INACTIVE, {{3, "x", {}}, {4, "y", {"c"}}, {5, "z", {"d", "e", "f"}}}, 3, {"s1", "s2"}, false},
    {"one", 0, {{6, "", {"g"}}}, 1, {}, false},
    {"none", RECFLAG_DELETED, {}, 0, {"s3"}, false},
    {"short", 0, {{7, "early", {}}}, 1, {}, true},
    {"four", 0, {{8, "p", {}}, {9, "q", {"h"}}, {10, "r", {}}, {11, "s", {}}}, 4, {}, false},
    {"two again", 0, {{12, "m", {"i"}}, {13, "n", {}}}, 0, {"s4"}, false},
};

struct Case {
  const char* name;
  std::vector<int> rows;   // indexes into kRows
  Change change;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RecordRefillCases : public RecordRefill, public ::testing::WithParamInterface<Case> {};

// Reset and read into one object against a new object for each row.
TEST_P(RecordRefillCases, AResetRecordReadsWhatANewRecordReads) {
  const Case& c = GetParam();
  TestRec reused(def);
  for (int r : c.rows) {
    SCOPED_TRACE(std::string("row ") + kRows[r].name);
    const Bytes bytes = bytesOf(kRows[r]);
    ASSERT_TRUE(reused.resetToNew());
    TestRec fresh(def);
    EXPECT_EQ(seen(reused), seen(fresh)) << "reset to new";
    EXPECT_EQ(read(reused, bytes), read(fresh, bytes));
    EXPECT_EQ(seen(reused), seen(fresh));
    change(reused, c.change);
    change(fresh, c.change);
    EXPECT_EQ(seen(reused), seen(fresh)) << "after the change";
    EXPECT_EQ(packed(reused, 1), packed(fresh, 1));
  }
}

// Read again without a reset, against the same object whose arrays destroy
// every sub-record first (so that each one read is made anew).
TEST_P(RecordRefillCases, ARecordReadAgainReadsWhatItReadWithNewSubRecords) {
  const Case& c = GetParam();
  TestRec again(def), remade(def);
  for (int r : c.rows) {
    SCOPED_TRACE(std::string("row ") + kRows[r].name);
    const Bytes bytes = bytesOf(kRows[r]);
    for (int f : {2, 4}) array(remade, f).destroyAll();
    EXPECT_EQ(read(again, bytes), read(remade, bytes));
    EXPECT_EQ(seen(again), seen(remade));
    change(again, c.change);
    change(remade, c.change);
    EXPECT_EQ(seen(again), seen(remade)) << "after the change";
  }
}

// Reset for the read that follows, which fills the sub-records held in their
// slots (more, fewer or none of them than the row before, changed in memory
// or not), against a new object for each row.
TEST_P(RecordRefillCases, AResetForAReadReadsWhatANewRecordReads) {
  const Case& c = GetParam();
  TestRec reused(def);
  for (int r : c.rows) {
    SCOPED_TRACE(std::string("row ") + kRows[r].name);
    const Bytes bytes = bytesOf(kRows[r]);
    ASSERT_TRUE(reused.resetToNewForRead());
    TestRec fresh(def);
    EXPECT_EQ(read(reused, bytes), read(fresh, bytes));
    EXPECT_EQ(seen(reused), seen(fresh));
    change(reused, c.change);
    change(fresh, c.change);
    EXPECT_EQ(seen(reused), seen(fresh)) << "after the change";
    EXPECT_EQ(packed(reused, 1), packed(fresh, 1));
  }
}

const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 0};
INSTANTIATE_TEST_SUITE_P(Rows, RecordRefillCases,
                         ::testing::Values(Case{"unchanged", kAll, Change::none},
                                           Case{"marks", kAll, Change::marks},
                                           Case{"deleted", kAll, Change::deleteFirst},
                                           Case{"purged", kAll, Change::purgeFirst},
                                           Case{"saved", kAll, Change::saveNew},
                                           Case{"stateful", kAll, Change::statefulExtra},
                                           Case{"fewer then more", {1, 2, 3, 1}, Change::saveNew}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// Reset for the read that follows, its stored texts left to the read: the
// read leaves what a new object reading the same bytes holds, also when the
// bytes end before the flag byte, inside a field or early (a failed read
// clears the texts it left).
TEST_F(RecordRefill, AResetForAReadReadsWhatANewRecordReadsAlsoWhenTheReadFails) {
  TestRec reused(def);
  for (int r : kAll) {
    const Bytes whole = bytesOf(kRows[r]);
    for (size_t cut : {whole.size(), whole.size() - 1, whole.size() / 2, size_t(3), size_t(1), size_t(0)}) {
      SCOPED_TRACE(std::string("row ") + kRows[r].name + " cut to " + std::to_string(cut));
      // A whole row first, so that the texts hold something when the cut one is read.
      ASSERT_TRUE(reused.resetToNewForRead());
      ASSERT_EQ(read(reused, bytesOf(kRows[1])), RC_OK);
      const Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
      ASSERT_TRUE(reused.resetToNewForRead());
      TestRec fresh(def);
      EXPECT_EQ(read(reused, bytes), read(fresh, bytes));
      EXPECT_EQ(seen(reused), seen(fresh));
      EXPECT_EQ(packed(reused, 1), packed(fresh, 1));
    }
  }
}

// The objects are filled again, not made: a row of no more sub-records than a
// row before makes none; the class with state of its own is made every time.
TEST_F(RecordRefill, SubRecordsAreFilledAgainAndOnlyTheClassesThatSaySo) {
  TestRec reused(def);
  ASSERT_TRUE(reused.resetToNew());
  ASSERT_EQ(read(reused, bytesOf(kRows[1])), RC_OK);   // three, two stateful
  std::vector<KLVRec*> before;
  for (int i = 1; i <= array(reused, 2).numItems; ++i) before.push_back(array(reused, 2).item(i));
  const int counted = CountedSub::made, stateful = StatefulSub::made;
  const Bytes two = bytesOf(kRows[0]), one = bytesOf(kRows[2]);
  CountedSub::made = StatefulSub::made = 0;
  for (const Bytes* bytes : {&two, &one, &two}) {
    ASSERT_TRUE(reused.resetToNew());
    ASSERT_EQ(read(reused, *bytes), RC_OK);
  }
  EXPECT_GT(counted, 0);
  EXPECT_GT(stateful, 0);
  EXPECT_EQ(CountedSub::made, 0) << "the sub-records held were filled again";
  EXPECT_EQ(StatefulSub::made, 2) << "one of row two, of each read";
  // The objects held are those of the first read.
  ASSERT_EQ(array(reused, 2).numItems, 2);
  for (int i = 1; i <= 2; ++i)
    EXPECT_NE(std::find(before.begin(), before.end(), array(reused, 2).item(i)), before.end()) << i;
  // A definition saved meanwhile: the array is made anew and takes it.
  KLVSubRecDef* old = array(reused, 2).recDef.get();
  makeSubDefOf(new CountedSub, kSub, {{FIELD_TYPE_INT, 0, 5}, {FIELD_TYPE_STRING}, {FIELD_TYPE_DATE}, {FIELD_TYPE_ARRAY, 0, kLeaf}});
  ASSERT_TRUE(reused.resetToNew());
  EXPECT_NE(array(reused, 2).recDef.get(), old);
  EXPECT_EQ(array(reused, 2).recDef.get(), KLVRecDef::getItemDef(kSub, 1));
}

// The sub-records a shorter row leaves past its count, in their slots or not
// reached by a read that fails after a reset, are filled again by a longer
// row, read after a reset for it or read again without one: none is made.
TEST_F(RecordRefill, SubRecordsPastAShorterRowAreFilledAgainByALongerOne) {
  const Bytes three = bytesOf(kRows[1]), one = bytesOf(kRows[2]), none = bytesOf(kRows[3]);
  const Bytes cut(three.begin(), three.begin() + 3);   // ends inside the first text
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "reset for the read" : "read again");
    TestRec reused(def);
    ASSERT_EQ(read(reused, three), RC_OK);
    std::vector<KLVRec*> before;
    for (int i = 1; i <= array(reused, 2).numItems; ++i) before.push_back(array(reused, 2).item(i));
    ASSERT_EQ(before.size(), 3u);
    CountedSub::made = 0;
    const std::vector<const Bytes*> rows = reset ? std::vector{&one, &cut, &none, &one, &three}
                                                 : std::vector{&one, &none, &one, &three};
    for (const Bytes* bytes : rows) {
      if (reset) {
        ASSERT_TRUE(reused.resetToNewForRead());
      }
      TestRec fresh(def);
      const int made = CountedSub::made;
      EXPECT_EQ(read(reused, *bytes), read(fresh, *bytes));
      CountedSub::made = made;
      EXPECT_EQ(seen(reused), seen(fresh));
    }
    EXPECT_EQ(CountedSub::made, 0) << "filled again";
    ASSERT_EQ(array(reused, 2).numItems, 3);
    for (int i = 1; i <= 3; ++i)
      EXPECT_NE(std::find(before.begin(), before.end(), array(reused, 2).item(i)), before.end()) << i;
  }
}

// The array is given another definition after its sub-records were set
// aside: none of them is filled again for it; the read makes its own.
TEST_F(RecordRefill, SubRecordsSetAsideForAnotherDefinitionAreMadeAnew) {
  TestRec reused(def);
  ASSERT_EQ(read(reused, bytesOf(kRows[1])), RC_OK);   // three
  ASSERT_TRUE(reused.resetToNew());
  KLVSubRecDef* old = array(reused, 2).recDef.get();
  KLVSubRecDef* other = makeSubDefOf(new CountedSub, kSub, subFields());
  array(reused, 2).recDef = other;
  const Bytes two = bytesOf(kRows[0]);
  CountedSub::made = 0;
  ASSERT_EQ(read(reused, two), RC_OK);
  EXPECT_EQ(CountedSub::made, 2);
  ASSERT_EQ(array(reused, 2).numItems, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(array(reused, 2).item(i)->recDef, other) << i;
    EXPECT_NE(array(reused, 2).item(i)->recDef, old) << i;
  }
  TestRec fresh(def);
  ASSERT_EQ(array(fresh, 2).recDef.get(), other);
  ASSERT_EQ(read(fresh, two), RC_OK);
  EXPECT_EQ(seen(reused), seen(fresh));
}

// Sub-records written before their definition gained its fields (bodies that
// end at once): what a filled-again sub-record then holds in the fields not
// read is what a new one starts with, the integers' defaults included.
TEST_F(RecordRefill, SubRecordBodiesEndingEarlyLeaveTheFieldsAsNew) {
  KLVPackBuffer packedRow(0, 1024);
  packedRow.packByte(0);           // flags
  packedRow.packString("early");   // 1
  packedRow.packByte(2);           // 2: two sub-records, the second the default
  packedRow.packByte(2);
  for (int sub = 0; sub < 2; ++sub) packedRow.packInt(0, 4);   // each an empty body
  packedRow.packInt(77, 2);        // 3
  packedRow.packByte(0);           // 4: none
  const Bytes bytes = written(packedRow);
  for (Change what : {Change::none, Change::marks}) {
    SCOPED_TRACE(what == Change::none ? "unchanged" : "marks");
    TestRec reused(def);
    ASSERT_EQ(read(reused, bytesOf(kRows[1])), RC_OK);   // three, with their values
    change(reused, what);
    ASSERT_TRUE(reused.resetToNew());
    CountedSub::made = 0;
    ASSERT_EQ(read(reused, bytes), RC_OK);
    EXPECT_EQ(CountedSub::made, 0) << "filled again";
    TestRec fresh(def);
    ASSERT_EQ(read(fresh, bytes), RC_OK);
    ASSERT_EQ(array(fresh, 2).numItems, 2);
    EXPECT_EQ(field<KLVInt>(*array(fresh, 2).item(1), 1).value, 5);
    EXPECT_EQ(seen(reused), seen(fresh));
  }
}

// The field values of a record as text, its arrays' sub-records included.
std::vector<std::string> values(KLVRec& rec, int count) {
  std::vector<std::string> out;
  for (int f = 1; f <= count; ++f) {
    if (rec.fieldInfo[f].type != FIELD_TYPE_ARRAY) {
      out.push_back(std::to_string(f) + " '" + rec.getField(f, 0, 0).std() + "'");
      continue;
    }
    auto* array = static_cast<KLVRecArray*>(rec.fieldData(static_cast<unsigned long>(f)));
    out.push_back(std::to_string(f) + " array of " + std::to_string(array->numItems));
    for (int i = 1; i <= array->numItems; ++i)
      out.push_back("  '" + array->item(i)->getField(1, 0, 0).std() + "'");
  }
  return out;
}

// Every kind of field that has an object of its own, and values for them all.
std::vector<FieldSpec> EveryKindOfField() {
  return {{FIELD_TYPE_INT, FIELDINFO_OPTIONS_UINT8, 3},
          {FIELD_TYPE_STRING},
          {FIELD_TYPE_INT, 0, 42},
          {FIELD_TYPE_DATE},
          {FIELD_TYPE_TIME},
          {FIELD_TYPE_MONEY},
          {FIELD_TYPE_STRING, 0, 0, 0},   // not stored
          {FIELD_TYPE_NUMBER},
          {FIELD_TYPE_DURATION},
          {FIELD_TYPE_ARRAY, 0, kLeaf},
          {FIELD_TYPE_RECNUM, 0, 6},
          {FIELD_TYPE_SUBRECNUM, FIELDINFO_OPTIONS_UINT16, 8},
          {FIELD_TYPE_STRING}};
}

void FillEveryKind(KLVRec& r, int32_t n, const char* text) {
  field<KLVInt>(r, 1).value = n;
  field<KLVString>(r, 2) = text;
  field<KLVInt>(r, 3).value = -n;
  field<KLVDate>(r, 4).code = static_cast<unsigned short>(400 + n);
  field<KLVTime>(r, 5).code = static_cast<unsigned short>(300 + n);
  field<KLVMoney>(r, 6).amount = n + 0.25;
  field<KLVString>(r, 7) = "memory only";
  field<KLVNumber>(r, 8).value = n - 0.5;
  field<KLVDuration>(r, 9).minutes = n * 3;
  auto& leaves = *static_cast<KLVRecArray*>(r.fieldData(10));
  for (const char* leaf : {"l1", text}) {
    KLVRec* l = leaves.getItem(newItem, nullptr);
    field<KLVString>(*l, 1) = leaf;
    EXPECT_EQ(l->save(), RC_OK);
  }
  field<KLVInt>(r, 11).value = n * 100;
  field<KLVInt>(r, 12).value = n + 1;
  field<KLVString>(r, 13) = "last";
}

// Every kind of field that has an object of its own, read by its definition's
// plan and, in a definition that adds a member (not stored), field by field:
// a body cut anywhere, at a field or inside one, reads the same; a reset of
// the second is refused with nothing changed.
TEST_F(RecordRefill, TheDefinitionsPlanReadsAsEachFieldsDescriptorTells) {
  const std::vector<FieldSpec> fields = EveryKindOfField();
  std::vector<FieldSpec> withMember = fields;
  withMember.push_back({FIELD_TYPE_INT, FIELDINFO_OPTIONS_UINT16, 0, 0, "", 0, Member::memberInt});
  KLVRecDef* planned = makeDef(30, fields);
  KLVRecDef* general = makeDef(31, withMember);
  ASSERT_NE(planned->fieldPlan(), nullptr);
  ASSERT_EQ(general->fieldPlan(), nullptr);
  const int count = static_cast<int>(fields.size());

  TestRec source(planned);
  FillEveryKind(source, 17, "source");
  const Bytes bytes = packed(source, 1);
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    TestRec byPlan(planned), byField(general);
    FillEveryKind(byPlan, 5, "before");
    FillEveryKind(byField, 5, "before");
    ReadBuffer inPlan(part), inField(part);
    EXPECT_EQ(byPlan.unpack(inPlan.buffer, 1), byField.unpack(inField.buffer, 1));
    EXPECT_EQ(inPlan.buffer.curOffset, inField.buffer.curOffset);
    EXPECT_EQ(byPlan.flags, byField.flags);
    EXPECT_EQ(values(byPlan, count), values(byField, count));
    if (cut == bytes.size()) {
      EXPECT_EQ(values(byPlan, count), values(source, count));
    }
    if (cut == 1) {
      EXPECT_EQ(field<KLVInt>(byPlan, 3).value, 42) << "the default of a field not read";
    }
    const std::vector<std::string> held = values(byField, count);
    EXPECT_FALSE(byField.resetToNew());
    EXPECT_EQ(values(byField, count), held) << "a refused reset changes nothing";
  }
}

// Texts of lengths that fit inside the object and that do not, for field f.
void FillTexts(KLVRec& r, int32_t n, const char* text) {
  for (int f = 1; f <= r.numFields(); ++f)
    field<KLVString>(r, static_cast<unsigned long>(f)) =
        (std::string(text) + " " + std::to_string(n) + std::string(static_cast<size_t>(f * n % 23), '.')).c_str();
}

// The sub-record definitions a refill is tried with: every kind of field (the
// fields a read does not fill are reset first); stored texts alone (the read
// sets or clears every one: nothing is reset before it); and texts beside one
// held in memory only, which the read leaves. held: a field not stored, whose
// text the row before leaves in memory.
struct SubShape {
  const char* name;
  std::vector<FieldSpec> fields;
  void (*fill)(KLVRec&, int32_t, const char*);
  unsigned long held;
};
const SubShape kSubShapes[] = {
    {"every kind", EveryKindOfField(), FillEveryKind, 7},
    {"stored texts", {{FIELD_TYPE_STRING}, {FIELD_TYPE_STRING}, {FIELD_TYPE_STRING}}, FillTexts, 0},
    {"texts and one in memory", {{FIELD_TYPE_STRING}, {FIELD_TYPE_STRING, 0, 0, 0}, {FIELD_TYPE_STRING}}, FillTexts, 2},
};

// Sub-records filled again are put back and read in one pass, which leaves
// the texts that the read fills to the read, and of a definition of stored
// texts alone resets no field at all: each kind of definition, a body cut at
// each byte (in a length, inside a field, between two) and a sub-record whose
// length runs past the body end as a new object reading the same bytes does,
// after rows whose sub-records held other values and marks, in memory-only
// fields too.
TEST_F(RecordRefill, SubRecordsFilledAgainReadEveryCutAsNewOnes) {
  unsigned long type = 40;
  for (const SubShape& shape : kSubShapes) {
    SCOPED_TRACE(shape.name);
    const unsigned long subType = type++, holderType = type++;
    const KLVFieldPlan* plan = makeSubDefOf(new CountedSub, subType, shape.fields)->fieldPlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->readSetsAll, shape.fill == FillTexts && shape.held == 0);
    KLVRecDef* holder = makeDef(holderType, {{FIELD_TYPE_STRING},
                                             {FIELD_TYPE_ARRAY, FIELDINFO_OPTIONS_USES_DEFAULTS, subType},
                                             {FIELD_TYPE_STRING}});
    const int count = static_cast<int>(shape.fields.size());
    auto row = [&](int subs, int32_t n, const char* text) {
      TestRec source(holder);
      field<KLVString>(source, 1) = text;
      for (int i = 0; i < subs; ++i) {
        KLVRec* sub = array(source, 2).getItem(newItem, nullptr);
        shape.fill(*sub, n + i, text);
        EXPECT_EQ(sub->save(), RC_OK);
      }
      field<KLVString>(source, 3) = "tail";
      return packed(source, 1);
    };
    auto everything = [&](KLVRec& rec) {
      std::vector<std::string> out = seen(rec);
      for (int i = 1; i <= array(rec, 2).numItems; ++i)
        for (const std::string& v : values(*array(rec, 2).item(i), count)) out.push_back(v);
      return out;
    };
    const Bytes before = row(3, 9, "before");
    const Bytes bytes = row(2, 17, "source");
    Bytes overlong = bytes;
    // The first sub-record's length (behind flags, text, count and default) past the end.
    const size_t lengthAt = 1 + std::strlen("source") + 1 + 2;
    overlong[lengthAt + 1] = 0x7f;
    std::vector<std::pair<std::string, Bytes>> bodies{{"length past the end", overlong}};
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
      bodies.emplace_back("cut at " + std::to_string(cut), Bytes(bytes.begin(), bytes.begin() + long(cut)));
    // The first sub-record written by a shorter definition: its body ends early, at each byte.
    const size_t subLength = bytes[lengthAt] | size_t(bytes[lengthAt + 1]) << 8;
    for (size_t cut = 0; cut <= subLength; ++cut) {
      Bytes shorter(bytes.begin(), bytes.begin() + long(lengthAt));
      for (int i = 0; i < 4; ++i) shorter.push_back(static_cast<unsigned char>(cut >> (8 * i)));
      shorter.insert(shorter.end(), bytes.begin() + long(lengthAt + 4), bytes.begin() + long(lengthAt + 4 + cut));
      shorter.insert(shorter.end(), bytes.begin() + long(lengthAt + 4 + subLength), bytes.end());
      bodies.emplace_back("sub-record body ending at " + std::to_string(cut), shorter);
    }
    for (const auto& [what, body] : bodies) {
      SCOPED_TRACE(what);
      TestRec reused(holder);
      ASSERT_EQ(read(reused, before), RC_OK);
      for (int i = 1; i <= array(reused, 2).numItems; ++i) {
        KLVRec* sub = array(reused, 2).item(i);
        if (shape.held) field<KLVString>(*sub, shape.held) = "held";
        sub->flags |= RECFLAG_DELETED | RECFLAG_INACTIVE;
        sub->ramFlags |= RECFLAG_CHANGED | RECFLAG_DEFAULT_ON_SAVE | RECFLAG_INUSE | RECFLAG_READONLY;
        sub->controlTable = &someControls;
        sub->getFieldInfo(1);
      }
      ASSERT_TRUE(reused.resetToNew());
      CountedSub::made = 0;
      ReadBuffer inReused(body), inFresh(body);
      const int rc = reused.unpack(inReused.buffer, 1);
      EXPECT_EQ(CountedSub::made, 0) << "filled again";
      TestRec fresh(holder);
      EXPECT_EQ(rc, fresh.unpack(inFresh.buffer, 1));
      EXPECT_EQ(inReused.buffer.curOffset, inFresh.buffer.curOffset);
      EXPECT_EQ(everything(reused), everything(fresh));
      if (body == bytes) {
        EXPECT_EQ(packed(reused, 1), bytes);
      }
    }
  }
}

// A sub-record given a save hook after its read is not filled again (its
// hook would stay with it): the next read makes a new one in its place and
// the hook goes with the old one.
TEST_F(RecordRefill, SubRecordsWithSaveHooksAreNotFilledAgain) {
  struct CountedHook : KLVSaveHook {
    int* gone;
    explicit CountedHook(int* gone) : gone(gone) {}
    ~CountedHook() override { ++*gone; }
    int beforeSave(KLVRec*, int) override { return 0; }
    int afterSave(KLVRec*, KLVRec*, int) override { return 0; }
  };
  const Bytes three = bytesOf(kRows[1]);
  for (int hooked : {1, 2, 3}) {
    SCOPED_TRACE("hook on sub-record " + std::to_string(hooked));
    int gone = 0;
    TestRec reused(def);
    ASSERT_EQ(read(reused, three), RC_OK);
    KLVRec* withHook = array(reused, 2).item(hooked);
    withHook->saveHooks = new CountedHook(&gone);
    ASSERT_TRUE(reused.resetToNew());
    CountedSub::made = 0;
    ASSERT_EQ(read(reused, three), RC_OK);
    EXPECT_EQ(CountedSub::made, 1) << "one made in place of the hooked one";
    EXPECT_EQ(gone, 1) << "the hook went with its sub-record";
    TestRec fresh(def);
    ASSERT_EQ(read(fresh, three), RC_OK);
    EXPECT_EQ(seen(reused), seen(fresh));
  }
}

// Each sub-record is asked for itself, not the array for all: one of them
// bound to another definition, or held by another array, is not filled again
// wherever it stands; the read makes one new one in its place and the others
// are filled again.
TEST_F(RecordRefill, SubRecordsUnlikeANewOneAreNotFilledAgainWhereverTheyStand) {
  struct Unlike {
    const char* name;
    std::function<void(KLVRec&)> make;
  };
  KLVSubRecDef* otherDef = makeSubDefOf(new CountedSub, kSub + 100, subFields());
  KLVRecArray elsewhere(nullptr, 0);
  const Unlike unlike[] = {
      {"bound to another definition", [&](KLVRec& sub) { sub.setItemDefAndInitItem(otherDef); }},
      {"held by another array", [&](KLVRec& sub) { static_cast<KLVSubRec&>(sub).ownerArray = &elsewhere; }},
  };
  const Bytes three = bytesOf(kRows[1]);
  for (const Unlike& u : unlike) {
    for (int at : {1, 2, 3}) {
      SCOPED_TRACE(std::string(u.name) + ", sub-record " + std::to_string(at));
      TestRec reused(def);
      ASSERT_EQ(read(reused, three), RC_OK);
      std::vector<KLVRec*> others;
      for (int i = 1; i <= 3; ++i)
        if (i != at) others.push_back(array(reused, 2).item(i));
      u.make(*array(reused, 2).item(at));
      ASSERT_TRUE(reused.resetToNew());
      CountedSub::made = 0;
      ASSERT_EQ(read(reused, three), RC_OK);
      EXPECT_EQ(CountedSub::made, 1) << "one made in place of the one unlike a new one";
      ASSERT_EQ(array(reused, 2).numItems, 3);
      int kept = 0;
      for (int i = 1; i <= 3; ++i) {
        KLVRec* now = array(reused, 2).item(i);
        kept += std::find(others.begin(), others.end(), now) != others.end();
      }
      EXPECT_EQ(kept, 2) << "the others filled again";
      TestRec fresh(def);
      ASSERT_EQ(read(fresh, three), RC_OK);
      EXPECT_EQ(seen(reused), seen(fresh));
    }
  }
}

// A record bound to a definition that the list replaces keeps resetting and
// reading by the one it is bound to; bound to the new one it reads as a new
// record of that one does.
TEST_F(RecordRefill, ARecordFollowsTheDefinitionItIsBoundTo) {
  TestRec reused(def);
  ASSERT_EQ(read(reused, bytesOf(kRows[1])), RC_OK);
  const Bytes oldShape = bytesOf(kRows[0]);
  KLVRecDef* wider = makeDef(kOwner, {{FIELD_TYPE_INT, 0, 4},
                                      {FIELD_TYPE_STRING},
                                      {FIELD_TYPE_ARRAY, FIELDINFO_OPTIONS_USES_DEFAULTS, kSub},
                                      {FIELD_TYPE_DATE},
                                      {FIELD_TYPE_STRING}});
  ASSERT_NE(wider, def);
  ASSERT_TRUE(reused.resetToNew());
  {
    TestRec fresh(def);
    EXPECT_EQ(seen(reused), seen(fresh));
    ASSERT_EQ(read(reused, oldShape), RC_OK);
    ASSERT_EQ(read(fresh, oldShape), RC_OK);
    EXPECT_EQ(seen(reused), seen(fresh));
  }
  TestRec source(wider);
  field<KLVInt>(source, 1).value = 11;
  field<KLVString>(source, 2) = "wider";
  KLVRec* sub = array(source, 3).getItem(newItem, nullptr);
  field<KLVString>(*sub, 2) = "its sub-record";
  ASSERT_EQ(sub->save(), RC_OK);
  field<KLVString>(source, 5) = "fifth";
  const Bytes newShape = packed(source, 1);
  ASSERT_EQ(reused.setItemDefAndInitItem(wider), RC_OK);
  for (const Bytes* bytes : {&newShape, &newShape}) {
    ASSERT_TRUE(reused.resetToNew());
    TestRec fresh(wider);
    EXPECT_EQ(seen(reused), seen(fresh)) << "reset to new";
    ASSERT_EQ(read(reused, *bytes), RC_OK);
    ASSERT_EQ(read(fresh, *bytes), RC_OK);
    EXPECT_EQ(seen(reused), seen(fresh));
    EXPECT_EQ(packed(reused, 1), newShape);
  }
}

// The sub-records a row holds in the owner's first array.
size_t SubsOf(const Row& row) { return row.subs.size(); }

// A record that goes gives its field objects to the thread; the next record
// of the definition takes them and holds what a new record holds, before and
// after a read, whatever the record before held and did in memory; the
// sub-records its arrays held are filled again by the read, none that was
// in use.
TEST_F(RecordRefill, FieldObjectsKeptAreTakenByTheNextRecordAsNewOnes) {
  for (Change what : {Change::none, Change::marks, Change::saveNew, Change::purgeFirst}) {
    for (size_t r = 0; r < std::size(kRows); ++r) {
      SCOPED_TRACE(std::string(kRows[r].name) + ", change " + std::to_string(static_cast<int>(what)));
      TestRec fresh(def);   // made while nothing is kept
      auto* gone = new TestRec(def);
      ASSERT_EQ(read(*gone, bytesOf(kRows[1])), RC_OK);   // three sub-records
      change(*gone, what);
      field<KLVInt>(*gone, 3).text = "changed";
      void** block = gone->ramFieldData;
      const int heldSubs = array(*gone, 2).numItems;
      ASSERT_TRUE(gone->keepFieldObjects(KLVRecDef::listChanges()));
      EXPECT_EQ(gone->ramFieldData, nullptr);
      delete gone;
      TestRec taken(def);
      EXPECT_EQ(taken.ramFieldData, block) << "taken by the next record";
      EXPECT_EQ(seen(taken), seen(fresh)) << "as new";
      const Bytes bytes = bytesOf(kRows[r]);
      CountedSub::made = 0;
      const int rc = read(taken, bytes);
      const int made = CountedSub::made;
      EXPECT_EQ(rc, read(fresh, bytes));
      EXPECT_EQ(seen(taken), seen(fresh));
      // Those in use (the marks) are not kept; the others are filled again.
      const int kept = what == Change::marks ? 0 : heldSubs;
      EXPECT_EQ(made, std::max(0, static_cast<int>(SubsOf(kRows[r])) - kept));
    }
  }
}

// Records made new and filled one after the other (an import's), each taking
// the field objects the one before kept: the sub-records they leave behind do
// not pile up, and a read still fills those kept again.
TEST_F(RecordRefill, RecordsMadeNewOneAfterAnotherLeaveNoPileOfSubRecords) {
  const Bytes three = bytesOf(kRows[1]);
  const int before = CountedSub::live;
  for (int n = 0; n < 300; ++n) {
    SCOPED_TRACE(n);
    auto* rec = new TestRec(def);
    for (int k = 0; k < 3; ++k) {
      KLVRec* sub = array(*rec, 2).getItem(newItem, nullptr);
      ASSERT_NE(sub, nullptr);
      field<KLVString>(*sub, 2) = "made new";
      ASSERT_EQ(sub->save(), RC_OK);
    }
    EXPECT_TRUE(rec->keepFieldObjects(KLVRecDef::listChanges()));
    delete rec;
  }
  EXPECT_LE(CountedSub::live - before, 75) << "a few records' worth kept, not every record's";
  TestRec taken(def);
  CountedSub::made = 0;
  ASSERT_EQ(read(taken, three), RC_OK);
  EXPECT_EQ(CountedSub::made, 0) << "the read filled kept ones again";
  EXPECT_EQ(array(taken, 2).numItems, 3);
}

// A reset leaves the sub-records in their slots for the next read, out of
// reach: whatever comes between (another reset, a sub-record saved, the
// field objects kept for the next record) the read holds what a new record
// reads, and none of them outlives the records.
TEST_F(RecordRefill, SubRecordsLeftInPlaceByAResetServeTheNextReadOrGo) {
  const Bytes three = bytesOf(kRows[1]), one = bytesOf(kRows[2]), none = bytesOf(kRows[3]);
  const int before = CountedSub::live;
  enum Between { nothing, resetAgain, saveOne, saveOneAndReset, keepObjects };
  for (Between between : {nothing, resetAgain, saveOne, saveOneAndReset, keepObjects}) {
    for (const Bytes* next : {&three, &one, &none}) {
      SCOPED_TRACE(testing::Message() << "between " << between << ", next of " << next->size() << " bytes");
      auto reused = std::make_unique<TestRec>(def);
      ASSERT_EQ(read(*reused, three), RC_OK);
      ASSERT_TRUE(reused->resetToNew());
      TestRec fresh(def);
      EXPECT_EQ(seen(*reused), seen(fresh)) << "reset to new";
      auto saveOneInto = [&](KLVRec& rec) {
        KLVRec* sub = array(rec, 2).getItem(newItem, nullptr);
        ASSERT_NE(sub, nullptr);
        field<KLVString>(*sub, 2) = "saved between";
        ASSERT_EQ(sub->save(), RC_OK);
      };
      switch (between) {
        case nothing: break;
        case resetAgain: ASSERT_TRUE(reused->resetToNew()); break;
        case saveOne:
          saveOneInto(*reused);
          saveOneInto(fresh);
          EXPECT_EQ(seen(*reused), seen(fresh)) << "saved into the array";
          break;
        case saveOneAndReset:
          saveOneInto(*reused);
          ASSERT_TRUE(reused->resetToNew());
          break;
        case keepObjects:
          EXPECT_TRUE(reused->keepFieldObjects(KLVRecDef::listChanges()));
          reused = std::make_unique<TestRec>(def);
          break;
      }
      EXPECT_EQ(read(*reused, *next), read(fresh, *next));
      EXPECT_EQ(seen(*reused), seen(fresh));
      EXPECT_EQ(packed(*reused, 1), packed(fresh, 1));
    }
  }
  EXPECT_EQ(CountedSub::live, before) << "every sub-record went with its record";
}

// The rules of what is kept: only of a definition the list still holds as it
// did when the record found it, by its plan; taken by a record of the same
// definition only; let go of once the list changes; a few at most.
TEST_F(RecordRefill, FieldObjectsAreKeptOnlyAsTheRulesSay) {
  KLVRecDef* other = makeDef(kStateful + 1, {{FIELD_TYPE_STRING}, {FIELD_TYPE_ARRAY, 0, kSub}});
  KLVRecDef* withMember = makeDef(kStateful + 2, {{FIELD_TYPE_STRING}, {FIELD_TYPE_INT, 0, 0, 1, "", 0, Member::memberInt}});
  const int users = def->liveCount;
  auto goneRecord = [&]() {
    auto* rec = new TestRec(def);
    EXPECT_EQ(read(*rec, bytesOf(kRows[0])), RC_OK);
    return rec;
  };
  {
    SCOPED_TRACE("the list changed since the record found its definition");
    std::unique_ptr<TestRec> rec(goneRecord());
    const unsigned long foundAt = KLVRecDef::listChanges();
    makeSubDefOf(new KLVSubRec, kLeaf + 100, {{FIELD_TYPE_STRING}});
    void** block = rec->ramFieldData;
    EXPECT_FALSE(rec->keepFieldObjects(foundAt));
    EXPECT_EQ(rec->ramFieldData, block) << "nothing changed";
    EXPECT_EQ(array(*rec, 2).numItems, 2);
  }
  {
    SCOPED_TRACE("a field that is a member: no plan");
    TestRec rec(withMember);
    void** block = rec.ramFieldData;
    EXPECT_FALSE(rec.keepFieldObjects(KLVRecDef::listChanges()));
    EXPECT_EQ(rec.ramFieldData, block);
  }
  {
    SCOPED_TRACE("another definition does not take them; its own does");
    std::unique_ptr<TestRec> rec(goneRecord());
    void** block = rec->ramFieldData;
    ASSERT_TRUE(rec->keepFieldObjects(KLVRecDef::listChanges()));
    rec.reset();
    EXPECT_EQ(def->liveCount, users + 1) << "kept alive while kept";
    TestRec ofOther(other);
    EXPECT_NE(ofOther.ramFieldData, block);
    TestRec ofDef(def);
    EXPECT_EQ(ofDef.ramFieldData, block);
  }
  {
    SCOPED_TRACE("the list changed after they were kept");
    std::unique_ptr<TestRec> rec(goneRecord());
    ASSERT_TRUE(rec->keepFieldObjects(KLVRecDef::listChanges()));
    rec.reset();
    makeSubDefOf(new KLVSubRec, kLeaf + 101, {{FIELD_TYPE_STRING}});
    TestRec next(def);
    EXPECT_EQ(def->liveCount, users + 1) << "let go of: only next holds the definition besides its users";
    EXPECT_EQ(seen(next), seen(*std::make_unique<TestRec>(def)));
  }
  {
    SCOPED_TRACE("a few at most");
    std::vector<std::unique_ptr<TestRec>> recs;
    for (int i = 0; i < 5; ++i) recs.emplace_back(goneRecord());
    int keptCount = 0;
    for (auto& rec : recs) keptCount += rec->keepFieldObjects(KLVRecDef::listChanges());
    EXPECT_EQ(keptCount, 4);
    recs.clear();
    std::vector<std::unique_ptr<TestRec>> takers;
    for (int i = 0; i < 4; ++i) takers.emplace_back(new TestRec(def));
    EXPECT_EQ(def->liveCount, users + 4) << "all four taken";
  }
}

// An array that goes gives its sub-records to the thread (an item's end
// does so when its field objects are not kept): the next read of an array of
// the definition fills them again and holds what a read of new ones holds;
// none that was in use is given.
TEST_F(RecordRefill, SubRecordsOfAnArrayThatWentAreFilledAgainByAnotherArray) {
  const Bytes three = bytesOf(kRows[1]);
  for (Change what : {Change::none, Change::marks, Change::saveNew}) {
    SCOPED_TRACE("change " + std::to_string(static_cast<int>(what)));
    TestRec fresh(def);
    ASSERT_EQ(read(fresh, three), RC_OK);
    std::vector<KLVRec*> given;
    auto* gone = new TestRec(def);
    ASSERT_EQ(read(*gone, three), RC_OK);
    change(*gone, what);
    for (int i = 1; i <= array(*gone, 2).numItems; ++i) given.push_back(array(*gone, 2).item(i));
    array(*gone, 2).giveToPool();
    EXPECT_EQ(array(*gone, 2).numItems, 0);
    delete gone;
    TestRec next(def);
    CountedSub::made = 0;
    ASSERT_EQ(read(next, three), RC_OK);
    EXPECT_EQ(CountedSub::made, what == Change::marks ? 3 : 0);
    EXPECT_EQ(seen(next), seen(fresh));
    if (what != Change::marks) {
      for (int i = 1; i <= array(next, 2).numItems; ++i)
        EXPECT_NE(std::find(given.begin(), given.end(), array(next, 2).item(i)), given.end()) << i;
    }
  }
}

// A definition the list replaces is not kept alive past the next take, nor
// past the list's end; and what a thread kept goes at the thread's end.
TEST_F(RecordRefill, KeptFieldObjectsLetTheirDefinitionGo) {
  struct Watched : KLVRecDef {
    bool* gone;
    Watched(unsigned long type, bool* gone) : KLVRecDef(nullptr, type, new TestRec, 2, 0, "", "Watched"), gone(gone) {
      setField(1, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
      setField(2, nullptr, FIELD_TYPE_ARRAY, 1, 0, kSub, 0, "", 0);
      finishInit(0);
      setItemDefList(type, this);
    }
    ~Watched() override { *gone = true; }
  };
  constexpr unsigned long kWatched = kStateful + 3;
  bool replacedGone = false;
  auto* watched = new Watched(kWatched, &replacedGone);
  auto* rec = new TestRec(watched);
  ASSERT_TRUE(rec->keepFieldObjects(KLVRecDef::listChanges()));
  delete rec;
  KLVRecDef* replacement = makeDef(kWatched, {{FIELD_TYPE_STRING}, {FIELD_TYPE_ARRAY, 0, kSub}});
  EXPECT_FALSE(replacedGone) << "still kept";
  TestRec next(replacement);
  EXPECT_TRUE(replacedGone) << "let go of at the next take";

  // Kept on a thread that ends.
  const int users = replacement->liveCount;
  std::thread([&] {
    auto* onThread = new TestRec(replacement);
    EXPECT_TRUE(onThread->keepFieldObjects(KLVRecDef::listChanges()));
    delete onThread;
    EXPECT_EQ(replacement->liveCount, users + 1);
  }).join();
  EXPECT_EQ(replacement->liveCount, users) << "given up at the thread's end";

  // Kept when the list ends.
  bool endedGone = false;
  auto* ended = new Watched(kWatched + 1, &endedGone);
  auto* last = new TestRec(ended);
  ASSERT_TRUE(last->keepFieldObjects(KLVRecDef::listChanges()));
  delete last;
  KLVRecDef::finishDefList();
  EXPECT_TRUE(endedGone) << "the list's end lets go of what the thread kept";
}

}  // namespace
