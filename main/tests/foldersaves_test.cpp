// Closing a folder window keeps what others stored in the folder meanwhile: an
// icon that a command file run at start-up (/REXX=) adds to the shown main
// folder, with the place of an icon the user moved, for one user and for a
// user with an id; and the icons dropped into two windows of one folder, each
// once. Checked after a restart.
#include <stdlib.h>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "folder.h"
#include "folder_journey.h"
#include "klvuser.h"

using namespace maintest;

namespace {

const char* const kScript =
    "/* adds an icon to the main folder */\n"
    "call GetRec 33\n"
    "call AddFolderIcon 'Garden Notes', 'notes.ico', 0, 0\n"
    "call SetFolderIconFunctionOptions 2, 63, 0, 0, 0, 0, 0, 0\n"
    "call SaveRec\n"
    "call DisplayMessage 'icon added'\n";

bool WasShown(const std::string& text) {
  for (const ITesting::ShownMessage& m : ITesting::shownMessages())
    if (m.text.std() == text) return true;
  return false;
}

}  // namespace

TEST(FolderSaves, AnIconACommandFileAddsToTheOpenMainFolderIsKeptWithTheUsersMoves) {
  struct Case {
    const char* what;
    const char* userId;   // null: one user
  } cases[] = {{"one user", nullptr}, {"a user id", "tester"}};
  for (const Case& c : cases) {
    ModuleData dir;
    std::ofstream("garden.cmd") << kScript;
    std::vector<std::string> restart{"/NOLOGO"};
    if (c.userId)
      setenv("USER_ID", c.userId, 1);
    else
      restart.push_back("/NOMULTIUSER");
    std::vector<std::string> options = restart;
    options.push_back("/REXX=garden.cmd");
    IPoint placed;
    size_t shownBefore = 0;
    RunResult r = dir.run(options, [&](AMainWindow& w) {
      ASSERT_TRUE(ITesting::waitUntil([] { return WasShown("icon added"); }, 30000)) << c.what;
      shownBefore = w.container->objectCount();
      // The window does not show the icon yet; the user moves Notes by a drag.
      EXPECT_EQ(IconNamed(w, "Garden Notes"), nullptr) << c.what;
      AFolderIcon* notes = IconNamed(w, "Notes");
      ASSERT_NE(notes, nullptr) << c.what;
      EXPECT_TRUE(ITesting::dropOn(*w.container, IconDrag(*w.container, notes), IPoint(300, 40), dmMove)) << c.what;
      placed = w.container->objectPosition(notes);
    });
    ASSERT_TRUE(r.started) << c.what;

    RunResult again = dir.run(restart, [&](AMainWindow& w) {
      std::unique_ptr<AFolder> stored = StoredFolder(mainFolderNum);
      ASSERT_TRUE(stored) << c.what;
      AFolderSubItem* sub = stored->findFolderSubItemGivenName("Garden Notes");
      ASSERT_NE(sub, nullptr) << c.what;
      EXPECT_EQ(sub->functionOptions.functionId.value, 2) << c.what;
      EXPECT_EQ(sub->functionOptions.itemType.value, 63) << c.what;
      // Shown beside the icons the window showed; Notes's place kept in the
      // folder record for one user, in the user's entry for a user id.
      EXPECT_NE(IconNamed(w, "Garden Notes"), nullptr) << c.what;
      EXPECT_EQ(w.container->objectCount(), shownBefore + 1) << c.what;
      AFolderIcon* notes = IconNamed(w, "Notes");
      ASSERT_NE(notes, nullptr) << c.what;
      IPoint kept(stored->findFolderSubItemGivenName("Notes")->xPos.value,
                  stored->findFolderSubItemGivenName("Notes")->yPos.value);
      if (KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0)) {
        int32_t x = 0, y = 0;
        GetUserFolderIconPos(user, mainFolderNum, static_cast<unsigned long>(notes->iconId), x, y);
        kept = IPoint(x, y);
      }
      EXPECT_EQ(kept, placed) << c.what;
      EXPECT_TRUE(ITesting::writePicture(
          w, (PictureDir() + "command-file-icon-" + std::string(c.userId ? "user" : "one-user") + ".png").c_str()));
    });
    EXPECT_TRUE(again.started) << c.what;
    unsetenv("USER_ID");
  }
}

TEST(FolderSaves, TwoWindowsOfOneFolderKeepEachOnesIconsOnce) {
  ModuleData dir;
  unsigned long folderNum = 0;
  const std::vector<std::string> quiet{"/NOMULTIUSER", "/NOLOGO"};
  RunResult r = dir.run(quiet, [&](AMainWindow& w) {
    // A new folder with two icons in the main folder (Copy Item), each opened.
    ITesting::sendCommand(w, 5114);
    auto* made = static_cast<AFolderIcon*>(w.container->objectAt(w.container->objectCount() - 1));
    folderNum = static_cast<unsigned long>(made->functionOptions.itemNum.value);
    ASSERT_NE(folderNum, 0u);
    w.container->setSelected(made);
    ITesting::sendCommand(w, 5304);
    auto* twin = static_cast<AFolderIcon*>(w.container->getFirstSelected());
    ASSERT_NE(twin, made);
    OpenIcon(w, made);
    AFolderWindow* first = made->openWindow;
    OpenIcon(w, twin);
    AFolderWindow* second = twin->openWindow;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // One icon copied into the first and shown in both after a reopen; then
    // each window gets an icon of its own.
    ASSERT_TRUE(ITesting::dropOn(*first->container, IconDrag(*w.container, IconNamed(w, "Notes")), IPoint(20, 20),
                                 dmCopy));
    ITesting::sendCommand(*second, 2);
    OpenIcon(w, twin);
    second = twin->openWindow;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(IconNamed(*second, "Notes"), nullptr);
    ASSERT_TRUE(ITesting::dropOn(*first->container, IconDrag(*w.container, IconNamed(w, "To Do")), IPoint(80, 20),
                                 dmCopy));
    ASSERT_TRUE(ITesting::dropOn(*second->container, IconDrag(*w.container, IconNamed(w, "Recipes")), IPoint(80, 20),
                                 dmCopy));
    ITesting::sendCommand(*first, 2);
    ITesting::sendCommand(*second, 2);
  });
  ASSERT_TRUE(r.started);

  RunResult again = dir.run(quiet, [&](AMainWindow&) {
    std::unique_ptr<AFolder> stored = StoredFolder(folderNum);
    ASSERT_TRUE(stored);
    std::vector<std::string> texts;
    for (int n = 1; n <= stored->icons.numItems; ++n) {
      auto* sub = static_cast<AFolderSubItem*>(stored->icons.item(n));
      if (!(sub->flags & RECFLAG_DELETED)) texts.push_back(sub->text.std());
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Notes", "Recipes", "To Do"}));
  });
  EXPECT_TRUE(again.started);
}
