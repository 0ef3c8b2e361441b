// The item windows: the launchers' windows and records, the links button,
// help by type and view, and filing a record in a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "browse.h"
#include "folder.h"
#include "ibuttons.h"
#include "idragsource.h"
#include "itemwindows_fixture.h"
#include "klvcalwindow.h"
#include "klvcategorize.h"
#include "klvdatastring.h"
#include "klvreminder.h"
#include "klvlinkswindow.h"
#include "function.h"
#include "klvlink.h"
#include "klvreccontainer.h"
#include "select.h"
#include "toolbar.h"

namespace {

using namespace itemwindowstest;

// Adds one user type and one view for it to the base fixture. Tests work with record numbers from
// book() and open the records again through the definition or read(). A record opened through the
// definition belongs to the test, one from read() to the fixture.
class ItemWindows : public ItemWindowsTest {
protected:
  void SetUp() override {
    ItemWindowsTest::SetUp();
    // Field 2 is the title in both the type and the view: book() writes it and the view's entry
    // field shows it. Several tests also use fieldData(2) directly, so the number has to change in
    // all these places together.
    bookType = itemstest::DefineBookType(dir());
    bookView = defineView({{.type = CONTROL_TYPE_ENTRY_FIELD, .x = 120, .text = "Title:", .fieldNum = 2,
                            .fieldType = FIELD_TYPE_STRING}});
  }
  // Returns the number alone: saved() deletes the record object once it is stored, so nothing is
  // left for the test to free.
  unsigned long book(const char* title) {
    return saved(bookType, [&](KLVItem* rec) { *static_cast<KLVString*>(rec->fieldData(2)) = title; });
  }
  // The view is loaded for the record's own definition. Tests pass it on to a launcher or keep it
  // just to compare pointers, and do not delete it.
  KLVRecView* view(KLVRec* rec) { return LoadItemView(bookView, rec->recDef); }
  unsigned long bookType = 0, bookView = 0;
};

// The type's name is tried before the view. "Individual" in view 5182 gives its own page, while
// "Widget" in the same view falls through to panel 2500. An expected result is either a page name
// with panel 0 or a panel number with an empty name.
TEST(ItemTypeHelp, ByTypeNameThenByView) {
  struct Case {
    const char* type;
    unsigned long view;
    const char* name;
    unsigned long panel;
  };
  // Case is ignored in matching, so "dAY" finds "Calendars", but a page named after the type keeps
  // the caller's spelling, as "individual" does. The words must fit: "My Contacts List" has a
  // page, "my contacts" gets the general one. For views, 5195 is 13 past 5182 and its panel 130
  // past 2500, ten for each view, and 5196 already gets the general page.
  const std::vector<Case> cases = {
      {"Individual", 5182, "Individual", 0},
      {"individual", 0, "individual", 0},
      {"Phone Message", 0, "PhoneMessage", 0},
      {"My Contacts List", 0, "Contacts", 0},
      {"my contacts", 0, "GeneralItemHelp", 0},
      {"Table of Contents For Books", 0, "TableOfContents", 0},
      {"dAY", 0, "Calendars", 0},
      {"EVENT DETAILS", 5182, "Calendars", 0},
      {"Widget", 5182, "", 2500},
      {"Widget", 5195, "", 2630},
      {"Widget", 5196, "GeneralItemHelp", 0},
      {"Widget", 5521, "", 3000},
      {"Widget", 6658, "GeneralItemHelp", 0},
  };
  for (const Case& c : cases) {
    // The cases share the same two checks, so the trace is what tells which type and view failed.
    SCOPED_TRACE(std::string(c.type) + " in view " + std::to_string(c.view));
    KLVItemHelp help = ItemTypeHelp(c.type, c.view);
    EXPECT_EQ(help.panelId, c.panel);
    EXPECT_EQ(help.panelName.std(), c.name);
  }
}

// Runs each launcher against the same saved record and compares the window id, the browse flags
// and the links button. In a row, has lists bits that must all be set and hasNot bits that must
// all be clear; 0 in hasNot asks for nothing. The "values only" row passes 0x400 itself and so
// must lack the calendar bit that the first row gets with flags of 0.
TEST_F(ItemWindows, LaunchersOpenTheirWindowsWithTheirFlags) {
  KLVItemDef* def = dir().def(bookType);
  const unsigned long first = book("First");
  // The link entry exists to supply a sub-record. It lives in the parent's list, where the first
  // item is number 1, and the parent belongs to the fixture, so the entry stays valid through the
  // whole loop.
  KLVItem* parent = read(first);
  parent->addLinkEntry(book("Second"), "");
  auto* linkRec = parent->linkList.item(1);
  struct Case {
    const char* name;
    std::function<void()> launch;
    unsigned long id;
    unsigned int has, hasNot;
    bool linksButton = true;
  };
  // The launcher gets this variable rather than linkRec itself, so the check after the loop can
  // tell whether the pointer came back unchanged.
  KLVRec* given = nullptr;
  const std::vector<Case> cases = {
      {"view item", [&] { ViewItem(nullptr, def, first, nullptr, nullptr, 0, nullptr, 0, 0); }, VIEW_ITEM_WINDOW_ID,
       0x21261 | KLVBROWSE_CALENDAR_DAY, KLVBROWSE_CLOSE_ON_SAVE},
      {"view item, returning", [&] { ViewItem(nullptr, def, first, nullptr, nullptr, 0, nullptr, 0, 1); },
       VIEW_ITEM_WINDOW_ID, KLVBROWSE_CLOSE_ON_SAVE, 0},
      {"view item, values only", [&] { ViewItem(nullptr, def, first, nullptr, nullptr, 0x400, nullptr, 0, 0); },
       VIEW_ITEM_WINDOW_ID, 0x400, KLVBROWSE_CALENDAR_DAY},
      {"view sub-record",
       [&] {
         // Set inside the launch, as the lambda captures the variable by reference: it is filled
         // when this row runs, not when the table is built.
         given = linkRec;
         ViewItem(nullptr, given, nullptr, nullptr, 0, nullptr, 0, 0);
       },
       VIEW_SUBITEM_WINDOW_ID, 0x21261, KLVBROWSE_CALENDAR_DAY, false},
      {"browse items", [&] { BrowseItems(nullptr, def, first, nullptr, nullptr, 0, nullptr, 0); },
       BROWSE_ITEMS_WINDOW_ID, 0x14241, 0},
      {"browse any type", [&] { BrowseItems(nullptr, first, nullptr, nullptr, 0, nullptr, 0); },
       BROWSE_ITEMS_WINDOW_ID, 0x14241, 0},
      // Its Save closes at once: no links button.
      {"show view", [&] { ShowView(nullptr, bookType, 0, nullptr, 0); }, SHOW_WINDOW_ID, 0x23271, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runWindow(c.launch, [&](KLVItemBrowse& w) {
      EXPECT_EQ(w.id(), c.id);
      EXPECT_EQ(w.browseFlags & c.has, c.has);
      EXPECT_EQ(w.browseFlags & c.hasNot, 0u);
      // A failed ASSERT leaves just this lambda. runWindow still dismisses the window afterwards,
      // so the launcher returns and the next case can run.
      ASSERT_NE(w.curRec, nullptr);
      // The current record window is this one while its modal loop runs, and must be null again
      // once the launcher is back; a stale pointer would fail the check below.
      EXPECT_EQ(CurRecordWindow(), &w);
      // A record of any type opens on its own definition.
      if (!w.curRec->isSubRec()) {
        EXPECT_EQ(w.curRec->recType(), bookType);
      }
      // Compared as a truth value, so a button that should be absent fails as well as one that is
      // missing.
      EXPECT_EQ(w.linksButton != nullptr, c.linksButton);
    });
    EXPECT_EQ(CurRecordWindow(), nullptr);
  }
  // The sub-record stays with its array.
  EXPECT_EQ(given, linkRec);
}

// Covers the two ways to have no record: a number that was not saved here, and a null record
// pointer. No modal action is queued, and the list of shown modals was emptied in SetUp, so one
// window opened by either call would show up in it.
TEST_F(ItemWindows, NoRecordOpensNothing) {
  KLVItemDef* def = dir().def(bookType);
  EXPECT_EQ(ViewItem(nullptr, def, 999, nullptr, nullptr, 0, nullptr, 0, 0), RC_NOTHING_TO_DO);
  KLVRec* none = nullptr;
  EXPECT_EQ(ShowView(def, none, 0, nullptr, 0), RC_NOTHING_TO_DO);
  EXPECT_TRUE(ITesting::shownModals().empty());
}

// The launcher may change the caller's record pointer. The test starts with "First", steps once
// inside the window, and then expects its own variable to hold "Second". That record is the one it
// deletes; the pointer it started with must not be used after the launch.
TEST_F(ItemWindows, BrowseHandsBackTheRecordShownLastAndDeletesTheView) {
  KLVItemDef* def = dir().def(bookType);
  const unsigned long first = book("First");
  const unsigned long second = book("Second");
  KLVRec* rec = def->getItem(first, nullptr, 1, 1);
  ASSERT_NE(rec, nullptr);
  KLVRecView* given = view(rec);
  runWindow([&] { BrowseItems(nullptr, def, rec, nullptr, nullptr, 0, nullptr, 0, given); },
            [&](KLVItemBrowse& w) {
              // The window must use the view it was given and not load another one for the type.
              EXPECT_EQ(w.currentView(), given);
              ITesting::sendCommand(w, KLVCMD_NEXT);
              EXPECT_EQ(w.curRec->recNum, second);
            });
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->recNum, second);
  delete rec;
}

// The button carries the state in its command id. The same button object has to switch its id when
// the record is shown again, so a pointer kept from before stays usable.
TEST_F(ItemWindows, LinksButtonShowsWhetherTheRecordHasLinks) {
  KLVItemDef* def = dir().def(bookType);
  const unsigned long other = book("Other");
  KLVRec* rec = def->getItem(book("Mine"), nullptr, 1, 1);
  runWindow([&] { ViewItem(nullptr, rec, nullptr, view(rec), 0, nullptr, 0, 0); },
            [&](KLVItemBrowse& w) {
              ASSERT_NE(w.linksButton, nullptr);
              IGraphicPushButton* button = w.linksButton;
              EXPECT_EQ(button->id(), KLVCMD_SHOW_LINKS_NONE);
              // Adding the entry changes the record alone. Showing the same record again is what
              // makes the window look at the links and update the button.
              static_cast<KLVItem*>(w.curRec)->addLinkEntry(other, "");
              w.showItem(w.curRec, nullptr);
              EXPECT_EQ(w.linksButton, button);
              EXPECT_EQ(button->id(), KLVCMD_SHOW_LINKS_EXISTING);
              EXPECT_TRUE(ITesting::writePicture(w, itemviewtest::PicturePath("itembrowse-window.png").c_str()));
            });
  delete rec;
}

// Two item windows are nested, with the links window opened from the outer one. The first action
// runs when "Mine" opens; its ViewItem call opens "Other", whose loop runs the second action. The
// links must end up in the outer record, and must name the record shown in the inner window.
TEST_F(ItemWindows, LinksWindowLinksTheRecordOfTheItemWindowOpenedLast) {
  KLVItemDef* def = dir().def(bookType);
  const unsigned long other = book("Other");
  KLVRec* mine = def->getItem(book("Mine"), nullptr, 1, 1);
  ALinksWindow* links = nullptr;
  // Starting at -1 keeps an action that did not run from looking like success, since success is 0.
  int first = -1, second = -1, afterClose = -1;
  int numLinks = 0;
  ITesting::queueModalActions({[&](IFrameWindow& outer) {
                                 auto& w = static_cast<KLVItemBrowse&>(outer);
                                 links = ShowLinksWindow(w.currentView());
                                 ASSERT_NE(links, nullptr);
                                 // At the bottom-right corner of the desktop.
                                 EXPECT_EQ(links->position().x() + links->size().width(), IWindow::screenSize().width());
                                 EXPECT_EQ(links->position().y(), 0);
                                 // This call blocks until the inner action has dismissed its
                                 // window, so the linkShownRecord call after it runs with just the
                                 // outer item window open.
                                 ViewItem(nullptr, def, other, nullptr, LoadItemView(bookView, def), 0, nullptr, 0, 0);
                                 // The window opened last is closed: nothing to link.
                                 afterClose = links->linkShownRecord();
                                 // Counted while the outer window is open, as the record is
                                 // reached through it. The links window is then closed before the
                                 // item window whose view it was opened for.
                                 numLinks = static_cast<KLVItem*>(w.curRec)->linkList.numItems;
                                 ITesting::sendCommand(*links, 2);
                                 outer.dismiss(2);
                               },
                               [&](IFrameWindow& inner) {
                                 // No duplicate check: twice is two links.
                                 first = links->linkShownRecord();
                                 second = links->linkShownRecord();
                                 inner.dismiss(2);
                               }});
  ViewItem(nullptr, mine, nullptr, view(mine), 0, nullptr, 0, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(afterClose, RC_NOTHING_TO_DO);
  EXPECT_EQ(numLinks, 2);
  const std::string linked = "Linked to Rec# " + std::to_string(other);
  // Each linkShownRecord call leaves one message, in call order: two links made in the inner
  // window, then the refusal after it closed.
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{linked, linked,
                                                    "Unable to link record, no valid record to link is showing"}));
  delete mine;
}

