// A data directory with a run state of the built-in script functions on the
// test's thread, message boxes answered and recorded, and a small user type
// "Person" with an array of "Phone" sub-records built through the script API.
#pragma once
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "datadir_fixture.h"
#include "impexp.h"
#include "klvdeffuncs.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"
#include "testing.h"

namespace impexptest {

using namespace itemstest;

// Fields of the test type "Person".
enum : unsigned long { LAST_NAME = 1, FIRST_NAME = 2, ZIP_CODE = 3, PHONES = 4, NOTE = 5 };
// Fields of its "Phone" sub-records.
enum : unsigned long { PHONE_KIND = 1, PHONE_NUMBER = 2 };

inline KLVInt I(long v) { return KLVInt(v, 32, 1, 0); }

class ScriptRun : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::clearShownMessages();
    ITesting::setMessageResponder(ITesting::answerDefault);
    dir = std::make_unique<DataDir>();
    CurProgram = &dir->program;
    CurModule = dir->module;
    globals = std::make_unique<RexxGlobals>(nullptr, nullptr);
    CurRexxGlobals = globals.get();
  }
  void TearDown() override {
    CurRexxGlobals = nullptr;
    globals.reset();
    dir.reset();
    ITesting::clearShownMessages();
  }

  // The texts of the boxes shown since the last call.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : ITesting::shownMessages()) out.push_back(m.text.std());
    ITesting::clearShownMessages();
    return out;
  }

  // "Phone" (Kind, Number) and "Person" (Last Name, First Name, Zip Code, the
  // array Phone, Note); the type number of Person.
  unsigned long definePerson() {
    SetNewDef(CurRexxGlobals, "Phone", I(0), "", I(0), I(0));
    AddFieldDef(CurRexxGlobals, I(FIELD_TYPE_INT), I(0), I(0), I(0), "Kind");
    AddFieldDef(CurRexxGlobals, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Number");
    unsigned long phone = SaveRec(CurRexxGlobals, "");
    SetNewDef(CurRexxGlobals, "Person", I(0), "", I(0), I(0));
    AddFieldDef(CurRexxGlobals, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Last Name");
    AddFieldDef(CurRexxGlobals, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "First Name");
    AddFieldDef(CurRexxGlobals, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Zip Code");
    AddFieldDef(CurRexxGlobals, I(FIELD_TYPE_ARRAY), I(0), I(static_cast<long>(phone)), I(0), "Phone");
    AddFieldDef(CurRexxGlobals, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Note");
    person = SaveRec(CurRexxGlobals, "");
    EXPECT_NE(phone, 0u);
    EXPECT_NE(person, 0u);
    return person;
  }

  // Stores a Person with the given fields and phone numbers; its number.
  unsigned long addPerson(const char* last, const char* first, const char* note = "",
                          std::vector<const char*> phones = {}) {
    GetRecByNum(CurRexxGlobals, 0, person, 0);
    SetField(CurRexxGlobals, LAST_NAME, last, "", "");
    SetField(CurRexxGlobals, FIRST_NAME, first, "", "");
    SetField(CurRexxGlobals, NOTE, note, "", "");
    for (const char* p : phones) {
      GetSubRec(CurRexxGlobals, PHONES, 0, "");
      SetField(CurRexxGlobals, PHONE_NUMBER, p, "", "SubRec");
      SaveRecToOutputDb(CurRexxGlobals, 0, "SubRec");
    }
    return SaveRec(CurRexxGlobals, "");
  }

  KLVItem* load(unsigned long n) { return dir->general->getItem(n, nullptr, 0, 0); }

  static void writeFile(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }

  std::unique_ptr<DataDir> dir;
  std::unique_ptr<RexxGlobals> globals;
  unsigned long person = 0;
};

}  // namespace impexptest
