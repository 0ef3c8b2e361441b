// The frame-window family on the offscreen platform: dialogs and their settings,
// entry windows, the frame tool bar, window placement, handlers and the
// background thread.
#include <gtest/gtest.h>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include "iaccel.h"
#include "iapp.h"
#include "iclipbrd.h"
#include "icontrol.h"
#include "idll.h"
#include "iflytext.h"
#include "iguicolor.h"
#include "ireslib.h"
#include "ithread.h"
#include "klvbackground.h"
#include "klvframe.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvprogram.h"
#include "klvstatuswindow.h"
#include "klvwinsvc.h"
#include "profile.h"
#include "testing.h"
#include "toolbar.h"
#include "picturepath.h"

namespace {
// Templates for the tests. Dialog 900 is the customer window and 910 a view without a title. The
// tilde marks each mnemonic, and no letter occurs twice within a dialog. GROUP on Save begins the
// set of buttons the arrow keys move through, and DEFAULT makes Save the button that buttonSetup
// returns to. The tests rely on the button ids 1 and 2 as the OK and Quit commands.
const char* script = R"(
DIALOG 900 "Customer" 0 0 200 90
BEGIN
  CONTROL 901 STATIC "~Name:" 8 70 40 10
  CONTROL 902 ENTRYFIELD "" 52 70 120 10 TABSTOP
  CONTROL 903 STATIC "~Phone:" 8 52 40 10
  CONTROL 904 ENTRYFIELD "" 52 52 80 10 TABSTOP
  CONTROL 1 BUTTON "~Save" 8 8 44 14 TABSTOP GROUP DEFAULT
  CONTROL 2 BUTTON "~Quit" 56 8 44 14
  CONTROL 905 BUTTON "~Details" 104 8 44 14
END
DIALOG 910 "" 0 0 160 40 NOTITLE
BEGIN
  CONTROL 911 STATIC "~Name:" 4 20 30 10
  CONTROL 912 ENTRYFIELD "" 40 20 100 10 TABSTOP
END
)";

// Parses the script at the first call and keeps the library until the program ends, so the
// resource ids made from it stay usable.
const IResourceLibrary& lib() {
  static std::unique_ptr<IResourceLibrary> l = IResourceLibrary::fromText(script);
  return *l;
}
// Built before main starts. Its initializer calls lib(), so the library is complete first and, as
// statics go in reverse order, is destroyed after this id.
const IResourceId customer(900, lib());

std::string picturePath(const char* name) {
  return TestPicturePath(name);
}

// Counts the requests for product information, which the help command 1306 should make, and shows
// nothing.
class TestProgram : public KLVProgram {
public:
  int showProductInfo(int asLogo) override {
    ++productInfoShown;
    return asLogo;
  }
  int productInfoShown = 0;
};

// Counts the colour calls and keeps the real behaviour.
class TestOptions : public KLVProfileOptions {
public:
  // Loading and saving do nothing, so the tests neither depend on stored settings nor change them.
  int loadProfile() override { return 0; }
  int saveProfile() override { return 0; }
  int setWindowColor(IFrameWindow* w) override {
    applied.push_back(w);
    return KLVProfileOptions::setWindowColor(w);
  }
  int saveWindowColor(IFrameWindow* w) override {
    saved.push_back(w);
    return KLVProfileOptions::saveWindowColor(w);
  }
  // The windows in call order. A saved window may be deleted by the time it is checked, so these
  // pointers are for comparing only.
  std::vector<IFrameWindow*> applied, saved;
};

// Gives each test its own program and settings objects, installed as the current ones, and puts
// the earlier program back afterwards.
class WindowTest : public ::testing::Test {
protected:
  // The options are attached before KLVProgInit makes the program current. The modal hook and the
  // lists of shown modals and messages are kept by ITesting outside the fixture, so leftovers of
  // an earlier test are cleared here.
  void SetUp() override {
    previous_ = KLVGetProgram();
    program_.setOptions(&options_);
    KLVProgInit(&program_, 0);
    ITesting::clearShownModals();
    ITesting::clearShownMessages();
    ITesting::setModalHook(nullptr);
  }
  // The earlier program must be current again before program_ and options_ are destroyed with the
  // fixture, which happens right after this.
  void TearDown() override {
    ITesting::setModalHook(nullptr);
    ITesting::clearShownModals();
    KLVProgInit(previous_, 0);
  }
  TestProgram program_;
  TestOptions options_;
  KLVProgram* previous_ = nullptr;
};

// A dialog that logs its commands; Quit may be refused (as a record window
// does when the user cancels its save question).
class LoggingDialog : public KLVDialog {
public:
  using KLVDialog::KLVDialog;
  std::vector<unsigned long> commands;
  bool refuseQuit = false;
  int command(ICommandEvent& e) override {
    commands.push_back(e.commandId());
    // Returning 1 without calling the base marks the command as handled, so the dialog stays open.
    if (e.commandId() == 2 && refuseQuit) return 1;
    return KLVDialog::command(e);
  }
};

