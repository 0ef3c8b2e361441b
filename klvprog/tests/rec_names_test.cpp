// Field names, computed field numbers and dotted names of sub-record fields.
#include "rec_fixtures.h"

using namespace RecTest;

namespace {

// Three small definitions are built anew for each test, and the tests turn field numbers into
// names and names into field numbers. RecordTest::SetUp has to run first, since it sets up the
// list that makeSubDef and makeDef enter their definitions in. The field names hold traps on
// purpose: an empty name, a name used twice, and a sub-record name with a dot in it.
class FieldNames : public RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    makeSubDef(20, {{FIELD_TYPE_STRING, 0, 0, 1, "Kind"}, {FIELD_TYPE_STRING, 0, 0, 1, "Number"},
                    {FIELD_TYPE_STRING, 0, 0, 1, "Home.Number"}});
    // Field 2 is an array of type 20, the sub-record definition just entered. Field 4 repeats the
    // name "Phones" as an integer, so the dotted look-ups below also show that the first match,
    // the array, is taken.
    contact = makeDef(21,
                      {{FIELD_TYPE_STRING, 0, 0, 1, "Name"}, {FIELD_TYPE_ARRAY, 0, 20, 1, "Phones"},
                       {FIELD_TYPE_STRING, 0, 0, 1, ""}, {FIELD_TYPE_INT, 0, 0, 1, "Phones"},
                       {FIELD_TYPE_INT, 0, 0, 1, "Count"}},
                      "Individual");
    other = makeDef(22, {{FIELD_TYPE_STRING, 0, 0, 1, "Name"}}, "Individuals");
    general = makeDef(0, {{FIELD_TYPE_STRING, 0, 0, 1, "Name"}}, "General");
  }
  // Borrowed pointers: the definition list owns the definitions, and finishDefList in TearDown
  // lets them go.
  KLVRecDef* contact = nullptr;
  KLVRecDef* other = nullptr;
  KLVRecDef* general = nullptr;
};

struct NameCase {
  // An index and not a pointer, because the parameter values are made before SetUp has built any
  // definition.
  int def;   // 0 contact, 1 other, 2 general
  unsigned int fieldNum;
  int removeBlanks;
  int withMarks;
  // What the name holds before the call; "kept" shows a call that returns RC_OK and leaves the
  // text alone.
  const char* callerText;
  int result;
  const char* name;
};

class FieldNameCases : public FieldNames, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FieldNameCases, NamesNumbers) {
  const NameCase& c = GetParam();
  // The order must match the numbers used in NameCase::def.
  KLVRecDef* defs[] = {contact, other, general};
  KLVString name = c.callerText;
  EXPECT_EQ(defs[c.def]->getFieldName(c.fieldNum, name, c.removeBlanks, c.withMarks), c.result);
  EXPECT_EQ(name, c.name);
}

// Negative numbers name computed fields and wrap modulo 2^32: -80 becomes 4294967216, the number
// seen in the last case's text. The cast is also needed because braces refuse a negative constant
// for an unsigned member.
constexpr unsigned int neg(int n) { return static_cast<unsigned int>(n); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldNameCases,
    ::testing::Values(NameCase{0, 0, 0, 1, "", RC_OK, "<Any Field>"}, NameCase{2, 0, 0, 1, "", RC_OK, "<Any Field>"},
                      NameCase{0, 0x7FFFFFFD, 0, 1, "", RC_OK, "<Record Number>"},
                      NameCase{0, 1, 0, 1, "", RC_OK, "Name"}, NameCase{2, 1, 0, 1, "", RC_OK, "<Field #1>"},
                      NameCase{0, 7, 0, 1, "", RC_NO_FIELD, "<Field #7>"},
                      NameCase{0, 7, 0, 0, "", RC_NO_FIELD, "7"}, NameCase{0, 3, 0, 1, "", RC_OK, "<Field #3>"},
                      NameCase{0, neg(-12), 0, 1, "", RC_OK, "Home Phone"},
                      NameCase{0, neg(-12), 1, 1, "", RC_OK, "HomePhone"},
                      NameCase{0, neg(-25), 0, 1, "", RC_OK, "EMail Address"},
                      NameCase{0, neg(-41), 0, 1, "", RC_OK, "Other Phone Note"},
                      NameCase{0, neg(-69), 0, 1, "", RC_OK, "Other Address w/Type and Note"},
                      NameCase{0, neg(-70), 0, 1, "", RC_OK, "Code List"},
                      NameCase{1, neg(-12), 0, 1, "kept", RC_OK, "kept"},
                      NameCase{0, neg(-80), 0, 1, "", RC_NO_FIELD, "<Field #4294967216>"}));

