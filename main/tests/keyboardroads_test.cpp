// The keyboard's roads through the running program, with keys delivered as
// the window system delivers them (Qt's shortcuts first, then the focus
// window): Alt with an underlined letter goes where the letter points and is
// never typed, windows open with the focus on their first control and show
// it, and Window > Main Folder while a window blocks the main folder brings
// that window forward.
#include <string>
#include "folder_journey.h"
#include "imenu.h"
#include "klvoptionswindow.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

constexpr unsigned long kAlt = IKeyboardEvent::altFlag;

IWindow* FieldOf(IFrameWindow& window, unsigned long fieldNum) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&window);
  KLVRecView* view = browse ? browse->currentView() : nullptr;
  KLVControlInfo* info = view ? view->descriptor(view->findControlNumForField(static_cast<int>(fieldNum))) : nullptr;
  return info && info->control ? info->control->controlWindow() : nullptr;
}

bool FirstEnded() {
  auto modals = ITesting::shownModals();
  return !modals.empty() && modals[0].ended;
}

// Create Another on the Note template of the New Item folder (opened from the
// main window's menu); act gets the new Note's window and ends it.
bool WithNewNote(AMainWindow& w, AFolderWindow*& templates, const std::function<void(IFrameWindow&)>& act) {
  ITesting::sendCommand(w, 5110);
  AFolderIcon* folderIcon = FindFolderIconGivenItemNum(&w, newItemFolderNum);
  templates = folderIcon ? folderIcon->openWindow : nullptr;
  AFolderIcon* note = templates ? IconNamed(*templates->container, "Note") : nullptr;
  if (!note) return false;
  ITesting::clearShownModals();
  ITesting::queueModalActions({act});
  templates->container->setSelected(note);
  ITesting::sendCommand(*templates, 5302);
  return ITesting::waitUntil(FirstEnded, 10000);
}

// The letters that a visible, enabled window of the frame underlines.
std::string Underlined(IWindow& frame) {
  std::string letters;
  FindDescendant(frame, [&](IWindow* c) {
    if (c->isVisible() && c->isEnabled() && c->mnemonic()) letters += c->mnemonic();
    return false;
  });
  return letters;
}

size_t VisibleWindows() {
  size_t n = 0;
  for (IWindow* window : IWindow::topLevelWindows())
    if (window->isVisible()) ++n;
  return n;
}

}  // namespace

// In a Note's summary field Alt+S presses the window's "~Save" button (the
// Note is stored as typed, no "s" added); Alt with a letter that no control
// (nor the menu bar) underlines does nothing at all.
TEST(KeyboardRoads, AltWithAnUnderlinedLetterGoesThereAndIsNeverTyped) {
  ModuleData dir;
  bool ran = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = nullptr;
    EXPECT_TRUE(WithNewNote(w, templates, [&](IFrameWindow& f) {
      ran = true;
      ITesting::processEventsFor(50);
      auto* summary = FieldOf(f, kNoteSummaryField);
      ASSERT_NE(summary, nullptr);
      summary->setFocus();
      for (char c : std::string("Dentist")) ITesting::typeCharacter(&f, c);
      ASSERT_EQ(summary->text().std(), "Dentist");
      ASSERT_NE(Underlined(f).find('s'), std::string::npos) << "the Note has no ~Save button";

      // A letter nothing answers: no text changes, the focus stays.
      const std::string taken = Underlined(f) + "fejrwh";   // and the menu bar's titles
      char unused = 0;
      for (char c = 'a'; c <= 'z' && !unused; ++c)
        if (taken.find(c) == std::string::npos) unused = c;
      ASSERT_NE(unused, 0);
      const size_t shown = ITesting::shownModals().size();
      ITesting::typeCharacter(&f, unused, kAlt);
      ITesting::processEventsFor(50);
      EXPECT_EQ(summary->text().std(), "Dentist") << "Alt+" << unused << " was typed";
      EXPECT_TRUE(summary->hasFocus());
      EXPECT_EQ(ITesting::shownModals().size(), shown) << "Alt+" << unused << " opened a window";

      // Alt+S from the text field presses Save.
      ITesting::typeCharacter(&f, 's', kAlt);
      ITesting::processEventsFor(100);
      EXPECT_EQ(summary->text().std(), "Dentist") << "Alt+S was typed";
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "keyboard-alt-letter.png").c_str()));
      if (f.isModal()) ITesting::sendCommand(f, KLVCMD_QUIT);
      if (f.isModal()) f.dismiss(2);
    }));
    ASSERT_NE(templates, nullptr);
    EXPECT_NE(IconNamed(*templates->container, "Dentist"), nullptr) << "Alt+S did not save the Note";
    ITesting::chooseSystemClose(*templates);
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(ran);
}

