// Record-number and record-type maps through command files.
#include <cstring>
#include "klvvdb.h"
#include "rexx_fixture.h"

namespace {

using namespace rexxtest;

class RexxMaps : public RexxRunTest {
protected:
  void SetUp() override {
    RexxRunTest::SetUp();
    definePerson();
    // The definition is saved through the script functions in a run state of its own. The number
    // SaveRec returns is the new type's number, kept as text because it is pasted into scripts.
    RexxGlobals globals(nullptr, nullptr);
    RexxGlobals* g = &globals;
    SetNewDef(g, "Ref", I(0), "", I(0), I(0));
    for (const char* name : {"A", "B", "C"}) AddFieldDef(g, I(FIELD_TYPE_RECNUM), I(0), I(0), I(0), name);
    ref = std::to_string(::SaveRec(g, ""));
  }
  KLVVDb* vdb() { return dynamic_cast<KLVVDb*>(dir->db); }

  // Records 11 to 13 become Ref records referring to 3, 0 and 40.
  void writeRefs() {
    // Field 2 is left unset and reads as 0. Saving under fixed numbers overwrites whatever an
    // earlier case made of these records, so each case starts from "3,0,40".
    std::string body;
    for (int n = 11; n <= 13; ++n)
      body += "call GetRec 0, " + ref + "\ncall SetField 1, 3, 'Int'\ncall SetField 3, 40, 'Int'\n" +
              "call SaveRec " + std::to_string(n) + "\n";
    ASSERT_EQ(runScript(body), 0);
  }
  std::string refsOf(unsigned long n) {
    std::unique_ptr<KLVItem> rec(load(n));
    if (!rec || rec->numFields() < 3) return "<none>";
    std::string out;
    for (unsigned long f = 1; f <= 3; ++f)
      out += (f > 1 ? "," : "") + std::to_string(static_cast<KLVInt*>(rec->fieldData(f))->value);
    return out;
  }
  // The string is built with an explicit length, so zero bytes inside the slot are kept and
  // compared too.
  std::string slot(unsigned long n) {
    unsigned char image[KLVVDB_SLOT_SIZE] = {};
    vdb()->readSlot(n, image);
    return std::string(reinterpret_cast<char*>(image), sizeof image);
  }
  // Gives 0 when the call leaves the type unset.
  unsigned long typeOf(unsigned long n) {
    unsigned long type = 0;
    vdb()->getTypeWithoutLoading(n, type);
    return type;
  }

