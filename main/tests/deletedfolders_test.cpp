// Records deleted while a window shows them, on the running program with the
// built-in modules: Delete Icon & Item on a folder's icon closes every window
// of that folder; a folder deleted through a record window leaves its window
// refusing drops and commands with a message, then closing; the Categorize
// tree refuses a new folder in a folder gone meanwhile; a record window does
// not bring back its record deleted elsewhere unasked. A dragged icon is never
// lost and nothing ends the program (on an X display also with the pointer's
// own drag); after a restart the folders hold what the user left in them.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "folder.h"
#include "folder_journey.h"
#include "idragsource.h"
#include "iguard.h"
#include "klvcategorize.h"
#include "recedit.h"
#include "select.h"

using namespace maintest;

namespace {

const std::vector<std::string> kQuiet{"/NOMULTIUSER", "/NOLOGO"};
constexpr const char* kWindowGone = "The folder of this window has been deleted.  The window will be closed.";
constexpr const char* kIconGone = "The folder has been deleted.  The icon can not be stored in it.";

// A point on the icon's image in view, in the container's lower-left
// coordinates; (-1, -1) when the icon is out of view.
IPoint OnIcon(AFolderContainer& container, AFolderIcon* icon) {
  const IPoint at = container.objectPosition(icon);
  const long height = container.size().height();
  long top = -1, bottom = -1;
  for (long y = at.y() + 1; y < at.y() + 80; ++y) {
    if (y <= 4 || y >= height - 4 || container.objectUnder(IPoint(at.x() + 20, y)) != icon) continue;
    if (bottom < 0) bottom = y;
    top = y;
  }
  // The middle of the part in view, away from its edges.
  if (bottom < 0 || top - bottom < 8) return IPoint(-1, -1);
  return IPoint(at.x() + 20, (top + bottom) / 2);
}

// The main window made large enough to show all its icons, as the user drags its corner.
void Enlarge(AMainWindow& w) {
  w.sizeTo(ISize(900, 700));
  ITesting::processEventsFor(50);
}

// The user's click on an icon: a press and a release of button 1 on it.
void ClickIcon(AFolderContainer& container, AFolderIcon* icon) {
  ITesting::mouseClick(container, OnIcon(container, icon));
}

// The user's double click on an icon; the window it opens, when it opens one.
AFolderWindow* DoubleClickIcon(AFolderContainer& container, AFolderIcon* icon) {
  const IPoint p = OnIcon(container, icon);
  ITesting::mouseClick(container, p);
  ITesting::mouse(container, ITesting::MouseStep::doubleClick, p);
  ITesting::mouse(container, ITesting::MouseStep::release, p);
  const IGuard<AFolderIcon> clicked(icon);
  ITesting::waitUntil([&] { return !clicked || clicked->openWindow != nullptr; }, 2000);
  return clicked ? static_cast<AFolderWindow*>(clicked->openWindow) : nullptr;
}

// A new folder made with the tool bar's New Folder: its icon in the main window.
AFolderIcon* NewFolder(AMainWindow& w) {
  const unsigned long before = w.container->objectCount();
  ITesting::sendCommand(w, 5114);
  if (w.container->objectCount() != before + 1) return nullptr;
  return static_cast<AFolderIcon*>(w.container->objectAt(before));
}

bool WasShown(const std::string& text) {
  for (const ITesting::ShownMessage& m : ITesting::shownMessages())
    if (m.text.std() == text) return true;
  return false;
}

bool AnyAssertion() {
  for (const ITesting::ShownMessage& m : ITesting::shownMessages())
    if (m.text.std().find("Assertion") != std::string::npos) return true;
  return false;
}

unsigned long ItemNumOf(const AFolderIcon* icon) { return static_cast<unsigned long>(icon->functionOptions.itemNum.value); }

// Deletes the folder record in Browse All Items, stepped to it from the last record.
bool DeleteInRecordWindow(AMainWindow& w, unsigned long folderNum) {
  bool deleted = false;
  ITesting::queueModalActions({[&](IFrameWindow& f) {
    ITesting::sendCommand(f, KLVCMD_LAST);
    for (int step = 0; step < 50 && ShownRecord(f) && ShownRecord(f)->recNum != folderNum; ++step)
      ITesting::sendCommand(f, KLVCMD_PREVIOUS);
    if (ShownRecord(f) && ShownRecord(f)->recNum == folderNum) {
      ITesting::queueResponses({IMessageBox::yes, IMessageBox::yes});
      ITesting::sendCommand(f, KLVCMD_DELETE);
      deleted = true;
    }
    if (f.isValid() && f.isModal()) f.dismiss(2);
  }});
  ITesting::sendCommand(w, 14120);
  ITesting::processEventsFor(50);
  return deleted && !FolderExists(folderNum);
}

}  // namespace