// The main folder opens with its first icon as the cursor and the keyboard's
// focus in it: the first Right moves on to the second icon. A Note opens with
// the focus on its first field, and a check box given the focus shows it.
TEST(KeyboardRoads, WindowsOpenWithTheFocusOnTheirFirstControl) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    ITesting::processEventsFor(100);
    ASSERT_NE(w.container, nullptr);
    EXPECT_TRUE(w.container->hasFocus()) << "the main folder's icons have no focus";
    ICnrObj* first = w.container->objectAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.container->cursoredObject(), first);
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "keyboard-main-folder-focus.png").c_str()));
    ITesting::typeKey(&w, IKeyboardEvent::right);
    EXPECT_EQ(w.container->cursoredObject(), w.container->objectAt(1)) << "the first Right did not move";

    AFolderWindow* templates = nullptr;
    EXPECT_TRUE(WithNewNote(w, templates, [&](IFrameWindow& f) {
      ITesting::processEventsFor(50);
      IWindow* focus = IWindow::focusWindow();
      ASSERT_NE(focus, nullptr) << "the Note opened with no focus";
      EXPECT_TRUE(focus->isDescendantOf(&f));
      EXPECT_EQ(focus->nextDialogItem(IWindow::previousTabItem, &f)->nextDialogItem(IWindow::nextTabItem, &f), focus);
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "keyboard-note-first-field.png").c_str()));
      // Tab on to the check box, then to a button: each shows the focus.
      for (const char* text : {"Show on Calendar", "~Event Details"}) {
        IWindow* control = FindDescendant(f, [text](IWindow* c) { return c->isVisible() && c->text().std() == text; });
        ASSERT_NE(control, nullptr) << text;
        for (int n = 0; n < 40 && !control->hasFocus(); ++n) ITesting::typeKey(&f, IKeyboardEvent::tab);
        EXPECT_TRUE(control->hasFocus()) << "Tab never reached " << text;
        EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "keyboard-note-focus-" + text[1] + ".png").c_str()));
      }
      ITesting::sendCommand(f, KLVCMD_QUIT);
      if (f.isModal()) f.dismiss(2);
    }));
    if (templates) ITesting::chooseSystemClose(*templates);
  });
  EXPECT_TRUE(run.started);
}

