// Copying records whole and field by field between record types.
#include <functional>
#include "rec_fixtures.h"

using namespace RecTest;

namespace {

// Copies data between records in three ways: field by field with copyRecData, array to array with
// copyRecArray, and whole with copyRec. The field copy pairs the fields of both records in order,
// leaving out those in the two skip lists, and converts each value to the type of the destination
// field. The table of conversions uses records with a single field, so that each case tests one
// pair; the later tests cover pairing, arrays, refusals and what a whole copy keeps.
constexpr unsigned long kSub = 30;

class RecordCopy : public RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    makeSubDef(kSub, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
  }
};

// One source field of each kind; the destination has one field of the target kind.
struct ConversionCase {
  // Printed when the copy itself fails; a failed check afterwards shows only its own values.
  const char* what;
  int sourceType;
  std::function<void(KLVRec&)> setSource;
  int destType;
  std::function<void(KLVRec&)> check;
};

class Conversions : public RecordCopy, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversions, ConvertToTheDestinationType) {
  const ConversionCase& c = GetParam();
  TestRec source(makeDef(1, {{c.sourceType}}));
  // The option is passed whatever the destination type is. An integer field gets 16 bits from it,
  // which the first money case relies on.
  TestRec dest(makeDef(2, {{c.destType, FIELDINFO_OPTIONS_UINT16}}));
  c.setSource(source);
  // With both skip lists empty, field 1 is paired with field 1.
  ASSERT_EQ(dest.copyRecData(&source, "", ""), RC_OK) << c.what;
  c.check(dest);
}

// The conversion records have one field each, so its number is fixed here. The reference lets the
// table both set and read the value.
template <class T>
T& f1(KLVRec& r) {
  return field<T>(r, 1);
}

// Some values follow from the storage. A date holds 16 bits, so 70000 becomes 70000 - 65536 =
// 4464. Money and numbers lose their fraction toward zero, so -12.99 becomes -12 and not -13. Text
// is read as far as it makes a number, so " -7 apples" gives -7.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    ::testing::Values(
        ConversionCase{"date to text is the day code", FIELD_TYPE_DATE, [](KLVRec& r) { f1<KLVDate>(r).code = 4464; },
                       FIELD_TYPE_STRING, [](KLVRec& r) { EXPECT_EQ(f1<KLVString>(r), "4464"); }},
        ConversionCase{"text to date is parsed", FIELD_TYPE_STRING, [](KLVRec& r) { f1<KLVString>(r) = "15-MAR-96"; },
                       FIELD_TYPE_DATE, [](KLVRec& r) { EXPECT_EQ(f1<KLVDate>(r).code, KLVDate::codeOf(15, 3, 1996)); }},
        ConversionCase{"money to integer truncates", FIELD_TYPE_MONEY, [](KLVRec& r) { f1<KLVMoney>(r).amount = 12.99; },
                       FIELD_TYPE_INT,
                       [](KLVRec& r) {
                         EXPECT_EQ(f1<KLVInt>(r).value, 12);
                         // The copy brings the value only; the destination keeps the 16 bits of
                         // its own definition.
                         EXPECT_EQ(f1<KLVInt>(r).numBits, 16);   // keeps its width
                       }},
        ConversionCase{"negative money truncates toward zero", FIELD_TYPE_MONEY,
                       [](KLVRec& r) { f1<KLVMoney>(r).amount = -12.99; }, FIELD_TYPE_INT,
                       [](KLVRec& r) { EXPECT_EQ(f1<KLVInt>(r).value, -12); }},
        ConversionCase{"integer to date keeps the low 16 bits", FIELD_TYPE_INT,
                       [](KLVRec& r) { f1<KLVInt>(r).value = 70000; }, FIELD_TYPE_DATE,
                       [](KLVRec& r) { EXPECT_EQ(f1<KLVDate>(r).code, 4464); }},
        ConversionCase{"time to integer is the minute code", FIELD_TYPE_TIME,
                       [](KLVRec& r) { f1<KLVTime>(r).code = 580; }, FIELD_TYPE_INT,
                       [](KLVRec& r) { EXPECT_EQ(f1<KLVInt>(r).value, 580); }},
        ConversionCase{"number to duration truncates to minutes", FIELD_TYPE_NUMBER,
                       [](KLVRec& r) { f1<KLVNumber>(r).value = 90.7; }, FIELD_TYPE_DURATION,
                       [](KLVRec& r) { EXPECT_EQ(f1<KLVDuration>(r).minutes, 90); }},
        ConversionCase{"duration to money", FIELD_TYPE_DURATION, [](KLVRec& r) { f1<KLVDuration>(r).minutes = -90; },
                       FIELD_TYPE_MONEY, [](KLVRec& r) { EXPECT_EQ(f1<KLVMoney>(r).amount, -90.0); }},
        ConversionCase{"text to duration", FIELD_TYPE_STRING, [](KLVRec& r) { f1<KLVString>(r) = "1:30"; },
                       FIELD_TYPE_DURATION, [](KLVRec& r) { EXPECT_EQ(f1<KLVDuration>(r).minutes, 90); }},
        ConversionCase{"text to integer", FIELD_TYPE_STRING, [](KLVRec& r) { f1<KLVString>(r) = " -7 apples"; },
                       FIELD_TYPE_INT, [](KLVRec& r) { EXPECT_EQ(f1<KLVInt>(r).value, -7); }},
        ConversionCase{"number to text", FIELD_TYPE_NUMBER, [](KLVRec& r) { f1<KLVNumber>(r).value = 2.75; },
                       FIELD_TYPE_STRING, [](KLVRec& r) { EXPECT_EQ(f1<KLVString>(r), "2.75"); }},
        ConversionCase{"text to money", FIELD_TYPE_STRING, [](KLVRec& r) { f1<KLVString>(r) = "1,234.50"; },
                       FIELD_TYPE_MONEY, [](KLVRec& r) { EXPECT_DOUBLE_EQ(f1<KLVMoney>(r).amount, 1234.5); }},
        ConversionCase{"unsigned integer to number", FIELD_TYPE_INT, [](KLVRec& r) {
                         // The sign setting is read from the source value: with it off, the bits
                         // of -1 count as 4294967295, which is 2^32 - 1.
                         f1<KLVInt>(r).isSigned = 0;
                         f1<KLVInt>(r).value = -1;
                       },
                       FIELD_TYPE_NUMBER, [](KLVRec& r) { EXPECT_EQ(f1<KLVNumber>(r).value, 4294967295.0); }}));

