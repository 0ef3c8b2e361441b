// The start-up road of the whole program on temporary data directories: a new
// one, an existing one, damaged or lost settings, a second user, the command
// line, and what the main window shows.
#include <cstdio>
#include <fstream>
#include <set>
#include "folder.h"
#include "ibitmap.h"
#include "ifont.h"
#include "item.h"
#include "klvfile.h"
#include "klvmainoptions.h"
#include "klvproductinfo.h"
#include "klvuser.h"
#include "klvvdb.h"
#include "profile.h"
#include "program_fixture.h"
#include "viewitem.h"

using namespace maintest;

namespace {

// Runs the whole program on temporary data directories and checks what each run leaves behind. A
// test makes a DataDirectory, starts the program through its run with command line switches, and
// often passes a callback that looks at the live main window and item database. The returned
// result then tells whether the run started or failed and which messages it showed. Settings and
// database files are named relative to the working directory and are looked at between runs.
// Records are read through GeneralItemDef, inside the callbacks, while the program is up.
const std::vector<std::string> kQuiet{"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"};

// The required records with the built-in modules: Person 3, Event Details 3,
// Notes 10, Software 11, Inventory 12, Expenses 9, Recipes 9.
constexpr unsigned long kWithModules = 56 + 227;

// Gives null when the record is missing or is not a T, so a test can check number and class at
// once. The caller owns the result and puts it in a unique_ptr.
template <class T>
T* Read(unsigned long recNum) {
  return dynamic_cast<T*>(GeneralItemDef->getItem(recNum, nullptr, 0, 0));
}

// The records of the data directory as the dump tool writes them, but for the
// place and size of the main folder's window, which the shut-down stores as
// the window stood.
std::string Dump(const std::string& dir) {
  // The path stands in single quotes for the shell, so blanks in it are kept. Error output is
  // joined to the normal output and so becomes part of the text that is compared.
  std::string out;
  FILE* p = popen(("'" + ProgramFolder() + "klvdump' '" + dir + "' 2>&1").c_str(), "r");
  // A dump that can't be started gives an empty string, and two of those are equal; tests that
  // compare dumps of two directories therefore also look for a known record in one.
  if (!p) return out;
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    const std::string l = line;
    // Drops the lines that start with "#33.2 " to "#33.5 ". The blank at index 5 ends the number,
    // so "#33.25 " and "#33.10 " are kept, and the size check comes before the two indexes are
    // read.
    if (l.rfind("#33.", 0) == 0 && l.size() > 5 && l[4] >= '2' && l[4] <= '5' && l[5] == ' ') continue;
    out += l;
  }
  pclose(p);
  return out;
}

// The titles in folder order, so that a comparison also checks the order of the icons. Folder
// items count from 1.
std::vector<std::string> IconTexts(AFolder* folder) {
  std::vector<std::string> out;
  for (int n = 1; n <= folder->icons.numItems; ++n)
    out.push_back(static_cast<AFolderSubItem*>(folder->icons.item(n))->text.std());
  return out;
}

// Here n counts from 1 too. The icon belongs to the folder, so the folder must outlive the
// pointer.
AFolderSubItem* Icon(AFolder* folder, int n) { return static_cast<AFolderSubItem*>(folder->icons.item(n)); }

// Loads the file afresh at each call, so it gives what a finished run has stored and not a value
// held in memory.
KLVString StoredOption(const char* key) {
  KLVSharedProfile profile("options.dbo");
  profile.load();
  return profile.elementWithKey(key);
}

}  // namespace