// The Options window, opened with a double click on its icon in the
// Maintenance folder, has the focus on its first field, the printer box, not
// on the "?" of its tool bar: the first Tab goes on to the next field.
TEST(KeyboardRoads, TheOptionsWindowOpensWithTheFocusOnItsFirstField) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderIcon* maintenance = FindFolderIconGivenItemNum(&w, maintenanceFolderNum);
    ASSERT_TRUE(maintenance && OpenIcon(*w.container, maintenance));
    ITesting::waitUntil([&] { return maintenance->openWindow != nullptr; }, 5000);
    ASSERT_NE(maintenance->openWindow, nullptr);
    AFolderIcon* icon = IconNamed(*maintenance->openWindow, "Options");
    ASSERT_TRUE(icon && OpenIcon(*maintenance->openWindow->container, icon));
    AOptionsWindow* options = nullptr;
    ITesting::waitUntil(
        [&] {
          for (IWindow* window : IWindow::topLevelWindows())
            if (auto* o = dynamic_cast<AOptionsWindow*>(window); o && o->isVisible()) options = o;
          return options != nullptr;
        },
        5000);
    ASSERT_NE(options, nullptr);
    ITesting::processEventsFor(100);
    IWindow* focus = IWindow::focusWindow();
    ASSERT_NE(focus, nullptr) << "the Options window opened with no focus";
    EXPECT_TRUE(focus == options->printerBox || focus->isDescendantOf(options->printerBox))
        << "the focus is on " << focus->className().std() << " \"" << focus->text().std() << "\"";
    EXPECT_TRUE(ITesting::writePicture(*options, (PictureDir() + "keyboard-options-first-field.png").c_str()));
    ITesting::typeKey(options, IKeyboardEvent::tab);
    focus = IWindow::focusWindow();
    EXPECT_TRUE(focus && (focus == options->experienceBox || focus->isDescendantOf(options->experienceBox)))
        << "Tab did not go on to the experience box";
    ITesting::sendCommand(*options, 2);
    ITesting::chooseSystemClose(*maintenance->openWindow);
  });
  EXPECT_TRUE(run.started);
}

// While the contacts' table of contents blocks the main folder, Window > Main
// Folder (Alt+W, Enter on its first entry) brings the table of contents
// forward, and the keys go on working there: Enter in its search field
// searches, Esc closes it.
TEST(KeyboardRoads, MainFolderFromTheWindowMenuBringsTheBlockingWindowForward) {
  ModuleData dir;
  bool contents = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderIcon* fernwick = IconNamed(*w.container, "Fernwick");
    ASSERT_NE(fernwick, nullptr);
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& toc) {
      contents = true;
      ITesting::processEventsFor(100);
      toc.activate();
      ITesting::processEventsFor(50);
      ITesting::typeCharacter(&toc, 'w', kAlt);
      ITesting::processEventsFor(50);
      ITesting::typeKey(nullptr, IKeyboardEvent::newLine);
      ITesting::processEventsFor(100);
      EXPECT_EQ(IWindow::activeWindow(), &toc) << "the blocked main folder came forward";
      IWindow* focus = IWindow::focusWindow();
      EXPECT_TRUE(focus && focus->isDescendantOf(&toc)) << "the keyboard's focus left the contents";
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "keyboard-main-folder-blocked.png").c_str()));
      // Enter in its search field searches: no Advanced Search opens.
      ASSERT_NE(dynamic_cast<IEntryField*>(focus), nullptr) << "the contents opened with the focus off its search field";
      ITesting::setModalHook([](IFrameWindow& other) { other.dismiss(2); });
      const size_t opened = ITesting::shownModals().size(), windows = VisibleWindows();
      ITesting::typeCharacter(nullptr, 'Z');
      ITesting::typeKey(nullptr, IKeyboardEvent::newLine);
      ITesting::processEventsFor(100);
      ITesting::setModalHook(nullptr);
      EXPECT_EQ(ITesting::shownModals().size(), opened) << "Enter in the search field opened a window";
      EXPECT_EQ(VisibleWindows(), windows) << "Enter in the search field opened a window";
      EXPECT_TRUE(toc.isModal());
      ITesting::typeKey(nullptr, IKeyboardEvent::esc);
      EXPECT_TRUE(ITesting::waitUntil([&] { return !toc.isModal(); }, 3000)) << "Esc did not reach the contents";
      if (toc.isModal()) toc.dismiss(2);
    }});
    ASSERT_TRUE(OpenIcon(*w.container, fernwick));
    EXPECT_TRUE(ITesting::waitUntil(FirstEnded, 10000));
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(contents);
}
