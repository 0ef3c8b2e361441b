// Folder windows on the running program with the built-in modules: closing a
// window stores its icons' places (in the folder record for one user, in the
// user's entries for several), a type filter keeps the other icons, moves
// within and between windows, Delete Icon (and Item) and the icon settings.
#include <stdlib.h>
#include <filesystem>
#include <memory>
#include "folder.h"
#include "idragdrop.h"
#include "klvfolderdrag.h"
#include "klvuser.h"
#include "folder_journey.h"
#include "recedit.h"

using namespace maintest;

namespace {

// The icons of a stored folder, in array order, as text and id.
std::vector<std::pair<std::string, int32_t>> StoredIcons(unsigned long folderNum) {
  // A folder that can't be loaded gives an empty list, because the loop condition tests the
  // pointer before it reads the array. Positions count from 1 up to and including numItems.
  std::vector<std::pair<std::string, int32_t>> icons;
  std::unique_ptr<AFolder> folder = StoredFolder(folderNum);
  for (int n = 1; folder && n <= folder->icons.numItems; ++n) {
    auto* sub = static_cast<AFolderSubItem*>(folder->icons.item(n));
    // A deleted icon can still sit in the array with its flag set, so it is left out here and the
    // size of the result counts live icons only.
    if (!(sub->flags & RECFLAG_DELETED)) icons.emplace_back(sub->text.std(), sub->iconId.value);
  }
  return icons;
}

// The folder is dereferenced unchecked and so must not be null; the result is null when no icon
// has the text. Callers keep the folder in a local of their own while they use the result.
AFolderSubItem* StoredIcon(AFolder* folder, const std::string& text) { return folder->findFolderSubItemGivenName(text); }

}  // namespace

TEST(FolderWindows, OneUserClosingStoresPlacesAndGivesNewIdsInOrder) {
  ModuleData dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    AFolderWindow* maintenance = OpenFolder(w, maintenanceFolderNum);
    ASSERT_NE(maintenance, nullptr);
    // Read before the window closes, because the ids expected below count on from this value.
    const int lastId = StoredFolder(maintenanceFolderNum)->lastIconId.value;
    AFolderIcon* options = IconNamed(*maintenance, "Options");
    ASSERT_NE(options, nullptr);
    // Moved within its window by a drag.
    const IPoint to(260, 30);
    EXPECT_TRUE(ITesting::dropOn(*maintenance->container, IconDrag(*maintenance->container, options), to, dmMove));
    // The later checks use the position the container reports rather than the drop point, so they
    // don't depend on how a drop point becomes an icon position.
    const IPoint placed = maintenance->container->objectPosition(options);
    // The order of the shown icons has to be noted while the window is open; the stored records
    // are compared with it one by one.
    std::vector<std::string> order;
    for (unsigned long n = 0; n < maintenance->container->objectCount(); ++n)
      order.push_back(maintenance->container->objectAt(n)->text().std());
    ITesting::sendCommand(*maintenance, 2);   // Quit Window

    std::vector<std::pair<std::string, int32_t>> stored = StoredIcons(maintenanceFolderNum);
    // Equal sizes are asserted, not just expected, because the loop indexes order by the positions
    // of stored.
    ASSERT_EQ(stored.size(), order.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(stored[i].first, order[i]);
      // Each icon gets a fresh id in window order: with a lastId of 10, three icons are stored as
      // 11, 12 and 13.
      EXPECT_EQ(stored[i].second, lastId + 1 + static_cast<int32_t>(i)) << order[i];
    }
    std::unique_ptr<AFolder> folder = StoredFolder(maintenanceFolderNum);
    AFolderSubItem* sub = StoredIcon(folder.get(), "Options");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->xPos.value, placed.x());
    EXPECT_EQ(sub->yPos.value, placed.y());
    EXPECT_NE(folder->width.value, 0);

    // Opened again: the icon where it was left.
    AFolderWindow* again = OpenFolder(w, maintenanceFolderNum);
    // Closing ended the first window, so its pointer and its icon's are not used again; the icon
    // is looked up anew by its text.
    ASSERT_NE(again, nullptr);
    ASSERT_NE(IconNamed(*again, "Options"), nullptr);
    EXPECT_EQ(again->container->objectPosition(IconNamed(*again, "Options")), placed);
    EXPECT_TRUE(ITesting::writePicture(*again, (PictureDir() + "maintenance-folder-moved-icon.png").c_str()));
  });
  // The checks above run inside the callback. Without this one, a program that never started would
  // let the test pass with nothing checked.
  EXPECT_TRUE(r.started);
}

