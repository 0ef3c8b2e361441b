// The desktop's habits in the running program, with keys and clicks sent the
// way the window system delivers them: the editing keys of a text field edit
// its text, Esc cancels a window, a message box answers Enter at once, a click
// on a blocked window brings the window that blocks it forward, a record
// opened read-only can always be closed, and new windows open where they are
// seen.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include "folder_journey.h"
#include "iapp.h"
#include "ihelp.h"
#include "ilistctl.h"
#include "imle.h"
#include "ipointer.h"
#include "item.h"
#include "klvfile.h"
#include "klvprogram.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

constexpr unsigned long kCtrl = IKeyboardEvent::ctrlFlag;
const char* const kDeleteQuestion = "Are you sure you want to delete the record?";
const char* const kReadOnlySave = "This record is marked as READ ONLY.  It will not be saved.";
const char* const kInUse = "Unable to use the record.  It is being used by another user.";

void Type(IWindow& window, const std::string& text) {
  for (char c : text) ITesting::pressCharacter(window, c);
}

size_t TimesSaid(const std::string& text) {
  size_t n = 0;
  for (const auto& m : ITesting::shownMessages())
    if (m.text.std().find(text) != std::string::npos) ++n;
  return n;
}

bool FirstModalEnded() {
  auto modals = ITesting::shownModals();
  return !modals.empty() && modals[0].ended;
}

// The New Item folder, opened from the main window's menu.
AFolderWindow* NewItemFolder(AMainWindow& w) {
  ITesting::sendCommand(w, 5110);
  AFolderIcon* icon = FindFolderIconGivenItemNum(&w, newItemFolderNum);
  return icon ? icon->openWindow : nullptr;
}

// Create Another on the Note template of the New Item folder: the new Note's
// window is given to act, which ends it; true when it opened and ended.
bool WithNewNote(AFolderWindow& templates, const std::function<void(IFrameWindow&)>& act) {
  AFolderIcon* note = IconNamed(templates, "Note");
  if (!note) return false;
  ITesting::clearShownModals();
  ITesting::queueModalActions({act});
  templates.container->setSelected(note);
  ITesting::sendCommand(templates, 5302);
  return ITesting::waitUntil(FirstModalEnded, 10000);
}

// A control of the window that takes the focus and holds no text of its own.
IWindow* NonTextControl(IFrameWindow& window) {
  return FindDescendant(window, [](IWindow* c) {
    const IString cls = c->className();
    return c->isVisible() && c->isEnabled() && (cls == IString("BUTTON") || cls == IString("CHECKBOX"));
  });
}

}  // namespace

// Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z and Ctrl+Home/End in a Note's fields
// edit the text and leave the record alone; where no text field has the
// focus, the record's keys are the record's; Esc closes the window after the
// save question (answered Yes).
TEST(DesktopHabits, TheEditingKeysOfATextFieldEditItsText) {
  ModuleData dir;
  bool ran = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    ITesting::clearShownMessages();
    EXPECT_TRUE(WithNewNote(*templates, [&](IFrameWindow& f) {
      ran = true;
      auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
      ASSERT_NE(browse, nullptr);
      KLVRec* record = browse->curRec;
      auto* summary = dynamic_cast<IEntryField*>(FieldWindow(f, kNoteSummaryField));
      ASSERT_NE(summary, nullptr);
      summary->setFocus();
      Type(*summary, "Milk");

      ITesting::pressKey(*summary, IKeyboardEvent::home, kCtrl);   // start of the text, not First Record
      EXPECT_EQ(summary->cursorPosition(), 0);
      ITesting::pressKey(*summary, IKeyboardEvent::end, kCtrl);    // end of the text, not Last Record
      EXPECT_EQ(summary->cursorPosition(), 4);
      ITesting::pressCharacter(*summary, 'a', kCtrl);   // select all, not Toggle Append Mode
      EXPECT_EQ(summary->selectedRange().length(), 4);
      ITesting::pressCharacter(*summary, 'c', kCtrl);
      ITesting::pressCharacter(*summary, 'x', kCtrl);   // cut, not Delete
      EXPECT_EQ(summary->text().std(), "");
      ITesting::pressCharacter(*summary, 'v', kCtrl);   // paste, not Save to Folder
      EXPECT_EQ(summary->text().std(), "Milk");
      ITesting::pressCharacter(*summary, 'z', kCtrl);   // undo the paste
      EXPECT_NE(summary->text().std(), "Milk");
      ITesting::pressCharacter(*summary, 'a', kCtrl);
      Type(*summary, "Milk");
      ITesting::processEventsFor(50);
      EXPECT_EQ(TimesSaid(kDeleteQuestion), 0u);
      EXPECT_EQ(ITesting::shownModals().size(), 1u) << "a window opened";
      EXPECT_EQ(browse->curRec, record) << "the window moved to another record";
      EXPECT_TRUE(f.isModal());

      // A multi-line field keeps its keys as well.
      if (auto* text = dynamic_cast<IMultiLineEdit*>(
              FindDescendant(f, [](IWindow* c) { return dynamic_cast<IMultiLineEdit*>(c) && c->isVisible(); }))) {
        text->setFocus();
        Type(*text, "eggs");
        ITesting::pressKey(*text, IKeyboardEvent::end, kCtrl);
        ITesting::pressCharacter(*text, 'a', kCtrl);
        ITesting::pressCharacter(*text, 'x', kCtrl);
        EXPECT_EQ(text->text().std(), "");
        EXPECT_EQ(browse->curRec, record);
      } else {
        ADD_FAILURE() << "the Note has no multi-line field";
      }
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "desktophabits-note-keys.png").c_str()));

      // Away from the text fields, Ctrl+X is Delete again (answered No).
      IWindow* other = NonTextControl(f);
      ASSERT_NE(other, nullptr);
      other->setFocus();
      ITesting::queueResponses({IMessageBox::no});
      ITesting::pressCharacter(*other, 'x', kCtrl);
      EXPECT_EQ(TimesSaid(kDeleteQuestion), 1u);

      // Esc cancels the window: it asks first, and Yes saves the changes.
      ITesting::pressKey(*summary, IKeyboardEvent::esc);
      EXPECT_TRUE(ITesting::waitUntil([&] { return !f.isModal(); }, 3000)) << "Esc left the window open";
      if (f.isModal()) f.dismiss(2);
    }));
    EXPECT_NE(IconNamed(*templates, "Milk"), nullptr) << "the saved Note has no icon";
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(ran);
}

// A real message box takes the keyboard when it opens: Enter, sent where the
// window system sends keys, answers its default button (Yes at the question
// to delete the new record).
TEST(DesktopHabits, AMessageBoxAnswersEnterAtOnce) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    EXPECT_TRUE(WithNewNote(*templates, [&](IFrameWindow& f) {
      auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
      auto* summary = FieldWindow(f, kNoteSummaryField);
      ASSERT_TRUE(browse && summary);
      KLVRec* record = browse->curRec;
      summary->setFocus();
      Type(*summary, "Short-lived");
      IWindow* other = NonTextControl(f);
      ASSERT_NE(other, nullptr);
      other->setFocus();
      ITesting::clearShownMessages();
      ITesting::setMessageResponder(nullptr);
      bool pressed = false;
      IApplication::postToMainThread([&] {
        ITesting::waitUntil([] { return TimesSaid(kDeleteQuestion) == 1; }, 3000);
        ITesting::processEventsFor(100);
        ITesting::pressKeyWhereFocused(IKeyboardEvent::newLine);
        pressed = true;
      });
      ITesting::pressCharacter(*other, 'x', kCtrl);
      ITesting::setMessageResponder(ITesting::answerDefault);
      EXPECT_TRUE(pressed);
      EXPECT_EQ(TimesSaid(kDeleteQuestion), 1u);
      // Yes deleted (and so saved) the record: the window shows a fresh one, or is closed.
      ITesting::processEventsFor(100);
      KLVRec* now = f.isModal() ? browse->curRec : nullptr;
      EXPECT_TRUE(!f.isModal() || now != record || (now && (now->flags & RECFLAG_DELETED)))
          << "Enter did not answer the box's default button";
      if (f.isModal()) ITesting::sendCommand(f, KLVCMD_QUIT);
      if (f.isModal()) f.dismiss(2);
    }));
  });
  EXPECT_TRUE(run.started);
}

