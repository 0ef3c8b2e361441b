// The GoldMine import: a dozen contacts through the built-in job, the same
// contacts through the shipped script, and the ways a run is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "contactimport_fixture.h"
#include "klvimpexpdialogs.h"
#include "testing.h"

namespace {

using namespace impexptest;

// Turns maps of column values into GoldMine export lines, imports them and compares the records
// made, rendered as text, with expected strings. The list below fixes the order in which the
// values are laid out, and both line builders rest on it. A test writes gm.txt, notes the next
// record number, runs the import and reads back the contacts from that number on, so records
// stored earlier do not count. Where the two roads are compared, the built-in job runs first and
// the script second on the same database. The last tests go through the dialog and through a
// database that lacks the needed types.
const std::vector<const char*> columns = {
    "Business Name", "FullName",   "Last Name",  "Job Title",  "Address1",   "Address2",     "City",
    "State",         "Zip",        "Country",    "Phone1",     "Phone1Ext",  "Phone2",       "Phone2Ext",
    "Phone3",        "Phone3Ext",  "Fax",        "Phone4Ext",  "Informal Name", "Department", "Email",
    "Asst",          "Source",     "Status",     "Comments",   "CreateBy",   "Key1",         "Key2",
    "Key3",          "Key4",       "Key5",       "AccountNum", "Owner",      "u1",           "u2",
    "u3",            "u4",         "u5",         "u6",         "u7",         "u8",           "u9",
    "u10",           "PrevResult", "LastDate",   "LastTime",   "LastUser",   "LastContAt",   "LastContOn",
    "LastAttAt",     "LastAttOn",  "NextMeetOn", "NextMeetAt", "NextAction", "SaleDate",     "CallBackAt",
    "CallBackOn",    "CallBackFreq", "NextActionOn", "NoteString"};

// A test names just the columns it cares about and gets a full line back. writeContacts holds the
// large sample that two of the tests share; the others write a line or two of their own.
class GoldMine : public ContactImportRun {
protected:
  // Every column between bars, as GoldMine writes them.
  static std::string Contact(const std::map<std::string, std::string>& values) {
    return line(columns, values, '|', true);
  }
  // A contact whose note column opens and goes on over the lines that follow.
  static std::string OpenNote(std::map<std::string, std::string> values, const std::string& noteStart) {
    // The map comes by value, so this leaves the caller's map alone. A NoteString already in it is
    // replaced.
    values["NoteString"] = noteStart;
    const std::string closed = Contact(values);
    // NoteString is the last column, so the last character of the line is the bar that closes the
    // note. Without it the line ends in "|First line" and the import has to read on for the
    // closing bar. A column added after NoteString would break this.
    return closed.substr(0, closed.size() - 1);
  }