// The function opens a second item window on a new record. Saving it there gives it a number, and
// when the function returns the outer record must hold one link, to that number.
TEST_F(ItemWindows, AddLinkToNewRecordLinksWhatIsSavedThere) {
  KLVItemDef* def = dir().def(bookType);
  KLVRec* mine = def->getItem(book("Mine"), nullptr, 1, 1);
  unsigned long made = 0;
  std::vector<unsigned long> linkedTo;
  ITesting::queueModalActions({[&](IFrameWindow& outer) {
                                 auto& w = static_cast<KLVItemBrowse&>(outer);
                                 KLVFunctionOptions add(addLinkToNewRecFunction, 0, 0, 0, 0, 0,
                                                        static_cast<int>(bookType), 0);
                                 // Returns after the inner window has closed, so the link list can
                                 // be read straight away.
                                 add.executeFunction(w.currentView(), nullptr, nullptr);
                                 auto* item = static_cast<KLVItem*>(w.curRec);
                                 // Sub-records are counted from 1, so the loop runs up to and
                                 // including numItems.
                                 for (int i = 1; i <= item->linkList.numItems; ++i)
                                   linkedTo.push_back(static_cast<unsigned long>(
                                       static_cast<KLVLinkSubItem*>(item->linkList.item(i))->linkedRecNum.value));
                                 outer.dismiss(2);
                               },
                               [&](IFrameWindow& inner) {
                                 auto& w = static_cast<KLVItemBrowse&>(inner);
                                 EXPECT_EQ(w.curRec->recNum, 0u);
                                 // The number is taken from curRec right after the save, which
                                 // works only if the window keeps the saved record and does not
                                 // move on to a fresh one.
                                 ASSERT_EQ(w.save(KLVSAVE_NO_FRESH_RECORD), 0);
                                 made = w.curRec->recNum;
                                 inner.dismiss(2);
                               }});
  ViewItem(nullptr, mine, nullptr, view(mine), 0, nullptr, 0, 0);
  // Checked before the comparison: if the save had not happened, a link to record 0 would equal a
  // made of 0 and pass.
  ASSERT_NE(made, 0u);
  EXPECT_EQ(linkedTo, std::vector<unsigned long>{made});
  delete mine;
}