// Handler and save answers of an entry window, with what was called.
struct Calls {
  // Rows such as {1, 0, 1} fill these in the order written here, beforeSave, afterSave, save,
  // which is not the order in which they run.
  int beforeSave = 0, afterSave = 0, save = 0;
};

// Answers beforeSave with a fixed value, where anything but 0 refuses the save, and counts both
// calls. The Calls object is held by reference and must outlive the handler.
class CountingHandler : public KLVBrowseHandler {
public:
  CountingHandler(Calls& c, int answer) : calls(c), answer(answer) {}
  int beforeSave(KLVRec* r, int how) override {
    ++calls.beforeSave;
    EXPECT_EQ(how, 0);
    seen = r;
    return answer;
  }
  int afterSave(KLVRec*, int how, int wasNew) override {
    ++calls.afterSave;
    EXPECT_EQ(how, 0);
    EXPECT_EQ(wasNew, 0);
    return 0;
  }
  Calls& calls;
  int answer;
  // The record handed to beforeSave. The tests pass the address of an int as record data, so it
  // may be compared but never dereferenced.
  KLVRec* seen = nullptr;
};

// An entry window whose save does nothing but count and return a chosen answer: 0 lets the window
// close, 1 keeps it open. It also records each command and the base class's answer to it.
class TestEntryWindow : public KLVEntryWindow {
public:
  TestEntryWindow(Calls& c, int saveAnswer, void* data)
      : KLVEntryWindow(customer, nullptr, data, 0, 0), calls(c), saveAnswer(saveAnswer) {}
  int save(unsigned int how) override {
    EXPECT_EQ(how, 0u);
    ++calls.save;
    return saveAnswer;
  }
  int command(ICommandEvent& e) override {
    commands.push_back(e.commandId());
    lastResult = KLVEntryWindow::command(e);
    return lastResult;
  }
  Calls& calls;
  int saveAnswer;
  int lastResult = 0;
  std::vector<unsigned long> commands;
};
}  // namespace

// When Quit is accepted, the system close ends the dialog with result 2. When it is refused, the
// dialog is still modal, and the OK that follows ends it with result 1. In both cases the first
// command logged must be 2.
TEST_F(WindowTest, SystemCloseOfADialogIsCommandTwo) {
  struct { bool refuse; unsigned long result; } cases[] = {{false, 2}, {true, 1}};
  for (auto& c : cases) {
    LoggingDialog dlg(customer, nullptr, 0, 0);
    dlg.refuseQuit = c.refuse;
    // showModally returns only when the dialog has ended, so what the user would do is queued
    // before the call.
    ITesting::queueModalActions({[](IFrameWindow& w) {
      ITesting::chooseSystemClose(w);
      // Lets the close take effect before isModal is asked.
      ITesting::processEventsFor(20);
      // A refused quit leaves the window up; end it with OK then.
      if (w.isModal()) ITesting::sendCommand(w, 1);
    }});
    EXPECT_EQ(dlg.showModally(), c.result) << c.refuse;
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.front(), 2u) << c.refuse;
  }
}

// Without the flag the constructor applies the settings' colour and the destructor stores the
// window's colour back. KLVWIN_NO_COLORS switches off both directions, and the dialog then has the
// system's dialog background.
TEST_F(WindowTest, ColoursComeFromTheSettingsUnlessFlagBitTwo) {
  options_.windowColor = IColor(10, 120, 200);
  struct { unsigned int flags; bool usesSettings; } cases[] = {{0, true}, {KLVWIN_NO_COLORS, false}};
  for (auto& c : cases) {
    options_.applied.clear();
    options_.saved.clear();
    auto dlg = std::make_unique<KLVDialog>(customer, nullptr, c.flags, 0);
    if (c.usesSettings) {
      ASSERT_EQ(options_.applied.size(), 1u);
      EXPECT_EQ(options_.applied[0], dlg.get());
      EXPECT_EQ(dlg->backgroundColor(), IColor(10, 120, 200));
    } else {
      EXPECT_TRUE(options_.applied.empty());
      EXPECT_EQ(dlg->backgroundColor(), IColor(IGUIColor(IGUIColor::dialogBgnd)));
    }
    // A colour changed while the window is open; whether it reaches the settings is decided when
    // the dialog is destroyed below.
    dlg->setBackgroundColor(IColor(1, 2, 3));
    // Keeps the address for the comparison after reset has deleted the dialog.
    IFrameWindow* raw = dlg.get();
    dlg.reset();
    if (c.usesSettings) {
      EXPECT_EQ(options_.saved, std::vector<IFrameWindow*>{raw});
      EXPECT_EQ(options_.windowColor, IColor(1, 2, 3));
    } else {
      EXPECT_TRUE(options_.saved.empty());
      EXPECT_EQ(options_.windowColor, IColor(10, 120, 200));
    }
    // The first row has just stored (1, 2, 3) in the settings. Without this the second row would
    // start from that colour and fail its check for (10, 120, 200).
    options_.windowColor = IColor(10, 120, 200);
  }
}

