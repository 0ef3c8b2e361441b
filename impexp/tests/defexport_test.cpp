// The definition export: the lines written for definitions, views and reports,
// the name tables that matter to a reader of the script, appending, refusals,
// and texts that come back exactly when Regina runs the script.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "impexp_fixture.h"
#include "klvdefexport.h"
#include "viewitem.h"

namespace {

using namespace impexptest;
namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file's lines, split at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "text after the last line break";
  return out;
}

const KLVString header = "/* REXX file containing Quorvale definitions */";

// The lines after a script's head: the header line, an empty line, the calls
// of the name loaders, the names no loader defines and an empty line.
std::vector<std::string> Body(const std::vector<std::string>& lines) {
  const std::vector<std::string> loaders = {"LoadRequiredItems", "LoadControlTypes",   "LoadFieldTypes",
                                            "LoadSpecialIds",    "LoadFunctionIds",    "LoadIconNums",
                                            "LoadCommands",      "LoadSearchCommands", "LoadOptions"};
  if (lines.size() < loaders.size() + 3) {
    ADD_FAILURE() << "no head";
    return {};
  }
  EXPECT_EQ(lines[0], header.std());
  EXPECT_EQ(lines[1], "");
  for (size_t i = 0; i < loaders.size(); ++i) EXPECT_EQ(lines[2 + i], "call " + loaders[i]);
  size_t at = 2 + loaders.size();
  while (at < lines.size() && !lines[at].empty()) {
    EXPECT_NE(lines[at].find(" = "), std::string::npos) << lines[at];
    ++at;
  }
  return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(at + 1, lines.size())), lines.end());
}

class DefinitionExport : public ScriptRun {
protected:
  void SetUp() override {
    ScriptRun::SetUp();
    AItemViewItem::disableAutoLink = 1;
    // Sizes as given, not scaled to this screen.
    SetAutoLinkAndScaling("OFF");
  }
  void TearDown() override {
    SetAutoLinkAndScaling("ON");
    AItemViewItem::disableAutoLink = 0;
    ScriptRun::TearDown();
  }
  static KLVInt N(long v) { return I(v); }
  // A control with only the values that the tests look at.
  void control(int type, const char* name, long field, const char* text, long options = 0, long extra1 = 0,
                      const char* extra2Text = "", long recordType = 0) {
    ASSERT_EQ(AddControlDef(g, N(type), name, N(10), N(20), N(100), N(15), N(field), text, N(options), N(extra1), N(0),
                            N(0), N(0), N(0), N(0), N(0), "", extra2Text, N(recordType)),
              0);
  }
  std::vector<std::string> exported(unsigned long recNum) {
    fs::remove("out.cmd");
    EXPECT_EQ(ExportDefinitions(dir->module, "out.cmd", recNum, 1), 0);
    for (const auto& m : messages()) ADD_FAILURE() << m;
    return Body(Lines(Slurp("out.cmd")));
  }
};

TEST_F(DefinitionExport, ADefinitionOfThreeFieldsIsSixIndentedLinesBetweenHeaderAndEmptyLine) {
  SetNewDef(g, "Phone", N(0), "phone.ico", N(0), N(0));
  AddFieldDef(g, N(FIELD_TYPE_INT), N(1), N(0), N(0), "Kind");
  AddFieldDef(g, N(FIELD_TYPE_STRING), N(0), N(-1), N(0), "Number");
  AddFieldDef(g, N(FIELD_TYPE_STRING), N(2), N(0), N(0), "Say \"x\"");
  const unsigned long def = SaveRec(g, "");
  ASSERT_NE(def, 0u);

  const auto lines = exported(def);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "   /* Phone Definition */");
  // A database that has the type already is told so, and nothing more is added.
  EXPECT_EQ(lines[1], "   if GetTypeGivenName(\"Phone\") \\= 0 then do; call DisplayMessage \"The item type \"\"Phone\"\" "
                      "already exists.  It and the definitions that follow it were not added.\"; exit; end");
  EXPECT_EQ(lines[2].rfind("   SetNewDef(\"Phone\", ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("\"phone.ico\""), std::string::npos) << lines[2];
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(lines[i].rfind("   AddFieldDef(FIELD_TYPE_", 0), 0u) << lines[i];
  // Field options by name; a negative integer as its unsigned value; a quote
  // inside a text doubled so that the string ends where the text does.
  EXPECT_NE(lines[3].find(", FIELDINFO_OPTIONS_USES_DEFAULTS, 0, "), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find(", 0, 4294967295, "), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find(", FIELDINFO_OPTIONS_UINT8, "), std::string::npos) << lines[5];
  EXPECT_NE(lines[5].find("\"Say \"\"x\"\"\");"), std::string::npos) << lines[5];
  EXPECT_EQ(lines[6], "   SaveRec();");
  // Later scripts of the file know the type by its name.
  EXPECT_EQ(lines[7], "   phoneType = GetTypeGivenName(\"Phone\")");
  EXPECT_EQ(lines[8], "");
}