// Checks the records by their fixed numbers, because they refer to each other by number: a record
// added or moved would break those links.
TEST(StartUp, NewDirectoryGetsExactlyTheRequiredRecords) {
  DataDirectory dir;
  RunResult r = dir.run(kQuiet, [](AMainWindow& w) {
    // An ASSERT in a callback leaves the callback alone; the checks after the run are still made.
    ASSERT_EQ(ItemDb->numRecs(), 56u);
    // Sixteen definition and view pairs: each view names its definition, each
    // definition its view.
    for (unsigned long n = 1; n <= 31; n += 2) {
      // Definitions have the odd numbers and their views the next even ones: n = 19 reads
      // definition 19 and view 20, up to the pair 31 and 32.
      std::unique_ptr<AItemDefItem> def(Read<AItemDefItem>(n));
      std::unique_ptr<AItemViewItem> view(Read<AItemViewItem>(n + 1));
      ASSERT_TRUE(def && view) << n;
      EXPECT_EQ(def->defaultView.value, static_cast<int32_t>(n + 1));
      EXPECT_EQ(view->recDefNum.value, static_cast<int32_t>(n));
      EXPECT_EQ(view->name, def->name);
    }
    // Needs no null check, since the loop above has already read 19 as a definition.
    std::unique_ptr<AItemDefItem> linkExisting(Read<AItemDefItem>(19));
    EXPECT_EQ(linkExisting->name, "Link Existing");
    ASSERT_EQ(linkExisting->fieldDefs.numItems, 3);
    auto* search = static_cast<AFieldDefSubItem*>(linkExisting->fieldDefs.item(3));
    EXPECT_EQ(search->name, "Search Text");
    EXPECT_EQ(search->specialFieldId.value, 122);
    EXPECT_EQ(search->fieldType.value, FIELD_TYPE_STRING);

    // The flag is static and so shared by all views; it is set just around these two reads and put
    // back to 0 before the checks, so that later reads don't inherit it.
    AItemViewItem::disableAutoLink = 1;
    std::unique_ptr<AItemViewItem> showLinks(Read<AItemViewItem>(18));
    std::unique_ptr<AItemViewItem> findFreeText(Read<AItemViewItem>(28));
    AItemViewItem::disableAutoLink = 0;
    ASSERT_EQ(showLinks->controls.numItems, 7);
    EXPECT_EQ(showLinks->width.value, 526);
    // The button is tied to its target by number: item type 19 is the Link Existing definition
    // checked above.
    auto* linkButton = static_cast<AControlDefSubItem*>(showLinks->controls.item(4));
    EXPECT_EQ(linkButton->defaultValue, "Link ~Existing Record");
    EXPECT_EQ(linkButton->functionOptions.functionId.value, 9);
    EXPECT_EQ(linkButton->functionOptions.itemType.value, 19);
    auto* typeCombo = static_cast<AControlDefSubItem*>(findFreeText->controls.item(2));
    EXPECT_EQ(typeCombo->specialControlId.value, 4);

    std::unique_ptr<AFolder> main(Read<AFolder>(mainFolderNum));
    EXPECT_EQ(IconTexts(main.get()),
              (std::vector<std::string>{"Maintenance", "Templates", "Find Items", "Reports", "Data Folders"}));
    // In a new folder the icon ids run with the positions, 1 to 5.
    for (int n = 1; n <= 5; ++n) {
      EXPECT_EQ(Icon(main.get(), n)->functionOptions.functionId.value, 1);
      EXPECT_EQ(Icon(main.get(), n)->functionOptions.itemType.value, 5);
      EXPECT_EQ(Icon(main.get(), n)->iconId.value, n);
    }
    // The fourth icon is "Reports", which opens record 47.
    EXPECT_EQ(Icon(main.get(), 4)->functionOptions.itemNum.value, 47);
    std::unique_ptr<AFolder> maintenance(Read<AFolder>(maintenanceFolderNum));
    AFolderSubItem* options = Icon(maintenance.get(), 1);
    EXPECT_EQ(options->text, "Options");
    EXPECT_EQ(options->functionOptions.functionId.value, 4);
    // The same command number that the main window is sent directly in
    // CommandsWaitForTheMainFolderAndQuitAsks.
    EXPECT_EQ(options->functionOptions.command.value, 14115);
    EXPECT_EQ(options->iconNum.value, 19);
    // Templates: the System Items icons, "Folder", "New View" and "New Report" only.
    std::set<std::string> templates;
    // The folder numbers must follow each other without a gap: a record in this range that is not
    // a folder stops the check.
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) {
      std::unique_ptr<AFolder> folder(Read<AFolder>(f));
      ASSERT_TRUE(folder) << f;
      for (int n = 1; n <= folder->icons.numItems; ++n)
        if (Icon(folder.get(), n)->bits.value & FOLDER_ICON_TEMPLATE) templates.insert(Icon(folder.get(), n)->text.std());
    }
    // Being a set, this tells which titles occur, not how often or in which folder.
    EXPECT_EQ(templates, (std::set<std::string>{"Folder", "ItemDef", "ItemView", "Module", "Index", "New View",
                                                "New Report"}));
    for (unsigned long n = 51; n <= 56; ++n) {
      std::unique_ptr<KLVItem> reserved(Read<KLVItem>(n));
      ASSERT_TRUE(reserved);
      EXPECT_EQ(static_cast<KLVVDbRec*>(reserved.get())->recordType.value, static_cast<int32_t>(RESERVED_ITEM_TYPE));
    }

    // The main window shows the main folder's icons with their titles.
    ASSERT_EQ(w.container->objectCount(), 5u);
    // The container counts its objects from 0, the folder its items from 1, so object 4 is the
    // fifth icon.
    EXPECT_EQ(w.container->objectAt(0)->text(), "Maintenance");
    EXPECT_EQ(w.container->objectAt(4)->text(), "Data Folders");
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "main-folder.png").c_str()));
    EXPECT_TRUE(ITesting::writeMenuPicture(w, 14108, (PictureDir() + "main-menu.png").c_str()));
  });
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(Shown(r, "setup file was not found"));
  // No system folder was put into this directory, so the shipped database is reported as not
  // found, which is a different message from one that fails to load.
  EXPECT_TRUE(Shown(r, "('system\\bundled.db') was not found"));
  EXPECT_FALSE(Shown(r, "could not be loaded"));
  EXPECT_EQ(StoredOption("Version"), "110");
  // The first start already counts as 1; ExistingAndDamagedSettingsKeepTheData sees 2 after the
  // second.
  EXPECT_EQ(StoredOption("CountSinceLastBackup"), "1");
}

