// Records by field number: text in and out, setters, special fields, titles,
// field descriptions, initialisation and the marks.
#include <functional>
#include <memory>
#include "rec_fixtures.h"

using namespace RecTest;

namespace {

// Exercises one record through its field numbers, which count from 1, against a definition with a
// field of nearly every kind. The fixture builds the definitions and then a TestRec on them; each
// test writes values straight into the field objects through field<T> and reads them back through
// the record's own calls, or the other way round. A conversion is thus checked against the stored
// value and not against its opposite. Messages raised on the way are read with shown() and
// reported(), so a quiet refusal can be told from a reported one.
constexpr unsigned long kSub = 24;

class FieldAccess : public RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    makeSubDef(kSub, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
    // The place in this list is the field number the tests use. The sixth value is the special id:
    // 126 leads to field 2, while 101 stands on both 3 and 10. Field 9 holds sub-records of type
    // kSub, whose definition is made just before.
    def = makeDef(25, {
                          {FIELD_TYPE_STRING},                            // 1
                          {FIELD_TYPE_INT, 0, 0, 1, "", 126},             // 2
                          {FIELD_TYPE_STRING, 0, 0, 1, "", 101},          // 3
                          {FIELD_TYPE_DATE},                              // 4
                          {FIELD_TYPE_TIME},                              // 5
                          {FIELD_TYPE_MONEY},                             // 6
                          {FIELD_TYPE_NUMBER},                            // 7
                          {FIELD_TYPE_DURATION},                          // 8
                          {FIELD_TYPE_ARRAY, 1, kSub},                    // 9
                          {FIELD_TYPE_INT, 2, 0, 1, "", 101},             // 10 same id as 3
                          {FIELD_TYPE_INT, 0, 5, 0},                      // 11 not stored
                          {FIELD_TYPE_PACK_OBJECT, 0, 0, 1, "", 0, Member::tag1},   // 12
                      },
                  "Contact");
    rec = std::make_unique<TestRec>(def);
  }
  void TearDown() override {
    // Destroying a record lowers liveCount in its definition, so the record goes before the base
    // fixture is torn down.
    rec.reset();
    RecordTest::TearDown();
  }
  KLVRecDef* def = nullptr;
  std::unique_ptr<TestRec> rec;
};

TEST_F(FieldAccess, FieldsAsText) {
  field<KLVString>(*rec, 1) = "eighteen character";
  // The limit counts the dots as well: 10 leaves room for 7 characters and "...". The text is 18
  // long, so a limit of 18 leaves it whole, and 0 means no limit.
  EXPECT_EQ(rec->getField(1, 0, 10), "eightee...");
  EXPECT_EQ(rec->getField(1, 0, 18), "eighteen character");
  EXPECT_EQ(rec->getField(1, 0, 0), "eighteen character");
  // A cut never splits a character: "é" is two bytes.
  field<KLVString>(*rec, 1) = "ab\xC3\xA9xyz";
  // The text is 7 bytes long, so a limit of 6 leaves 3 for text. The third byte is the first half
  // of "é", so the cut moves back to "ab" and the result is 5 bytes, shorter than allowed.
  EXPECT_EQ(rec->getField(1, 0, 6), "ab...");
  field<KLVInt>(*rec, 2).value = -42;
  EXPECT_EQ(rec->getField(2, 0, 0), "-42");
  EXPECT_EQ(rec->getField(4, 0, 0), "");   // the empty date
  field<KLVDuration>(*rec, 8).minutes = 90;
  EXPECT_EQ(rec->getField(8, 0, 0), "1:30");
  field<KLVDuration>(*rec, 8).minutes = 5;
  EXPECT_EQ(rec->getField(8, 0, 0), "0:05");
  field<KLVMoney>(*rec, 6).amount = 1234.5;
  EXPECT_EQ(rec->getField(6, 0, 0), "1234.50");
  // Numbers from scripts that name no field with a text.
  EXPECT_EQ(rec->getField(0, 0, 0), "");
  EXPECT_EQ(rec->getField(13, 0, 0), "");
  // Field 9 exists, but an array has no text form, so it answers like a number outside 1 to 12,
  // and without a message.
  EXPECT_EQ(rec->getField(9, 0, 0), "");
  EXPECT_TRUE(shown().empty());
}

