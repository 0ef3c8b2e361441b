// The main window's information area on the running program: the menu item
// under the pointer tells what it does.
#include "icontrol.h"
#include "imenu.h"
#include "program_fixture.h"

using namespace maintest;

TEST(MainWindowRoads, TheInformationAreaShowsTheHintOfTheMenuItemUnderThePointer) {
  DataDirectory dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"}, [](AMainWindow& w) {
    ASSERT_NE(w.infoArea, nullptr);
    struct Case {
      unsigned long item;
      const char* hint;
    } cases[] = {
        {1306, "Displays the product information screen"},
        {2, "Ends the program"},
        {14120, "Browses every record of the item database"},
        {14117, "Checks and repairs the indexes"},
        {5601, "Brings the main folder forward"},
    };
    for (const Case& c : cases) {
      w.menu->highlightItem(c.item);
      EXPECT_EQ(w.infoArea->text().std(), c.hint) << c.item;
    }
    w.menu->highlightItem(1306);
    EXPECT_TRUE(ITesting::writeMenuPicture(w, 1300, (PictureDir() + "main-window-menu-hint.png").c_str()));
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "main-window-info-area.png").c_str()));
  });
  EXPECT_TRUE(r.started);
}
