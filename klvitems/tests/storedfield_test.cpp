// A text condition on one field tested on that field's stored bytes: the bytes
// found are the field's decoded text, behind links and sub-records too; the walk
// finds what the decoded test finds when the text lies only in another field or
// in a sub-record; and what was learnt of a type is learnt again once its
// definition changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "counting_search.h"
#include "datadir_fixture.h"
#include "klvint.h"
#include "klvitemsearch.h"
#include "klvstoredtext.h"

namespace {

using itemstest::CountingSearch;
using itemstest::DataDir;
using itemstest::DecodedSearch;

// The records a search of type walks to, in order.
std::vector<unsigned long> Walk(KLVItemDef* def, KLVItemSearch& search) {
  std::vector<unsigned long> found;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec; rec = def->getItem(nextItem, rec, &search, 1, 0))
    found.push_back(rec->recNum);
  return found;
}

enum : unsigned long { fName = 2, fPlaces = 3, fMail = 4, fNotes = 5 };
enum : unsigned long { fStreet = 1, fCity = 2 };

struct Person {
  const char* name;
  std::vector<std::pair<const char*, const char*>> places;   // street, city
  const char* mail;
  const char* notes;
  int links;
};

// People (name, places as sub-records, e-mail behind them, notes), some with links.
class StoredField : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir = new DataDir;
    place = itemstest::DefineType(*dir, "Place", {{FIELD_TYPE_STRING, "Street"}, {FIELD_TYPE_STRING, "City"}});
    auto* rec = static_cast<AItemDefItem*>(dir->def(ITEMDEF_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
    rec->name = "Person";
    const int types[] = {FIELD_TYPE_INT, FIELD_TYPE_STRING, FIELD_TYPE_ARRAY, FIELD_TYPE_STRING, FIELD_TYPE_STRING};
    const char* names[] = {"Type", "Name", "Places", "E-mail", "Notes"};
    for (int f = 0; f < 5; ++f) {
      auto* d = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
      d->fieldType.value = types[f];
      d->additionalInfo.value = types[f] == FIELD_TYPE_ARRAY ? int32_t(place) : 0;
      d->name = names[f];
    }
    ASSERT_EQ(rec->save(), RC_OK);
    person = rec->recNum;
    delete rec;
    const Person people[] = {
        {"Ann Kiwi", {{"1 High St", "Oslo"}}, "ann@kiwi.org", "", 0},
        {"Bob", {{"2 Kiwi Road", "Kiwiton"}}, "bob@example.com", "", 1},        // in a place only
        {"Cid", {}, "cid@example.com", "kiwi fan", 2},                          // in the notes only
        {"Dee", {{"3 Low St", "Rome"}, {"4 Side St", "Paris"}}, "dee@KIWI.net", "", 3},
        {"Eve", {{"kiwi@x", "y"}}, "eve@example.com", "ab", 0},                 // a mail-like street
        {"J\xC3\x96rg", {}, "j\xC3\xB6rg@example.com", "", 1},                  // non-ASCII letters
        {"Fay", {}, "", "", 0},                                                  // an empty mail
    };
    for (const Person& p : people) {
      KLVItem* item = dir->def(person)->getItem(newItem, nullptr, nullptr, 0, 0);
      *static_cast<KLVString*>(item->fieldData(fName)) = p.name;
      *static_cast<KLVString*>(item->fieldData(fMail)) = p.mail;
      *static_cast<KLVString*>(item->fieldData(fNotes)) = p.notes;
      for (auto [street, city] : p.places) {
        KLVRec* sub = static_cast<KLVRecArray*>(item->fieldData(fPlaces))->getItem(::newItem, nullptr);
        *static_cast<KLVString*>(sub->fieldData(fStreet)) = street;
        *static_cast<KLVString*>(sub->fieldData(fCity)) = city;
        ASSERT_EQ(sub->save(), RC_OK);
      }
      for (int k = 0; k < p.links; ++k) item->addLinkEntry(static_cast<unsigned long>(k + 1), "friend");
      ASSERT_EQ(item->save(), RC_OK);
      recs.push_back(item->recNum);
      delete item;
    }
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
    recs.clear();
  }

  static inline DataDir* dir = nullptr;
  static inline unsigned long place = 0, person = 0;
  static inline std::vector<unsigned long> recs;
};

TEST_F(StoredField, BytesAreTheDecodedText) {
  KLVItemDef* def = dir->def(person);
  auto* db = static_cast<KLVVDb*>(def->db);
  for (unsigned long n : recs) {
    std::unique_ptr<KLVItem> rec(def->getItem(n, nullptr, 0, 0));
    ASSERT_TRUE(rec);
    unsigned char image[KLVVDB_SLOT_SIZE];
    std::vector<unsigned char> body;
    ASSERT_EQ(db->readSlotAndBodyBytes(n, image, body), RC_OK);
    for (unsigned long f : {fName, fMail, fNotes}) {
      SCOPED_TRACE("record " + std::to_string(n) + " field " + std::to_string(f));
      size_t at = 0, size = 0;
      // Behind the links, and the e-mail and notes behind the places too.
      ASSERT_TRUE(StoredItemField(def->prototypeRec, person, body.data(), body.size(), f, at, size));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data()) + at, size),
                static_cast<KLVString*>(rec->fieldData(f))->std());
    }
    size_t at = 0, size = 0;
    // An array is no text field; a body cut inside a field tells nothing.
    EXPECT_FALSE(StoredItemField(def->prototypeRec, person, body.data(), body.size(), fPlaces, at, size));
    EXPECT_FALSE(StoredItemField(def->prototypeRec, person, body.data(), body.size() - 1, fNotes, at, size));
  }
}