TEST(StartUp, AFirstRunCopiesTheShippedDatabase) {
  DataDirectory dir;
  // The copy must be in place before the run, which looks for the shipped database at its first
  // start.
  std::filesystem::copy(ProgramFolder() + "system", "system");
  ASSERT_TRUE(std::filesystem::exists("system/bundled.dbi"));
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    // The required records and the built-in modules, none added again.
    EXPECT_EQ(ItemDb->numRecs(), kWithModules);
    // The record count can't tell a copied database from a built one, as both hold 56 + 227 = 283
    // records; this flag does.
    EXPECT_EQ(MainProgram->shippedDatabase, 1);
    std::unique_ptr<AFolder> main(Read<AFolder>(mainFolderNum));
    EXPECT_EQ(w.container->objectCount(), static_cast<unsigned long>(main->icons.numItems));
  });
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(Shown(r, "setup file was not found"));
  // Any message that names the bundled database would mean that it was missing or refused.
  EXPECT_FALSE(Shown(r, "bundled"));
  EXPECT_FALSE(Shown(r, "not available"));
  // The data must end up under the name item, with no file left under the shipped name.
  EXPECT_FALSE(std::filesystem::exists("bundled.dbi"));
  EXPECT_TRUE(std::filesystem::exists("item.dbi"));
  EXPECT_EQ(StoredOption("Version"), "110");
}

