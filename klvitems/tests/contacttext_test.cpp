// Names and mailing addresses as text, on a contact type and an Address
// sub-record type made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "klvcontacttext.h"
#include "klvint.h"
#include "klvrec.h"
#include "plain_rec.h"
#include "testing.h"

namespace {

using ContactRec = PlainRec;

struct Spec {
  int type;
  unsigned long special;
};

template <class Def>
Def* define(Def* def, const std::vector<Spec>& fields) {
  int n = 0;
  for (const Spec& f : fields) def->setField(++n, nullptr, f.type, 1, 0, 0, f.special, "", 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(def->recType, def);
  return def;
}

class ContactTest : public ::testing::Test {
protected:
  KLVRecDef* person = nullptr;
  KLVSubRecDef* address = nullptr;       // with an options field
  KLVSubRecDef* plainAddress = nullptr;  // without one
  const std::vector<unsigned long> nameIds = {titleFieldId,    firstNameFieldId, middleNameFieldId,
                                              lastNameFieldId, suffixFieldId,    businessNameFieldId,
                                              departmentFieldId, jobTitleFieldId};

  void SetUp() override {
    KLVRecDef::loadItemDefFPtr = nullptr;
    KLVRecDef::initItemDefList(41, nullptr);
    ITesting::clearShownMessages();
    std::vector<Spec> addressFields = {{FIELD_TYPE_STRING, iconTextFieldId}, {FIELD_TYPE_STRING, cityFieldId},
                                       {FIELD_TYPE_STRING, stateFieldId},    {FIELD_TYPE_STRING, zipCodeFieldId},
                                       {FIELD_TYPE_STRING, countryFieldId}};
    plainAddress = define(new KLVSubRecDef(nullptr, 31, new KLVSubRec, 5, 0, "", "Plain"), addressFields);
    addressFields.push_back({FIELD_TYPE_INT, addressOptionsFieldId});
    address = define(new KLVSubRecDef(nullptr, 30, new KLVSubRec, 6, 0, "", "Address"), addressFields);
    std::vector<Spec> personFields;
    for (unsigned long id : nameIds) personFields.push_back({FIELD_TYPE_STRING, id});
    personFields.push_back({FIELD_TYPE_ARRAY, 0});
    personFields.push_back({FIELD_TYPE_ARRAY, 0});
    auto* def = new KLVRecDef(nullptr, 7, new ContactRec, static_cast<int>(personFields.size()), 0, "", "Individual");
    int n = 0;
    for (const Spec& f : personFields) {
      ++n;
      unsigned long sub = n == 9 ? 30 : (n == 10 ? 31 : 0);
      def->setField(n, nullptr, f.type, 1, 0, sub, f.special, "", 0);
    }
    def->finishInit(0);
    KLVRecDef::setItemDefList(7, def);
    person = def;
  }
  void TearDown() override { KLVRecDef::finishDefList(); }

  static void set(KLVRec& rec, unsigned long id, const char* text) {
    *static_cast<KLVString*>(rec.fieldData(rec.findSpecialFieldNum(id))) = text;
  }
};

TEST_F(ContactTest, IndividualNames) {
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
  EXPECT_EQ(FormatAddress("", "", "", "", "", "Ann", "Acme", "Sales", "Buyer").std(), "Ann\nBuyer\nSales\nAcme\n");
}

TEST_F(ContactTest, AddressOfASubRecordTakesTheOwnersPartsItsOptionsAskFor) {
  ContactRec owner(person);
  set(owner, firstNameFieldId, "Ann");
  set(owner, lastNameFieldId, "Lee");
  set(owner, businessNameFieldId, "Acme");
  set(owner, departmentFieldId, "Sales");
  set(owner, jobTitleFieldId, "Buyer");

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
    static_cast<KLVInt*>(sub->fieldData(6))->value = c.options;
    EXPECT_EQ(MakeAddressText(sub).std(), c.expected) << c.options;
  }

  // No options field: name and business (no address lines: the empty line stays).
  KLVRec* plain = static_cast<KLVRecArray*>(owner.fieldData(10))->addItem(nullptr);
  ASSERT_NE(plain, nullptr);
  set(*plain, cityFieldId, "Rome");
  EXPECT_EQ(MakeAddressText(plain).std(), "Ann Lee\nAcme\n\nRome");

  // A record that is not a sub-record has no owner to take parts from.
  ContactRec alone(person);
  EXPECT_EQ(MakeAddressText(&alone).std(), "");
  EXPECT_EQ(MakeBusinessName(&owner).std(), "Acme");
}

TEST(StripWhiteSpace, BothEnds) {
  struct Case {
    const char *in, *out;
  } cases[] = {{" \t a b \r\n\v\f", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}};
  for (const Case& c : cases) {
    KLVString s(c.in);
    StripWhiteSpace(s);
    EXPECT_EQ(s.std(), c.out);
  }
}

}  // namespace