TEST_F(ItemWindows, CalendarDaysAndRemindersOpenInShowWindows) {
  auto* calendar = new KLVCalendarWindow(nullptr);
  unsigned long type = 0, id = 0;
  unsigned int flags = 0;
  unsigned short date = 0;
  // Copies what it needs into locals, because the checks run after runWindow has closed the
  // window. The date is set only when field 1 is a date; otherwise the value from an earlier
  // window stays.
  auto look = [&](KLVItemBrowse& w) {
    id = w.id();
    flags = w.browseFlags;
    type = w.curRec->recType();
    if (w.curRec->numFields() >= 1 && w.curRec->fieldInfo[1].type == FIELD_TYPE_DATE)
      date = static_cast<KLVDate*>(w.curRec->fieldData(1))->code;
  };
  runWindow([&] { calendar->showDay(KLVDate(itemstest::Day(20, 3, 2026))); }, look);
  EXPECT_EQ(id, SHOW_WINDOW_ID);
  EXPECT_EQ(type, cal.dayType);
  EXPECT_EQ(date, itemstest::Day(20, 3, 2026));
  EXPECT_NE(flags & KLVBROWSE_CALENDAR_DAY, 0u);
  delete calendar;
  // Asked to show them, the reminders open whether or not one is due.
  runWindow([&] { ShowReminders(0, 0, 0); }, look);
  EXPECT_EQ(id, SHOW_WINDOW_ID);
  EXPECT_EQ(type, cal.reminderType);
  // Called outside runWindow with 1 as the last argument: no action is queued to inspect or close
  // a window here.
  ShowReminders(0, 0, 1);
}

