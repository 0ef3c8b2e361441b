// The symbolic-name loaders, and links between records made by command files.
#include <cstring>
#include <sstream>
#include <string_view>
#include "item.h"
#include "rexx_fixture.h"

namespace {

using namespace rexxtest;

// CountVars(): the number of variables of the calling routine's pool, the
// special ones the interpreter sets left out.
APIRET APIENTRY CountVars(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  unsigned long count = 0;
  for (;;) {
    // The block starts zeroed on each pass, so its name and value strings are null and the
    // interpreter allocates both. That is why the pass frees them below.
    SHVBLOCK block{};
    block.shvcode = RXSHV_NEXTV;
    RexxVariablePool(&block);
    // The end of the pool and every error flag tested here stop the loop, so a pool that cannot be
    // read does not keep it turning. The pass that carries such a flag is not counted.
    const bool last = (block.shvret & (RXSHV_LVAR | RXSHV_BADN | RXSHV_MEMFL | RXSHV_BADF | RXSHV_NOAVL)) != 0;
    std::string_view name = block.shvname.strptr ? std::string_view(block.shvname.strptr, block.shvname.strlength)
                                                 : std::string_view();
    if (!last && name != "RESULT" && name != "SIGL" && name != "RC") ++count;
    if (block.shvname.strptr) RexxFreeMemory(block.shvname.strptr);
    if (block.shvvalue.strptr) RexxFreeMemory(block.shvvalue.strptr);
    if (last) break;
  }
  const std::string text = std::to_string(count);
  // The interpreter passes in a result buffer of its own, far larger than the digits of a count.
  // The length is set separately because a REXX string is not ended by a zero byte.
  std::memcpy(result->strptr, text.c_str(), text.size());
  result->strlength = text.size();
  return 0;
}

class RexxLoaders : public RexxRunTest {
protected:
  // Runs the script with CountVars known.
  int runCounting(const std::string& body) {
    // Done before each run and on the thread that runs the script, because registrations belong to
    // the thread's interpreter, which ends with the run.
    RexxRegisterFunctionExe("CountVars", reinterpret_cast<RexxFunctionHandler*>(CountVars));
    return runScript(body);
  }
};

TEST_F(RexxLoaders, EachLoaderSetsItsVocabulary) {
  struct Case {
    const char* loader;
    int count;
  } cases[] = {{"LoadRequiredItems", 57}, {"LoadControlTypes", 26}, {"LoadFieldTypes", 13},
               {"LoadSpecialIds", 90},    {"LoadFunctionIds", 83},  {"LoadIconNums", 25},
               {"LoadCommands", 7},       {"LoadSearchCommands", 7}, {"LoadOptions", 51}};
  std::string body;
  for (const Case& c : cases)
    body += "call DisplayMessage count" + std::string(c.loader) + "()\n";
  // Twice, and with arguments: the same variables.
  body += "call DisplayMessage twice()\n"
          "exit\n";
  // PROCEDURE gives each label an empty pool, so CountVars sees only what this one loader set. The
  // "exit" above keeps the main part from running on into the labels.
  for (const Case& c : cases)
    body += "count" + std::string(c.loader) + ": procedure\n  call " + c.loader + "\n  return CountVars()\n";
  // The second call sets the same names again, so the count stays at the 51 of a single
  // LoadOptions.
  body += "twice: procedure\n  call LoadOptions 'x'\n  call LoadOptions\n  return CountVars()\n";
  ASSERT_EQ(runCounting(body), 0);
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(std::to_string(c.count));
  expected.push_back("51");
  EXPECT_EQ(messages(), expected);
}

TEST_F(RexxLoaders, ValuesReadInAnyLetterCase) {
  // REXX folds variable names to upper case, and a name without a value reads as that upper-case
  // name. A name the loaders did not set would therefore show as text where a number is expected.
  // symbol() answers LIT for a name without a value, so FIELD_TYPE_UINT8 is expected to be unset.
  const std::string body =
      "call LoadRequiredItems\ncall LoadFieldTypes\ncall LoadSpecialIds\ncall LoadIconNums\ncall LoadOptions\n"
      "call LoadControlTypes\ncall LoadFunctionIds\ncall LoadCommands\ncall LoadSearchCommands\n"
      "call DisplayMessage anytype MAINFOLDERNUM startupFolderNum jumplistfoldernum\n"
      "call DisplayMessage field_type_header FIELD_TYPE_SUBRECNUM symbol('FIELD_TYPE_UINT8')\n"
      "call DisplayMessage iconTextFieldId businessNameFieldId addressOptionsFieldId personControlId\n"
      "call DisplayMessage IDB_ReportsEntry ContactsIconNum PhoneMsgIconNum\n"
      "call DisplayMessage fontname_times_new_roman_bold_italic '/' RECFLAGS_FIELDNUM OPTIONSFLAG2_AND_OPTIONSFLAG3\n"
      "call DisplayMessage CONTROL_TYPE_SECTIONBOX showEventDetailsFunction lastOrNewItem Contains\n";
  ASSERT_EQ(runScript(body), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"0 33 49 50", "0 12 LIT", "1 100 132 56", "5103 1 21",
                                                  "Times New Roman / 2147483647 6", "26 83 7 7"}));
}

TEST_F(RexxLoaders, LinksAreTwoWayUnlessThisRecOnly) {
  definePerson();
  const std::string type = std::to_string(person);
  std::string body;
  // Each letter serves twice: as the text of field 1 and as the REXX variable that keeps the saved
  // record's number.
  for (const char* name : {"a", "b", "c"})
    body += "call GetRec 0, " + type + "\ncall SetField 1, '" + name + "'\n" + name + " = SaveRec()\n";
  // The link to b is one-way, the link to c two-way, and the link to a itself is turned down with
  // a message while the script goes on. Record a so ends with 2 links, b with 0 and c with 1.
  body += "call GetRec a\ncall AddLink b, 'thisreconly'\ncall AddLink c\ncall AddLink a\ncall SaveRec\n"
          "call DisplayMessage a b c\n";
  ASSERT_EQ(runScript(body), 0);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "An attempt to link a record to itself has been made.  The link will not be added.");
  std::istringstream numbers(shown[1]);
  unsigned long a = 0, b = 0, c = 0;
  numbers >> a >> b >> c;
  // Answers -1 for a record that cannot be loaded, which no expected count equals.
  auto links = [&](unsigned long n) {
    std::unique_ptr<KLVItem> item(load(n));
    return item ? item->linkList.numItems : -1;
  };
  EXPECT_EQ(links(a), 2);
  EXPECT_EQ(links(b), 0);
  EXPECT_EQ(links(c), 1);

  // Record 0 and an empty slot are refused.
  EXPECT_EQ(runScript("call GetRec " + std::to_string(a) + "\ncall AddLink 0\n"), RC_FAILED);
  // The script fills only the unnamed slot, so "Temp" has no record to link from.
  EXPECT_EQ(runScript("call GetRec " + std::to_string(a) + "\ncall AddLink 5, 'Temp'\n"), RC_FAILED);
  messages();
}

}  // namespace
