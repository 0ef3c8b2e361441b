// The built-in second item databases: saves go to the output database that
// SetOutputDb opened, reads of type 0 come from SetInputDb's, and a refused
// output database refuses the saves instead of sending them to the item database.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include "folder.h"
#include "impexp_fixture.h"
#include "klvrecmap.h"

namespace {

using namespace impexptest;

class BuiltInSecondDb : public ScriptRun {};

TEST_F(BuiltInSecondDb, SavesGoToTheOutputDatabaseAndReadsComeFromTheInputOne) {
  definePerson();
  const unsigned long ownCount = dir->db->numRecs();
  ASSERT_EQ(SetOutputDb("people", 0), 0);
  addPerson("Ames", "Ann");
  EXPECT_EQ(addPerson("Bell", "Bo"), 2u);
  EXPECT_EQ(NumRecs("Out"), 2u);
  EXPECT_EQ(dir->db->numRecs(), ownCount);
  ASSERT_EQ(SetOutputDb("", 0), 0);

  ASSERT_EQ(SetInputDb("people.db", 0), 0);
  EXPECT_EQ(NumRecs("In"), 2u);
  ASSERT_EQ(GetRec("2", 0, 0), 2u);
  EXPECT_EQ(globals->curRec->getField(LAST_NAME, 0, 0), "Bell");
  // Saved with no output database named: into the item database.
  EXPECT_EQ(SaveRec("0"), ownCount + 1);
  EXPECT_EQ(NumRecs("In"), 2u);
  ASSERT_EQ(SetInputDb("", 0), 0);
  std::unique_ptr<KLVItem> copy(load(ownCount + 1));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getField(LAST_NAME, 0, 0), "Bell");
  EXPECT_TRUE(messages().empty());
}

TEST_F(BuiltInSecondDb, ARefusedOutputDatabaseRefusesEverySaveUntilAnotherOpens) {
  definePerson();
  const unsigned long ownCount = dir->db->numRecs();
  EXPECT_EQ(SetOutputDb("item", 0), RC_FAILED);
  EXPECT_EQ(addPerson("Ames", "Ann"), 0u);
  EXPECT_EQ(FindOrAddRecGivenField("Cole", person, LAST_NAME), 0u);
  EXPECT_EQ(NumRecs("Out"), 0u);
  EXPECT_EQ(dir->db->numRecs(), ownCount);
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("is the program's own item database"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("was not saved"), std::string::npos) << shown[1];
  // Naming the item database again ends the refusal.
  ASSERT_EQ(SetOutputDb("", 0), 0);
  EXPECT_EQ(addPerson("Ames", "Ann"), ownCount + 1);
}

}  // namespace
