// Job Properties from a print window on the running program: the dialog takes
// clicks and closes on OK or Cancel while the print window stays open (which
// waits meanwhile), and what OK chose is how the report prints.
#include <filesystem>
#include "function.h"
#include "ijobprops.h"
#include "ibuttons.h"
#include "klvprintwindow.h"
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

// Takes the size from pdfinfo's "Page size:" line; other lines fail the sscanf match and leave
// width and height alone. 792 x 612 gives true. If pdfinfo gives no size, both stay 0 and the
// answer is false, the same as for portrait.
bool PdfIsLandscape(const fs::path& pdf) {
  FILE* p = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r");
  if (!p) return false;
  char line[256];
  double width = 0, height = 0;
  while (fgets(line, sizeof line, p)) sscanf(line, "Page size: %lf x %lf", &width, &height);
  pclose(p);
  return width > height;
}

}  // namespace

TEST(JobProperties, OkAndCancelCloseTheDialogWhileThePrintWindowIsOpen) {
  DataDirectory dir;
  PdfQueueOnly queues;
  int pdfNumber = 0;
  fs::path lastPdf;
  // Every print to a PDF asks here for its file, so pdfNumber also counts the prints begun, and
  // lastPdf names the newest.
  ITesting::setFileDialogResponder([&](const IString&, IString& path) {
    lastPdf = fs::path(dir.path) / ("job" + std::to_string(++pdfNumber) + ".pdf");
    path = IString(lastPdf.string());
    return true;
  });
  // The order matters, as all cases share one run of the program: the second clicks portrait but
  // cancels, so it still prints in the landscape that the first one's OK chose.
  struct Case {
    bool landscape;   // the orientation clicked
    bool ok;          // OK, else Cancel
    bool printsLandscape;
  } cases[] = {{true, true, true}, {false, false, true}, {false, true, false}};
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* folder = OpenMainFolderIcon(w, "Reports");
    ASSERT_NE(folder, nullptr);
    AFolderIcon* listing = IconNamed(*folder->container, "Individual Listing Report");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.landscape) + std::to_string(c.ok));
      bool dialogSeen = false, closedInPlace = false;
      const int before = pdfNumber;
      ITesting::clearShownModals();
      // The first action drives the print window. Its click on the job properties button brings up
      // the dialog, which the second action drives while the first is still waiting.
      ITesting::queueModalActions(
          {[&](IFrameWindow& frame) {
             auto* print = dynamic_cast<KLVPrintWindow*>(&frame);
             ASSERT_TRUE(print && print->buttonBar && print->buttonBar->print);
             IWindow* button = ButtonRunning(frame, setJobPropertiesFunction);
             ASSERT_NE(button, nullptr);
             ClickMiddle(*button);
             // The dialog's action sets dialogSeen as it starts.
             EXPECT_TRUE(ITesting::waitUntil([&] { return dialogSeen; }, 5000));
             EXPECT_TRUE(print->isVisible());
             ClickMiddle(*print->buttonBar->print);
             ASSERT_TRUE(ITesting::waitUntil([&] { return pdfNumber > before; }, 10000));
             ITesting::processEventsFor(100);
             ITesting::sendCommand(frame, KLVCMD_QUIT);
           },
           [&](IFrameWindow& frame) {
             dialogSeen = true;
             auto* dialog = dynamic_cast<IJobPropertiesDialog*>(&frame);
             ASSERT_NE(dialog, nullptr);
             // The print window waits: its Print button takes no click now.
             IWindow* printWindow = dialog->owner();
             auto* print = dynamic_cast<KLVPrintWindow*>(printWindow);
             ASSERT_NE(print, nullptr);
             ClickMiddle(*print->buttonBar->print);
             ITesting::processEventsFor(50);
             EXPECT_EQ(pdfNumber, before);
             // A radio button's circle is at its left end.
             IWindow& radio = c.landscape ? static_cast<IWindow&>(*dialog->landscapeButton)
                                          : static_cast<IWindow&>(*dialog->portraitButton);
             ITesting::mouseClick(radio, IPoint(6, radio.size().height() / 2));
             // The dialog shows the clicked choice even when Cancel is to drop it afterwards.
             EXPECT_EQ(dialog->properties().landscape, c.landscape);
             if (c.landscape) {
               EXPECT_TRUE(ITesting::writePicture(*dialog, (PictureDir() + "job-properties.png").c_str()));
             }
             ClickMiddle(c.ok ? *dialog->okButton : *dialog->cancelButton);
             // Noted here and checked after the run: the dialog must vanish on its own button,
             // with the print window still open.
             closedInPlace = ITesting::waitUntil([&] { return !dialog->isVisible(); }, 2000);
           }});
      ASSERT_TRUE(OpenIcon(*folder->container, listing));
      ASSERT_TRUE(ITesting::waitUntil(
          [&] { return ITesting::shownModals().size() >= 2 && ITesting::shownModals().back().ended; }, 20000));
      ITesting::clearShownModals();
      // A failed ASSERT in an action leaves only that lambda, so these flags show whether the
      // dialog's part ran through.
      EXPECT_TRUE(dialogSeen);
      EXPECT_TRUE(closedInPlace);
      // Exactly one more PDF: the click on the blocked Print button was not kept and carried out
      // later.
      ASSERT_EQ(pdfNumber, before + 1);
      EXPECT_EQ(PdfIsLandscape(lastPdf), c.printsLandscape);
    }
    ITesting::chooseSystemClose(*folder);
  });
  // The responder holds references to this test's locals, so it must go before they do.
  ITesting::setFileDialogResponder(nullptr);
  ASSERT_TRUE(r.started);
}
