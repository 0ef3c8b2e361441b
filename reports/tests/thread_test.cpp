// Paper printing on its own thread: the "Printing" dialog, Cancel, and a job
// that ends before the dialog has run.
#include <atomic>
#include <chrono>
#include <thread>
#include "klvprintthread.h"
#include "report_fixture.h"

using namespace reportstest;

namespace {

// A report whose body runs until it is aborted (or a time limit passes), as a
// slow printer would.
class SlowReport : public AItemReport {
public:
  using AItemReport::AItemReport;
  int printBody() override {
    started = true;
    for (int i = 0; i < 20000 && !aborted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return aborted ? RC_ABORTED : 0;
  }
  int printReport() override {
    result = AItemReport::printReport();
    return result;
  }
  std::atomic<bool> started{false};
  std::atomic<int> result{-1};
};

class PrintThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownModals();
    ASSERT_EQ(module.load(), 0);
    pdf.outputFileName = TempPdf("thread.pdf");
  }
  void TearDown() override {
    ITesting::setModalHook(nullptr);
    ITesting::setMessageResponder(ITesting::answerDefault);
  }
  AReportViewItem* emptyReport() {
    ReportBuilder b(db, db.clientType);
    b.section("Report Header", 0, 1000, 738, 37);
    b.text(0, 1010, "Title");
    return b.read();
  }

  ReportDb db;
  KLVModule module{nullptr, nullptr, "KLVOOT01"};
  KLVPrinter pdf{IPrintQueues::pdfQueueName, "Letter", 0};
};

}  // namespace

TEST_F(PrintThreadTest, CancelAbortsTheJobAndTheDialogClosesByItself) {
  SlowReport report(emptyReport());
  IString shownText;
  ITesting::queueModalActions({[&](IFrameWindow& dialog) {
    EXPECT_EQ(dialog.title().std(), "Printing");
    ASSERT_TRUE(ITesting::waitUntil([&] { return report.started.load(); }, 10000));
    EXPECT_EQ(dialog.windowWithId(19101)->text().std(), "Printing...");
    ITesting::writePicture(dialog, (PictureDir() / "report-printing.png").string());
    ITesting::sendCommand(dialog, 2);
    shownText = dialog.windowWithId(19101)->text();
    // The dialog stays until the thread tells it the job has ended.
    EXPECT_TRUE(dialog.isVisible());
  }});
  EXPECT_EQ(PrintReportInThread(&module, &report, &pdf, "Item Report"), 0);
  EXPECT_EQ(shownText.std(), "Aborting...");
  EXPECT_EQ(report.result, RC_ABORTED);
  EXPECT_EQ(report.printing, 0);
  EXPECT_EQ(report.progressWindow.load(), nullptr);
  auto modals = ITesting::shownModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_TRUE(modals[0].ended);
  EXPECT_EQ(modals[0].result, 2u);
}

TEST_F(PrintThreadTest, AJobThatEndsAtOnceStillClosesItsDialog) {
  AItemReport quick(emptyReport());
  EXPECT_EQ(PrintReportInThread(&module, &quick, &pdf, "Item Report"), 0);
  auto modals = ITesting::shownModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].result, 2u);
  EXPECT_EQ(PdfPages(pdf.outputFileName.std()), 1);
}
