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
#include "klvsubitemlist.h"
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

constexpr unsigned long kCtrl = IKeyboardEvent::ctrlFlag;
// Searched for as it stands, including the two spaces between the sentences; if the program's
// wording changes, TimesAsked counts 0.
const char* const kSaveQuestion = "This record has been changed.  Do you want to save it?";

// Counts since the last clearShownMessages, so a test clears the messages before the part it wants
// to measure. Other messages are passed over.
size_t TimesAsked() {
  size_t n = 0;
  for (const auto& m : ITesting::shownMessages())
    if (m.text.std().find(kSaveQuestion) != std::string::npos) ++n;
  return n;
}

// Looks at the first window opened since the last clearShownModals; windows opened from it come
// later in the list. Without that clearing, an ended window from an earlier step would make this
// true at once.
bool FirstModalEnded() {
  auto modals = ITesting::shownModals();
  return !modals.empty() && modals[0].ended;
}

// Goes from the window to its current view, from there to the control that shows the summary
// field, and on to that control's window. Any step that finds nothing gives null, also for a
// window that is no record window, so callers test the result.
IWindow* SummaryField(IFrameWindow& window) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&window);
  KLVRecView* view = browse ? browse->currentView() : nullptr;
  KLVControlInfo* info = view ? view->descriptor(view->findControlNumForField(static_cast<int>(kNoteSummaryField))) : nullptr;
  return info && info->control ? info->control->controlWindow() : nullptr;
}

// The command is sent first and the folder's icon looked up afterwards, because the result is the
// window that icon has open. Null means there is no such icon or it has no open window.
AFolderWindow* NewItemFolder(AMainWindow& w) {
  ITesting::sendCommand(w, 5110);
  AFolderIcon* icon = FindFolderIconGivenItemNum(&w, newItemFolderNum);
  return icon ? icon->openWindow : nullptr;
}

// Sets the program's Auto Save for the life of the object.
struct AutoSave {
  // The old setting is read in the initializer, before the body changes it. The destructor puts it
  // back, also when a failed ASSERT leaves the scope early.
  explicit AutoSave(bool on) : was(KLVGetProgram()->getAutoSave()) { KLVGetProgram()->setAutoSave(on ? 1 : 0); }
  ~AutoSave() { KLVGetProgram()->setAutoSave(was); }
  int was;
};

// One row of the table that the first test runs through: the setting, what the user does, and what
// must come of it.
struct CloseCase {
  const char* name;
  bool autoSave;
  bool typeText;           // the summary is typed into before the key
  IKeyboardEvent::VirtualKey key;   // noKey: Ctrl+Q
  // Given to the save question in this order. Their number also sets how often the key is pressed:
  // once for each answer, and once when there is none.
  std::vector<IMessageBox::Response> answers;
  size_t asked;            // how often the save question came
  bool stored;             // the typed Note is stored
};

}  // namespace

