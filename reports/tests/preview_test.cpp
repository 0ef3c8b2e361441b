// The screen preview: pages produced on the calling thread, paging with
// alarms at the ends, and the zoom slider.
#include "ipageview.h"
#include "islider.h"
#include "klvpreview.h"
#include "report_fixture.h"

using namespace reportstest;

TEST(ReportPreview, PagesThroughThreePagesAndZooms) {
  ITesting::setMessageResponder(ITesting::answerDefault);
  ReportDb db;
  for (const char* n : {"Ann", "Bob", "Cid"}) db.addClient(n, "Oslo", "1", 1);
  ReportBuilder b(db, db.clientType);
  b.section("Report Body", 0, 0, 738, 600);   // one record a preview page
  b.field(37, 560, F_NAME);
  // PrintItemReport takes a record number, not an object, so the built report has to be stored
  // first.
  unsigned long reportNum = b.save();
  KLVModule module(nullptr, nullptr, "KLVOOT01");
  ASSERT_EQ(module.load(), 0);
  KLVItemSearch search(0, db.clientType, "", nullptr, 0);

  std::vector<std::string> pageTexts;
  // Starts at -1 so that the check for 2 fails if the queued action never runs.
  int alarms = -1;
  ISize saved, atTick5, atTick0, atTick3;
  ISize frameSize;
  // Queued before PrintItemReport is called, because the action works on the frame while that call
  // is running. Results go out through the captured locals and are compared after it returns.
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    auto* preview = dynamic_cast<APrintPreviewWindow*>(&frame);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(frame.title().std(), "Screen Print Window");
    frameSize = frame.size();
    ASSERT_TRUE(ITesting::waitUntil([&] { return preview->report->previewDrawn != 0; }, 10000));
    IWindow* pageText = frame.windowWithId(1223);
    auto page = [&] { pageTexts.push_back(pageText->text().std()); };
    page();
    // From page 1: 1230 (previous) stays and alarms, 1229 (next) twice reaches 2 and 3, a third
    // stays on 3 and alarms, 1228 goes to the first page and 1231 to the last. With the text read
    // beforehand that makes seven entries.
    for (unsigned long cmd : {1230ul, 1229ul, 1229ul, 1229ul, 1228ul, 1231ul}) {
      ITesting::sendCommand(frame, cmd);
      page();
    }
    alarms = preview->alarms;
    // The size before any slider move is the base for the zoom checks; tick 3 has to bring it back
    // exactly.
    saved = preview->pageWindow->pageSize();
    preview->buttonBar->slider->moveArmToTick(5);
    atTick5 = preview->pageWindow->pageSize();
    ITesting::writePicture(frame, (PictureDir() / "report-preview-zoom.png").string());
    preview->buttonBar->slider->moveArmToTick(0);
    atTick0 = preview->pageWindow->pageSize();
    preview->buttonBar->slider->moveArmToTick(3);
    atTick3 = preview->pageWindow->pageSize();
    ITesting::writePicture(frame, (PictureDir() / "report-preview.png").string());
    ITesting::sendCommand(frame, 2);
  }});
  EXPECT_EQ(PrintItemReport(&module, reportNum, nullptr, &search, 1, nullptr, nullptr), 0);
  EXPECT_EQ(pageTexts, (std::vector<std::string>{"Page #1 of 3", "Page #1 of 3", "Page #2 of 3", "Page #3 of 3",
                                                 "Page #3 of 3", "Page #1 of 3", "Page #3 of 3"}));
  // Previous on page 1 and next on page 3.
  EXPECT_EQ(alarms, 2);
  // The cast cuts the fraction off: a width of 333 gives 499 at 1.5 and 83 at 0.25.
  EXPECT_EQ(atTick5.width(), static_cast<long>(saved.width() * 1.5));
  EXPECT_EQ(atTick0.width(), static_cast<long>(saved.width() * 0.25));
  EXPECT_EQ(atTick3, saved);
  IRectangle place = IFrameWindow::nextShellRect();
  // The 620 by 460 minimum is checked only where the shell's proposed place is smaller in both
  // directions.
  if (place.width() < 620 && place.height() < 460) {
    EXPECT_EQ(frameSize.width(), 620);
    EXPECT_EQ(frameSize.height(), 460);
  }
  ITesting::setMessageResponder(ITesting::answerDefault);
}

// The window is never run here, so no pages exist: next and last each alarm and leave pageToShow
// at 1.
TEST(ReportPreview, PageCommandsBeforeThePagesOnlyAlarm) {
  ReportDb db;
  ReportBuilder b(db, db.clientType);
  b.section("Report Body", 0, 0, 738, 600);
  APrintPreviewWindow preview(nullptr, 19121, new AItemReport(b.read()));
  ITesting::sendCommand(preview, 1229);
  ITesting::sendCommand(preview, 1231);
  EXPECT_EQ(preview.alarms, 2);
  EXPECT_EQ(preview.report->pageToShow, 1);
  // Freed by the test while the window still exists, so the window's destructor must not use the
  // report.
  delete preview.report;
}
