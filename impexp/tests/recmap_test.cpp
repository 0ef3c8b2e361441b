// Record-number and record-type maps: the lookup rules, the rewriting of one
// record and of a database's listed records, type conversion in the slots, and
// saving into another definition's database.
#include <gtest/gtest.h>
#include <memory>
#include "folder.h"
#include "impexp_fixture.h"
#include "klvrecmap.h"
#include "klvstatuswindow.h"
#include "viewitem.h"

namespace {

using namespace impexptest;

// Checks the maps that carry old record numbers and types over to new ones, from the bare tables
// up to whole databases. A map is created with a size, filled by addMapping, used for look-ups or
// conversions, and released at the end. Mappings apply wherever a number is looked up, while a
// database run rewrites just the records in the check list, which addMapping fills when its third
// argument is 1. Later tests convert the types held in record slots and append records to a second
// database file.
TEST(RecMapRules, LookupGrowthAndCheckList) {
  KLVRecMap map;
  map.create(5);
  EXPECT_EQ(map.max, 5u);
  EXPECT_EQ(map.len, 5u);
  EXPECT_EQ(map.skipType, 0u);
  ASSERT_TRUE(map.addMapping(3, 70, 1));
  ASSERT_TRUE(map.addMapping(200, 9, 1));     // grows the table to 201 entries
  ASSERT_TRUE(map.addMapping(4, 80, 0));      // not to be converted
  EXPECT_EQ(map.max, 200u);
  // The check list goes by new numbers, so listing 70 raises len from 5 to 70. The 80 was added
  // with 0 and does not count.
  EXPECT_EQ(map.len, 70u);
  struct { uint32_t in, out; } lookups[] = {
      {0, 0}, {3, 70}, {200, 9}, {4, 80},
      {5, 5},       // entry 0: unchanged, never 0
      {150, 150},   // inside the grown part, zero-filled
      {201, 201},   // beyond the table
  };
  for (const auto& c : lookups) EXPECT_EQ(map.lookup(c.in), c.out) << c.in;
  // The old number 3 is not listed though its target 70 is, and 71 lies past the end of the list
  // and simply counts as not listed.
  struct { uint32_t n; bool listed; } checks[] = {{70, true}, {9, true}, {80, false}, {71, false}, {3, false}};
  for (const auto& c : checks) EXPECT_EQ(map.isInCheckList(c.n), c.listed) << c.n;
  map.release();

  KLVRecTypeMap types;
  types.create(2);
  ASSERT_TRUE(types.addMapping(60, 61));
  EXPECT_EQ(types.max, 60u);
  EXPECT_EQ(types.lookup(60), 61u);
  // An unmapped type keeps its number, both inside the grown table (59) and beyond it (61).
  EXPECT_EQ(types.lookup(59), 59u);
  EXPECT_EQ(types.lookup(0), 0u);
  EXPECT_EQ(types.lookup(61), 61u);
  types.release();
}

class RecMaps : public ScriptRun {
protected:
  void SetUp() override {
    ScriptRun::SetUp();
    // The size is only a start, since addMapping grows the table for higher numbers.
    map.create(100);
  }
  void TearDown() override {
    map.release();
    ScriptRun::TearDown();
  }

  // "Ref": a record number, a sub-record number and a plain number, and an array
  // of "RefLine" sub-records holding a record number each; the type.
  unsigned long defineRef(const char* name = "Ref") {
    // The line type is saved first because the array field of the main type needs its number.
    SetNewDef(g, (std::string(name) + "Line").c_str(), I(0), "", I(0), I(0));
    AddFieldDef(g, I(FIELD_TYPE_RECNUM), I(0), I(0), I(0), "Target");
    unsigned long line = SaveRec(g, "");
    SetNewDef(g, name, I(0), "", I(0), I(0));
    AddFieldDef(g, I(FIELD_TYPE_RECNUM), I(0), I(0), I(0), "Target");
    AddFieldDef(g, I(FIELD_TYPE_SUBRECNUM), I(0), I(0), I(0), "Line");
    AddFieldDef(g, I(FIELD_TYPE_INT), I(0), I(0), I(0), "Count");
    AddFieldDef(g, I(FIELD_TYPE_ARRAY), I(0), I(static_cast<long>(line)), I(0), "Lines");
    return SaveRec(g, "");
  }