// Makes one database by copying and one by building, each in its own directory, and compares their
// dumps. Each dump is taken inside its block, while that directory still exists.
TEST(StartUp, TheShippedDatabaseHoldsWhatANewOneIsGiven) {
  std::string copied, built;
  {
    DataDirectory dir;
    std::filesystem::copy(ProgramFolder() + "system", "system");
    ASSERT_TRUE(dir.run({"/NOMULTIUSER", "/NOLOGO"}).started);
    copied = Dump(dir.path);
  }
  {
    DataDirectory dir;
    ASSERT_TRUE(dir.run({"/NOMULTIUSER", "/NOLOGO"}).started);
    built = Dump(dir.path);
  }
  // Makes sure that the dump reaches record 283, since two empty or broken dumps would also be
  // equal.
  EXPECT_NE(copied.find("\n#" + std::to_string(kWithModules) + " type "), std::string::npos);
  // The full texts go to files beside the program folder, and the check below compares with ==
  // inside EXPECT_TRUE, so that a failure doesn't print both dumps.
  if (copied != built) {
    std::ofstream(ProgramFolder() + "../dumps-copied.txt") << copied;
    std::ofstream(ProgramFolder() + "../dumps-built.txt") << built;
  }
  EXPECT_TRUE(copied == built) << "the dumps differ: see dumps-copied.txt and dumps-built.txt";
}

TEST(StartUp, TheRequiredDatabaseHoldsWhatANewOneIsGivenWithoutModules) {
  std::string copied, built;
  {
    DataDirectory dir;
    // Gives required.db, required.dbv and required.dbi the names item.db, item.dbv and item.dbi,
    // so the program finds a database that is already its own.
    for (const char* ext : {".db", ".dbv", ".dbi"})
      std::filesystem::copy_file(ProgramFolder() + "system/required" + ext, std::string("item") + ext);
    // An existing database: opened, nothing added to it.
    ASSERT_TRUE(dir.run(kQuiet, [](AMainWindow&) { EXPECT_EQ(ItemDb->numRecs(), 56u); }).started);
    copied = Dump(dir.path);
  }
  {
    DataDirectory dir;
    ASSERT_TRUE(dir.run(kQuiet).started);
    built = Dump(dir.path);
  }
  // Guards the comparison below against two empty dumps; 56 is the last required record.
  EXPECT_NE(copied.find("\n#56 type "), std::string::npos);
  EXPECT_EQ(copied, built);
}

// The steps build on one directory: each run starts from the files that the one before left, so
// their order matters.
TEST(StartUp, ExistingAndDamagedSettingsKeepTheData) {
  DataDirectory dir;
  ASSERT_TRUE(dir.run(kQuiet).started);
  // An existing directory opens without questions and counts the start.
  RunResult again = dir.run(kQuiet, [](AMainWindow&) { EXPECT_EQ(ItemDb->numRecs(), 56u); });
  EXPECT_TRUE(again.started);
  // The text after << is evaluated only when the check fails, and then there is a first message to
  // read.
  EXPECT_TRUE(again.messages.empty()) << again.messages[0].text.std();
  EXPECT_EQ(StoredOption("CountSinceLastBackup"), "2");

  // A damaged settings file gives the defaults; the data stays.
  { std::ofstream("options.dbo", std::ios::binary | std::ios::trunc) << "KL"; }
  RunResult damaged = dir.run(kQuiet, [](AMainWindow&) { EXPECT_EQ(ItemDb->numRecs(), 56u); });
  EXPECT_TRUE(damaged.started);
  // This message would mean that the program took the data for empty because its settings were
  // unreadable.
  EXPECT_FALSE(Shown(damaged, "No view definitions were found"));

  // A lost settings file is a first run, but the existing database is neither
  // replaced by a shipped one nor given the required records again.
  std::filesystem::create_directory("system");
  { std::ofstream("system/bundled.db", std::ios::binary) << "not a database"; }
  // Removed after the false bundled.db is in place, so this run has both reasons to replace the
  // data: no settings, and a shipped file to copy from.
  std::filesystem::remove("options.dbo");
  // Adding the required records a second time would give 112 instead of 56.
  RunResult lost = dir.run(kQuiet, [](AMainWindow&) { EXPECT_EQ(ItemDb->numRecs(), 56u); });
  EXPECT_TRUE(lost.started);
  EXPECT_TRUE(Shown(lost, "setup file was not found"));
  EXPECT_FALSE(Shown(lost, "bundled"));
  EXPECT_EQ(StoredOption("Version"), "110");
}