TEST(DeletedFolders, DeletingAFolderWithItsIconClosesEveryWindowOfIt) {
  ModuleData dir;
  unsigned long folderNum = 0;
  RunResult r = dir.run(kQuiet, [&](AMainWindow& w) {
    Enlarge(w);
    AFolderIcon* made = NewFolder(w);
    ASSERT_NE(made, nullptr);
    folderNum = ItemNumOf(made);
    ASSERT_TRUE(FolderExists(folderNum));
    // A second icon of the same folder (Copy Item); each opens a window of it.
    ASSERT_NE(OnIcon(*w.container, made), IPoint(-1, -1));
    ClickIcon(*w.container, made);
    ASSERT_EQ(w.container->getFirstSelected(), made);
    ITesting::sendCommand(w, 5304);
    auto* twin = static_cast<AFolderIcon*>(w.container->getFirstSelected());
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin, made);
    ASSERT_EQ(ItemNumOf(twin), folderNum);
    const IGuard<AFolderWindow> first(DoubleClickIcon(*w.container, made));
    const IGuard<AFolderWindow> second(DoubleClickIcon(*w.container, twin));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    ASSERT_NE(first.get(), second.get());
    AFolderIcon* notes = IconNamed(w, "Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(ITesting::dropOn(*first->container, IconDrag(*w.container, notes), IPoint(30, 30), dmCopy));
    EXPECT_TRUE(ITesting::writePicture(*first, (PictureDir() + "deleted-folder-before.png").c_str()));

    // Delete Icon & Item on the first icon, answered Yes: both windows go.
    ITesting::clearShownMessages();
    ClickIcon(*w.container, made);
    ITesting::queueResponses({IMessageBox::yes});
    ITesting::sendCommand(w, 5306);
    EXPECT_TRUE(ITesting::waitUntil([&] { return !first && !second; }, 5000));
    EXPECT_FALSE(FolderExists(folderNum));
    EXPECT_EQ(FindFolderIconGivenItemNum(&w, folderNum), twin);
    EXPECT_EQ(twin->openWindow, nullptr);
    // Closing them asked nothing more and stored nothing.
    ASSERT_EQ(ITesting::shownMessages().size(), 1u);
    EXPECT_EQ(ITesting::shownMessages()[0].text, "Are you sure you want to delete this icon and the item associated with it?");

    // Notes moved onto the icon left over is refused, with the reason; it stays.
    ITesting::clearShownMessages();
    EXPECT_FALSE(ITesting::dropOn(*w.container, IconDrag(*w.container, notes), OnIcon(*w.container, twin), dmMove));
    EXPECT_TRUE(WasShown(kIconGone));
    EXPECT_EQ(IconNamed(w, "Notes"), notes);
    // The icon left over opens nothing.
    EXPECT_EQ(DoubleClickIcon(*w.container, twin), nullptr);
    EXPECT_FALSE(AnyAssertion());
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "deleted-folder-main.png").c_str()));
  });
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(Shown(r, "Assertion"));

  // Restarted: Notes is in the main folder, the folder stays deleted.
  RunResult again = dir.run(kQuiet, [&](AMainWindow& w) {
    EXPECT_NE(IconNamed(w, "Notes"), nullptr);
    EXPECT_FALSE(FolderExists(folderNum));
    std::unique_ptr<AFolder> stored = StoredFolder(mainFolderNum);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->findFolderSubItemGivenName("Notes"), nullptr);
  });
  EXPECT_TRUE(again.started);
}