  // A dozen contacts and the empty line between two of them.
  void writeContacts() {
    // The order matters, as the checks pick contacts by position. These 17 lines make 12 contacts:
    // the empty line between contacts makes none, Ann Lee's note spreads over four lines and Bo
    // Diaz's over two.
    const std::string lines[] = {
        Contact({{"Business Name", "Acme, Inc."}, {"FullName", "Mr. John Q. Public Jr."}, {"Last Name", "Public"},
                 {"Job Title", "Buyer"}, {"Address1", "1 Main St"}, {"Address2", "Suite 5"}, {"City", "Springfield"},
                 {"State", "IL"}, {"Zip", "62701"}, {"Country", "USA"}, {"Phone1", "555-1234"},
                 {"Phone1Ext", "Car"}, {"Phone2", "555-2000"}, {"Phone2Ext", "12"}, {"Phone3", "(   )   -"},
                 {"Fax", "555-9999"}, {"Email", "john@example.com"}, {"Asst", "Ann"}, {"Source", "Fair"},
                 {"Comments", "Likes golf"}, {"u1", "blue"}, {"Key1", "VIP"}, {"Key2", "N/A"},
                 {"LastContOn", "19970315"}, {"NextMeetOn", "20120704"}, {"NextMeetAt", "10:30"},
                 {"NextAction", "Review"}}),
        Contact({{"FullName", "John Public"}, {"Email", "WINDOWS"}, {"Key1", "VIP"}, {"Key2", "Golf"},
                 {"Informal Name", "Johnny"}, {"Department", "Sales"}}),
        "",
        Contact({{"FullName", "mr. John Public"}, {"Last Name", "Public"}}),
        Contact({{"Business Name", "Widgets Ltd"}, {"Phone1", "555-3000"}, {"Phone1Ext", "Home"},
                 {"Fax", "555-3001"}, {"Phone4Ext", "Beeper"}, {"SaleDate", "19991231"}}),
        OpenNote({{"FullName", "Ann Lee"}, {"Comments", "C"}}, "First line"),
        "second",
        "",
        "third|",
        OpenNote({{"FullName", "Bo Diaz"}}, "Only"),
        "|",
        Contact({{"FullName", "Cy Ford"}, {"LastAttOn", "3/15/97"}, {"LastAttAt", "09:00"}, {"CallBackAt", "14:00"}}),
        Contact({{"FullName", "Dr. Jane Roe"}, {"Last Name", "Roe"}, {"u10", "ten"}, {"PrevResult", "won"}}),
        Contact({{"FullName", "Prof. Roe"}, {"Last Name", "Roe"}, {"Phone1Ext", "12"}}),
        Contact({}),
        Contact({{"FullName", "Mary Ann Smith-Jones, PhD"}, {"Last Name", "Smith-Jones"}, {"Key1", "Golf"}}),
        Contact({{"FullName", "Eve Park"}, {"Business Name", "Park & Co"}, {"CallBackOn", "20260101"}}),
    };
    std::string text;
    // The line end goes after every element, those inside a note too, so an open note really spans
    // several lines of the file.
    for (const std::string& l : lines) text += l + "\r\n";
    writeFile("gm.txt", text);
  }
};

TEST_F(GoldMine, ADozenContactsBecomeIndividualsBusinessesAndActions) {
  writeContacts();
  // Must be taken before the run: the new records start one past the present count.
  const unsigned long from = count() + 1;
  ASSERT_EQ(run(false, "RXGMIN.CMD", "gm.txt"), RC_OK);
  EXPECT_TRUE(messages().empty());
  const std::vector<ContactText> got = contacts(from);
  // Stops the test on a wrong number, since got is indexed up to 11 below.
  ASSERT_EQ(got.size(), 12u);

  const ContactText& john = got[0];
  EXPECT_EQ(john.kind, "Individual");
  // The parts are salutation, first name, middle name, last name and suffix. An absent part stays
  // as an empty place between bars, so a shift from one part to another shows up.
  EXPECT_EQ(john.names, "Mr.|John|Q.|Public|Jr.");
  EXPECT_EQ(john.other, "Acme, Inc.|Buyer||");
  // Both address columns end up in one street text with a line break between them, and the e-mail
  // address is stored as an address of its own kind, 4.
  EXPECT_EQ(john.addresses, (std::vector<std::string>{"2:1 Main St\r\nSuite 5/Springfield/IL/62701/USA/",
                                                      "4:john@example.com/////"}));
  // The extension column has two uses. "Car" selects the phone's kind, 4, and leaves no extension,
  // while "12" is kept as extension text under kind 2. Phone3 holds only the empty mask "(   )
  // -" and makes no phone.
  EXPECT_EQ(john.phones, (std::vector<std::string>{"4:555-1234/", "2:555-2000 Ext: 12/", "6:555-9999/"}));
  // Key2 holds "N/A", which makes no code, so only Key1 is left.
  EXPECT_EQ(john.codes, std::vector<std::string>{"VIP"});
  // The date of the last contact gives an action with 1 as its second value, the next meeting one
  // with 0. The meeting also takes its time and its text from the columns beside the date.
  EXPECT_EQ(john.links, (std::vector<std::string>{Action("Contact", 1, "1997-3-15", "", ""),
                                                  Action("Meet", 0, "2012-7-4", "10:30", "Review")}));
  // The note is put together from several columns in a fixed order: assistant, source, comments,
  // then user fields. Comments go in without a label.
  EXPECT_EQ(john.note, "Assistant: Ann\r\nSource: Fair\r\nLikes golf\r\nUser field1: blue");

  // One row for each way a name can be split; at is the place in got, counted from 0. For "mr.
  // John Public" with last name "Public", "mr." is not taken as a title, so it becomes the first
  // name and John the middle one: "|mr.|John|Public|".
  struct Case {
    size_t at;
    const char* what;
    const char* kind;
    const char* names;
  } cases[] = {
      {1, "an empty last name takes the last word", "Individual", "|John||Public|"},
      {2, "titles are compared exactly", "Individual", "|mr.|John|Public|"},
      {3, "no full name but a business", "Business", "Widgets Ltd"},
      {7, "a salutation, first and last name", "Individual", "Dr.|Jane||Roe|"},
      {8, "a salutation and a last name only", "Individual", "Prof.|||Roe|"},
      {9, "an empty line of columns", "Individual", "||||"},
      {10, "commas go from the words", "Individual", "|Mary|Ann|Smith-Jones|PhD"},
      {11, "a full name makes an individual of a business's contact", "Individual", "|Eve||Park|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(got[c.at].kind, c.kind);
    EXPECT_EQ(got[c.at].names, c.names);
  }

  // This contact's Email column holds "WINDOWS", which makes no address.
  EXPECT_EQ(got[1].addresses, std::vector<std::string>{});
  EXPECT_EQ(got[1].codes, (std::vector<std::string>{"VIP", "Golf"}));
  EXPECT_EQ(got[1].other, "||Johnny|Sales");
  // Here the extension columns hold kinds: "Home" gives 1 and "Beeper", from Phone4Ext, gives the
  // fax number 5. John's fax, with no Phone4Ext, got 6.
  EXPECT_EQ(got[3].phones, (std::vector<std::string>{"1:555-3000/", "5:555-3001/"}));
  EXPECT_EQ(got[3].links, std::vector<std::string>{Action("Forecast Sale", 0, "1999-12-31", "", "")});
  EXPECT_EQ(got[3].note, "");
  // The comment comes first, then the four lines of the note. The empty line inside the note is
  // kept as a single space, and the bar after "third" closes the note without getting into it.
  EXPECT_EQ(got[4].note, "C\r\nFirst line\r\nsecond\r\n \r\nthird");
  // A closing bar alone on its line ends the note and adds no line to it.
  EXPECT_EQ(got[5].note, "Only");
  // A last attempt becomes a call with a text of its own. The call back has a time but no date,
  // and is still made, with "-" in place of the date.
  EXPECT_EQ(got[6].links, (std::vector<std::string>{Action("Call", 1, "1997-3-15", "09:00", "Unsuccessful call attempt"),
                                                    Action("Call", 0, "-", "14:00", "")}));
  EXPECT_EQ(got[7].note, "Previous result: won\r\nUser field10: ten");
  // An extension without a number still makes a phone, with the number left empty.
  EXPECT_EQ(got[8].phones, std::vector<std::string>{"2: Ext: 12/"});
  EXPECT_EQ(got[11].other, "Park & Co|||");
  EXPECT_EQ(got[11].links, std::vector<std::string>{Action("Call", 0, "2026-1-1", "", "")});

  // One Code Type and one Action Type for each text, however often it comes.
  EXPECT_EQ(countOf("Code Type", from), 2u);
  // Two actions come from John, one from Widgets Ltd, two from Cy Ford and one from Eve Park.
  EXPECT_EQ(countOf("Action", from), 6u);
}

TEST_F(GoldMine, EightDigitDatesReadTheSameInADayMonthDateFormat) {
  const KLVDate::Formats format = KLVDate::defaultFormat();
  KLVDate::setDefaultFormat(KLVDate::dayMonthYear);
  // "20110102" is a useful value because day and month could be swapped: it must give 2 January,
  // not 1 February. This line also ends in a bare line feed, where the large sample uses both
  // characters.
  writeFile("gm.txt", Contact({{"FullName", "Al Bo"}, {"LastContOn", "20110102"}, {"SaleDate", "2011010"}}) + "\n");
  const unsigned long from = count() + 1;
  const int rc = run(false, "RXGMIN.CMD", "gm.txt");
  // Put back before the first ASSERT, which would leave the test at once and let the changed
  // format reach the tests that run after it.
  KLVDate::setDefaultFormat(format);
  ASSERT_EQ(rc, RC_OK);
  const std::vector<ContactText> got = contacts(from);
  ASSERT_EQ(got.size(), 1u);
  // Seven digits are no date of that form: the field cannot read them.
  EXPECT_EQ(got[0].links, (std::vector<std::string>{Action("Contact", 1, "2011-1-2", "", ""),
                                                    Action("Forecast Sale", 0, "bad", "", "")}));
}

TEST_F(GoldMine, TheShippedScriptMakesTheContactsTheBuiltInMakes) {
  writeContacts();
  const unsigned long first = count() + 1;
  ASSERT_EQ(run(false, "RXGMIN.CMD", "gm.txt"), RC_OK);
  const std::vector<ContactText> builtIn = contacts(first);
  // Counted over the whole database after the first run, so that any type the second run adds
  // shows up as a higher number.
  const size_t codeTypes = countOf("Code Type"), actionTypes = countOf("Action Type");
  const unsigned long second = count() + 1;
  ASSERT_EQ(run(true, "RXGMIN.CMD", "gm.txt"), RC_OK);
  EXPECT_TRUE(messages().empty());
  // Compares every contact in order, all rendered parts included, so the script is held to the
  // same results the first test spells out.
  EXPECT_EQ(contacts(second), builtIn);
  // The second run found the types the first one added.
  EXPECT_EQ(countOf("Code Type"), codeTypes);
  EXPECT_EQ(countOf("Action Type"), actionTypes);
}

// The file's end on both roads: a last line without its line end is a
// contact, and a note left open runs to the end, each line of it kept.
TEST_F(GoldMine, TheFilesEndInsideANoteOrWithoutALineEndReadsAlikeOnBothRoads) {
  struct Case {
    const char* what;
    std::string text;
    std::string lastNote;   // the note of the last contact
  } cases[] = {
      {"no line end after the last contact",
       Contact({{"FullName", "Al Bo"}}) + "\r\n" + Contact({{"FullName", "Cy Ford"}, {"Comments", "last"}}), "last"},
      {"a note open to the end",
       Contact({{"FullName", "Al Bo"}}) + "\r\n" + OpenNote({{"FullName", "Cy Ford"}}, "First") + "\r\nsecond\r\n\r\nthird",
       "First\r\nsecond\r\n \r\nthird"},
  };
  // Both cases write the same gm.txt, each replacing the one before, and their contacts pile up in
  // one database. The start numbers are therefore taken anew for each run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("gm.txt", c.text);
    const unsigned long first = count() + 1;
    ASSERT_EQ(run(false, "RXGMIN.CMD", "gm.txt"), RC_OK);
    const std::vector<ContactText> builtIn = contacts(first);
    ASSERT_EQ(builtIn.size(), 2u);
    // Checked against a written-out text, as two roads that went wrong in the same way would still
    // equal each other.
    EXPECT_EQ(builtIn[1].note, c.lastNote);
    const unsigned long second = count() + 1;
    ASSERT_EQ(run(true, "RXGMIN.CMD", "gm.txt"), RC_OK);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(contacts(second), builtIn);
  }
}

TEST_F(GoldMine, RefusedRunsReadNothing) {
  writeFile("gm.txt", Contact({{"FullName", "Al Bo"}}) + "\r\n");
  struct Case {
    const char* what;
    const char* file;
    int rc;
    const char* message;
  } cases[] = {
      {"no file named", "", RC_NO_FIELD, "The following arguments are expected: FILEIN\n    FILEIN is required."},
      {"a missing file is not made", "missing.txt", RC_FAILED, "Unable to open file 'missing.txt'"},
  };
  for (int script = 0; script < 2; ++script) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (script ? " (script)" : ""));
      const unsigned long before = count();
      const int rc = run(script, "RXGMIN.CMD", c.file);
      // Only the built-in job's return code is compared; for the script the message and the
      // unchanged record count are what is held to.
      if (!script) {
        EXPECT_EQ(rc, c.rc);
      }
      EXPECT_EQ(messages(), std::vector<std::string>{c.message});
      EXPECT_EQ(count(), before);
      struct stat st {};
      // stat must fail, which shows that trying to open the missing file for reading did not
      // create it.
      EXPECT_NE(stat("missing.txt", &st), 0);
    }
  }
}