// Opens the same list control in two views that differ in name alone. Both must show the record
// linked to the holder. "Reminder" adds the due event, while "Agenda" adds none and reports the
// missing date control.
TEST_F(ItemWindows, ADayEventListShowsTheLinksThenTodaysRemindersInTheReminderViewOnly) {
  // The clock stands at 8:50, ten minutes before the 9:00 event and within its advance of 30, so
  // the event counts as due. The clock object lives to the end of the test and so covers both
  // loads.
  itemstest::SetClock clock(2024, 3, 10, 8, 50);
  itemstest::EventFields quarter;
  quarter.date = itemstest::Day(10, 3, 2024);
  quarter.time = itemstest::At(9, 0);
  quarter.warning = 4;   // every 15 minutes
  quarter.advance = "30";
  const unsigned long due = cal.saveEvent(quarter);
  cal.addEventQuickList();
  const unsigned long dune = book("Dune");
  const std::string noDate =
      "This view does not have a date control with the special control id 'calendarDateControlId'.  The list can "
      "not be loaded.";
  // The view gets this control and no date control, which is what brings up the message in the
  // "Agenda" case.
  itemviewtest::Control dayList{CONTROL_TYPE_ITEM_SELECTLIST};
  dayList.width = 300;
  dayList.height = 200;
  dayList.special = SELECT_KIND_DAY_EVENTS;
  struct Case {
    const char* viewName;
    bool reminders;
  };
  for (const Case& c : {Case{"Reminder", true}, Case{"Agenda", false}}) {
    SCOPED_TRACE(c.viewName);
    const unsigned long viewNum = itemviewtest::DefineView(dir(), {dayList}, 500, 300, 0, c.viewName);
    // The fixture owns the holder and deletes it in TearDown. The window is a local of the loop
    // body and is gone before that, so it does not outlive its record.
    KLVItem* holder = newItem(cal.reminderType);
    ASSERT_EQ(holder->addLink(dune, 0, "", 0), RC_OK);
    ITesting::clearShownMessages();
    std::unique_ptr<KLVRecBrowse> window =
        itemviewtest::OpenRecordWindow(holder, LoadItemView(viewNum, holder->recDef));
    auto* view = dynamic_cast<AGeneralItemView*>(window->currentView());
    ASSERT_NE(view, nullptr);
    auto* list = dynamic_cast<KLVItemSelectList*>(view->findSpecialControl(SELECT_KIND_DAY_EVENTS));
    ASSERT_NE(list, nullptr);
    // Cleared again because adding the link and opening the window may leave messages of their
    // own; the last check is about this explicit load.
    ITesting::clearShownMessages();
    list->loadItems(LOAD_FIRST, 0, 0);
    EXPECT_NE(list->findRow(dune), nullptr) << "the linked record";
    EXPECT_EQ(list->findRow(due) != nullptr, c.reminders);
    if (KLVSelectListObject* row = list->findRow(due)) {
      // The event's row is its text with the record it is linked to, as a
      // row refreshed after a save shows it.
      std::unique_ptr<KLVItem> event(dir().def(cal.eventType)->getItem(due, nullptr, 0, 0));
      KLVString withLink;
      MakeDataStringForEventDetails(withLink, event.get(), nullptr, 0);
      EXPECT_EQ(row->text, withLink);
      // Shows that the link really changes the text. If both strings were equal, the check before
      // it would pass even for a row built without the link.
      EXPECT_NE(row->text, event->dataString(nullptr, 0));
      row->setFromRecord(event.get());
      EXPECT_EQ(row->text, withLink);
    }
    EXPECT_EQ(shownTexts(), c.reminders ? std::vector<std::string>{} : std::vector<std::string>{noDate});
  }
}

