// The maintenance commands on a whole running program: the options window,
// the backup with its restore, and the index diagnostics on indexes damaged
// on purpose; the reminder thread around them and at shut-down.
#include <filesystem>
#include <fstream>
#include <iterator>
#include "inotebook.h"
#include "item.h"
#include "klvbackup.h"
#include "klvdiagnostics.h"
#include "klvfile.h"
#include "klvindexctl.h"
#include "klvmainoptions.h"
#include "klvoptionswindow.h"
#include "klvreminder.h"
#include "klvvdb.h"
#include "print.h"
#include "program_fixture.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kQuiet{"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"};

AMainOptions* Options() { return static_cast<AMainOptions*>(MainProgram->getOptions()); }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data files a backup holds, in the order it copies them.
std::vector<std::string> DataFileNames() {
  std::vector<std::string> names{"options.dbo", "item.db", "item.dbv"};
  for (unsigned int i = 0; i < ItemDb->numIndexes; ++i)
    names.push_back(KLVFileName(ItemDb->indexTags[i].fileName).fileNamePart().std());
  return names;
}

bool ShownText(const std::string& text) {
  for (const auto& m : ITesting::shownMessages())
    if (m.text.std().find(text) != std::string::npos) return true;
  return false;
}

// A B-tree index of the item database that holds entries.
INDEX_TAG* FilledIndex() {
  for (unsigned int i = 0; i < ItemDb->numIndexes; ++i) {
    INDEX_TAG& tag = ItemDb->indexTags[i];
    INDEX_ENTRY_E first{};
    if (!(tag.flags & INDEX_FLAG_QUICKLIST) &&
        IndexEntryControl(1, DBCMD_FIRST, ItemDb, &tag, nullptr, nullptr, &first, nullptr) <= RC_OK)
      return &tag;
  }
  return nullptr;
}

int VerifyItemIndexes() {
  ITesting::clearShownMessages();
  return IndexControl(0, INDEXCMD_VERIFY, ItemDb, KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->prototypeRec, 0);
}

// Runs the diagnostics dialog at a level, with or without the verify step; the
// progress window is left to the work, which closes it. The dialog is
// cancelled afterwards if it is still open.
void RunDiagnostics(AMainWindow& w, int level, bool verify) {
  ITesting::queueModalActions({[level, verify](IFrameWindow& f) {
                                 auto& dialog = dynamic_cast<ADiagnosticsDialog&>(f);
                                 dialog.levelGroup->setValue(level);
                                 dialog.verifyBox->select(verify);
                                 ITesting::sendCommand(dialog, 1);
                                 if (f.result() == 0)
                                   ITesting::sendCommand(dialog, 2);
                               },
                               [](IFrameWindow&) {}});
  ITesting::sendCommand(w, 14117);
}

}  // namespace

TEST(Backup, CopiesTheDataFilesThatRestoreAndVerifyClean) {
  DataDirectory dir;
  const fs::path backup = fs::path(dir.path) / "saved";
  std::vector<std::string> names;
  RunResult r = dir.run(kQuiet, [&](AMainWindow& w) {
    Options()->CountSinceLastBackup = 6;
    KLVReminderThread::startReminding(1, 0);
    int reminder = 1;
    auto* dialog = new ABackupDialog(BACKUP_DIALOG_ID, &w, &reminder);
    dialog->show();
    EXPECT_TRUE(dialog->reminderText->isVisible());
    EXPECT_EQ(dialog->directory->text(), "BACKUP");
    EXPECT_TRUE(ITesting::writePicture(*dialog, (PictureDir() + "backup-dialog.png").c_str()));
    dialog->directory->setText(backup.string());
    ITesting::clearShownMessages();
    ITesting::sendCommand(*dialog, 1);
    for (const auto& m : ITesting::shownMessages()) ADD_FAILURE() << m.text.std();
    EXPECT_EQ(Options()->CountSinceLastBackup, 0);
    EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 1);   // on again, as before
    names = DataFileNames();
    for (const std::string& name : names) EXPECT_TRUE(ReadAll(backup / name) == ReadAll(name)) << name;
    KLVReminderThread::startReminding(0, 0);
  });
  ASSERT_TRUE(r.started);
  EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 0);

  // The copies, put into a data directory of their own, open and verify clean.
  DataDirectory restored;
  for (const std::string& name : names) fs::copy_file(backup / name, fs::path(restored.path) / name);
  RunResult again = restored.run(kQuiet, [](AMainWindow&) {
    EXPECT_EQ(ItemDb->numRecs(), 56u);
    EXPECT_EQ(VerifyItemIndexes(), RC_OK);
    EXPECT_TRUE(ITesting::shownMessages().empty());
    EXPECT_EQ(FlagUnreadableIndexes(ItemDb), 0);
  });
  EXPECT_TRUE(again.started);
  EXPECT_FALSE(Shown(again, "setup file was not found"));
}