TEST_F(RecordCopy, PairsFieldsInOrderPastTheSkipLists) {
  KLVRecDef* five = makeDef(3, {{FIELD_TYPE_INT}, {FIELD_TYPE_INT}, {FIELD_TYPE_INT}, {FIELD_TYPE_INT}, {FIELD_TYPE_INT}});
  KLVRecDef* three = makeDef(4, {{FIELD_TYPE_INT}, {FIELD_TYPE_INT}, {FIELD_TYPE_INT}});
  TestRec source(five);
  // Each value names its source field, so 30 in the destination can only have come from field 3.
  for (int i = 1; i <= 5; ++i) field<KLVInt>(source, i).value = 10 * i;
  struct Case {
    const char* sourceSkip;
    const char* destSkip;
    std::vector<int32_t> dest;
  };
  // With "1 3" and "3", source fields 2, 4 and 5 meet destination fields 1 and 2, giving 20 and
  // 40; 5 finds no partner and field 3 stays 0. "12" means field 12, which does not exist, and not
  // fields 1 and 2, so nothing is skipped.
  for (const Case& c : {Case{"", "", {10, 20, 30}}, Case{"", "2", {10, 0, 20}}, Case{"2", "", {10, 30, 40}},
                        Case{"12", "", {10, 20, 30}}, Case{"1 3", "3", {20, 40, 0}}}) {
    // A new destination for each case, so a 0 shows a field that was not written.
    TestRec dest(three);
    dest.copyRecData(&source, c.sourceSkip, c.destSkip);
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(field<KLVInt>(dest, i).value, c.dest[i - 1]) << "skip '" << c.sourceSkip << "' '" << c.destSkip << "'";
  }
}

