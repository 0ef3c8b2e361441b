// The stored form of records: golden bytes written by hand from the encoding
// rules, integer widths, defaults for short bodies, and damaged bodies.
#include "rec_fixtures.h"
#include <algorithm>

using namespace RecTest;

namespace {

constexpr unsigned long kGolden = 20, kGoldenSub = 21;

// A record type with every kind of field.
KLVRecDef* goldenDef() {
  makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, FIELDINFO_OPTIONS_UINT8}, {FIELD_TYPE_STRING}});
  return makeDef(kGolden, {
                              {FIELD_TYPE_INT, 2},                    // 1 u8
                              {FIELD_TYPE_INT, 4},                    // 2 u16
                              {FIELD_TYPE_INT, 8},                    // 3 u32
                              {FIELD_TYPE_INT, 16},                   // 4 s8
                              {FIELD_TYPE_INT, 32},                   // 5 s16
                              {FIELD_TYPE_INT, 0},                    // 6 s32
                              {FIELD_TYPE_STRING},                    // 7
                              {FIELD_TYPE_DATE},                      // 8 empty
                              {FIELD_TYPE_DATE},                      // 9
                              {FIELD_TYPE_TIME},                      // 10
                              {FIELD_TYPE_MONEY},                     // 11
                              {FIELD_TYPE_NUMBER},                    // 12
                              {FIELD_TYPE_DURATION},                  // 13
                              {FIELD_TYPE_ARRAY, 1, kGoldenSub},      // 14 keeps a default
                              {FIELD_TYPE_PACK_OBJECT, 0, 0, 1, "", 0, Member::tag1},   // 15
                              {FIELD_TYPE_CUSTOM, 0, 0, 1, "", 0, Member::tag2},        // 16
                              {FIELD_TYPE_RECNUM},                    // 17 s32
                              {FIELD_TYPE_SUBRECNUM, 2},              // 18 u8
                              {FIELD_TYPE_STRING, 0, 0, 0},           // 19 not stored
                              {FIELD_TYPE_HEADER, 0, 0, 1, "", 0, Member::header},      // 20
                              {FIELD_TYPE_INT, 4, 0, 1, "", 0, Member::memberInt},      // 21 member
                          });
}

const Bytes kGoldenBytes = {
    0x04,                                            // flag byte: inactive
    0xC8,                                            // 1: 200
    0x34, 0x12,                                      // 2: 0x1234
    0xEF, 0xCD, 0xAB, 0x89,                          // 3: 0x89ABCDEF
    0xFF,                                            // 4: -1
    0xFE, 0xFF,                                      // 5: -2
    0xFD, 0xFF, 0xFF, 0xFF,                          // 6: -3
    0x41, 0x62, 0x00,                                // 7: "Ab"
    0x01, 0x00,                                      // 8: empty date
    0xD6, 0x8B,                                      // 9: 15 March 1996, code 35798
    0x44, 0x02,                                      // 10: 09:30, code 580
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x40,  // 11: 12.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0xBF,  // 12: -0.75
    0x5A, 0x00, 0x00, 0x00,                          // 13: 90 minutes
    0x02,                                            // 14: two of three kept
    0x02,                                            //     default: the third, now second
    0x03, 0x00, 0x00, 0x00, 0x01, 0x78, 0x00,        //     (1, "x")
    0x02, 0x00, 0x00, 0x00, 0x03, 0x00,              //     (3, "")
    0x11, 0x22,                                      // 15
    0x33, 0x44,                                      // 16
    0xE8, 0x03, 0x00, 0x00,                          // 17: 1000
    0x05,                                            // 18: 5
    0xEF, 0xBE,                                      // 21: 0xBEEF
};