TEST(StartUp, ANewDirectoryGetsTheBuiltInModules) {
  DataDirectory dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    EXPECT_EQ(ItemDb->numRecs(), kWithModules);
    std::unique_ptr<AFolder> main(Read<AFolder>(mainFolderNum));
    // The five required icons come first and the modules' icons follow, 19 in all.
    EXPECT_EQ(IconTexts(main.get()),
              (std::vector<std::string>{"Maintenance", "Templates", "Find Items", "Reports", "Data Folders", "Notes",
                                        "Fernwick", "Librarian", "Software", "Inventory", "File Cabinet", "Paperwake",
                                        "To Do", "Meeting Planner", "Phone Messages", "Hour Tracker", "Expenses",
                                        "Recipes", "Calendar"}));
    std::unique_ptr<AFolder> maintenance(Read<AFolder>(maintenanceFolderNum));
    const std::vector<std::string> texts = IconTexts(maintenance.get());
    // Without two icons, end() - 2 below would point before the start of the vector.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
              (std::vector<std::string>{"Design Views", "Design Reports"}));
    // The folder remembers the last icon id it gave out; icons added by the modules must move it
    // on, so the last icon has just that id.
    EXPECT_EQ(Icon(maintenance.get(), maintenance->icons.numItems)->iconId.value, maintenance->lastIconId.value);
    EXPECT_EQ(w.container->objectCount(), static_cast<unsigned long>(main->icons.numItems));
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "main-folder-modules.png").c_str()));
  });
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(Shown(r, "not available"));
  EXPECT_FALSE(Shown(r, "module was not"));
  // The contents windows' button faces.
  for (unsigned long id = 5100; id <= 5103; ++id) {
    // These pictures are read after the run, from the resources and not from the data directory.
    IBitmapHandle face = IBitmapHandle::fromResource(IResourceId(id));
    EXPECT_EQ(face.size().width(), 144) << id;
    EXPECT_EQ(face.size().height(), 39) << id;
  }
}

// Sets the stored version by hand before each run: 111 is refused, 106 is brought to 110, and 105
// stays 105 because the upgrade is kept from running.
TEST(StartUp, AnUpgradeStoresTheVersionOnlyWhenItRan) {
  DataDirectory dir;
  ASSERT_TRUE(dir.run(kQuiet).started);
  // Loads before it changes the one key, so the other settings are saved back as they were.
  auto storeVersion = [](const char* version) {
    KLVSharedProfile profile("options.dbo");
    ASSERT_EQ(profile.load(), RC_OK);
    profile.addOrReplaceElementWithKey("Version", version);
    ASSERT_EQ(profile.save(), RC_OK);
  };
  // Data of a later version is refused and stays as it was.
  storeVersion("111");
  // Taken after the version is stored and before the refused run, so that any write to the records
  // by that run shows up as a difference.
  const std::string before = Dump(dir.path);
  RunResult later = dir.run(kQuiet);
  EXPECT_TRUE(later.failed);
  EXPECT_TRUE(Shown(later, "written by a later version of the program"));
  EXPECT_EQ(StoredOption("Version"), "111");
  EXPECT_EQ(Dump(dir.path), before);

  storeVersion("106");
  RunResult r = dir.run(kQuiet);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(Shown(r, "needs to be updated to the new version's format"));
  EXPECT_EQ(StoredOption("Version"), "110");

  storeVersion("105");

  // Not while another user has the data open.
  KLVFile other;
  // Opened shared, so the program itself can still open the database and the refusal comes from
  // the upgrade, not from a locked file.
  ASSERT_EQ(other.open("item.db", KLVFile::openSharedReadWrite), RC_OK);
  // This run leaves out /NOMULTIUSER, and the user's name comes from this variable. It is removed
  // right after the run, as it would otherwise stay set for the later tests.
  setenv("USER_ID", "tester", 1);
  RunResult shared = dir.run({"/REQUIRED_ONLY", "/NOLOGO"});
  unsetenv("USER_ID");
  other.close();
  EXPECT_TRUE(shared.failed);
  EXPECT_TRUE(Shown(shared, "can only be upgraded while nobody else uses it"));
  // The refusal comes before the upgrade is offered, so nobody agrees to something that can't be
  // done.
  EXPECT_FALSE(Shown(shared, "needs to be updated"));
  EXPECT_EQ(StoredOption("Version"), "105");
}