TEST(FolderWindows, SeveralUsersKeepIdsAndEachUserHasItsOwnPlaces) {
  ModuleData dir;
  // Must be set before the run starts. The options also lack /NOMULTIUSER here, which the one-user
  // tests pass.
  setenv("USER_ID", "tester", 1);
  RunResult r = dir.run({"/NOLOGO"}, [](AMainWindow& w) {
    KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
    ASSERT_NE(user, nullptr);
    AFolderWindow* maintenance = OpenFolder(w, maintenanceFolderNum);
    ASSERT_NE(maintenance, nullptr);
    const std::vector<std::pair<std::string, int32_t>> before = StoredIcons(maintenanceFolderNum);
    std::unique_ptr<AFolder> folderBefore = StoredFolder(maintenanceFolderNum);
    AFolderIcon* options = IconNamed(*maintenance, "Options");
    ASSERT_NE(options, nullptr);
    // The number is copied before the drag, so that the record can be shown to keep its old place
    // after the window closes.
    const int32_t storedX = StoredIcon(folderBefore.get(), "Options")->xPos.value;
    EXPECT_TRUE(ITesting::dropOn(*maintenance->container, IconDrag(*maintenance->container, options), IPoint(260, 30),
                                 dmMove));
    const IPoint placed = maintenance->container->objectPosition(options);
    // Place and id are copied out before the window closes, since the icon object should not be
    // read afterwards.
    const auto id = static_cast<unsigned long>(options->iconId);
    ITesting::sendCommand(*maintenance, 2);

    // Compares text, id and order together, so an icon given a new id would fail here, unlike in
    // the one-user test, where new ids are expected.
    EXPECT_EQ(StoredIcons(maintenanceFolderNum), before);   // the same icons and ids
    std::unique_ptr<AFolder> folder = StoredFolder(maintenanceFolderNum);
    EXPECT_EQ(StoredIcon(folder.get(), "Options")->xPos.value, storedX);   // the record's place is not the user's
    int32_t x = 0, y = 0;
    // The user's entry is fetched again after closing instead of reusing the pointer from the
    // start, so the lookup sees what closing stored.
    GetUserFolderIconPos(KLVUserItem::getUserInfo(nullptr, 0), maintenanceFolderNum, id, x, y);
    EXPECT_EQ(IPoint(x, y), placed);
  });
  // The variable belongs to the whole process and would turn later tests into runs with a user id.
  // A failed ASSERT in the callback returns from the callback only, so this line is still reached.
  unsetenv("USER_ID");
  EXPECT_TRUE(r.started);
}

TEST(FolderWindows, AFilteredWindowKeepsTheIconsOfOtherTypes) {
  ModuleData dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    AFolderIcon* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum);
    ASSERT_NE(templates, nullptr);
    const size_t all = StoredIcons(newItemFolderNum).size();
    // Only the folder icons (type 5) are shown.
    ASSERT_EQ(templates->showFolder(w.container, FOLDER_ITEM_TYPE, nullptr), 0);
    AFolderWindow* shown = templates->openWindow;
    ASSERT_NE(shown, nullptr);
    const unsigned long folders = shown->container->objectCount();
    // Both bounds matter: with no icon shown, or with all of them shown, closing the window would
    // prove nothing about icons the filter hides.
    ASSERT_GT(folders, 0u);
    ASSERT_LT(folders, all);
    for (unsigned long n = 0; n < folders; ++n)
      EXPECT_EQ(static_cast<AFolderIcon*>(shown->container->objectAt(n))->functionOptions.itemType.value,
                static_cast<int32_t>(FOLDER_ITEM_TYPE));
    ITesting::sendCommand(*shown, 2);
    EXPECT_EQ(StoredIcons(newItemFolderNum).size(), all);
    std::unique_ptr<AFolder> folder = StoredFolder(newItemFolderNum);
    // Named icons are checked besides the count, which alone would not notice one icon replaced by
    // another.
    EXPECT_NE(StoredIcon(folder.get(), "Note"), nullptr);
    EXPECT_NE(StoredIcon(folder.get(), "System Items"), nullptr);
  });
  EXPECT_TRUE(r.started);
}