void fillGolden(TestRec& r) {
  r.flags = RECFLAG_INACTIVE;
  field<KLVInt>(r, 1).value = 200;
  field<KLVInt>(r, 2).value = 0x1234;
  field<KLVInt>(r, 3).value = static_cast<int32_t>(0x89ABCDEFu);
  field<KLVInt>(r, 4).value = -1;
  field<KLVInt>(r, 5).value = -2;
  field<KLVInt>(r, 6).value = -3;
  field<KLVString>(r, 7) = "Ab";
  field<KLVDate>(r, 9).code = KLVDate::codeOf(15, 3, 1996);
  field<KLVTime>(r, 10).code = 10 + 9 * 60 + 30;
  field<KLVMoney>(r, 11).amount = 12.5;
  field<KLVNumber>(r, 12).value = -0.75;
  field<KLVDuration>(r, 13).minutes = 90;
  auto& subs = field<KLVRecArray>(r, 14);
  addSub(subs, 1, "x");
  addSub(subs, 2, "yy", true);
  addSub(subs, 3, "");
  subs.defaultPos = 3;
  r.tag1.a = 0x11;
  r.tag1.b = 0x22;
  r.tag2.a = 0x33;
  r.tag2.b = 0x44;
  field<KLVInt>(r, 17).value = 1000;
  field<KLVInt>(r, 18).value = 5;
  field<KLVString>(r, 19) = "memory only";
  r.memberInt.value = 0xBEEF;
}

class RecordEncoding : public RecordTest {};

TEST_F(RecordEncoding, GoldenRecordWritesEveryFieldTypeByTheRules) {
  KLVRecDef* def = goldenDef();
  TestRec r(def);
  fillGolden(r);
  EXPECT_EQ(packed(r, 1), kGoldenBytes);
  // Without the flag byte the same bytes follow.
  EXPECT_EQ(packed(r, 0), Bytes(kGoldenBytes.begin() + 1, kGoldenBytes.end()));
}

TEST_F(RecordEncoding, GoldenRecordReadsBackZeroExtended) {
  KLVRecDef* def = goldenDef();
  TestRec r(def);
  field<KLVString>(r, 19) = "kept";
  ReadBuffer in(kGoldenBytes);
  ASSERT_EQ(r.unpack(in.buffer, 1), RC_OK);
  EXPECT_EQ(in.buffer.curOffset, kGoldenBytes.size());
  EXPECT_EQ(r.flags, RECFLAG_INACTIVE);
  EXPECT_EQ(field<KLVInt>(r, 1).value, 200);
  EXPECT_EQ(static_cast<uint32_t>(field<KLVInt>(r, 3).value), 0x89ABCDEFu);
  EXPECT_EQ(field<KLVInt>(r, 4).value, 255);
  EXPECT_EQ(field<KLVInt>(r, 5).value, 65534);
  EXPECT_EQ(field<KLVInt>(r, 6).value, -3);
  EXPECT_EQ(field<KLVString>(r, 7), "Ab");
  EXPECT_EQ(field<KLVDate>(r, 8).code, KLVDate::emptyCode);
  EXPECT_EQ(field<KLVDate>(r, 9).code, KLVDate::codeOf(15, 3, 1996));
  EXPECT_EQ(field<KLVMoney>(r, 11).amount, 12.5);
  EXPECT_EQ(field<KLVNumber>(r, 12).value, -0.75);
  EXPECT_EQ(field<KLVDuration>(r, 13).minutes, 90);
  auto& subs = field<KLVRecArray>(r, 14);
  ASSERT_EQ(subs.numItems, 2);
  EXPECT_EQ(subs.defaultPos, 2);
  EXPECT_EQ(field<KLVInt>(*subs.item(2), 1).value, 3);
  EXPECT_EQ(subs.item(2)->recNum, 2u);
  EXPECT_TRUE(subs.item(2)->isSubRec());
  EXPECT_EQ(r.tag2.b, 0x44);
  EXPECT_EQ(r.memberInt.value, 0xBEEF);
  EXPECT_EQ(field<KLVString>(r, 19), "kept");
  // Nothing is lost on the way round.
  EXPECT_EQ(packed(r, 1), kGoldenBytes);
}

// Where each field lies in the stored bytes, found without decoding them:
// the golden record's fields up to the first one without a width of its own.
struct StoredFieldCase {
  int field;
  size_t cutAt;   // the bytes (without the flag byte) end there; 0: all of them
  bool found;
  unsigned long at = 0, size = 0;
};

