// A data directory with a small user type "Person" (with an array of "Phone"
// sub-records), message boxes answered and recorded, and command files written
// into the directory and run through the REXX library's entry.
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
#include "klvrexxrun.h"
#include "persontype_fixture.h"
#include "testing.h"

namespace rexxtest {

using namespace itemstest;

enum : unsigned long { LAST_NAME = 1, FIRST_NAME = 2, ZIP_CODE = 3, PHONES = 4, NOTE = 5 };
enum : unsigned long { PHONE_KIND = 1, PHONE_NUMBER = 2 };

inline KLVInt I(long v) { return KLVInt(v, 32, 1, 0); }

class RexxRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::clearShownMessages();
    ITesting::setMessageResponder(ITesting::answerDefault);
    dir = std::make_unique<DataDir>();
    dir->program.setTitle("Quorvale");
  }
  void TearDown() override {
    dir.reset();
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownMessages();
  }

  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : ITesting::shownMessages()) out.push_back(m.text.std());
    ITesting::clearShownMessages();
    return out;
  }

  // Defines Person through the built-in script functions, in a run state of its own.
  unsigned long definePerson() {
    RexxGlobals globals(nullptr, nullptr);
    return person = impexptest::DefinePersonType(&globals, "Phones");
  }

  static void writeFile(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }

  // Writes the script (a comment line first, as REXX wants) and runs it.
  int runScript(const std::string& body, std::vector<KLVString> args = {}, const char* firstArg = "",
                KLVSearch* search = nullptr) {
    writeFile("test.cmd", "/* test */\n" + body);
    return run("test.cmd", std::move(args), firstArg, search);
  }

  int run(const char* file, std::vector<KLVString> args = {}, const char* firstArg = "",
          KLVSearch* search = nullptr) {
    std::vector<KLVString*> pointers;
    for (auto& a : args) pointers.push_back(&a);
    return CallRexxFile(dir->module, nullptr, nullptr, file, firstArg, static_cast<int>(pointers.size()),
                        pointers.empty() ? nullptr : pointers.data(), search);
  }

  KLVItem* load(unsigned long n) { return dir->general->getItem(n, nullptr, 0, 0); }

  std::unique_ptr<DataDir> dir;
  unsigned long person = 0;
};

}  // namespace rexxtest
