// A second item database in a command file: records copied into a new output
// database leave the item database byte for byte as it was, "In" reads and
// converts the input database, and a database that is missing, damaged or the
// item database itself is refused without touching either.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include "folder.h"
#include "klvrecmap.h"
#include "rexx_fixture.h"

namespace {

using namespace rexxtest;
namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every file of the directory but the command file, with its bytes.
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(fs::current_path()))
    if (e.is_regular_file() && e.path().filename() != "test.cmd") files[e.path().filename().string()] = Bytes(e.path());
  return files;
}

// The files of snapshot `after` named like `prefix.*` removed.
std::map<std::string, std::string> Without(std::map<std::string, std::string> files, const std::string& prefix) {
  std::erase_if(files, [&](const auto& f) { return f.first.rfind(prefix + ".", 0) == 0; });
  return files;
}

class SecondDb : public RexxRunTest {
protected:
  void SetUp() override {
    RexxRunTest::SetUp();
    definePerson();
    RexxGlobals globals(nullptr, nullptr);
    RexxGlobals* g = &globals;
    SetNewDef(g, "Place", I(0), "", I(0), I(0));
    AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Town");
    place = ::SaveRec(g, "");
    for (int i = 0; i < 25; ++i) {
      GetRecByNum(g, 0, person, 0);
      SetField(g, LAST_NAME, KLVString("Person ") + IString(i), "", "");
      ::SaveRec(g, "");
      GetRecByNum(g, 0, place, 0);
      SetField(g, 1, KLVString("Town ") + IString(i), "", "");
      ::SaveRec(g, "");
    }
    ASSERT_NE(place, 0u);
  }

  // The script's DisplayMessage texts, the other boxes apart.
  static std::vector<std::string> shown() { return messages(); }

  static bool Has(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  // The copy script: every Person and Place of the input into the output.
  std::string copyScript(const std::string& output) {
    return "call SetOutputDb '" + output + "'\n"
           "copied = 0\n"
           "do n = 1 to NumRecs()\n"
           "  if GetRec(n) = 0 then iterate\n"
           "  t = GetRecType()\n"
           "  if t = " + std::to_string(person) + " | t = " + std::to_string(place) + " then do\n"
           "    if SaveRec(0) <> 0 then copied = copied + 1\n"
           "  end\n"
           "end\n"
           "call DisplayMessage 'copied' copied 'out' NumRecs('Out')\n";
  }

  unsigned long place = 0;
};

TEST_F(SecondDb, ACopyOfTwoTypesGoesIntoANewOutputDatabaseAndTheItemDatabaseStaysAsItWas) {
  const auto before = Snapshot();
  ASSERT_EQ(runScript(copyScript("second")), 0);
  auto texts = shown();
  EXPECT_TRUE(Has(texts, "copied 50 out 50")) << ::testing::PrintToString(texts);
  EXPECT_EQ(Without(Snapshot(), "second"), before);
  ASSERT_TRUE(fs::exists("second.db"));

  // The copies read back from the new database, in order, with their types.
  KLVItemDef* out = ConstructFolderItemDef(dir->module, 0, nullptr, "", "second.db");
  ASSERT_EQ(out->numRecs(), 50u);
  std::unique_ptr<KLVItem> first(LoadRecFromDb(out, 1)), second(LoadRecFromDb(out, 2));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->recType(), person);
  EXPECT_EQ(first->getField(LAST_NAME, 0, 0), "Person 0");
  EXPECT_EQ(second->recType(), place);
  EXPECT_EQ(second->getField(1, 0, 0), "Town 0");
  first.reset();
  second.reset();
  DeleteFolderItemDef(out);

  // A second run appends to the database it finds, through the name with its extension.
  ASSERT_EQ(runScript(copyScript("second.db")), 0);
  EXPECT_TRUE(Has(shown(), "copied 50 out 100"));
  EXPECT_EQ(Without(Snapshot(), "second"), before);
}

TEST_F(SecondDb, InReadsAndConvertsTheInputDatabaseOnly) {
  ASSERT_EQ(runScript(copyScript("other")), 0);
  shown();
  const auto before = Snapshot();
  ASSERT_EQ(runScript("call SetInputDb 'other', 'SetIndexes'\n"
                      "call DisplayMessage 'in' NumRecs('In') GetRec(2) GetField(1)\n"
                      "call InitRecTypeMap 100\n"
                      "call AddRecTypeMapping " + std::to_string(place) + ", " + std::to_string(person) + "\n"
                      "call ConvertRecTypesUsingMap 'In'\n"
                      "call SetInputDb\n"
                      "call DisplayMessage 'back' NumRecs('In')\n"),
            0);
  auto texts = shown();
  EXPECT_TRUE(Has(texts, "in 50 2 Town 0")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Has(texts, "back " + std::to_string(dir->db->numRecs())));
  // The item database is as it was; the input database's Places became Persons.
  auto after = Snapshot();
  EXPECT_EQ(Without(after, "other"), Without(before, "other"));
  KLVItemDef* in = ConstructFolderItemDef(dir->module, 0, nullptr, "", "other.db");
  unsigned long type = 0;
  dynamic_cast<KLVVDb*>(in->db)->getTypeWithoutLoading(2, type);
  EXPECT_EQ(type, person);
  DeleteFolderItemDef(in);
  std::unique_ptr<KLVItem> mine(load(place + 2));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->recType(), place);
}

