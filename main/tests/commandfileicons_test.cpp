// An icon that a command file run at start-up (/REXX=) adds to the main folder
// while the main window shows it: after the user moves an icon and quits, the
// folder keeps both the added icon and the moved icon's place, for one user
// and for a user with an id, and shows them after a restart.
#include <stdlib.h>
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

TEST(CommandFileIcons, AnIconAddedToTheOpenMainFolderIsKeptWithTheUsersMoves) {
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
