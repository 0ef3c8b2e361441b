// A data directory with a run state of the built-in script functions, message
// boxes answered and recorded, and a small user type "Person" with an array of
// "Phone" sub-records built through the script API.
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
#include "persontype_fixture.h"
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
    newRunState();
  }
  void TearDown() override {
    g = nullptr;
    globals.reset();
    dir.reset();
    ITesting::clearShownMessages();
  }

  // A run state for the data directory's module and program, as the
  // command-file dispatch makes one; the functions get it as g.
  void newRunState() {
    globals = std::make_unique<RexxGlobals>(nullptr, nullptr);
    globals->module = dir->module;
    globals->program = &dir->program;
    g = globals.get();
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
  unsigned long definePerson() { return person = DefinePersonType(g, "Phone"); }

  // Stores a Person with the given fields and phone numbers; its number.
  unsigned long addPerson(const char* last, const char* first, const char* note = "",
                          std::vector<const char*> phones = {}) {
    GetRecByNum(g, 0, person, 0);
    SetField(g, LAST_NAME, last, "", "");
    SetField(g, FIRST_NAME, first, "", "");
    SetField(g, NOTE, note, "", "");
    for (const char* p : phones) {
      GetSubRec(g, PHONES, 0, "");
      SetField(g, PHONE_NUMBER, p, "", "SubRec");
      SaveRecToOutputDb(g, 0, "SubRec");
    }
    return SaveRec(g, "");
  }

  KLVItem* load(unsigned long n) { return dir->general->getItem(n, nullptr, 0, 0); }

  static void writeFile(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }

  std::unique_ptr<DataDir> dir;
  std::unique_ptr<RexxGlobals> globals;
  RexxGlobals* g = nullptr;
  unsigned long person = 0;
};

}  // namespace impexptest