TEST_F(RecordCopy, ArraysCopyTheirLiveSubRecords) {
  KLVRecDef* def = makeDef(5, {{FIELD_TYPE_ARRAY, 0, kSub}});
  TestRec source(def), dest(def);
  auto& from = field<KLVRecArray>(source, 1);
  addSub(from, 1, "a");
  addSub(from, 2, "b", true);
  addSub(from, 3, "c");
  // The destination already holds one sub-record. The copy adds to it and does not replace it: 1
  // there plus the 2 live ones makes 3.
  addSub(field<KLVRecArray>(dest, 1), 9, "there");
  dest.ramFlags = 0;
  ASSERT_EQ(dest.copyRecData(&source, "", ""), RC_OK);
  auto& to = field<KLVRecArray>(dest, 1);
  ASSERT_EQ(to.numItems, 3);
  EXPECT_EQ(field<KLVString>(*to.item(2), 2), "a");
  EXPECT_EQ(field<KLVString>(*to.item(3), 2), "c");
  // Copies are numbered by their place in the destination array.
  EXPECT_EQ(to.item(3)->recNum, 3u);
  EXPECT_TRUE(dest.ramFlags & RECFLAG_CHANGED);
  EXPECT_EQ(from.numItems, 3);

  // An array of another kind of sub-record is refused.
  makeSubDef(31, {{FIELD_TYPE_INT}});
  TestRec otherKind(makeDef(6, {{FIELD_TYPE_ARRAY, 0, 31}}));
  EXPECT_NE(otherKind.copyRecData(&source, "", ""), RC_OK);
  EXPECT_TRUE(reported("SourceArray->recDef->type == DestArray->recDef->type"));
  EXPECT_EQ(field<KLVRecArray>(otherKind, 1).numItems, 0);

  // copyRecArray does the same for two arrays, with skip lists inside the sub-records.
  TestRec third(def);
  // Skipping field 1 in the destination pairs the source's integer with the text in field 2. The
  // third source sub-record therefore arrives as "3", its integer stays 0 and its own text "c"
  // finds no partner.
  field<KLVRecArray>(third, 1).copyRecArray(&from, "", "1");
  auto& copied = field<KLVRecArray>(third, 1);
  ASSERT_EQ(copied.numItems, 2);
  EXPECT_EQ(field<KLVInt>(*copied.item(2), 1).value, 0);
  EXPECT_EQ(field<KLVString>(*copied.item(2), 2), "3");
}

TEST_F(RecordCopy, RefusesPairsWithoutAConversion) {
  KLVRecDef* withArray = makeDef(7, {{FIELD_TYPE_INT}, {FIELD_TYPE_ARRAY, 0, kSub}});
  KLVRecDef* ints = makeDef(8, {{FIELD_TYPE_INT}, {FIELD_TYPE_INT}});
  TestRec source(withArray), dest(ints);
  field<KLVInt>(source, 1).value = 5;
  EXPECT_NE(dest.copyRecData(&source, "", ""), RC_OK);
  EXPECT_TRUE(reported("FALSE"));
  // A failing pair ends the copy but does not undo the pairs before it, so after an error the
  // destination may be partly filled.
  EXPECT_EQ(field<KLVInt>(dest, 1).value, 5);   // copied before the failing pair

  // Cleared so that the next check cannot be met by a message from the copy above.
  ITesting::clearShownMessages();
  EXPECT_NE(dest.copyRecData(&dest, "", ""), RC_OK);
  EXPECT_TRUE(reported("SourceRec != DestRec"));
}

TEST_F(RecordCopy, WholeRecordCopyIsANewRecord) {
  KLVRecDef* def = makeDef(9, {{FIELD_TYPE_STRING}, {FIELD_TYPE_ARRAY, 0, kSub}});
  TestRec source(def);
  source.recNum = 17;
  source.flags = RECFLAG_DELETED | RECFLAG_INACTIVE;
  field<KLVString>(source, 1) = "copied";
  addSub(field<KLVRecArray>(source, 2), 4, "sub");
  // The caller owns the copy. Its record number is 0 and not 17, so it does not stand for the
  // stored source record.
  std::unique_ptr<KLVRec> copy(source.copyRec(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->recNum, 0u);
  EXPECT_EQ(copy->recDef, def);
  EXPECT_EQ(field<KLVString>(*copy, 1), "copied");
  EXPECT_EQ(field<KLVRecArray>(*copy, 2).numItems, 1);
  // Of the two flags set on the source, only the deleted one is dropped; the source keeps both.
  EXPECT_EQ(copy->flags, RECFLAG_INACTIVE);   // a copy does not start out deleted
  EXPECT_EQ(source.flags, RECFLAG_DELETED | RECFLAG_INACTIVE);

  // A sub-record copies into a new sub-record of its own array, not yet added.
  KLVRec* sub = field<KLVRecArray>(source, 2).item(1);
  // The copy belongs to the caller until it is saved, so the array still counts 1. Declared after
  // source, it is destroyed before the record whose array it refers to.
  std::unique_ptr<KLVRec> subCopy(sub->copyRec(0));
  ASSERT_NE(subCopy, nullptr);
  EXPECT_EQ(subCopy->recNum, 0u);
  EXPECT_EQ(field<KLVString>(*subCopy, 2), "sub");
  EXPECT_EQ(field<KLVRecArray>(source, 2).numItems, 1);
}

}  // namespace