TEST(Backup, AFailedBackupSaysSoAndChangesNothing) {
  DataDirectory dir;
  RunResult r = dir.run(kQuiet, [&](AMainWindow& w) {
    fs::create_directories(fs::path(dir.path) / "blocked" / "item.dbv");   // no file can take that name
    const std::string itemDb = ReadAll("item.db");
    struct Case {
      std::string directory;
      std::string message;
    } cases[] = {
        {(fs::path(dir.path) / "blocked").string(), "Unable copy files.  Backup has not been performed."},
        {".", "Unable copy files.  Backup has not been performed."},
        {dir.path, "Unable copy files.  Backup has not been performed."},
        {"/proc/no-such-place", "Unable to create backup directory '/proc/no-such-place'."},
    };
    for (bool reminding : {false, true}) {
      if (reminding) KLVReminderThread::startReminding(1, 0);
      for (const Case& c : cases) {
        Options()->CountSinceLastBackup = 6;
        int reminder = 0;
        auto* dialog = new ABackupDialog(BACKUP_DIALOG_ID, &w, &reminder);
        dialog->show();
        EXPECT_FALSE(dialog->reminderText->isVisible());
        dialog->directory->setText(c.directory);
        ITesting::clearShownMessages();
        ITesting::sendCommand(*dialog, 1);
        ASSERT_EQ(ITesting::shownMessages().size(), 1u) << c.directory;
        EXPECT_EQ(ITesting::shownMessages()[0].text, c.message);
        EXPECT_TRUE(dialog->isVisible());   // open for another try
        EXPECT_EQ(Options()->CountSinceLastBackup, 6);
        EXPECT_EQ(KLVReminderThread::startReminding(0, 1), reminding ? 1 : 0);
        ITesting::sendCommand(*dialog, 2);
        ITesting::processEventsFor(10);
      }
    }
    KLVReminderThread::startReminding(0, 0);
    EXPECT_TRUE(ReadAll("item.db") == itemDb);   // never copied onto itself
  });
  EXPECT_TRUE(r.started);
}

