// The time-management modules' tests: the data directory of the module tests
// with the Person type, on which each test builds the modules it needs.
#pragma once
#include <functional>
#include "item.h"
#include "klvmodules.h"
#include "modules_fixture.h"

namespace impexptest {

class TimeModuleTest : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    SetAutoLinkAndScaling("OFF");
    person = count() + 1;
    ASSERT_EQ(BuildModule(g, PersonTable()), RC_OK);
  }
  // Builds a module as the module addition does, then opens the indexes it
  // made as a new database does when it is next opened; the record count
  // before.
  unsigned long build(const std::function<int()>& builder) {
    const unsigned long before = count();
    SetAutoLinkAndScaling("OFF");
    EXPECT_EQ(builder(), RC_OK);
    SetAutoLinkAndScaling("ON");
    OpenNewItemIndexes(nullptr);
    return before;
  }
  // A saved record of type whose field 1 holds the text; its number.
  unsigned long named(unsigned long type, const char* text) {
    GetRecByNum(g, 0, type, 0);
    SetField(g, 1, text, "", "");
    return SaveRec(g, "");
  }
};

}  // namespace impexptest