TEST_F(FieldAccess, FieldsFromText) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Reading skips leading blanks, takes a sign and stops at the first character that is no digit.
  // Text without digits gives 0 and still RC_OK, so the return code does not tell "abc" from "0".
  for (const Case& c : {Case{"12abc", 12}, Case{"abc", 0}, Case{"  -5", -5}, Case{"+7", 7}}) {
    KLVString text = c.text;
    EXPECT_EQ(rec->setFieldFromString(2, text), RC_OK);
    EXPECT_EQ(field<KLVInt>(*rec, 2).value, c.value) << c.text;
  }
  // An unsigned field takes the 32-bit value as read.
  KLVString minus = "-5";
  rec->setFieldFromString(10, minus);
  EXPECT_EQ(field<KLVInt>(*rec, 10).value, -5);

  KLVString date = "15-MAR-96";
  ASSERT_EQ(rec->setFieldFromString(4, date), RC_OK);
  EXPECT_EQ(field<KLVDate>(*rec, 4).code, KLVDate::codeOf(15, 3, 1996));
  KLVString amount = "1,234.56";
  rec->setFieldFromString(6, amount);
  EXPECT_DOUBLE_EQ(field<KLVMoney>(*rec, 6).amount, 1234.56);
  KLVString number = "2 3/4";
  rec->setFieldFromString(7, number);
  // A whole number followed by a fraction is added up: 2 + 3/4 = 2.75.
  EXPECT_DOUBLE_EQ(field<KLVNumber>(*rec, 7).value, 2.75);
  KLVString minutes = "1:30";
  rec->setFieldFromString(8, minutes);
  EXPECT_EQ(field<KLVDuration>(*rec, 8).minutes, 90);

  KLVString any = "1";
  // The array in field 9 cannot be set from text and gives the same code as a number that names no
  // field.
  EXPECT_EQ(rec->setFieldFromString(9, any), RC_NO_FIELD);
  EXPECT_EQ(rec->setFieldFromString(0, any), RC_NO_FIELD);
  EXPECT_EQ(rec->setFieldFromString(0x7FFFFFFF, any), RC_NO_FIELD);
  EXPECT_TRUE(shown().empty());
}

TEST_F(FieldAccess, TypedSettersCopyTheValueOnly) {
  // The width of 8 differs from the 32 bits of field 2, and 300 would not fit in 8 bits. The value
  // must arrive whole while the field keeps its own width and default.
  KLVInt narrow(300, 8, 0, 9);
  ASSERT_EQ(rec->setField(2, narrow), RC_OK);
  EXPECT_EQ(field<KLVInt>(*rec, 2).value, 300);
  EXPECT_EQ(field<KLVInt>(*rec, 2).numBits, 32);
  EXPECT_EQ(field<KLVInt>(*rec, 2).defaultValue, 0);
  KLVString text = "x";
  EXPECT_EQ(rec->setField(1, text), RC_OK);
  // A setter whose type does not match the field answers RC_NO_FIELD, just as for the missing
  // field 99; nothing is converted here, unlike in setFieldFromString.
  EXPECT_EQ(rec->setField(2, text), RC_NO_FIELD);
  EXPECT_EQ(rec->setField(1, narrow), RC_NO_FIELD);
  EXPECT_EQ(rec->setField(99, narrow), RC_NO_FIELD);
}

TEST_F(FieldAccess, SpecialFieldsAndTitles) {
  // Fields 3 and 10 both carry 101, and the lower number is found.
  EXPECT_EQ(rec->findSpecialFieldNum(101), 3u);
  // Ids that no field carries share one empty string object, so the caller gets a usable reference
  // without a null check.
  EXPECT_EQ(&rec->getSpecialField(7), &rec->getSpecialField(8));
  EXPECT_TRUE(rec->getSpecialField(7).isEmpty());
  EXPECT_EQ(rec->getSpecialFieldAsInt(7).value, 0);
  field<KLVInt>(*rec, 2).value = 4;
  // The addresses are compared: the caller gets the field's own object and not a copy of it.
  EXPECT_EQ(&rec->getSpecialFieldAsInt(126), &field<KLVInt>(*rec, 2));

  field<KLVString>(*rec, 1) = "First";
  EXPECT_EQ(rec->titleString(1), "First");
  // No field of this definition carries special id 1, so the name given to makeDef stands in. In
  // the definition below, field 2 carries that id and its text becomes the title.
  EXPECT_EQ(rec->titleString(0), "Contact");
  KLVRecDef* titled = makeDef(26, {{FIELD_TYPE_STRING}, {FIELD_TYPE_STRING, 0, 0, 1, "", 1}});
  TestRec t(titled);
  field<KLVString>(t, 2) = "Title";
  EXPECT_EQ(t.titleString(0), "Title");

  // A special id on a field of the wrong type is a definition fault, reported.
  EXPECT_TRUE(rec->getSpecialField(126).isEmpty());
  // The message holds the text of the failed condition, so rewording that condition breaks this
  // check.
  EXPECT_TRUE(reported("fieldInfo[i].type == FIELD_TYPE_STRING"));
}

