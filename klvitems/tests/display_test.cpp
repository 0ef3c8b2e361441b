// Display texts of integer fields through the type's default view (value lists,
// columns, linked records) and the reverse conversion of such texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "controls.h"
#include "klvfieldvalue.h"
#include "testing.h"
#include "viewsave_fixture.h"

namespace {

using viewtest::AddControl;
using viewtest::DefineType;
using viewtest::ViewDir;

// The numbers are the 1-based positions of the fields in the list SetUp gives to DefineType for
// Book, so a field inserted there must be inserted here at the same place.
enum BookField { KIND = 1, AUTHOR = 2, PAGES = 3, RATING = 4, TITLE = 5 };

// Builds a Book type whose default view decides how stored integers read. Each test then sends
// values through that view in one direction: number to text with GetField, or text to number with
// GetInternalValueFromDisplayString. Messages are part of the results, so SetUp ends by clearing
// them.
class DisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::make_unique<ViewDir>();
    person = DefineType(*dir, "Person", {{FIELD_TYPE_STRING, "Name"}});
    ann = savePerson("Ann");
    gone = savePerson("Bob");
    // Bob is saved and then deleted, so gone holds a record number that was valid once but no
    // longer leads to a record. The tests need such a number for a broken link.
    KLVItem* bob = dir->read<KLVItem>(GENERAL_ITEM_TYPE, gone);
    ASSERT_NE(bob, nullptr);
    ASSERT_EQ(bob->deleteAndSave(), RC_OK);
    delete bob;

    book = DefineType(*dir, "Book",
                      {{FIELD_TYPE_INT, "Kind"},
                       {FIELD_TYPE_RECNUM, "Author"},
                       {FIELD_TYPE_INT, "Pages"},
                       {FIELD_TYPE_INT, "Rating"},
                       {FIELD_TYPE_STRING, "Title"}});
    auto* view = dir->make<AItemViewItem>(VIEW_ITEM_TYPE);
    // Ties the view to Book; the type is pointed back at the view further down, once the view has
    // a number.
    view->recDefNum.value = static_cast<int32_t>(book);
    AControlDefSubItem* kinds = AddControl(*view, {CONTROL_TYPE_COMBOBOX, KIND});
    // Entries count from 1, so a stored 2 shows as B and 0 is left to mean that nothing was
    // chosen.
    for (const char* text : {"A", "B"}) static_cast<AValueSubItem*>(kinds->values.addItem(nullptr))->value = text;
    // The last value names the type of the linked records. An author number is thus shown as the
    // text of a Person, Ann for ann.
    AddControl(*view, {CONTROL_TYPE_DEFINEABLE_COMBOBOX, AUTHOR, 0, "", static_cast<int32_t>(person)});
    AddControl(*view, {CONTROL_TYPE_ENTRY_FIELD, PAGES});
    AControlDefSubItem* ratings = AddControl(*view, {CONTROL_TYPE_COMBOBOX, RATING});
    // This control gets column titles and no values, so that a stored 2 has to be looked up among
    // the titles and shows as Y.
    for (const char* title : {"X", "Y", "Z"})
      static_cast<AFieldColumnInfoSubItem*>(ratings->columns.addItem(nullptr))->title = title;
    // The view has to be saved first, because the type refers to it by record number.
    setDefaultView(book, viewtest::SaveUnlinked(*view));
    delete view;
    ITesting::clearShownMessages();
  }
  void TearDown() override { dir.reset(); }

  unsigned long savePerson(const char* name) {
    KLVItem* rec = dir->make<KLVItem>(person);
    *static_cast<KLVString*>(rec->fieldData(1)) = name;
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long n = rec->recNum;
    delete rec;
    return n;
  }

  // ASSERT_NE needs a function returning void, and it leaves only this function, not the test that
  // called it.
  void setDefaultView(unsigned long type, unsigned long viewNum) {
    auto* rec = dir->read<AItemDefItem>(ITEMDEF_ITEM_TYPE, type);
    ASSERT_NE(rec, nullptr);
    rec->defaultView.value = static_cast<int32_t>(viewNum);
    EXPECT_EQ(rec->save(), RC_OK);
    delete rec;
  }

  // Field n of a new item of type as its display text, holding value.
  std::string shown(unsigned long type, int n, int32_t value) {
    // The item is never saved: the text is made from the value in memory, so a case may hold
    // numbers that fit no entry.
    std::unique_ptr<KLVItem> rec(dir->make<KLVItem>(type));
    static_cast<KLVInt*>(rec->fieldData(static_cast<unsigned long>(n)))->value = value;
    return GetField(rec.get(), n, 1, 0).std();
  }

  static std::string lastMessage() {
    auto shownNow = ITesting::shownMessages();
    return shownNow.empty() ? std::string() : shownNow.back().text.std();
  }

  std::unique_ptr<ViewDir> dir;
  unsigned long person = 0, ann = 0, gone = 0, book = 0;
};

