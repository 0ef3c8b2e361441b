// The logo's closing rule, the status window, and the settings read key by key.
#include <fstream>
#include "iapp.h"
#include "klvmainoptions.h"
#include "klvproductinfo.h"
#include "klvstatuswindow.h"
#include "iprofile.h"
#include "program_fixture.h"

using namespace maintest;

namespace {
// The display timer's expiry, as the window system delivers it.
void FireTimer(KLVProductInfo& logo) { logo.sendEvent(IEvent::timer, 1, 0); }
}  // namespace

TEST(ProductInfo, TheLogoClosesAtTheLaterOfItsTimerAndTheEndOfStartUp) {
  auto* early = new KLVProductInfo(nullptr, 1);
  early->show();
  early->startUpEnded();
  EXPECT_TRUE(early->isVisible());   // start-up shorter than the timer
  FireTimer(*early);
  EXPECT_FALSE(early->isVisible());

  auto* late = new KLVProductInfo(nullptr, 1);
  late->show();
  FireTimer(*late);
  FireTimer(*late);
  EXPECT_TRUE(late->isVisible());    // the timer keeps running until start-up ends
  late->startUpEnded();
  EXPECT_FALSE(late->isVisible());
  late->startUpEnded();              // closed once only
  ITesting::processEventsFor(20);

  auto* plain = new KLVProductInfo(nullptr, 0);
  plain->show();
  FireTimer(*plain);
  EXPECT_TRUE(plain->isVisible());   // no timer: only a command closes it
  ITesting::sendCommand(*plain, 1);
  EXPECT_FALSE(plain->isVisible());
  ITesting::processEventsFor(20);
}

TEST(StatusWindow, ShowsTheTemplatesTextOrTheCallers) {
  KLVStatusWindow plain(nullptr, "");
  EXPECT_EQ(plain.textControl->text(), "Please wait while processing....");
  KLVStatusWindow adding(nullptr, "Please wait while adding modules....");
  EXPECT_EQ(adding.textControl->text(), "Please wait while adding modules....");
  EXPECT_TRUE(ITesting::writePicture(adding, (PictureDir() + "status-window.png").c_str()));
}

// A job's count follows its text, "of" the records expected when they are
// known; a record refused counts as done; the longest texts of the jobs that
// count, with counts of seven digits, fit the window, which its close button
// does not close.
TEST(StatusWindow, CountsTheRecordsDoneAfterTheJobsText) {
  KLVStatusWindow unknown(nullptr, "Please wait while importing GoldMine data....");
  unknown.recordDone(true);
  EXPECT_EQ(unknown.textControl->text(), "Please wait while importing GoldMine data....   1 record");
  unknown.recordDone(false);
  EXPECT_EQ(unknown.progressText(), "Please wait while importing GoldMine data....   2 records");
  EXPECT_EQ(unknown.recordsAdded, 1u);
  EXPECT_EQ(unknown.recordsRefused, 1u);
  unknown.recordsAdded = 1999998;
  unknown.setText(unknown.progressText());
  EXPECT_EQ(unknown.textControl->text(), "Please wait while importing GoldMine data....   1999999 records");
  EXPECT_TRUE(ITesting::writePicture(unknown, (PictureDir() + "status-window-records.png").c_str()));
  for (const ITesting::CutText& cut : ITesting::cutTexts(unknown)) ADD_FAILURE() << "cut: " << cut.text.std();

  KLVStatusWindow known(nullptr, "Please wait while importing Ascii data....");
  known.expectRecords(2000000);
  for (int i = 0; i < 1999; ++i) known.recordDone(true);
  EXPECT_EQ(known.progressText(), "Please wait while importing Ascii data....   1999 of 2000000");
  // GetRec's text in between does not become the job's.
  known.setText("Please wait while processing...   Rec# 7");
  known.recordsAdded = 1999999;
  known.recordDone(true);
  EXPECT_EQ(known.progressText(), "Please wait while importing Ascii data....   2000000 of 2000000");
  known.setText(known.progressText());
  EXPECT_TRUE(ITesting::writePicture(known, (PictureDir() + "status-window-count.png").c_str()));
  for (const ITesting::CutText& cut : ITesting::cutTexts(known)) ADD_FAILURE() << "cut: " << cut.text.std();

  // The job draws the window while it runs: its close button leaves it there.
  ITesting::chooseSystemClose(known);
  ITesting::processEventsFor(20);
  EXPECT_TRUE(known.isVisible());
  known.recordDone(true);
  EXPECT_EQ(known.recordsAdded, 2000001u);
}