TEST_F(FieldAccess, DefaultSubRecordOfAnArray) {
  auto& subs = field<KLVRecArray>(*rec, 9);
  addSub(subs, 1, "a");
  addSub(subs, 2, "b");
  // The array is looked up by the type of its sub-records, here 24, and not by its field number 9.
  EXPECT_EQ(rec->findRecArray(kSub), &subs);
  EXPECT_EQ(rec->findRecArray(99), nullptr);
  subs.defaultPos = 2;
  EXPECT_EQ(rec->findDefaultSubRec(kSub), subs.item(2));
  // Default positions count from 1. With two sub-records both 3 and 0 lead to no sub-record, and
  // the last check shows that looking does not add one.
  subs.defaultPos = 3;
  EXPECT_EQ(rec->findDefaultSubRec(kSub), nullptr);
  subs.defaultPos = 0;
  EXPECT_EQ(rec->findDefaultSubRec(kSub), nullptr);
  EXPECT_EQ(subs.numItems, 2);
}

// Adds "!" for a non-zero shortForm, which makes the second argument of dataString visible in the
// result.
void dataStringOfContact(KLVString& out, KLVRec* r, KLVIntArray*, int shortForm) {
  out = KLVString(r->getField(1, 0, 0)) + (shortForm ? "!" : "");
}

TEST_F(FieldAccess, DataStringComesFromTheDefinition) {
  EXPECT_EQ(rec->dataString(nullptr, 0), "");
  // The function is set after rec was made and still takes effect, so it is looked up in the
  // definition at the time of the call.
  def->dataStringFunction = dataStringOfContact;
  field<KLVString>(*rec, 1) = "Ann";
  EXPECT_EQ(rec->dataString(nullptr, 1), "Ann!");
}

TEST_F(FieldAccess, FieldDescriptionsCompareAndPackOneValue) {
  KLVFieldInfo none1, none2;
  EXPECT_EQ(none1.isDataSet(), 0);
  EXPECT_EQ(none1.isDataSame(&none2), 1);

  TestRec other(def);
  struct SetCase {
    unsigned long field;
    std::function<void(TestRec&)> set;
    int isSet;
  };
  // These are the borders between empty and set. Money under half a cent counts as empty, so 0.004
  // is unset and 0.005 set, while a number has no such margin and 1e-9 is set. Code 1 is still an
  // empty time, and a negative integer is set.
  const std::vector<SetCase> cases = {
      {4, [](TestRec& r) { field<KLVDate>(r, 4).code = 0; }, 0},
      {4, [](TestRec& r) { field<KLVDate>(r, 4).code = 500; }, 1},
      {5, [](TestRec& r) { field<KLVTime>(r, 5).code = 1; }, 0},
      {6, [](TestRec& r) { field<KLVMoney>(r, 6).amount = 0.004; }, 0},
      {6, [](TestRec& r) { field<KLVMoney>(r, 6).amount = 0.005; }, 1},
      {7, [](TestRec& r) { field<KLVNumber>(r, 7).value = 1e-9; }, 1},
      {8, [](TestRec& r) { field<KLVDuration>(r, 8).minutes = 0; }, 0},
      {2, [](TestRec& r) { field<KLVInt>(r, 2).value = -1; }, 1},
      {1, [](TestRec& r) { field<KLVString>(r, 1) = ""; }, 0},
  };
  for (const SetCase& c : cases) {
    c.set(*rec);
    EXPECT_EQ(rec->getFieldInfo(c.field)->isDataSet(), c.isSet) << "field " << c.field;
  }
  // Empty dates are the same however they came to be empty; times are not.
  field<KLVDate>(*rec, 4).code = 0;
  field<KLVDate>(other, 4).code = 1;
  KLVFieldInfo a, b;
  a.setFieldInfo(rec.get(), 4);
  b.setFieldInfo(&other, 4);
  EXPECT_EQ(a.isDataSame(&b), 1);
  field<KLVTime>(*rec, 5).code = 0;
  field<KLVTime>(other, 5).code = 1;
  a.setFieldInfo(rec.get(), 5);
  b.setFieldInfo(&other, 5);
  // Code 1 counts as empty in the table above, yet it is not the same as code 0: isDataSame
  // compares the time codes themselves.
  EXPECT_EQ(a.isDataSame(&b), 0);
  field<KLVMoney>(*rec, 6).amount = 1.001;
  field<KLVMoney>(other, 6).amount = 1.0;
  a.setFieldInfo(rec.get(), 6);
  b.setFieldInfo(&other, 6);
  // The amounts differ by 0.001, under half a cent, so they count as equal.
  EXPECT_EQ(a.isDataSame(&b), 1);
  b.setFieldInfo(&other, 5);
  EXPECT_EQ(a.isDataSame(&b), 0);
  EXPECT_TRUE(reported("type == FieldInfo2->type"));

  // One value in the record encoding, strings limited for index keys.
  field<KLVString>(*rec, 1) = "abcdefghijklmnopqrstuvwxyz1234";
  KLVPackBuffer key(0, 1024);
  // The limit of 23 includes the closing zero byte: of the 30 letters and digits, 22 are written,
  // "a" to "v".
  rec->getFieldInfo(1)->packField(key, 23);
  EXPECT_EQ(written(key), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
                                 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 0}));
  KLVPackBuffer nothing(0, 1024);
  rec->getFieldInfo(11)->packField(nothing, 0);
  EXPECT_EQ(nothing.curOffset, 0u);
  // Read back from a used-up buffer: the field's default.
  ReadBuffer used({});
  field<KLVInt>(*rec, 2).value = 8;
  KLVFieldInfo* info = rec->getFieldInfo(2);
  info->unpackField(used.buffer);
  EXPECT_EQ(field<KLVInt>(*rec, 2).value, 0);
  // A number that names no field describes nothing.
  EXPECT_EQ(rec->getFieldInfo(0x7FFFFFFF)->data, nullptr);
}

