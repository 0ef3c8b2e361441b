// The names of the system's numbers as the script loaders read them (walking
// each table from its first number to the first unnamed one), their display
// texts, and the names of definition records and types.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "controls.h"
#include "datadir_fixture.h"
#include "function.h"
#include "klvspecialfields.h"
#include "testing.h"

namespace {

using namespace itemstest;
using NameOf = std::function<KLVString(unsigned long, int)>;

// What is expected of one table of names. nameOf takes a number and a flag, 1 for the identifier
// and 0 for the display text.
struct Table {
  const char* name;
  NameOf nameOf;
  // More than one start is needed where the numbers have a gap. The special field ids, for
  // example, go on at 100 after the run from 1 has ended.
  std::vector<unsigned long> runStarts;   // where the loaders start walking
  size_t count;                           // names over all runs
  const char* first;
  const char* last;
};

// Each count covers all runs of its table. For the field types, 15 names are 13 from 0 to 12 and
// the two at 2147483646 and 2147483647. Adding a name to a table therefore means raising its count
// here, and changing the last name if it goes at the end.
std::vector<Table> Tables() {
  using F = KLVFunctionOptions;
  return {
      {"function ids", F::getFunctionIdName, {1}, 83, "viewItemFunction", "showEventDetailsFunction"},
      {"special field ids", F::getSpecialFieldIdName, {1, 100}, 34, "iconTextFieldId", "addressOptionsFieldId"},
      {"special control ids", F::getSpecialControlIdName, {1}, 56, "linkListControlId", "personControlId"},
      {"control types", F::getControlTypeName, {1}, 26, "CONTROL_TYPE_CUSTOM", "CONTROL_TYPE_SECTIONBOX"},
      {"field types", F::getFieldTypeName, {0, 2147483646}, 15, "FIELD_TYPE_HEADER", "FIELD_TYPE_UINT8"},
      {"commands", [](unsigned long n, int s) { return F::getCommandName(static_cast<int>(n), s); }, {1}, 7,
       "firstItem", "lastOrNewItem"},
      {"search commands", [](unsigned long n, int s) { return F::searchCommandAsString(static_cast<int>(n), s); },
       {1}, 7, "Equal", "Contains"},
      {"icon numbers", F::getIconNumName, {1}, 21, "ContactsIconNum", "PhoneMsgIconNum"},
      {"required items", F::getRequiredItemName, {0}, 57, "anyType", "reserved56"},
  };
}

// Identifier to number, walked as the script loaders walk.
std::map<std::string, unsigned long> Walk(const Table& t, std::vector<std::string>* inOrder = nullptr) {
  // Keeps one number for each identifier. If a name turns up twice, emplace leaves the first
  // number in place and the expectation below reports the second.
  std::map<std::string, unsigned long> byName;
  for (unsigned long n : t.runStarts) {
    for (;; ++n) {
      std::string name = t.nameOf(n, 1).std();
      // An unnamed number is answered with its own digits, and that ends a run. For the function
      // ids, 84 gives "84", so the walk stops after 83 names. A gap within a table would hide the
      // names behind it, which is what the further run starts are for.
      if (name == std::to_string(n)) break;
      EXPECT_TRUE(byName.emplace(name, n).second) << t.name << ": " << name << " names two numbers";
      if (inOrder) inOrder->push_back(name);
    }
  }
  return byName;
}

// The map gives the number of distinct names, while the ordered list gives the ends of the walk.
// The check for an empty list has to stop the test, since front and back of an empty vector are
// undefined.
TEST(FunctionNames, EveryTableWalksToItsFirstUnnamedNumber) {
  for (const Table& t : Tables()) {
    SCOPED_TRACE(t.name);
    std::vector<std::string> inOrder;
    auto byName = Walk(t, &inOrder);
    EXPECT_EQ(byName.size(), t.count);
    ASSERT_FALSE(inOrder.empty());
    EXPECT_EQ(inOrder.front(), t.first);
    EXPECT_EQ(inOrder.back(), t.last);
  }
}

// Identifiers back to their numbers, and the numbers the code's own constants give.
TEST(FunctionNames, IdentifiersNameTheRightNumbers) {
  // Walks every table once and keeps the results by table name, so the cases below are plain
  // lookups.
  std::map<std::string, std::map<std::string, unsigned long>> all;
  for (const Table& t : Tables()) all[t.name] = Walk(t);
  struct Case {
    const char* table;
    const char* name;
    unsigned long number;
  };
  // Where the code has a constant for a number, the case uses it, so that name and constant cannot
  // drift apart unnoticed. The others give the number itself, which catches a name inserted or
  // dropped further up in its table.
  const std::vector<Case> cases = {
      {"function ids", "fileLauncherFunction", 18},
      {"function ids", "makeDataStringForIndividualFunction", 20},
      {"function ids", "setAdvancedSearchFunction", 32},
      {"function ids", "makeDataStringUsingFields51234Function", 52},
      {"function ids", "stopShowingRemindersFunction", 81},
      {"function ids", "makeDataStringUsingEventDetailsOnlyFunction", 82},
      {"special field ids", "zipCodeFieldId", zipCodeFieldId},
      {"special field ids", "businessNameFieldId", businessNameFieldId},
      {"special field ids", "personFieldId", personFieldId},
      {"special control ids", "typeListControlId", typeListControlId},
      {"special control ids", "showOnCalendarControlId", showOnCalendarControlId},
      {"special control ids", "firstAcrossControlId", 20},
      {"special control ids", "businessAddressListControlId", 47},
      {"control types", "CONTROL_TYPE_PRINTERCOMBOBOX", CONTROL_TYPE_PRINTERCOMBOBOX},
      {"control types", "CONTROL_TYPE_SECTIONBOX", CONTROL_TYPE_SECTIONBOX},
      {"control types", "CONTROL_TYPE_ENTRY_FIELD", CONTROL_TYPE_ENTRY_FIELD},
      {"field types", "FIELD_TYPE_CUSTOM", FIELD_TYPE_CUSTOM},
      {"field types", "FIELD_TYPE_SUBRECNUM", FIELD_TYPE_SUBRECNUM},
      {"field types", "FIELD_TYPE_UINT16", FIELD_TYPE_UINT16},
      {"commands", "firstOrNewItem", firstOrNewItem},
      {"commands", "prevItem", prevItem},
      {"search commands", "GreaterOrEqual", 4},
      {"icon numbers", "ImpExpIconNum", 18},
      {"required items", "itemDefType", ITEMDEF_ITEM_TYPE},
      {"required items", "itemViewType", VIEW_ITEM_TYPE},
      {"required items", "folderType", FOLDER_ITEM_TYPE},
      {"required items", "reportType", REPORT_ITEM_TYPE},
      {"required items", "indexType", INDEX_ITEM_TYPE},
      {"required items", "linkType", LINK_ITEM_TYPE},
      {"required items", "userType", USER_ITEM_TYPE},
      {"required items", "moduleType", MODULE_ITEM_TYPE},
      {"required items", "showLinksView", 18},
      {"required items", "mainFolderNum", 33},
      {"required items", "startupFolderNum", 49},
      {"required items", "jumpListFolderNum", 50},
  };
  for (const Case& c : cases) {
    // The index operator would create an empty map for a misspelt table name. The lookup then
    // finds nothing and the assertion reports the table and the name.
    auto& byName = all[c.table];
    auto found = byName.find(c.name);
    ASSERT_NE(found, byName.end()) << c.table << ": " << c.name;
    EXPECT_EQ(found->second, c.number) << c.table << ": " << c.name;
  }
}

// (Search comparisons, special field ids and field and control types have
// more cases among the view tests.)
TEST(FunctionNames, DisplayTextsAndUnnamedNumbers) {
  using F = KLVFunctionOptions;
  // The calls are made while the list is being built, so got already holds the result and the loop
  // only compares.
  struct Case {
    KLVString got;
    const char* want;
  };
  // The cases sit at the edges: just past a table's end (84, 22, 57), before its start (0, -1) and
  // in the gap at 99. Unnamed numbers are answered differently for display: a control type gives
  // "<Unknown>", a search command "<unknown>", and a command its digits, as 9 gives "9".
  const std::vector<Case> cases = {
      {F::getFunctionIdName(84, 1), "84"},
      {F::getFunctionIdName(0, 1), "0"},
      {F::getSpecialFieldIdName(99, 1), "99"},
      {F::getSpecialControlIdName(0, 1), "0"},
      {F::getIconNumName(22, 1), "22"},
      {F::getRequiredItemName(57, 1), "57"},
      {F::getControlTypeName(4, 0), "Multi Line Edit"},
      {F::getControlTypeName(15, 0), "Defineable ComboBox"},
      {F::getControlTypeName(27, 0), "<Unknown>"},
      {F::getFieldTypeName(2147483647, 0), "UInt8"},
      {F::getFieldTypeName(2147483645, 1), "2147483645"},
      {F::getCommandName(2, 0), "Prev"},
      {F::getCommandName(6, 0), "First Or New"},
      {F::getCommandName(9, 0), "9"},
      {F::getCommandName(0, 1), "0"},
      {F::getCommandName(-1, 0), "-1"},
      {F::searchCommandAsString(4, 0), "greater than or equal to"},
      {F::searchCommandAsString(-3, 0), "<unknown>"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_STREQ(cases[i].got.c_str(), cases[i].want) << "case " << i;
}

// Only identifiers exist for these tables; asking for a display text is a
// program error that ends the program.
TEST(FunctionNamesDeathTest, DisplayTextOfAnIdentifierOnlyTable) {
  using F = KLVFunctionOptions;
  const std::vector<std::pair<const char*, NameOf>> tables = {
      {"function ids", F::getFunctionIdName},       {"special field ids", F::getSpecialFieldIdName},
      {"special control ids", F::getSpecialControlIdName}, {"icon numbers", F::getIconNumName},
      {"required items", F::getRequiredItemName},
  };
  // Each call runs in a child process, so its exit does not end the test program. The number 1 has
  // an identifier in all five tables, so it is the request for a display text that ends the child.
  for (auto& [name, nameOf] : tables)
    EXPECT_EXIT(nameOf(1, 0), ::testing::ExitedWithCode(1), "") << name;
}

// Fixture for records that have names. The test holds the records it makes or reads in owned, and
// the names are then asked for both by pointer and by number.
class RecordNames : public ::testing::Test {
protected:
  void SetUp() override { ITesting::clearShownMessages(); }
  // The records are deleted here and not left to the members' destructors, because TearDown runs
  // while dir, and with it their definitions, still exists.
  void TearDown() override {
    for (KLVRec* rec : owned) delete rec;
  }
  // T must be the class that the type's definition creates, since the static_cast checks nothing.
  // The name is set before saving so that a later lookup by number finds it in the stored record,
  // and the object stays valid until TearDown.
  template <class T>
  T* make(unsigned long type, const char* name) {
    auto* rec = static_cast<T*>(dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
    rec->name = name;
    EXPECT_EQ(rec->save(), RC_OK);
    owned.push_back(rec);
    return rec;
  }

  DataDir dir;
  std::vector<KLVRec*> owned;
};

// Each record by itself and read back by its number.
TEST_F(RecordNames, DefinitionRecordsByTheirNames) {
  // This record is read and not made: it stands for a kind that has no name of its own and is
  // therefore shown by its number in both forms.
  KLVRec* reserved = dir.def(RESERVED_ITEM_TYPE)->getItem(3, nullptr, 0, 0);
  ASSERT_NE(reserved, nullptr);
  owned.push_back(reserved);
  struct Case {
    KLVRec* rec;
    const char* symbolic;
    const char* display;
  };
  // The identifier is the name without its blanks, its first letter in lower case, with an ending
  // for the kind of record: "Main Form" becomes mainForm and then mainFormView. The digit in "2nd"
  // has no lower case and stays. Views and reports share one class, so the ending follows the
  // record type, not the class.
  const std::vector<Case> cases = {
      {make<AItemDefItem>(ITEMDEF_ITEM_TYPE, "Phone Message"), "phoneMessageType", "Phone Message Definition"},
      {make<AItemDefItem>(ITEMDEF_ITEM_TYPE, "To Do"), "toDoType", "To Do Definition"},
      // Only blanks go; other punctuation and the case of the rest stay.
      {make<AItemDefItem>(ITEMDEF_ITEM_TYPE, "Mr. Big's CDs"), "mr.Big'sCDsType", "Mr. Big's CDs Definition"},
      {make<AItemViewItem>(VIEW_ITEM_TYPE, "Main Form"), "mainFormView", "Main Form View"},
      {make<AItemViewItem>(REPORT_ITEM_TYPE, "Big Labels"), "bigLabelsReport", "Big Labels Report"},
      {make<AIndexItem>(INDEX_ITEM_TYPE, "Rec Titl"), "recTitlIndexNum", "Rec Titl Index"},
      {make<AIndexItem>(INDEX_ITEM_TYPE, "2nd"), "2ndIndexNum", "2nd Index"},
      {reserved, "3", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbolic);
    EXPECT_STREQ(KLVFunctionOptions::getRecName(c.rec, 1).c_str(), c.symbolic);
    EXPECT_STREQ(KLVFunctionOptions::getRecName(c.rec, 0).c_str(), c.display);
    // The same answers are expected from the number alone, where the record has to be fetched from
    // the database first.
    EXPECT_STREQ(KLVFunctionOptions::getRecName(c.rec->recNum, 1).c_str(), c.symbolic);
    EXPECT_STREQ(KLVFunctionOptions::getRecName(c.rec->recNum, 0).c_str(), c.display);
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A missing record gives a number as identifier and "<Error>" for display. The number 0 is not
// treated as missing: its display text is "0", while 99999, which does not exist, gives "<Error>".
TEST_F(RecordNames, NoRecord) {
  // The cast selects the overload that takes a record. For the same reason the calls below write
  // 0ul, because a plain 0 could also be read as a null pointer.
  EXPECT_STREQ(KLVFunctionOptions::getRecName(static_cast<KLVRec*>(nullptr), 1).c_str(), "0");
  EXPECT_STREQ(KLVFunctionOptions::getRecName(static_cast<KLVRec*>(nullptr), 0).c_str(), "<Error>");
  EXPECT_STREQ(KLVFunctionOptions::getRecName(0ul, 0).c_str(), "0");
  EXPECT_STREQ(KLVFunctionOptions::getRecName(99999ul, 1).c_str(), "99999");
  EXPECT_STREQ(KLVFunctionOptions::getRecName(99999ul, 0).c_str(), "<Error>");
}

TEST_F(RecordNames, TypeAndFieldNames) {
  const unsigned long phone = DefineType(dir, "Phone Message", {{FIELD_TYPE_STRING, "Caller"}});
  const std::string general = dir.def(GENERAL_ITEM_TYPE)->typeName.std();
  // The general type's name is taken from its definition and not written out, and the expected
  // identifier is derived from it by the same steps: blanks removed, first letter lowered, "Type"
  // added in the case below.
  std::string generalId = general;
  std::erase(generalId, ' ');
  generalId[0] = static_cast<char>(std::tolower(generalId[0]));
  struct Case {
    unsigned long type;
    int symbolic, allowZero;
    std::string want;
  };
  // The general type is answered with "0" in both forms unless allowZero is set; only then does
  // its real name appear. Other types give their name whatever allowZero is, as the phone type
  // shows with 0.
  const std::vector<Case> cases = {
      {phone, 1, 0, "phoneMessageType"},   {phone, 0, 0, "Phone Message"},
      {GENERAL_ITEM_TYPE, 1, 0, "0"},      {GENERAL_ITEM_TYPE, 0, 0, "0"},
      {GENERAL_ITEM_TYPE, 0, 1, general},  {GENERAL_ITEM_TYPE, 1, 1, generalId + "Type"},
      {LINK_ITEM_TYPE, 0, 0, dir.anyDef(LINK_ITEM_TYPE)->typeName.std()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KLVFunctionOptions::getTypeName(c.type, c.symbolic, c.allowZero).std(), c.want) << c.type;
  // Checked before the undefined type is asked for, so it covers only the lookups that succeed.
  EXPECT_TRUE(ITesting::shownMessages().empty());

  // A type without definition: its number, or "<Error>" for the user.
  EXPECT_STREQ(KLVFunctionOptions::getTypeName(9999, 1, 0).c_str(), "9999");
  EXPECT_STREQ(KLVFunctionOptions::getTypeName(9999, 0, 0).c_str(), "<Error>");

  // Fields count from 1, so this is the one field the type was defined with. The record number is
  // no defined field but still has a fixed text of its own, in angle brackets.
  EXPECT_STREQ(KLVFunctionOptions::fieldNameGivenRecType(phone, 1).c_str(), "Caller");
  EXPECT_STREQ(KLVFunctionOptions::fieldNameGivenRecType(phone, RECNUM_FIELDNUM).c_str(), "<Record Number>");
}

}  // namespace
