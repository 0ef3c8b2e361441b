#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include "iapp.h"
#include "iframe.h"
#include "imsgbox.h"
#include "ithread.h"
#include "picturepath.h"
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

namespace {
// On a real X display (QT_QPA_PLATFORM=xcb) keys come from the X server
// (xdotool); elsewhere through Qt's input road of the active window.
bool OnXDisplay() {
  const char* p = std::getenv("QT_QPA_PLATFORM");
  return p && std::string(p) == "xcb" && std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

void Press(const std::string& keys) {
  if (OnXDisplay()) {
    EXPECT_EQ(std::system(("xdotool key --delay 30 " + keys).c_str()), 0) << keys;
    return;
  }
  std::istringstream words(keys);
  for (std::string k; words >> k;) {
    if (k == "Return") ITesting::typeKey(nullptr, IKeyboardEvent::newLine);
    else if (k == "Escape") ITesting::typeKey(nullptr, IKeyboardEvent::esc);
    else if (k == "Tab") ITesting::typeKey(nullptr, IKeyboardEvent::tab);
    else if (k == "space") ITesting::typeKey(nullptr, IKeyboardEvent::space);
    else if (k.rfind("alt+", 0) == 0) ITesting::typeCharacter(nullptr, k[4], IKeyboardEvent::altFlag);
  }
}

// Boxes for the owner asked for from another thread, answered with keys once
// each is the active window with its default button focused.
void AnswerWithKeys(IWindow* owner, const std::string& picture) {
  struct Case {
    const char* keys;
    IMessageBox::Response answer;
  } cases[] = {
      {"Return", IMessageBox::no}, {"Escape", IMessageBox::cancel}, {"Tab space", IMessageBox::cancel},
      {"alt+y", IMessageBox::yes},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    bool sent = false, defaultFocused = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (sent || !box || !box->isActiveWindow()) return;
      auto* focus = qobject_cast<QPushButton*>(QApplication::focusWidget());
      if (!focus || focus->window() != box) return;
      sent = true;
      defaultFocused = focus->isDefault();
      const std::string name = picture + "-" + std::to_string(n) + ".png";
      box->grab().save(QString::fromStdString(TestPicturePath(name)));
      if (OnXDisplay()) std::system(("import -window root " + TestPicturePath("display-" + name)).c_str());
      Press(c.keys);
    });
    poll.start();
    std::thread t([&] {
      answer = IMessageBox(owner).show("Go on with the job?", IMessageBox::yesNoCancelButton | IMessageBox::defButton2);
      done = true;
    });
    EXPECT_TRUE(ITesting::waitUntil([&] { return done.load(); }, 15000)) << c.keys << ": the box took no key";
    if (!done) {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
      ITesting::waitUntil([&] { return done.load(); }, 3000);
    }
    t.join();
    poll.stop();
    EXPECT_TRUE(sent) << c.keys << ": the box never became the active window with its default button focused";
    EXPECT_TRUE(defaultFocused) << c.keys;
    EXPECT_EQ(answer, c.answer) << c.keys;
    ++n;
  }
}
}  // namespace

// A box that another thread asks for takes the keyboard once shown, whatever
// window was active: a window of no owner, or a job's window that runs
// modally over the box's owner. It is the active window, its default button
// has the focus (and shows it), and Enter, Esc, Tab with Space and Alt with a
// button's letter answer it.
TEST(IMessageBox, ABoxAskedForFromAnotherThreadTakesItsKeys) {
  ITesting::setMessageResponder(nullptr);
  {
    QWidget busy;
    busy.setWindowTitle("Busy window");
    busy.resize(300, 200);
    busy.show();
    busy.activateWindow();
    ITesting::waitUntil([&] { return busy.isActiveWindow(); }, 3000);
    // The user works in it: on a display the window manager then keeps its
    // focus from windows that ask for it later without a newer user action.
    if (OnXDisplay()) std::system("xdotool key --delay 30 shift");
    ITesting::processEventsFor(100);
    AnswerWithKeys(nullptr, "msgbox-keys");
  }
  IFrameWindow main(1, nullptr, nullptr, IRectangle(100, 100, 700, 500));
  main.setTitle("Main");
  main.show();
  IFrameWindow job(2, nullptr, &main, IRectangle(200, 150, 500, 350));
  job.setTitle("Job");
  bool ran = false;
  ITesting::queueModalActions({[&](IFrameWindow& f) {
    ran = true;
    ITesting::waitUntil([&] { return f.widget()->isActiveWindow(); }, 3000);
    AnswerWithKeys(&main, "msgbox-keys-job");
    f.dismiss(1);
  }});
  job.showModally();
  EXPECT_TRUE(ran);
  ITesting::setMessageResponder(ITesting::answerDefault);
}