// An edit sits in the control until something takes it into the record. The show-links command
// must do that, mark the record as changed, and leave its deleted flag alone.
TEST_F(ItemWindows, ShowingLinksTakesTheEditsWithoutMarkingTheRecordDeleted) {
  KLVRec* rec = dir().def(bookType)->getItem(book("Mine"), nullptr, 1, 1);
  runWindow([&] { ViewItem(nullptr, rec, nullptr, view(rec), 0, nullptr, 0, 0); },
            [&](KLVItemBrowse& w) {
              auto* title = dynamic_cast<KLVEntryField*>(w.currentView()->descriptor(1)->control);
              ASSERT_NE(title, nullptr);
              title->setValue("Edited");
              // Cleared after the edit, so that a changed flag found later can only have been set
              // by the command.
              w.curRec->ramFlags &= ~RECFLAG_CHANGED;
              ITesting::sendCommand(w, KLVCMD_SHOW_LINKS);
              EXPECT_EQ(static_cast<KLVString*>(w.curRec->fieldData(2))->std(), "Edited");
              // The two flags are kept in different words: changed in ramFlags, deleted in flags.
              EXPECT_NE(w.curRec->ramFlags & RECFLAG_CHANGED, 0);
              EXPECT_EQ(w.curRec->flags & RECFLAG_DELETED, 0);
            });
  delete rec;
}

