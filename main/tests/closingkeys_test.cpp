// The keys that close a window, sent where the window system sends them: Esc
// cancels (a changed item is stored only when the user says so, Auto Save or
// not), Quit and Ctrl+Q follow Auto Save, and the key that closes a window is
// used up by it: the window it was opened from gets it back with the focus on
// the row it came from, and presses no button of its own.
#include <functional>
#include <string>
#include "folder_journey.h"
#include "function.h"
#include "icontainer.h"
#include "ientryfd.h"
#include "item.h"
#include "klvprogram.h"
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

constexpr unsigned long kCtrl = IKeyboardEvent::ctrlFlag;
const char* const kSaveQuestion = "This record has been changed.  Do you want to save it?";

size_t TimesAsked() {
  size_t n = 0;
  for (const auto& m : ITesting::shownMessages())
    if (m.text.std().find(kSaveQuestion) != std::string::npos) ++n;
  return n;
}

bool FirstModalEnded() {
  auto modals = ITesting::shownModals();
  return !modals.empty() && modals[0].ended;
}

IWindow* SummaryField(IFrameWindow& window) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&window);
  KLVRecView* view = browse ? browse->currentView() : nullptr;
  KLVControlInfo* info = view ? view->descriptor(view->findControlNumForField(static_cast<int>(kNoteSummaryField))) : nullptr;
  return info && info->control ? info->control->controlWindow() : nullptr;
}

AFolderWindow* NewItemFolder(AMainWindow& w) {
  ITesting::sendCommand(w, 5110);
  AFolderIcon* icon = FindFolderIconGivenItemNum(&w, newItemFolderNum);
  return icon ? icon->openWindow : nullptr;
}

// Sets the program's Auto Save for the life of the object.
struct AutoSave {
  explicit AutoSave(bool on) : was(KLVGetProgram()->getAutoSave()) { KLVGetProgram()->setAutoSave(on ? 1 : 0); }
  ~AutoSave() { KLVGetProgram()->setAutoSave(was); }
  int was;
};

struct CloseCase {
  const char* name;
  bool autoSave;
  bool typeText;           // the summary is typed into before the key
  IKeyboardEvent::VirtualKey key;   // noKey: Ctrl+Q
  std::vector<IMessageBox::Response> answers;
  size_t asked;            // how often the save question came
  bool stored;             // the typed Note is stored
};

}  // namespace

// A new Note closed by Esc, Ctrl+Q: Esc asks whenever there are changes and
// stores only on Yes (Cancel stays in the window), Esc on no changes closes at
// once, Ctrl+Q saves without asking under Auto Save and asks without it.
TEST(ClosingKeys, EscAsksBeforeStoringAndQuitFollowsAutoSave) {
  const IKeyboardEvent::VirtualKey ctrlQ = IKeyboardEvent::noKey;
  const std::vector<CloseCase> cases = {
      {"Esc, Auto Save, No", true, true, IKeyboardEvent::esc, {IMessageBox::no}, 1, false},
      {"Esc, Auto Save, Yes", true, true, IKeyboardEvent::esc, {IMessageBox::yes}, 1, true},
      {"Esc, Auto Save, Cancel then No", true, true, IKeyboardEvent::esc, {IMessageBox::cancel, IMessageBox::no}, 2, false},
      {"Esc, no changes", true, false, IKeyboardEvent::esc, {}, 0, false},
      {"Esc, no Auto Save, No", false, true, IKeyboardEvent::esc, {IMessageBox::no}, 1, false},
      {"Ctrl+Q, Auto Save", true, true, ctrlQ, {}, 0, true},
      {"Ctrl+Q, no Auto Save, No", false, true, ctrlQ, {IMessageBox::no}, 1, false},
  };
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    AFolderIcon* note = IconNamed(*templates, "Note");
    ASSERT_NE(note, nullptr);
    int n = 0;
    for (const CloseCase& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string text = "Closing case " + std::to_string(++n);
      AutoSave setting(c.autoSave);
      ITesting::clearShownMessages();
      ITesting::clearShownModals();
      bool stayedOnCancel = false;
      ITesting::queueModalActions({[&](IFrameWindow& f) {
        IWindow* summary = SummaryField(f);
        ASSERT_NE(summary, nullptr);
        summary->setFocus();
        ITesting::processEventsFor(20);
        if (c.typeText)
          for (char ch : text) ITesting::pressCharacter(*summary, ch);
        ITesting::queueResponses(c.answers);
        for (size_t press = 0; press < std::max<size_t>(1, c.answers.size()); ++press) {
          if (c.key == ctrlQ) ITesting::pressCharacter(*summary, 'q', kCtrl);
          else ITesting::pressKeyWhereFocused(c.key);
          ITesting::processEventsFor(50);
          if (press + 1 < c.answers.size()) {
            stayedOnCancel = f.isModal();
            if (n == 3) EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "closingkeys-esc-cancelled.png").c_str()));
          }
        }
        EXPECT_TRUE(ITesting::waitUntil([&] { return !f.isModal(); }, 3000)) << "the key left the window open";
        if (f.isModal()) f.dismiss(2);
      }});
      templates->container->setSelected(note);
      ITesting::sendCommand(*templates, 5302);
      ASSERT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));
      ITesting::processEventsFor(50);
      EXPECT_EQ(TimesAsked(), c.asked);
      if (c.answers.size() > 1) {
        EXPECT_TRUE(stayedOnCancel) << "Cancel at the question closed the window";
      }
      EXPECT_EQ(IconNamed(*templates, text) != nullptr, c.stored);
    }
    EXPECT_TRUE(ITesting::writePicture(*templates, (PictureDir() + "closingkeys-new-item-folder.png").c_str()));
  });
  EXPECT_TRUE(run.started);
}

