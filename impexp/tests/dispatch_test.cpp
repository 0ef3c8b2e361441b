// Command-file dispatch: the table of built-in names, the names that never run
// from a file, file-name completion, the argument count, and the library as the
// program loads it.
#include <gtest/gtest.h>
#include <filesystem>
#include "impexp_fixture.h"
#include "klvasciifile.h"
#include "klvmodule.h"
#include "idll.h"
#include "klvitemsearch.h"

namespace {

using namespace impexptest;

class Dispatch : public ScriptRun {
protected:
  int run(const char* name, std::vector<KLVString> args = {}, const char* firstArg = "") {
    std::vector<KLVString*> pointers;
    for (auto& a : args) pointers.push_back(&a);
    return ProcessKLVRexxFile(dir->module, nullptr, nullptr, name, firstArg, static_cast<int>(pointers.size()),
                              pointers.empty() ? nullptr : pointers.data(), nullptr);
  }
};

TEST_F(Dispatch, NamesRunTheirBuiltInEquivalentOrGiveTheirMessage) {
  struct Case {
    const char* name;
    int result;
    const char* message;
  } cases[] = {
      // The shipped scripts run without a file and show their usage (a
      // script's exit value is not the run's result).
      {"RXASCIN.CMD", RC_OK, "The following arguments are expected: FILEIN HEADERFILE DELIMITER"},
      {"RXASCOUT.CMD", RC_OK, "The following arguments are expected: FILEOUT HEADERFILE DELIMITER"},
      {"RXGMIN.CMD", RC_OK, "The following arguments are expected: FILEIN\n"},
      {"RXACTIN.CMD", RC_OK, "The following arguments are expected: FILEIN1 FILEIN2"},
      // Exact names only; a name without extension is completed first.
      {"rxascin.cmd", RC_FAILED, "The Command File ('rxascin.cmd') was not found."},
      {"./RXASCIN.CMD", RC_FAILED, "The Command File ('./RXASCIN.CMD') was not found."},
      {"MYSCRIPT", RC_FAILED, "The Command File ('MYSCRIPT.cmd') was not found."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.name), c.result) << c.name;
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << c.name << ": " << shown[0];
  }
}

// The REXX library is built beside this one, so an existing file runs as a script.
TEST_F(Dispatch, AnExistingFileRunsThroughTheRexxLibrary) {
  writeFile("MINE.CMD", "/* */\ncall DisplayMessage 'from the script'\n");
  writeFile("mine2.cmd", "/* */\ncall DisplayMessage 'from the script'\n");
  for (const char* name : {"MINE.CMD", "mine2"}) {
    EXPECT_EQ(run(name), RC_OK) << name;
    EXPECT_EQ(messages(), std::vector<std::string>{"from the script"}) << name;
  }
}

TEST_F(Dispatch, ReservedAndShippedNamesInTheDataDirectoryRunBuiltIn) {
  // Files of these names in the data directory are never run as scripts.
  for (const char* name : {"ADDMODULE.KLV", "UPV110.KLV", "RXASCIN.CMD"}) writeFile(name, "say 'evil'\n");
  // The module addition for a copied shipped database: nothing to build.
  EXPECT_EQ(run("ADDMODULE.KLV", {"0", "8"}), RC_OK);
  // Data of a later version is refused, not run as the file says.
  EXPECT_EQ(run("UPV110.KLV", {"111"}), RC_FAILED);
  // The shipped script runs, not the file of the data directory.
  EXPECT_EQ(run("RXASCIN.CMD"), RC_OK);
  const std::vector<std::string> shown = messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind("The following arguments are expected: FILEIN", 0), 0u) << shown.back();
}