TEST(DeletedFolders, AWindowWhoseFolderWasDeletedElsewhereRefusesWithTheReasonAndCloses) {
  // What the user tries in the window of a folder deleted in a record window.
  struct Case {
    const char* what;
    std::function<bool(AMainWindow&, AFolderWindow&)> act;   // whether the action was taken
  } cases[] = {
      {"an icon moved in from the main folder",
       [](AMainWindow& w, AFolderWindow& stale) {
         return ITesting::dropOn(*stale.container, IconDrag(*w.container, IconNamed(w, "Notes")), IPoint(60, 40),
                                 dmMove);
       }},
      {"an icon copied in from the main folder",
       [](AMainWindow& w, AFolderWindow& stale) {
         return ITesting::dropOn(*stale.container, IconDrag(*w.container, IconNamed(w, "Notes")), IPoint(60, 40),
                                 dmCopy);
       }},
      {"Copy Item on its icon",
       [](AMainWindow&, AFolderWindow& stale) {
         const unsigned long before = stale.container->objectCount();
         ClickIcon(*stale.container, static_cast<AFolderIcon*>(stale.container->objectAt(0)));
         ITesting::sendCommand(stale, 5304);
         return stale.container->objectCount() != before;
       }},
      {"New Folder",
       [](AMainWindow&, AFolderWindow& stale) {
         const unsigned long before = stale.container->objectCount();
         ITesting::sendCommand(stale, 5114);
         return stale.container->objectCount() != before;
       }},
  };
  ModuleData dir;
  std::vector<unsigned long> deleted;
  RunResult r = dir.run(kQuiet, [&](AMainWindow& w) {
    Enlarge(w);
    for (const Case& c : cases) {
      AFolderIcon* made = NewFolder(w);
      ASSERT_NE(made, nullptr) << c.what;
      const unsigned long folderNum = ItemNumOf(made);
      const IGuard<AFolderWindow> stale(DoubleClickIcon(*w.container, made));
      ASSERT_TRUE(stale) << c.what;
      // The folder holds a copy of Notes, so that its window has an icon.
      ASSERT_TRUE(ITesting::dropOn(*stale->container, IconDrag(*w.container, IconNamed(w, "Notes")), IPoint(20, 20),
                                   dmCopy))
          << c.what;
      const unsigned long mainIcons = w.container->objectCount();
      ASSERT_TRUE(DeleteInRecordWindow(w, folderNum)) << c.what;
      deleted.push_back(folderNum);
      ASSERT_TRUE(stale) << c.what;   // the window does not know yet

      ITesting::clearShownMessages();
      EXPECT_FALSE(c.act(w, *stale)) << c.what;
      EXPECT_TRUE(WasShown(kWindowGone)) << c.what;
      EXPECT_TRUE(ITesting::waitUntil([&] { return !stale; }, 5000)) << c.what;
      EXPECT_EQ(made->openWindow, nullptr) << c.what;
      // Nothing left the main folder; the folder was not stored again.
      EXPECT_EQ(w.container->objectCount(), mainIcons) << c.what;
      EXPECT_NE(IconNamed(w, "Notes"), nullptr) << c.what;
      EXPECT_FALSE(FolderExists(folderNum)) << c.what;
      EXPECT_FALSE(AnyAssertion()) << c.what;
    }
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "deleted-folder-refused.png").c_str()));
  });
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(Shown(r, "Assertion"));

  RunResult again = dir.run(kQuiet, [&](AMainWindow& w) {
    EXPECT_NE(IconNamed(w, "Notes"), nullptr);
    for (unsigned long folderNum : deleted) EXPECT_FALSE(FolderExists(folderNum)) << folderNum;
  });
  EXPECT_TRUE(again.started);
}

