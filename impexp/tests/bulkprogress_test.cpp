// A bulk job's batch of saves is made safe before the user is told of it: a
// progress text or a message box finds its records in the files.
#include <gtest/gtest.h>
#include <filesystem>
#include "impexp_fixture.h"
#include "klvbulkwrites.h"
#include "klvstatuswindow.h"

namespace {

using namespace impexptest;

class BulkProgress : public ScriptRun {
protected:
  uintmax_t dataSize() { return std::filesystem::file_size(dir->path + "/item.db"); }
};

}  // namespace

TEST_F(BulkProgress, TheRecordsSavedSoFarAreInTheFilesWhenTheUserIsToldOrAsked) {
  definePerson();
  const uintmax_t empty = dataSize();
  KLVBulkWrites bulk;
  KLVStatusWindow status(nullptr, "Importing");
  struct Step {
    const char* name;
    std::function<void()> tell;
  };
  const Step steps[] = {
      {"a progress text", [&] { status.setText("10 records imported"); }},
      {"a message box", [&] { KLVMsg::userMsg("Halfway", KLVStyle::notice, nullptr); }},
  };
  uintmax_t before = empty;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (int i = 0; i < 10; ++i) ASSERT_NE(addPerson("Ames", "Ann"), 0u);
    EXPECT_EQ(dataSize(), before) << "saved at once";
    step.tell();
    EXPECT_GT(dataSize(), before) << "not safe when told";
    before = dataSize();
  }
  EXPECT_EQ(bulk.flush(), RC_OK);
}