// Adds a small folder tree, main folder over "Shelf" over "Books". Tests file a record through the
// Categorize window or by a drop, then read "Books" from the data directory again to see which
// icons were stored.
class Categorize : public ItemWindows {
protected:
  void SetUp() override {
    ItemWindows::SetUp();
    // The folder tree starts at the main folder: "Books" sits in "Shelf" there.
    auto make = [&](unsigned long recNum) {
      // The number is set before the save: the main folder needs its fixed one, while 0 leaves the
      // choice to the save, which is why the number is read back afterwards.
      auto* folder = static_cast<AFolder*>(dir().def(FOLDER_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
      folder->recNum = recNum;
      EXPECT_EQ(folder->save(), RC_OK);
      const unsigned long n = folder->recNum;
      delete folder;
      return n;
    };
    make(mainFolderNum);
    shelfNum = make(0);
    folderNum = make(0);
    // The arguments are name, child and parent. All three folders are saved by now, so both icons
    // refer to existing records.
    ASSERT_EQ(AddChildFolderIcon("Shelf", shelfNum, mainFolderNum), 0);
    ASSERT_EQ(AddChildFolderIcon("Books", folderNum, shelfNum), 0);
  }
  // Selects the folder's row in the Categorize window's tree.
  static void pick(IFrameWindow& frame, unsigned long folder) {
    // A failed ASSERT leaves just this function; the calling action goes on and still sends its
    // command to the window.
    auto* window = dynamic_cast<KLVCategorizeWindow*>(&frame);
    ASSERT_NE(window, nullptr);
    auto* tree = dynamic_cast<KLVItemSelectList*>(window->folderList);
    ASSERT_NE(tree, nullptr);
    // The tree may still be loading when the window opens, and a row searched for too early would
    // not be found.
    ASSERT_TRUE(ITesting::waitUntil([tree] { return !tree->isLoading(); }, 10000));
    ICnrObj* row = tree->findRow(folder);
    ASSERT_NE(row, nullptr) << "folder " << folder << " is in the tree";
    // The parent is opened first, so the row selected is not inside a collapsed branch. For
    // "Books" the parent is "Shelf".
    tree->expand(tree->parentObject(row));
    tree->setSelected(row);
  }
  // Reads the folder anew on each call, so a test sees what was stored and not an older copy. The
  // result is null if the record is absent or not a folder; the fixture deletes it.
  AFolder* folder() { return dynamic_cast<AFolder*>(read(folderNum)); }
  unsigned long folderNum = 0, shelfNum = 0;
};

// The save command in the item window opens the Categorize window, so the second action runs
// inside the first one's sendCommand. Its first Save has no folder and must change nothing; the
// second files the record and closes both windows.
TEST_F(Categorize, SaveFilesTheRecordAndClosesAWindowThatClosesOnSave) {
  KLVRec* rec = dir().def(bookType)->getItem(::newItem, nullptr, nullptr, 1, 0);
  *static_cast<KLVString*>(rec->fieldData(2)) = "Dune";
  bool stillOpen = false;
  ITesting::queueModalActions({[&](IFrameWindow& item) {
                                 ITesting::sendCommand(item, KLVCMD_SAVE_TO_FOLDER);
                                 stillOpen = item.isModal();
                                 // Skipped when the command has closed the window, as expected. If
                                 // it has not, this ends the modal loop, so the test fails instead
                                 // of hanging.
                                 if (item.isModal()) item.dismiss(2);
                               },
                               [&](IFrameWindow& w) {
                                 // Save without a folder keeps the window open for the choice.
                                 ITesting::sendCommand(w, 1);
                                 EXPECT_TRUE(w.isModal());
                                 pick(w, folderNum);
                                 EXPECT_TRUE(ITesting::writePicture(
                                     w, itemviewtest::PicturePath("categorize-window.png").c_str()));
                                 ITesting::sendCommand(w, 1);
                                 EXPECT_FALSE(w.isModal());
                               }});
  // The last argument of 1 sets the close-on-save flag, as the launcher table above checks.
  ViewItem(nullptr, rec, nullptr, view(rec), 0, nullptr, 0, 1);
  EXPECT_FALSE(stillOpen);
  ASSERT_NE(rec, nullptr);
  // The record started out new, so a number shows that filing it has also saved it.
  ASSERT_NE(rec->recNum, 0u);
  AFolder* books = folder();
  ASSERT_NE(books, nullptr);
  ASSERT_EQ(books->icons.numItems, 1);
  auto* icon = static_cast<AFolderSubItem*>(books->icons.item(1));
  EXPECT_EQ(icon->text.std(), rec->titleString(0).std());
  // Function, type and number together let the icon open the record later; the text alone would
  // only label it.
  EXPECT_EQ(icon->functionOptions.functionId.value, viewItemFunction);
  EXPECT_EQ(icon->functionOptions.itemType.value, static_cast<int32_t>(bookType));
  EXPECT_EQ(icon->functionOptions.itemNum.value, static_cast<int32_t>(rec->recNum));
  delete rec;
}

// Sends the same command twice. The first time the Categorize window opens and is cancelled; the
// second time the record is read-only and the command must stop with a message before opening it.
TEST_F(Categorize, CancelAndReadOnlyFileNothing) {
  KLVRec* rec = dir().def(bookType)->getItem(book("Dune"), nullptr, 1, 1);
  bool stillOpen = false;
  ITesting::queueModalActions({[&](IFrameWindow& item) {
                                 ITesting::sendCommand(item, KLVCMD_SAVE_TO_FOLDER);
                                 stillOpen = item.isModal();
                                 static_cast<KLVRecBrowse&>(item).curRec->ramFlags |= RECFLAG_READONLY;
                                 ITesting::sendCommand(item, KLVCMD_SAVE_TO_FOLDER);
                                 // Taken off again, so the read-only state covers the second
                                 // command and nothing after it.
                                 static_cast<KLVRecBrowse&>(item).curRec->ramFlags &= ~RECFLAG_READONLY;
                                 item.dismiss(2);
                               },
                               [&](IFrameWindow& w) {
                                 // A folder is chosen before cancelling, so the empty folder
                                 // afterwards is due to Cancel and not to a missing choice.
                                 pick(w, folderNum);
                                 ITesting::sendCommand(w, 2);
                               }});
  ViewItem(nullptr, rec, nullptr, view(rec), 0, nullptr, 0, 1);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(ITesting::shownModals().size(), 2u);   // the read-only record opened no Categorize window
  EXPECT_EQ(shownTexts().back(),
            "Unable to save the record.  This record is marked as READ ONLY.  It will not be saved.");
  EXPECT_EQ(folder()->icons.numItems, 0);
  delete rec;
}

TEST_F(Categorize, ARefusedSaveFilesNothingAndKeepsTheItemWindow) {
  // Turns down each save before it happens, whatever the record or the arguments.
  struct Refuse : KLVBrowseHandler {
    int beforeSave(KLVRec*, int) override { return RC_SAVE_REFUSED; }
  };
  KLVRec* rec = dir().def(bookType)->getItem(book("Dune"), nullptr, 1, 1);
  bool stillOpen = false;
  unsigned long result = 0;
  ITesting::queueModalActions({[&](IFrameWindow& item) {
                                 static_cast<KLVRecBrowse&>(item).addHandler(new Refuse);
                                 ITesting::sendCommand(item, KLVCMD_SAVE_TO_FOLDER);
                                 stillOpen = item.isModal();
                                 if (item.isModal()) item.dismiss(2);
                               },
                               [&](IFrameWindow& w) {
                                 pick(w, folderNum);
                                 ITesting::sendCommand(w, 1);
                                 result = w.result();
                               }});
  ViewItem(nullptr, rec, nullptr, view(rec), 0, nullptr, 0, 1);
  EXPECT_TRUE(stillOpen);
  // Save was pressed with a folder chosen, yet the window ends with 2, the value Cancel sends, so
  // its caller sees that nothing was filed.
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(folder()->icons.numItems, 0);
  delete rec;
}

// Works in two steps joined by a string: the drag data is taken from the open item window, and
// dropped on a folder window after the item window has closed. Nothing in the drop may depend on
// the source window still being there.
TEST_F(Categorize, ARecordDraggedOutOfItsViewWindowIsFiledInTheFolderItIsDroppedOn) {
  const unsigned long dune = book("Dune");
  KLVRec* rec = dir().def(bookType)->getItem(dune, nullptr, 1, 1);
  KLVRec* fresh = dir().def(bookType)->getItem(::newItem, nullptr, nullptr, 1, 0);
  auto viewWindowOf = [](KLVItemBrowse& w) -> IWindow* {
    KLVRecView* shown = w.currentView();
    return shown ? shown->viewWindow : nullptr;
  };
  // The marker makes the check for an empty string meaningful: it passes only if the second window
  // was reached and returned no data.
  std::string data, freshData = "unset";
  runWindow([&] { ViewItem(nullptr, rec, nullptr, view(rec), 0, nullptr, 0, 1); },
            [&](KLVItemBrowse& w) {
              IWindow* viewWindow = viewWindowOf(w);
              ASSERT_NE(viewWindow, nullptr);
              data = IDragSource::dragData(*viewWindow);
            });
  // A record not saved yet names nothing a folder could open.
  runWindow([&] { ViewItem(nullptr, fresh, nullptr, view(fresh), 0, nullptr, 0, 1); },
            [&](KLVItemBrowse& w) {
              IWindow* viewWindow = viewWindowOf(w);
              ASSERT_NE(viewWindow, nullptr);
              freshData = IDragSource::dragData(*viewWindow);
            });
  EXPECT_EQ(freshData, "");
  std::vector<IDMItem> items;
  ASSERT_TRUE(IDragData::decode(data, items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].type.std(), "KLVRec");
  const std::string title = rec->titleString(0).std();
  EXPECT_EQ(items[0].name.std(), RecordDragText(dune, bookType, title.c_str()).std());

  // Dropped on the icon of "Books" in the shelf's window.
  IFrameWindow frame(7, nullptr, nullptr, IRectangle(IPoint(50, 50), ISize(400, 300)), IFrameWindow::defaultStyle(),
                     "Shelf");
  // Not loaded through read(): the container is told to delete its object, and the fixture would
  // delete the shelf a second time.
  auto* shelf = dynamic_cast<AFolder*>(dir().general->getItem(shelfNum, nullptr, 0, 0));
  ASSERT_NE(shelf, nullptr);
  auto* container = new AFolderContainer(&frame, shelf);
  container->setAutoDeleteObject(true);
  frame.setClient(container);
  frame.show();
  // Loading and then running the pending events puts the icon in place, so its count and position
  // can be used for the drop.
  container->loadItems();
  ITesting::processEventsFor(10);
  ASSERT_EQ(container->objectCount(), 1u);
  // A few pixels in from the icon's corner, so the drop hits the icon of "Books" and not the shelf
  // around it.
  const IPoint at = container->objectPosition(container->objectAt(0)) + IPoint(8, 8);
  EXPECT_TRUE(ITesting::dropOn(*container, data, at, dmCopy));
  // The drop target was an icon in the shelf's window, but the new entry must be in the folder
  // behind that icon.
  AFolder* books = folder();
  ASSERT_NE(books, nullptr);
  ASSERT_EQ(books->icons.numItems, 1);
  auto* icon = static_cast<AFolderSubItem*>(books->icons.item(1));
  EXPECT_EQ(icon->text.std(), title);
  EXPECT_EQ(icon->functionOptions.itemNum.value, static_cast<int32_t>(dune));
  delete rec;
  delete fresh;
}

TEST(RecordDragItems, CarryNumberTypeAndTitle) {
  // Each part ends with a \x01 byte, the last one too. The literals are split because a hex escape
  // takes all the hex digits that follow, so "\x01" and "1007" in one literal would be read as a
  // single escape.
  EXPECT_EQ(RecordDragText(58, 1007, "Smith").std(), std::string("58\x01") + "1007\x01Smith\x01");
  KLVNewFolderDragItem folder;
  EXPECT_EQ(folder.item().name.std(), std::string("0\x01") + "5\x01New Folder\x01");
  EXPECT_EQ(folder.item().type.std(), "KLVRec");
  struct Case {
    std::string text;
    unsigned long recNum;
  };
  // A number counts only if it is made of digits, ends with the separator and fits. "58" has no
  // separator, "5x" has a letter, and 99999999999 is beyond 32 bits, so each gives 0. The new
  // folder's text also gives 0, so 0 means no stored record, not necessarily bad text.
  for (const Case& c : std::vector<Case>{{std::string("58\x01") + "1007\x01", 58},
                                         {std::string("0\x01") + "5\x01", 0},
                                         {"58", 0},
                                         {std::string("\x01") + "5", 0},
                                         {std::string("5x\x01"), 0},
                                         {std::string("99999999999\x01"), 0}})
    EXPECT_EQ(RecordNumOfDragText(c.text), c.recNum) << c.text;
}

}  // namespace