class StoredFields : public RecordTest, public ::testing::WithParamInterface<StoredFieldCase> {};

TEST_P(StoredFields, LieWhereUnpackReadsThem) {
  const StoredFieldCase& c = GetParam();
  KLVRecDef* def = goldenDef();
  TestRec r(def);
  Bytes body(kGoldenBytes.begin() + 1, kGoldenBytes.end());
  if (c.cutAt) body.resize(c.cutAt);
  unsigned long at = 99, size = 99;
  ASSERT_EQ(r.storedField(body.data(), body.size(), c.field, at, size), c.found);
  if (!c.found) return;
  EXPECT_EQ(at, c.at);
  EXPECT_EQ(size, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    GoldenRecord, StoredFields,
    ::testing::Values(StoredFieldCase{1, 0, true, 0, 1}, StoredFieldCase{2, 0, true, 1, 2},
                      StoredFieldCase{3, 0, true, 3, 4}, StoredFieldCase{4, 0, true, 7, 1},
                      StoredFieldCase{5, 0, true, 8, 2}, StoredFieldCase{6, 0, true, 10, 4},
                      StoredFieldCase{7, 0, true, 14, 2},   // "Ab" without its zero byte
                      StoredFieldCase{8, 0, true, 17, 2}, StoredFieldCase{9, 0, true, 19, 2},
                      StoredFieldCase{10, 0, true, 21, 2}, StoredFieldCase{11, 0, true, 23, 8},
                      StoredFieldCase{12, 0, true, 31, 8},
                      // A duration, an array and pack objects are not skipped undecoded.
                      StoredFieldCase{13, 0, false}, StoredFieldCase{14, 0, false}, StoredFieldCase{17, 0, false},
                      StoredFieldCase{0, 0, false}, StoredFieldCase{22, 0, false},
                      // Bytes that end before a field, inside its text, or inside a number.
                      StoredFieldCase{7, 14, false}, StoredFieldCase{7, 16, false},
                      StoredFieldCase{7, 17, true, 14, 2}, StoredFieldCase{6, 12, false},
                      StoredFieldCase{12, 38, false}));

TEST_F(RecordEncoding, AFieldThatIsNotStoredTakesNoBytesAndIsNotFound) {
  KLVRecDef* def = makeDef(7, {{FIELD_TYPE_INT, 4}, {FIELD_TYPE_STRING, 0, 0, 0}, {FIELD_TYPE_STRING}});
  TestRec r(def);
  const Bytes body = {0x01, 0x02, 'h', 'i', 0x00};
  unsigned long at = 0, size = 0;
  EXPECT_FALSE(r.storedField(body.data(), body.size(), 2, at, size));
  ASSERT_TRUE(r.storedField(body.data(), body.size(), 3, at, size));
  EXPECT_EQ(at, 2u);
  EXPECT_EQ(size, 2u);
}

// Texts are stepped over in runs, sixteen bytes at a time: every field of
// bodies whose texts cross those steps, at every cut of the bytes, lies where a
// plain walk over the bytes puts it, and the bytes past the cut are not read.
TEST_F(RecordEncoding, FieldsBehindTextsOfAnyLengthLieWhereAPlainWalkPutsThem) {
  const std::vector<FieldSpec> fields = {{FIELD_TYPE_STRING}, {FIELD_TYPE_STRING}, {FIELD_TYPE_INT, 4},
                                         {FIELD_TYPE_STRING}, {FIELD_TYPE_STRING}, {FIELD_TYPE_STRING},
                                         {FIELD_TYPE_INT, 0}, {FIELD_TYPE_STRING}};
  const size_t widths[] = {0, 0, 2, 0, 0, 0, 4, 0};   // 0: a text
  KLVRecDef* def = makeDef(10, fields);
  TestRec r(def);
  for (size_t length : {0, 1, 14, 15, 16, 17, 31, 40}) {
    Bytes body;
    std::vector<size_t> starts;
    for (size_t f = 0; f < fields.size(); ++f) {
      starts.push_back(body.size());
      if (widths[f]) {
        body.insert(body.end(), widths[f], 0x7F);
      } else {
        body.insert(body.end(), length + f, static_cast<unsigned char>('a' + f));
        body.push_back(0);
      }
    }
    starts.push_back(body.size());
    for (size_t cut = 0; cut <= body.size(); ++cut) {
      const Bytes part(body.begin(), body.begin() + static_cast<long>(cut));
      for (int f = 1; f <= static_cast<int>(fields.size()); ++f) {
        const size_t start = starts[size_t(f) - 1], end = starts[size_t(f)];
        const bool whole = end <= cut;
        unsigned long at = 99, size = 99;
        ASSERT_EQ(r.storedField(part.data(), part.size(), f, at, size), whole)
            << "texts of " << length << ", cut at " << cut << ", field " << f;
        if (!whole) continue;
        EXPECT_EQ(at, start);
        EXPECT_EQ(size, widths[f - 1] ? widths[f - 1] : end - start - 1);
      }
    }
  }
}

// The side-by-side compare of two bodies' key fields agrees with a look-up
// of each compared field in both (storedField): for every field changed in
// turn (longer, shorter, other bytes), every set of compared fields and every
// cut of either body, also where a text run or a compared text crosses the
// sixteen-byte steps, once or more.
TEST_F(RecordEncoding, StoredFieldsComparedSideBySideAgreeWithFieldLookUps) {
  const std::vector<FieldSpec> fields = {{FIELD_TYPE_INT, 4}, {FIELD_TYPE_STRING}, {FIELD_TYPE_STRING},
                                         {FIELD_TYPE_STRING}, {FIELD_TYPE_STRING, 0, 0, 0}, {FIELD_TYPE_STRING},
                                         {FIELD_TYPE_INT, 0}, {FIELD_TYPE_STRING}, {FIELD_TYPE_STRING}};
  KLVRecDef* def = makeDef(11, fields);
  TestRec r(def);
  // A body of texts of the given lengths (field 5 is not stored), with field
  // `changed` given other bytes by `how`: 0 none, 1 one byte more, 2 one less, 3 another letter.
  auto bodyOf = [](size_t length, int changed, int how) {
    Bytes body;
    for (int f = 1; f <= 9; ++f) {
      if (f == 5) continue;
      const bool odd = f == changed;
      if (f == 1 || f == 7) {
        body.insert(body.end(), f == 1 ? 2 : 4, static_cast<unsigned char>(odd && how ? 0x60 : 0x50));
        continue;
      }
      size_t n = length + size_t(f);
      if (odd && how == 1) ++n;
      if (odd && how == 2) --n;
      body.insert(body.end(), n, static_cast<unsigned char>(odd && how == 3 ? 'Z' : 'a' + f));
      body.push_back(0);
    }
    return body;
  };
  auto expected = [&](const Bytes& a, const Bytes& b, int prefix, const std::vector<int>& named) {
    std::vector<int> compared = named;
    for (int f = 1; f <= prefix; ++f)
      if (f != 5 && std::find(named.begin(), named.end(), f) == named.end()) compared.push_back(f);
    // Field 5 is not stored: asked for by name, or as the prefix's last, it is never found.
    if (prefix == 5 || std::find(named.begin(), named.end(), 5) != named.end()) return false;
    for (int f : compared) {
      unsigned long aAt = 0, aSize = 0, bAt = 0, bSize = 0;
      if (!r.storedField(a.data(), a.size(), f, aAt, aSize) || !r.storedField(b.data(), b.size(), f, bAt, bSize))
        return false;
      if (aSize != bSize || !std::equal(a.begin() + long(aAt), a.begin() + long(aAt + aSize), b.begin() + long(bAt)))
        return false;
    }
    return true;
  };
  const std::vector<std::pair<int, std::vector<int>>> keys = {
      {0, {1}}, {0, {2, 3}}, {0, {1, 9}}, {0, {4, 8}}, {3, {}}, {2, {6, 9}}, {0, {5}}, {5, {}}, {6, {7}}, {0, {}}};
  for (size_t length : {1, 6, 13, 29}) {
    const Bytes a = bodyOf(length, 0, 0);
    for (int changed = 1; changed <= 9; ++changed)
      for (int how = 0; how <= 3; ++how) {
        const Bytes whole = bodyOf(length, changed, how);
        for (const auto& [prefix, named] : keys)
          for (size_t cut = 0; cut <= whole.size(); ++cut) {
            const Bytes b(whole.begin(), whole.begin() + long(cut));
            for (int side = 0; side < 2; ++side) {
              const Bytes& x = side ? b : a;
              const Bytes& y = side ? a : b;
              ASSERT_EQ(r.sameStoredFields(x.data(), x.size(), y.data(), y.size(), prefix, named.data(),
                                           int(named.size())),
                        expected(x, y, prefix, named) ? 1 : 0)
                  << "texts of " << length << ", field " << changed << " changed by " << how << ", prefix "
                  << prefix << ", named from " << (named.empty() ? 0 : named[0]) << ", cut at " << cut << ", side " << side;
            }
          }
      }
  }
}

struct WidthCase {
  unsigned int options;
  int32_t value;
  Bytes bytes;
  int32_t readBack;
};

class IntegerWidths : public RecordTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(IntegerWidths, WriteLowBytesAndReadBackZeroExtended) {
  const WidthCase& c = GetParam();
  KLVRecDef* def = makeDef(5, {{FIELD_TYPE_INT, c.options}});
  TestRec r(def);
  field<KLVInt>(r, 1).value = c.value;
  EXPECT_EQ(packed(r, 0), c.bytes);
  TestRec back(def);
  ReadBuffer in(c.bytes);
  back.unpack(in.buffer, 0);
  EXPECT_EQ(field<KLVInt>(back, 1).value, c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    ByOptions, IntegerWidths,
    ::testing::Values(WidthCase{2, 300, {0x2C}, 44}, WidthCase{4, -1, {0xFF, 0xFF}, 65535},
                      WidthCase{8, -1, {0xFF, 0xFF, 0xFF, 0xFF}, -1}, WidthCase{16, -1, {0xFF}, 255},
                      WidthCase{16, 127, {0x7F}, 127}, WidthCase{32, -1, {0xFF, 0xFF}, 65535},
                      WidthCase{32, 32767, {0xFF, 0x7F}, 32767}, WidthCase{0, -5, {0xFB, 0xFF, 0xFF, 0xFF}, -5},
                      // The options are compared as a whole: 1 and 3 are plain signed 32 bits.
                      WidthCase{1, 258, {0x02, 0x01, 0x00, 0x00}, 258},
                      WidthCase{3, 258, {0x02, 0x01, 0x00, 0x00}, 258}));

TEST_F(RecordEncoding, BodyEndingAtAFieldGivesTheRestTheirDefaults) {
  makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
  KLVRecDef* def = makeDef(6, {{FIELD_TYPE_INT, 2},
                               {FIELD_TYPE_INT, 0, 42},
                               {FIELD_TYPE_STRING},
                               {FIELD_TYPE_DATE},
                               {FIELD_TYPE_TIME},
                               {FIELD_TYPE_MONEY},
                               {FIELD_TYPE_NUMBER},
                               {FIELD_TYPE_DURATION},
                               {FIELD_TYPE_ARRAY, 0, kGoldenSub},
                               {FIELD_TYPE_PACK_OBJECT, 0, 0, 1, "", 0, Member::tag1}});
  TestRec r(def);
  field<KLVInt>(r, 2).value = 1;
  field<KLVString>(r, 3) = "kept";
  field<KLVDate>(r, 4).code = 500;
  field<KLVTime>(r, 5).code = 500;
  field<KLVMoney>(r, 6).amount = 3;
  field<KLVNumber>(r, 7).value = 3;
  field<KLVDuration>(r, 8).minutes = 3;
  addSub(field<KLVRecArray>(r, 9), 1, "a");

  ReadBuffer in({0x07});
  ASSERT_EQ(r.unpack(in.buffer, 0), RC_OK);
  EXPECT_EQ(in.buffer.curOffset, 1u);
  EXPECT_EQ(field<KLVInt>(r, 1).value, 7);
  EXPECT_EQ(field<KLVInt>(r, 2).value, 42);
  EXPECT_EQ(field<KLVString>(r, 3), "kept");
  EXPECT_EQ(field<KLVDate>(r, 4).code, KLVDate::emptyCode);
  EXPECT_EQ(field<KLVTime>(r, 5).code, KLVTime::emptyCode);
  EXPECT_EQ(field<KLVMoney>(r, 6).amount, 0.0);
  EXPECT_EQ(field<KLVNumber>(r, 7).value, 0.0);
  EXPECT_EQ(field<KLVDuration>(r, 8).minutes, 0);
  EXPECT_EQ(field<KLVRecArray>(r, 9).numItems, 0);
  EXPECT_EQ(r.tag1.a, 9);
  EXPECT_TRUE(shown().empty());

  // An empty body reads nothing at all.
  ReadBuffer none({});
  field<KLVInt>(r, 1).value = 8;
  ASSERT_EQ(r.unpack(none.buffer, 0), RC_OK);
  EXPECT_EQ(field<KLVInt>(r, 1).value, 0);
}

// Sub-records written with one field and read by a definition with two, and the
// other way round: each body is read within its own length.
TEST_F(RecordEncoding, SubRecordBodiesOfOtherDefinitionLengths) {
  KLVSubRecDef* narrow = makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, 2}});
  KLVRecDef* def = makeDef(7, {{FIELD_TYPE_ARRAY, 0, kGoldenSub}, {FIELD_TYPE_INT, 2}});
  auto* narrowRec = new TestRec(def);
  for (int n : {11, 12}) {
    KLVRec* sub = field<KLVRecArray>(*narrowRec, 1).getItem(newItem, nullptr);
    field<KLVInt>(*sub, 1).value = n;
    sub->save();
  }
  field<KLVInt>(*narrowRec, 2).value = 99;
  Bytes narrowBytes = packed(*narrowRec, 0);
  EXPECT_EQ(narrowBytes, (Bytes{0x02, 0x01, 0, 0, 0, 11, 0x01, 0, 0, 0, 12, 99}));

  // The sub-record type gains a text field; records of the old shape are still about.
  makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
  TestRec wide(def);
  ReadBuffer in(narrowBytes);
  ASSERT_EQ(wide.unpack(in.buffer, 0), RC_OK);
  auto& wideSubs = field<KLVRecArray>(wide, 1);
  ASSERT_EQ(wideSubs.numItems, 2);
  EXPECT_EQ(field<KLVInt>(*wideSubs.item(2), 1).value, 12);
  EXPECT_EQ(field<KLVString>(*wideSubs.item(2), 2), "");
  EXPECT_EQ(field<KLVInt>(wide, 2).value, 99);

  // Written by the wide definition, read by the narrow one: the rest of each
  // body is passed over, so the next sub-record and field are read right.
  field<KLVString>(*wideSubs.item(1), 2) = "long";
  Bytes wideBytes = packed(wide, 0);
  ReadBuffer back(wideBytes);
  ASSERT_EQ(narrowRec->unpack(back.buffer, 0), RC_OK);
  auto& narrowSubs = field<KLVRecArray>(*narrowRec, 1);
  ASSERT_EQ(narrowSubs.numItems, 2);
  EXPECT_EQ(field<KLVInt>(*narrowSubs.item(2), 1).value, 12);
  EXPECT_EQ(field<KLVInt>(*narrowRec, 2).value, 99);
  EXPECT_EQ(back.buffer.curOffset, wideBytes.size());
  // The old definition was replaced while its sub-records lived; it is still sound.
  EXPECT_EQ(narrowSubs.item(1)->recDef, narrow);
  delete narrowRec;
}