TEST_F(Dispatch, ArgumentsBeyondTheCountAreNotRead) {
  const unsigned long type = definePerson();
  addPerson("Ames", "Ann");
  writeFile("head.txt", "Last Name\r\n");
  KLVString a0 = "head.txt", a1 = ",", a2 = "QuoteFields";
  KLVString* args[] = {&a0, &a1, &a2};
  KLVItemSearch search(0, type, "", nullptr, 0);
  // Two further arguments: the third, though in the array, is not taken.
  EXPECT_EQ(ProcessKLVRexxFile(dir->module, nullptr, nullptr, "RXASCOUT.CMD", "out.txt", 2, args, &search), RC_OK);
  EXPECT_EQ(ReadFile("out.txt"), "Ames\r\n");
  std::filesystem::remove("out.txt");
  EXPECT_EQ(ProcessKLVRexxFile(dir->module, nullptr, nullptr, "RXASCOUT.CMD", "out.txt", 3, args, &search), RC_OK);
  EXPECT_EQ(ReadFile("out.txt"), "\"Ames\"\r\n");
  // Quote flag compared exactly.
  a2 = "quotefields";
  std::filesystem::remove("out.txt");
  EXPECT_EQ(ProcessKLVRexxFile(dir->module, nullptr, nullptr, "RXASCOUT.CMD", "out.txt", 3, args, &search), RC_OK);
  EXPECT_EQ(ReadFile("out.txt"), "Ames\r\n");
}

TEST_F(Dispatch, TenFurtherArgumentsAreRefusedWithAReport) {
  EXPECT_EQ(RunBuiltInCommandFile(dir->module, nullptr, nullptr, "RXGMIN.CMD", "", 10, nullptr, nullptr), RC_FAILED);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("NumArgs < 10"), std::string::npos);
}

// A job started while another run holds its state (a builder inside a script)
// runs in a state of its own: the outer run's slots, columns and variables
// are as they were.
TEST_F(Dispatch, TheRunStateLivesForTheRunOnlyAndKeepsAnOuterOne) {
  definePerson();
  const unsigned long held = addPerson("Outer", "Olga");
  GetRecByNum(g, held, 0, 0);
  g->SetDefaultType(person);
  SetHeaderLine(g, "First Name");
  SetRexxVariables(g, "Kept");
  const std::string columns = g->headerLine.std();
  writeFile("people.txt", "Last Name,First Name\r\nInner,Ida\r\n");
  std::vector<KLVString> args = {"", "", std::to_string(person).c_str()};
  std::vector<KLVString*> pointers;
  for (auto& a : args) pointers.push_back(&a);
  const unsigned long imported = NumRecs(g, "") + 1;
  ASSERT_EQ(RunBuiltInCommandFile(dir->module, nullptr, nullptr, "RXASCIN.CMD", "people.txt", 3, pointers.data(),
                                  nullptr),
            RC_OK);
  std::unique_ptr<KLVItem> inner(load(imported));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getField(LAST_NAME, 0, 0), "Inner");
  ASSERT_NE(g->curRec, nullptr);
  EXPECT_EQ(g->curRec->recNum, held);
  EXPECT_EQ(g->headerLine.std(), columns);
  ASSERT_EQ(g->columnList.size(), 1u);
  EXPECT_EQ(g->columnList[0].fieldNum, FIRST_NAME);
  EXPECT_EQ(g->GetRexxVariable("FirstName").std(), "Kept");
  EXPECT_TRUE(g->GetRexxVariable("LastName").isEmpty());
}

TEST(FileExtensions, AddedWhenMissingAndReplaced) {
  KLVString name = "import";
  EXPECT_EQ(AddDefaultFileExtension(name, ".cmd"), RC_OK);
  EXPECT_EQ(name, "import.cmd");
  name = "UPV110.KLV";
  EXPECT_EQ(AddDefaultFileExtension(name, ".cmd"), RC_OK);
  EXPECT_EQ(name, "UPV110.KLV");
  EXPECT_EQ(ReplaceFileExtension(name, ".txt"), RC_OK);
  EXPECT_EQ(name, "UPV110.txt");
}

TEST(Library, LoadsByNameAndExportsOnlyItsEntry) {
  KLVModule module(nullptr, nullptr, "KLVOOX01");
  ASSERT_EQ(module.load(), RC_OK);
  EXPECT_NE(module.entry("ProcessKLVRexxFile__FP9KLVModuleP15KLVStatusWindowP7IWindow9KLVStringT4iPP9KLVStringP9KLVSearch"),
            nullptr);
  EXPECT_EQ(module.entry("ProcessKLVRexxFile"), nullptr);
  EXPECT_EQ(module.entry("_Z6GetRecPKcmi"), nullptr);
  EXPECT_EQ(module.entry("_Z13ImportAsciiFile8KLVStringS_S_m"), nullptr);
  module.unload();
}

}  // namespace
