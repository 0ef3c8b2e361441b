// Modal windows on the running program disable their owner only: the main
// folder waits while the contacts' table of contents is open, but the Reports
// folder it opens takes clicks, and a report opened there prints.
#include <filesystem>
#include "function.h"
#include "klvprintwindow.h"
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> PdfFiles(const std::string& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".pdf") out.push_back(e.path());
  return out;
}

}  // namespace

TEST(ModalRuns, TheContentsWindowBlocksItsOwnerOnlyAndAReportFromItsReportsFolderPrints) {
  DataDirectory dir;
  PdfQueueOnly queues;
  bool contentsSeen = false, printSeen = false, printed = false;
  // The PDF file is named in the data directory, as the file dialog proposes.
  ITesting::setFileDialogResponder([](const IString&, IString&) { return true; });
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderIcon* contactsIcon = IconNamed(*w.container, "Fernwick");
    AFolderIcon* maintenance = IconNamed(*w.container, "Maintenance");
    AFolderIcon* reports = IconNamed(*w.container, "Reports");
    ASSERT_TRUE(contactsIcon && maintenance && reports);
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& contents) {
           contentsSeen = true;
           EXPECT_TRUE(ITesting::writePicture(contents, (PictureDir() + "modal-contents.png").c_str()));
           // Its owner, the main folder, takes no clicks while it is open.
           ASSERT_TRUE(OpenIcon(*w.container, maintenance));
           ITesting::processEventsFor(50);
           EXPECT_EQ(maintenance->openWindow, nullptr);
           EXPECT_FALSE(w.container->isSelected(maintenance));
           // Its REPORTS button opens the Reports folder, which takes clicks.
           IWindow* button = ButtonRunning(contents, showReportsFolderFunction);
           ASSERT_NE(button, nullptr);
           ClickMiddle(*button);
           ASSERT_TRUE(ITesting::waitUntil([&] { return reports->openWindow != nullptr; }, 5000));
           AFolderWindow* folder = reports->openWindow;
           ITesting::processEventsFor(50);
           EXPECT_TRUE(ITesting::writePicture(*folder, (PictureDir() + "modal-reports-folder.png").c_str()));
           AFolderIcon* listing = IconNamed(*folder->container, "Individual Listing Report");
           ASSERT_TRUE(OpenIcon(*folder->container, listing));
           EXPECT_TRUE(ITesting::waitUntil([&] { return printSeen; }, 5000));
           ITesting::chooseSystemClose(*folder);
           ITesting::chooseSystemClose(contents);
         },
         [&](IFrameWindow& print) {
           printSeen = true;
           auto* window = dynamic_cast<KLVPrintWindow*>(&print);
           ASSERT_NE(window, nullptr);
           EXPECT_TRUE(ITesting::writePicture(print, (PictureDir() + "modal-print-window.png").c_str()));
           ASSERT_TRUE(window->buttonBar && window->buttonBar->print);
           ClickMiddle(*window->buttonBar->print);
           printed = ITesting::waitUntil([&] { return !PdfFiles(dir.path).empty(); }, 10000);
           ITesting::processEventsFor(200);
           ITesting::sendCommand(print, KLVCMD_QUIT);
         }});
    ASSERT_TRUE(OpenIcon(*w.container, contactsIcon));
    EXPECT_TRUE(ITesting::waitUntil([&] { return contentsSeen && ITesting::shownModals().size() >= 2 &&
                                                 ITesting::shownModals()[0].ended; },
                                    20000));
    // Closed again, the main folder takes clicks once more.
    ASSERT_TRUE(OpenIcon(*w.container, maintenance));
    EXPECT_TRUE(ITesting::waitUntil([&] { return maintenance->openWindow != nullptr; }, 5000));
    if (maintenance->openWindow) ITesting::chooseSystemClose(*maintenance->openWindow);
    for (const auto& m : ITesting::shownMessages())
      if (m.text.std().rfind("The report was written to '", 0) != 0) ADD_FAILURE() << m.text.std();
  });
  ITesting::setFileDialogResponder(nullptr);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(contentsSeen);
  EXPECT_TRUE(printSeen);
  EXPECT_TRUE(printed);
}