// The two halves differ in how the other holder opens item.db: for itself alone, which stops a
// single user, or shared, which lets a multi-user start through.
TEST(StartUp, ASecondSingleUserIsRefusedAndMultiUsersShare) {
  DataDirectory dir;
  ASSERT_TRUE(dir.run(kQuiet).started);
  {
    // Another program holding the database for itself.
    KLVFile other;
    ASSERT_EQ(other.open("item.db", KLVFile::openReadWrite), RC_OK);
    RunResult r = dir.run(kQuiet);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(Shown(r, "Another user is using the program and networking is not enabled.  Try again later."));
    other.close();
  }
  {
    // Another user working with it in multi-user mode.
    KLVFile other;
    ASSERT_EQ(other.open("item.db", KLVFile::openSharedReadWrite), RC_OK);
    setenv("USER_ID", "tester", 1);
    RunResult r = dir.run({"/REQUIRED_ONLY", "/NOLOGO"}, [](AMainWindow&) {
      // Stops the callback before the next line would read through a null pointer.
      ASSERT_NE(KLVUserItem::getUserInfo(nullptr, 0), nullptr);
      EXPECT_EQ(KLVUserItem::getUserInfo(nullptr, 0)->userId, "tester");
    });
    unsetenv("USER_ID");
    EXPECT_TRUE(r.started);
    other.close();
  }
}

TEST(StartUp, CommandLineSwitchesAndValues) {
  DataDirectory dir;
  // The lower-case /nologo must work like /NOLOGO, and a single scale value counts for both
  // directions: 1.5 gives 1.5 and 1.5.
  RunResult plain = dir.run({"/NOMULTIUSER", "/REQUIRED_ONLY", "/nologo", "/SCALE=1.5", "/FONT=\"Helv\",10"},
                            [](AMainWindow& w) {
                              EXPECT_EQ(w.logo(), nullptr);
                              EXPECT_DOUBLE_EQ(KLVSystemInfo::horizontalScale(), 1.5);
                              EXPECT_DOUBLE_EQ(KLVSystemInfo::verticalScale(), 1.5);
                              EXPECT_EQ(KLVSystemInfo::defaultFont()->pointSize(), 10u);
                            });
  EXPECT_TRUE(plain.started);
  // A switch must match as a whole, so /NOLOGOX doesn't hide the logo. Of two /SCALE values the
  // first one counts: the result is 1.5 across and 2 down, not 3.
  RunResult withLogo = dir.run({"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGOX", "/SCALE=1.5,2", "/SCALE=3"},
                               [](AMainWindow& w) {
                                 ASSERT_NE(w.logo(), nullptr);
                                 EXPECT_TRUE(ITesting::writePicture(*w.logo(), (PictureDir() + "logo.png").c_str()));
                                 EXPECT_DOUBLE_EQ(KLVSystemInfo::horizontalScale(), 1.5);
                                 EXPECT_DOUBLE_EQ(KLVSystemInfo::verticalScale(), 2.0);
                                 ITesting::sendCommand(*w.logo(), 1);
                               });
  EXPECT_TRUE(withLogo.started);
  // The scale factors belong to the process and not to the run, so they are put back for the tests
  // that follow.
  KLVSystemInfo::setScaleFactors(1.0, 1.0);
}