// Enter on a row of the Notes table of contents opens the Note; Esc and Ctrl+Q
// close it, and nothing else opens (the contents' default button, Reports,
// stays unpressed); the focus is back on the row.
TEST(ClosingKeys, TheKeyThatClosesAWindowIsUsedUpByIt) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    for (const char* summary : {"First note", "Second note"}) {
      CreateNoteFromTemplate(*templates, IconNamed(*templates, "Note"), summary);
      ITesting::waitUntil(FirstModalEnded, 5000);
      ITesting::clearShownModals();
    }
    ITesting::chooseSystemClose(*templates);
    AFolderIcon* notes = IconNamed(*w.container, "Notes");
    AFolderIcon* reports = IconNamed(*w.container, "Reports");
    ASSERT_TRUE(notes && reports);
    bool contentsSeen = false;
    std::vector<std::string> opened;
    auto closeNote = [&](bool ctrlQ) {
      return [&, ctrlQ](IFrameWindow& f) {
        IWindow* summary = SummaryField(f);
        opened.push_back(summary ? summary->text().std() : "");
        ITesting::processEventsFor(50);
        if (ctrlQ) ITesting::pressCharacter(*IWindow::focusWindow(), 'q', kCtrl);
        else ITesting::pressKeyWhereFocused(IKeyboardEvent::esc);
        EXPECT_TRUE(ITesting::waitUntil([&] { return !f.isModal(); }, 3000));
        if (f.isModal()) f.dismiss(2);
      };
    };
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& contents) {
                                   contentsSeen = true;
                                   IContainer* list = nullptr;
                                   ITesting::waitUntil(
                                       [&] {
                                         list = dynamic_cast<IContainer*>(FindDescendant(contents, [](IWindow* c) {
                                           return dynamic_cast<IContainer*>(c) != nullptr;
                                         }));
                                         return list != nullptr;
                                       },
                                       5000);
                                   ASSERT_NE(list, nullptr);
                                   ITesting::waitUntil([&] { return list->objectAt(1) != nullptr; }, 5000);
                                   // The keyboard user's way: from the REPORTS button on with Tab.
                                   IWindow* button = ButtonRunning(contents, showReportsFolderFunction);
                                   ASSERT_NE(button, nullptr);
                                   button->setFocus();
                                   for (int n = 0; n < 20 && IWindow::focusWindow() != list; ++n)
                                     ITesting::pressKeyWhereFocused(IKeyboardEvent::tab);
                                   ASSERT_EQ(IWindow::focusWindow(), list) << "Tab never reached the contents";
                                   // REPORTS as the default button, as a visit to it on a real
                                   // display leaves it: Enter where nothing uses it presses it.
                                   auto* reportsButton = dynamic_cast<IPushButton*>(button);
                                   ASSERT_NE(reportsButton, nullptr);
                                   reportsButton->enableDefault(true);
                                   ITesting::pressKeyWhereFocused(IKeyboardEvent::home);
                                   ITesting::pressKeyWhereFocused(IKeyboardEvent::down);
                                   ICnrObj* row = list->cursoredObject();
                                   ASSERT_NE(row, nullptr);
                                   for (auto key : {IKeyboardEvent::newLine, IKeyboardEvent::enter}) {
                                     ITesting::pressKeyWhereFocused(key);
                                     ITesting::processEventsFor(100);
                                     EXPECT_EQ(reports->openWindow, nullptr) << "closing the Note opened Reports";
                                     EXPECT_EQ(IWindow::focusWindow(), list) << "the focus is not on the contents";
                                     EXPECT_EQ(list->cursoredObject(), row) << "the focus left the row";
                                   }
                                   EXPECT_TRUE(ITesting::writePicture(
                                       contents, (PictureDir() + "closingkeys-contents-after-note.png").c_str()));
                                   ITesting::pressKeyWhereFocused(IKeyboardEvent::esc);
                                   EXPECT_TRUE(ITesting::waitUntil([&] { return !contents.isModal(); }, 3000));
                                   if (contents.isModal()) contents.dismiss(2);
                                 },
                                 closeNote(false), closeNote(true)});
    ASSERT_TRUE(OpenIcon(*w.container, notes));
    EXPECT_TRUE(ITesting::waitUntil(FirstModalEnded, 20000));
    ITesting::processEventsFor(100);
    EXPECT_TRUE(contentsSeen);
    EXPECT_EQ(ITesting::shownModals().size(), 3u) << "a window opened that no key asked for";
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]) << "Enter opened another row the second time";
    EXPECT_EQ(reports->openWindow, nullptr);
    EXPECT_EQ(TimesAsked(), 0u);
  });
  EXPECT_TRUE(run.started);
}
