// The main window on the running program: the information area tells what the
// menu item under the pointer does, and the report designer opened from the
// Design Reports folder shows its own help panel.
#include <filesystem>
#include "icontrol.h"
#include "ihelp.h"
#include "imenu.h"
#include "program_fixture.h"

using namespace maintest;

TEST(MainWindowRoads, TheInformationAreaShowsTheHintOfTheMenuItemUnderThePointer) {
  DataDirectory dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"}, [](AMainWindow& w) {
    // A failed ASSERT here leaves only the lambda; the test body goes on to check r.started.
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
    // The hint is read straight after each highlight, with no event processing between. A mismatch
    // prints the item's number and the loop goes on to the next item.
    for (const Case& c : cases) {
      w.menu->highlightItem(c.item);
      EXPECT_EQ(w.infoArea->text().std(), c.hint) << c.item;
    }
    // The loop ends on 5601, so 1306 is highlighted again for the pictures to show its hint.
    w.menu->highlightItem(1306);
    EXPECT_TRUE(ITesting::writeMenuPicture(w, 1300, (PictureDir() + "main-window-menu-hint.png").c_str()));
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "main-window-info-area.png").c_str()));
  });
  EXPECT_TRUE(r.started);
}

TEST(MainWindowRoads, TheReportDesignersHelpShowsItsPanel) {
  DataDirectory dir;
  // Copied before the run starts, since this run leaves out /REQUIRED_ONLY. Without copy options
  // only the files directly in the folder are copied, not its subfolders.
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    AFolderIcon* maintenance = FindFolderIconGivenItemNum(&w, maintenanceFolderNum);
    ASSERT_NE(maintenance, nullptr);
    // Command 5551 opens the selected icon, so each step down, from Maintenance to Design Reports
    // to New Report, selects first and then sends it.
    w.container->setSelected(maintenance);
    ITesting::sendCommand(w, 5551);
    AFolderWindow* inner = maintenance->openWindow;
    ASSERT_NE(inner, nullptr);
    AFolderIcon* reports = FindFolderIconGivenItemNum(inner, designReportsFolderNum);
    ASSERT_NE(reports, nullptr);
    inner->container->setSelected(reports);
    ITesting::sendCommand(*inner, 5551);
    AFolderWindow* designReports = reports->openWindow;
    ASSERT_NE(designReports, nullptr);
    AFolderIcon* newReport = nullptr;
    // The loop does not stop at a match: of several icons with this text the last is taken, and
    // with none newReport stays null for the check below.
    for (unsigned long n = 0; n < designReports->container->objectCount(); ++n)
      if (designReports->container->objectAt(n)->text().std() == "New Report")
        newReport = static_cast<AFolderIcon*>(designReports->container->objectAt(n));
    ASSERT_NE(newReport, nullptr);
    IHelpWindow* help = MainProgram->getHelpWindow();
    ASSERT_NE(help, nullptr);
    std::string shown;
    // Whatever the designer asks on leaving is answered by closing it.
    ITesting::setModalHook([](IFrameWindow& f) { f.dismiss(2); });
    // Queued before the designer is opened, because the action has to run while its window is up.
    // The page is copied into shown there, to be checked after the designer has gone.
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      ITesting::sendCommand(f, 1404);   // the tool bar's help button
      shown = help->shownPage().std();
      f.dismiss(2);
    }});
    designReports->container->setSelected(newReport);
    ITesting::sendCommand(*designReports, 5551);
    ITesting::setModalHook(nullptr);
    // Only the file name and anchor are looked for, so whatever precedes them in the page's
    // address does not matter.
    EXPECT_NE(shown.find("reportdesign.html#ReportDesignHelp"), std::string::npos) << shown;
  });
  EXPECT_TRUE(r.started);
}