TEST(MainWindow, CommandsWaitForTheMainFolderAndQuitAsks) {
  DataDirectory dir;
  RunResult r = dir.run(kQuiet, [](AMainWindow& w) {
    // While starting, a menu command does nothing.
    w.starting = 1;
    ITesting::clearShownMessages();
    // The result says that the command was not handled; the empty message list below shows that it
    // wasn't answered with a message either.
    EXPECT_FALSE(ITesting::sendCommand(w, 14115));
    EXPECT_TRUE(ITesting::shownMessages().empty());
    w.starting = 0;
    // Ctrl+Q asks; No leaves the program running.
    ITesting::queueResponses({IMessageBox::no});
    // The answer No is queued before the key is pressed, so it is ready when the question comes
    // up.
    ITesting::pressCharacter(w, 'q', IKeyboardEvent::ctrlFlag);
    ITesting::processEventsFor(50);
    // Calling back() on an empty list is undefined, so the test stops here if no question came.
    ASSERT_FALSE(ITesting::shownMessages().empty());
    EXPECT_EQ(ITesting::shownMessages().back().text, "Are you sure you want to exit the program?");
    EXPECT_TRUE(w.isVisible());
    // A folder icon of function 4 runs the main window's command: Browse All Items.
    KLVFunctionOptions options(4, 0, 14120, 0, 0, 0, 0, 0);
    // Both lists are emptied first, so the counts below belong to this one function; the quit
    // question is still in the message list.
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    // Queued before the function runs, because a modal window holds up its caller until something
    // dismisses it.
    ITesting::queueModalActions({[](IFrameWindow& f) { f.dismiss(2); }});
    options.executeFunction(nullptr, w.container, nullptr);
    ITesting::processEventsFor(50);
    ASSERT_EQ(ITesting::shownModals().size(), 1u);
    // rfind with position 0 tests the start of the title only, so whatever follows "Browse Items"
    // may vary.
    EXPECT_EQ(ITesting::shownModals()[0].title.std().rfind("Browse Items", 0), 0u);
    EXPECT_TRUE(ITesting::shownMessages().empty());
  });
  EXPECT_TRUE(r.started);
}

TEST(MainWindow, FolderIconsOpenTheirFolderOnce) {
  DataDirectory dir;
  RunResult r = dir.run(kQuiet, [](AMainWindow& w) {
    auto* maintenance = static_cast<AFolderIcon*>(w.container->objectAt(0));
    // Opens the folder as a user would; the icon keeps a pointer to the window it opened, which
    // the next line reads.
    RunFolderIcon(w.container, maintenance);
    AFolderWindow* opened = maintenance->openWindow;
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->container->objectCount(), 7u);
    EXPECT_EQ(opened->container->objectAt(6)->text(), "Advanced Maintenance");
    EXPECT_TRUE(ITesting::writePicture(*opened, (PictureDir() + "maintenance-folder.png").c_str()));
    // With its window still open, the icon must keep using it: the same pointer afterwards means
    // that no second window took its place.
    RunFolderIcon(w.container, maintenance);
    EXPECT_EQ(maintenance->openWindow, opened);
    // Functions without their windows yet say so.
    ITesting::clearShownMessages();
    // Function 3 must end in one message and not be passed over in silence.
    KLVFunctionOptions unknown(3, 0, 0, 0, 0, 0, 0, 0);
    unknown.executeFunction(nullptr, w.container, nullptr);
    ASSERT_EQ(ITesting::shownMessages().size(), 1u);
    EXPECT_EQ(ITesting::shownMessages()[0].text, "Unknown function");
  });
  EXPECT_TRUE(r.started);
}