TEST_F(WindowTest, APlainDialogIsCentredWithoutToolBarOrMenuBar) {
  KLVDialog dlg(customer, nullptr, 0, 0);
  EXPECT_EQ(dlg.toolBar, nullptr);
  EXPECT_FALSE(dlg.hasMenuBar());
  EXPECT_TRUE(dlg.extensions().empty());
  EXPECT_EQ(dlg.rect().center(), IRectangle(IWindow::screenSize()).center());
  EXPECT_EQ(dlg.constructed, 1);
  // With KLVWIN_NO_CENTER the template's own origin counts, which is 0, 0 for dialog 900.
  KLVDialog notCentred(customer, nullptr, KLVWIN_NO_CENTER, 0);
  EXPECT_EQ(notCentred.position(), IPoint(0, 0));   // where the template puts it
}

TEST_F(WindowTest, TheToolBarHasHelpThenPopUpAndNoneWhenTheSettingIsOff) {
  {
    KLVDialog dlg(customer, nullptr, KLVWIN_HELP_BUTTON | KLVWIN_POPUP_BUTTON, 0);
    ASSERT_NE(dlg.toolBar, nullptr);
    EXPECT_EQ(dlg.toolBar->id(), 1500u);
    EXPECT_TRUE(dlg.isAnExtension(dlg.toolBar));
    // The children are expected in the order they were added, Help before PopUp; the positions
    // checked further down confirm the same order on the screen.
    std::vector<IWindow*> buttons = dlg.toolBar->children();
    ASSERT_EQ(buttons.size(), 2u);
    dlg.show();
    ITesting::processEventsFor(10);
    EXPECT_EQ(buttons[0]->id(), 1404u);
    EXPECT_EQ(buttons[1]->id(), 1403u);
    EXPECT_LT(buttons[0]->position().x(), buttons[1]->position().x());
    // The client keeps the 200 by 90 dialog units of the template, so the tool bar takes no room
    // from the controls.
    EXPECT_EQ(dlg.client()->size(), IFrameWindow::dialogUnitsToPixels(ISize(200, 90)));   // the frame grew
    EXPECT_EQ(dlg.toolBar->backgroundColor(), IColor(IGUIColor(IGUIColor::dialogBgnd)));
    // The pressed help button is a command of the frame.
    LoggingDialog* none = nullptr;
    (void)none;
    EXPECT_TRUE(ITesting::writePicture(dlg, picturePath("dialog-with-toolbar.png")));
    ITesting::hover(*buttons[0]);
    ITesting::processEventsFor(50);
    // The fly-over text is a single window with id 1600. It exists soon after the pointer arrives
    // but is still hidden after 50 ms, shows up within a second, and only changes its text when
    // the pointer moves to the next button.
    IWindow* fly = dlg.windowWithId(1600);
    ASSERT_NE(fly, nullptr);
    EXPECT_FALSE(fly->isVisible());
    EXPECT_TRUE(ITesting::waitUntil([&] { return fly->isVisible(); }, 1000));
    EXPECT_EQ(fly->text(), IString("Show Help For This Window"));
    ITesting::hover(*buttons[1]);
    EXPECT_TRUE(ITesting::waitUntil([&] { return fly->text() == IString("Show PopUp Menu For Selected Object"); }, 1000));
  }
  {
    KLVDialog help(customer, nullptr, KLVWIN_HELP_BUTTON, 0);
    ASSERT_NE(help.toolBar, nullptr);
    ASSERT_EQ(help.toolBar->children().size(), 1u);
    EXPECT_EQ(help.toolBar->children()[0]->id(), 1404u);
  }
  // The setting is read when a dialog is built, so the flag is cleared before the last one. It
  // needs no reset, since the next test has a program object of its own.
  program_.setToolBarFlag(0);
  KLVDialog off(customer, nullptr, KLVWIN_HELP_BUTTON | KLVWIN_POPUP_BUTTON, 0);
  EXPECT_EQ(off.toolBar, nullptr);
  EXPECT_EQ(off.windowWithId(1500), nullptr);
}

// The button has no handler of its own here: a click must arrive as command 1404 at the frame,
// exactly once.
TEST_F(WindowTest, TheToolBarsHelpButtonIsTheHelpCommandOfTheFrame) {
  LoggingDialog dlg(customer, nullptr, KLVWIN_HELP_BUTTON, 0);
  ASSERT_NE(dlg.toolBar, nullptr);
  auto* help = dynamic_cast<IButton*>(dlg.toolBar->children()[0]);
  ASSERT_NE(help, nullptr);
  help->click();
  ITesting::processEventsFor(10);
  EXPECT_EQ(dlg.commands, std::vector<unsigned long>{1404});
}

