// Main of every test program: the offscreen window system on the main thread, the
// user resource library, and message boxes answered with their default button
// (tests that care set their own responder or queue answers).
#include <gtest/gtest.h>
#include <cstdlib>
#include "iapp.h"
#include "ireslib.h"
#include "testing.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  IApplication::initialize(argc, argv);
  IResourceLibrary::setUserResourceLibrary("KLVOOR01");
  ITesting::setMessageResponder(ITesting::answerDefault);
  return RUN_ALL_TESTS();
}