struct DamagedCase {
  const char* what;
  Bytes bytes;
  const char* expression;
};

class DamagedBodies : public RecordTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedBodies, AreReportedAndNeverReadPastTheBuffer) {
  makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, 2}});
  KLVRecDef* def = makeDef(8, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_INT, 8}, {FIELD_TYPE_ARRAY, 0, kGoldenSub}});
  TestRec r(def);
  const Bytes& bytes = GetParam().bytes;
  ReadBuffer in(bytes);
  EXPECT_EQ(r.unpack(in.buffer, 0), RC_READ_FAILED) << GetParam().what;
  EXPECT_LE(in.buffer.curOffset, bytes.size());
  EXPECT_EQ(in.buffer.bufferSize, bytes.size());
  EXPECT_TRUE(reported(GetParam().expression)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBodies,
    ::testing::Values(DamagedCase{"ends inside a 4-byte integer", {0x01, 0xAA, 0xBB}, "curOffset + Size <= bufferSize"},
                      DamagedCase{"sub-record length beyond the buffer",
                                  {0x01, 1, 0, 0, 0, 0x01, 0x09, 0, 0, 0, 0x05},
                                  "curOffset + Size <= bufferSize"},
                      DamagedCase{"sub-record length cut short", {0x01, 1, 0, 0, 0, 0x01, 0x02, 0}, "curOffset + Size <= bufferSize"}));