// A new Note closed by Esc, Ctrl+Q: Esc asks whenever there are changes and
// stores only on Yes (Cancel stays in the window), Esc on no changes closes at
// once, Ctrl+Q saves without asking under Auto Save and asks without it.
TEST(ClosingKeys, EscAsksBeforeStoringAndQuitFollowsAutoSave) {
  // A stand-alone key code cannot express Ctrl+Q, so noKey marks those rows and the press loop
  // sends a 'q' with the Ctrl flag for them.
  const IKeyboardEvent::VirtualKey ctrlQ = IKeyboardEvent::noKey;
  // The order counts, as the loop takes a picture at the third row. That row also shows how
  // answers work: the first Esc is met with Cancel and the window stays, the second with No and it
  // closes, so the question came 2 times and nothing is stored.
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
      // A different text for each case, "Closing case 1" and so on, so that a Note stored by an
      // earlier case is not taken for this one's.
      const std::string text = "Closing case " + std::to_string(++n);
      // Lives for one turn of the loop, so the setting is back to its old value before the next
      // case sets its own.
      AutoSave setting(c.autoSave);
      ITesting::clearShownMessages();
      ITesting::clearShownModals();
      bool stayedOnCancel = false;
      // The handler uses this turn's variables by reference; the wait for the window's end further
      // down keeps them alive while it runs.
      ITesting::queueModalActions({[&](IFrameWindow& f) {
        IWindow* summary = SummaryField(f);
        ASSERT_NE(summary, nullptr);
        summary->setFocus();
        ITesting::processEventsFor(20);
        if (c.typeText)
          for (char ch : text) ITesting::pressCharacter(*summary, ch);
        // The answers have to be waiting before the key is pressed, because the question comes up
        // in response to the key.
        ITesting::queueResponses(c.answers);
        // The minimum of 1 keeps the rows without answers from pressing nothing at all; with two
        // answers the key is pressed twice.
        for (size_t press = 0; press < std::max<size_t>(1, c.answers.size()); ++press) {
          if (c.key == ctrlQ) ITesting::pressCharacter(*summary, 'q', kCtrl);
          else ITesting::pressKeyWhereFocused(c.key);
          ITesting::processEventsFor(50);
          // True only when another answer is still to come, which means the one just used was
          // Cancel: the window must still be open to take the next press.
          if (press + 1 < c.answers.size()) {
            stayedOnCancel = f.isModal();
            if (n == 3) {
              EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "closingkeys-esc-cancelled.png").c_str()));
            }
          }
        }
        EXPECT_TRUE(ITesting::waitUntil([&] { return !f.isModal(); }, 3000)) << "the key left the window open";
        // Closes a window that the key left open, so that after the failure has been noted the
        // remaining cases can still run.
        if (f.isModal()) f.dismiss(2);
      }});
      // The icon is selected before the command is sent, as the command is given to the folder and
      // names no icon itself.
      templates->container->setSelected(note);
      ITesting::sendCommand(*templates, 5302);
      // An ASSERT, because going on with the window still open would end this turn and with it the
      // variables its handler refers to.
      ASSERT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));
      ITesting::processEventsFor(50);
      EXPECT_EQ(TimesAsked(), c.asked);
      if (c.answers.size() > 1) {
        EXPECT_TRUE(stayedOnCancel) << "Cancel at the question closed the window";
      }
      // Works in both directions: a Note that should be stored must have its icon in the folder,
      // and one that should not be must have none.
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
    // Two Notes are needed because the test later moves from the first row down to the second.
    for (const char* summary : {"First note", "Second note"}) {
      ITesting::clearShownModals();
      CreateNoteFromTemplate(*templates, IconNamed(*templates, "Note"), summary);
      ASSERT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));
    }
    ITesting::chooseSystemClose(*templates);
    AFolderIcon* notes = IconNamed(*w.container, "Notes");
    AFolderIcon* reports = IconNamed(*w.container, "Reports");
    ASSERT_TRUE(notes && reports);
    bool contentsSeen = false;
    // The summary of each opened Note in the order of opening, which shows afterwards whether both
    // presses of Enter opened the same row.
    std::vector<std::string> opened;
    auto closeNote = [&](bool ctrlQ) {
      // ctrlQ is taken by value because the call to closeNote is long over when the handler runs;
      // the other variables belong to the surrounding lambda, which waits for the windows to end.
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
    // Three handlers for three windows in turn: the contents, the Note closed with Esc, and the
    // Note closed with Ctrl+Q. The last two belong to the two turns of the key loop inside the
    // first.
    ITesting::queueModalActions({[&](IFrameWindow& contents) {
                                   contentsSeen = true;
                                   IContainer* list = nullptr;
                                   ITesting::waitUntil(
                                       [&] {
                                         // Looked up afresh at each poll, since the list may not
                                         // be there yet when the contents window has just opened.
                                         list = dynamic_cast<IContainer*>(FindDescendant(contents, [](IWindow* c) {
                                           return dynamic_cast<IContainer*>(c) != nullptr;
                                         }));
                                         return list != nullptr;
                                       },
                                       5000);
                                   ASSERT_NE(list, nullptr) << contents.title().std();
                                   // Waits for the second row, because Home and then Down are to
                                   // end on it.
                                   ITesting::waitUntil([&] { return list->objectAt(1) != nullptr; }, 5000);
                                   // The keyboard user's way: from the REPORTS button on with Tab.
                                   IWindow* button = ButtonRunning(contents, showReportsFolderFunction);
                                   ASSERT_NE(button, nullptr);
                                   button->setFocus();
                                   // At most 20 Tabs, so that a tab order which does not reach the
                                   // list ends in the failure below and not in an endless loop.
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
                                   // Kept to compare with after each Note: the cursor must be on
                                   // this same object again, not just on some row.
                                   ICnrObj* row = list->cursoredObject();
                                   ASSERT_NE(row, nullptr);
                                   // Both Enter key codes are tried. The first opens the Note that
                                   // is closed with Esc, the second the one closed with Ctrl+Q, so
                                   // the checks below run once for each way of closing.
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
    // The contents and two Notes make 3; a Note opened again by the key that closed it would make
    // the number larger.
    EXPECT_EQ(ITesting::shownModals().size(), 3u) << "a window opened that no key asked for";
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]) << "Enter opened another row the second time";
    EXPECT_EQ(reports->openWindow, nullptr);
    // Nothing was typed into either Note, so there was nothing to ask about.
    EXPECT_EQ(TimesAsked(), 0u);
  });
  EXPECT_TRUE(run.started);
}