TEST_F(FieldAccess, InitialisesNewRecordsOnly) {
  field<KLVString>(*rec, 1) = "text";
  field<KLVInt>(*rec, 2).value = 3;
  field<KLVInt>(*rec, 11).value = 3;
  rec->flags = RECFLAG_DELETED;
  rec->tag1.a = 1;
  // With 67 the call changes neither values nor flags; with 71 below it clears the flags and puts
  // the stored integer back to its default, but leaves the string and the record number alone.
  rec->init(67);
  EXPECT_EQ(field<KLVInt>(*rec, 2).value, 3);
  EXPECT_EQ(rec->flags, RECFLAG_DELETED);
  rec->recNum = 12;
  rec->init(71);
  EXPECT_EQ(rec->flags, 0);
  EXPECT_EQ(field<KLVString>(*rec, 1), "text");
  EXPECT_EQ(field<KLVInt>(*rec, 2).value, 0);
  EXPECT_EQ(field<KLVInt>(*rec, 11).value, 3);   // not stored: kept
  // Field 12 lives in the member tag1, and init reaches it there: its value goes from 1 to 9.
  EXPECT_EQ(rec->tag1.a, 9);
  EXPECT_EQ(rec->recNum, 12u);
}

TEST_F(FieldAccess, DeleteAndUndeleteGiveTheSaveResult) {
  rec->saveResult = RC_LOCK_REFUSED;
  EXPECT_EQ(rec->deleteAndSave(), RC_LOCK_REFUSED);
  // The mark is set although the save was refused and is not taken back, so a caller that gets an
  // error holds a record marked deleted in memory.
  EXPECT_EQ(rec->flags & RECFLAG_DELETED, RECFLAG_DELETED);
  rec->saveResult = RC_OK;
  EXPECT_EQ(rec->undeleteAndSave(), RC_OK);
  EXPECT_EQ(rec->flags & RECFLAG_DELETED, 0);
  EXPECT_EQ(rec->saves, 2);
}

TEST_F(FieldAccess, BindingCountsRecordsAndMakesFieldObjects) {
  EXPECT_EQ(def->liveCount, 2);   // the prototype and rec
  // Eleven of the twelve fields need an object of their own; field 12 uses the member tag1, whose
  // address fieldData gives back.
  EXPECT_EQ(def->numRamFields, 11);
  EXPECT_EQ(rec->fieldData(12), &rec->tag1);
  auto* used = new TestRec(def);
  used->use();
  EXPECT_TRUE(used->isInUse());
  EXPECT_EQ(def->liveCount, 3);
  delete used;
  EXPECT_EQ(def->liveCount, 2);
  // A definition whose fields all have members makes no field objects.
  KLVRecDef* members = makeDef(27, {{FIELD_TYPE_INT, 0, 0, 1, "", 0, Member::memberInt}});
  TestRec m(members);
  EXPECT_EQ(m.ramFieldData, nullptr);
  EXPECT_EQ(members->liveCount, 2);
}

}  // namespace