// An array's count byte and default position byte: read where they stand,
// and reported, never read, when the bytes end before them.
TEST_F(RecordEncoding, AnArraysCountAndDefaultBytesAreReadUpToTheEnd) {
  struct Case {
    const char* what;
    bool keepsDefault;
    Bytes bytes;
    int rc;
    int items;
    long defaultPos;
    uint32_t offset;
  };
  makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, 2}});
  KLVRecDef* plain = makeDef(8, {{FIELD_TYPE_ARRAY, 0, kGoldenSub}});
  KLVRecDef* withDefault = makeDef(9, {{FIELD_TYPE_ARRAY, FIELDINFO_OPTIONS_USES_DEFAULTS, kGoldenSub}});
  const Case cases[] = {
      {"no count byte", false, {}, RC_READ_FAILED, 0, 1, 0},
      {"count alone", false, {0}, RC_OK, 0, 1, 1},
      {"count without its default byte", true, {0}, RC_READ_FAILED, 0, 1, 1},
      {"count and default", true, {0, 5}, RC_OK, 0, 5, 2},
      {"one sub-record of no fields", false, {1, 0, 0, 0, 0}, RC_OK, 1, 1, 5},
      {"one sub-record and its default", true, {1, 1, 0, 0, 0, 0, 0xAA}, RC_OK, 1, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ITesting::clearShownMessages();
    TestRec r(c.keepsDefault ? withDefault : plain);
    auto* array = static_cast<KLVRecArray*>(r.fieldData(1));
    ReadBuffer in(c.bytes);
    EXPECT_EQ(array->unpack(in.buffer, 1), c.rc);
    EXPECT_EQ(array->numItems, c.items);
    EXPECT_EQ(array->defaultPos, c.defaultPos);
    EXPECT_EQ(in.buffer.curOffset, c.offset);
    EXPECT_EQ(reported("curOffset < bufferSize"), c.rc != RC_OK);
  }
}