// While the table of contents of the contacts is open, a click on the main
// folder brings the table of contents forward; Esc closes it. A folder opens
// below and right of the window it is opened from, and the help window lies
// inside the screen.
TEST(DesktopHabits, ABlockedWindowAnswersAClickAndNewWindowsAreSeen) {
  ModuleData dir;
  bool contents = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderIcon* fernwick = IconNamed(*w.container, "Fernwick");
    ASSERT_NE(fernwick, nullptr);
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& toc) {
      contents = true;
      ITesting::processEventsFor(100);
      w.activate();
      ITesting::processEventsFor(50);
      EXPECT_EQ(IWindow::activeWindow(), &w);
      ClickMiddle(*w.container);
      ITesting::processEventsFor(100);
      EXPECT_EQ(IWindow::activeWindow(), &toc) << "the click on the blocked main folder did not bring the contents forward";
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "desktophabits-contents-forward.png").c_str()));
      ITesting::pressKeyWhereFocused(IKeyboardEvent::esc);
      EXPECT_TRUE(ITesting::waitUntil([&] { return !toc.isModal(); }, 3000)) << "Esc left the contents open";
      if (toc.isModal()) toc.dismiss(2);
    }});
    ASSERT_TRUE(OpenIcon(*w.container, fernwick));
    EXPECT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));

    AFolderWindow* folder = NewItemFolder(w);
    ASSERT_NE(folder, nullptr);
    ITesting::processEventsFor(50);
    const IRectangle owner = w.rect(), opened = folder->rect();
    EXPECT_GT(opened.left(), owner.left()) << "the folder opened over the main folder";
    EXPECT_LT(opened.top(), owner.top()) << "the folder opened over the main folder";
    EXPECT_TRUE(ITesting::writePicture(*folder, (PictureDir() + "desktophabits-new-item-folder.png").c_str()));

    ITesting::sendCommand(w, 1302);   // General help
    IHelpWindow* help = KLVGetProgram() ? KLVGetProgram()->getHelpWindow() : nullptr;
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(ITesting::waitUntil([&] { return help->isVisible(); }, 3000));
    const IRectangle screen(IWindow::screenSize()), shown = help->rect();
    EXPECT_GE(shown.left(), screen.left());
    EXPECT_GE(shown.bottom(), screen.bottom());
    EXPECT_LE(shown.right(), screen.right());
    EXPECT_LE(shown.top(), screen.top());
    EXPECT_TRUE(ITesting::writePicture(*help, (PictureDir() + "desktophabits-help.png").c_str()));
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(contents);
}