TEST(FolderWindows, MovesAndCopiesBetweenWindowsAndDeletingIconsAndItems) {
  ModuleData dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    AFolderWindow* maintenance = OpenFolder(w, maintenanceFolderNum);
    ASSERT_NE(maintenance, nullptr);
    const unsigned long mainCount = w.container->objectCount();
    const unsigned long maintCount = maintenance->container->objectCount();
    // Copied from the main folder: both windows hold it.
    AFolderIcon* notes = IconNamed(w, "Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(ITesting::dropOn(*maintenance->container, IconDrag(*w.container, notes), IPoint(40, 40), dmCopy));
    EXPECT_EQ(w.container->objectCount(), mainCount);
    EXPECT_EQ(maintenance->container->objectCount(), maintCount + 1);
    // Moved: it leaves the main folder.
    EXPECT_TRUE(ITesting::dropOn(*maintenance->container, IconDrag(*w.container, notes), IPoint(80, 40), dmMove));
    EXPECT_EQ(w.container->objectCount(), mainCount - 1);
    EXPECT_EQ(maintenance->container->objectCount(), maintCount + 2);
    EXPECT_EQ(IconNamed(w, "Notes"), nullptr);
    // Read while the maintenance window is still open, so both drops must already be in the record
    // without a close to store them.
    std::unique_ptr<AFolder> stored = StoredFolder(maintenanceFolderNum);
    int copies = 0;
    for (int n = 1; n <= stored->icons.numItems; ++n)
      if (static_cast<AFolderSubItem*>(stored->icons.item(n))->text.std() == "Notes") ++copies;
    // One from the copy and one from the move. The loop doesn't skip records flagged as deleted,
    // so such a leftover would raise the count.
    EXPECT_EQ(copies, 2);

    // A Note made from the Templates folder, then Delete Icon and Delete Icon & Item.
    ITesting::sendCommand(w, 5110);
    // The command sent to the main window opens the Templates folder, and its window is reached
    // through the folder's icon there.
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* noteTemplate = IconNamed(*templates, "Note");
    ASSERT_NE(noteTemplate, nullptr);
    // Queued ahead of the command that opens the record window, because sendCommand does not
    // return until that modal window has ended.
    ITesting::queueModalActions({[](IFrameWindow& f) {
      auto& browse = dynamic_cast<KLVRecBrowse&>(f);
      KLVRecView* view = browse.currentView();
      // The text put into field 1 becomes the new icon's text, by which it is found below.
      view->descriptor(view->findControlNumForField(1))->control->controlWindow()->setText("Groceries");
      ITesting::sendCommand(f, KLVCMD_SAVE);
      // Saving may leave the window open; it is then dismissed so that the modal run ends and the
      // test goes on.
      if (f.isModal()) f.dismiss(2);
    }});
    templates->container->setSelected(noteTemplate);
    ITesting::sendCommand(*templates, 5302);
    ITesting::processEventsFor(100);
    AFolderIcon* groceries = IconNamed(*templates, "Groceries");
    ASSERT_NE(groceries, nullptr);
    // Kept as a number because the icon is deleted further down, while the item is still looked up
    // afterwards.
    const auto noteNum = static_cast<unsigned long>(groceries->functionOptions.itemNum.value);
    ASSERT_NE(noteNum, 0u);
    // Its copy, deleted as an icon only: the Note stays.
    templates->container->setSelected(groceries);
    ITesting::sendCommand(*templates, 5304);
    const unsigned long withCopy = templates->container->objectCount();
    // The copy command leaves the new icon selected, which is how it is told from the original
    // with the same text.
    AFolderIcon* copy = static_cast<AFolderIcon*>(templates->container->getFirstSelected());
    ASSERT_NE(copy, groceries);
    ITesting::queueResponses({IMessageBox::yes});
    ITesting::sendCommand(*templates, 5305);
    EXPECT_EQ(templates->container->objectCount(), withCopy - 1);
    // Loaded from the database by number, so this shows the item itself is still stored, whatever
    // icons remain.
    std::unique_ptr<KLVItem> note(Def(GENERAL_ITEM_TYPE)->getItem(noteNum, nullptr, 0, 0));
    EXPECT_TRUE(note);
    // Icon and item: both go, after the question.
    ITesting::clearShownMessages();
    ITesting::queueResponses({IMessageBox::yes});
    // The selection was last on the copy, now gone, so the original has to be selected before the
    // command that acts on the selection.
    templates->container->setSelected(groceries);
    ITesting::sendCommand(*templates, 5306);
    // Guards the call to back(), which is undefined on an empty list. The messages were cleared
    // first, so the last one comes from this command.
    ASSERT_FALSE(ITesting::shownMessages().empty());
    EXPECT_EQ(ITesting::shownMessages().back().text,
              "Are you sure you want to delete this icon and the item associated with it?");
    EXPECT_EQ(IconNamed(*templates, "Groceries"), nullptr);
    // The item is loaded again, since the object already held would say nothing about what the
    // database holds now.
    note.reset(Def(GENERAL_ITEM_TYPE)->getItem(noteNum, nullptr, 0, 0));
    EXPECT_FALSE(note);
    std::unique_ptr<AFolder> folder = StoredFolder(newItemFolderNum);
    EXPECT_EQ(StoredIcon(folder.get(), "Groceries"), nullptr);
    // A template is refused with its message.
    ITesting::clearShownMessages();
    templates->container->setSelected(noteTemplate);
    ITesting::sendCommand(*templates, 5306);
    // No answer is queued this time: the template is refused with a message, not a question, and
    // its icon stays.
    ASSERT_FALSE(ITesting::shownMessages().empty());
    EXPECT_EQ(ITesting::shownMessages().back().text, "This Icon is a template, you can not delete it.");
    EXPECT_NE(IconNamed(*templates, "Note"), nullptr);
  });
  EXPECT_TRUE(r.started);
}