// The length of an array counted over its sub-records' lengths, without
// decoding, is what a read of the array takes; a cut anywhere in it is found.
TEST_F(RecordEncoding, StoredLengthOfAnArrayIsWhatItsReadTakes) {
  makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, FIELDINFO_OPTIONS_UINT8}, {FIELD_TYPE_STRING}});
  struct Case {
    unsigned int options;   // 1 keeps a default position
    std::vector<const char*> texts;
  };
  const Case cases[] = {{0, {}}, {1, {}}, {0, {"one"}}, {1, {"", "two", "a longer text than fits in place"}}};
  for (const Case& c : cases) {
    KLVRecDef* def = makeDef(kGolden, {{FIELD_TYPE_ARRAY, c.options, kGoldenSub}});
    TestRec r(def);
    auto& subs = field<KLVRecArray>(r, 1);
    int n = 0;
    for (const char* text : c.texts) ASSERT_NE(addSub(subs, ++n, text), nullptr);
    Bytes bytes = packed(r, 0);
    const bool keeps = c.options == 1;
    SCOPED_TRACE(std::to_string(c.texts.size()) + " sub-records, keeps a default " + std::to_string(keeps));
    TestRec reader(def);
    ReadBuffer in(bytes);
    ASSERT_EQ(reader.unpack(in.buffer, 0), RC_OK);
    unsigned long width = 0;
    ASSERT_TRUE(KLVRecArray::storedLength(bytes.data(), bytes.size(), keeps, width));
    EXPECT_EQ(width, in.buffer.curOffset);
    EXPECT_EQ(width, bytes.size());
    // Bytes behind it belong to the next field.
    Bytes more = bytes;
    more.insert(more.end(), {0x05, 0x00});
    width = 0;
    ASSERT_TRUE(KLVRecArray::storedLength(more.data(), more.size(), keeps, width));
    EXPECT_EQ(width, bytes.size());
    for (size_t cut = 0; cut < bytes.size(); ++cut)
      EXPECT_FALSE(KLVRecArray::storedLength(bytes.data(), cut, keeps, width)) << "cut at " << cut;
  }
}