TEST_F(FieldNames, NumbersByName) {
  struct Case {
    KLVRecDef* def;
    const char* name;
    int withComputed;
    int result;
    unsigned int fieldNum;
  };
  for (const Case& c : {Case{contact, "count", 0, RC_OK, 5}, Case{contact, "home phone", 1, RC_OK, neg(-12)},
                        Case{contact, "home phone", 0, RC_NOT_FOUND, 0}, Case{contact, "code list", 1, RC_OK, neg(-70)},
                        Case{other, "home phone", 1, RC_NOT_FOUND, 0}, Case{contact, "Nothing", 1, RC_NOT_FOUND, 0}}) {
    // 99 is no expected result, so a failed look-up passes only if it sets the number to 0.
    unsigned int fieldNum = 99;
    EXPECT_EQ(c.def->getFieldNumGivenName(c.name, fieldNum, c.withComputed), c.result) << c.name;
    EXPECT_EQ(fieldNum, c.fieldNum) << c.name;
  }
}

TEST_F(FieldNames, DottedNamesReachSubRecordFields) {
  struct Case {
    const char* name;
    int result;
    unsigned int fieldNum, subFieldNum;
    unsigned long index;
  };
  // Only the first dot parts array from field in "Phones.Home.Number": the rest, "Home.Number", is
  // sub-field 3 as a whole. In "phones.phone 2.number" the middle part gives index 2; without such
  // a part the index is 0.
  for (const Case& c : {Case{"Phones.Number", RC_OK, 2, 2, 0}, Case{"phones.phone 2.number", RC_OK, 2, 2, 2},
                        Case{"Phones.Home.Number", RC_OK, 2, 3, 0}, Case{"Phones.Fax", RC_NOT_FOUND, 0, 0, 0},
                        Case{"Name", RC_OK, 1, 0, 0},
                        // From files and scripts: a part that is no array gives a result, not a report.
                        Case{"Name.Number", RC_NOT_FOUND, 0, 0, 0}, Case{"Count.Kind", RC_NOT_FOUND, 0, 0, 0}}) {
    unsigned int fieldNum = 9, subFieldNum = 9;
    unsigned long index = 9;
    EXPECT_EQ(contact->getFieldNumGivenName(c.name, fieldNum, subFieldNum, index, 1), c.result) << c.name;
    EXPECT_EQ(fieldNum, c.fieldNum) << c.name;
    EXPECT_EQ(subFieldNum, c.subFieldNum) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(FieldNames, DottedNameWhoseArrayTypeCannotBeHad) {
  // Both fields start as strings, so finishInit never meets the missing array type; field 2 is
  // turned into an array only afterwards.
  KLVRecDef* def = makeDef(23, {{FIELD_TYPE_STRING, 0, 0, 1, "Name"}, {FIELD_TYPE_STRING, 0, 0, 1, "Other"}});
  // An array of a type the list does not hold and cannot load.
  def->fieldList.field(2)->type = FIELD_TYPE_ARRAY;
  // Place 30 lies within the 31 the fixture sets up but stays empty, and no loader is set.
  def->fieldList.field(2)->value = 30;
  unsigned int fieldNum = 9, subFieldNum = 9;
  unsigned long index = 9;
  EXPECT_EQ(def->getFieldNumGivenName("Other.Kind", fieldNum, subFieldNum, index, 0), RC_NOT_FOUND);
  // The number is cleared even though "Other" itself names field 2.
  EXPECT_EQ(fieldNum, 0u);
}

}  // namespace
