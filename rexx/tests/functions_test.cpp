// The conventions of the registered functions and the record, field and
// delimited-line functions, through small command files.
#include "klvrexxcall.h"
#include "rexx_fixture.h"

namespace {

using namespace rexxtest;

TEST(RexxConventions, NumberTexts) {
  struct Case {
    const char* text;
    bool accepted;
    long value;
  } cases[] = {{"", true, 0},    {"12", true, 12},   {"-3", true, -3},   {"+7", true, 7},
               {"1.5", true, 1}, {"1-2", true, 1},   {"12a", false, 0},  {"1e3", false, 0},
               {" 1", false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RexxCall::isNumberText(c.text), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(RexxCall::numberValue(c.text), c.value) << c.text;
    }
  }
  EXPECT_EQ(RexxCall::ordinal(2), "2nd");
  EXPECT_EQ(RexxCall::ordinal(12), "12th");
}

class RexxFunctions : public RexxRunTest {
protected:
  void SetUp() override {
    RexxRunTest::SetUp();
    definePerson();
    type = std::to_string(person);
  }
  std::string type;
};

TEST_F(RexxFunctions, InvalidNumbersAndLongArguments) {
  EXPECT_EQ(runScript("x = GetRec(0, '12a')\ncall DisplayMessage '[' || x || ']'\n"), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"The 2nd argument to GetRec ('12a') is not a valid number.", "[]"}));
  // An omitted argument is absent; an argument of 4096 characters is refused.
  EXPECT_EQ(runScript("x = GetRec(0,," "'Temp')\ncall DisplayMessage GetRec(0,,)\n"), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"0"});
  EXPECT_EQ(runScript("x = GetTypeGivenName(copies('a', 4096))\n"), RC_FAILED);
  messages();
}

TEST_F(RexxFunctions, SlotsRecordsAndFields) {
  const std::string body = "call GetRec 0, " + type + "\n"
                           "call SetField 1, 'First'\ncall SaveRec\n"
                           "call GetRec 0, " + type + "\n"
                           "call SetField 1, 'Second'\nn = SaveRec()\n"
                           "call GetRec n\n"
                           "call DisplayMessage GetField(1) GetField(1, 'Prev')\n"
                           "call MarkRecDeleted\ncall SaveRec\n"
                           "call GetRec n\n"
                           "call DisplayMessage IsRecDeleted() GetRec(n + 100) IsRecDeleted()\n"
                           "call DisplayMessage GetField(1, 'Prev')\n";
  EXPECT_EQ(runScript(body), 0);
  // Nothing above the count: "Cur" empties and the deleted record's blank (of
  // the general definition, whose first field is a number) moves to "Prev".
  EXPECT_EQ(messages(), (std::vector<std::string>{"Second Second", "TRUE 0 TRUE", "0"}));
  // A refused call: a field the record does not have.
  EXPECT_EQ(runScript("call GetRec 0, " + type + "\ncall SetField 99, 'x'\n"), RC_FAILED);
  messages();
}

// SaveRec's argument by the REXX functions' rule: a wrong one shows the
// function's own message, saves nothing and leaves the result empty; a number
// of the REXX number set saves under its leading integer.
TEST_F(RexxFunctions, SaveRecArgumentsByTheRexxRule) {
  const std::string make = "call GetRec 0, " + type + "\ncall SetField 1, 'Old'\nold = SaveRec()\n"
                           "call GetRec old\ncall GetRec 0, " + type + "\ncall SetField 1, 'New'\n";
  struct Case {
    const char* argument;   // a REXX expression
    const char* message;    // shown before the result, "" for none
    const char* result;     // "old": the record written over; "new": a record appended
    const char* oldName;    // the first field of the old record afterwards
  } cases[] = {
      {"'abc'", "The 1st argument to SaveRec ('abc') must be 'PrevRecNum' or a valid number.", "", "Old"},
      {"'12a'", "The 1st argument to SaveRec ('12a') must be 'PrevRecNum' or a valid number.", "", "Old"},
      {"' 1'", "The 1st argument to SaveRec (' 1') must be 'PrevRecNum' or a valid number.", "", "Old"},
      {"'prevrecnum'", "", "old", "New"},
      {"old || '.7'", "", "old", "New"},
      {"'+' || old", "", "old", "New"},
      {"''", "", "new", "Old"},
      {"'-3'", "", "new", "Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const unsigned long before = dir->general->numRecs() + 1;
    ASSERT_EQ(runScript(make + "x = SaveRec(" + c.argument + ")\n"
                        "call DisplayMessage '[' || x || ']' old NumRecs()\n"),
              0);
    const unsigned long old = before;
    std::string expected = "[";
    if (std::string(c.result) == "old") expected += std::to_string(old);
    if (std::string(c.result) == "new") expected += std::to_string(old + 1);
    const unsigned long count = std::string(c.result) == "new" ? old + 1 : old;
    expected += "] " + std::to_string(old) + " " + std::to_string(count);
    std::vector<std::string> shown;
    if (*c.message) shown.push_back(c.message);
    shown.push_back(expected);
    EXPECT_EQ(messages(), shown);
    std::unique_ptr<KLVItem> stored(load(old));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getField(1, 0, 0).std(), c.oldName);
  }
  // The script function keeps its own rule and text: digits only, and 0.
  RexxGlobals globals(nullptr, nullptr);
  RexxGlobals* g = &globals;
  GetRec(g, g->status, "0", person, 0);
  EXPECT_EQ(::SaveRec(g, "1.5"), 0u);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"The 1st argument to SaveRec ('1.5') must be \"PrevRecNum\" or a valid number."});
}