TEST(MainOptions, EachSettingIsReadOnItsOwn) {
  DataDirectory dir;
  // A settings file without the reminder frequency, and a profile without the date format.
  KLVSharedProfile shared("options.dbo");
  shared.addOrReplaceElementWithKey("Version", "105");
  shared.addOrReplaceElementWithKey("BackupDirectory", "SAVED");
  shared.addOrReplaceElementWithKey("FolderColor.background", "65280");
  ASSERT_EQ(shared.save(), RC_OK);
  IProfile::userProfile().addOrReplaceElementWithKey("YearFormat", 2, "Quorvale");
  int cancelled = 0;
  AMainOptions options(&cancelled, 1);
  EXPECT_EQ(options.firstRun, 0);
  EXPECT_EQ(options.Version, 105);
  EXPECT_EQ(options.BackupDirectory, "SAVED");
  EXPECT_EQ(options.BackupReminderFrequency.value, 2);
  EXPECT_EQ(options.folderSettings.color.asRGBLong(), 0x00FF00ul);
  EXPECT_EQ(options.YearFormat.value, 2);
  EXPECT_EQ(options.DateFormat.value, 1);

  // Saving writes the six keys; the next start reads them back.
  options.CountSinceLastBackup = 4;
  options.saveProfile();
  AMainOptions again(&cancelled, 1);
  EXPECT_EQ(again.CountSinceLastBackup, 4);
  EXPECT_EQ(again.BackupReminderFrequency.value, 2);
  EXPECT_TRUE(IsBackupDue(&options) == false);
  options.CountSinceLastBackup = 5;
  EXPECT_TRUE(IsBackupDue(&options));
  options.BackupReminderFrequency.value = 4;
  EXPECT_FALSE(IsBackupDue(&options));
}

TEST(MainOptions, AFirstRunAsksAndMayBeCancelled) {
  DataDirectory dir;
  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::cancel});
  int cancelled = 0;
  AMainOptions options(&cancelled, 1);
  EXPECT_EQ(options.firstRun, 1);
  EXPECT_EQ(cancelled, 1);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_NE(ITesting::shownMessages()[0].text.std().find("setup file was not found"), std::string::npos);
}

// Damaged numbers in the settings file keep their defaults, and the user is
// told once which ones; the next load of the same damage says nothing.
TEST(MainOptions, ANumberOutOfItsRangeTakesItsDefaultAndIsToldOnce) {
  DataDirectory dir;
  KLVSharedProfile shared("options.dbo");
  shared.addOrReplaceElementWithKey("Version", "11");                  // no data version
  shared.addOrReplaceElementWithKey("CountSinceLastBackup", "-3");
  shared.addOrReplaceElementWithKey("BackupDirectory", "SAVED");
  shared.addOrReplaceElementWithKey("BackupReminderFrequency", "9");
  shared.addOrReplaceElementWithKey("DefaultColor.background", "1x0");  // not a number
  shared.addOrReplaceElementWithKey("FolderColor.background", "65280");
  ASSERT_EQ(shared.save(), RC_OK);
  ITesting::clearShownMessages();
  int cancelled = 0;
  AMainOptions options(&cancelled, 1);
  EXPECT_EQ(options.Version, 110);
  EXPECT_EQ(options.CountSinceLastBackup, 0);
  EXPECT_EQ(options.BackupReminderFrequency.value, 2);
  EXPECT_EQ(options.defaultSettings.color.asRGBLong(), 0ul);
  // What is in range is read as it stands.
  EXPECT_EQ(options.BackupDirectory, "SAVED");
  EXPECT_EQ(options.folderSettings.color.asRGBLong(), 0x00FF00ul);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.std(),
            "The settings file 'options.dbo' holds damaged values (Version, CountSinceLastBackup, "
            "BackupReminderFrequency, DefaultColor.background).  Their defaults are used.");
  AMainOptions again(&cancelled, 1);
  EXPECT_EQ(again.BackupReminderFrequency.value, 2);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);

  // Every value the program writes itself is in range: a later version's data too.
  for (const char* version : {"103", "105", "106", "110", "120"}) {
    shared.addOrReplaceElementWithKey("Version", version);
    shared.addOrReplaceElementWithKey("CountSinceLastBackup", "0");
    shared.addOrReplaceElementWithKey("BackupReminderFrequency", "4");
    shared.addOrReplaceElementWithKey("DefaultColor.background", "16777215");
    ASSERT_EQ(shared.save(), RC_OK);
    ITesting::clearShownMessages();
    AMainOptions fine(&cancelled, 1);
    EXPECT_EQ(fine.Version, std::stol(version));
    EXPECT_EQ(fine.BackupReminderFrequency.value, 4);
    EXPECT_EQ(fine.defaultSettings.color.asRGBLong(), 0xFFFFFFul);
    EXPECT_TRUE(ITesting::shownMessages().empty()) << version;
  }
}
