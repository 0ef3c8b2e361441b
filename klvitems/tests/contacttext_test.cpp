// Names and mailing addresses as text, on a contact type and an Address
// sub-record type made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "klvcontacttext.h"
#include "klvdatastring.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvrec.h"
#include "plain_rec.h"
#include "testing.h"

namespace {

using ContactRec = PlainRec;

// Builds small record types in memory from these pairs of field type and special id, fills records
// of them and compares the names, addresses and phone texts made from them. define() numbers the
// fields from 1 and registers the type; the tests then reach a field either by its special id or
// by that number. Both fixtures set up the static definition list before a test and finish it
// afterwards, because the type numbers are used again with other layouts.
struct FieldShape {
  int type;
  unsigned long special;
};

// The position in the list becomes the field number, so reordering the pairs moves the fields that
// tests address by number. The definition's constructor must be given the same number of fields.
// finishInit runs after the last setField and before the type is registered under its recType.
template <class Def>
Def* define(Def* def, const std::vector<FieldShape>& fields) {
  int n = 0;
  for (const FieldShape& f : fields) def->setField(++n, nullptr, f.type, 1, 0, 0, f.special, "", 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(def->recType, def);
  return def;
}

class ContactTest : public ::testing::Test {
protected:
  KLVRecDef* person = nullptr;
  KLVSubRecDef* address = nullptr;       // with an options field
  KLVSubRecDef* plainAddress = nullptr;  // without one
  // These become fields 1 to 8 of the contact type, and the two sub-record arrays follow as 9 and
  // 10.
  const std::vector<unsigned long> nameIds = {titleFieldId,    firstNameFieldId, middleNameFieldId,
                                              lastNameFieldId, suffixFieldId,    businessNameFieldId,
                                              departmentFieldId, jobTitleFieldId};

  void SetUp() override {
    // With no load function, the types come from the definitions registered below.
    KLVRecDef::loadItemDefFPtr = nullptr;
    KLVRecDef::initItemDefList(41, nullptr);
    ITesting::clearShownMessages();
    std::vector<FieldShape> addressFields = {{FIELD_TYPE_STRING, iconTextFieldId}, {FIELD_TYPE_STRING, cityFieldId},
                                       {FIELD_TYPE_STRING, stateFieldId},    {FIELD_TYPE_STRING, zipCodeFieldId},
                                       {FIELD_TYPE_STRING, countryFieldId}};
    plainAddress = define(new KLVSubRecDef(nullptr, 31, new KLVSubRec, 5, 0, "", "Plain"), addressFields);
    // Added after plainAddress is built, so the two types share fields 1 to 5 and just address has
    // the options as field 6.
    addressFields.push_back({FIELD_TYPE_INT, addressOptionsFieldId});
    address = define(new KLVSubRecDef(nullptr, 30, new KLVSubRec, 6, 0, "", "Address"), addressFields);
    std::vector<FieldShape> personFields;
    for (unsigned long id : nameIds) personFields.push_back({FIELD_TYPE_STRING, id});
    personFields.push_back({FIELD_TYPE_ARRAY, 0});
    personFields.push_back({FIELD_TYPE_ARRAY, 0});
    auto* def = new KLVRecDef(nullptr, 7, new ContactRec, static_cast<int>(personFields.size()), 0, "", "Individual");
    int n = 0;
    for (const FieldShape& f : personFields) {
      ++n;
      // Field 9 holds sub-records of type 30, with options, and field 10 those of type 31,
      // without.
      unsigned long sub = n == 9 ? 30 : (n == 10 ? 31 : 0);
      def->setField(n, nullptr, f.type, 1, 0, sub, f.special, "", 0);
    }
    def->finishInit(0);
    KLVRecDef::setItemDefList(7, def);
    person = def;
  }
  void TearDown() override { KLVRecDef::finishDefList(); }

  // The record must have a string field with this special id; neither the lookup nor the cast is
  // checked.
  static void set(KLVRec& rec, unsigned long id, const char* text) {
    *static_cast<KLVString*>(rec.fieldData(rec.findSpecialFieldNum(id))) = text;
  }
};

TEST_F(ContactTest, IndividualNames) {
  // Parts are joined by one space and empty ones leave no gap. The suffix follows a comma when
  // something stands before it, so "Lee" and "PhD" give "Lee, PhD", but "Jr." alone stays "Jr.".
  struct Case {
    const char *title, *first, *middle, *last, *suffix, *expected;
  } cases[] = {
      {"Dr.", "Ann", "", "Lee", "PhD", "Dr. Ann Lee, PhD"},
      {"", "", "", "Lee", "", "Lee"},
      {"", "", "", "", "Jr.", "Jr."},
      {"", "Ann", "B.", "Lee", "", "Ann B. Lee"},
      {"Ms.", "", "", "", "", "Ms."},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    // A new record for each case keeps parts of the previous name out.
    ContactRec rec(person);
    set(rec, titleFieldId, c.title);
    set(rec, firstNameFieldId, c.first);
    set(rec, middleNameFieldId, c.middle);
    set(rec, lastNameFieldId, c.last);
    set(rec, suffixFieldId, c.suffix);
    EXPECT_EQ(MakeIndividualName(&rec).std(), c.expected);
  }
}

TEST_F(ContactTest, AddressBlocks) {
  // The owner's parts come first, then the address lines, the city line and the country. A city is
  // followed by a comma even when the state is empty ("Springfield, 62701"); without a city there
  // is none ("IL 62701"). With a name but no address lines an empty line stays, hence "Ann
  // Lee\n\nSpringfield". White space at the end of the lines is dropped, while a line break inside
  // them is kept as it is, "\r\n" included.
  struct Case {
    const char *lines, *city, *state, *zip, *country, *name, *business, *expected;
  } cases[] = {
      {"1 Main St\nSuite 2", "Springfield", "IL", "62701", "", "Ann Lee", "Acme",
       "Ann Lee\nAcme\n1 Main St\nSuite 2\nSpringfield, IL 62701"},
      {"", "Springfield", "", "", "", "Ann Lee", "", "Ann Lee\n\nSpringfield"},
      {"", "", "", "", "", "Ann Lee", "", "Ann Lee\n"},
      {"", "Springfield", "", "62701", "", "", "", "Springfield, 62701"},
      {"", "", "IL", "62701", "", "", "", "IL 62701"},
      {"1 Main St  \n\n", "", "", "", "USA", "", "", "1 Main St\nUSA"},
      {"1 Main St\r\nSuite 2", "", "", "", "", "", "", "1 Main St\r\nSuite 2"},
      {"", "", "", "", "", "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatAddress(c.lines, c.city, c.state, c.zip, c.country, c.name, c.business, "", "").std(), c.expected)
        << c.lines << "|" << c.city;
  // The order of the output is not that of the arguments: the job title and the department, passed
  // last, stand between name and business.
  EXPECT_EQ(FormatAddress("", "", "", "", "", "Ann", "Acme", "Sales", "Buyer").std(), "Ann\nBuyer\nSales\nAcme\n");
}

TEST_F(ContactTest, AddressOfASubRecordTakesTheOwnersPartsItsOptionsAskFor) {
  ContactRec owner(person);
  set(owner, firstNameFieldId, "Ann");
  set(owner, lastNameFieldId, "Lee");
  set(owner, businessNameFieldId, "Acme");
  set(owner, departmentFieldId, "Sales");
  set(owner, jobTitleFieldId, "Buyer");

  // The options are bits that can be combined; with 0 the owner adds nothing. The last case shows
  // that the job title and the department don't depend on the name being asked for.
  struct Case {
    int options;
    const char* expected;
  } cases[] = {
      {0, "1 Main St\nParis"},
      {ADDRESS_WITH_NAME | ADDRESS_WITH_BUSINESS, "Ann Lee\nAcme\n1 Main St\nParis"},
      {ADDRESS_WITH_DEPARTMENT | ADDRESS_WITH_JOB_TITLE, "Buyer\nSales\n1 Main St\nParis"},
  };
  auto& withOptions = *static_cast<KLVRecArray*>(owner.fieldData(9));
  KLVRec* sub = withOptions.addItem(nullptr);
  ASSERT_NE(sub, nullptr);
  set(*sub, iconTextFieldId, "1 Main St");
  set(*sub, cityFieldId, "Paris");
  for (const Case& c : cases) {
    // The same sub-record serves all cases, so its options field is the one thing that changes
    // between them.
    static_cast<KLVInt*>(sub->fieldData(6))->value = c.options;
    EXPECT_EQ(MakeAddressText(sub).std(), c.expected) << c.options;
  }

  // No options field: name and business (no address lines: the empty line stays).
  KLVRec* plain = static_cast<KLVRecArray*>(owner.fieldData(10))->addItem(nullptr);
  ASSERT_NE(plain, nullptr);
  set(*plain, cityFieldId, "Rome");
  // The owner has a department and a job title too, but without an options field they are left
  // out.
  EXPECT_EQ(MakeAddressText(plain).std(), "Ann Lee\nAcme\n\nRome");

  // A record that is not a sub-record has no owner to take parts from.
  ContactRec alone(person);
  // It has the name fields of an owner, yet the result is empty and not a name.
  EXPECT_EQ(MakeAddressText(&alone).std(), "");
  EXPECT_EQ(MakeBusinessName(&owner).std(), "Acme");
}

TEST(StripWhiteSpace, BothEnds) {
  // The text is changed in place: blanks between words stay, and a text of nothing but blanks
  // becomes empty.
  struct Case {
    const char *in, *out;
  } cases[] = {{" \t a b \r\n\v\f", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}};
  for (const Case& c : cases) {
    KLVString s(c.in);
    StripWhiteSpace(s);
    EXPECT_EQ(s.std(), c.out);
  }
}


// Contacts with Address, Phone and Code sub-records. Definitions without a
// default view show kinds and codes as their numbers.
class ContactStringsTest : public ::testing::Test {
protected:
  // Type 31 is Phone here but an address type in the fixture above; each test has its own
  // definition list.
  enum : unsigned long { kAddress = 30, kPhone = 31, kCode = 32 };

  static KLVSubRecDef* subDef(unsigned long type, const char* name, const std::vector<FieldShape>& fields) {
    return define(new KLVSubRecDef(nullptr, type, new KLVSubRec, static_cast<int>(fields.size()), 0, "", name), fields);
  }
  // Fields: last name 1, addresses 2, phones 3, codes 4. Addresses and phones carry the option for
  // a default entry, and the codes do not.
  static KLVRecDef* contactDef(unsigned long type, const char* name) {
    auto* def = new KLVRecDef(nullptr, type, new ContactRec, 4, 0, "", name);
    def->setField(1, nullptr, FIELD_TYPE_STRING, 1, 0, 0, lastNameFieldId, "", 0);
    def->setField(2, nullptr, FIELD_TYPE_ARRAY, 1, FIELDINFO_OPTIONS_USES_DEFAULTS, kAddress, 0, "", 0);
    def->setField(3, nullptr, FIELD_TYPE_ARRAY, 1, FIELDINFO_OPTIONS_USES_DEFAULTS, kPhone, 0, "", 0);
    def->setField(4, nullptr, FIELD_TYPE_ARRAY, 1, 0, kCode, 0, "", 0);
    def->finishInit(0);
    KLVRecDef::setItemDefList(type, def);
    return def;
  }

  // The two types have the same fields and differ in number and name, so a difference in their
  // computed fields comes from the type and not from the data.
  KLVRecDef* individual = nullptr;
  KLVRecDef* plainType = nullptr;

  void SetUp() override {
    KLVRecDef::loadItemDefFPtr = nullptr;
    KLVRecDef::initItemDefList(41, nullptr);
    ITesting::clearShownMessages();
    // The kind is field 1 in both Address and Phone; text() relies on the order here, with the
    // address lines in 2, the city in 3, state 4, zip code 5 and note 6.
    subDef(kAddress, "Address",
           {{FIELD_TYPE_INT, addressTypeFieldId}, {FIELD_TYPE_STRING, iconTextFieldId}, {FIELD_TYPE_STRING, cityFieldId},
            {FIELD_TYPE_STRING, stateFieldId}, {FIELD_TYPE_STRING, zipCodeFieldId}, {FIELD_TYPE_STRING, noteFieldId}});
    subDef(kPhone, "Phone", {{FIELD_TYPE_INT, typeFieldId}, {FIELD_TYPE_STRING, iconTextFieldId},
                             {FIELD_TYPE_STRING, noteFieldId}});
    subDef(kCode, "Code", {{FIELD_TYPE_INT, 0}});
    individual = contactDef(7, "Individual");
    plainType = contactDef(8, "Contact");
  }
  void TearDown() override { KLVRecDef::finishDefList(); }

  // Field 1 is an integer in all three sub-record types, so this sets the kind of an address or
  // phone, or the code itself.
  static KLVRec* add(KLVRec& rec, int arrayField, int kind) {
    KLVRec* sub = static_cast<KLVRecArray*>(rec.fieldData(arrayField))->addItem(nullptr);
    static_cast<KLVInt*>(sub->fieldData(1))->value = kind;
    return sub;
  }
  static void text(KLVRec* rec, int n, const char* value) { *static_cast<KLVString*>(rec->fieldData(n)) = value; }

  // Two addresses (kinds 1 and 2), two phones (kinds 3 and 4, the second the
  // default) and codes 5 and 9.
  static void fill(KLVRec& rec) {
    KLVRec* home = add(rec, 2, 1);
    text(home, 3, "Rome");
    KLVRec* work = add(rec, 2, 2);
    // The line break and the trailing blanks are there to be turned into ", " and dropped when the
    // address is put on one line.
    text(work, 2, "1 Main St\r\nSuite 2  ");
    text(work, 3, "Springfield");
    text(work, 4, "IL");
    text(work, 5, "62701");
    text(work, 6, "back door");
    KLVRec* first = add(rec, 3, 3);
    text(first, 2, "555-1000");
    KLVRec* second = add(rec, 3, 4);
    text(second, 2, "555-2000");
    text(second, 3, "evenings");
    // Positions count from 1, so this is the second phone. The addresses get no such setting, and
    // their first one serves as the default.
    static_cast<KLVRecArray*>(rec.fieldData(3))->defaultPos = 2;
    add(rec, 4, 5);
    add(rec, 4, 9);
  }
};

TEST_F(ContactStringsTest, AddressesAndPhones) {
  ContactRec rec(individual);
  fill(rec);
  KLVRec* work = static_cast<KLVRecArray*>(rec.fieldData(2))->item(2);
  // The long form puts the kind in front and the note at the end; the short form below has
  // neither.
  EXPECT_EQ(MakeDataStringForAddress(work, nullptr, 0).std(), "2: 1 Main St, Suite 2, Springfield, IL 62701, back door");
  EXPECT_EQ(MakeDataStringForAddress(work, nullptr, 1).std(), "1 Main St, Suite 2, Springfield, IL 62701");

  // The functions share one signature, so a table can call them all. The work and home cases find
  // nothing although phones and addresses exist, since their kinds read as numbers such as "3" and
  // not as names.
  struct Case {
    const char* what;
    void (*fn)(KLVString&, KLVRec*, KLVIntArray*, int);
    int shortForm;
    const char* expected;
  } cases[] = {
      {"default phone", MakeDataStringDefaultPhone, 0, "4: 555-2000, evenings"},
      {"default phone, short", MakeDataStringDefaultPhone, 1, "555-2000"},
      {"default address", MakeDataStringDefaultAddress, 0, "1: Rome"},
      {"no phone of that kind", MakeDataStringWorkPhone, 0, ""},
      {"no address of that kind", MakeDataStringHomeAddress, 0, ""},
      {"codes", MakeDataStringCodeList, 0, "5, 9"},
  };
  for (const Case& c : cases) {
    // Starts with text so that a function which finds nothing must still empty the result.
    KLVString result("stale");
    c.fn(result, &rec, nullptr, c.shortForm);
    EXPECT_EQ(result.std(), c.expected) << c.what;
  }
  // The first phone has no note; the search must not go on to the note of the other one.
  EXPECT_EQ(FindPhoneField(&rec, "3", noteFieldId).std(), "");
  EXPECT_EQ(FindPhoneField(&rec, "4", noteFieldId).std(), "evenings");
  // Without a kind, the default address is used; a kind that no address has gives an empty text.
  EXPECT_EQ(FindAddressField(&rec, nullptr, cityFieldId).std(), "Rome");
  EXPECT_EQ(FindAddressField(&rec, "7", cityFieldId).std(), "");

  ContactRec empty(individual);
  KLVString codes("stale");
  MakeDataStringCodeList(codes, &empty, nullptr, 0);
  EXPECT_EQ(codes.std(), "");
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(ContactStringsTest, ComputedFieldsOfContactTypes) {
  ContactRec rec(individual);
  fill(rec);
  // Computed fields pick different parts of the same default entry: -50 is the whole phone text,
  // -10 the bare number and -30 its note. For the address, -62 is the whole text and -22 the city.
  // -9 and -71 lie just outside the numbers that give a text here.
  struct Case {
    int n;
    const char* expected;
  } cases[] = {
      {-70, "5, 9"},
      {-62, "1: Rome"},
      {-50, "4: 555-2000, evenings"},
      {-30, "evenings"},
      {-42, ""},
      {-22, "Rome"},
      {-10, "555-2000"},
      {-63, ""},   // no Work address: its kind shows as a number here
      {-71, ""},
      {-9, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetField(&rec, c.n, 1, 0).std(), c.expected) << c.n;
  // The last argument limits the length, dots included: "4: 55" and "..." make 8 characters. The 0
  // above means no limit.
  EXPECT_EQ(GetField(&rec, -50, 1, 8).std(), "4: 55...");

  ContactRec other(plainType);
  fill(other);
  // The phones are the same as in rec, but this type has no computed fields, so the number yields
  // an empty text.
  EXPECT_EQ(GetField(&other, -50, 1, 0).std(), "");
}

}  // namespace
