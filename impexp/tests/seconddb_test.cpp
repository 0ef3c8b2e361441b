// The built-in second item databases: saves go to the output database that
// SetOutputDb opened, reads of type 0 come from SetInputDb's, and a refused
// output database refuses the saves instead of sending them to the item database.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <vector>
#include "folder.h"
#include "impexp_fixture.h"
#include "klvrecmap.h"

namespace {

using namespace impexptest;

class BuiltInSecondDb : public ScriptRun {};

// What a save's hooks saw of the tables: the table the record's type's
// definition names, before and after the write, and the stored copy's table.
struct TablesSeen {
  std::vector<KLVDb*> definitionTables;
  KLVDb* storedCopyTable = nullptr;
};

class WatchTables : public KLVSaveHook {
public:
  explicit WatchTables(TablesSeen& seen) : seen_(seen) {}
  int beforeSave(KLVRec* rec, int) override {
    seen_.definitionTables.push_back(definitionTable(rec));
    return RC_OK;
  }
  int afterSave(KLVRec* rec, KLVRec* previous, int) override {
    seen_.definitionTables.push_back(definitionTable(rec));
    auto* stored = dynamic_cast<KLVDbRec*>(previous);
    seen_.storedCopyTable = stored ? stored->db : nullptr;
    return RC_OK;
  }

private:
  static KLVDb* definitionTable(KLVRec* rec) {
    auto* proto = rec->recDef ? dynamic_cast<KLVDbRec*>(rec->recDef->prototypeRec) : nullptr;
    return proto ? proto->db : nullptr;
  }
  TablesSeen& seen_;
};

TEST_F(BuiltInSecondDb, SavesGoToTheOutputDatabaseAndReadsComeFromTheInputOne) {
  definePerson();
  const unsigned long ownCount = dir->db->numRecs();
  ASSERT_EQ(SetOutputDb(g, "people", 0), 0);
  addPerson("Ames", "Ann");
  EXPECT_EQ(addPerson("Bell", "Bo"), 2u);
  EXPECT_EQ(NumRecs(g, "Out"), 2u);
  EXPECT_EQ(dir->db->numRecs(), ownCount);
  ASSERT_EQ(SetOutputDb(g, "", 0), 0);

  ASSERT_EQ(SetInputDb(g, "people.db", 0), 0);
  EXPECT_EQ(NumRecs(g, "In"), 2u);
  ASSERT_EQ(GetRec(g, g->status, "2", 0, 0), 2u);
  EXPECT_EQ(globals->curRec->getField(LAST_NAME, 0, 0), "Bell");
  // Saved with no output database named: into the item database.
  EXPECT_EQ(SaveRec(g, "0"), ownCount + 1);
  EXPECT_EQ(NumRecs(g, "In"), 2u);
  ASSERT_EQ(SetInputDb(g, "", 0), 0);
  std::unique_ptr<KLVItem> copy(load(ownCount + 1));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getField(LAST_NAME, 0, 0), "Bell");
  EXPECT_TRUE(messages().empty());
}

// The definitions are shared with every other user of the type: a save into
// the output database leaves them on the item database, and what the save
// reaches besides the record (the copy it replaces, the linked record that
// mirrors a link) is the output database's too.
TEST_F(BuiltInSecondDb, ASaveIntoTheOutputDatabaseLeavesTheDefinitionsOnTheItemDatabase) {
  definePerson();
  const unsigned long ownCount = dir->db->numRecs();
  ASSERT_GE(ownCount, 1u);
  ASSERT_EQ(SetOutputDb(g, "linked", 0), 0);
  ASSERT_EQ(addPerson("Ames", "Ann"), 1u);
  KLVDb* output = globals->outputItemDef->db;
  ASSERT_NE(output, dir->db);

  GetRecByNum(g, 0, person, 0);
  SetField(g, LAST_NAME, "Bell", "", "");
  ASSERT_EQ(AddLink(g, 1, 0), RC_OK);
  TablesSeen seen;
  auto* hook = new WatchTables(seen);   // the record owns its hooks
  hook->next = globals->curRec->saveHooks;
  globals->curRec->saveHooks = hook;
  ASSERT_EQ(SaveRec(g, ""), 2u);
  SetField(g, FIRST_NAME, "Bo", "", "");
  ASSERT_EQ(SaveRec(g, ""), 2u);

  ASSERT_EQ(seen.definitionTables.size(), 4u);
  for (KLVDb* table : seen.definitionTables) EXPECT_EQ(table, dir->db);
  EXPECT_EQ(seen.storedCopyTable, output);
  EXPECT_EQ(NumRecs(g, "Out"), 2u);
  EXPECT_EQ(dir->db->numRecs(), ownCount);
  std::unique_ptr<KLVItem> stored(LoadRecFromDb(globals->outputItemDef, 2));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->getField(FIRST_NAME, 0, 0), "Bo");
  // The mirror of the link is in the output database's record 1, not in the
  // item database's.
  std::unique_ptr<KLVItem> linked(LoadRecFromDb(globals->outputItemDef, 1));
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->getField(LAST_NAME, 0, 0), "Ames");
  EXPECT_NE(linked->linkList.findLink(2), nullptr);
  std::unique_ptr<KLVItem> own(load(1));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->linkList.findLink(2), nullptr);
  ASSERT_EQ(SetOutputDb(g, "", 0), 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(BuiltInSecondDb, ARefusedOutputDatabaseRefusesEverySaveUntilAnotherOpens) {
  definePerson();
  const unsigned long ownCount = dir->db->numRecs();
  EXPECT_EQ(SetOutputDb(g, "item", 0), RC_FAILED);
  EXPECT_EQ(addPerson("Ames", "Ann"), 0u);
  EXPECT_EQ(FindOrAddRecGivenField(g, "Cole", person, LAST_NAME), 0u);
  EXPECT_EQ(NumRecs(g, "Out"), 0u);
  EXPECT_EQ(dir->db->numRecs(), ownCount);
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("is the program's own item database"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("was not saved"), std::string::npos) << shown[1];
  // Naming the item database again ends the refusal.
  ASSERT_EQ(SetOutputDb(g, "", 0), 0);
  EXPECT_EQ(addPerson("Ames", "Ann"), ownCount + 1);
}

}  // namespace
