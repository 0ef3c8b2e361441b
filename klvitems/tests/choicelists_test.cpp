// The lists users choose numbers from: their entries and handles, their order
// (as given or sorted), and the lists read from the records of a data directory.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "controls.h"
#include "datadir_fixture.h"
#include "function.h"
#include "iframe.h"
#include "klvdatastring.h"
#include "testing.h"

namespace {

using namespace itemstest;
using F = KLVFunctionOptions;
using Entries = std::vector<std::pair<std::string, unsigned long>>;

// Lets the loaders of KLVFunctionOptions fill one combo box and compares the texts and handles
// read back from it. A load replaces what the box held, and entries() or texts() then copies its
// present contents, so a check sees the latest load. The fixed lists need no data; the other tests
// first define types or save records in dir and expect the resulting numbers as handles. SetUp
// empties the list of shown messages, so a test can tell whether its own loads reported anything.
class ChoiceLists : public ::testing::Test {
protected:
  void SetUp() override { ITesting::clearShownMessages(); }

  Entries entries() {
    Entries out;
    for (unsigned long i = 0; i < combo->count(); ++i) out.emplace_back(combo->itemText(i).std(), combo->itemHandle(i));
    return out;
  }
  // Reads the box anew on every call, so the result must be fetched again after another load.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto& e : entries()) out.push_back(e.first);
    return out;
  }
  // In the order the box sorts by: without regard to case.
  static bool sorted(const std::vector<std::string>& t) {
    // The comparison is a strict "less than", so two entries that differ just in case may stand in
    // either order.
    return std::is_sorted(t.begin(), t.end(),
                          [](const std::string& a, const std::string& b) { return IText::compareNoCase(a, b) < 0; });
  }