// GetRecType answers the type "Cur" stores, as SetRecType changed it for the
// next save, not the type of the record's definition.
TEST_F(RexxFunctions, GetRecTypeAnswersTheTypeSetRecTypeSet) {
  EXPECT_EQ(runScript("call GetRec 0, " + type + "\n"
                      "before = GetRecType()\n"
                      "call SetRecType 12345\n"
                      "call DisplayMessage before GetRecType()\n"),
            0);
  EXPECT_EQ(messages(), (std::vector<std::string>{type + " 12345"}));
}

// A step from no record is refused with "Illegal Cmd"; a money value reads the
// same before and after its record is saved.
TEST_F(RexxFunctions, AStepFromNoRecordAndAMoneyValueBeforeAndAfterTheSave) {
  EXPECT_EQ(runScript("call DisplayMessage 'next' GetRec('Next') GetRec('prev')\n"), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Illegal Cmd", "Illegal Cmd", "next 0 0"}));

  RexxGlobals globals(nullptr, nullptr);
  RexxGlobals* g = &globals;
  SetNewDef(g, "Price", I(0), "", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_MONEY), I(0), I(0), I(0), "Amount");
  const std::string price = std::to_string(::SaveRec(g, ""));
  for (const char* given : {"12.5", "12.50", "1,234.5"}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(runScript("call GetRec 0, " + price + "\n"
                        "call SetField 1, '" + given + "', 'Money'\n"
                        "before = GetField(1)\n"
                        "call GetRec SaveRec()\n"
                        "call DisplayMessage before GetField(1)\n"),
              0);
    const std::string amount = std::string(given) == "1,234.5" ? "1234.50" : "12.50";
    EXPECT_EQ(messages(), std::vector<std::string>{amount + " " + amount});
  }
}

TEST_F(RexxFunctions, DelimitedLinesRoundTrip) {
  const std::string body = "call SetDefaultType " + type + "\n"
                           "call SetHeaderLine 'Last Name,First Name,Phones.Number'\n"
                           "call SetRexxVariables 'a,b,c,d'\n"
                           "call GetRec 0, " + type + "\n"
                           "call SetRecFromRexxVariables\n"
                           "call SetRexxVariables '\"say \"\"hi\"\"\",, 555'\n"
                           "call SetRecFromRexxVariables\n"
                           "n = SaveRec()\ncall GetRec n\n"
                           "drop LastName FirstName PhonesNumber\n"
                           "call SetRexxVariablesFromRec\n"
                           "call DisplayMessage MakeOutputLine('quotefields')\n"
                           "call SetAutoLinkAndScaling 'off'\n";
  EXPECT_EQ(runScript(body), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Too many fields found on line.  Extra fields will be ignored.",
                                                  "\"say \"\"hi\"\"\",\"\",\"555\""}));
  EXPECT_EQ(AItemViewItem::disableAutoLink, 1);
  EXPECT_EQ(KLVSystemInfo::isScalingEnabled(), 0);
  AItemViewItem::disableAutoLink = 0;
  KLVSystemInfo::enableScaling(1);

  // A line longer than the interpreter's result buffer.
  EXPECT_EQ(runScript("call SetDefaultType " + type + "\ncall SetHeaderLine 'Note'\n"
                      "Note = copies('x', 5000)\ncall DisplayMessage length(MakeOutputLine())\n"),
            0);
  EXPECT_EQ(messages(), std::vector<std::string>{"5000"});
}

}  // namespace