  std::string ref;
};

TEST_F(RexxMaps, ReferencesOfMarkedRecordsFollowTheMap) {
  struct Case {
    const char* what;
    const char* script;
    // Fields A, B and C of records 11, 12 and 13 after the conversion.
    const char* r11;
    const char* r12;
    const char* r13;
  } cases[] = {
      {"mapped and marked", "call InitRecMap 10\ncall AddRecMapping 3, 12\n", "3,0,40", "12,0,40", "3,0,40"},
      {"not marked", "call InitRecMap 10\ncall AddRecMapping 3, 12, 'dontaddtochecklist'\n", "3,0,40", "3,0,40",
       "3,0,40"},
      {"skipped type", "call InitRecMap 10\ncall AddRecMapping 3, 12\ncall SetSkipListForRecMap REF\n", "3,0,40",
       "3,0,40", "3,0,40"},
      {"grown table", "call InitRecMap 2\ncall AddRecMapping 40, 41\ncall AddRecMapping 3, 13\n", "3,0,40", "3,0,40",
       "13,0,41"},
  };
  // AddRecMapping 3, 12 does two things: it maps 3 to 12 and marks record 12 for conversion.
  // Record 12 then reads "12,0,40", while 11 and 13 still hold 3 because they are not marked. In
  // the last case the table starts at 2 and must grow to take 40; record 13 is marked, so its 3
  // becomes 13 and its 40 becomes 41.
  for (const Case& c : cases) {
    writeRefs();
    // The first line sets the REXX variable that the skip list case names as REF, since letter
    // case does not matter in variable names.
    ASSERT_EQ(runScript("ref = " + ref + "\n" + c.script + "call ConvertRecNumsUsingRecMap\n"), 0) << c.what;
    EXPECT_EQ(refsOf(11), c.r11) << c.what;
    EXPECT_EQ(refsOf(12), c.r12) << c.what;
    EXPECT_EQ(refsOf(13), c.r13) << c.what;
  }
  EXPECT_TRUE(messages().empty());

  // A marked record none of whose references change is not written again.
  writeRefs();
  // The raw slot is compared because a rewrite with equal fields would not show in refsOf(). The
  // mapping marks record 13, but none of its fields holds 7.
  const std::string before = slot(13);
  ASSERT_EQ(runScript("call InitRecMap 10\ncall AddRecMapping 7, 13\ncall ConvertRecNumsUsingRecMap\n"), 0);
  EXPECT_EQ(slot(13), before);
}

TEST_F(RexxMaps, CallsBeforeTheirMapOrWithNegativeNumbersAreRefused) {
  // The first five use a map that was not set up in their own run. The other three give a negative
  // size, a negative old type and a negative new record number.
  const char* const refused[] = {
      "call AddRecMapping 1, 2",        "call SetSkipListForRecMap 5",  "call ConvertRecNumsUsingRecMap",
      "call AddRecTypeMapping 1, 2",    "call ConvertRecTypesUsingMap", "call InitRecMap -1",
      "call InitRecTypeMap 3\ncall AddRecTypeMapping -1, 2", "call InitRecMap 5\ncall AddRecMapping 1, -2",
  };
  for (const char* body : refused) {
    EXPECT_EQ(runScript(std::string(body) + "\n"), RC_FAILED) << body;
    messages();
  }
  ASSERT_EQ(runScript("call InitRecMap 'x'\ncall AddRecMapping 1, 2\n"), RC_FAILED);
  // Only the first message is compared, because a failed run adds its own message at the end.
  EXPECT_EQ(messages().front(), "The 1st argument to InitRecMap ('x') is not a valid number.");
}

TEST_F(RexxMaps, RecordTypesChangeWithoutLoading) {
  ASSERT_EQ(runScript("call GetRec 0, " + std::to_string(person) + "\ncall DisplayMessage SaveRec()\n"), 0);
  const unsigned long rec = std::stoul(messages().at(0));
  // The type of "Cur" is stored with its next save.
  ASSERT_EQ(runScript("call GetRec " + std::to_string(rec) + "\ncall SetRecType " + ref + "\ncall SaveRec\n"), 0);
  EXPECT_EQ(std::to_string(typeOf(rec)), ref);
  // The first argument is the type to look for and the second the type to give, so this turns the
  // record back into a Person.
  ASSERT_EQ(runScript("call ConvertRecsToNewType " + ref + ", " + std::to_string(person) + "\n"), 0);
  ASSERT_EQ(typeOf(rec), person);

  // A REXX expression, not a number: the interpreter works it out wherever it is pasted into a
  // script.
  const std::string phone = "GetTypeGivenName('Phone')";
  const std::string p = std::to_string(person);
  struct Case {
    std::string script;
    std::string type;   // of the record afterwards, as a REXX expression
  } cases[] = {
      {"call InitRecTypeMap 1\ncall AddRecTypeMapping " + p + ", " + phone + "\ncall ConvertRecTypesUsingMap 'In'\n",
       phone},
      {"call ConvertRecsToNewType " + phone + ", " + p + "\n", p},
      {"call InitRecTypeMap 1\ncall AddRecTypeMapping " + p + ", " + phone +
           "\ncall ConvertRecTypesUsingMap 'In', 'x'\n",
       phone},
      {"call ConvertRecsToNewType " + phone + ", " + phone + "\n", phone},
  };
  // The order of the cases matters, as each starts from the type the one before left: Person to
  // Phone, back to Person, to Phone again, and last Phone to Phone, which changes nothing.
  for (const Case& c : cases) {
    ASSERT_EQ(runScript(c.script + "call DisplayMessage " + c.type + "\n"), 0) << c.script;
    // The expected type is the first message, so the conversion itself must not show one.
    EXPECT_EQ(std::to_string(typeOf(rec)), messages().at(0)) << c.script;
  }
}

}  // namespace