TEST(Diagnostics, FindAndRebuildDamagedIndexes) {
  DataDirectory dir;
  RunResult r = dir.run(kQuiet, [](AMainWindow& w) {
    Options()->ExperienceLevel.value = 4;
    INDEX_TAG* tag = FilledIndex();
    ASSERT_NE(tag, nullptr);
    const std::string name = tag->name ? tag->name : tag->fileName;

    // Level 1 without verifying: a root that is no block is found and rebuilt.
    // Root and first leaf at no block boundary.
    unsigned char badHeader[8] = {20, 0, 0, 0, 20, 0, 0, 0};
    ASSERT_EQ(tag->file.writeBlock(4, 8, badHeader), RC_OK);
    EXPECT_EQ(FlagUnreadableIndexes(ItemDb), 1);
    tag->flags &= ~INDEX_FLAG_REBUILD;
    ITesting::clearShownMessages();
    RunDiagnostics(w, 1, false);
    EXPECT_TRUE(ShownText("The index '" + name + "' was damaged or incomplete and has been rebuilt."));
    EXPECT_TRUE(ShownText("Diagnostics has completed."));
    EXPECT_EQ(VerifyItemIndexes(), RC_OK);
    EXPECT_TRUE(ITesting::shownMessages().empty());

    // A lost entry: the verify step reports it; stopping there is no success.
    INDEX_ENTRY_E first{};
    ASSERT_LE(IndexEntryControl(1, DBCMD_FIRST, ItemDb, tag, nullptr, nullptr, &first, nullptr), RC_OK);
    ASSERT_EQ(IndexEntryControl(1, INDEXCMD_DELETE, ItemDb, tag, nullptr, &first, nullptr, nullptr), RC_OK);
    ITesting::clearShownMessages();
    ITesting::queueResponses({IMessageBox::no});
    RunDiagnostics(w, 1, true);
    EXPECT_TRUE(ShownText("Index Error:  Entry not found for record #"));
    EXPECT_FALSE(ShownText("Diagnostics has completed."));

    // Level 2 rebuilds it; the verify step then finds nothing.
    ITesting::clearShownMessages();
    ITesting::queueResponses({IMessageBox::ok});
    RunDiagnostics(w, 2, true);
    EXPECT_FALSE(ShownText("Index Error"));
    EXPECT_TRUE(ShownText("Diagnostics has completed."));
    EXPECT_EQ(VerifyItemIndexes(), RC_OK);
    EXPECT_TRUE(ITesting::shownMessages().empty());

    // A rebuild that cannot write is reported, not called complete.
    ITesting::clearShownMessages();
    ITesting::queueResponses({IMessageBox::ok});
    KLVFileTesting::failWritesAfter(0);
    RunDiagnostics(w, 2, false);
    KLVFileTesting::failWritesAfter(-1);
    EXPECT_TRUE(ShownText("Reindex has been aborted."));
    EXPECT_FALSE(ShownText("Diagnostics has completed."));
    ITesting::queueResponses({IMessageBox::ok});
    RunDiagnostics(w, 2, false);
    EXPECT_EQ(VerifyItemIndexes(), RC_OK);
  });
  EXPECT_TRUE(r.started);
}

TEST(Diagnostics, TheDialogAndItsProgressWindow) {
  DataDirectory dir;
  RunResult r = dir.run(kQuiet, [](AMainWindow& w) {
    // Not a support technician: no "Verify Indexes"; Cancel at the level 2 question runs nothing.
    Options()->ExperienceLevel.value = 1;
    KLVReminderThread::startReminding(1, 0);
    ITesting::clearShownModals();
    ITesting::queueModalActions({[](IFrameWindow& f) {
      auto& dialog = dynamic_cast<ADiagnosticsDialog&>(f);
      EXPECT_FALSE(dialog.verifyBox->isVisible());
      EXPECT_EQ(dialog.levelGroup->getValue(), 1);
      EXPECT_TRUE(ITesting::writePicture(dialog, (PictureDir() + "diagnostics-dialog.png").c_str()));
      dialog.levelGroup->setValue(2);
      ITesting::queueResponses({IMessageBox::cancel});
      ITesting::sendCommand(dialog, 1);
      EXPECT_TRUE(dialog.isModal());
      EXPECT_EQ(dialog.progress, nullptr);
      ITesting::sendCommand(dialog, 2);
    }});
    ITesting::sendCommand(w, 14117);
    EXPECT_EQ(ITesting::shownModals().size(), 1u);
    EXPECT_EQ(KLVReminderThread::startReminding(0, 1), 1);

    // Cancel while the work runs only marks the abort; the window waits for the work.
    ADiagnosticsDialog dialog(DIAGNOSTICS_DIALOG_ID, &w, nullptr);
    dialog.running = 1;
    auto* progress = new ADiagnosticsProgress(&w, DIAGNOSTICS_PROGRESS_ID, &dialog);
    EXPECT_EQ(dialog.progress, progress);
    progress->show();
    ITesting::sendCommand(*progress, 2);
    ITesting::sendCommand(*progress, 2);
    EXPECT_EQ(dialog.aborted, 1);
    EXPECT_EQ(progress->text->text(), "Aborting...");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(ITesting::writePicture(*progress, (PictureDir() + "diagnostics-progress.png").c_str()));
    delete progress;
    KLVReminderThread::startReminding(0, 0);
  });
  EXPECT_TRUE(r.started);
}