// OK asks the handlers first, then calls save, then tells the handlers, and each step can end the
// sequence. A refusal leaves save uncalled and becomes the command's result. A save answer of 1
// keeps the window open and skips afterSave. Only the third row gets through all three steps and
// closes.
TEST_F(WindowTest, EntryWindowOkRunsHandlersThenSaveThenTellsTheHandlers) {
  struct {
    const char* what;
    int handlerAnswer, saveAnswer;
    bool staysOpen;
    int result;
    Calls expected;
  } cases[] = {
      {"handler refuses", RC_SAVE_REFUSED, 0, true, RC_SAVE_REFUSED, {1, 0, 0}},
      {"save keeps it open", 0, 1, true, 1, {1, 0, 1}},
      {"all agree", 0, 0, false, 1, {1, 1, 1}},
  };
  for (auto& c : cases) {
    Calls calls;
    // Stands in for a record; only its address matters, and it must come out unchanged at the
    // handler.
    int data = 7;
    auto* w = new TestEntryWindow(calls, c.saveAnswer, &data);
    auto* h = new CountingHandler(calls, c.handlerAnswer);
    w->addHandler(h);
    bool openAfterOk = false;
    int okResult = 0;
    KLVRec* seen = nullptr;
    // DoEntryWindow deletes the window and its handler before it returns, so everything needed
    // from them is copied to locals while the dialog is still up.
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      ITesting::sendCommand(f, 1);
      openAfterOk = f.isModal();
      okResult = w->lastResult;
      seen = h->seen;
      // A window that stayed open must be ended here, or DoEntryWindow would not return. That
      // makes its modal result 2, against 1 for a window closed by OK.
      if (openAfterOk) ITesting::sendCommand(f, 2);
    }});
    EXPECT_EQ(DoEntryWindow(0, w), 0);   // and deletes the window with its handler
    EXPECT_EQ(openAfterOk, c.staysOpen) << c.what;
    EXPECT_EQ(okResult, c.result) << c.what;
    EXPECT_EQ(calls.beforeSave, c.expected.beforeSave) << c.what;
    EXPECT_EQ(calls.save, c.expected.save) << c.what;
    EXPECT_EQ(calls.afterSave, c.expected.afterSave) << c.what;
    EXPECT_EQ(static_cast<void*>(seen), static_cast<void*>(&data)) << c.what;
    auto modals = ITesting::shownModals();
    ASSERT_FALSE(modals.empty());
    EXPECT_EQ(modals.back().result, c.staysOpen ? 2u : 1u) << c.what;
    ITesting::clearShownModals();
  }
}

TEST_F(WindowTest, EntryWindowKeysCtrlSIsCommand1258AndCtrlQQuits) {
  Calls calls;
  TestEntryWindow w(calls, 0, nullptr);
  const IAcceleratorTable* table = w.acceleratorTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count(), 4u);
  ITesting::queueModalActions({[&](IFrameWindow& f) {
    // The focus is put in an entry field because the keys must work as commands there and not be
    // typed as text.
    f.windowWithId(902)->setFocus();
    ITesting::pressCharacter(f, 's', IKeyboardEvent::ctrlFlag);
    // Both cases of the letter are sent, as the table has to match either.
    ITesting::pressCharacter(f, 'S', IKeyboardEvent::ctrlFlag);
    EXPECT_TRUE(f.isModal());   // the entry window leaves 1258 alone
    ITesting::pressCharacter(f, 'q', IKeyboardEvent::ctrlFlag);
  }});
  EXPECT_EQ(w.showModally(), 2u);
  EXPECT_EQ(w.commands, (std::vector<unsigned long>{1258, 1258, 2}));
  EXPECT_EQ(w.lastResult, 1);
}

// Operation 46 replaces the frame's table and 47 appends to it. From ten own entries, 47 gives 10
// + 4 = 14 with the own ones at 0 to 9 and the first new one at 10. An unknown table id returns
// RC_NOT_FOUND and leaves the frame's table as it was.
TEST_F(WindowTest, AcceleratorTablesAreSetOrMergedOwnEntriesFirst) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(0, 0, 200, 100));
  std::vector<IAcceleratorTable::Entry> own;
  for (unsigned short i = 0; i < 10; ++i)
    own.push_back({IAcceleratorTable::virtualKey, static_cast<unsigned short>(IKeyboardEvent::f1 + i), static_cast<unsigned short>(100 + i)});
  EXPECT_EQ(AcceleratorTableControl(0, 47, &frame, 1201), 0);   // no table yet: set
  EXPECT_EQ(frame.acceleratorTable()->count(), 4u);
  IAcceleratorTable ten(own);
  frame.setAcceleratorTable(&ten);
  EXPECT_EQ(AcceleratorTableControl(0, 47, &frame, 1201), 0);
  const IAcceleratorTable* merged = frame.acceleratorTable();
  // The count has to stop the test when wrong, because the comparison below reads ten entries of
  // the merged table without checking its length.
  ASSERT_EQ(merged->count(), 14u);
  EXPECT_TRUE(std::equal(own.begin(), own.end(), merged->entries().begin()));
  EXPECT_EQ(merged->entries()[10].command, 1258);
  EXPECT_EQ(AcceleratorTableControl(0, 46, &frame, 64999), RC_NOT_FOUND);
  EXPECT_EQ(AcceleratorTableControl(0, 47, &frame, 64999), RC_NOT_FOUND);
  EXPECT_EQ(frame.acceleratorTable()->count(), 14u);
  EXPECT_EQ(AcceleratorTableControl(0, 46, &frame, 1201), 0);
  EXPECT_EQ(frame.acceleratorTable()->count(), 4u);
  EXPECT_EQ(AcceleratorTableControl(0, 12, &frame, 1201), 0);   // other operations do nothing
}