namespace {

// Unlike a plain cast, this also gives null for a definition that is not an item's, so callers
// have one test for both cases.
KLVItemDef* ItemDef(unsigned long type) { return dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// A new Individual with the phone numbers, stored as an import stores it.
unsigned long AddIndividualWithPhones(const char* lastName, const std::vector<std::string>& phones) {
  KLVItemDef* def = ItemDef(KLVItemDef::getDefType("Individual"));
  if (!def) return 0;
  std::unique_ptr<KLVItem> rec(def->getItem(newItem, nullptr, nullptr, 0, 0));
  // Filled in by getFieldNumGivenName and used for two names in a row: the number for "Last Name"
  // must be used up before the second call overwrites it. For the dotted name, field is the array
  // "Phones" and subField the number within one of its elements.
  unsigned int field = 0, subField = 0;
  unsigned long position = 0;
  KLVString name("Last Name");
  def->getFieldNumGivenName(name, field, subField, position, 0);
  KLVString last(lastName);
  rec->setFieldFromString(field, last);
  KLVString phoneName("Phones.Phone Number");
  def->getFieldNumGivenName(phoneName, field, subField, position, 0);
  auto* array = static_cast<KLVRecArray*>(rec->fieldData(field));
  for (const std::string& p : phones) {
    KLVRec* sub = array->getItem(newItem, nullptr);
    KLVString value(p);
    sub->setFieldFromString(subField, value);
    // The phones are saved into the array first and the Individual after them, so that the record
    // is stored with its phones in place.
    sub->save();
  }
  return rec->save() == 0 ? rec->recNum : 0;
}

// The rows a list shows.
std::vector<std::string> Rows(IListBox& list) {
  std::vector<std::string> out;
  for (unsigned long n = 0; n < list.count(); ++n) out.push_back(list.itemText(n).std());
  return out;
}

// Reads the record anew from the store, so the result does not depend on what a list on the screen
// shows. A record that cannot be read gives 0, which the test's expected 1 tells apart from a
// proper deletion.
size_t PhonesStored(unsigned long individual) {
  KLVItemDef* def = ItemDef(KLVItemDef::getDefType("Individual"));
  std::unique_ptr<KLVItem> rec(def ? def->getItem(individual, nullptr, 0, 0) : nullptr);
  if (!rec) return 0;
  unsigned int field = 0, subField = 0;
  unsigned long position = 0;
  KLVString phoneName("Phones.Phone Number");
  rec->recDef->getFieldNumGivenName(phoneName, field, subField, position, 0);
  size_t n = 0;
  auto* array = static_cast<KLVRecArray*>(rec->fieldData(field));
  // Items are numbered from 1 up to and including numItems. A deleted one can still be in the
  // array, marked only by its flag, so numItems alone could count too many.
  for (unsigned long i = 1; i <= array->numItems; ++i)
    if (!(array->item(i)->flags & RECFLAG_DELETED)) ++n;
  return n;
}

}  // namespace

// In the Contacts: Enter on the Individual's row opens it, Enter on a phone
// opens the phone; Record > Delete (Yes) and Esc close the phone window and
// open no new one; the list shows the phone that is left, and still after
// Name Information's Edit and Esc; the focus is back on the list each time.
TEST(ClosingKeys, ADeletedPhoneStaysDeletedOnScreen) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    const unsigned long person = AddIndividualWithPhones("Lark", {"555-0101", "555-0102"});
    ASSERT_NE(person, 0u);
    AFolderIcon* fernwick = IconNamed(*w.container, "Fernwick");
    ASSERT_NE(fernwick, nullptr);
    bool individualSeen = false, phoneSeen = false, namesSeen = false;
    std::vector<std::string> before, afterDelete, afterNames;
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    // Handlers in the order of the windows: the contents, the Individual, the phone, Name
    // Information. The fifth is there to fail the test if one more window opens, and to close it
    // so that the run can end.
    ITesting::queueModalActions(
        {[&](IFrameWindow& contents) {
           IContainer* list = nullptr;
           ITesting::waitUntil(
               [&] {
                 list = dynamic_cast<IContainer*>(
                     FindDescendant(contents, [](IWindow* c) { return dynamic_cast<IContainer*>(c) != nullptr; }));
                 // The list can exist before it has rows; Home and Enter need a first row to act
                 // on.
                 return list && list->objectAt(0) != nullptr;
               },
               5000);
           ASSERT_NE(list, nullptr);
           list->setFocus();
           ITesting::pressKeyWhereFocused(IKeyboardEvent::home);
           ITesting::pressKeyWhereFocused(IKeyboardEvent::newLine);
           ITesting::processEventsFor(100);
           EXPECT_EQ(IWindow::focusWindow(), list) << "the focus is not back on the contents";
           ITesting::pressKeyWhereFocused(IKeyboardEvent::esc);
           ITesting::waitUntil([&] { return !contents.isModal(); }, 3000);
           if (contents.isModal()) contents.dismiss(2);
         },
         [&](IFrameWindow& individual) {
           individualSeen = true;
           // Found by the start of its heading, as the window may hold other lists of the same
           // class; a list without a heading is passed over.
           auto* phones = dynamic_cast<KLVSubItemList*>(FindDescendant(individual, [](IWindow* c) {
             auto* l = dynamic_cast<KLVSubItemList*>(c);
             return l && l->heading && l->heading->text().std().rfind("Phone", 0) == 0;
           }));
           ASSERT_NE(phones, nullptr);
           before = Rows(*phones);
           phones->setFocus();
           ITesting::processEventsFor(20);
           ITesting::pressKeyWhereFocused(IKeyboardEvent::down);
           // Down can move the cursor without selecting the row. Space is pressed only if nothing
           // is selected, because on a selected row it might take the selection away.
           if (phones->selection() == IListBox::notFound) ITesting::pressKeyWhereFocused(IKeyboardEvent::space);
           ASSERT_EQ(IWindow::focusWindow(), phones);
           ASSERT_NE(phones->selection(), IListBox::notFound) << "no phone selected";
           // Add New as the default button, as a visit to it leaves it.
           ASSERT_NE(phones->addNewButton, nullptr);
           phones->addNewButton->enableDefault(true);
           // Opens the selected phone. The third handler deletes it and closes its window with
           // Esc, and the lines below look at the list that is left.
           ITesting::pressKeyWhereFocused(IKeyboardEvent::newLine);
           ITesting::processEventsFor(100);
           afterDelete = Rows(*phones);
           EXPECT_EQ(IWindow::focusWindow(), phones) << "the focus is not back on the phones";
           EXPECT_TRUE(ITesting::writePicture(individual, (PictureDir() + "closingkeys-phone-deleted.png").c_str()));
           // Name Information: Edit, then Esc.
           auto* names = dynamic_cast<KLVCustomMLE*>(
               FindDescendant(individual, [](IWindow* c) { return dynamic_cast<KLVCustomMLE*>(c) != nullptr; }));
           ASSERT_TRUE(names && names->editButton);
           names->editButton->setFocus();
           ITesting::pressKeyWhereFocused(IKeyboardEvent::space);
           ITesting::processEventsFor(100);
           // Read again after the visit to Name Information, to be compared with the rows straight
           // after the deletion.
           afterNames = Rows(*phones);
           EXPECT_TRUE(ITesting::writePicture(individual, (PictureDir() + "closingkeys-after-name-information.png").c_str()));
           ITesting::pressKeyWhereFocused(IKeyboardEvent::esc);
           ITesting::waitUntil([&] { return !individual.isModal(); }, 3000);
           if (individual.isModal()) individual.dismiss(2);
         },
         [&](IFrameWindow& phone) {
           phoneSeen = true;
           ITesting::processEventsFor(50);
           // Queued before the command, since the question about deleting comes up while the
           // command is being carried out.
           ITesting::queueResponses({IMessageBox::yes});
           ITesting::sendCommand(phone, KLVCMD_DELETE);
           ITesting::processEventsFor(50);
           EXPECT_TRUE(ITesting::writePicture(phone, (PictureDir() + "closingkeys-phone-window.png").c_str()));
           ITesting::pressKeyWhereFocused(IKeyboardEvent::esc);
           EXPECT_TRUE(ITesting::waitUntil([&] { return !phone.isModal(); }, 3000));
           if (phone.isModal()) phone.dismiss(2);
         },
         [&](IFrameWindow& nameInformation) {
           namesSeen = true;
           ITesting::processEventsFor(50);
           ITesting::pressKeyWhereFocused(IKeyboardEvent::esc);
           EXPECT_TRUE(ITesting::waitUntil([&] { return !nameInformation.isModal(); }, 3000));
           if (nameInformation.isModal()) nameInformation.dismiss(2);
         },
         [&](IFrameWindow& unexpected) {
           ADD_FAILURE() << "a window opened that no key asked for: " << unexpected.title().std();
           unexpected.dismiss(2);
         }});
    ASSERT_TRUE(OpenIcon(*w.container, fernwick));
    // The first window is the contents, and the others are opened from it one on top of another,
    // so its end means that the whole chain is done.
    EXPECT_TRUE(ITesting::waitUntil(FirstModalEnded, 20000));
    ITesting::processEventsFor(100);
    EXPECT_TRUE(individualSeen && phoneSeen && namesSeen);
    // Contents, Individual, phone and Name Information make 4; a new phone window opened by the
    // closing Esc would be a fifth.
    EXPECT_EQ(ITesting::shownModals().size(), 4u);
    EXPECT_EQ(before.size(), 2u);
    EXPECT_EQ(afterDelete.size(), 1u) << "the deleted phone is still listed";
    // Compares the rows themselves and not just their number, so one phone swapped for the other
    // would fail as well.
    EXPECT_EQ(afterNames, afterDelete) << "Name Information brought the deleted phone back";
    // The screen and the store are checked separately: of the two phones added at the start, one
    // must be left in the record too.
    EXPECT_EQ(PhonesStored(person), 1u);
  });
  EXPECT_TRUE(run.started);
}