TEST_F(GoldMine, AReadOnlyFileIsImportedAndLeftAsItWas) {
  const std::string text = Contact({{"FullName", "Al Bo"}}) + "\r\n";
  writeFile("gm.txt", text);
  ASSERT_EQ(chmod("gm.txt", 0444), 0);
  const unsigned long from = count() + 1;
  // EXPECT and not ASSERT from here on, so a failed run still reaches the chmod at the end that
  // makes the file writable again.
  EXPECT_EQ(run(false, "RXGMIN.CMD", "gm.txt"), RC_OK);
  EXPECT_EQ(run(true, "RXGMIN.CMD", "gm.txt"), RC_OK);
  EXPECT_EQ(contacts(from).size(), 2u);
  EXPECT_EQ(ReadFile("gm.txt"), text);
  chmod("gm.txt", 0644);
}

TEST_F(GoldMine, WithoutTheRexxLibraryTheDialogsFileRunsBuiltIn) {
  writeFile("gm.txt", Contact({{"FullName", "Al Bo"}}) + "\r\n");
  const unsigned long from = count() + 1;
  // Calls the built-in runner directly with the path of the shipped command file. The database
  // without contacts is given the bare name instead, and both reach the GoldMine job.
  EXPECT_EQ(RunBuiltInCommandFile(dir->module, nullptr, nullptr, Shipped("RXGMIN.CMD"), "gm.txt", 0, nullptr, nullptr),
            RC_OK);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(contacts(from).size(), 1u);
}