TEST(OptionsWindow, SaveStoresTheSettingsAndCancelStoresNothing) {
  DataDirectory dir;
  RunResult r = dir.run(kQuiet, [](AMainWindow&) {
    AMainOptions* options = Options();
    options->DefaultPrinter = "Printer Gone For A Moment";
    options->DefaultModemPort = "COM3";
    options->DateFormat.value = 0;

    // Nothing changed: Cancel closes without asking; a missing printer is no change.
    auto* window = new AOptionsWindow(OPTIONS_WINDOW_ID, nullptr);
    EXPECT_EQ(window->title(), "Options");
    EXPECT_EQ(window->notebook->numberOfPages(), 2u);
    EXPECT_EQ(window->notebook->tabText(1), "~General");
    EXPECT_EQ(window->notebook->tabText(2), "~Preferences");
    EXPECT_EQ(window->modemPortBox->text(), "COM3");
    EXPECT_EQ(window->dateGroup->getValue(), 0);
    EXPECT_EQ(window->yearGroup->getValue(), 3);
    EXPECT_TRUE(ITesting::writePicture(*window, (PictureDir() + "options-general.png").c_str()));
    window->notebook->turnToPage(2);
    EXPECT_TRUE(ITesting::writePicture(*window, (PictureDir() + "options-preferences.png").c_str()));
    ITesting::clearShownMessages();
    ITesting::sendCommand(*window, 2);
    for (const auto& m : ITesting::shownMessages()) ADD_FAILURE() << m.text.std();
    ITesting::processEventsFor(10);

    // A change: Cancel asks; Cancel there keeps the window, No throws the change away.
    window = new AOptionsWindow(OPTIONS_WINDOW_ID, nullptr);
    window->experienceBox->setValue(3);
    window->directoryField->setText("ELSEWHERE");
    ITesting::queueResponses({IMessageBox::cancel, IMessageBox::no});
    ITesting::sendCommand(*window, 2);
    EXPECT_TRUE(window->isVisible());
    ITesting::pressCharacter(*window, 'q', IKeyboardEvent::ctrlFlag);   // Ctrl+Q is Cancel too
    ITesting::processEventsFor(20);
    ASSERT_EQ(ITesting::shownMessages().size(), 2u);
    EXPECT_EQ(ITesting::shownMessages()[0].text,
              "This record has been changed.  Do you want to save it?  If you select No your changes will be lost.");
    EXPECT_EQ(options->ExperienceLevel.value, 1);
    EXPECT_EQ(options->BackupDirectory, "BACKUP");

    // Save stores every control, applies the formats and keeps the missing printer.
    window = new AOptionsWindow(OPTIONS_WINDOW_ID, nullptr);
    window->experienceBox->setValue(4);
    window->directoryField->setText("ELSEWHERE");
    window->reminderGroup->setValue(1);
    window->modemPortBox->setValue(5);
    window->modemPrefixField->setText("9,");
    window->dateGroup->setValue(4);
    window->yearGroup->setValue(2);
    window->autoSaveBox->select(false);
    ITesting::sendCommand(*window, 1);
    ITesting::processEventsFor(10);
    EXPECT_EQ(options->DefaultPrinter, "Printer Gone For A Moment");
    EXPECT_EQ(options->ExperienceLevel.value, 4);
    EXPECT_EQ(options->BackupDirectory, "ELSEWHERE");
    EXPECT_EQ(options->BackupReminderFrequency.value, 1);
    EXPECT_EQ(options->DefaultModemPort, "COM4");
    EXPECT_EQ(options->DefaultModemPrefix, "9,");
    EXPECT_EQ(options->DateFormat.value, 4);
    EXPECT_EQ(options->YearFormat.value, 2);
    EXPECT_EQ(options->AutoSave.value, 0);
    EXPECT_EQ(KLVDate::defaultFormat(), KLVDate::yearMonthDay);
    EXPECT_EQ(KLVDate::defaultYearFormat(), KLVDate::fourDigits);
    EXPECT_EQ(MainProgram->getModemPort(), "COM4");
    EXPECT_EQ(MainProgram->getAutoSave(), 0);
    int cancelled = 0;
    AMainOptions stored(&cancelled, 1);
    EXPECT_EQ(stored.BackupDirectory, "ELSEWHERE");
    EXPECT_EQ(stored.DefaultModemPrefix, "9,");
    // The formats of the other tests stay as they were.
    options->DateFormat.value = 1;
    options->YearFormat.value = 3;
    ApplyOptions(nullptr, *options);
  });
  EXPECT_TRUE(r.started);
}