TEST_F(WindowTest, ClipboardTakesPlainTextOnlyWithOperation60) {
  // Gives the clipboard a known content, so that operation 61 can be seen to leave it alone
  // although it too returns 0.
  IClipboard::setText("before");
  EXPECT_EQ(ClipboardControl(0, 61, "ignored"), 0);
  EXPECT_EQ(IClipboard::text(), IString("before"));
  EXPECT_EQ(ClipboardControl(0, 60, "Müller, 12 Main St."), 0);
  EXPECT_EQ(IClipboard::text(), IString("Müller, 12 Main St."));
}

// A stored rectangle equal to the maximize rectangle maximises the frame. Otherwise shrink limits
// the size to the screen, verify centres a window whose title strip cannot be reached, and center
// always centres. The rectangle from 5000 to 5300 by 5000 to 5200 is 300 by 200, so centred it
// starts 150 left of and 100 below the middle.
TEST_F(WindowTest, StoredRectanglesAreMaximisedShrunkOrCentred) {
  IFrameWindow probe(1, nullptr, nullptr, IRectangle(0, 0, 100, 100));
  IRectangle screen = probe.maximizeRect();
  IPoint mid = IRectangle(IWindow::screenSize()).center();
  struct {
    const char* what;
    IRectangle stored;
    int shrink, verify, center;
    bool maximised;
    IRectangle expected;   // when not maximised
  } cases[] = {
      {"the screen maximises", screen, 1, 1, 0, true, {}},
      {"placed as stored", IRectangle(40, 30, 340, 230), 1, 1, 0, false, IRectangle(40, 30, 340, 230)},
      {"title strip off the screen: sized and centred", IRectangle(5000, 5000, 5300, 5200), 1, 1, 0, false,
       IRectangle(IPoint(mid.x() - 150, mid.y() - 100), ISize(300, 200))},
      {"off the screen without verify stays", IRectangle(5000, 5000, 5300, 5200), 0, 0, 0, false,
       IRectangle(5000, 5000, 5300, 5200)},
      {"wider than the screen keeps left and bottom", IRectangle(10, 20, 10 + screen.width() + 500, 220), 1, 1, 0,
       false, IRectangle(10, 20, 10 + screen.width(), 220)},
      {"centre asked for", IRectangle(0, 0, 200, 100), 0, 0, 1, false,
       IRectangle(IPoint(mid.x() - 100, mid.y() - 50), ISize(200, 100))},
  };
  for (auto& c : cases) {
    // A new frame for each row, so that a maximised one does not affect the next.
    IFrameWindow frame(1, nullptr, nullptr, IRectangle(0, 0, 100, 100));
    EXPECT_EQ(SetAndVerifyWindowSizeAndPos(&frame, c.stored, c.shrink, c.verify, c.center), 0);
    EXPECT_EQ(frame.isMaximized(), c.maximised) << c.what;
    if (c.maximised) {
      // A maximised frame must still have a real, smaller rectangle to go back to.
      EXPECT_FALSE(frame.restoreRect() == screen) << c.what;
      EXPECT_FALSE(frame.restoreRect().isEmpty()) << c.what;
    } else {
      EXPECT_EQ(frame.rect(), c.expected) << c.what;
    }
  }
  long h = 0, w = 0;
  // getScreenSize gives the height first and the width second, while ISize takes the width first.
  KLVWindow::getScreenSize(h, w);
  EXPECT_EQ(ISize(w, h), IWindow::screenSize());
}

namespace {
// Custom messages and commands posted by a loader, seen on the main thread.
class LoaderTarget : public KLVDialog, public KLVCustomMsgHandler {
public:
  // The window is its own handler for custom messages, so the constructor attaches it and the
  // destructor detaches it. With a null thread, destroy does not wait.
  explicit LoaderTarget(KLVBackgroundThread* waitInDestroy = nullptr)
      : KLVDialog(customer, nullptr, KLVWIN_NO_COLORS, 0), waitInDestroy(waitInDestroy) {
    KLVCustomMsgHandler::handleEventsFor(this);
  }
  ~LoaderTarget() override { KLVCustomMsgHandler::stopHandlingEventsFor(this); }
  int customCommand(unsigned long p1, unsigned long p2) override {
    custom.push_back({p1, p2});
    // Once a call has come in on another thread this stays false, so a single check at the end
    // covers them all.
    onMain = onMain && IThread::isMainThread();
    return 0;
  }
  int command(ICommandEvent& e) override {
    commands.push_back(e.commandId());
    if (e.commandId() == 2) {
      close();
      return 1;
    }
    return KLVDialog::command(e);
  }
  // Stops the loader and waits for it before the window goes. The wait happens on the main thread,
  // in the middle of closing, so waitFor has to keep handling events: the loader may itself be
  // waiting for the main thread.
  void destroy() override {
    if (waitInDestroy) waitInDestroy->waitFor(1);
    ++destroyed;
    KLVDialog::destroy();
  }
  std::vector<std::pair<unsigned long, unsigned long>> custom;
  std::vector<unsigned long> commands;
  bool onMain = true;
  int destroyed = 0;
  // Not owned; the thread object must outlive the window.
  KLVBackgroundThread* waitInDestroy;
};
}  // namespace