TEST_F(SecondDb, AMissingDamagedOrOwnDatabaseIsRefusedAndTouchesNeither) {
  ASSERT_EQ(runScript(copyScript("good")), 0);
  shown();
  const std::string good = Bytes("good.db"), goodBodies = Bytes("good.dbv");
  const struct {
    const char* name;
    const char* function;
    std::string db, dbv;   // files written first; empty db: none
    const char* message;
  } cases[] = {
      {"missing", "SetInputDb", "", "", "The item database 'missing.db' can not be opened."},
      {"short", "SetInputDb", good, goodBodies.substr(0, goodBodies.size() / 2), "can not be opened."},
      {"header", "SetOutputDb", "garbage!", goodBodies, "can not be opened."},
      {"cut", "SetOutputDb", good.substr(0, good.size() - 5), goodBodies, "can not be opened."},
      {"item", "SetOutputDb", "", "", "is the program's own item database"},
      {"./item.db", "SetOutputDb", "", "", "is the program's own item database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.db.empty()) {
      writeFile(std::string(c.name) + ".db", c.db);
      writeFile(std::string(c.name) + ".dbv", c.dbv);
    }
    const bool input = std::string(c.function) == "SetInputDb";
    const auto before = Snapshot();
    // Every road that would go to the side named: reads, counts, saves, conversions.
    std::string script = "call " + std::string(c.function) + " '" + c.name + "'\n"
                         "call DisplayMessage 'read' GetRec(1) NumRecs('In') NumRecs('Out')\n"
                         "call InitRecTypeMap 100\n"
                         "call AddRecTypeMapping " + std::to_string(place) + ", " + std::to_string(person) + "\n";
    if (input)
      script += "call ConvertRecTypesUsingMap 'In'\n";
    else
      script += "call GetRec 0, " + std::to_string(person) + "\n"
                "call SetField 1, 'Stray'\n"
                "call DisplayMessage 'saved' SaveRec() SaveRec()\n"
                "call ConvertRecTypesUsingMap\n";
    ASSERT_EQ(runScript(script), 0);
    auto texts = shown();
    EXPECT_TRUE(Has(texts, c.message)) << ::testing::PrintToString(texts);
    EXPECT_EQ(Snapshot(), before);
    const std::string all = std::to_string(dir->db->numRecs());
    EXPECT_TRUE(Has(texts, input ? "read 0 0 " + all : "read 1 " + all + " 0")) << ::testing::PrintToString(texts);
    if (input) {
      EXPECT_TRUE(Has(texts, "The input database is not open."));
    } else {
      EXPECT_TRUE(Has(texts, "saved 0 0"));
      EXPECT_TRUE(Has(texts, "The output database is not open."));
      // Said once, not for every save.
      int refusals = 0;
      for (const auto& t : texts) refusals += t.find("was not saved") != std::string::npos;
      EXPECT_EQ(refusals, 1);
    }
  }
}

// The name of an output database: ".db" is added when the file name itself has
// no extension, and the database's other files are named from its stem, so that
// it reads back whatever its folder or extension.
TEST_F(SecondDb, NamesWithADottedFolderOrAnotherExtensionMakeDatabasesThatReadBack) {
  fs::create_directory("sub.dir");
  const struct {
    const char* name;
    const char* records;   // the files the database is made of
    const char* bodies;
  } cases[] = {
      {"./out5", "out5.db", "out5.dbv"},
      {"sub.dir/out6", "sub.dir/out6.db", "sub.dir/out6.dbv"},
      {"out7.dat", "out7.dat", "out7.dbv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(runScript(copyScript(c.name)), 0);
    EXPECT_TRUE(Has(shown(), "copied 50 out 50"));
    EXPECT_TRUE(fs::exists(c.records));
    EXPECT_TRUE(fs::exists(c.bodies));
    // A second run finds the database and adds to it.
    ASSERT_EQ(runScript(copyScript(c.name)), 0);
    auto texts = shown();
    EXPECT_TRUE(Has(texts, "copied 50 out 100")) << ::testing::PrintToString(texts);
  }
  for (const char* stray : {"out5", "out5v", "out5i", "out5.dbv.db", "out7.datv", "out7.dati"})
    EXPECT_FALSE(fs::exists(stray)) << stray;
}

// The database open as output is the input too: what was saved into it reads
// back at once; a save the output refuses answers 0, also for a record read
// with a number of its own.
TEST_F(SecondDb, TheOutputDatabaseIsAlsoTheInputAndARefusedSaveAnswersNothing) {
  ASSERT_EQ(runScript("call SetOutputDb 'both'\n"
                      "call GetRec 0, " + std::to_string(person) + "\n"
                      "call SetField 1, 'Both'\n"
                      "n = SaveRec()\n"
                      "call SetInputDb 'both.db'\n"
                      "call DisplayMessage 'in' NumRecs('In') GetRec(n) GetField(1)\n"
                      "call SetOutputDb\n"
                      "call DisplayMessage 'still' NumRecs('In')\n"),
            0);
  auto texts = shown();
  EXPECT_TRUE(Has(texts, "in 1 1 Both")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Has(texts, "still 1")) << ::testing::PrintToString(texts);

  ASSERT_EQ(runScript("call SetOutputDb 'item'\n"
                      "call GetRec 1\n"
                      "call DisplayMessage 'saved' SaveRec() AddRec() SaveRec(1)\n"),
            0);
  texts = shown();
  EXPECT_TRUE(Has(texts, "saved 0 0 0")) << ::testing::PrintToString(texts);
}

}  // namespace
