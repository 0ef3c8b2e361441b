// The Import/Export Data command: the choice list, the checks of the job
// dialogs (each refusal keeps its dialog open with the wait pointer back), the
// overwrite questions and the runs that close a dialog or keep it open.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "impexp_fixture.h"
#include "klvdefexport.h"
#include "klvimpexpdialogs.h"
#include "viewitem.h"
#include "picturepath.h"

namespace {

using namespace impexptest;
namespace fs = std::filesystem;

// Drives the dialogs of the Import/Export Data command by queued actions in place of a user, and
// checks the messages, the files on disk and the records left behind. RunChoice opens the command,
// picks an entry in the choice list and hands the job dialog to the test's own hook. Inside the
// hook, Start presses the button and reports whether the dialog closed and which messages came. A
// hook must end with its dialog closed, by a run that succeeds or by command 2, or the command
// would not return. Most hooks also write a picture of their dialog into the directory named here.
std::string PictureDir() { return TestPicturePath(""); }

// Binary mode keeps the line ends exactly as given, and a file already there is replaced.
void Write(const char* name, const char* text) { std::ofstream(name, std::ios::binary) << text; }

// A file that is missing reads as an empty string, so comparing with the old text also catches a
// file that was deleted.
std::string Slurp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Enter(KLVEntryField* field, const char* text) { field->setText(text); }

class ImpExpDialogs : public ScriptRun {
protected:
  void SetUp() override {
    ScriptRun::SetUp();
    // The choice list test counts the dialogs shown, so those of earlier tests must not be in the
    // list.
    ITesting::clearShownModals();
  }
  void TearDown() override {
    // Done first, so that an action left over from a test that stopped halfway is gone before the
    // data directory is.
    ITesting::setModalHook(nullptr);
    ScriptRun::TearDown();
  }
  // Presses Start (or OK) in the dialog; whether it closed, and the messages shown.
  template <class D>
  bool Start(D& dialog, std::vector<std::string>& shown) {
    // Command 1 is the Start or OK button, command 2 closes the dialog without a run.
    ITesting::sendCommand(dialog, 1);
    // messages() also clears the list, so shown holds just the boxes of this press, even when the
    // same dialog is started several times.
    shown = messages();
    // Holds after a refusal as well as after a run: every path has to take the wait pointer off
    // again.
    EXPECT_EQ(dir->program.getWaitCount(), 0) << "the wait pointer stays on";
    return dialog.result() != 0;
  }
  // Runs the choice list, takes the entry and serves the job dialog with hook.
  void RunChoice(const char* entry, std::function<void(IFrameWindow&)> job) {
    // Both actions are queued before ImportExportData is called, as it does not return while a
    // dialog is open. The first serves the choice list, the second the job dialog.
    ITesting::queueModalActions({[entry](IFrameWindow& f) {
                                   auto& d = dynamic_cast<AImportExportDialog&>(f);
                                   // Automatic linking is off while the command's dialogs are up;
                                   // the check after the command proves it is turned on again,
                                   // also when the job was cancelled.
                                   EXPECT_EQ(AItemViewItem::disableAutoLink, 1);
                                   d.list->select(d.list->locateText(entry, true));
                                   ITesting::sendCommand(d, 1);
                                 },
                                 std::move(job)});
    EXPECT_EQ(ImportExportData(dir->module), 0);
    EXPECT_EQ(AItemViewItem::disableAutoLink, 0);
  }
};

TEST_F(ImpExpDialogs, TheChoiceListOffersEveryJobInItsOrderAndRefusesAnEmptyChoice) {
  // Both libraries are built beside the program, where it loads libraries from.
  const std::vector<KLVString> expected = {
      "Ascii Import", "Ascii Export", "Export Definitions", "Process A Rexx File",
      "Import From Another Quorvale Database", "Export To Another Quorvale Database", "Import from ACT!",
      "Import from GoldMine", "Import Fernwick V1.x Data"};
  EXPECT_EQ(ImportExportChoices(), expected);

  ITesting::queueModalActions({[&](IFrameWindow& f) {
    auto& d = dynamic_cast<AImportExportDialog&>(f);
    // An ASSERT in a hook leaves only the hook, not the test. Here it guards the look at the fifth
    // entry below.
    ASSERT_EQ(d.list->count(), expected.size());
    EXPECT_EQ(d.list->selection(), 0u);
    EXPECT_EQ(d.list->itemHandle(4), 5u);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-choices.png").c_str()));
    // The first entry is selected when the list opens, so an empty choice has to be made by hand.
    d.list->deselectAll();
    ITesting::sendCommand(d, 1);
  }});
  EXPECT_EQ(ImportExportData(dir->module), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"No Import or Export Program has been selected."});
  // Nothing ran after the choice list.
  EXPECT_EQ(ITesting::shownModals().size(), 1u);
  EXPECT_EQ(AItemViewItem::disableAutoLink, 0);
}