namespace {

// On a real X display (QT_QPA_PLATFORM=xcb) with xdotool, the pointer is the X
// server's: a drag is pressed, moved and released there.
bool OnXDisplay() {
  const char* p = std::getenv("QT_QPA_PLATFORM");
  return p && std::string(p) == "xcb" && std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// The screen point (top-left origin) of a point of the container.
std::string ScreenPoint(AFolderContainer& container, const IPoint& p) {
  const IPoint on = IWindow::mapPoint(p, &container, nullptr);
  return std::to_string(on.x()) + " " + std::to_string(IWindow::screenSize().height() - on.y());
}

// Button 1 pressed on the icon, moved in steps over to the point of the target
// container and released there, by the X server, while this thread runs the
// program's messages; true once done.
bool DragWithThePointer(AFolderContainer& from, AFolderIcon* icon, AFolderContainer& to, const IPoint& at) {
  const IPoint start = OnIcon(from, icon);
  if (start == IPoint(-1, -1)) return false;
  const IPoint a = IWindow::mapPoint(start, &from, nullptr), b = IWindow::mapPoint(at, &to, nullptr);
  std::string moves;
  for (int i = 1; i <= 8; ++i) {
    const IPoint step(a.x() + (b.x() - a.x()) * i / 8, a.y() + (b.y() - a.y()) * i / 8);
    moves += " mousemove " + std::to_string(step.x()) + " " +
             std::to_string(IWindow::screenSize().height() - step.y()) + " sleep 0.1";
  }
  const std::string done = std::filesystem::absolute("drag.done").string();
  const std::string command = "(xdotool mousemove " + ScreenPoint(from, start) + " sleep 0.3 mousedown 1 sleep 0.2" +
                              moves + " sleep 0.3 mouseup 1; touch '" + done + "') >/dev/null 2>&1 &";
  if (std::system(command.c_str()) != 0) return false;
  const bool finished = ITesting::waitUntil([&] { return std::filesystem::exists(done); }, 20000);
  ITesting::processEventsFor(300);
  std::filesystem::remove(done);
  return finished;
}

}  // namespace

TEST(DeletedFoldersOnX, AnIconDraggedIntoTheWindowOfADeletedFolderStaysWhereItWas) {
  if (!OnXDisplay()) GTEST_SKIP() << "needs an X display and xdotool";
  ModuleData dir;
  unsigned long folderNum = 0;
  RunResult r = dir.run(kQuiet, [&](AMainWindow& w) {
    w.moveSizeTo(IRectangle(40, 300, 940, 1000));
    ITesting::processEventsFor(200);
    AFolderIcon* made = NewFolder(w);
    ASSERT_NE(made, nullptr);
    folderNum = ItemNumOf(made);
    const IGuard<AFolderWindow> stale(DoubleClickIcon(*w.container, made));
    ASSERT_TRUE(stale);
    // Beside the main window, as the user puts it.
    stale->moveSizeTo(IRectangle(1000, 300, 1500, 800));
    ITesting::processEventsFor(300);
    AFolderIcon* notes = IconNamed(w, "Notes");
    ASSERT_NE(notes, nullptr);

    // First a drag into the folder while it exists: the icon moves there.
    ASSERT_TRUE(DragWithThePointer(*w.container, notes, *stale->container, IPoint(80, 300)));
    EXPECT_EQ(IconNamed(w, "Notes"), nullptr);
    AFolderIcon* moved = IconNamed(*stale, "Notes");
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(ITesting::writePicture(*stale, (PictureDir() + "deleted-folder-x-moved-in.png").c_str()));
    // Back to the main folder, then the folder deleted in a record window.
    ASSERT_TRUE(DragWithThePointer(*stale->container, moved, *w.container, IPoint(600, 100)));
    notes = IconNamed(w, "Notes");
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(DeleteInRecordWindow(w, folderNum));
    ASSERT_TRUE(stale);

    ITesting::clearShownMessages();
    EXPECT_TRUE(DragWithThePointer(*w.container, notes, *stale->container, IPoint(120, 300)));
    EXPECT_TRUE(WasShown(kWindowGone));
    EXPECT_TRUE(ITesting::waitUntil([&] { return !stale; }, 5000));
    EXPECT_EQ(IconNamed(w, "Notes"), notes);
    EXPECT_FALSE(AnyAssertion());
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "deleted-folder-x-main.png").c_str()));
  });
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(Shown(r, "Assertion"));
  RunResult again = dir.run(kQuiet, [&](AMainWindow& w) {
    EXPECT_NE(IconNamed(w, "Notes"), nullptr);
    EXPECT_FALSE(FolderExists(folderNum));
  });
  EXPECT_TRUE(again.started);
}