TEST(FolderWindows, SettingsSavedStoreTheIcon) {
  ModuleData dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    AFolderIcon* notes = IconNamed(w, "Notes");
    ASSERT_NE(notes, nullptr);
    // Noted before the change, to show that saving updates the same stored icon and does not add
    // one with a new id.
    const auto id = notes->iconId;
    ITesting::queueModalActions({[](IFrameWindow& settings) {
      // If either field were absent its text would stay unset, and the checks on the title or the
      // file name below would fail.
      if (IWindow* title = settings.windowWithId(5279)) title->setText("My Notes");
      if (IWindow* file = settings.windowWithId(5281)) file->setText("notes.ico");
      ITesting::sendCommand(settings, 1);
    }});
    w.container->setSelected(notes);
    ITesting::sendCommand(w, 5307);
    // The icon in the open window must take the new title at once; the stored record is checked
    // separately, under that title.
    EXPECT_EQ(notes->iconText.std(), "My Notes");
    std::unique_ptr<AFolder> folder = StoredFolder(mainFolderNum);
    AFolderSubItem* sub = StoredIcon(folder.get(), "My Notes");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->iconId.value, id);
    EXPECT_EQ(sub->iconFile.std(), "notes.ico");
  });
  EXPECT_TRUE(r.started);
}

TEST(FolderWindows, MinimisingTheMainWindowHidesTheOtherFramesUntilItIsRestored) {
  ModuleData dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    AFolderWindow* maintenance = OpenFolder(w, maintenanceFolderNum);
    ASSERT_NE(maintenance, nullptr);
    // A frame the program keeps hidden stays hidden throughout.
    IFrameWindow kept(0x7777, nullptr, nullptr, IRectangle(10, 10, 100, 100), IFrameWindow::defaultStyle(), "Kept");
    // The window must be visible to begin with, or finding it hidden after the minimise would show
    // nothing.
    ASSERT_TRUE(maintenance->isVisible());
    w.minimize();
    // Events are processed after every change of the main window's state before the other frames
    // are looked at, so that pending work on them is done.
    ITesting::processEventsFor(20);
    EXPECT_FALSE(maintenance->isVisible());
    EXPECT_FALSE(MainProgram->getOwnerWindow()->isVisible());
    w.restore();
    ITesting::processEventsFor(20);
    EXPECT_TRUE(maintenance->isVisible());
    // Restoring may bring back only frames that the minimise hid, so this one and the owner
    // window, both hidden before, must stay hidden.
    EXPECT_FALSE(kept.isVisible());
    EXPECT_FALSE(MainProgram->getOwnerWindow()->isVisible());
    w.minimize();
    ITesting::processEventsFor(20);
    EXPECT_FALSE(maintenance->isVisible());
    // The second minimise is ended by maximising instead of restoring: leaving the minimised state
    // either way has to show the hidden frames again.
    w.maximize();
    ITesting::processEventsFor(20);
    EXPECT_TRUE(maintenance->isVisible());
    w.restore();
    ITesting::processEventsFor(20);
  });
  EXPECT_TRUE(r.started);
}