TEST_F(ImpExpDialogs, AsciiImportChecksItsFilesInOrderThenRunsTheShippedScript) {
  const unsigned long type = definePerson();
  // A header line and two records, which is why the run below reports 2 added and not 3.
  Write("data.txt", "Last Name,First Name\r\nAmes,Ann\r\nBell,Bo\r\n");
  Write("header.txt", "Last Name\r\n");
  Write("mine", "/* not the .cmd file */\n");
  struct Case {
    const char *importFile, *headerFile, *commandFile, *message;
  } cases[] = {
      {"", "", "", "You must enter a valid file name."},
      {"missing.txt", "", "", "The import file does not exist.  Enter a valid file name."},
      {"data.txt", "nohead.txt", "", "The header file does not exist.  Enter a valid file name."},
      // The name gets ".cmd" and that file is missing.
      {"data.txt", "header.txt", "mine", "The command file does not exist.  Enter a valid file name."},
  };
  // Taken after the type is defined, since the definition is stored in the same database and would
  // otherwise count as imported.
  const unsigned long before = NumRecs(g, "");
  RunChoice("Ascii Import", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<AAsciiImportDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-ascii-import.png").c_str()));
    EXPECT_EQ(d.delimiter->text(), ",");
    std::vector<std::string> shown;
    // Each case passes the checks the one before it failed on, so its message also proves the
    // order of the checks. The dialog stays open throughout, so all three fields are set again
    // each time.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      Enter(d.importFile, c.importFile);
      Enter(d.headerFile, c.headerFile);
      Enter(d.commandFile, c.commandFile);
      EXPECT_FALSE(Start(d, shown));
      EXPECT_EQ(shown, std::vector<std::string>{c.message});
    }
    // No command file named: the shipped one runs with the chosen type.
    Enter(d.headerFile, "");
    // The last refused case left "mine" in this field, which would be refused again.
    Enter(d.commandFile, "");
    // Without a command file of the user's, the chosen type tells the shipped script what records
    // to make.
    d.itemType->select(d.itemType->locateText("Person", true));
    EXPECT_TRUE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"Done importing ASCII file.  2 records added, 0 skipped, 0 refused."});
  });
  // Stops before the load if the count is wrong. The last number then belongs to the second data
  // line, Bell.
  ASSERT_EQ(NumRecs(g, ""), before + 2);
  std::unique_ptr<KLVItem> bell(load(before + 2));
  ASSERT_TRUE(bell);
  EXPECT_EQ(bell->recType(), type);
  EXPECT_EQ(bell->getField(LAST_NAME, 0, 0), "Bell");
}

TEST_F(ImpExpDialogs, AsciiExportOfAnyTypeAsksFirstAndNoTouchesNothing) {
  Write("out.txt", "old");
  RunChoice("Ascii Export", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<AAsciiExportDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-ascii-export.png").c_str()));
    EXPECT_TRUE(d.quotes->isSelected());
    EXPECT_TRUE(d.headerLine->isSelected());
    Enter(d.outputFile, "out.txt");
    // The answer must be waiting before Start, because the question comes up inside that call.
    ITesting::queueResponses({IMessageBox::no});
    std::vector<std::string> shown;
    EXPECT_FALSE(Start(d, shown));
    // Exactly one box: after No to the question about all records, nothing more is asked, although
    // out.txt exists.
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests how the text begins and
    // leaves the rest of the question open.
    EXPECT_EQ(shown[0].rfind("By selecting <Any Type> you have asked to export all records", 0), 0u) << shown[0];
    // The refused dialog is still open and has to be closed for the command to return.
    ITesting::sendCommand(d, 2);
  });
  EXPECT_EQ(Slurp("out.txt"), "old");
}