namespace {

// The point of the tree's row of the folder, scanned from the top; (-1, -1) when none shows it.
IPoint RowOfFolder(KLVItemSelectList& tree, unsigned long folderNum) {
  for (long y = tree.size().height() - 4; y > 2; y -= 3) {
    auto* row = dynamic_cast<KLVSelectListObject*>(tree.objectUnder(IPoint(30, y)));
    if (row && row->recNum == folderNum) return IPoint(30, y);
  }
  return IPoint(-1, -1);
}

}  // namespace

TEST(DeletedFolders, ANewFolderDroppedOnTheCategorizeRowOfADeletedFolderIsRefused) {
  ModuleData dir;
  RunResult r = dir.run(kQuiet, [&](AMainWindow& w) {
    Enlarge(w);
    AFolderIcon* made = NewFolder(w);
    ASSERT_NE(made, nullptr);
    const unsigned long folderNum = ItemNumOf(made);
    // A copy of its icon in the Maintenance folder, whose window the Note's
    // windows leave free.
    AFolderWindow* maintenance = DoubleClickIcon(*w.container, IconNamed(w, "Maintenance"));
    ASSERT_NE(maintenance, nullptr);
    ASSERT_TRUE(ITesting::dropOn(*maintenance->container, IconDrag(*w.container, made), IPoint(300, 30), dmCopy));
    AFolderIcon* copy = FindFolderIconGivenItemNum(maintenance, folderNum);
    ASSERT_NE(copy, nullptr);
    ITesting::sendCommand(w, 5110);
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* note = IconNamed(*templates, "Note");
    ASSERT_NE(note, nullptr);
    bool refused = false, told = false, toldOnSave = false, maintenanceUsable = false;
    unsigned long foldersAfter = 0;
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[](IFrameWindow& noteWindow) { SaveNoteToFolder(noteWindow, "Receipts"); },
         [&](IFrameWindow& f) {
           EndModalOnExit end{f};
           auto* categorize = dynamic_cast<KLVCategorizeWindow*>(&f);
           ASSERT_NE(categorize, nullptr);
           auto* tree = dynamic_cast<KLVItemSelectList*>(categorize->folderList);
           ASSERT_NE(tree, nullptr);
           ITesting::waitUntil([tree] { return !tree->isLoading(); }, 10000);
           const IPoint row = RowOfFolder(*tree, folderNum);
           ASSERT_NE(row, IPoint(-1, -1));
           // Meanwhile the folder goes with its icon in the Maintenance window.
           ClickIcon(*maintenance->container, copy);
           maintenanceUsable = maintenance->container->getFirstSelected() == copy;
           ITesting::queueResponses({IMessageBox::yes});
           ITesting::sendCommand(*maintenance, 5306);
           ASSERT_FALSE(FolderExists(folderNum));
           ITesting::clearShownMessages();
           const unsigned long rows = tree->objectCount();
           refused = !ITesting::dropOn(*tree, IDragSource::dragData(*categorize->newFolderBitmap), row, dmCopy);
           told = WasShown(kIconGone);
           foldersAfter = tree->objectCount() - rows;
           EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "deleted-folder-categorize.png").c_str()));
           // The row chosen and saved: the Note is saved, its icon has no folder to go to.
           ITesting::clearShownMessages();
           ITesting::mouseClick(*tree, row);
           ITesting::sendCommand(f, 1);
           toldOnSave = WasShown(kIconGone);
         }});
    const unsigned long mainIcons = w.container->objectCount();
    OpenIcon(*templates, note);
    EXPECT_TRUE(maintenanceUsable);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(told);
    EXPECT_TRUE(toldOnSave);
    EXPECT_EQ(foldersAfter, 0u);
    // No folder was made for the drop: the main folder holds what it held.
    EXPECT_EQ(w.container->objectCount(), mainIcons);
    EXPECT_EQ(FindFolderIconGivenItemNum(maintenance, folderNum), nullptr);
    EXPECT_FALSE(AnyAssertion());
  });
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(Shown(r, "Assertion"));
}