// Another user has a Note open: the wait for the record shows the wait
// pointer, No at "Unable to use the record..." opens it read-only, and after
// a change Ctrl+Q says once that it is not saved and closes the window.
TEST(DesktopHabits, ARecordOpenedReadOnlyCanAlwaysBeClosed) {
  ModuleData dir;
  unsigned long noteNum = 0;
  RunResult first = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    CreateNoteFromTemplate(*templates, IconNamed(*templates, "Note"), "Shared list");
    ITesting::waitUntil(FirstModalEnded, 5000);
    ITesting::processEventsFor(50);
    AFolderIcon* made = IconNamed(*templates, "Shared list");
    ASSERT_NE(made, nullptr);
    noteNum = static_cast<unsigned long>(made->functionOptions.itemNum.value);
  });
  ASSERT_TRUE(first.started);
  ASSERT_NE(noteNum, 0u);

  struct Multi {
    Multi() {
      setenv("USER_ID", "tester", 1);
      KLVFileTesting::setLockWaits(400, 400);
    }
    ~Multi() {
      unsetenv("USER_ID");
      KLVFileTesting::setLockWaits(0, 0);
      ITesting::setMessageResponder(ITesting::answerDefault);
    }
  } multi;
  bool closed = false, sawWait = false;
  RunResult run = dir.run({"/NOLOGO"}, [&](AMainWindow& w) {
    // The other user: a thread of its own that holds the Note in use.
    std::atomic<int> stage{0};   // 1 holding, 2 asked, 3 let go
    std::atomic<bool> waitShown{false};
    std::thread other([&] {
      KLVItem* held = dynamic_cast<KLVItem*>(Def(kNoteType)->getItem(noteNum, nullptr, 1, 0));
      stage = 1;
      while (stage == 1) {
        if (IPointer::current() == IPointer::wait) waitShown = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      while (stage != 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      delete held;
    });
    while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ITesting::setMessageResponder([&](const ITesting::ShownMessage& m) {
      if (m.text.std().rfind(kInUse, 0) == 0) {
        stage = 2;
        return IMessageBox::no;
      }
      return ITesting::answerDefault(m);
    });
    ITesting::clearShownMessages();
    AFolderWindow* templates = NewItemFolder(w);
    AFolderIcon* made = templates ? IconNamed(*templates, "Shared list") : nullptr;
    if (made) {
      ITesting::clearShownModals();
      ITesting::queueModalActions({[&](IFrameWindow& f) {
        IWindow* summary = FieldWindow(f, kNoteSummaryField);
        ASSERT_NE(summary, nullptr);
        summary->setFocus();
        Type(*summary, " for Monday");
        EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "desktophabits-readonly-note.png").c_str()));
        EXPECT_TRUE(ITesting::writeMenuPicture(f, 5170, (PictureDir() + "desktophabits-readonly-menu.png").c_str()));
        ITesting::pressCharacter(*summary, 'q', kCtrl);
        closed = ITesting::waitUntil([&] { return !f.isModal(); }, 3000);
        if (f.isModal()) f.dismiss(2);
      }});
      OpenIcon(*templates, made);
      ITesting::waitUntil(FirstModalEnded, 10000);
    }
    stage = 3;
    other.join();
    sawWait = waitShown;
    ASSERT_NE(made, nullptr);
  });
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(closed) << "Ctrl+Q left the read-only record's window open";
  EXPECT_TRUE(sawWait) << "no wait pointer while the record was held";
  size_t inUse = 0, readOnly = 0;
  for (const auto& m : run.messages) {
    if (m.text.std().rfind(kInUse, 0) == 0) ++inUse;
    if (m.text.std().find(kReadOnlySave) != std::string::npos) ++readOnly;
  }
  EXPECT_EQ(inUse, 1u);
  EXPECT_EQ(readOnly, 1u);
}

namespace {
// Tab (or Shift+Tab) pressed where the window system sends it, as often as the
// window has controls: the controls the focus went through, and how often it
// stayed where it was.
struct TabWalk {
  std::vector<IWindow*> visited;
  int stayed = 0;
};

TabWalk WalkTabs(IFrameWindow& window, IWindow& start, bool back) {
  TabWalk walk;
  start.setFocus();
  ITesting::processEventsFor(20);
  IWindow* at = IWindow::focusWindow();
  for (int n = 0; n < 40; ++n) {
    ITesting::pressKeyWhereFocused(back ? IKeyboardEvent::backTab : IKeyboardEvent::tab);
    ITesting::processEventsFor(5);
    IWindow* now = IWindow::focusWindow();
    if (!now || !now->isDescendantOf(&window)) break;
    if (now == at) ++walk.stayed;
    walk.visited.push_back(now);
    at = now;
  }
  return walk;
}
}  // namespace

// Tab and Shift+Tab go on from every control of the Hour window, the list-only
// Person and Service boxes among them.
TEST(DesktopHabits, TabNeverStaysInOneControl) {
  ModuleData dir;
  bool walked = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    AFolderIcon* hour = IconNamed(*templates, "Hour");
    ASSERT_NE(hour, nullptr);
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      walked = true;
      ITesting::processEventsFor(100);
      IWindow* person = FindDescendant(f, [](IWindow* c) { return dynamic_cast<IComboBox*>(c) && c->isVisible(); });
      EXPECT_NE(person, nullptr);
      for (bool back : {false, true}) {
        if (!person) break;
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        TabWalk walk = WalkTabs(f, *person, back);
        EXPECT_EQ(walk.stayed, 0);
        EXPECT_GT(walk.visited.size(), 5u) << "the focus left the window";
        std::set<IWindow*> distinct(walk.visited.begin(), walk.visited.end());
        EXPECT_GT(distinct.size(), 5u);
      }
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "desktophabits-hour-tabs.png").c_str()));
      ITesting::sendCommand(f, KLVCMD_QUIT);
      if (f.isModal()) f.dismiss(2);
    }});
    OpenIcon(*templates, hour);
    EXPECT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(walked);
}
