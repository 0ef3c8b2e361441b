// Main of every test program: the offscreen window system on the main thread, the
// user resource library, and message boxes answered with their default button
// (tests that care set their own responder or queue answers).
#include <gtest/gtest.h>
#include <cstdlib>
#include "iapp.h"
#include "ireslib.h"
#include "testing.h"

namespace {
// The whole program runs as one process: whatever a test set in the test
// interface (a responder, a modal hook, queued answers) is put back after it,
// so that the next test never meets a real modal box nobody answers.
class TestInterfaceReset : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::queueResponses({});
    ITesting::setModalHook(nullptr);
    ITesting::queueModalActions({});
    ITesting::setFontDialogResponder(nullptr);
  }
};
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  IApplication::initialize(argc, argv);
  IResourceLibrary::setUserResourceLibrary("KLVOOR01");
  ITesting::setMessageResponder(ITesting::answerDefault);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestInterfaceReset);
  return RUN_ALL_TESTS();
}