TEST(DeletedFolders, ARecordWindowWhoseRecordWasDeletedElsewhereSaysSoAndUndeletesOnlyWhenAsked) {
  ModuleData dir;
  unsigned long noteNum = 0;
  RunResult r = dir.run(kQuiet, [&](AMainWindow& w) {
    Enlarge(w);
    ITesting::sendCommand(w, 5110);
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    CreateNoteFromTemplate(*templates, IconNamed(*templates, "Note"), "Groceries");
    ITesting::processEventsFor(100);
    AFolderIcon* groceries = IconNamed(*templates, "Groceries");
    ASSERT_NE(groceries, nullptr);
    noteNum = ItemNumOf(groceries);
    // A copy of the Note's icon in the Maintenance folder, whose window stays free.
    AFolderWindow* maintenance = DoubleClickIcon(*w.container, IconNamed(w, "Maintenance"));
    ASSERT_NE(maintenance, nullptr);
    ASSERT_TRUE(ITesting::dropOn(*maintenance->container, IconDrag(*templates->container, groceries), IPoint(300, 30),
                                 dmCopy));
    AFolderIcon* copy = FindFolderIconGivenItemNum(maintenance, noteNum);
    ASSERT_NE(copy, nullptr);
    auto stored = [&] { return std::unique_ptr<KLVItem>(Def(GENERAL_ITEM_TYPE)->getItem(noteNum, nullptr, 0, 0)); };
    bool refused = false, keptDeleted = false, undeleted = false;
    ITesting::queueModalActions({[&](IFrameWindow& note) {
      EndModalOnExit end{note};
      // The Note goes with its icon in the Maintenance window meanwhile.
      ClickIcon(*maintenance->container, copy);
      ITesting::queueResponses({IMessageBox::yes});
      ITesting::sendCommand(*maintenance, 5306);
      ASSERT_FALSE(stored());
      ITesting::clearShownMessages();
      EXPECT_TRUE(TypeInto(note, kNoteSummaryField, "Groceries and more"));
      ITesting::sendCommand(note, KLVCMD_SAVE);
      refused = WasShown("This record has been deleted in another window.  It is not saved.");
      keptDeleted = !stored();
      EXPECT_TRUE(ITesting::writePicture(note, (PictureDir() + "deleted-record-window.png").c_str()));
      // Delete on a record shown deleted undeletes it, after its question.
      ITesting::queueResponses({IMessageBox::yes});
      ITesting::sendCommand(note, KLVCMD_DELETE);
      undeleted = stored() != nullptr;
      ITesting::sendCommand(note, KLVCMD_QUIT);
    }});
    OpenIcon(*templates, groceries);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(keptDeleted);
    EXPECT_TRUE(undeleted);
    std::unique_ptr<KLVItem> back = stored();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleString(0).std(), "Groceries and more");
    EXPECT_FALSE(AnyAssertion());
  });
  ASSERT_TRUE(r.started);
}