// Twenty custom messages and one command are posted, then a call is run on the main thread. That
// call must already find all twenty handled, so posted events keep their order and come before a
// later call.
TEST_F(WindowTest, ALoaderPostsToAWindowWhichHandlesItOnTheMainThread) {
  LoaderTarget target;
  // The loader gets the handle and not the window pointer, so it never touches the window object
  // while posting.
  unsigned long h = target.handle();
  KLVBackgroundThread loader;
  std::atomic<bool> freshLockState{false};
  std::atomic<int> sent{0};
  // The body uses locals by reference, which is sound only because waitFor returns after the body
  // has ended.
  loader.start([&] {
    // Comes first in the body, as it sets up this thread's own variables; ThreadNumber must then
    // read "0".
    initLockThreadVariables(&loader);
    freshLockState = IThread::variable("ThreadNumber") == IString("0");
    for (unsigned long i = 1; i <= 20; ++i) IWindow::postEvent(h, KLVCustomMsgHandler::customMessage, 1257, i);
    IWindow::postEvent(h, IEvent::command, 777, 0);
    // A call that needs the main thread to answer: the waiter must keep dispatching.
    IApplication::runOnMainThread([&] { sent = static_cast<int>(target.custom.size()); });
  });
  // With 0 the wait does not ask the body to stop, so all of its posts are made.
  loader.waitFor(0);
  EXPECT_FALSE(loader.isStarted());
  EXPECT_EQ(loader.running, 0);
  EXPECT_TRUE(freshLockState);
  EXPECT_EQ(sent, 20);
  ASSERT_EQ(target.custom.size(), 20u);
  EXPECT_EQ(target.custom[0], (std::pair<unsigned long, unsigned long>{1257, 1}));
  EXPECT_EQ(target.custom[19], (std::pair<unsigned long, unsigned long>{1257, 20}));
  EXPECT_TRUE(target.onMain);
  EXPECT_EQ(target.commands, std::vector<unsigned long>{777});
}