TEST_F(ImpExpDialogs, AProcessRexxFileRunStaysOpenUntilTheScriptSucceeds) {
  // Calls a routine that does not exist, so the script is found and started but fails as it runs.
  Write("fails.cmd", "/* */\ncall NoSuchRoutine\n");
  Write("works.cmd", "/* */\nexit 0\n");
  RunChoice("Process A Rexx File", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<ARexxFileDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-rexx-file.png").c_str()));
    std::vector<std::string> shown;
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"You must enter a valid Rexx file name."});
    Enter(d.rexxFile, "absent");
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"The Rexx file doesn't exist.  You must enter a valid Rexx file name."});
    // Typed without an extension, yet fails.cmd is found and run: the message is the one for a
    // failed run, not for a missing file.
    Enter(d.rexxFile, "fails");
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"An error occurred when processing the command file."});
    Enter(d.rexxFile, "works");
    EXPECT_TRUE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"Done processing."});
  });
}

TEST_F(ImpExpDialogs, ExportToAnExistingDatabaseAsksAndNoKeepsTheFileAndTheDialog) {
  // Any text will do, as the file must come through unread and unchanged.
  Write("other.db", "not to be lost");
  RunChoice("Export To Another Quorvale Database", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<AExportToDbDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-export-db.png").c_str()));
    EXPECT_TRUE(d.exportDefinition->isSelected());
    EXPECT_FALSE(d.records->isSelected());
    std::vector<std::string> shown;
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"You must enter a valid file name."});
    // The name becomes other.db, which exists, so the overwrite question is asked.
    Enter(d.file, "other");
    ITesting::queueResponses({IMessageBox::no});
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown.size(), 1u);
    ITesting::sendCommand(d, 2);
  });
  EXPECT_EQ(Slurp("other.db"), "not to be lost");
}

TEST_F(ImpExpDialogs, ImportFromADatabaseChecksTheFileWithItsExtension) {
  RunChoice("Import From Another Quorvale Database", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<AImportFromDbDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-import-db.png").c_str()));
    EXPECT_TRUE(d.definitions->isSelected());
    EXPECT_TRUE(d.views->isSelected());
    EXPECT_FALSE(d.records->isSelected());
    EXPECT_TRUE(d.icons->isSelected());
    Enter(d.file, "nowhere");
    std::vector<std::string> shown;
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"The import file does not exist.  Enter a valid file name."});
    ITesting::sendCommand(d, 2);
  });
}

TEST_F(ImpExpDialogs, GoldMineAndActDialogsNameTheirMissingFiles) {
  // This file exists so that the ACT! dialog gets past its first field and refuses the multiline
  // file.
  Write("contacts.txt", "x");
  RunChoice("Import from GoldMine", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<AGoldMineImportDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-goldmine.png").c_str()));
    std::vector<std::string> shown;
    Enter(d.dataFile, "absent.txt");
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"The import file does not exist.  Enter a valid file name."});
    ITesting::sendCommand(d, 2);
  });
  RunChoice("Import from ACT!", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<AActImportDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-act.png").c_str()));
    std::vector<std::string> shown;
    Enter(d.simpleFile, "contacts.txt");
    Enter(d.multilineFile, "absent.txt");
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown,
              std::vector<std::string>{"The multiline import file does not exist.  Enter a valid file name."});
    ITesting::sendCommand(d, 2);
  });
}

TEST_F(ImpExpDialogs, DefinitionExportNeedsANumberAndClosesWhenDone) {
  SetNewDef(g, "Thing", I(0), "", I(0), I(0));
  const unsigned long def = SaveRec(g, "");
  // A failed save gives 0, the very number the dialog refuses, so the test could not go on.
  ASSERT_NE(def, 0u);
  RunChoice("Export Definitions", [&](IFrameWindow& f) {
    auto& d = dynamic_cast<AExportDefinitionsDialog&>(f);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "impexp-export-definitions.png").c_str()));
    EXPECT_EQ(d.recNum->text(), "0");
    std::vector<std::string> shown;
    // The file name is filled in first, so the refusal that follows can only be about the record
    // number, still at its starting "0".
    Enter(d.file, "thing.cmd");
    EXPECT_FALSE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"You must enter a record number."});
    Enter(d.recNum, std::to_string(def).c_str());
    EXPECT_TRUE(Start(d, shown));
    EXPECT_EQ(shown, std::vector<std::string>{"Done exporting."});
  });
  // Looks for the call that defines the type, which shows that the export wrote a script and that
  // it is about the record whose number was entered.
  EXPECT_NE(Slurp("thing.cmd").find("SetNewDef(\"Thing\""), std::string::npos);
}

}  // namespace