  // Saves a new report that differs from other reports made here by its name alone, and returns
  // its record number. The number is copied out before the record is deleted. EXPECT is used
  // because ASSERT can't return from a function that has a result.
  unsigned long report(const char* name) {
    auto* rec = static_cast<AItemViewItem*>(dir.def(REPORT_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
    rec->name = name;
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long recNum = rec->recNum;
    delete rec;
    return recNum;
  }

  // Declared first, so the data directory exists before the frame and the box and is destroyed
  // after the frame.
  DataDir dir;
  IFrameWindow frame{0x1000, nullptr, nullptr};
  KLVComboBox* combo = new KLVComboBox(0x1001, &frame, &frame, IRectangle(0, 0, 100, 100), IComboBox::defaultStyle(),
                                       0, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0);
};

// Every list empties the box first; every entry's handle is its number and
// each number's identifier exists in its name table.
TEST_F(ChoiceLists, FixedListsCarryTheirNumbers) {
  // The count is exact, and first and last are the entries at the ends of the box in its final
  // order. The identifier function turns a handle back into the name of its number.
  struct Case {
    const char* name;
    std::function<void()> load;
    size_t count;
    bool isSorted;
    std::pair<std::string, unsigned long> first, last;
    std::function<KLVString(unsigned long)> identifier;
  };
  auto functionName = [](unsigned long n) { return F::getFunctionIdName(n, 1); };
  // The flag of the function list accounts for 34 entries instead of 32. In the sorted lists the
  // ends follow the texts and not the numbers: "Add Link To Existing Record" is 23 and comes
  // first, "View Item" is 1 and comes last.
  const std::vector<Case> cases = {
      {"functions", [&] { F::loadFunctionList(combo, 0); }, 32, true, {"Add Link To Existing Record", 23},
       {"View Item", 1}, functionName},
      {"functions with sub-windows", [&] { F::loadFunctionList(combo, 1); }, 34, true,
       {"Add Link To Existing Record", 23}, {"View Item", 1}, functionName},
      {"commands", [&] { F::loadCommandList(combo); }, 7, true, {"First", 1}, {"Prev", 2},
       [](unsigned long n) { return F::getCommandName(static_cast<int>(n), 1); }},
      {"control types", [&] { F::loadControlTypeList(combo); }, 24, false, {"Text Field", 2},
       {"Print Check Box", 25}, [](unsigned long n) { return F::getControlTypeName(n, 1); }},
      {"field types", [&] { F::loadFieldTypeList(combo); }, 10, false, {"Int", 1}, {"Array", 5},
       [](unsigned long n) { return F::getFieldTypeName(n, 1); }},
      {"special fields", [&] { F::loadSpecialFieldIdList(combo, 1); }, 35, false, {"<None>", 0},
       {"Address Options", 132}, [](unsigned long n) { return F::getSpecialFieldIdName(n, 1); }},
      {"special controls", [&] { F::loadSpecialControlIdList(combo, 0); }, 52, false, {"Link List", 1},
       {"Show Reminders", 54}, [](unsigned long n) { return F::getSpecialControlIdName(n, 1); }},
      {"data strings", [&] { F::loadDataStringList(combo, 0); }, 46, false, {"From First Field", 33},
       {"For Code List", 80}, functionName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A loader that appended to the box would keep this entry, and the count would be one too
    // high.
    combo->addAsLastWithHandle("Left over", 999);
    c.load();
    Entries got = entries();
    // Must stop the test here, as front() and back() of an empty vector are undefined.
    ASSERT_EQ(got.size(), c.count);
    EXPECT_EQ(got.front(), c.first);
    EXPECT_EQ(got.back(), c.last);
    if (c.isSorted) {
      EXPECT_TRUE(sorted(texts()));
    }
    std::set<unsigned long> numbers;
    for (auto& [text, n] : got) {
      EXPECT_TRUE(numbers.insert(n).second) << text << " twice";
      // Handle 0 belongs to "<None>" and has no identifier to look up.
      if (n != 0) {
        // A lookup that just gives back the digits, such as "23" for 23, counts as a missing name.
        EXPECT_NE(c.identifier(n).std(), std::to_string(n)) << text << " names no number";
      }
    }
  }
}

TEST_F(ChoiceLists, WhatEachListOffers) {
  // Text and handle must match in the same entry; a right text with a wrong number is not found.
  auto has = [&](const std::pair<std::string, unsigned long>& e) {
    auto got = entries();
    return std::find(got.begin(), got.end(), e) != got.end();
  };
  // Functions: the two needing a calling view only when asked; data-string
  // functions and those set by scripts never.
  F::loadFunctionList(combo, 0);
  // 5 and 6 are the two that the flag adds below; 20 and 33 turn up in the data-string list.
  for (unsigned long id : {3ul, 5ul, 6ul, 20ul, 29ul, 31ul, 33ul, 82ul})
    for (auto& e : entries()) EXPECT_NE(e.second, id) << e.first;
  EXPECT_TRUE(has({"Show Template Folder", 26}));
  EXPECT_TRUE(has({"Browse Links (Maintenance Mode)", 24}));
  F::loadFunctionList(combo, 1);
  EXPECT_TRUE(has({"Show SubWindow", 5}));
  EXPECT_TRUE(has({"Add SubRec", 6}));
  // The function ids split into the executable ones and the data-string ones.
  auto isDataString = [](unsigned long id) { return F::getFunctionIdName(id, 1).std().starts_with("makeDataString"); };
  // The box still holds the longer list loaded with flag 1, so the two extra functions are checked
  // as well.
  for (auto& e : entries()) EXPECT_FALSE(isDataString(e.second)) << e.first;
  F::loadDataStringList(combo, 0);
  for (auto& e : entries()) EXPECT_TRUE(isDataString(e.second)) << e.first;

  // Their own texts, not the display names of the numbers.
  F::loadCommandList(combo);
  EXPECT_TRUE(has({"First or New", 6}));
  F::loadControlTypeList(combo);
  EXPECT_TRUE(has({"MultiLine Entry Field", 4}));
  EXPECT_TRUE(has({"Section", 26}));
  for (auto& e : entries()) EXPECT_TRUE(e.second != 1 && e.second != 18) << e.first;

  F::loadSpecialControlIdList(combo, 1);
  Entries got = entries();
  EXPECT_EQ(got[0], (std::pair<std::string, unsigned long>{"<None>", 0}));
  // Position and handle are unrelated in this list: the ninth entry carries 56.
  EXPECT_EQ(got[8], (std::pair<std::string, unsigned long>{"Person", 56}));
  for (auto& e : got) EXPECT_TRUE(e.second < 44 || e.second > 47) << e.first;

  F::loadDataStringList(combo, 1);
  got = entries();
  // One entry for each data-string function, and "<None>" in front of them because of the flag.
  ASSERT_EQ(got.size(), DataStringFunctions().size() + 1);
  EXPECT_EQ(got[0], (std::pair<std::string, unsigned long>{"<None>", 0}));
  EXPECT_EQ(got[20], (std::pair<std::string, unsigned long>{"For Individual", 20}));
}

// The type's fields are numbered from 1 in the order given: Name 1, Born 2, Ref 3, Pay 4.
TEST_F(ChoiceLists, SearchComparisonsFitTheField) {
  const unsigned long type = DefineType(dir, "Mixed", {{FIELD_TYPE_STRING, "Name"}, {FIELD_TYPE_DATE, "Born"},
                                                       {FIELD_TYPE_RECNUM, "Ref"}, {FIELD_TYPE_MONEY, "Pay"}});
  const std::vector<std::string> all = {"equal to",
                                        "greater than",
                                        "less than",
                                        "greater than or equal to",
                                        "less than or equal to",
                                        "starts with",
                                        "contains"};
  // Leaves out "starts with" and "contains", which are for texts.
  const std::vector<std::string> ordered(all.begin(), all.begin() + 5);
  struct Case {
    unsigned long type, fieldNum;
    std::vector<std::string> want;
  };
  // Type 0 or field 0 means the field is not known, so all seven are offered, even for {0, 2}. A
  // field that refers to a record (3) can just be tested for equality, while the record's own
  // number, RECNUM_FIELDNUM, can be ordered too.
  const std::vector<Case> cases = {
      {0, 0, all},     {type, 0, all},     {0, 2, all},       {type, 1, all},
      {type, 2, ordered}, {type, 3, {"equal to"}}, {type, 4, ordered}, {type, RECNUM_FIELDNUM, ordered},
  };
  for (const Case& c : cases) {
    F::loadSearchCommandList(combo, c.type, c.fieldNum);
    EXPECT_EQ(texts(), c.want) << c.type << " " << c.fieldNum;
    // The shorter lists are the beginning of the full one, so a comparison keeps its number in all
    // of them: "equal to" is 1 everywhere.
    for (unsigned long i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->itemHandle(i), i + 1);
  }

  // A contact type's computed fields are texts.
  const unsigned long person = DefineType(dir, "Individual", {{FIELD_TYPE_INT, "Type"}});
  // Computed fields have negative numbers that travel as unsigned int. Where long has 64 bits,
  // casting -10 straight to unsigned long would give a different, larger number.
  F::loadSearchCommandList(combo, person, static_cast<unsigned int>(-10));
  EXPECT_EQ(texts(), all);
  EXPECT_TRUE(ITesting::shownMessages().empty());

  // A field the type does not have is reported; going on offers every comparison.
  for (unsigned long fieldNum : {9ul, static_cast<unsigned long>(static_cast<unsigned int>(-10))}) {
    ITesting::clearShownMessages();
    // The message appears inside the load, so the answer has to be waiting before the call.
    ITesting::queueResponses({IMessageBox::yes});
    F::loadSearchCommandList(combo, type, fieldNum);
    EXPECT_EQ(texts(), all);
    ASSERT_EQ(ITesting::shownMessages().size(), 1u);
    EXPECT_NE(ITesting::shownMessages()[0].text.std().find("FieldInfo != NULL"), std::string::npos);
  }
}

TEST_F(ChoiceLists, FieldNames) {
  const unsigned long book = DefineBookType(dir);
  std::vector<std::string> generic;
  for (int n = 1; n <= 50; ++n) generic.push_back("<Field #" + std::to_string(n) + ">");

  // The flags after the type ask, in order, for "<Any Field>", "<Not Set>", the generic fields,
  // the computed fields and "<Record Number>".
  F::loadFieldNameList(combo, 0, 0, 1, 1, 0, 1);
  std::vector<std::string> want = {"<Not Set>"};
  want.insert(want.end(), generic.begin(), generic.end());
  want.push_back("<Record Number>");
  EXPECT_EQ(texts(), want);
  // "<Not Set>" takes position 0, so generic field n stands at position n and the record number
  // follows at 51.
  EXPECT_EQ(combo->itemHandle(50), 50u);
  EXPECT_EQ(combo->itemHandle(51), static_cast<unsigned long>(RECNUM_FIELDNUM));

  // A type's own fields; generic fields are for type 0 only, and a type
  // without computed fields names no pseudo field.
  F::loadFieldNameList(combo, book, 1, 0, 1, 1, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"<Any Field>", "Type", "Title", "Pages"}));
  F::loadFieldNameList(combo, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(texts().empty());

  // A contact type's computed fields run from -10 to the first unnamed one.
  const unsigned long person = DefineType(dir, "Individual", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
  F::loadFieldNameList(combo, person, 0, 0, 0, 1, 0);
  Entries got = entries();
  ASSERT_GT(got.size(), 3u);
  EXPECT_EQ(got[2], (std::pair<std::string, unsigned long>{"Default Phone", static_cast<unsigned int>(-10)}));
  // Two own fields come first, and the rest count down from -10. With ten entries, eight are
  // computed and the last is -10 - 7 = -17.
  const int lastPseudo = -10 - static_cast<int>(got.size() - 3);
  EXPECT_EQ(got.back().second, static_cast<unsigned int>(lastPseudo));
  EXPECT_STREQ(F::fieldNameGivenRecType(person, static_cast<unsigned int>(lastPseudo)).c_str(), got.back().first.c_str());
  KLVString unnamed;
  // The next number down must have no name, which shows that the list did not stop too early.
  EXPECT_NE(dir.def(person)->getFieldName(static_cast<unsigned int>(lastPseudo - 1), unnamed, 0, 1), RC_OK);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(ChoiceLists, TypesViewsReportsAndIndexes) {
  const unsigned long book = DefineBookType(dir);
  // Without a text of the caller's, the entry for handle 0 reads "<Any Type>".
  F::loadTypeList(combo, 1, nullptr);
  Entries got = entries();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), (std::pair<std::string, unsigned long>{"<Any Type>", 0}));
  EXPECT_NE(std::find(got.begin(), got.end(), std::pair<std::string, unsigned long>{"Book", book}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(),
                      std::pair<std::string, unsigned long>{dir.anyDef(LINK_ITEM_TYPE)->typeName.std(), LINK_ITEM_TYPE}),
            got.end());
  // The leading entry does not disturb the order, since "<" sorts before letters.
  EXPECT_TRUE(sorted(texts()));
  F::loadTypeList(combo, 1, "<All>");
  EXPECT_EQ(entries().front().first, "<All>");

  auto* view = static_cast<AItemViewItem*>(dir.def(VIEW_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  view->name = "Book Form";
  ASSERT_EQ(view->save(), RC_OK);
  const unsigned long viewNum = view->recNum;
  delete view;
  struct ViewCase {
    int withNew, withNotSet, autoLink;
    const char* first;
  };
  // With both flags set, "<Not Set>" takes the place of "<New View>"; there is still one entry
  // with handle 0.
  for (const ViewCase& c : {ViewCase{1, 0, 0, "<New View>"}, ViewCase{1, 1, 1, "<Not Set>"}}) {
    // The flag is static and the load must leave it as it was, so both values are tried. It is set
    // back to 0 after the loop for the tests that follow.
    AItemViewItem::disableAutoLink = c.autoLink;
    F::loadViewList(combo, c.withNew, c.withNotSet);
    EXPECT_EQ(AItemViewItem::disableAutoLink, c.autoLink);
    EXPECT_EQ(entries(), (Entries{{c.first, 0}, {"Book Form", viewNum}}));
  }
  AItemViewItem::disableAutoLink = 0;

  const unsigned long mailing = report("mailing labels");
  const unsigned long envelopes = report("Big ENVELOPES");
  const unsigned long list = report("Phone List");
  F::loadReportList(combo, 1, 1);
  // Sorting by bytes would put "Phone List" before "mailing labels", because capitals have the
  // lower codes.
  EXPECT_EQ(entries(), (Entries{{"<New Report>", 0}, {"Big ENVELOPES", envelopes}, {"mailing labels", mailing},
                                {"Phone List", list}}));
  EXPECT_EQ(combo->selection(), 0u);
  F::loadLabelReportList(combo, 0);
  // The names are all that tells these reports apart, so the label and envelope lists must choose
  // by name; the capitals in "Big ENVELOPES" must not matter.
  EXPECT_EQ(entries(), (Entries{{"mailing labels", mailing}}));
  // With flag 0 nothing is selected; with 1 the first entry is.
  EXPECT_EQ(combo->selection(), IBaseListControl::notFound);
  F::loadEnvelopeReportList(combo, 1);
  EXPECT_EQ(entries(), (Entries{{"Big ENVELOPES", envelopes}}));
  EXPECT_EQ(combo->selection(), 0u);

  // An index whose stored flag byte has bit 5 set is left out; the walk goes on.
  std::vector<unsigned long> indexes;
  // The hidden index is made between the other two, so a walk that ended at it would lose BYPAGES.
  for (const char* name : {"BYTITLE", "HIDDEN", "BYPAGES"}) {
    AIndexItem* rec = MakeIndexRecord(dir, name, book, {2}, 0);
    if (std::string(name) == "HIDDEN") {
      rec->flags |= 32;
      // The list is read from stored records, so the changed flag has to be saved before the
      // record is deleted.
      ASSERT_EQ(rec->save(), RC_OK);
    }
    indexes.push_back(rec->recNum);
    delete rec;
  }
  F::loadIndexList(combo, 1);
  EXPECT_EQ(entries(), (Entries{{"<No Index>", 0}, {"BYPAGES", indexes[2]}, {"BYTITLE", indexes[0]}}));
}

}  // namespace