  // A Ref whose every number is n, with one line and a link to n.
  unsigned long addRef(unsigned long type, unsigned long n) {
    // Number 0 with a type puts a new empty record in "Cur", which the calls below fill.
    GetRecByNum(g, 0, type, 0);
    const std::string v = std::to_string(n);
    // The three fields get the same number although they differ in kind, so one mapping is enough
    // to show which kinds are followed.
    for (unsigned long f = 1; f <= 3; ++f) SetField(g, f, v.c_str(), "Int", "");
    GetSubRec(g, 4, 0, "");
    SetField(g, 1, v.c_str(), "Int", "SubRec");
    // The line is filed before the record itself is saved, so that the stored record carries it.
    SaveRecToOutputDb(g, 0, "SubRec");
    AddLink(g, n, 1);
    return SaveRec(g, "");
  }

  // Reads the field as an integer without a check, so f must be one of the integer-like fields,
  // not the array.
  static long Int(KLVRec* rec, unsigned long f) { return static_cast<KLVInt*>(rec->fieldData(f))->value; }
  static long LineTarget(KLVRec* rec) {
    auto* lines = static_cast<KLVRecArray*>(rec->fieldData(4));
    // Lists count from 1. A missing line gives -1, which equals no record number, so the
    // comparison in the test fails instead of reading past the list.
    return lines->numItems ? Int(lines->item(1), 1) : -1;
  }
  static long LinkTarget(KLVRec* rec) {
    // The link list belongs to KLVItem, so the record passed has to be an item and not a
    // sub-record.
    auto* item = static_cast<KLVItem*>(rec);
    return item->linkList.numItems ? Int(item->linkList.item(1), LINK_RECNUM_FIELD) : -1;
  }