TEST_F(GoldMine, TheDialogRunsTheShippedScript) {
  writeFile("gm.txt", Contact({{"FullName", "Al Bo"}}) + "\r\n");
  const unsigned long from = count() + 1;
  // Queued before the command starts, because ImportExportData returns only when its dialogs are
  // closed. The actions serve the dialogs in the order they open: first the choice list, then the
  // GoldMine dialog.
  ITesting::queueModalActions({[](IFrameWindow& f) {
                                 auto& d = dynamic_cast<AImportExportDialog&>(f);
                                 d.list->select(d.list->locateText("Import from GoldMine", true));
                                 ITesting::sendCommand(d, 1);
                               },
                               [](IFrameWindow& f) {
                                 auto& d = dynamic_cast<AGoldMineImportDialog&>(f);
                                 d.dataFile->setText("gm.txt");
                                 ITesting::sendCommand(d, 1);
                               }});
  EXPECT_EQ(ImportExportData(dir->module), 0);
  // Drops the hook so that it cannot act on a dialog opened later.
  ITesting::setModalHook(nullptr);
  EXPECT_EQ(messages(), std::vector<std::string>{"Done importing from GoldMine."});
  const std::vector<ContactText> got = contacts(from);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].names, "|Al||Bo|");
}

// A database without the contacts module: the import names what it lacks.
using GoldMineWithoutContacts = ScriptRun;

TEST_F(GoldMineWithoutContacts, NamesTheMissingTypeAndReadsNothing) {
  // Written by hand, since this fixture has no line builders: values between bars, with commas
  // between them.
  std::ofstream("gm.txt", std::ios::binary) << "|Acme|,|Al Bo|\r\n";
  for (int script = 0; script < 2; ++script) {
    SCOPED_TRACE(script ? "script" : "built-in");
    const unsigned long before = dir->db->numRecs();
    const int rc =
        script ? RunKLVCommandFile(dir->module, nullptr, nullptr, ShippedCommandFolder() + "/RXGMIN.CMD", "gm.txt", 0,
                                   nullptr, nullptr)
               : RunBuiltInCommandFile(dir->module, nullptr, nullptr, "RXGMIN.CMD", "gm.txt", 0, nullptr, nullptr);
    if (!script) {
      EXPECT_EQ(rc, RC_FAILED);
    }
    // Both roads must give the same words. messages() empties the list, so the second pass cannot
    // match the box of the first.
    EXPECT_EQ(messages(), std::vector<std::string>{"The import needs the item type 'Individual', which this item "
                                                   "database does not have.  Nothing was imported."});
    EXPECT_EQ(dir->db->numRecs(), before);
  }
}

}  // namespace