TEST_F(DefinitionExport, ViewControlsGetTheirFontValueOptionAndColumnLines) {
  SetNewView(g, "Form", N(300), N(200), N(0), "", N(0));
  control(CONTROL_TYPE_ENTRY_FIELD, "flags", 0x7FFFFFFF, "Flags:");
  SetControlFontInfo(g, "ARIAL BOLD", N(10));
  SetControlFunctionOptions(g, 1, 0, 0, 0, 0, 0, 0, 0);
  control(CONTROL_TYPE_ENTRY_FIELD, "computed", -50, "Total:");
  SetControlFontInfo(g, "Fancy Script", N(0));
  SetControlFunctionOptions(g, 1, 0, 0, 5, 0, 0, 0, 0);
  control(7, "combo", 3, "", 4, 0, "kept out of views");
  AddControlValue(g, "One");
  AddControlValue(g, "Two");
  control(8, "check", 4, "Inactive", 2, 4);
  const unsigned long view = SaveRec(g, "");
  ASSERT_NE(view, 0u);

  const auto lines = exported(view);
  const std::vector<std::string> expectStarts = {
      // The type the view is of is found by its name unless the file set it.
      "   /* Form View */", "   if symbol('itemDefinitionType') \\== 'VAR' then itemDefinitionType = GetTypeGivenName(",
      "   SetNewView(\"Form\", 300, 200, itemDefinitionType, ",
      "   AddControlDef(", "      SetControlFontInfo(FONTNAME_HELVETICA_BOLD, 10);",
      "   AddControlDef(", "      SetControlFontInfo(\"Fancy Script\", 0);",
      "      SetControlFunctionOptions(", "   AddControlDef(", "      AddControlValue(\"One\");",
      "      AddControlValue(\"Two\");", "   AddControlDef(",
      // Saved once, as built; later scripts of the file know the view by its
      // name; a type built earlier that names it as default view takes it.
      "   call SetAutoLinkAndScaling 'OFF'", "   formView = SaveRec();", "   call SetAutoLinkAndScaling 'ON'",
      "   if symbol('formView_defaultOf') == 'VAR' then if GetRec(formView_defaultOf) \\= 0 then do; call SetField 3, formView, 'Int'; call SaveRec; end", ""};
  // The font the script names is defined in its head.
  EXPECT_NE(Slurp("out.cmd").find("\r\nFONTNAME_HELVETICA_BOLD = \"Helvetica Bold\"\r\n"), std::string::npos);
  ASSERT_EQ(lines.size(), expectStarts.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(expectStarts[i], 0), 0u) << i << ": " << lines[i];
  // Read unlinked, the view names no icon file.
  EXPECT_NE(lines[2].find(", \"\");"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("\"flags\", 10, 20, 100, 15, RECFLAGS_FIELDNUM, \"Flags:\""), std::string::npos) << lines[3];
  EXPECT_NE(lines[5].find(", -50, \"Total:\""), std::string::npos) << lines[5];
  // Item number 5 is the only value that differs from the plain options.
  EXPECT_NE(lines[7].find(", 5, "), std::string::npos) << lines[7];
  // A combo box in a view: the second extra text is written empty; its option
  // by the combo box's name.
  EXPECT_NE(lines[8].find("IS_TYPE_LIST_COMBOBOX"), std::string::npos) << lines[8];
  EXPECT_EQ(lines[8].find("kept out of views"), std::string::npos) << lines[8];
  // A check box's negation and its inactive-flag bit by name.
  EXPECT_NE(lines[11].find("CONTROL_OPTIONS_NEGATE, RECFLAG_INACTIVE"), std::string::npos) << lines[11];
}

TEST_F(DefinitionExport, ReportsCommentTheirSectionBoxesAndKeepTheComboBoxText) {
  SetNewReport(g, "Listing", N(800), N(600), N(0), "", N(0), N(0));
  control(26, "", 0, "Body", 1);
  control(7, "combo", 3, "", 0, 0, "kept in reports");
  const unsigned long report = SaveRec(g, "");
  ASSERT_NE(report, 0u);

  const auto lines = exported(report);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "   /* Listing */");
  EXPECT_EQ(lines[1].rfind("   if symbol('itemDefinitionType') ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("   SetNewReport(\"Listing\", 800, 600, ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "   /* Body */");
  EXPECT_NE(lines[4].find("VERTICALLY_PACKED"), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find("\"kept in reports\""), std::string::npos) << lines[5];
  EXPECT_EQ(lines[6], "   call SetAutoLinkAndScaling 'OFF'");
  EXPECT_EQ(lines[7], "   listingReport = SaveRec();");
  EXPECT_EQ(lines[8], "   call SetAutoLinkAndScaling 'ON'");
  EXPECT_EQ(lines[9], "");
}

TEST_F(DefinitionExport, TwoExportsIntoOneFileAppendTwoScripts) {
  SetNewDef(g, "One", N(0), "", N(0), N(0));
  const unsigned long one = SaveRec(g, "");
  SetNewDef(g, "Two", N(0), "", N(0), N(0));
  const unsigned long two = SaveRec(g, "");
  ASSERT_EQ(ExportDefinitions(dir->module, "both.cmd", one, 1), 0);
  ASSERT_EQ(ExportDefinitions(dir->module, "both.cmd", two, 1), 0);
  const auto lines = Body(Lines(Slurp("both.cmd")));
  ASSERT_EQ(lines.size(), 6u + 12u + 6u);
  EXPECT_EQ(lines[0], "   /* One Definition */");
  // The second script has its own head.
  const auto second = Body(std::vector<std::string>(lines.begin() + 6, lines.end()));
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(second[0], "   /* Two Definition */");
  EXPECT_EQ(second[1].rfind("   if GetTypeGivenName(\"Two\") \\= 0 then do;", 0), 0u) << second[1];
  EXPECT_EQ(std::vector<std::string>(second.begin() + 2, second.end()),
            (std::vector<std::string>{"   SetNewDef(\"Two\", 0, \"\", 0, 0);", "   SaveRec();",
                                      "   twoType = GetTypeGivenName(\"Two\")", ""}));
}

TEST_F(DefinitionExport, RecordsThatAreNoDefinitionViewOrReportAndUnopenableFilesAreRefused) {
  const unsigned long type = definePerson();
  const unsigned long ames = addPerson("Ames", "Ann");
  struct Case {
    const char* what;
    const char* file;
    unsigned long recNum;
    const char* message;
    bool fileWritten;
  } cases[] = {
      {"an item", "item.cmd", ames, "The record type is not one that can be exported.", true},
      {"no record", "none.cmd", 9999, "The record type is not one that can be exported.", true},
      {"a folder for a file", ".", type, "Unable to open file '.'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExportDefinitions(dir->module, c.file, c.recNum, 1), RC_FAILED);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    if (c.fileWritten) {
      EXPECT_EQ(Body(Lines(Slurp(c.file))), std::vector<std::string>{""});
    }
  }
}

// Regina runs the exported script with stand-ins that print their texts (each
// statement's empty result goes to the shell as an empty command): every text
// comes back exactly, and nothing in a text runs as a statement.
TEST_F(DefinitionExport, TextsComeBackExactlyWhenTheScriptRuns) {
  const std::string tricky = "He said \"stop\"\r\nthen '); say 'INJECTED' /* more */";
  SetNewView(g, "Name */ say 'INJECTED' /*", N(100), N(50), N(0), "", N(0));
  control(CONTROL_TYPE_ENTRY_FIELD, "field", 1, tricky.c_str());
  AddControlValue(g, tricky.c_str());
  const unsigned long view = SaveRec(g, "");
  ASSERT_NE(view, 0u);
  ASSERT_EQ(ExportDefinitions(dir->module, "run.cmd", view, 1), 0);
  {
    std::ofstream script("run.cmd", std::ios::binary | std::ios::app);
    script << "exit 0\r\n"
              "LoadRequiredItems: LoadControlTypes: LoadFieldTypes: LoadSpecialIds: LoadFunctionIds:\r\n"
              "LoadIconNums: LoadCommands: LoadSearchCommands: LoadOptions: return ''\r\n"
              "GetTypeGivenName: return 0\r\n"
              "SetNewView: return ''\r\n"
              "SaveRec: SetAutoLinkAndScaling: return ''\r\n"
              "AddControlDef: say c2x(arg(8)); return ''\r\n"
              "AddControlValue: say c2x(arg(1)); return ''\r\n";
  }
  FILE* out = popen("regina ./run.cmd 2>&1", "r");
  ASSERT_NE(out, nullptr);
  std::string printed;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, out)) printed.append(buffer, n);
  EXPECT_EQ(pclose(out), 0) << printed;
  std::string hex;
  for (unsigned char c : tricky) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", c);
    hex += b;
  }
  EXPECT_EQ(printed, hex + "\n" + hex + "\n");
}

}  // namespace
