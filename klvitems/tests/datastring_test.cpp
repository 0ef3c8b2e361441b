// Field display texts and the one-line data strings built from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "datadir_fixture.h"
#include "klvarrays.h"
#include "klvdatastring.h"
#include "klvdate.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvrec.h"
#include "klvtime.h"
#include "plain_rec.h"
#include "testing.h"

namespace {

using DataStringFn = void (*)(KLVString&, KLVRec*, KLVIntArray*, int);

// Fixture that needs no data directory: it registers definitions of plain string fields in a new
// definition list, which the data string functions then read through a record. The tests add their
// own definitions under the type numbers 9 to 12, clear of 7 and 8 used here.
class DataStringTest : public ::testing::Test {
protected:
  KLVRecDef* texts = nullptr;   // eight text fields
  KLVRecDef* four = nullptr;    // four text fields

  // Builds and registers a type with the given number of nameless string fields, numbered from 1.
  // finishInit comes after the last setField and before the definition is put in the list.
  static KLVRecDef* textDef(unsigned long type, int count) {
    auto* def = new KLVRecDef(nullptr, type, new PlainRec, count, 0, "", "Texts");
    for (int n = 1; n <= count; ++n) def->setField(n, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
    def->finishInit(0);
    KLVRecDef::setItemDefList(type, def);
    return def;
  }

  void SetUp() override {
    // This pointer is static, so a value set by another test would carry over. With null there is
    // no loader to call for a type that is not in the list.
    KLVRecDef::loadItemDefFPtr = nullptr;
    KLVRecDef::initItemDefList(31, nullptr);
    ITesting::clearShownMessages();
    texts = textDef(7, 8);
    four = textDef(8, 4);
  }
  void TearDown() override { KLVRecDef::finishDefList(); }

  // Field n holds "fN" unless n is listed as empty.
  static void fill(KLVRec& rec, std::vector<int> empty = {}) {
    // The bound comes from the record, so the same helper fills the four-field and the eight-field
    // type. With {2, 4} listed, fields 1, 3 and 5 hold "f1", "f3" and "f5", and fields 2 and 4 are
    // empty.
    for (int n = 1; n <= rec.numFields(); ++n) {
      bool skip = false;
      for (int e : empty) skip = skip || e == n;
      *static_cast<KLVString*>(rec.fieldData(n)) = skip ? "" : "f" + std::to_string(n);
    }
  }
};

// Texts are joined with ", " in the order of the function's field list, and an empty field takes
// its separator with it: fields 1 to 5 with 2 and 4 empty give "f1, f3, f5". The short form keeps
// just the first field of the list, which is "f2" for the function of the second field.
TEST_F(DataStringTest, FunctionsOverFieldTexts) {
  struct Case {
    const char* what;
    DataStringFn fn;
    // Chooses the type with four fields, to try functions whose lists reach past the last field.
    bool fourFields;
    std::vector<int> empty;
    int shortForm;
    const char* expected;
  } cases[] = {
      {"first field", MakeDataStringFromFirstField, false, {}, 0, "f1"},
      {"first three", MakeDataStringFromFirstThreeFields, false, {}, 0, "f1, f2, f3"},
      {"first six on four fields", MakeDataStringFromFirstSixFields, true, {}, 0, "f1, f2, f3, f4"},
      {"empty texts left out", MakeDataStringFromFirstFiveFields, false, {2, 4}, 0, "f1, f3, f5"},
      {"short form is field 1", MakeDataStringFromFirstSixFields, false, {}, 1, "f1"},
      {"second field", MakeDataStringFromSecondField, false, {}, 1, "f2"},
      {"sixth field", MakeDataStringFromSixthField, false, {}, 0, "f6"},
      {"1,2,3,4,7 with 3 and 4 empty", MakeDataStringUsingFields12347, false, {3, 4}, 0, "f1, f2, f7"},
      {"1,3,4,2 keeps its order", MakeDataStringUsingFields1342, false, {}, 0, "f1, f3, f4, f2"},
      {"5,1,2,3,4 keeps its order", MakeDataStringUsingFields51234, false, {}, 0, "f5, f1, f2, f3, f4"},
      {"1,2,3,6,8", MakeDataStringUsingFields12368, false, {}, 0, "f1, f2, f3, f6, f8"},
      {"fixed list in short form", MakeDataStringUsingFields13, false, {}, 1, "f1"},
      {"fields past the end are empty", MakeDataStringUsingFields123567, true, {}, 0, "f1, f2, f3"},
  };
  for (const Case& c : cases) {
    PlainRec rec(c.fourFields ? four : texts);
    fill(rec, c.empty);
    // A result that is not empty shows that the function replaces the old text and does not append
    // to it.
    KLVString result("stale");
    c.fn(result, &rec, nullptr, c.shortForm);
    EXPECT_EQ(result.std(), c.expected) << c.what;
  }
}

// A list passed by the caller takes the place of the function's own fields, in the list's order:
// the function for the first field gives "f8, f2" here.
TEST_F(DataStringTest, AGivenFieldListIsUsed) {
  PlainRec rec(texts);
  fill(rec);
  KLVIntArray list(0, 0);
  for (int n : {8, 2}) list.addItem(&n);
  KLVString result;
  MakeDataStringFromFirstField(result, &rec, &list, 0);
  EXPECT_EQ(result.std(), "f8, f2");

  // Field number 0 names no field. It adds nothing to the text, which stays "f8, f2", but it must
  // be reported with a message.
  int zero = 0;
  list.addItem(&zero);
  ITesting::clearShownMessages();
  EXPECT_EQ(MakeDataStringForItem(&rec, &list, 0, 0).std(), "f8, f2");
  EXPECT_FALSE(ITesting::shownMessages().empty());
}

// GetField takes the field number, a flag for the display text, and a length limit, where 0 means
// no limit. The seventh argument of setField picks how a value is displayed: 126 turns 0 and 1
// into words, and 112 gives an empty name a text made from the record number.
TEST_F(DataStringTest, DisplayTexts) {
  auto* def = new KLVRecDef(nullptr, 9, new PlainRec, 4, 0, "", "Task");
  def->setField(1, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 112, "Name", 0);
  def->setField(2, nullptr, FIELD_TYPE_INT, 1, 0, 0, 126, "Done", 0);
  def->setField(3, nullptr, FIELD_TYPE_RECNUM, 1, 0, 0, 0, "Other", 0);
  def->setField(4, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "Note", 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(9, def);
  PlainRec rec(def);
  rec.recNum = 57;
  static_cast<KLVInt*>(rec.fieldData(3))->value = 1234;
  *static_cast<KLVString*>(rec.fieldData(4)) = "A rather long note";

  EXPECT_EQ(GetField(&rec, 1, 1, 0).std(), "Field#57");
  // Without the display flag the empty name stays empty, so the made-up "Field#57" is never taken
  // for stored data.
  EXPECT_EQ(GetField(&rec, 1, 0, 0).std(), "");
  EXPECT_EQ(GetField(&rec, 2, 1, 0).std(), "Incomplete");
  static_cast<KLVInt*>(rec.fieldData(2))->value = 1;
  EXPECT_EQ(GetField(&rec, 2, 1, 0).std(), "Completed");
  EXPECT_EQ(GetField(&rec, 3, 1, 0).std(), "1234");
  // The three dots count towards the limit: 10 leaves 7 characters, "A rathe", and then the dots.
  EXPECT_EQ(GetField(&rec, 4, 1, 10).std(), "A rathe...");
  // A limit below 3 leaves room for dots only, as many as fit.
  EXPECT_EQ(GetField(&rec, 4, 1, 2).std(), "..");
  // The note is exactly 18 characters long, so it fits and is not cut.
  EXPECT_EQ(GetField(&rec, 4, 1, 18).std(), "A rather long note");
  EXPECT_EQ(GetField(&rec, 3, 1, 3).std(), "...");
  EXPECT_EQ(GetField(&rec, -62, 1, 0).std(), "");   // computed numbers belong to contact types
  EXPECT_EQ(GetField(&rec, 9, 1, 0).std(), "");
  *static_cast<KLVString*>(rec.fieldData(4)) = "naïve café";   // never cut inside a character
  // The limit counts bytes. 6 less the dots leaves 3, and the third byte is the first half of the
  // two-byte "ï", so the whole letter is dropped and the result is 5 bytes long.
  EXPECT_EQ(GetField(&rec, 4, 1, 6).std(), "na...");
}

// The action text is put together from kind, date, time, state and note. The two definitions place
// the state field differently, as field 4 and as field 1, both with the id 126, so the function
// cannot go by a fixed field number.
TEST_F(DataStringTest, Actions) {
  auto* def = new KLVRecDef(nullptr, 10, new PlainRec, 5, 0, "", "Action");
  def->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 125, "Kind", 0);
  def->setField(2, nullptr, FIELD_TYPE_DATE, 1, 0, 0, 127, "Date", 0);
  def->setField(3, nullptr, FIELD_TYPE_TIME, 1, 0, 0, 128, "Time", 0);
  def->setField(4, nullptr, FIELD_TYPE_INT, 1, 0, 0, 126, "Done", 0);
  def->setField(5, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 1, "Text", 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(10, def);
  auto* bare = new KLVRecDef(nullptr, 11, new PlainRec, 1, 0, "", "Bare");
  bare->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 126, "Done", 0);
  bare->finishInit(0);
  KLVRecDef::setItemDefList(11, bare);

  PlainRec completed(bare);
  static_cast<KLVInt*>(completed.fieldData(1))->value = 1;
  KLVString result;
  MakeDataStringForAction(result, &completed, nullptr, 0);
  // The state brings its own ", " even when nothing stands before it.
  EXPECT_EQ(result.std(), ", Completed");

  PlainRec action(def);
  static_cast<KLVInt*>(action.fieldData(1))->value = 3;
  KLVDate& date = *static_cast<KLVDate*>(action.fieldData(2));
  date = KLVDate(KLVDate::codeOf(5, 3, 1996));
  KLVTime& time = *static_cast<KLVTime*>(action.fieldData(3));
  time = KLVTime(static_cast<unsigned short>(10 + 9 * 60 + 5));
  *static_cast<KLVString*>(action.fieldData(5)) = "Call back";
  // Date and time are taken from their own asString, so the test holds whatever format they use.
  // It fixes only the order and the separators.
  std::string expected = "3: " + date.asString().std() + " " + time.asString().std() + ", Incomplete, Call back";
  // The short form flag is set here, yet the whole text is still expected.
  MakeDataStringForAction(result, &action, nullptr, 1);
  EXPECT_EQ(result.std(), expected);
  // An empty date text would make the comparison above pass without showing any date.
  EXPECT_NE(date.asString().std(), "");
}


// With convert set, an empty text becomes "0" for a number field but stays empty for a string
// field. Type 0 and field 5, which the definition does not have, give an empty text and not an
// error.
TEST_F(DataStringTest, InternalValuesFromDisplayTexts) {
  auto* def = new KLVRecDef(nullptr, 12, new PlainRec, 2, 0, "", "Counts");
  def->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(12, def);
  struct Case {
    unsigned long type;
    int n;
    const char* text;
    int convert;
    const char* expected;
  } cases[] = {
      {12, 1, "", 1, "0"},  {12, 1, "42", 1, "42"}, {12, 1, "", 0, ""},
      {12, 2, "", 1, ""},   {0, 1, "", 1, ""},      {12, 5, "", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetInternalValueFromDisplayString(c.type, c.n, c.text, c.convert).std(), c.expected) << c.n;
  PlainRec rec(def);
  // The variant that takes a record has no convert argument and behaves as if it were set.
  EXPECT_EQ(GetInternalValueForField(&rec, 1, "").std(), "0");
}

// Tries every id from 0 to 90, so the gaps between the listed ranges and the ids above 82 are
// covered too. An id that is not listed must give null and exactly one message.
TEST_F(DataStringTest, FunctionIds) {
  auto listed = [](unsigned int id) {
    return id == 20 || id == 21 || (id >= 33 && id <= 52) || id == 56 || id == 57 || (id >= 60 && id <= 80) ||
           id == 82;
  };
  for (unsigned int id = 0; id <= 90; ++id) {
    ITesting::clearShownMessages();
    EXPECT_EQ(GetDataStringFunction(id) != nullptr, listed(id)) << id;
    // ASSERT and not EXPECT, because the first message is read just below.
    ASSERT_EQ(ITesting::shownMessages().size(), listed(id) ? 0u : 1u) << id;
    if (!listed(id)) {
      EXPECT_NE(ITesting::shownMessages()[0].text.std().find("Illegal DataStringFunctionId in LoadItemDef. Continue?"),
                std::string::npos);
    }
  }
  // Pins down ids at the ends of ranges and some between them, where a table shifted by one entry
  // would show.
  struct Case {
    unsigned int id;
    DataStringFn fn;
  } cases[] = {
      {20, MakeDataStringForIndividual},   {21, MakeDataStringForAddress},     {33, MakeDataStringFromFirstField},
      {34, MakeDataStringFromSecondField}, {38, MakeDataStringFromSixthField}, {39, MakeDataStringFromFirstTwoFields},
      {43, MakeDataStringFromFirstSixFields}, {44, MakeDataStringForPhone},    {45, MakeDataStringForAction},
      {46, MakeDataStringUsingFields12347}, {52, MakeDataStringUsingFields51234}, {56, MakeDataStringBusinessName},
      {57, MakeDataStringDefaultPhone},    {60, MakeDataStringForEventDetails}, {61, MakeDataStringWorkPhone},
      {71, MakeDataStringOtherPhone},      {72, MakeDataStringDefaultAddress}, {73, MakeDataStringWorkAddress},
      {79, MakeDataStringOtherAddress},    {80, MakeDataStringCodeList},  {82, MakeDataStringUsingEventDetailsOnly},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDataStringFunction(c.id), c.fn) << c.id;
}

// A user type of string fields with those names.
unsigned long DefineTextType(itemstest::DataDir& dir, const char* name, int dataStringId,
                             const std::vector<const char*>& names) {
  std::vector<std::pair<int, const char*>> fields;
  for (const char* field : names) fields.emplace_back(FIELD_TYPE_STRING, field);
  return itemstest::DefineType(dir, name, fields, dataStringId);
}

// The function id saved in a definition record decides the data string of that type's records. Id
// 0 stands for the first five fields, while 53 and -3 match no function: loading still gives a
// definition, but with a null function and one message.
TEST(DataStringDefinitions, LoadedTypesTakeTheFunctionOfTheirRecord) {
  itemstest::DataDir dir;
  struct Case {
    int id;
    DataStringFn fn;
    const char* text;   // of a record whose fields hold "a", "b", "c"
    size_t messages;
  } cases[] = {
      {0, MakeDataStringFromFirstFiveFields, "a, b, c", 0},
      {34, MakeDataStringFromSecondField, "b", 0},
      {50, MakeDataStringUsingFields13, "a, c", 0},
      {53, nullptr, "", 1},
      {-3, nullptr, "", 1},
  };
  for (const Case& c : cases) {
    unsigned long type = DefineTextType(dir, ("Type " + std::to_string(c.id)).c_str(), c.id, {"A", "B", "C"});
    // Cleared after the definition was saved, so the count below covers only what loading it in
    // dir.def reports.
    ITesting::clearShownMessages();
    KLVItemDef* def = dir.def(type);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->dataStringFunction, c.fn) << c.id;
    EXPECT_EQ(ITesting::shownMessages().size(), c.messages) << c.id;
    KLVItem* rec = def->getItem(newItem, nullptr, nullptr, 0, 0);
    ASSERT_NE(rec, nullptr);
    // Fields 1, 2 and 3 get "a", "b" and "c", each a string of one character.
    for (int n = 1; n <= 3; ++n) *static_cast<KLVString*>(rec->fieldData(n)) = std::string(1, static_cast<char>('a' + n - 1));
    // A record whose type has no function must give an empty text here, not call through the null
    // pointer.
    EXPECT_EQ(rec->dataString(nullptr, 0).std(), c.text) << c.id;
    delete rec;
  }
}

TEST(DataStringDefinitions, DefinitionRecordsShowTheirNamesAndFields) {
  itemstest::DataDir dir;
  unsigned long type = DefineTextType(dir, "Contact", 0, {"Last Name", "", "", ""});
  // A type's number is the record number of its definition, so it fetches the record that
  // DefineTextType saved.
  auto* rec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(type, nullptr, 0, 1));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->dataString(nullptr, 1).std(), "Contact");
  auto* fourth = static_cast<AFieldDefSubItem*>(rec->fieldDefs.item(4));
  // These changes stay in memory: the record is deleted without a save, so the stored type still
  // has four string fields when its definition is asked for below.
  fourth->fieldType.value = FIELD_TYPE_DATE;
  fourth->markedForDeletion.value = 1;
  EXPECT_EQ(rec->fieldDefs.item(1)->dataString(nullptr, 0).std(), "Last Name (String)");
  // A field without a name is shown by its position, and the deletion mark is put in front of the
  // text.
  EXPECT_EQ(fourth->dataString(nullptr, 0).std(), "Marked For Deletion: <Field #4> (Date)");
  delete rec;

  // Sub-item types and the built-in types without a function of their own
  // take the first five fields.
  KLVRecDef* subDef = KLVRecDef::getItemDef(type, 1);
  EXPECT_EQ(dir.def(RESERVED_ITEM_TYPE)->dataStringFunction, MakeDataStringFromFirstFiveFields);
  EXPECT_EQ(dir.def(INDEX_ITEM_TYPE)->dataStringFunction, MakeDataStringFromFirstFiveFields);
  ASSERT_NE(subDef, nullptr);
  EXPECT_EQ(subDef->dataStringFunction, MakeDataStringFromFirstFiveFields);
}

}  // namespace
