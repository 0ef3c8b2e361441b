// The Jump menu, jump-list actions by name, and the icon settings dialog on the
// running program's main folder.
#include "folder.h"
#include "imenu.h"
#include "klvjumplist.h"
#include "program_fixture.h"

using namespace maintest;

namespace {
const std::vector<std::string> kQuietRun{"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"};
}

TEST(JumpList, TheJumpMenuListsTheJumpFolderAndSettingsCancelStoresNothing) {
  DataDirectory dir;
  RunResult r = dir.run(kQuietRun, [](AMainWindow& w) {
    // The menu is built afresh each time it opens: "Main Folder", then the
    // icons, each answering its first letter.
    auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
    std::unique_ptr<AFolder> jump(dynamic_cast<AFolder*>(def->getItem(jumpListFolderNum, nullptr, 0, 0)));
    ASSERT_TRUE(jump);
    w.menu->addItem(5650, "Left over", 5600);
    w.menu->showingSubmenu(5600);
    std::vector<unsigned long> ids = w.menu->itemIds(5600);
    ASSERT_EQ(ids.size(), static_cast<size_t>(1 + jump->icons.numItems));
    EXPECT_EQ(ids[0], 5601u);
    EXPECT_EQ(w.menu->itemText(5601), "~Main Folder");
    for (size_t i = 1; i < ids.size(); ++i) {
      EXPECT_EQ(ids[i], 5601u + i);
      EXPECT_EQ(w.menu->itemText(ids[i]).std(),
                "~" + static_cast<AFolderSubItem*>(jump->icons.item(static_cast<int>(i)))->text.std());
    }
    EXPECT_TRUE(ITesting::writeMenuPicture(w, 5600, (PictureDir() + "jump-menu.png").c_str()));
    // The Window menu never lists the main window.
    w.menu->showingSubmenu(5700);
    EXPECT_EQ(w.menu->itemIds(5700), std::vector<unsigned long>{5701});

    EXPECT_EQ(ExecuteJumpListAction("\"\""), RC_NOTHING_TO_DO);
    EXPECT_EQ(ExecuteJumpListAction("No such action"), RC_NOT_FOUND);

    // Cancel in the settings leaves the icon as it was.
    auto* icon = static_cast<AFolderIcon*>(w.container->objectAt(0));
    ASSERT_NE(icon, nullptr);
    const IString text = icon->iconText;
    const KLVFunctionOptions before = icon->functionOptions;
    ITesting::queueModalActions({[](IFrameWindow& settings) {
      EXPECT_TRUE(ITesting::writePicture(settings, (PictureDir() + "icon-settings.png").c_str()));
      if (IWindow* title = settings.windowWithId(5279)) title->setText("Changed");
      ITesting::sendCommand(settings, 2);
    }});
    w.container->setSelected(icon);
    ITesting::sendCommand(w, 5307);
    EXPECT_EQ(icon->iconText, text);
    EXPECT_EQ(icon->functionOptions.functionId.value, before.functionId.value);
    EXPECT_EQ(icon->functionOptions.itemNum.value, before.itemNum.value);
  });
  EXPECT_TRUE(r.started);
}