TEST_F(DisplayTest, IntegerFieldsShowTheirViewsTexts) {
  // The expected message quotes the number the deleted record had in this run, so it is put
  // together here.
  const std::string notFound =
      "Unable to load record number " + std::to_string(gone) + "\nRecord could be deleted or locked.";
  struct Case {
    const char* what;
    int field;
    int32_t value;
    std::string expected;
    // Whether showing the value leaves exactly one message, as for a number past the list;
    // otherwise there must be none.
    bool reported;
  } cases[] = {
      {"value list, second entry", KIND, 2, "B", false},
      {"value list, nothing chosen", KIND, 0, "", false},
      {"value past a shortened list", KIND, 3, "3", true},
      {"negative value", KIND, -1, "-1", true},
      {"linked record's title", AUTHOR, static_cast<int32_t>(ann), "Ann", false},
      {"no linked record", AUTHOR, 0, "", false},
      {"deleted linked record", AUTHOR, static_cast<int32_t>(gone), "<Record Not Found>", true},
      {"entry field", PAGES, 12, "12", false},
      {"columns stand in for values", RATING, 2, "Y", false},
      {"past the columns", RATING, 4, "4", true},
  };
  for (const Case& c : cases) {
    // Clearing for each case keeps the count below from including messages of the case before.
    ITesting::clearShownMessages();
    EXPECT_EQ(shown(book, c.field, c.value), c.expected) << c.what;
    EXPECT_EQ(ITesting::shownMessages().size(), c.reported ? 1u : 0u) << c.what;
  }
  ITesting::clearShownMessages();
  // The table only counted messages, so the broken link is shown once more for the wording of its
  // message; the returned text is not needed.
  shown(book, AUTHOR, static_cast<int32_t>(gone));
  EXPECT_EQ(lastMessage(), notFound);
}

TEST_F(DisplayTest, WithoutAReadableViewNumbersShowAsStored) {
  unsigned long plain = DefineType(*dir, "Plain", {{FIELD_TYPE_INT, "Count"}});
  unsigned long broken = DefineType(*dir, "Broken", {{FIELD_TYPE_INT, "Count"}});
  // Broken names a view number that no record has, while Plain is left without a view by this
  // test. Both show 7 as stored, but only Broken leaves a message.
  setDefaultView(broken, 99999);
  ITesting::clearShownMessages();
  EXPECT_EQ(shown(plain, 1, 7), "7");
  EXPECT_TRUE(ITesting::shownMessages().empty());
  // A default view that is gone is reported, and the program goes on.
  EXPECT_EQ(shown(broken, 1, 7), "7");
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
  // The reverse direction falls back as well: with no list to look in, B comes back unchanged,
  // where Book's Kind would give 2.
  EXPECT_EQ(GetInternalValueFromDisplayString(broken, 1, "B", 1).std(), "B");
}

// Text that cannot be turned into a number comes back as it was given, C for instance. Digits pass
// through even beyond the list: 12 stays 12 although Kind has two entries. Empty text becomes 0,
// the value for nothing chosen.
TEST_F(DisplayTest, DisplayTextsReadBack) {
  struct Case {
    const char* what;
    int field;
    const char* text;
    int convert;
    std::string expected;
  } cases[] = {
      {"value text in another case", KIND, "b", 1, "2"},
      {"first value", KIND, "A", 1, "1"},
      {"digits stay", KIND, "12", 1, "12"},
      {"text not in the list", KIND, "C", 1, "C"},
      {"empty text", KIND, "", 1, "0"},
      {"without convert", KIND, "b", 0, "b"},
      {"string field", TITLE, "b", 1, "b"},
      {"entry field", PAGES, "abc", 1, "abc"},
      {"linked record's first field", AUTHOR, "ann", 1, std::to_string(ann)},
      {"no record reads so", AUTHOR, "Nobody", 1, "Nobody"},
      {"deleted record's text", AUTHOR, "Bob", 1, "Bob"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetInternalValueFromDisplayString(book, c.field, c.text, c.convert).std(), c.expected) << c.what;
  // Nothing was cleared since SetUp, so this covers the whole table: a failed lookup of a text is
  // not reported.
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

}  // namespace
