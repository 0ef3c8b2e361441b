#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "iapp.h"
#include "imsgbox.h"
#include "ithread.h"
#include "testing.h"

TEST(IMessageBox, SecondThreadBoxShowsOnMainThreadAndAnswersTheCaller) {
  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::no});
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  unsigned long callerId = 0;
  std::thread t([&] {
    callerId = IThread::currentId();
    answer = IMessageBox(nullptr).show("Continue?", IMessageBox::yesNoButton | IMessageBox::queryIcon);
    done = true;
  });
  while (!done) IApplication::processMsgs();
  t.join();
  EXPECT_EQ(answer, IMessageBox::no);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].onMainThread);
  EXPECT_NE(shown[0].threadId, callerId);
  EXPECT_EQ(shown[0].text, IString("Continue?"));
  EXPECT_EQ(shown[0].style, (IMessageBox::yesNoButton | IMessageBox::queryIcon).asUnsignedLong());
}

TEST(IMessageBox, DefaultResponseFollowsButtonsAndDefaultButton) {
  EXPECT_EQ(IMessageBox::defaultResponse(IMessageBox::okButton), IMessageBox::ok);
  EXPECT_EQ(IMessageBox::defaultResponse(IMessageBox::yesNoButton), IMessageBox::yes);
  EXPECT_EQ(IMessageBox::defaultResponse(IMessageBox::yesNoCancelButton | IMessageBox::defButton3), IMessageBox::cancel);
  EXPECT_EQ(IMessageBox::defaultResponse(IMessageBox::retryCancelButton | IMessageBox::defButton2), IMessageBox::cancel);
}