TEST_F(WindowTest, WaitForStopsTheBodyAndReturnsAtOnceWhenNeverStarted) {
  KLVBackgroundThread idle;
  EXPECT_EQ(&idle.waitFor(1), &idle);
  // Waiting for a thread that never started must not leave a stop request behind, or a later start
  // would end at once.
  EXPECT_EQ(idle.stopRequested, 0);
  KLVBackgroundThread worker;
  // Whether the loop turned before the stop depends on the machine's load; that the body ran does not.
  std::atomic<bool> entered{false};
  worker.start([&] {
    initLockThreadVariables(&worker);
    entered = true;
    // A stop is only a request: waitFor(1) sets the flag and the body must look at it. The short
    // sleep bounds how long the stop takes.
    while (!worker.stopRequested) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // Waiting right after the start waits for the body, even before it marked itself running.
  ITesting::processEventsFor(20);
  EXPECT_TRUE(worker.isStarted());
  worker.waitFor(1);
  EXPECT_FALSE(worker.isStarted());
  // The request is taken back after the wait, so the same object can be started again.
  EXPECT_EQ(worker.stopRequested, 0);
  EXPECT_TRUE(entered);
}

TEST_F(WindowTest, AWindowClosedWhileItWaitsForItsLoaderGoesQuietly) {
  KLVBackgroundThread loader;
  auto* target = new LoaderTarget(&loader);
  // The window deletes itself once it is destroyed. After the system close below, the pointer must
  // not be used any more, and the checks go by handle.
  target->setAutoDeleteObject();
  target->show();
  unsigned long h = target->handle();
  std::atomic<int> answered{0};
  loader.start([&] {
    initLockThreadVariables(&loader);
    unsigned long i = 0;
    while (!loader.stopRequested) {
      IWindow::postEvent(h, KLVCustomMsgHandler::customMessage, 1257, ++i);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Still posting to the window that is going, and asking the main thread.
    for (int k = 0; k < 5; ++k) IWindow::postEvent(h, KLVCustomMsgHandler::customMessage, 1257, ++i);
    // Runs while the main thread is inside the window's destroy. An answer count of 1 shows that
    // the wait there still serves such calls; if it did not, both threads would wait for each
    // other.
    IApplication::runOnMainThread([&] { ++answered; });
  });
  // Three handled messages prove that the loader is running and posting before the window is
  // closed.
  ASSERT_TRUE(ITesting::waitUntil([&] { return target->custom.size() >= 3; }, 2000));
  int* destroyed = &target->destroyed;
  (void)destroyed;
  ITesting::chooseSystemClose(*target);   // Close, then the window's destroy waits for the loader
  EXPECT_TRUE(ITesting::waitUntil([&] { return IWindow::windowWithHandle(h) == nullptr; }, 2000));
  EXPECT_FALSE(loader.isStarted());
  EXPECT_EQ(answered, 1);
  ITesting::processEventsFor(20);   // what the loader posted last finds no window
}

// Both handlers are declared before the dialog, so it is destroyed first and minMax, which is
// never detached, outlives it.
TEST_F(WindowTest, TimerAndMinMaxHandlersReportTheirEvents) {
  struct Timer : KLVTimerHandler {
    int ticks = 0;
    int timerExpired(IEvent&) override { return ++ticks, 1; }
  } timer;
  struct MinMax : KLVMinMaxHandler {
    std::vector<std::string> seen;
    int minimize(IEvent&) override { return seen.push_back("min"), 0; }
    int maximize(IEvent&) override { return seen.push_back("max"), 0; }
    int restore(IEvent&) override { return seen.push_back("restore"), 0; }
  } minMax;
  KLVDialog dlg(customer, nullptr, 0, 0);
  timer.startHandling(&dlg, 20);
  EXPECT_EQ(timer.timedWindow, &dlg);
  EXPECT_TRUE(ITesting::waitUntil([&] { return timer.ticks >= 3; }, 2000));
  timer.stopHandling(&dlg);
  int ticks = timer.ticks;
  // Three times the 20 ms interval, long enough for a timer that was not stopped to show itself.
  ITesting::processEventsFor(60);
  EXPECT_EQ(timer.ticks, ticks);
  EXPECT_EQ(&minMax.startHandling(&dlg), &minMax);
  dlg.show();
  dlg.maximize();
  // Events are run after each change so that it is reported before the next one; otherwise the
  // order in seen would prove little.
  ITesting::processEventsFor(10);
  dlg.restore();
  ITesting::processEventsFor(10);
  dlg.minimize();
  ITesting::processEventsFor(10);
  EXPECT_EQ(minMax.seen, (std::vector<std::string>{"max", "restore", "min"}));
}

TEST_F(WindowTest, MnemonicsPressButtonsAndArrowsMoveTheDefaultButton) {
  KLVDialog dlg(customer, nullptr, 0, 0);
  struct Log : ICommandHandler {
    std::vector<unsigned long> commands;
    // Returning 1 ends the handling here, so a pressed button is logged and the dialog itself does
    // not react to it.
    int command(ICommandEvent& e) override { return commands.push_back(e.commandId()), 1; }
  } log;
  log.handleEventsFor(&dlg);
  KLVMnemonicKeyHandler keys;
  keys.startHandling(&dlg, nullptr, nullptr, 1);
  keys.handleEventsFor(&dlg);
  dlg.show();
  IWindow* name = dlg.windowWithId(902);
  IWindow* save = dlg.windowWithId(1);
  IWindow* quit = dlg.windowWithId(2);
  name->setFocus();
  ITesting::pressCharacter(dlg, 'd', IKeyboardEvent::altFlag);   // ~Details, from inside an entry field
  ITesting::processEventsFor(10);
  EXPECT_EQ(log.commands, std::vector<unsigned long>{905});
  EXPECT_TRUE(dlg.windowWithId(905)->hasFocus());
  EXPECT_EQ(dlg.defaultPushButton(), dlg.windowWithId(905));
  // Arrows move within the group of buttons; the button reached is the default.
  save->setFocus();
  // Save begins the group in the template and Quit is next in it, so one step to the right reaches
  // Quit.
  ITesting::pressKey(dlg, IKeyboardEvent::right);
  EXPECT_TRUE(quit->hasFocus());
  EXPECT_EQ(dlg.defaultPushButton(), quit);
  // Onto an entry field: the frame's own default button is the default again.
  keys.buttonSetup(&dlg, name, 1);
  EXPECT_EQ(dlg.defaultPushButton(), save);
  EXPECT_EQ(dlg.originalDefaultButton(), save);
}

TEST_F(WindowTest, HelpEntriesOfEveryDialog) {
  LoggingDialog dlg(customer, nullptr, 0, 0);
  // These entries must count as handled even though there is nothing to show. The single message
  // found after 1305 proves that none of them put up a message.
  for (unsigned long id : {1301ul, 1302ul, 1303ul, 1304ul, 1307ul, 1404ul}) EXPECT_TRUE(ITesting::sendCommand(dlg, id)) << id;
  EXPECT_TRUE(ITesting::sendCommand(dlg, 1305));
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, IString("No tutorial is currently available."));
  EXPECT_TRUE(ITesting::sendCommand(dlg, 1306));
  EXPECT_EQ(program_.productInfoShown, 1);
  // A command no one knows stays unhandled, so it can be passed on.
  EXPECT_FALSE(ITesting::sendCommand(dlg, 4711));
}

TEST_F(WindowTest, AViewWindowLivesInsideItsBrowseFrameAndPassesCommandsOn) {
  IFrameWindow browse(5000, nullptr, nullptr, IRectangle(50, 50, 650, 450));
  ICanvas canvas(IFrameWindow::clientId, &browse, &browse, IRectangle(0, 0, 600, 400));
  browse.setClient(&canvas);
  struct Sizes : IResizeHandler {
    std::vector<ISize> seen;
    bool windowResize(IResizeEvent& e) override { return seen.push_back(e.newSize()), false; }
  } sizes;
  struct Log : ICommandHandler {
    std::vector<unsigned long> commands;
    int command(ICommandEvent& e) override { return commands.push_back(e.commandId()), 1; }
  } log;
  log.handleEventsFor(&browse);
  browse.show();
  ITesting::processEventsFor(10);
  // Attached only after the frame has been shown and its events have run, so that seen holds just
  // the resizes caused by the view.
  sizes.handleEventsFor(&browse);
  KLVViewWindow view(nullptr, customer, &canvas, &browse, KLVWIN_NO_CENTER, 0);
  EXPECT_EQ(view.recView, nullptr);
  EXPECT_EQ(view.parent(), &canvas);
  EXPECT_EQ(view.frameWindow(), &browse);
  view.show();
  // Setting the view's size makes the frame one unit larger each way and then puts it back: 600 by
  // 400 becomes 601 by 401 and returns. The frame thus gets two resize events and ends at its old
  // size.
  EXPECT_EQ(view.setViewWindowSize(300, 200), 0);
  EXPECT_EQ(view.size(), ISize(300, 200));
  ITesting::processEventsFor(10);
  EXPECT_EQ(sizes.seen, (std::vector<ISize>{ISize(601, 401), ISize(600, 400)}));
  EXPECT_EQ(browse.size(), ISize(600, 400));
  // The view window handles no command: its controls' commands reach the browse frame.
  ITesting::sendCommand(view, 1);
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(log.commands, std::vector<unsigned long>{1});
}

// The focus is inside the view while Save sits on a bar that belongs to the browse frame. The
// view's mnemonic handler is given that bar, so a letter not found in the view is looked up among
// the bar's buttons.
TEST_F(WindowTest, AltSPressesTheButtonBarsSaveWhileTheFocusIsInAViewField) {
  IFrameWindow browse(5000, nullptr, nullptr, IRectangle(50, 50, 650, 450));
  ICanvas canvas(IFrameWindow::clientId, &browse, &browse, IRectangle(0, 0, 600, 400));
  browse.setClient(&canvas);
  ISetCanvas bar(62, &browse, &browse);
  browse.addExtension(&bar, IFrameWindow::belowClient);
  IPushButton save(1, &bar, &browse, IRectangle(0, 0, 60, 24));
  save.setText("~Save");
  IPushButton quit(2, &bar, &browse, IRectangle(0, 0, 60, 24));
  quit.setText("~Quit");
  struct Log : ICommandHandler {
    std::vector<unsigned long> commands;
    int command(ICommandEvent& e) override { return commands.push_back(e.commandId()), 1; }
  } log;
  log.handleEventsFor(&browse);
  KLVViewWindow view(nullptr, IResourceId(910, lib()), &canvas, &browse, KLVWIN_NO_CENTER, 0);
  view.mnemonicHandler.startHandling(&view, &bar, nullptr, 1);
  view.mnemonicHandler.handleEventsFor(&view);
  browse.show();
  view.show();
  view.windowWithId(912)->setFocus();
  ITesting::pressCharacter(browse, 's', IKeyboardEvent::altFlag);
  ITesting::processEventsFor(10);
  EXPECT_EQ(log.commands, std::vector<unsigned long>{1});
  EXPECT_TRUE(save.hasFocus());
  EXPECT_TRUE(save.isDefault());
  // A mnemonic of the view itself comes first: the text's goes to its field.
  ITesting::pressCharacter(browse, 'n', IKeyboardEvent::altFlag);
  EXPECT_TRUE(view.windowWithId(912)->hasFocus());
}

TEST_F(WindowTest, ButtonsAreOnlyAppendedToTheToolBar) {
  KLVDialog dlg(customer, nullptr, KLVWIN_HELP_BUTTON, 0);
  ASSERT_NE(dlg.toolBar, nullptr);
  // A second argument of 1 ends the whole process with code 1. EXPECT_EXIT runs the call in a
  // child process, so the other tests go on.
  EXPECT_EXIT(dlg.toolBar->addButton(1403, 1), ::testing::ExitedWithCode(1), "");
}

TEST_F(WindowTest, TheStatusWindowShowsTheTemplatesTextUnlessGivenOneAndTakesNewTexts) {
  {
    // An empty text means none was given, so the template's wording stays. The block closes this
    // window before the next one opens.
    KLVStatusWindow plain(nullptr, KLVString(""));
    EXPECT_EQ(plain.textControl->text(), "Please wait while processing....");
    EXPECT_EQ(plain.text(), "Status");
    EXPECT_TRUE(plain.isVisible());
  }
  KLVStatusWindow status(nullptr, KLVString("Please wait while upgrading data...."));
  EXPECT_EQ(status.textControl->text(), "Please wait while upgrading data....");
  status.setText(KLVString("12 records"));
  // Looked up by id to show that setText reaches the control on the window.
  EXPECT_EQ(status.windowWithId(1411)->text(), "12 records");
  EXPECT_TRUE(ITesting::writePicture(status, picturePath("status-window.png")));
}