  KLVRecMap map;
};

TEST_F(RecMaps, ARecordFollowsItsReferencesButNotSubRecNumbersOrPlainNumbers) {
  definePerson();
  const unsigned long type = defineRef();
  const unsigned long a = addPerson("Ames", "A"), b = addPerson("Bell", "B");
  const unsigned long ref = addRef(type, a);
  std::unique_ptr<KLVItem> rec(load(ref));
  ASSERT_TRUE(rec);
  // Just a is mapped. After the first run the followed places hold b, which has no mapping, so a
  // second run finds nothing to change.
  map.addMapping(static_cast<uint32_t>(a), static_cast<uint32_t>(b), 1);
  EXPECT_EQ(map.convertRecNums(rec.get()), 1);
  EXPECT_EQ(Int(rec.get(), 1), static_cast<long>(b));
  EXPECT_EQ(Int(rec.get(), 2), static_cast<long>(a));   // SUBRECNUM
  EXPECT_EQ(Int(rec.get(), 3), static_cast<long>(a));   // INT
  EXPECT_EQ(LineTarget(rec.get()), static_cast<long>(b));
  EXPECT_EQ(LinkTarget(rec.get()), static_cast<long>(b));
  // Nothing left to map: no change reported.
  EXPECT_EQ(map.convertRecNums(rec.get()), 0);
}

TEST_F(RecMaps, FunctionOptionsFollowOnlyForTheFunctionsThatOpenAnItem) {
  SetAutoLinkAndScaling("OFF");
  struct Case { int functionId, itemNum; bool mapped; } cases[] = {
      {1, 60, true}, {2, 60, true}, {3, 60, true}, {0, 60, false}, {4, 60, false}, {1, 0, false}};
  for (const Case& c : cases) {
    SetNewView(g, "Buttons", I(100), I(100), I(0), "", I(0));
    AddControlDef(g, I(10), "Go", I(1), I(1), I(10), I(10), I(0), "", I(0), I(0), I(0), I(0), I(0), I(0), I(0), I(0),
                  "", "", I(0));
    // The type 61 and view 62 are present in every case, so it shows that they follow or stay
    // together with the item number. With function 1 and item 0, neither of them is mapped.
    SetControlFunctionOptions(g, c.functionId, 61, 0, c.itemNum, 62, 0, 0, 0);
    const unsigned long view = SaveRec(g, "");
    std::unique_ptr<KLVItem> rec(load(view));
    ASSERT_TRUE(rec);
    // Each case has its own map, so nothing carries over from the case before.
    KLVRecMap m;
    m.create(10);
    m.addMapping(60, 160, 1);
    m.addMapping(61, 161, 1);
    m.addMapping(62, 162, 1);
    EXPECT_EQ(m.convertRecNums(rec.get()), c.mapped ? 1 : 0) << c.functionId << " " << c.itemNum;
    auto* control = static_cast<AControlDefSubItem*>(static_cast<AItemViewItem*>(rec.get())->controls.item(1));
    const KLVFunctionOptions& o = control->functionOptions;
    EXPECT_EQ(o.itemType.value, c.mapped ? 161 : 61);
    EXPECT_EQ(o.itemNum.value, c.mapped ? 160 : c.itemNum);
    EXPECT_EQ(o.viewNum.value, c.mapped ? 162 : 62);
    m.release();
  }
  SetAutoLinkAndScaling("ON");
}

TEST_F(RecMaps, ADatabaseRunConvertsListedRecordsAndTheirTypesAndSkipsTheSkipType) {
  definePerson();
  const unsigned long oldType = defineRef("Ref"), newType = defineRef("Ref2"), skipType = defineRef("Ref3");
  const unsigned long a = addPerson("Ames", "A"), b = addPerson("Bell", "B");
  const unsigned long listed = addRef(oldType, a), unlisted = addRef(oldType, a), skipped = addRef(skipType, a);
  // These two mappings apply to look-ups but put nothing in the check list.
  map.addMapping(static_cast<uint32_t>(a), static_cast<uint32_t>(b), 0);
  map.addMapping(static_cast<uint32_t>(oldType), static_cast<uint32_t>(newType), 0);
  // A number mapped to itself stays the same; the point is the 1, which puts the record in the
  // check list.
  map.addMapping(static_cast<uint32_t>(listed), static_cast<uint32_t>(listed), 1);
  map.addMapping(static_cast<uint32_t>(skipped), static_cast<uint32_t>(skipped), 1);
  map.skipType = static_cast<uint32_t>(skipType);
  // Before loading: the record is read as the new type.
  EXPECT_EQ(map.convertRecNums(dir->general, 0, 1), 0);
  auto* vdb = dynamic_cast<KLVVDb*>(dir->db);
  unsigned long t = 0;
  // The type is read from the slot, so the check does not depend on the record being loadable as
  // either type.
  vdb->getTypeWithoutLoading(listed, t);
  EXPECT_EQ(t, newType);
  vdb->getTypeWithoutLoading(unlisted, t);
  EXPECT_EQ(t, oldType);
  std::unique_ptr<KLVItem> rec(load(listed));
  EXPECT_EQ(Int(rec.get(), 1), static_cast<long>(b));
  rec.reset(load(unlisted));
  EXPECT_EQ(Int(rec.get(), 1), static_cast<long>(a));
  // This record was in the check list as well, but its type is the skip type, so its reference
  // still points to a.
  rec.reset(load(skipped));
  EXPECT_EQ(Int(rec.get(), 1), static_cast<long>(a));
  // Any message at all fails the test and shows its text.
  for (const auto& m : messages()) ADD_FAILURE() << m;
}

TEST_F(RecMaps, AListedRecordThatCannotBeReadIsReportedOnceAndPassedOver) {
  definePerson();
  const unsigned long type = defineRef();
  const unsigned long a = addPerson("Ames", "A"), b = addPerson("Bell", "B");
  const unsigned long ref = addRef(type, a);
  // Five past the last record, so the listed number has no record behind it.
  const uint32_t missing = static_cast<uint32_t>(NumRecs(g, "") + 5);
  map.addMapping(static_cast<uint32_t>(a), static_cast<uint32_t>(b), 0);
  map.addMapping(missing, missing, 1);
  map.addMapping(static_cast<uint32_t>(ref), static_cast<uint32_t>(ref), 1);
  // The run returns 0 in spite of the unreadable record, so the message is the only sign of it.
  EXPECT_EQ(map.convertRecNums(dir->general, 1, 0), 0);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Record #" + std::to_string(missing)), std::string::npos);
  std::unique_ptr<KLVItem> rec(load(ref));
  EXPECT_EQ(Int(rec.get(), 1), static_cast<long>(b));
}

TEST_F(RecMaps, TypesAreConvertedInEverySlotWithTheRecordNumberInTheStatusWindow) {
  // A file left by an earlier run would shift the numbers; the test counts on records 1 to 7.
  std::filesystem::remove("other.db");
  KLVItemDef* other = ConstructFolderItemDef(dir->module, 0, nullptr, "", "other.db");
  ASSERT_NE(other, nullptr);
  for (int i = 0; i < 7; ++i) {
    std::unique_ptr<KLVItem> reserved(dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(reserved);
    ASSERT_NE(SaveRecToDb(other, reserved.get(), 1), 0u);
  }
  {
    std::unique_ptr<KLVItem> third(other->getItem(3UL, nullptr, 0, 0));
    ASSERT_TRUE(third);
    // Deleting keeps the slot and its number, so the type conversion has to cover it too. The
    // block frees the loaded copy before the conversion starts.
    ASSERT_EQ(third->deleteAndSave(), RC_OK);
  }
  KLVRecTypeMap types;
  types.create(10);
  types.addMapping(RESERVED_ITEM_TYPE, 9);
  KLVStatusWindow status(nullptr, "");
  EXPECT_EQ(types.convertRecTypes(other, &status), 0);
  // The text left in the window names the last record handled, here the seventh of seven.
  EXPECT_EQ(status.textControl->text().std(), "Please wait while converting rec types...   Rec# 7");
  auto* vdb = dynamic_cast<KLVVDb*>(other->db);
  for (unsigned long n = 1; n <= 7; ++n) {
    unsigned long t = 0;
    vdb->getTypeWithoutLoading(n, t);
    EXPECT_EQ(t, 9u) << n;   // the deleted record too
  }
  types.release();
  DeleteFolderItemDef(other);
}

// Refuses every save of the record it is hooked to.
class Refuse : public KLVSaveHook {
public:
  // A nonzero result from beforeSave stops the save before anything is written.
  int beforeSave(KLVRec*, int) override { return -10006; }
  int afterSave(KLVRec*, KLVRec*, int) override { return 0; }
};

TEST_F(RecMaps, SaveRecToDbAppendsToTheOtherDatabaseAndARefusedSaveGivesNoNumber) {
  definePerson();
  const unsigned long a = addPerson("Ames", "A");
  std::filesystem::remove("other.db");
  KLVItemDef* other = ConstructFolderItemDef(dir->module, 0, nullptr, "", "other.db");
  std::unique_ptr<KLVItem> rec(load(a));
  KLVDb* ownDb = rec->db;
  // The same record is saved twice and gets a new number each time, counted in the other database
  // and not taken from its own.
  EXPECT_EQ(SaveRecToDb(other, rec.get(), 1), 1u);
  EXPECT_EQ(SaveRecToDb(other, rec.get(), 1), 2u);
  // The save must leave no trace of the other database: the record keeps its number, and both it
  // and its definition point to their own database again.
  EXPECT_EQ(rec->recNum, a);
  EXPECT_EQ(rec->db, ownDb);
  EXPECT_EQ(static_cast<KLVItemDef*>(rec->recDef)->db, ownDb);
  // Hooked on only now, after two saves went through, so the count of 2 below shows that the
  // refused one added nothing.
  rec->saveHooks = new Refuse;
  EXPECT_EQ(SaveRecToDb(other, rec.get(), 1), 0u);
  EXPECT_EQ(other->numRecs(), 2u);
  DeleteFolderItemDef(other);
}

}  // namespace