struct FieldCase {
  const char* what;
  const char* text;   // the free text
  unsigned long field;
  int cmd;
  const char* value;
  std::vector<std::string> names;   // the names found, in order
  long decoded;                     // records decoded: those holding the text where it must lie
};

TEST_F(StoredField, FindsWhatTheDecodedTestFinds) {
  const FieldCase cases[] = {
      {"mail contains, one of its cases", "", fMail, SEARCH_CONTAINS, "kiwi", {"Ann Kiwi", "Dee"}, 2},
      {"text only in a place or the notes is not in the mail", "", fMail, SEARCH_CONTAINS, "kiwi@", {}, 0},
      {"name starts with: decoded for the text inside the name", "", fName, SEARCH_STARTS_WITH, "KIWI", {}, 1},
      {"name equal", "", fName, SEARCH_EQUAL, "bob", {"Bob"}, 1},
      {"notes contain", "", fNotes, SEARCH_CONTAINS, "Kiwi", {"Cid"}, 1},
      {"free text reaches the places", "kiwi", 0, 0, nullptr, {"Ann Kiwi", "Bob", "Cid", "Dee", "Eve"}, 5},
      {"free text and the mail", "kiwi", fMail, SEARCH_CONTAINS, "example", {"Bob", "Cid", "Eve"}, 3},
      {"a to z fold, other letters not", "", fMail, SEARCH_CONTAINS, "J\xC3\xB6RG", {"J\xC3\x96rg"}, 1},
      {"an accented letter of the other case", "", fMail, SEARCH_CONTAINS, "J\xC3\x96RG", {}, 0},
      {"the relationship of a link is no field", "", fNotes, SEARCH_CONTAINS, "friend", {}, 0},
  };
  KLVItemDef* def = dir->def(person);
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    CountingSearch fast(0, person, c.text, nullptr, 0);
    DecodedSearch decoded(0, person, c.text, nullptr, 0);
    for (KLVItemSearch* s : {static_cast<KLVItemSearch*>(&fast), static_cast<KLVItemSearch*>(&decoded)}) {
      if (c.field) {
        ASSERT_EQ(s->addFieldMatch(person, c.field, c.cmd, c.value, 0), 0);
      }
      s->setBestIndex(nullptr);
    }
    const std::vector<unsigned long> found = Walk(def, fast);
    EXPECT_EQ(found, Walk(def, decoded));
    std::vector<std::string> names;
    for (unsigned long n : found) {
      std::unique_ptr<KLVItem> rec(def->getItem(n, nullptr, 0, 0));
      names.push_back(rec ? static_cast<KLVString*>(rec->fieldData(fName))->std() : "?");
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(fast.reads, decoded.reads);
    EXPECT_EQ(fast.decoded, c.decoded);
  }
}

// What was learnt of a type holds only while its definition stays: a field
// before the one searched turned from a number into a text moves it.
TEST(StoredFieldDefinition, ChangedDefinitionIsLearntAgain) {
  DataDir dir;
  const unsigned long tag =
      itemstest::DefineType(dir, "Tag", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_INT, "Code"}, {FIELD_TYPE_STRING, "Name"}});
  auto save = [&](auto setCode, const char* name) {
    KLVItem* rec = dir.def(tag)->getItem(newItem, nullptr, nullptr, 0, 0);
    setCode(rec);
    *static_cast<KLVString*>(rec->fieldData(3)) = name;
    EXPECT_EQ(rec->save(), RC_OK);
    const unsigned long n = rec->recNum;
    delete rec;
    return n;
  };
  auto search = [&](bool decodedOnly) {
    std::unique_ptr<CountingSearch> s(decodedOnly ? new DecodedSearch(0, tag, "", nullptr, 0)
                                                  : new CountingSearch(0, tag, "", nullptr, 0));
    s->addFieldMatch(tag, 3, SEARCH_CONTAINS, "kiwi", 0);
    s->setBestIndex(nullptr);
    return Walk(dir.def(tag), *s);
  };
  const unsigned long first = save([](KLVItem* r) { static_cast<KLVInt*>(r->fieldData(2))->value = 7; }, "kiwi one");
  EXPECT_EQ(search(false), std::vector<unsigned long>{first});

  auto* defRec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(tag, nullptr, 0, 1));
  ASSERT_NE(defRec, nullptr);
  static_cast<AFieldDefSubItem*>(defRec->fieldDefs.item(2))->fieldType.value = FIELD_TYPE_STRING;
  ASSERT_EQ(defRec->save(), RC_OK);
  delete defRec;

  const unsigned long second = save([](KLVItem* r) { *static_cast<KLVString*>(r->fieldData(2)) = "abcdefghij"; }, "kiwi two");
  const std::vector<unsigned long> found = search(false);
  EXPECT_EQ(found, search(true));
  EXPECT_NE(std::find(found.begin(), found.end(), second), found.end());
}

}  // namespace