TEST_F(RecordEncoding, FlagByteIsWrittenOnlyWhenAskedFor) {
  KLVRecDef* def = makeDef(9, {{FIELD_TYPE_STRING}});
  TestRec r(def);
  r.flags = RECFLAG_DELETED;
  EXPECT_EQ(packed(r, 1), (Bytes{0x01, 0x00}));
  EXPECT_EQ(packed(r, 2), (Bytes{0x00}));
}

// Texts and integers are written in place when the room is there and through
// the buffer's growth when not; either way as packString and packInt write
// them (a text: its characters up to the first zero byte, then one zero).
// Sub-records behind their lengths too.
TEST_F(RecordEncoding, TextsAndIntegersAreWrittenAsThePackBufferWritesThemWhateverTheRoom) {
  makeSubDef(kGoldenSub, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
  KLVRecDef* def = makeDef(kGolden, {{FIELD_TYPE_STRING}, {FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING},
                                     {FIELD_TYPE_ARRAY, 0, kGoldenSub}, {FIELD_TYPE_INT, 0}, {FIELD_TYPE_INT, 4},
                                     {FIELD_TYPE_RECNUM}});
  const std::string texts[] = {"", "Ab", std::string("be\0fore", 8), std::string(40, 'x'),
                               "Gr\xC3\xBC\xC3\x9F", std::string(3000, 'y'), std::string("\0", 1)};
  for (const std::string& first : texts)
    for (const std::string& second : texts) {
      TestRec r(def);
      field<KLVString>(r, 1) = KLVString(first);
      field<KLVInt>(r, 2).value = 7;
      field<KLVString>(r, 3) = KLVString(second);
      addSub(field<KLVRecArray>(r, 4), 5, second.c_str());
      field<KLVInt>(r, 5).value = -3;
      field<KLVInt>(r, 6).value = 0x1234;
      field<KLVInt>(r, 7).value = 100000;
      // What packString writes for each text, and the sub-record behind its length.
      KLVPackBuffer want(0, 16);
      want.packString(first.c_str());
      want.packInt(7, 1);
      want.packString(second.c_str());
      want.packByte(1);
      const Bytes sub = [&] {
        KLVPackBuffer b(0, 16);
        b.packInt(5, 1);
        b.packString(second.c_str());
        return written(b);
      }();
      want.packInt(static_cast<uint32_t>(sub.size()), 4);
      want.packBytes(sub.data(), sub.size());
      want.packInt(static_cast<uint32_t>(-3), 4);
      want.packInt(0x1234, 2);
      want.packInt(100000, 4);
      for (unsigned long room : {0UL, 1UL, 5UL, 64UL, 8192UL})
        for (unsigned long step : {1UL, 3UL, 1024UL}) {
          SCOPED_TRACE(testing::Message() << first.size() << "/" << second.size() << " room " << room << " step "
                                          << step);
          KLVPackBuffer b(room, step);
          ASSERT_EQ(r.pack(b, 0), RC_OK);
          EXPECT_EQ(written(b), written(want));
        }
    }
}

}  // namespace
